/*
 * Moves a staff member's monthly hours report from draft to the staff member, to the manager's
 * signature and on to the accountant. Each owner action loads the month through ownerMonth,
 * refuses a status it can't start from with 409, changes a copy of the approval and saves it with
 * saveApproval. Sending also works out the channels from the daycare's preferences and adds a
 * history entry. The timesheet handlers work on the day rows and check no status here. The staff
 * member's own handlers take the person from the signed-in caller instead of the path.
 */
#include "areas/owner_staff/work_hours_handlers.h"

#include "areas/owner_staff/work_hours_store.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/contact_fields.h"
#include "core/store/record_fields.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::work_hours {

namespace {

const QString kChannelPreferences = u"channel_preferences"_s;
const QString kHistory = u"owner_notification_history"_s;
// The order here is the order of the default channel list. A channel added here is on by default
// and needs a phone number, unless preferencesOf and delivered are taught otherwise.
const QStringList kChannels{u"push"_s, u"sms"_s, u"whatsapp"_s, u"email"_s};
const QStringList kHebrewMonths{u"ינואר"_s, u"פברואר"_s, u"מרץ"_s,    u"אפריל"_s,   u"מאי"_s,    u"יוני"_s,
                                u"יולי"_s,  u"אוגוסט"_s, u"ספטמבר"_s, u"אוקטובר"_s, u"נובמבר"_s, u"דצמבר"_s};

// What one owner action knows about the month, loaded once. `approval` may be empty, so it is
// dereferenced only after `status` has been found to be one that a stored approval carries.
struct Month {
    QJsonObject employee;
    Period period;
    std::optional<QJsonObject> approval;
    QString status;
};

// The staff member of the path (404 outside the caller's daycare) and the
// month's approval; the period from the query or the body.
Month ownerMonth(RouteRequest &request, Backend &backend, bool periodInQuery)
{
    Month month;
    // Looked up before the period is read, so a staff member of another daycare is refused first.
    month.employee = employeeOf(backend, request.who().daycareId, request.idParam());
    // Saving a draft names its month in the query; sending, signing and passing on to the
    // accountant name it in the body.
    month.period = periodInQuery ? periodFromQuery(request) : periodFromBody(request.bodyObject());
    month.approval =
        approvalOf(backend, request.who().daycareId, month.employee.value(u"id"_s).toInteger(), month.period);
    month.status = statusOf(month.approval);
    return month;
}

// Being noreturn, it works as a guard: the lines after a call run only when the status was
// acceptable.
[[noreturn]] void wrongStatus(const QString &message)
{
    throw ApiError(409, u"invalid_status"_s, message);
}

// The stored approval if there is one, else a fresh one for the month. value_or builds the fresh
// one in both cases; it reaches the store only when a caller saves it.
QJsonObject approvalOrNew(const Month &month)
{
    return month.approval.value_or(newApproval(month.employee.value(u"id"_s).toInteger(), month.period));
}

// The status in the reply is read from the saved record, not from the one passed in.
QJsonObject savedReply(Backend &backend, const Month &month, QJsonObject approval, const QString &message)
{
    const QJsonObject saved = saveApproval(backend, month.employee.value(u"daycare_id"_s).toInteger(), approval);
    return {{u"success"_s, true}, {u"status"_s, saved.value(u"status"_s)}, {u"message"_s, message}};
}

// The daycare's channel switches and per-kind preferences; a daycare
// without a document of its own has every channel but WhatsApp on.
QJsonObject preferencesOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kChannelPreferences, daycareId);
    const QJsonObject doc = docs.isEmpty() ? QJsonObject() : docs.first();
    QJsonObject masters = doc.value(u"masters"_s).toObject();
    for (const QString &channel : kChannels) {
        // Only missing switches are filled in. Stored masters of just `sms` false give push and
        // email on, sms and whatsapp off.
        if (!masters.contains(channel))
            masters.insert(channel, channel != u"whatsapp");
    }
    return {{u"masters"_s, masters}, {u"prefs"_s, doc.value(u"prefs"_s).toObject()}};
}

// Only a JSON true counts as on; a stored 1 or "true" counts as off.
bool masterOn(const QJsonObject &preferences, const QString &channel)
{
    return preferences.value(u"masters"_s).toObject().value(channel) == QJsonValue(true);
}

