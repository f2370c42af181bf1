#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's home and settings: the dashboard, key figures, insights and
// the home-tile snapshot, pending attendance and weekly staffing, the
// daycare settings, logo and the owner's photo, the home layout, messages,
// events and calendar, payments, the message-package balance and the colour
// of a finance category.
//
// Every method takes the session token first. Unless said otherwise the
// decoded reply must be a JSON object and is returned; any other reply is the
// parse failure.
class OwnerDashboardEndpoints : public virtual ApiCore {
public:
    // Home figures and pending attendance.
    QCoro::Task<QJsonObject> ownerGetDashboard(QString token);
    QCoro::Task<QJsonObject> ownerGetKpis(QString token, QString period);
    // Never fails on the kind of its reply: anything but an object gives {}.
    QCoro::Task<QJsonObject> getOwnerInsights(QString token, QString period);
    QCoro::Task<QJsonObject> getWidgetSnapshot(QString token);
    // These two pass failures other than the transport's on unchanged.
    QCoro::Task<QJsonObject> ownerGetPendingAttendance(QString token, QString endDate, QString startDate);
    QCoro::Task<QJsonObject> ownerGetStaffingStatus(QString token, QString week);

    // Settings, logo, photo and layout.
    QCoro::Task<QJsonObject> ownerGetSettings(QString token);
    // The image goes as the file field `logo`; a reply without a body is the
    // parse failure.
    QCoro::Task<QJsonObject> uploadDaycareLogo(QString token, QString imagePath);
    // The image goes as the file field `photo`.
    QCoro::Task<QJsonObject> uploadOwnerProfilePhoto(QString token, QString imagePath);
    QCoro::Task<QJsonObject> ownerGetUiLayout(QString token);
    QCoro::Task<QJsonObject> ownerPutUiLayout(QString token, QJsonObject layout);

    // Messages, events and calendar.
    QCoro::Task<QJsonObject> ownerGetMessages(QString token);
    QCoro::Task<QJsonObject> ownerDeleteEvent(QString token, qint64 eventId);
    QCoro::Task<QJsonObject> getOwnerCalendarEvents(QString token, int month, int year);

    // Payments, packages and finance categories.
    QCoro::Task<QJsonObject> ownerGetPayments(QString token, int month, std::optional<QString> status, int year);
    // Lenient: a reply without a body gives an empty object; failures other
    // than the transport's pass on unchanged.
    QCoro::Task<QJsonObject> getPackagesBalance(QString token);
    QCoro::Task<QJsonObject> ownerUpdateCategoryColor(QString token, qint64 categoryId, QString color);
};

} // namespace nuvela
