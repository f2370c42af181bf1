#pragma once

// The owner dashboard's key figures, read from either shape of the
// dashboard reply: nested (a `stats` object) or flat.

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace nuvela {

struct DashboardData {
    std::optional<QString> storeName;
    qint64 totalChildren = 0;
    qint64 totalEmployees = 0;
    qint64 totalClasses = 0;
    qint64 presentToday = 0;
    qint64 absentToday = 0;
    qint64 unreadMessages = 0;
    std::optional<double> monthlyRevenue;
    std::optional<double> monthlyExpenses;
    // Further figures by name. From the nested shape: "employees_present",
    // "pending_leave_requests", "sick", "vacation".
    std::optional<QJsonObject> additionalStats;

    // Never fails: an `additional_stats` that is not an object reads as absent.
    static DashboardData fromJson(const QJsonObject &json);

    // The flat shape, keys in record order, so fromJson(toJson()) gives the
    // same figures.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // The dashboard's own integer reading: a number is truncated toward
    // zero, a text must be a whole integer ("12.5" gives 0), anything else 0.
    static qint64 toInt(const QJsonValue &value);
};

} // namespace nuvela
