/*
 * Answers the assistant's routes of the local backend: it lists tools, drafts texts from fixed
 * templates, and passes a finished text on to parents, the schedule or the journal. A chat call
 * finds the tool, checks the caller's role and monthly quota, then stores the draft as a session.
 * The client can hand that session's id back to sendParents and feedback, which look it up among
 * the caller's own drafts. Usage is one stored record per caller and month, shared by chat and
 * quota. The input helpers at the top refuse bad fields by throwing ApiError, so handlers check
 * first and write last.
 */
#include "areas/assistant/ai_handlers.h"

#include "areas/messaging/messaging_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::ai {

namespace {

// The names of the store collections used here; renaming one leaves the records already stored
// under the old name unread.
const QString kTools = u"ai_tools"_s;
const QString kSessions = u"ai_sessions"_s;
const QString kUsage = u"ai_usage"_s;
const QString kSettings = u"ai_user_settings"_s;
// Stored with each draft and sent in the reply, though no model runs: the text comes from
// cannedDraft.
const QString kModel = u"nuvela-local-draft"_s;
constexpr qsizetype kExcerpt = 140;
constexpr int kDefaultHistory = 8;
constexpr int kMostHistory = 50;
constexpr qsizetype kMaxTitle = 120;

// The codes chat and translate accept, compared exactly, so "EN" is refused. A code added here
// also needs a name in languageNote, or its drafts start with an empty "[]"; Hebrew has none
// because both handlers treat it apart.
const QStringList &languageCodes()
{
    static const QStringList codes{u"he"_s, u"en"_s, u"ar"_s, u"ru"_s, u"fr"_s, u"es"_s, u"am"_s, u"hu"_s, u"ro"_s};
    return codes;
}

// Returns the error instead of throwing it, so that the `throw` stays visible at the caller.
// `params` carries the name of the refused field.
ApiError invalidParam(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// A text of the body: absent or null gives empty; a text is trimmed and
// refused above `most` characters; anything else is refused.
QString boundedText(const QJsonObject &body, const QString &key, qsizetype most, const QString &tooLong)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw invalidParam(key, u"השדה %1 חייב להיות טקסט."_s.arg(key));
    // Trimmed before it is measured, so spaces around a value do not count: with a limit of 5, "
    // 08:30 " passes as "08:30".
    const QString text = value.toString().trimmed();
    if (text.size() > most)
        throw invalidParam(key, tooLong);
    return text;
}

// Since boundedText trims, a text of blanks only is refused as missing, just like an absent one.
QString requiredDraft(const QJsonObject &body)
{
    const QString text = boundedText(body, u"text"_s, kMaxDraft, u"הטקסט ארוך מדי."_s);
    if (text.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר טקסט."_s, {{u"params"_s, QJsonArray{u"text"_s}}});
    return text;
}

// The month that usage is counted under, such as "2025-03". Nothing resets the counters: in a new
// month no record matches this key, so usageOf starts another.
QString periodOf(Backend &backend)
{
    return backend.today().toString(u"yyyy-MM"_s);
}

// Whether the caller's role may use the tool: its `allowed_roles` (a list
// of user types) name it; an acting administrator counts as the owner.
bool mayUse(const QJsonObject &tool, const Caller &who)
{
    // Only an explicit false or 0 switches a tool off; a record without the field counts as
    // enabled.
    const QJsonValue enabled = tool.value(u"enabled"_s);
    if (enabled == QJsonValue(false) || enabled == QJsonValue(0))
        return false;
    const QString role = who.actingForDaycare ? u"owner"_s : userTypeText(who.type);
    // Without a list the tool is open to every role, whereas an empty list lets nobody in.
    const QJsonValue roles = tool.value(u"allowed_roles"_s);
    if (!roles.isArray())
        return true;
    return roles.toArray().contains(QJsonValue(role));
}

// A tool whose daycare_id is 0 or missing belongs to all daycares; the others are seen by their
// own daycare alone.
QList<QJsonObject> toolsOfDaycare(Backend &backend, qint64 daycareId)
{
    QList<QJsonObject> found;
    for (const QJsonObject &tool : backend.store().documents(kTools)) {
        const qint64 owner = tool.value(u"daycare_id"_s).toInteger();
        if (owner == 0 || owner == daycareId)
            found.append(tool);
    }
    // Stable, so tools with equal sort_order keep the order the store gave them. A tool without
    // the field counts as 0.
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"sort_order"_s).toInteger() < b.value(u"sort_order"_s).toInteger();
    });
    return found;
}

