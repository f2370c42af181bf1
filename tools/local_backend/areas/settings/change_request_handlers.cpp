/*
 * Takes requests to change a daycare's identifying details and files them as pending documents,
 * leaving the details themselves as they are. create() and sendOtp() pass their body through
 * checkedChanges(), which keeps only valid values that differ from the stored ones, and
 * insertRequest() stores old and new side by side. A new real number needs a code: sendOtp()
 * issues it for one phone and one number, and create() looks it up by the same pair, so sendOtp()
 * has to come first. fileFromSettingsSave() reaches the same store from a settings save, without
 * the real number.
 */
#include "areas/settings/change_request_handlers.h"

#include "areas/membership/association_handlers.h"
#include "core/api_error.h"
#include "core/auth/otp_codes.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::change_requests {

namespace {

const QString kRequests = u"change_requests"_s;
const QString kRealPhone = u"paycall_real_phone"_s;
constexpr int kCodeRequestsPerWindow = 5;

struct DetailRule {
    QString key;
    qsizetype most;
    bool required; // may not be emptied
};

// The details that can be asked for at all: a key missing here is refused by checkedChanges() and
// passed over by fileFromSettingsSave(). The list is static, so the pointers ruleOf() hands out
// stay valid.
const QList<DetailRule> &detailRules()
{
    static const QList<DetailRule> rules{
        {u"daycare_name"_s, 120, true}, {u"daycare_address"_s, 200, true},
        {u"daycare_phone"_s, 30, true}, {u"email"_s, 120, false},
        {kRealPhone, 15, true},
    };
    return rules;
}

const DetailRule *ruleOf(const QString &key)
{
    for (const DetailRule &rule : detailRules())
        if (rule.key == key)
            return &rule;
    return nullptr;
}

// Narrows the route's admission: staff members without the manager flag are refused, while other
// caller types pass untested and rely on the route table to admit the right ones.
void requireManager(const RouteRequest &request)
{
    const Caller &who = request.who();
    if (who.type == UserType::Employee && !isManagerRecord(who.record))
        throw roleRefusal(u"אין לך הרשאה לבקשות שינוי פרטי המעון."_s);
}

QJsonObject daycareDoc(Backend &backend, qint64 daycareId)
{
    const QJsonObject doc = daycareOf(backend, daycareId);
    if (doc.isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    return doc;
}

// The stored value of a detail; the daycare's own name, address and phone
// while the settings hold none.
QString storedValue(const QJsonObject &daycare, const QString &key)
{
    static const QHash<QString, QString> own{
        {u"daycare_name"_s, u"name"_s}, {u"daycare_address"_s, u"address"_s}, {u"daycare_phone"_s, u"phone"_s}};
    // Presence decides, not content: a settings key held as an empty text wins over the daycare's
    // own field, so a cleared value does not bring the old one back.
    if (daycare.contains(key))
        return daycare.value(key).toString().trimmed();
    return daycare.value(own.value(key)).toString().trimmed();
}

bool paycallActive(const QJsonObject &daycare)
{
    // On when the flag is true, 1 or the text "1"; a missing flag, 0 or the text "true" counts as
    // off.
    const QJsonValue flag = daycare.value(u"paycall_active"_s);
    return flag.toBool() || flag.toInt() == 1 || flag.toString() == u"1";
}

// The changes a body asks for, checked for their keys, kinds and sizes;
// the ones equal to the stored values left out.
QJsonObject checkedChanges(const QJsonObject &body, const QJsonObject &daycare)
{
    const QJsonValue sent = body.value(u"changes"_s);
    if (!sent.isObject() || sent.toObject().isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלחו שינויים."_s,
                       {{u"params"_s, QJsonArray{u"changes"_s}}});
    static const QRegularExpression mailShape(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]{2,}$"_s);
    QJsonObject changes;
    // Faulty keys are gathered so that one answer names them all; a single one refuses the whole
    // body.
    QJsonArray refused;
    const QJsonObject asked = sent.toObject();
    for (auto it = asked.begin(); it != asked.end(); ++it) {
        const DetailRule *rule = ruleOf(it.key());
        if (!rule || !it.value().isString()) {
            refused.append(it.key());
            continue;
        }
        QString value = it.value().toString().trimmed();
        // Reduced to digits before the size checks and the comparison, so "012-345-6789" is
        // measured as 10 characters and equals a stored "0123456789".
        if (rule->key == kRealPhone)
            value = digitsOnly(value);
        // From 9 to 12 digits, a tighter bound than the table's 15.
        const bool badRealPhone = rule->key == kRealPhone && (value.size() < 9 || value.size() > 12);
        const bool badMail = rule->key == u"email" && !value.isEmpty() && !mailShape.match(value).hasMatch();
        if (value.size() > rule->most || (rule->required && value.isEmpty()) || badRealPhone || badMail) {
            refused.append(it.key());
            continue;
        }
        const QString stored =
            rule->key == kRealPhone ? digitsOnly(storedValue(daycare, rule->key)) : storedValue(daycare, rule->key);
        if (value != stored)
            changes.insert(rule->key, value);
    }
    if (!refused.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"חלק מהשינויים שנשלחו אינם תקינים."_s, {{u"params"_s, refused}});
    if (changes.isEmpty())
        throw ApiError(400, u"no_changes"_s, u"לא נמצאו שינויים לעומת הפרטים השמורים."_s);
    // Tested after unchanged values are dropped, so a form that sends back the stored real number
    // beside other changes is not refused while PayCall is off.
    if (changes.contains(kRealPhone) && !paycallActive(daycare))
        throw ApiError(400, u"paycall_inactive"_s, u"שירות PayCall אינו פעיל במעון זה."_s);
    return changes;
}

// The phone a code goes to: the one the session's sign-in proved.
QString codePhone(const Caller &who)
{
    // The record's phone serves only when the session carries no proved one. sendOtp() and
    // create() both ask here, so within one session a code is looked up under the phone it was
    // issued for.
    const QString proved = digitsOnly(who.verifiedPhone);
    return proved.isEmpty() ? digitsOnly(who.record.value(u"phone"_s).toString()) : proved;
}

// A code is good for one new real number only.
QString codeKey(const QString &realPhone)
{
    // The number is part of the key, so a code issued for 0123456789 does not fit a request for
    // 0123456780. Both callers pass the digits checkedChanges() left, so dashes make no
    // difference.
    return u"change_request:paycall_real_phone:"_s + realPhone;
}

// Files all of `changes` as one document and gives its id. `old` is read at filing time in its
// stored spelling, while `new` is the checked text, so a real number may show dashes in the one
// and digits alone in the other.
qint64 insertRequest(Backend &backend, const Caller &who, const QJsonObject &daycare, const QJsonObject &changes,
                     const QString &source)
{
    QJsonObject fieldChanges;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        fieldChanges.insert(it.key(), QJsonObject{{u"old"_s, storedValue(daycare, it.key())}, {u"new"_s, it.value()}});
    return insertCallerDocument(backend, kRequests, who,
                                {{u"status"_s, u"pending"_s},
                                 {u"field_changes"_s, fieldChanges},
                                 {u"source"_s, source},
                                 {u"requested_by"_s, displayName(who.record)}});
}

} // namespace

RouteReply list(RouteRequest &request, Backend &backend)
{
    requireManager(request);
    const QString status = request.query.queryItemValue(u"status"_s).trimmed();
    static const QStringList statuses{u"pending"_s, u"approved"_s, u"rejected"_s};
    if (!status.isEmpty() && !statuses.contains(status))
        throw ApiError(400, u"rest_invalid_param"_s, u"סטטוס הבקשה אינו מוכר."_s,
                       {{u"params"_s, QJsonArray{u"status"_s}}});
    QList<QJsonObject> docs = backend.store().documents(kRequests, request.who().daycareId);
    // Newest first holds as long as documents() gives the oldest first.
    std::reverse(docs.begin(), docs.end());
    QJsonArray requests;
    for (const QJsonObject &doc : std::as_const(docs)) {
        if (!status.isEmpty() && doc.value(u"status"_s).toString() != status)
            continue;
        requests.append(QJsonObject{{u"id"_s, doc.value(u"id"_s)},
                                    {u"status"_s, doc.value(u"status"_s)},
                                    {u"field_changes"_s, doc.value(u"field_changes"_s)},
                                    {u"requested_by"_s, doc.value(u"requested_by"_s)},
                                    {u"created_at"_s, doc.value(u"created_at"_s)}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"requests"_s, requests}});
}

RouteReply create(RouteRequest &request, Backend &backend)
{
    requireManager(request);
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    // The owner's personal details of the association membership.
    if (association::isPersonalChange(body)) {
        // requireManager() lets managers through too, so the owner is asked for again here.
        if (who.type != UserType::Owner)
            throw roleRefusal(u"רק בעלת המעון מגישה שינוי בפרטי המנוי."_s);
        return association::createChangeRequest(request, backend);
    }
    const QJsonObject daycare = daycareDoc(backend, who.daycareId);
    // Comes before the code, so a body with a faulty detail is refused without the code being
    // tried.
    const QJsonObject changes = checkedChanges(body, daycare);
    if (changes.contains(kRealPhone)) {
        const QString code = digitsOnly(textField(body, u"otp"_s));
        if (code.isEmpty())
            throw ApiError(400, u"otp_required"_s, u"שינוי המספר האמיתי מחייב קוד אימות."_s);
        const QString key = codeKey(changes.value(kRealPhone).toString());
        // Only Accepted goes on to the filing; the other results throw, so details sent beside the
        // real number are not filed either.
        switch (backend.otpCodes().check(codePhone(who), key, code, backend.now())) {
        case OtpCodes::Result::Accepted:
            break;
        case OtpCodes::Result::None:
            throw ApiError(400, u"no_otp_request"_s, u"לא נשלח קוד לשינוי הזה. בקשו קוד חדש."_s);
        case OtpCodes::Result::Wrong:
            throw ApiError(400, u"invalid_otp"_s, u"קוד האימות שגוי."_s);
        case OtpCodes::Result::Expired:
            throw ApiError(400, u"otp_expired"_s, u"תוקף קוד האימות פג. בקשו קוד חדש."_s);
        case OtpCodes::Result::TooManyAttempts:
            throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. בקשו קוד חדש."_s);
        }
    }
    const qint64 id = insertRequest(backend, who, daycare, changes, u"change_request"_s);
    return RouteReply::ok({{u"success"_s, true},
                           {u"identity_change_pending"_s, true},
                           {u"request_id"_s, id},
                           {u"message"_s, u"הבקשה התקבלה והועברה לאישור האדמין."_s}},
                          201);
}

RouteReply sendOtp(RouteRequest &request, Backend &backend)
{
    requireManager(request);
    const Caller &who = request.who();
    const QJsonObject daycare = daycareDoc(backend, who.daycareId);
    const QJsonObject changes = checkedChanges(request.bodyObject(), daycare);
    // Unchanged details are already dropped, so a body with the stored name and a new real number
    // still counts as one change.
    if (!changes.contains(kRealPhone) || changes.size() != 1)
        throw ApiError(400, u"rest_invalid_param"_s, u"קוד אימות נשלח רק לשינוי המספר האמיתי."_s,
                       {{u"params"_s, QJsonArray{u"changes"_s}}});
    const QString phone = codePhone(who);
    if (phone.isEmpty())
        throw ApiError(400, u"no_phone"_s, u"לא רשום מספר טלפון לחשבון זה."_s);
    OtpCodes &codes = backend.otpCodes();
    // Counted by phone alone, so asking for one new number after another uses up the same
    // allowance; a wait other than 0 is the refusal.
    if (const qint64 wait = codes.admit(u"change_request_otp"_s, phone, kCodeRequestsPerWindow, backend.now()))
        throw ApiError(429, u"too_many_requests"_s, u"יותר מדי בקשות לקוד. נסו שוב בעוד מספר דקות."_s,
                       {{u"retry_after"_s, wait}});
    const QString key = codeKey(changes.value(kRealPhone).toString());
    // The lock is for this phone and number together, and is tested before issue() so that a
    // locked pair gets no new code.
    if (codes.isLocked(phone, key, backend.now()))
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);
    const QString code = codes.issue(phone, key, backend.now());
    // The local stand-in sends nothing: the code is shown on this console only.
    console::printLine(u"[otp] %1 %2: %3"_s.arg(phone, key, code));
    return RouteReply::ok({{u"success"_s, true},
                           {u"message"_s, u"קוד האימות נשלח."_s},
                           {u"expires_in"_s, backend.settings().otpTtlSeconds}});
}

QStringList fileFromSettingsSave(Backend &backend, const Caller &caller, const QJsonObject &stored,
                                 const QJsonObject &body)
{
    QJsonObject changes;
    for (const DetailRule &rule : detailRules()) {
        // The real number is skipped because it needs a code, which is not checked here; a key the
        // save did not send is no change.
        if (rule.key == kRealPhone || !body.contains(rule.key))
            continue;
        const QString value = body.value(rule.key).toString().trimmed();
        // An emptied name, address or phone is not a change anyone can approve.
        if (rule.required && value.isEmpty())
            continue;
        if (value != storedValue(stored, rule.key))
            changes.insert(rule.key, value);
    }
    if (changes.isEmpty())
        return {};
    insertRequest(backend, caller, stored, changes, u"settings_save"_s);
    return changes.keys();
}

} // namespace nuvela::backend::change_requests