// The channels the daycare sends a report review request on by default.
QStringList defaultChannels(const QJsonObject &preferences)
{
    QStringList out;
    for (const QString &channel : kChannels) {
        const QJsonValue kind =
            preferences.value(u"prefs"_s).toObject().value(channel).toObject().value(u"report_review_request"_s);
        // A missing `enabled` counts as on, since only an explicit false takes the channel out.
        // The master switch must be on as well.
        if (masterOn(preferences, channel) && kind.toObject().value(u"enabled"_s) != QJsonValue(false))
            out.append(channel);
    }
    return out;
}

// An absent or null `channels` means the defaults, while an empty list stays empty and is left for
// ownerSend to refuse. Repeats are dropped: sms, email, sms becomes sms, email.
QStringList requestedChannels(const QJsonObject &body, const QJsonObject &preferences)
{
    const QJsonValue given = body.value(u"channels"_s);
    if (given.isUndefined() || given.isNull())
        return defaultChannels(preferences);
    if (!given.isArray())
        throw ApiError(400, u"rest_invalid_param"_s, u"רשימת ערוצים לא תקינה."_s,
                       {{u"params"_s, QJsonArray{u"channels"_s}}});
    QStringList out;
    for (const QJsonValue &value : given.toArray()) {
        // A value that isn't a string turns into empty text here and is refused as an unknown
        // channel.
        const QString channel = value.toString();
        if (!kChannels.contains(channel))
            throw ApiError(400, u"rest_invalid_param"_s, u"ערוץ לא מוכר: "_s + channel,
                           {{u"params"_s, QJsonArray{u"channels"_s}}});
        if (!out.contains(channel))
            out.append(channel);
    }
    return out;
}

// Whether a message on `channel` reaches the staff member: the daycare has
// the channel on and the member has an address for it.
bool delivered(const QJsonObject &preferences, const QString &channel, const QJsonObject &employee)
{
    if (!masterOn(preferences, channel))
        return false;
    if (channel == u"email")
        return employee.value(u"email"_s).toString().contains(u'@');
    // Applies to push as well as sms and whatsapp: each needs at least one digit in the stored
    // phone.
    return !digitsOnly(employee.value(u"phone"_s).toString()).isEmpty();
}

// Judges by the number of digits alone: ten digits pass, eight or thirteen do not.
bool looksLikePhone(const QString &text)
{
    const QString digits = digitsOnly(text);
    return digits.size() >= 9 && digits.size() <= 12;
}

// The month must be 1 to 12, as it indexes the name list after taking off one: month 3 is entry 2.
QString monthTitle(const Period &period)
{
    return kHebrewMonths.at(period.month - 1) + u' ' + QString::number(period.year);
}

} // namespace

RouteReply ownerApproval(RouteRequest &request, Backend &backend)
{
    const QJsonObject employee = employeeOf(backend, request.who().daycareId, request.idParam());
    return RouteReply::ok(approvalReply(backend, employee, periodFromQuery(request), false));
}

RouteReply ownerSaveDraft(RouteRequest &request, Backend &backend)
{
    const Month month = ownerMonth(request, backend, true);
    // A disputed report may be drafted again, but one waiting for the staff member's signature may
    // not.
    if (month.status != u"none" && month.status != u"draft" && month.status != u"disputed")
        wrongStatus(u"אפשר לשמור טיוטה רק לדוח שטרם נשלח לחתימה."_s);
    const QJsonValue given = request.bodyObject().value(u"hours_json"_s);
    const QJsonArray rows = given.toArray();
    // The array test can't be left to all_of: toArray turns any other value into an empty list,
    // for which all_of is true. A list sent empty is accepted and leaves the draft without rows.
    const bool objects =
        given.isArray() && std::all_of(rows.begin(), rows.end(), [](const QJsonValue &row) { return row.isObject(); });
    if (!objects)
        throw ApiError(400, u"rest_invalid_param"_s, u"שורות השעות אינן תקינות."_s,
                       {{u"params"_s, QJsonArray{u"hours_json"_s}}});
    QJsonObject approval = approvalOrNew(month);
    setRows(approval, withStoredTexts(QJsonValue(rows)).toArray());
    // Set whatever the earlier status was, so saving takes a disputed report back to draft.
    approval.insert(u"status"_s, u"draft"_s);
    return RouteReply::ok(savedReply(backend, month, approval, u"הטיוטה נשמרה"_s));
}