// When a shared tool and a daycare's own have the same slug, the one earlier in sort order wins.
// The caller's role is not looked at here; that is left to mayUse.
std::optional<QJsonObject> toolBySlug(Backend &backend, qint64 daycareId, const QString &slug)
{
    for (const QJsonObject &tool : toolsOfDaycare(backend, daycareId))
        if (tool.value(u"slug"_s).toString() == slug)
            return tool;
    return std::nullopt;
}

// The caller's usage of this month, made empty on first use.
QJsonObject usageOf(Backend &backend, const Caller &who)
{
    const QString period = periodOf(backend);
    for (const QJsonObject &doc : callerDocuments(backend, kUsage, who))
        if (doc.value(u"period_ym"_s).toString() == period)
            return doc;
    // Even a plain quota request can therefore write to the store. The record is read back so that
    // the caller gets it with the id countCall needs.
    const qint64 id = insertCallerDocument(backend, kUsage, who,
                                           {{u"period_ym"_s, period},
                                            {u"calls_made"_s, 0},
                                            {u"tokens_in"_s, 0},
                                            {u"tokens_out"_s, 0},
                                            {u"cost_estimate_usd"_s, 0.0}});
    return backend.store().document(kUsage, id).value_or(QJsonObject());
}

// Builds the reply from the stored counters and the fixed caps, which are not kept in the record.
// Counters that are missing read as 0.
QJsonObject quotaView(const QJsonObject &usage)
{
    const qint64 calls = usage.value(u"calls_made"_s).toInteger();
    return {{u"period_ym"_s, usage.value(u"period_ym"_s)},
            {u"calls_made"_s, calls},
            {u"tokens_in"_s, usage.value(u"tokens_in"_s).toInteger()},
            {u"tokens_out"_s, usage.value(u"tokens_out"_s).toInteger()},
            {u"cost_estimate_usd"_s, usage.value(u"cost_estimate_usd"_s).toDouble()},
            {u"monthly_call_cap"_s, kMonthlyCallCap},
            {u"monthly_budget_cap_usd"_s, kMonthlyBudgetUsd},
            {u"remaining_calls"_s, std::max<qint64>(0, kMonthlyCallCap - calls)}};
}

// Adds one call and its tokens to the record the caller has already read. `usage` is a copy, so
// the caller's own object keeps the old numbers; the whole document goes back to the store under
// its id.
void countCall(Backend &backend, QJsonObject usage, qint64 tokensIn, qint64 tokensOut)
{
    usage.insert(u"calls_made"_s, usage.value(u"calls_made"_s).toInteger() + 1);
    usage.insert(u"tokens_in"_s, usage.value(u"tokens_in"_s).toInteger() + tokensIn);
    usage.insert(u"tokens_out"_s, usage.value(u"tokens_out"_s).toInteger() + tokensOut);
    backend.store().update(kUsage, usage.value(u"id"_s).toInteger(), usage);
}

// The caller's own draft `id`; 404 for anyone else's or none.
QJsonObject ownSession(Backend &backend, const Caller &who, qint64 id)
{
    for (const QJsonObject &doc : callerDocuments(backend, kSessions, who))
        if (doc.value(u"id"_s).toInteger() == id)
            return doc;
    throw ApiError(404, u"not_found"_s, u"הטיוטה לא נמצאה."_s);
}

