#pragma once

// The licensing check of one class: group size, staff ratio and floor area
// against the regulation table, and the figures the class form fills in by
// itself (required caregivers, children per caregiver, ages in months).
// Pure: the same inputs always give the same snapshot.

#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

enum class ComplianceMessageType { error, warning, success, info };

struct ComplianceMessage {
    ComplianceMessageType type = ComplianceMessageType::info;
    QString text;

    bool operator==(const ComplianceMessage &) const = default;
};

struct ClassRegulationSnapshot {
    bool hasError = false;
    QList<ComplianceMessage> messages;
    QString spacePerChildLabel;
    QString maxChildrenLabel;
    QString ratioLabel;
    QString maxByRoomLabel;
    std::optional<int> requiredStaff;
    QString childrenPerStaffText;
    std::optional<int> minAgeMonths;
    std::optional<int> maxAgeMonths;
    std::optional<int> totalChildren; // mixed classes only

    bool operator==(const ClassRegulationSnapshot &) const = default;
};

// `ageGroupType` is "0_15", "15_24", "24_plus" or "mixed"; a mixed class is
// described by its three head counts and `mixedCalcMethod` ("dominant" or
// "weighted"), any other by its capacity. `regulationType` "custom" gives
// the empty snapshot, "extended" the extended table, anything else the
// standard one. A room size of zero or less counts as not given.
ClassRegulationSnapshot computeClassRegulation(const QString &ageGroupType, int capacity, int mixed0_15, int mixed15_24,
                                               int mixed24Plus, const QString &mixedCalcMethod, double roomSizeSqm,
                                               const QString &regulationType);

} // namespace nuvela
