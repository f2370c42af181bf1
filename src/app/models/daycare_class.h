#pragma once

// One class (group of children) of a daycare, and a registered child of the
// registration pipeline waiting for a class.

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

struct DaycareClass {
    qint64 id = 0;
    qint64 daycareId = 0;
    QString name;
    // "0_15", "15_24", "24_plus" or "mixed" (months). The two keys fall back
    // on each other, so a reply with either fills both.
    std::optional<QString> ageGroupType;
    std::optional<QString> ageGroup;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<qint64> capacity;
    std::optional<QString> regulationType; // "standard", "extended", "custom"
    std::optional<double> roomSizeSqm;
    bool overrideCompliance = false;
    std::optional<qint64> licensedStaff;
    std::optional<qint64> minStaff;
    std::optional<qint64> childrenPerStaff;
    std::optional<qint64> mixedCount0_15;
    std::optional<qint64> mixedCount15_24;
    std::optional<qint64> mixedCount24Plus;
    std::optional<QString> notes;
    std::optional<qint64> sortOrder;
    QString status = QStringLiteral("active");
    std::optional<qint64> childrenCount;
    std::optional<qint64> registeredChildrenCount;
    std::optional<qint64> staffCount;

    static DaycareClass fromJson(const QJsonObject &json);

    // Keys in record order; children_count and staff_count are never written,
    // override_compliance as 1 or 0.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // The backend's order: by age group ("0_15", "15_24", "24_plus",
    // "mixed", then any other or none), then by name in natural order.
    // In place; classes that compare equal keep no promised order.
    static void sortListLikeWp(QList<DaycareClass> &classes);

    // "DaycareClass(id: 1, name: ..., status: active)"
    QString toString() const;
};

// A registered child waiting for a class, with its age against the class's
// age range and its document counts. Read only.
struct RegisteredPipelineChild {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString fullName;
    std::optional<QString> plannedEntryDate;
    std::optional<QString> registeredAt;
    std::optional<qint64> classId;
    std::optional<QString> className;
    std::optional<qint64> classMinAgeMonths;
    std::optional<qint64> classMaxAgeMonths;
    std::optional<qint64> ageMonthsNow;
    std::optional<qint64> ageMonthsAtEntry;
    std::optional<bool> ageMatchesClass;
    QJsonObject registrationChecklist;
    qint64 documentsCount = 0;
    qint64 documentsVerifiedCount = 0;
    qint64 documentsPendingCount = 0;

    static RegisteredPipelineChild fromJson(const QJsonObject &json);
};

} // namespace nuvela