RouteReply ownerSend(RouteRequest &request, Backend &backend)
{
    const Month month = ownerMonth(request, backend, false);
    // Unlike saving a draft, sending is also allowed while the report waits for the staff member,
    // so it can be sent again.
    static const QStringList kSendable{u"none"_s, u"draft"_s, u"disputed"_s, u"pending_employee"_s};
    if (!kSendable.contains(month.status))
        wrongStatus(u"הדוח כבר נחתם ואי אפשר לשלוח אותו שוב."_s);
    const qint64 daycareId = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QJsonObject preferences = preferencesOf(backend, daycareId);
    const QStringList channels = requestedChannels(body, preferences);
    // Reached by an empty list in the body, or by defaults with no channel left on.
    if (channels.isEmpty())
        throw ApiError(400, u"no_channels"_s, u"יש לבחור לפחות ערוץ אחד."_s);

    QJsonObject notifications;
    int sent = 0;
    for (const QString &channel : channels) {
        // A channel that doesn't reach the staff member is reported as false and doesn't stop the
        // send. With push and email chosen, no phone and a valid email, `sent` ends at 1.
        const bool ok = delivered(preferences, channel, month.employee);
        notifications.insert(channel, ok);
        sent += ok;
    }
    const QString overrideEmail = textField(body, u"override_email"_s);
    // The override results appear in the reply only when an address was given, and they don't add
    // to `sent`.
    if (!overrideEmail.isEmpty())
        notifications.insert(u"override_email_sent"_s, isEmailAddress(overrideEmail));
    const QString overridePhone = textField(body, u"override_phone"_s);
    if (!overridePhone.isEmpty())
        notifications.insert(u"override_phone_sent"_s, looksLikePhone(overridePhone));

    const qint64 employeeId = month.employee.value(u"id"_s).toInteger();
    QJsonObject approval = approvalOrNew(month);
    // Rows already in the approval are sent as they stand; only an approval without rows is filled
    // from the month's day rows. Sending again therefore keeps earlier edits and doesn't pick up
    // later changes to the days.
    if (approval.value(u"hours_json"_s).toArray().isEmpty())
        setRows(approval, reportRows(dayRows(backend, daycareId, employeeId, month.period)));
    // One time is used for the approval and the history entry, so the two match.
    const QString now = Backend::formatTime(backend.now());
    approval.insert(u"status"_s, u"pending_employee"_s);
    approval.insert(u"sent_to_employee_at"_s, now);
    // Holds the channels chosen, including those reported as not delivered.
    approval.insert(u"sent_channels"_s, QJsonArray::fromStringList(channels));
    const QJsonObject saved = saveApproval(backend, daycareId, approval);

    const QString name = displayName(month.employee);
    backend.store().insert(kHistory, daycareId,
                           {{u"title"_s, u"דוח שעות לחתימה"_s},
                            {u"body"_s, u"דוח השעות של %1 נשלח ל%2 לחתימה."_s.arg(monthTitle(month.period), name)},
                            {u"notification_type"_s, u"work_hours_review"_s},
                            {u"status"_s, u"sent"_s},
                            {u"total_sent"_s, sent},
                            {u"created_at"_s, now},
                            {u"sent_at"_s, now}});
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, saved.value(u"status"_s)},
                           {u"notifications"_s, notifications},
                           {u"message"_s, u"הדוח נשלח לחתימת העובד/ת"_s}});
}

RouteReply ownerSign(RouteRequest &request, Backend &backend)
{
    const Month month = ownerMonth(request, backend, false);
    // Tested apart from the next check only to give its own message: already signed here, not yet
    // signed by the staff member below.
    if (month.status == u"manager_signed" || month.status == u"sent_to_accountant")
        wrongStatus(u"המנהל כבר חתם על דוח השעות."_s);
    if (month.status != u"employee_signed")
        wrongStatus(u"העובד/ת טרם חתם/ה על דוח השעות."_s);
    // The approval must be there, since the status just checked is read from it.
    QJsonObject approval = *month.approval;
    approval.insert(u"status"_s, u"manager_signed"_s);
    approval.insert(u"manager_signed_at"_s, Backend::formatTime(backend.now()));
    approval.insert(u"manager_signature_note"_s, storedText(textField(request.bodyObject(), u"note"_s), u"note"_s));
    return RouteReply::ok(savedReply(backend, month, approval, u"המנהל חתם על דוח השעות"_s));
}

