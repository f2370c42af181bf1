/*
 * Reads and changes a daycare's holiday-pay settings, kept as one document of whole numbers.
 * update() measures the whole body against the key table before it touches the store, then lays
 * the sent keys over the stored document; get() gives that document without the store's own
 * fields.
 */
#include "areas/settings/holiday_pay_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::holiday_pay {

namespace {

const QString kHolidayPay = u"holiday_pay_settings"_s;

struct HolidayPayRange {
    qint64 low = 0;
    qint64 high = 1;
};

// The table is also the list of allowed keys: one missing here is refused. Both ends of a range
// are allowed.
const QHash<QString, HolidayPayRange> &holidayPayKeys()
{
    static const QHash<QString, HolidayPayRange> keys{
        {u"pay_holiday_premium"_s, {0, 1}},
        {u"chol_hamoed_short_day"_s, {0, 1}},
        {u"concentrated_leave_auto_deduct"_s, {0, 1}},
        {u"holiday_pay_lookback_days"_s, {7, 365}},
        {u"presumption_of_workday_min_days_per_week"_s, {1, 7}},
        {u"holiday_pay_min_tenure_days"_s, {0, 365}},
    };
    return keys;
}

// Only JSON numbers pass, so true or "1" is refused for a switch. For the range 7 to 365, 7 and
// 7.0 pass; 6 and 7.5 do not.
bool isWholeWithin(const QJsonValue &value, const HolidayPayRange &range)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::trunc(number) && number >= double(range.low)
        && number <= double(range.high);
}

std::optional<QJsonObject> storedOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kHolidayPay, daycareId);
    if (docs.isEmpty())
        return std::nullopt;
    // update() inserts only when nothing is stored, so the first document is taken as the one
    // there is.
    return docs.first();
}

} // namespace

RouteReply get(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = storedOf(backend, request.who().daycareId).value_or(QJsonObject());
    doc.remove(u"id"_s);
    doc.remove(u"daycare_id"_s);
    return RouteReply::ok(doc);
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    if (daycareId <= 0)
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    const QJsonObject body = request.bodyObject();
    QJsonArray refused;
    for (auto it = body.begin(); it != body.end(); ++it) {
        const auto range = holidayPayKeys().constFind(it.key());
        if (range == holidayPayKeys().cend() || !isWholeWithin(it.value(), *range))
            refused.append(it.key());
    }
    if (!refused.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"חלק מההגדרות שנשלחו אינן תקינות."_s, {{u"params"_s, refused}});
    const std::optional<QJsonObject> stored = storedOf(backend, daycareId);
    // Starts from the stored document, so keys that were not sent keep their values.
    QJsonObject doc = stored.value_or(QJsonObject());
    for (auto it = body.begin(); it != body.end(); ++it)
        doc.insert(it.key(), it.value().toInteger());
    if (stored)
        backend.store().update(kHolidayPay, stored->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kHolidayPay, daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}});
}

} // namespace nuvela::backend::holiday_pay