// A body `session_id`: 0 or none for no draft, else a positive number.
qint64 sessionIdOf(const QJsonObject &body)
{
    const QJsonValue value = body.value(u"session_id"_s);
    if (value.isUndefined() || value.isNull())
        return 0;
    // A number and its text are both taken, so 12 and "12" give 12. The fallback of -1 catches
    // what is no whole number: 1.5 or true ends up below zero and is refused.
    const qint64 id = value.isString() ? value.toString().toLongLong() : value.toInteger(-1);
    if (id < 0 || (!value.isDouble() && !value.isString()))
        throw invalidParam(u"session_id"_s, u"מזהה הטיוטה אינו תקין."_s);
    return id;
}

// A class the body names (a number or a text of one), of the caller's
// daycare; none when it names none.
std::optional<qint64> classOf(Backend &backend, const RouteRequest &request, const QJsonValue &value)
{
    // A 0 or an empty text also means that no class was chosen. Any other value goes to
    // daycareClassId with the request.
    if (value.isUndefined() || value.isNull() || value == QJsonValue(0) || value == QJsonValue(QString()))
        return std::nullopt;
    return daycareClassId(backend, request, value);
}

// Someone's personal details in a prompt: a run of nine digits or more
// (a phone or an identity number).
bool holdsPersonalNumber(const QString &text)
{
    // A digit, seven or more digits, dashes or spaces, and a digit again, so a match has at least
    // nine characters.
    static const QRegularExpression kDigits(u"\\d[\\d\\- ]{7,}\\d"_s);
    const QRegularExpressionMatch match = kDigits.match(text);
    if (!match.hasMatch())
        return false;
    // Dashes and spaces helped to make up the length, so the digits are counted on their own:
    // "12-34-56-78" matches with 11 characters but holds only 8 digits.
    return digitsOnly(match.captured()).size() >= 9;
}

// Works on its own copy of the text and puts one marker in place of each matched run, so the words
// around it stay: "call 050-1234567" keeps "call" and loses the number. The pattern is the one
// holdsPersonalNumber uses; change both together.
QString withoutPersonalNumbers(QString text)
{
    static const QRegularExpression kDigits(u"\\d[\\d\\- ]{7,}\\d"_s);
    return text.replace(kDigits, u"[הוסר]"_s);
}

// The canned draft of a tool, built from the request.
QString cannedDraft(const QString &slug, const QString &prompt, const QString &className)
{
    // The place as it reads inside a sentence: a general word when no class was chosen, else the
    // class name behind its preposition. Templates that use it take it as %2. QString(...) gives
    // both branches the same type even where + yields a string builder.
    const QString where = className.isEmpty() ? u"בגן"_s : QString(u"ב"_s + className);
    // Both values go into a single arg() call, here and in the templates below. Chained calls
    // would search the inserted prompt again, and a "%2" typed by the user would be replaced too.
    if (slug == u"weekly_plan"_s)
        return u"תכנית שבועית: %1\n\n"
               u"יום ראשון — מפגש פתיחה ושיחה על הנושא %2.\n"
               u"יום שני — יצירה בחומרים טבעיים.\n"
               u"יום שלישי — סיפור ושירים סביב הנושא.\n"
               u"יום רביעי — משחק תנועה בחצר.\n"
               u"יום חמישי — סיכום השבוע ותערוכה קטנה להורים."_s.arg(prompt, where);
    if (slug == u"daily_plan"_s)
        return u"סדר יום: %1\n\n08:00 קבלת ילדים ומשחק חופשי\n09:00 מפגש בוקר\n10:00 פעילות מרכזית %2\n"
               u"11:00 ארוחה ומנוחה\n12:30 סיפור ופרידה"_s.arg(prompt, where);
    if (slug == u"activity_idea"_s)
        return u"רעיון לפעילות: %1\n\nמה צריך: דפים גדולים, צבעים ומכסים.\n"
               u"איך עושים: מחלקים לקבוצות קטנות, כל קבוצה יוצרת חלק אחד, ובסוף מחברים יחד %2."_s.arg(prompt, where);
    if (slug == u"improve_wording"_s)
        return u"גרסה 1: %1\n\nגרסה 2: בשמחה אנו מעדכנים: %1\n\nגרסה 3: הורים יקרים, רצינו לשתף — %1"_s.arg(prompt);
    if (slug == u"holiday_content"_s)
        return u"תוכן לחג: %1\n\nשיר פתיחה, סיפור החג בקצרה, יצירה משותפת וטעימה קטנה %2. "
               u"כדאי לשתף את ההורים בתמונות מהיום."_s.arg(prompt, where);
    if (slug == u"parent_message"_s)
        return u"הורים יקרים,\n\nרצינו לעדכן: %1.\nהצוות %2 שם לב, טיפל ויהיה זמין לכל שאלה.\n\n"
               u"בברכה, צוות המעון"_s.arg(prompt, where);
    if (slug == u"community_post"_s)
        return u"💡 %1\n\nבגיל הזה ילדים לומדים דרך משחק. נסו בבית: חמש דקות של משחק משותף בלי מסכים "
               u"עושות הבדל גדול.\n#מעון #הורות"_s.arg(prompt);
    // A stored tool whose slug has no template still gets a draft, made of the prompt alone.
    return u"טיוטה: %1"_s.arg(prompt);
}

