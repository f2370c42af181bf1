/*
 * Turns gate, message, journal, event and rota records into the texts, colours and orderings that
 * the parent's tabs show. JSON fields pass through two small readers, one for text and one for
 * counts, before a rule looks at them. Messages and outbox items are brought to one row type and
 * sorted newest first, and the search then narrows those rows without changing their order.
 * Nothing is fetched or saved here: the functions work from their arguments, and the current time
 * and day are handed in by the caller.
 */
#include "services/parent/parent_tabs_rules.h"

#include "utils/labels/journal_entry_types.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_tabs {

namespace {

// A value's text form: a text as it is, a number in decimal, a flag as
// "true" / "false"; nothing for null, absent and containers.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The round trip through qint64 finds whole numbers, so 7.0 gives "7" and 7.5 stays "7.5".
        // Large whole numbers also avoid the exponent form that QString::number gives for doubles.
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

std::optional<qint64> countOf(const QJsonValue &value)
{
    if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble())))
        return qint64(value.toDouble());
    if (value.isString()) {
        // Digits only, because toLongLong alone would also take signs and outer spaces: "3"
        // counts, "+3" and " 3" do not.
        static const QRegularExpression kDigits(u"^\\d+$"_s);
        const QString text = value.toString();
        if (kDigits.match(text).hasMatch()) {
            bool ok = false;
            const qint64 number = text.toLongLong(&ok);
            // Still needed after the match, since a long run of digits can exceed the range of
            // qint64.
            if (ok)
                return number;
        }
    }
    return std::nullopt;
}

} // namespace

QString fmtTime(const QJsonValue &value)
{
    const QString text = textOf(value);
    if (text.isEmpty())
        return {};
    // A space at position 10 marks a date followed by a time: "2024-05-03 08:15:00" gives "08:15".
    // A plain "08:15:00" is cut to its first five characters below.
    if (text.size() >= 16 && text.at(10) == u' ')
        return text.mid(11, 5);
    if (text.size() >= 5)
        return text.left(5);
    return text;
}

bool isNotYetIn(const QString &status)
{
    // Absent is grouped with the unmarked states. A status outside both this list and
    // isGateState's belongs to neither.
    return status == u"not_marked"_s || status == u"unmarked"_s || status == u"absent"_s;
}

bool isGateState(const QString &status)
{
    return status == u"waiting_at_gate"_s || status == u"being_received"_s || status == u"present"_s;
}

QString rowStatus(const QJsonObject &row)
{
    const QJsonValue status = row.value(u"status"_s);
    const QString text = textOf(status);
    // Only a missing or null status gets the default; other values keep their text form.
    return status.isUndefined() || status.isNull() ? u"not_marked"_s : text;
}

GateButtonLook gateButtonLook(const QString &model)
{
    if (model == u"bell"_s)
        return {u"הילד/ה הגיע/ה לשער"_s, 0xFF7C9EB2u, u"הצוות יקבל צליל פעמון רציף עד שיאשרו קבלה"_s};
    if (model == u"direct"_s)
        return {u"דיווח כניסה"_s, 0xFFA8D5BAu, u"הכניסה תירשם מיידית"_s};
    // Models other than bell and direct, unknown ones included, get the combined look.
    return {u"דיווח כניסה ופעמון"_s, 0xFFA8D5BAu, u"הכניסה תירשם והצוות יקבל התראה"_s};
}

QString gateReportedText(const QString &model)
{
    return model == u"combined"_s ? u"הכניסה נרשמה והצוות קיבל התראה."_s : u"הכניסה נרשמה."_s;
}

GateChain gateChain(const QJsonObject &row, const QString &status)
{
    const QString ackName = textOf(row.value(u"acknowledged_by_name"_s)).trimmed();
    const QString ackTime = fmtTime(row.value(u"acknowledged_at"_s));
    const QString receiverName = textOf(row.value(u"received_by_name"_s)).trimmed();
    const QString receiptTime = fmtTime(row.value(u"received_at"_s));
    const QString sentTime = fmtTime(row.value(u"check_in_1"_s));
    const std::optional<qint64> alerts = countOf(row.value(u"bell_repeat_count"_s));

    const bool reported = isGateState(status);
    // A name or a later status is enough to mark a step done, so gaps in the record leave no holes
    // in the chain: "present" without names still marks all four steps.
    const bool acknowledged = !ackName.isEmpty() || status == u"being_received"_s || status == u"present"_s;
    const bool received = !receiverName.isEmpty() || status == u"present"_s;
    const bool receiving = status == u"being_received"_s;

    GateChain chain;
    chain.received = received;
    chain.steps[0] = {reported, u"הילד/ה דווח/ה בשער"_s, sentTime.isEmpty() ? QString() : u"נשלח בשעה "_s + sentTime};
    chain.connectors[0] = acknowledged;
    QString ackSubtitle;
    // Without a recorded time the subtitle still says that the sound stopped, provided the
    // acknowledgement is known from the name or the status.
    if (!ackTime.isEmpty())
        ackSubtitle = u"בשעה "_s + ackTime + u" — הצליל הופסק במכשירי הצוות"_s;
    else if (acknowledged)
        ackSubtitle = u"הצליל הופסק במכשירי הצוות"_s;
    chain.steps[1] = {acknowledged, ackName.isEmpty() ? u"הצוות עודכן"_s : ackName + u" ראה/תה את ההתראה"_s,
                      ackSubtitle};
    // The link waits for the status to move on: a name with "waiting_at_gate" marks the second
    // step done but leaves the way to the third open.
    chain.connectors[1] = acknowledged && status != u"waiting_at_gate"_s;
    chain.steps[2] = {receiving || received,
                      !ackName.isEmpty() && receiving ? ackName + u" בדרך לקבל את הילד/ה"_s : u"מטפל/ת בדרך"_s,
                      receiving && !received ? u"ממתינים לקבלה במעון"_s : QString()};
    chain.connectors[2] = received;
    chain.steps[3] = {received, receiverName.isEmpty() ? u"הילד/ה התקבל/ה"_s : receiverName + u" קיבל/ה את הילד/ה"_s,
                      receiptTime.isEmpty() ? QString() : u"בשעה "_s + receiptTime};
    // Shown from the second alert on and only while the child waits: a count of 1 gives no line, 3
    // gives one with the number 3.
    if (status == u"waiting_at_gate"_s && alerts && *alerts > 1)
        chain.alertLine = u"התראה "_s + QString::number(*alerts) + u" — הצליל יתקבל אצל הצוות עד אישור"_s;
    return chain;
}