RouteReply ownerSendToAccountant(RouteRequest &request, Backend &backend)
{
    const Month month = ownerMonth(request, backend, false);
    // Sending moves the status on, so a second send of the same month is refused here.
    if (month.status != u"manager_signed")
        wrongStatus(u"אפשר לשלוח לרואה החשבון רק דוח שהמנהל חתם עליו."_s);
    const QString accountant = daycareOf(backend, request.who().daycareId).value(u"accountant_email"_s).toString();
    // Checked before anything changes, so a daycare without an accountant's address keeps the
    // report at `manager_signed`.
    if (accountant.trimmed().isEmpty())
        throw ApiError(409, u"accountant_not_configured"_s, u"לא הוגדרה כתובת רואה חשבון בהגדרות המעון."_s);
    QJsonObject approval = *month.approval;
    approval.insert(u"status"_s, u"sent_to_accountant"_s);
    approval.insert(u"sent_to_accountant_at"_s, Backend::formatTime(backend.now()));
    approval.insert(u"sent_to"_s, accountant);
    QJsonObject reply = savedReply(backend, month, approval, u"הדוח נשלח לרואה החשבון"_s);
    // savedReply carries only success, status and message, so the address is added here.
    reply.insert(u"sent_to"_s, accountant);
    return RouteReply::ok(reply);
}

RouteReply ownerTimesheet(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const QJsonObject employee = employeeOf(backend, daycareId, request.idParam());
    const Period period = periodFromQuery(request);
    // The rows and the summary come from this one list, so they can't disagree within a reply.
    const QList<QJsonObject> days = dayRows(backend, daycareId, employee.value(u"id"_s).toInteger(), period);
    QJsonArray rows;
    for (const QJsonObject &day : days)
        rows.append(day);
    return RouteReply::ok({{u"success"_s, true},
                           {u"year"_s, period.year},
                           {u"month"_s, period.month},
                           {u"timesheet"_s, rows},
                           {u"summary"_s, monthSummary(days)}});
}

RouteReply ownerSaveTimesheet(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const QJsonObject employee = employeeOf(backend, daycareId, request.idParam());
    const QJsonValue rows = request.bodyObject().value(u"timesheet"_s);
    // A missing `timesheet` and one that isn't a list get the same refusal; an empty list goes
    // through to saveTimesheet.
    if (!rows.isArray())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: timesheet"_s,
                       {{u"params"_s, QJsonArray{u"timesheet"_s}}});
    const int saved = saveTimesheet(backend, daycareId, employee.value(u"id"_s).toInteger(), rows.toArray());
    return RouteReply::ok({{u"success"_s, true}, {u"saved"_s, saved}, {u"message"_s, u"גיליון הנוכחות נשמר"_s}});
}

RouteReply channelPreferences(RouteRequest &request, Backend &backend)
{
    // Built by the same function ownerSend uses, so the form shows the switches that sending goes
    // by, defaults included.
    QJsonObject reply = preferencesOf(backend, request.who().daycareId);
    reply.insert(u"success"_s, true);
    return RouteReply::ok(reply);
}

// Takes the staff member from the signed-in caller's record, so no id is read from the request.
// The final true asks for the staff member's view, where ownerApproval passes false.
RouteReply employeeApproval(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok(approvalReply(backend, request.who().record, periodFromQuery(request), true));
}

RouteReply employeeSign(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // The status and signing time in the reply are read from the record signAsEmployee returns.
    const QJsonObject saved =
        signAsEmployee(backend, request.who().record, periodFromBody(body), textField(body, u"note"_s));
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, saved.value(u"status"_s)},
                           {u"employee_signed_at"_s, saved.value(u"employee_signed_at"_s)},
                           {u"message"_s, u"חתמת על דוח השעות"_s}});
}

} // namespace nuvela::backend::work_hours