// The language's own name, put in brackets above a draft. An unknown code, and Hebrew as well,
// gives an empty string.
QString languageNote(const QString &code)
{
    static const QHash<QString, QString> names{
        {u"en"_s, u"English"_s}, {u"ar"_s, u"العربية"_s}, {u"ru"_s, u"Русский"_s}, {u"fr"_s, u"Français"_s},
        {u"es"_s, u"Español"_s}, {u"am"_s, u"አማርኛ"_s},    {u"hu"_s, u"Magyar"_s},  {u"ro"_s, u"Română"_s}};
    return names.value(code);
}

// A text of 140 characters comes back whole; one of 141 is cut to its first 140 plus the ellipsis,
// so a result can be 141 long.
QString excerpt(const QString &text)
{
    return text.size() <= kExcerpt ? text : QString(text.left(kExcerpt) + u"…"_s);
}

// The short form of a draft for the history list. The prompt and response appear only as excerpts;
// the full draft is sent once, in chat's reply.
QJsonObject sessionView(const QJsonObject &doc)
{
    return {{u"id"_s, doc.value(u"id"_s)},
            {u"tool_slug"_s, doc.value(u"tool_slug"_s)},
            {u"tool_label"_s, doc.value(u"tool_label"_s)},
            {u"tool_emoji"_s, doc.value(u"tool_emoji"_s)},
            {u"model_used"_s, doc.value(u"model_used"_s)},
            {u"prompt_excerpt"_s, excerpt(doc.value(u"prompt"_s).toString())},
            {u"response_excerpt"_s, excerpt(doc.value(u"response"_s).toString())},
            {u"status"_s, doc.value(u"status"_s)},
            {u"created_at"_s, doc.value(u"created_at"_s)}};
}

// Insists on two digits for the hour, so "9:30" and "24:00" are refused, and so is an empty text.
// The fixed width is what lets addToSchedule compare two times as plain strings.
QString timeOfDay(const QString &text, const QString &key)
{
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    if (!kTime.match(text).hasMatch())
        throw invalidParam(key, u"השעה אינה תקינה (HH:MM)."_s);
    return text;
}

} // namespace

// Tools the caller may not use are listed too, marked by can_use, so the client can show them as
// locked. chat checks the role again and does not rely on this flag.
RouteReply tools(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonArray out;
    for (const QJsonObject &tool : toolsOfDaycare(backend, who.daycareId)) {
        out.append(QJsonObject{{u"slug"_s, tool.value(u"slug"_s)},
                               {u"label"_s, tool.value(u"label"_s)},
                               {u"emoji"_s, tool.value(u"emoji"_s)},
                               {u"color"_s, tool.value(u"color"_s)},
                               {u"description"_s, tool.value(u"description"_s)},
                               {u"is_complex"_s, tool.value(u"is_complex"_s)},
                               {u"is_structured"_s, tool.value(u"is_structured"_s)},
                               {u"is_new"_s, tool.value(u"is_new"_s)},
                               {u"can_use"_s, mayUse(tool, who)}});
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"tools"_s, out}});
}

