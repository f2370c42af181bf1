/*
 * Derives labels, colours, ids and time texts from message records and JSON replies. The functions
 * share no changing state: the current time comes in as `now`, and the only lasting data is the
 * constant table of reply labels. Private helpers at the top absorb missing or odd values, so the
 * mailing functions show zeros where counts are absent. The chat list and the bubbles read times
 * through the same parser but fall back differently, one to the raw text and the other to the
 * clock of `now`.
 */
#include "services/messaging/message_followup_rules.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::message_followup {

namespace {

// Only absence and emptiness are tested, so a text of spaces counts as present.
bool presentText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// A number of a reply as it came: digits of a number, a text as it is, 0 otherwise.
QString numberAsGiven(const QJsonValue &value)
{
    // Sixteen significant digits keep large counts in plain digits: 1234567 stays "1234567", where
    // the default six digits would give "1.23457e+06".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 16);
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    return u"0"_s;
}

qint64 wholePart(const QJsonValue &value)
{
    const std::optional<double> number = safeDouble(value);
    // Truncation goes toward zero, so 12.9 gives 12 and -1.5 gives -1. NaN and infinity are caught
    // first because converting them to an integer is undefined.
    return number && std::isfinite(*number) ? qint64(std::trunc(*number)) : 0;
}

// Tries the form with milliseconds, then plain ISO, then a copy whose spaces are turned into "T",
// as for "2024-03-04 18:05:00". The first valid result wins, and the caller decides what to show
// when none is.
std::optional<QDateTime> readIso(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

quint32 channelColor(const QString &channel)
{
    if (channel == u"whatsapp"_s)
        return 0xFF25D366;
    if (channel == u"sms"_s)
        return 0xFF2196F3;
    if (channel == u"email"_s)
        return 0xFFFF9800;
    if (channel == u"push"_s)
        return 0xFF9C27B0;
    return 0xFF9E9E9E;
}

QString channelIcon(const QString &channel, bool incoming)
{
    // The direction is tested before the channel, so the channel has no effect on a reply's icon.
    if (incoming)
        return u"arrow_forward"_s;
    if (channel == u"whatsapp"_s)
        return u"message"_s;
    if (channel == u"email"_s)
        return u"mail"_s;
    if (channel == u"push"_s)
        return u"notification"_s;
    return u"sms"_s;
}

StatusLook statusLook(const QString &status)
{
    if (status == u"queued"_s)
        return {u"בתור"_s, 0xFF9E9E9E};
    if (status == u"sent"_s)
        return {u"נשלח"_s, 0xFF2196F3};
    if (status == u"delivered"_s)
        return {u"נמסר"_s, 0xFF4CAF50};
    if (status == u"read"_s)
        return {u"נקרא"_s, 0xFF009688};
    if (status == u"failed"_s)
        return {u"נכשל"_s, 0xFFF44336};
    // The raw status becomes the label, so a new backend status stays visible; an empty status
    // gives an empty label.
    return {status, 0xFF9E9E9E};
}

QList<QPair<QString, QString>> channelChips(bool incomingOnly)
{
    QList<QPair<QString, QString>> chips{{u"all"_s, u"הכל"_s}, {u"whatsapp"_s, u"WhatsApp"_s}, {u"sms"_s, u"SMS"_s}};
    if (!incomingOnly)
        chips += {{u"email"_s, u"מייל"_s}, {u"push"_s, u"פוש"_s}};
    return chips;
}

std::optional<QString> channelQuery(const QString &key)
{
    if (key == u"all"_s)
        return std::nullopt;
    // Passed on without checking it against the chips, so chip keys must be the channel names the
    // query expects.
    return key;
}

QString senderLine(const OutboxItem &item)
{
    return u"נשלח ע\"י: "_s + item.senderName.value_or(u"מערכת"_s);
}

QString conversationRecipient(const OutboxItem &item)
{
    if (item.recipientName)
        return *item.recipientName;
    if (item.recipientPhone)
        return *item.recipientPhone;
    return u"—"_s;
}

QStringList actionLabelsFor(const QString &templateKey)
{
    // The position of a label is its meaning: actionLabel takes reply code 1 as the first label,
    // so reordering a row changes what codes stand for. Rows are tried from the top, so a prefix
    // that begins with another row's prefix has to stand above it.
    static const QList<QPair<QString, QStringList>> rows{
        {u"nuvela_late_sms1"_s, {u"איחור"_s, u"לא מגיע"_s, u"חולה"_s, u"בדרך"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_late_sms2"_s, {u"איחור משמעותי"_s, u"לא מגיע"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_midday_illness"_s, {u"בדרך לאיסוף"_s, u"איסוף ע״י מורשה"_s, u"שיחה דחופה"_s}},
        {u"nuvela_health_clearance"_s, {u"הועלה"_s, u"זקוק לעזרה"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_payment_request"_s, {u"אישור"_s, u"פריסה לתשלומים"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_payment_received"_s, {u"אישור"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_invite_parent"_s, {u"אישור הרשמה"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_invite_employee"_s, {u"אישור הרשמה"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_contract_pending"_s, {u"אישור"_s, u"הבהרה"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_shift_starting"_s, {u"איחור"_s, u"לא מגיע"_s, u"חולה"_s, u"חופשה"_s, u"שיחה"_s}},
        {u"nuvela_birthday_celebration"_s, {u"אישור הגעה"_s, u"מידע נוסף"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_shabbat_parent"_s, {u"אישור הגעה"_s, u"דחייה"_s, u"שיחה חוזרת"_s}},
        {u"nuvela_event_invitation"_s, {u"אגיע"_s, u"לא אגיע"_s, u"מידע נוסף"_s, u"שיחה"_s}},
        {u"nuvela_trip_invitation"_s, {u"משתתף"_s, u"לא משתתף"_s, u"מידע"_s, u"שיחה"_s}},
    };
    for (const auto &[prefix, labels] : rows)
        if (templateKey.startsWith(prefix))
            return labels;
    return {u"אישור קריאה"_s, u"שיחה חוזרת"_s};
}

QString actionLabel(const QString &templateKey, int code)
{
    const QStringList labels = actionLabelsFor(templateKey);
    // Codes start at 1 and list indexes at 0. A key starting with "nuvela_late_sms2" has three
    // labels, so code 3 reads index 2, while 0 and 4 get the generic text with the number.
    if (code >= 1 && code <= labels.size())
        return labels.at(code - 1);
    return u"תגובה "_s + QString::number(code);
}

QString renderTemplateBody(const OutboxItem &item)
{
    // Trimming serves only the blank test; the body is returned with its own spacing and line
    // breaks.
    if (item.renderedBody && !item.renderedBody->trimmed().isEmpty())
        return *item.renderedBody;
    if (presentText(item.topicSummary))
        return *item.topicSummary;
    return u"הודעה ממעון. לחץ על אחד הכפתורים למטה כדי להגיב."_s;
}

QString chatConversationId(qint64 daycareId, const QString &firstKey, const QString &secondKey)
{
    // Code unit by code unit, as the backend builds the same id.
    const bool inOrder = QString::compare(firstKey, secondKey, Qt::CaseSensitive) <= 0;
    // Sorting the pair gives both participants the same id whichever key is passed first. The
    // order is textual, not numeric: daycare 7 with "user:9" and "user:10" gives
    // "7:user:10:user:9", because "1" sorts before "9".
    const QString &low = inOrder ? firstKey : secondKey;
    const QString &high = inOrder ? secondKey : firstKey;
    return QString::number(daycareId) + u':' + low + u':' + high;
}

QString lastMessagePreview(const QString &text)
{
    constexpr qsizetype kLongest = 80;
    // A text of 80 UTF-16 units stays whole; one of 81 is cut to 80 and, with the dots, ends up 83
    // long.
    if (text.size() <= kLongest)
        return text;
    return text.left(kLongest) + u"..."_s;
}

QString chatListTime(const QString &text, const QDateTime &now)
{
    const std::optional<QDateTime> parsed = readIso(text);
    if (!parsed)
        return text;
    // The written date and clock, without conversion to local time.
    const QDate day = parsed->date();
    const QTime time = parsed->time();
    const QLocale hebrew(QLocale::Hebrew, QLocale::Israel);
    // The written date is compared with the local date of `now`. With `now` on 5 March,
    // "2024-03-04T18:05:00" gives "04/03 18:05", and the same clock on 5 March gives "18:05".
    if (day == now.toLocalTime().date())
        return hebrew.toString(time, u"HH:mm"_s);
    return hebrew.toString(day, u"dd/MM"_s) + u' ' + hebrew.toString(time, u"HH:mm"_s);
}

QString bubbleTime(const QJsonValue &createdAt, const QDateTime &now)
{
    if (createdAt.isUndefined() || createdAt.isNull())
        return {};
    // A value that is not a string reads as empty text here, fails to parse and so shows the clock
    // of `now`.
    const std::optional<QDateTime> parsed = readIso(createdAt.toString());
    return (parsed ? parsed->time() : now.time()).toString(u"HH:mm"_s);
}

QString localIsoTime(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Date and clock are formatted separately to keep three digits of milliseconds, as in
    // "2024-03-05T09:07:03.045".
    return local.date().toString(Qt::ISODate) + u'T' + local.time().toString(u"HH:mm:ss.zzz"_s);
}

BroadcastPreview BroadcastPreview::fromJson(const QJsonObject &reply)
{
    BroadcastPreview preview;
    preview.count = wholePart(reply.value(u"count"_s));
    preview.reachableEmail = wholePart(reply.value(u"reachable_email"_s));
    // A missing sample reads as an empty array. Elements that are not strings are converted and
    // keep their place, so the number 12 becomes "12" and a null becomes an empty line.
    for (const QJsonValue &entry : reply.value(u"sample"_s).toArray())
        preview.sample.append(entry.isString() ? entry.toString() : entry.toVariant().toString());
    return preview;
}

QString broadcastConfirmText(qint64 count, const QString &audience)
{
    return u"לשלוח ל-"_s + QString::number(count) + u" נמענים בקהל \""_s + audience + u"\"?"_s;
}

QString broadcastResultText(const QJsonObject &reply)
{
    // Tested before the counts, so a mailing waiting for approval never shows delivery numbers.
    // Only a JSON true counts; a missing field or another type reads as false.
    if (reply.value(u"queued_for_approval"_s).toBool())
        return u"דיוור גדול — ממתין לאישור דרך השער."_s;
    const QJsonObject email = reply.value(u"email"_s).toObject();
    const QJsonObject push = reply.value(u"push"_s).toObject();
    // E-mail shows accepted out of attempted, push only attempted: 48 of 50 mails and 30 pushes
    // read "48/50" and "30". A missing section is an empty object, so its numbers show as 0.
    return u"נשלח. מייל: "_s + numberAsGiven(email.value(u"accepted"_s)) + u'/'
        + numberAsGiven(email.value(u"attempted"_s)) + u" · פוש: "_s + numberAsGiven(push.value(u"attempted"_s));
}

} // namespace nuvela::message_followup
