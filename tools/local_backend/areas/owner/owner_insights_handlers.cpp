#include "areas/owner/owner_insights_handlers.h"

#include "areas/owner/owner_data_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_insights {

namespace {

constexpr int kTrendMonths = 6;

// Today's attendance as the dashboard counts it.
QJsonObject todayAttendance(Backend &backend, qint64 daycareId)
{
    const owner_data::ChildrenDay today = owner_data::childrenDay(backend, daycareId, backend.today());
    return {{u"present"_s, today.present},
            {u"absent"_s, today.absent()},
            {u"sick"_s, today.sick},
            {u"vacation"_s, today.vacation}};
}

// The last six months, the current one last: the children present on the
// days with marks, as a share of the active children, averaged over those
// days (0 for a month without marks).
QJsonArray monthlyTrend(Backend &backend, qint64 daycareId)
{
    static const QStringList kShortMonths{u"ינו"_s,  u"פבר"_s, u"מרץ"_s, u"אפר"_s, u"מאי"_s, u"יוני"_s,
                                          u"יולי"_s, u"אוג"_s, u"ספט"_s, u"אוק"_s, u"נוב"_s, u"דצמ"_s};
    QSet<QString> markedDays;
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycareId)) {
        if (mark.value(u"person_type"_s).toString() == u"child")
            markedDays.insert(mark.value(u"date"_s).toString());
    }
    const QDate today = backend.today();
    QJsonArray trend;
    for (int back = kTrendMonths - 1; back >= 0; --back) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-back);
        double sum = 0;
        int days = 0;
        for (QDate day = first; day.month() == first.month() && day <= today; day = day.addDays(1)) {
            if (!markedDays.contains(day.toString(Qt::ISODate)))
                continue;
            const owner_data::ChildrenDay counts = owner_data::childrenDay(backend, daycareId, day);
            if (counts.active > 0) {
                sum += 100.0 * double(counts.present) / double(counts.active);
                ++days;
            }
        }
        trend.append(QJsonObject{{u"label"_s, kShortMonths.at(first.month() - 1)},
                                 {u"month"_s, first.toString(u"yyyy-MM"_s)},
                                 {u"avg_attendance"_s, days > 0 ? std::round(sum / days * 10) / 10 : 0.0}});
    }
    return trend;
}

} // namespace

RouteReply insights(RouteRequest &request, Backend &backend)
{
    static const QStringList periods{u"week"_s, u"month"_s, u"year"_s};
    const QString period = request.query.queryItemValue(u"period"_s);
    if (!periods.contains(period))
        throw ApiError(400, u"invalid_period"_s, u"תקופה לא תקינה"_s, {{u"params"_s, u"period"_s}});
    const qint64 daycareId = request.who().daycareId;
    // The classes, the punctuality and the revenue are the demo's figures of
    // the period; today's attendance and the six months' trend are counted
    // from the marks, as the dashboard counts them.
    QJsonObject reply = backend.fixture(u"owner_insights"_s)
                            .toObject()
                            .value(QString::number(daycareId))
                            .toObject()
                            .value(period)
                            .toObject();
    reply.insert(u"today_attendance"_s, todayAttendance(backend, daycareId));
    reply.insert(u"monthly_trend"_s, monthlyTrend(backend, daycareId));
    reply.insert(u"success"_s, true);
    reply.insert(u"period"_s, period);
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::owner_insights