// Reads the same record chat counts in, so the numbers include the caller's latest draft. The
// first request of a month creates that record.
RouteReply quota(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok({{u"ok"_s, true}, {u"quota"_s, quotaView(usageOf(backend, request.who()))}});
}

RouteReply history(RouteRequest &request, Backend &backend)
{
    int limit = kDefaultHistory;
    const QString text = request.query.queryItemValue(u"limit"_s);
    // An empty "limit=" counts as not given and keeps the default of 8. Anything else must be a
    // whole number from 1 to 50; it is refused rather than clamped.
    if (!text.isEmpty()) {
        bool ok = false;
        limit = text.toInt(&ok);
        if (!ok || limit < 1 || limit > kMostHistory)
            throw ApiError(400, u"rest_invalid_param"_s, u"מספר הטיוטות חייב להיות בין 1 ל-%1."_s.arg(kMostHistory),
                           {{u"params"_s, QJsonArray{u"limit"_s}}});
    }
    QList<QJsonObject> mine = callerDocuments(backend, kSessions, request.who());
    // Newest first. The times are compared as text, so their stored format must sort in time
    // order; drafts with the same time fall back to the higher id.
    std::sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString left = a.value(u"created_at"_s).toString();
        const QString right = b.value(u"created_at"_s).toString();
        return left != right ? left > right : a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(mine)) {
        if (out.size() >= limit)
            break;
        out.append(sessionView(doc));
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"sessions"_s, out}});
}

// Makes a draft in a fixed order: all fields are checked first, then the role, then the quota, and
// only then is anything counted or stored. A request with a bad field thus costs the caller no
// call.
RouteReply chat(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    // An empty or missing slug is not caught here; it goes to the lookup below and is refused
    // there when no tool carries it.
    const QString slug = boundedText(body, u"tool"_s, 64, u"הכלי אינו מוכר."_s);
    const std::optional<QJsonObject> tool = toolBySlug(backend, who.daycareId, slug);
    if (!tool)
        throw invalidParam(u"tool"_s, u"הכלי אינו מוכר."_s);
    const QString prompt =
        boundedText(body, u"prompt"_s, kMaxPrompt, u"הבקשה ארוכה מדי (עד %1 תווים)."_s.arg(kMaxPrompt));
    if (prompt.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה בקשה."_s,
                       {{u"params"_s, QJsonArray{u"prompt"_s}}});
    const QJsonValue contextValue = body.value(u"context"_s);
    if (!contextValue.isUndefined() && !contextValue.isNull() && !contextValue.isObject())
        throw invalidParam(u"context"_s, u"ההקשר חייב להיות אובייקט."_s);
    // A missing or null context turns into an empty object, so class and language simply take
    // their defaults.
    const QJsonObject context = contextValue.toObject();
    QString className;
    if (const std::optional<qint64> classId = classOf(backend, request, context.value(u"class_id"_s)))
        className = classNameOf(backend, *classId, who.daycareId);
    // Optional here, with Hebrew as the default, while translate insists on a language.
    QString language = boundedText(context, u"output_lang"_s, 8, u"שפת התוצאה אינה מוכרת."_s);
    if (language.isEmpty())
        language = u"he"_s;
    if (!languageCodes().contains(language))
        throw invalidParam(u"output_lang"_s, u"שפת התוצאה אינה מוכרת."_s);

    // The role and quota refusals are ordinary replies with ok false, not thrown errors. The
    // client finds the cause under `error` here and under `reason` for the quota.
    if (!mayUse(*tool, who))
        return RouteReply::ok({{u"ok"_s, false}, {u"error"_s, u"no_permission"_s}});
    QJsonObject usage = usageOf(backend, who);
    // The call that brings the counter up to the cap still goes through; the next one is refused.
    // A new month starts from a new record.
    if (usage.value(u"calls_made"_s).toInteger() >= kMonthlyCallCap)
        return RouteReply::ok({{u"ok"_s, false}, {u"reason"_s, u"quota_exceeded"_s}});

    // The safety filter: personal numbers never reach the draft.
    const bool blocked = holdsPersonalNumber(prompt);
    const QString cleanPrompt = blocked ? withoutPersonalNumbers(prompt) : prompt;
    // The template gets the cleaned prompt, and so does the stored session below. The prompt as
    // typed is used only for its length.
    QString draft = cannedDraft(slug, cleanPrompt, className);
    if (language != u"he"_s)
        draft = u"[%1]\n%2"_s.arg(languageNote(language), draft);
    // Rough figures from the length, not a real token count: a prompt of 100 characters gives 100
    // / 3 + 40 = 73, and a draft of 300 gives 100.
    const qint64 tokensIn = prompt.size() / 3 + 40;
    const qint64 tokensOut = draft.size() / 3;
    // A blocked prompt is counted as well, since it also yields a draft. `usage` is still the
    // record read for the quota check.
    countCall(backend, usage, tokensIn, tokensOut);
    const qint64 sessionId = insertCallerDocument(backend, kSessions, who,
                                                  {{u"tool_slug"_s, slug},
                                                   {u"tool_label"_s, tool->value(u"label"_s)},
                                                   {u"tool_emoji"_s, tool->value(u"emoji"_s)},
                                                   {u"model_used"_s, kModel},
                                                   // Both bounded by the prompt's own limit.
                                                   {u"prompt"_s, cleanPrompt},
                                                   {u"response"_s, draft},
                                                   {u"output_lang"_s, language},
                                                   {u"status"_s, blocked ? u"blocked"_s : u"ok"_s}});
    QJsonObject reply{{u"ok"_s, true},
                      {u"response_text"_s, draft},
                      {u"session_id"_s, sessionId},
                      {u"model_used"_s, kModel},
                      {u"tokens_in"_s, tokensIn},
                      {u"tokens_out"_s, tokensOut},
                      {u"cost_estimate_usd"_s, 0.0},
                      {u"blocked"_s, blocked}};
    // The key is present only for a blocked draft, so a client should test `blocked` first.
    if (blocked)
        reply.insert(u"block_reason"_s, u"personal_data"_s);
    return RouteReply::ok(reply);
}

