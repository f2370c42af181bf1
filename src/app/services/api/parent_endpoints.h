#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The address of one of the parent's children: /parent/children/<id>.
inline ApiPath parentChildPath(qint64 childId)
{
    return ApiPath(u"/parent/children") / childId;
}

// The parent's home cards: daily and monthly reports, arrival at the gate,
// missing items, payments, the coming days, the calendar and event requests.
class ParentEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> parentGetDailyReport(QString token, qint64 childId);
    // Failures other than transport failures reach the caller unchanged.
    QCoro::Task<QJsonObject> parentMarkChildAtGate(QString token, qint64 childId);
    QCoro::Task<QJsonObject> getParentMonthlyReport(QString token, qint64 childId);
    QCoro::Task<QJsonObject> parentMissingItemsList(QString token);
    QCoro::Task<QJsonObject> parentMissingItemsAcknowledge(QString token, qint64 reportId);
    // A reply that is not an object gives {}.
    QCoro::Task<QJsonObject> parentPaymentsSummary(QString token);
    // The next seven days; a reply that is not an object gives {}.
    QCoro::Task<QJsonObject> parentUpcoming(QString token);
    QCoro::Task<QJsonObject> getParentCalendarEvents(QString token, int month, int year);
    // `notes` is sent only when not empty, `childId` only when above 0.
    QCoro::Task<QJsonObject> parentCreateEventRequest(QString token, std::optional<qint64> childId,
                                                      std::optional<QString> notes, QString preferredDate,
                                                      QString title);
};

} // namespace nuvela