QList<InRow> incomingRows(const QList<Message> &messages, const QList<OutboxItem> &outgoing, const QDateTime &now)
{
    QList<InRow> rows;
    for (const Message &message : messages) {
        InRow row;
        // A message without a creation time takes the caller's current time, which places it among
        // the newest rows.
        row.time = message.createdAt.value_or(now);
        row.channel = u"in_app"_s;
        row.sender = message.senderName.value_or(u"מערכת"_s);
        // The subject stands in only when there is no body at all; a present empty body is kept.
        row.text = message.body ? *message.body : message.subject.value_or(QString());
        row.subject = message.subject;
        row.imageUrl = message.imageUrl;
        rows.append(row);
    }
    for (const OutboxItem &item : outgoing) {
        InRow row;
        row.time = item.sentAt.value_or(now);
        row.channel = item.channel;
        row.sender = item.senderName.value_or(u"מערכת"_s);
        // Without a topic summary the row shows the template's key as its text.
        row.text = item.topicSummary ? *item.topicSummary : item.templateKey;
        row.subject = item.topicSummary;
        rows.append(row);
    }
    // Stable, so rows of equal time keep the order they were added in, messages before outbox
    // items. The comparison must stay strict; ">=" would break the ordering that the sort relies
    // on.
    std::stable_sort(rows.begin(), rows.end(), [](const InRow &a, const InRow &b) { return a.time > b.time; });
    return rows;
}

QList<InRow> filteredRows(const QList<InRow> &rows, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return rows;
    QList<InRow> shown;
    for (const InRow &row : rows) {
        // The subject is searched too, so a row can match on words that its text does not show.
        // The joining spaces keep a single word from matching across the end of one field and the
        // start of the next.
        const QString haystack = (row.text + u' ' + row.sender + u' ' + row.subject.value_or(QString())).toLower();
        if (haystack.contains(needle))
            shown.append(row);
    }
    return shown;
}

ChannelLook channelLook(const QString &channel)
{
    if (channel == u"in_app"_s)
        return {u"פנים"_s, 0xFF7C9EB2u, u"notification"_s};
    if (channel == u"whatsapp"_s)
        return {u"WhatsApp"_s, 0xFF25D366u, u"message_text"_s};
    if (channel == u"sms"_s)
        return {u"הודעה"_s, 0xFF2196F3u, u"sms"_s};
    if (channel == u"email"_s)
        return {u"מייל"_s, 0xFFFF9800u, u"mail"_s};
    if (channel == u"push"_s)
        return {u"פוש"_s, 0xFF9C27B0u, u"notification_important"_s};
    // An unknown channel is shown under its raw name in grey.
    return {channel, 0xFF9E9E9Eu, u"message"_s};
}

QString replyToLine(const InboxItem &item)
{
    // Must come before the line below: the argument of value_or is evaluated even when a topic is
    // present, so the template is dereferenced each time.
    if (!item.matchedTemplate)
        return {};
    return u"תגובה ל: "_s + item.matchedTopic.value_or(*item.matchedTemplate);
}

QString journalType(const QJsonObject &entry)
{
    // "type" has priority and a null is skipped: {"type": null, "entry_type": "meal"} gives
    // "meal".
    for (const QString &key : {u"type"_s, u"entry_type"_s}) {
        const QJsonValue value = entry.value(key);
        if (!value.isUndefined() && !value.isNull())
            return textOf(value);
    }
    return u"general"_s;
}