// Only puts the language's name above the text; the text itself stays as it came. Nothing is
// stored, and the call is not counted against the monthly quota.
RouteReply translate(RouteRequest &request, Backend &backend)
{
    Q_UNUSED(backend);
    const QJsonObject body = request.bodyObject();
    const QString text = requiredDraft(body);
    const QString language = boundedText(body, u"target_lang"_s, 8, u"שפת היעד אינה מוכרת."_s);
    // A missing target_lang comes through as an empty text and is refused here, since the list has
    // no empty code.
    if (!languageCodes().contains(language))
        throw invalidParam(u"target_lang"_s, u"שפת היעד אינה מוכרת."_s);
    if (language == u"he"_s)
        return RouteReply::ok({{u"ok"_s, true}, {u"text"_s, text}});
    return RouteReply::ok({{u"ok"_s, true}, {u"text"_s, u"[%1]\n%2"_s.arg(languageNote(language), text)}});
}

// Stores the text as messages awaiting approval. Everything that can be refused (the caller's
// reach, the draft's owner, the text, an empty group of parents) is settled before the first
// insert, so a refusal leaves no message behind.
RouteReply sendParents(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // The composer's rules: only who may write to every parent, and only to
    // the parents that group reaches.
    const messaging::ParentsReach reach = messaging::allParentsReach(backend, who);
    const QJsonObject body = request.bodyObject();
    const qint64 sessionId = sessionIdOf(body);
    // Called for its 404 alone; the draft's content is not used. The text comes from the body, so
    // the user may have edited it since.
    if (sessionId > 0)
        ownSession(backend, who, sessionId);
    const QString text = storedText(requiredDraft(body), u"text"_s);
    if (reach.parentIds.isEmpty())
        throw ApiError(400, u"no_recipients"_s, u"אין הורים שההודעה תגיע אליהם."_s);
    // The parents read it in their messages; the WhatsApp copy waits for
    // the daycare's approval.
    QJsonObject message{{u"subject"_s, u"הודעה מהמעון"_s},
                        {u"body"_s, text},
                        {u"sender_type"_s, who.actingForDaycare ? u"owner"_s : userTypeText(who.type)},
                        {u"sender_id"_s, QString::number(who.userId)},
                        {u"sender_name"_s, displayName(who.record)},
                        {u"recipient_type"_s, u"parents"_s},
                        {u"created_at"_s, Backend::formatTime(backend.now())},
                        {u"is_read"_s, 0},
                        {u"channel"_s, u"whatsapp"_s},
                        {u"whatsapp_status"_s, u"pending_approval"_s},
                        {u"ai_session_id"_s, idOrNull(sessionId)}};
    qint64 id = 0;
    // One shared record addressed to "parents" serves the whole daycare; a smaller group gets a
    // record per parent instead.
    if (reach.wholeDaycare) {
        id = backend.store().insert(u"messages"_s, who.daycareId, message);
    } else {
        // One message to each parent of the class, as the composer sends them.
        message.insert(u"recipient_type"_s, u"parent"_s);
        for (const qint64 parentId : reach.parentIds) {
            message.insert(u"recipient_id"_s, QString::number(parentId));
            const qint64 sent = backend.store().insert(u"messages"_s, who.daycareId, message);
            // The reply has room for one id, so the first message stands for them all: inserts
            // that return 7, 8 and 9 are reported as 7.
            id = id > 0 ? id : sent;
        }
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"message_id"_s, id}, {u"status"_s, u"pending_approval"_s}});
}

