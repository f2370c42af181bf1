/*
 * Turns backend replies into the assistant's models and its choices and results into Hebrew texts
 * and request data. The reply readers share one list helper, which tells an absent list from a
 * malformed one. The fixed tables (languages, hints, actions) are built once, on first use, and
 * handed out or searched from then on. Apart from those tables the functions keep no state, so
 * they can be called in any order.
 */
#include "services/assistant/ai_assistant_rules.h"

#include "utils/errors.h"
#include "utils/json_readers.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcAssistant, "nuvela.assistant")

namespace nuvela::ai_assistant {

namespace {

// The objects of the list `key`: none when it is missing or null, a shape
// error for any other value that is no list.
QList<QJsonObject> assistantListOf(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    // Absent and null were answered above, so what reaches this test is a real value. For example
    // {"tools": {}} throws, while {"tools": null} gives an empty list.
    if (!value.isArray())
        throw ReplyShapeError(u"'%1' is not a list"_s.arg(key));
    return safeObjectList(value);
}

} // namespace

QList<AiTool> toolsOf(const QJsonObject &reply)
{
    QList<AiTool> tools;
    for (const QJsonObject &item : assistantListOf(reply, u"tools"_s))
        tools.append(AiTool::fromJson(item));
    return tools;
}

std::optional<AiQuota> quotaOf(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(u"quota"_s);
    // Unlike the lists, a quota of the wrong type is no error: it reads as no quota, and quotaLine
    // then shows the dash.
    if (!value.isObject())
        return std::nullopt;
    return AiQuota::fromJson(value.toObject());
}

QList<AiSession> sessionsOf(const QJsonObject &reply)
{
    QList<AiSession> sessions;
    for (const QJsonObject &item : assistantListOf(reply, u"sessions"_s))
        sessions.append(AiSession::fromJson(item));
    return sessions;
}

QString quotaLine(const std::optional<AiQuota> &quota)
{
    if (!quota)
        return u"—"_s;
    QString line = u"השתמשת "_s + QString::number(quota->callsMade) + u" פעמים החודש"_s;
    // The remainder is added only under a cap, because without one there is nothing to count down
    // from. With 12 calls made, a cap and 38 remaining, the line reads "השתמשת 12 פעמים החודש
    // (נותרו 38)".
    if (quota->monthlyCallCap)
        line += u" (נותרו "_s + QString::number(quota->remainingCalls.value_or(0)) + u")"_s;
    return line;
}

const QList<OutputLanguage> &outputLanguages()
{
    // Static, because callers get a reference into this list; it has to outlive the call.
    static const QList<OutputLanguage> languages{
        {u"he"_s, u"🇮🇱 עברית"_s},  {u"en"_s, u"🇺🇸 אנגלית"_s},  {u"ar"_s, u"🇸🇦 ערבית"_s},
        {u"ru"_s, u"🇷🇺 רוסית"_s},  {u"fr"_s, u"🇫🇷 צרפתית"_s},  {u"es"_s, u"🇪🇸 ספרדית"_s},
        {u"am"_s, u"🇪🇹 אמהרית"_s}, {u"hu"_s, u"🇭🇺 הונגרית"_s}, {u"ro"_s, u"🇷🇴 רומנית"_s},
    };
    return languages;
}

QString promptHint(const QString &slug)
{
    struct Hint {
        QString lead;
        QStringList examples;
    };
    // The parents' message shows a sample child's name after the letter ל.
    static const QHash<QString, Hint> hints{
        {u"weekly_plan"_s, {u"נושא שבועי: למשל"_s, {u"חיות המשק"_s, u"שתילה"_s, u"צבעים"_s}}},
        {u"daily_plan"_s, {u"נושא יום ומגבלות: למשל"_s, {u"טבע — יום גשום, אין יציאה לחצר"_s}}},
        {u"activity_idea"_s, {u"גיל / נושא / חומרים: למשל"_s, {u"פעוטון, יצירה, צבעי גואש בלבד"_s}}},
        {u"improve_wording"_s, {u"הדביקי כאן ניסוח קיים — נחזיר 2-3 גרסאות משופרות"_s, {}}},
        {u"holiday_content"_s, {u"איזה חג? למשל"_s, {u"פסח לפעוטון"_s, u"ט״ו בשבט לגן"_s}}},
        {u"parent_message"_s, {u"מה לכתוב? למשל"_s, {u"לנועה הייתה מריבה בחצר ונפצע קל"_s}}},
        {u"ai_video"_s, {u"נושא לסרטון 30 שניות: למשל"_s, {u"הזמנה למסיבת סוף שנה"_s}}},
        {u"community_post"_s, {u"נושא לפוסט קהילתי: למשל"_s, {u"טיפ חינוכי לגיל 3-4"_s}}},
    };
    // A slug without an entry still gets a general hint, so a tool missing from this table leaves
    // no blank field.
    const auto found = hints.constFind(slug);
    if (found == hints.constEnd())
        return u"תארי מה את צריכה..."_s;
    // Returned early so that a lead without examples does not end in a stray space.
    if (found->examples.isEmpty())
        return found->lead;
    QStringList quoted;
    for (const QString &example : found->examples)
        quoted.append(u"\""_s + example + u"\""_s);
    // The examples are quoted and separated by commas after the lead: weekly_plan gives נושא
    // שבועי: למשל "חיות המשק", "שתילה", "צבעים".
    return found->lead + u" "_s + quoted.join(u", "_s);
}

const QList<ResultAction> &resultActions()
{
    // The label is what the button shows; the key is a separate identifier, so a label can be
    // reworded without touching the code that tells the actions apart.
    static const QList<ResultAction> actions{
        {u"📎"_s, u"העתקה"_s, u"copy"_s},
        {u"🔤"_s, u"תרגום לשפה"_s, u"translate"_s},
        {u"📨"_s, u"שיתוף עם הורים"_s, u"send-parents"_s},
        {u"⏱"_s, u"צירוף לסדר יום"_s, u"add-to-schedule"_s},
        {u"📔"_s, u"תיעוד ביומן"_s, u"save-to-journal"_s},
        {u"🌐"_s, u"פרסום בקהילה"_s, u"publer"_s},
    };
    return actions;
}

QJsonObject chatContext(const QList<DaycareClass> &classes, std::optional<qint64> classId,
                        const QString &outputLanguage)
{
    QJsonObject context;
    if (classId) {
        // Both class fields are written together from the matching class, so the context never
        // holds an id without its name. If no class matches, both stay out and only the language
        // is sent.
        for (const DaycareClass &cls : classes) {
            if (cls.id == *classId) {
                context.insert(u"class_id"_s, cls.id);
                context.insert(u"class_name"_s, cls.name);
                break;
            }
        }
    }
    context.insert(u"output_lang"_s, outputLanguage);
    return context;
}

QString refusalText(const AiChatResult &result)
{
    // The error is optional, and an empty optional equals no text. A refusal without an error
    // therefore passes both tests and ends as "שגיאה: לא ידוע".
    if (result.error == u"quota_exceeded"_s)
        return u"המכסה החודשית נוצלה. פני לבעלים להגדלת התקציב."_s;
    if (result.error == u"no_permission"_s)
        return u"אין לך הרשאה להשתמש בכלי הזה."_s;
    return u"שגיאה: "_s + result.error.value_or(u"לא ידוע"_s);
}

AiChatResult translated(const AiChatResult &first, const QString &text)
{
    // Starts from a fresh result instead of a copy of the first, so fields not named here keep
    // their defaults. Keeping the session id ties the translated text to the same session as the
    // draft.
    AiChatResult result;
    result.ok = true;
    result.responseText = text;
    result.sessionId = first.sessionId;
    result.modelUsed = first.modelUsed;
    return result;
}

QString chooseAnotherLanguageText()
{
    return u"בחרי שפה אחרת מהתפריט \"שפת תוצאה\" קודם"_s;
}

} // namespace nuvela::ai_assistant