QString journalLabel(const QString &type)
{
    static const QHash<QString, QString> kOwn{
        {u"meal"_s, u"ארוחה"_s},       {u"sleep"_s, u"שינה"_s},       {u"diaper"_s, u"חיתול"_s},
        {u"health"_s, u"בריאות"_s},    {u"illness"_s, u"בריאות"_s},   {u"activity"_s, u"פעילות"_s},
        {u"milestone"_s, u"פעילות"_s}, {u"behavior"_s, u"התנהגות"_s}, {u"note"_s, u"הערה"_s},
        {u"general"_s, u"הערה"_s},
    };
    // This table goes first and so overrides the shared labels; here illness reads as health and
    // milestone as activity. Types it lacks go to journalEntryTypeLabel.
    const auto own = kOwn.constFind(type);
    return own != kOwn.cend() ? *own : journalEntryTypeLabel(type);
}

QString journalIconKind(const QString &type)
{
    if (type == u"meal"_s || type == u"sleep"_s || type == u"diaper"_s)
        return type;
    if (type == u"health"_s || type == u"illness"_s)
        return u"health"_s;
    // Behavior has its own label but shares the activity icon. Notes, general entries and unknown
    // types fall through to the note icon.
    if (type == u"activity"_s || type == u"milestone"_s || type == u"behavior"_s)
        return u"activity"_s;
    return u"note"_s;
}

QString journalTime(const QJsonObject &entry)
{
    QString time;
    for (const QString &key : {u"time"_s, u"entry_time"_s}) {
        const QJsonValue value = entry.value(key);
        if (!value.isUndefined() && !value.isNull()) {
            time = textOf(value);
            break;
        }
    }
    // Seconds are cut off, "08:15:00" to "08:15"; shorter texts pass whole.
    return time.size() >= 5 ? time.left(5) : time;
}

QString journalChildName(const QJsonObject &entry)
{
    const QJsonValue value = entry.value(u"child_name"_s);
    return value.isUndefined() || value.isNull() ? u"—"_s : textOf(value);
}

QList<JournalGroup> groupByChild(const QList<QJsonObject> &entries)
{
    QList<JournalGroup> groups;
    // Holds positions and not pointers, because appending to the list may move its elements.
    // Groups are never removed or reordered here, so a position stays right. Entries of A, B, A
    // give A with two and B with one, in order of first appearance; entries without a name share
    // the dash group.
    QHash<QString, qsizetype> indexOf;
    for (const QJsonObject &entry : entries) {
        const QString name = journalChildName(entry);
        auto found = indexOf.constFind(name);
        if (found == indexOf.cend()) {
            // The iterator is taken anew from insert, since the old one points at the end and may
            // not survive the insertion.
            found = indexOf.insert(name, groups.size());
            groups.append({name, {}});
        }
        groups[*found].entries.append(entry);
    }
    return groups;
}

QList<Event> sortedEvents(QList<Event> events)
{
    const auto key = [](const Event &event) -> QString {
        return event.eventDate.value_or(u"9999-99-99"_s) + u' ' + event.eventTime.value_or(u"00:00:00"_s);
    };
    // Works on the function's own copy of the list; events with equal keys keep their incoming
    // order.
    std::stable_sort(events.begin(), events.end(), [&key](const Event &a, const Event &b) { return key(a) < key(b); });
    return events;
}

QString eventWhenText(const Event &event)
{
    const QString date = event.eventDate.value_or(QString());
    const QString time = event.eventTime.value_or(QString());
    if (!time.isEmpty())
        return date + u" · "_s + time;
    if (!date.isEmpty())
        return date;
    return u"—"_s;
}

bool isCompletedEntry(const ShabbatSchedule &entry)
{
    // One of the two being completed is enough.
    return entry.boyStatus == u"completed"_s || entry.girlStatus == u"completed"_s;
}

RotaStatusLook rotaStatusLook(const QString &status)
{
    if (status == u"completed"_s)
        return {u"בוצע"_s, 0xFF4CAF50u};
    if (status == u"absent_swapped"_s)
        return {u"הוחלף"_s, 0xFFFF9800u};
    return {u"מתוזמן"_s, 0xFF7C9EB2u};
}

QString ceremonyDateText(const QString &date)
{
    const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
    // Longer text is accepted only if a space or "T" follows the day, so "2024-05-031" comes back
    // unchanged. The size test must precede at(10), which may not be called past the end.
    if (!day.isValid() || (date.size() > 10 && date.at(10) != u' ' && date.at(10) != u'T'))
        return date;
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(day, u"dddd, d MMMM yyyy"_s);
}

std::optional<QUrl> certificateAddress(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative path has neither scheme nor host and gives none, as do schemes other than http
    // and https.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    return url;
}

bool reportAvailable(const QJsonObject &reply)
{
    // Compares with the JSON value itself, so a missing field, 1 and "true" all count as not
    // available.
    return reply.value(u"available"_s) == QJsonValue(true);
}

QString dayTitle(const QDate &day, const QDate &today)
{
    if (day == today)
        return u"היום"_s;
    // The Hebrew letter before MMMM is not a format letter, so it is copied as it stands and joins
    // the month name as its prefix.
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(day, u"dddd, d בMMMM"_s);
}

} // namespace nuvela::parent_tabs