RouteReply addToSchedule(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString title = boundedText(body, u"title"_s, kMaxTitle, u"הכותרת ארוכה מדי."_s);
    if (title.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה כותרת."_s,
                       {{u"params"_s, QJsonArray{u"title"_s}}});
    const QString start =
        timeOfDay(boundedText(body, u"start_time"_s, 5, u"השעה אינה תקינה (HH:MM)."_s), u"start_time"_s);
    const QString end = timeOfDay(boundedText(body, u"end_time"_s, 5, u"השעה אינה תקינה (HH:MM)."_s), u"end_time"_s);
    // Comparing strings is enough because timeOfDay allows only HH:MM: "09:30" sorts before
    // "10:00". Equal times are refused, and an entry cannot run past midnight.
    if (end <= start)
        throw invalidParam(u"end_time"_s, u"שעת הסיום חייבת להיות אחרי שעת ההתחלה."_s);
    const QString description = boundedText(body, u"description"_s, kMaxDraft, u"התיאור ארוך מדי."_s);
    const std::optional<qint64> classId = classOf(backend, request, body.value(u"class_id"_s));
    qint64 order = 0;
    // Looks at the entries of the whole daycare, whatever their class or date, and goes 10 beyond
    // the highest: after 10 and 20 the new one gets 30, and the first entry ever gets 10.
    for (const QJsonObject &entry : backend.store().documents(u"schedule_entries"_s, who.daycareId))
        order = std::max(order, entry.value(u"sort_order"_s).toInteger());
    // The entry is dated today by the backend's clock; the body has no say in the date. Without a
    // class, class_id is stored as 0.
    const QJsonObject entry{{u"class_id"_s, classId ? QJsonValue(*classId) : QJsonValue(0)},
                            {u"parent_id"_s, 0},
                            {u"sort_order"_s, order + 10},
                            {u"start_time"_s, start},
                            {u"end_time"_s, end},
                            {u"title"_s, title},
                            {u"activity_type"_s, u"custom"_s},
                            {u"description"_s, storedText(description)},
                            {u"transition_guidance"_s, QString()},
                            {u"schedule_date"_s, backend.today().toString(u"yyyy-MM-dd"_s)}};
    const qint64 id = backend.store().insert(u"schedule_entries"_s, who.daycareId, entry);
    return RouteReply::ok({{u"ok"_s, true}, {u"entry_id"_s, id}});
}

