#include "areas/planning/role_calendar_handlers.h"

#include "areas/planning/vacation_calendar_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::role_calendars {

namespace {

// The days the daycare's published vacation calendars mark.
QJsonArray vacationCalendarDays(Backend &backend, const CalendarMonth &month)
{
    return vacation_calendars::publishedDays(backend, month.who.daycareId, month.first, month.last);
}

// The sources of every role's calendar, in the order their items of one day are listed.
constexpr CalendarSource kSources[] = {vacationCalendarDays};

int queryNumber(const RouteRequest &request, const QString &key, int low, int high, const QString &refusal)
{
    const QString text = request.query.queryItemValue(key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw ApiError(400, u"rest_invalid_param"_s, refusal, {{u"params"_s, QJsonArray{key}}});
    return value;
}

RouteReply monthOf(RouteRequest &request, Backend &backend)
{
    const int month = queryNumber(request, u"month"_s, 1, 12, u"חודש לא תקין (1 עד 12)."_s);
    const int year = queryNumber(request, u"year"_s, 2000, 2100, u"שנה לא תקינה."_s);
    const QDate first(year, month, 1);
    const CalendarMonth asked{request.who(), first, first.addMonths(1).addDays(-1)};
    QList<QJsonObject> items;
    for (const CalendarSource source : kSources)
        for (const QJsonValue &item : source(backend, asked))
            items.append(item.toObject());
    return RouteReply::ok(
        {{u"success"_s, true}, {u"month"_s, month}, {u"year"_s, year}, {u"events"_s, ascendingBy(items, u"date"_s)}});
}

} // namespace

RouteReply ownerEvents(RouteRequest &request, Backend &backend)
{
    return monthOf(request, backend);
}

RouteReply employeeEvents(RouteRequest &request, Backend &backend)
{
    return monthOf(request, backend);
}

RouteReply parentEvents(RouteRequest &request, Backend &backend)
{
    return monthOf(request, backend);
}

} // namespace nuvela::backend::role_calendars