RouteReply saveToJournal(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString text = requiredDraft(body);
    const std::optional<qint64> classId = classOf(backend, request, body.value(u"class_id"_s));
    // The backend's clock gives seconds since the epoch; the conversion turns them into local
    // time, from which entry_time is written.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(backend.now());
    // A draft is about no single child, so child_id is 0 and the entry is a general one. `source`
    // marks it as coming from the assistant.
    const QJsonObject entry{{u"child_id"_s, 0},
                            {u"class_id"_s, idOrNull(classId.value_or(0))},
                            {u"entry_type"_s, u"general"_s},
                            {u"entry_date"_s, backend.today().toString(Qt::ISODate)},
                            {u"entry_time"_s, now.toString(u"HH:mm:ss"_s)},
                            {u"content"_s, storedText(text)},
                            {u"author_type"_s, userTypeText(who.type)},
                            {u"author_id"_s, who.userId},
                            {u"author_name"_s, displayName(who.record)},
                            {u"created_at"_s, Backend::formatTime(backend.now())},
                            {u"source"_s, u"ai_assistant"_s}};
    const qint64 id = backend.store().insert(u"journal_entries"_s, who.daycareId, entry);
    return RouteReply::ok({{u"ok"_s, true}, {u"entry_id"_s, id}});
}

RouteReply postPubler(RouteRequest &request, Backend &backend)
{
    Q_UNUSED(backend);
    // Called for its checks alone: a missing or overlong text is refused, and the result is
    // dropped.
    requiredDraft(request.bodyObject());
    // No Publer account is linked here: the client falls back to the clipboard.
    return RouteReply::ok({{u"ok"_s, true}, {u"publer_connected"_s, false}});
}

// Puts a rating on one of the caller's own drafts. The rating lives in the session record itself,
// so rating again replaces the earlier value.
RouteReply feedback(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 sessionId = sessionIdOf(body);
    // sessionIdOf returns 0 for no draft, which sendParents accepts; here a draft is needed.
    if (sessionId == 0)
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר מזהה טיוטה."_s,
                       {{u"params"_s, QJsonArray{u"session_id"_s}}});
    const QJsonValue rating = body.value(u"rating"_s);
    // Compared as JSON numbers, so the text "1" is refused, as are 0 and a missing rating.
    if (rating != QJsonValue(1) && rating != QJsonValue(-1))
        throw invalidParam(u"rating"_s, u"הדירוג חייב להיות 1 או ‎-1."_s);
    QJsonObject session = ownSession(backend, who, sessionId);
    session.insert(u"rating"_s, rating.toInt());
    backend.store().update(kSessions, sessionId, session);
    return RouteReply::ok({{u"ok"_s, true}});
}

RouteReply saveUserSettings(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // One unknown key refuses the whole request before the settings are read. An empty body passes
    // and simply returns the position already stored.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != u"fab_position"_s)
            throw invalidParam(it.key(), u"הגדרה לא מוכרת."_s);
    QJsonObject settings = ownDocument(backend, kSettings, request.who());
    if (body.contains(u"fab_position"_s)) {
        // toObject gives an empty object for any other type, so x and y can be read first and the
        // type checked below.
        const QJsonObject position = body.value(u"fab_position"_s).toObject();
        const QJsonValue x = position.value(u"x"_s);
        const QJsonValue y = position.value(u"y"_s);
        // Both must be numbers from 0 to 1, ends included, and the only two keys: {"x": 0, "y": 1}
        // passes, while 1.2 or a third key is refused.
        if (!body.value(u"fab_position"_s).isObject() || !x.isDouble() || !y.isDouble() || x.toDouble() < 0
            || x.toDouble() > 1 || y.toDouble() < 0 || y.toDouble() > 1 || position.size() != 2)
            throw invalidParam(u"fab_position"_s, u"מיקום הכפתור אינו תקין."_s);
        settings.insert(u"fab_position"_s, QJsonObject{{u"x"_s, x.toDouble()}, {u"y"_s, y.toDouble()}});
    }
    backend.store().update(kSettings, settings.value(u"id"_s).toInteger(), settings);
    return RouteReply::ok(
        {{u"ok"_s, true}, {u"settings"_s, QJsonObject{{u"fab_position"_s, settings.value(u"fab_position"_s)}}}});
}

} // namespace nuvela::backend::ai
