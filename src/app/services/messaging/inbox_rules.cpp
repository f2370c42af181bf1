/*
 * Turns inbox records into the sublists and texts a message view shows, keeping no state between
 * calls apart from one constant chip table. The keys given out by filters() are the ones
 * passesFilter compares against, and filtered() applies that test to each message before the
 * costlier text search. Absent optional fields are read as empty text or replaced by a fallback,
 * so callers need not test them first.
 */
#include "services/messaging/inbox_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::inbox {

const QList<QPair<QString, QString>> &filters()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A key added here also needs a branch in passesFilter, which lets every message
    // through for a key it does not know.
    static const QList<QPair<QString, QString>> chips{
        {u"all"_s, u"הכל"_s}, {u"unread"_s, u"לא נקראו"_s}, {u"parents"_s, u"מהורים"_s}, {u"staff"_s, u"מצוות"_s}};
    return chips;
}

bool passesFilter(const Message &message, const QString &filter)
{
    // A message without a sender type gets an empty one, so it fails both "parents" and "staff"
    // but can still pass "unread".
    const QString type = message.senderType.value_or(QString());
    if (filter == u"unread"_s)
        return !message.isRead;
    if (filter == u"parents"_s)
        return type == u"parent"_s;
    if (filter == u"staff"_s)
        return type == u"employee"_s || type == u"manager"_s || type == u"staff"_s;
    return true;
}

QList<Message> filtered(const QList<Message> &messages, const QString &filter, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<Message> out;
    for (const Message &message : messages) {
        if (!passesFilter(message, filter))
            continue;
        if (!needle.isEmpty()) {
            // The fields are joined by spaces before the search, so a query can match across a
            // boundary: subject "Trip" with body "Monday plan" is found by "trip monday".
            const QString haystack = (message.subject.value_or(QString()) + u' ' + message.body.value_or(QString())
                                      + u' ' + message.senderName.value_or(QString()))
                                         .toLower();
            if (!haystack.contains(needle))
                continue;
        }
        out.append(message);
    }
    return out;
}

QString senderTypeHebrew(const std::optional<QString> &senderType)
{
    const QString type = senderType.value_or(QString());
    if (type == u"manager"_s)
        return u"מנהל/ת"_s;
    if (type == u"parent"_s)
        return u"הורה"_s;
    if (type == u"staff"_s || type == u"employee"_s)
        return u"צוות"_s;
    if (type == u"system"_s)
        return u"מערכת"_s;
    if (type.isEmpty())
        return u"לא ידוע"_s;
    return type;
}

QString sender(const Message &message)
{
    // Trimming comes before the emptiness test, so a name made only of spaces also falls back to
    // the sender type.
    const QString name = message.senderName.value_or(QString()).trimmed();
    return name.isEmpty() ? senderTypeHebrew(message.senderType) : name;
}

QString preview(const Message &message)
{
    const QString body = message.body.value_or(QString());
    // Sizes count UTF-16 units: 120 come back unchanged, while 121 become the first 120 plus three
    // dots, 123 in all.
    if (body.size() <= kPreviewLength)
        return body;
    return body.left(kPreviewLength) + u"..."_s;
}

QString dateText(const Message &message)
{
    return message.createdAt ? message.createdAt->toString(u"dd/MM/yyyy HH:mm"_s) : QString();
}

QString subjectOrDefault(const Message &message)
{
    return message.subject ? *message.subject : u"(ללא נושא)"_s;
}

std::optional<MissingThing> missingThing(const QString &child, const QString &description, const QDateTime &now)
{
    const QString what = description.trimmed();
    if (what.isEmpty())
        return std::nullopt;
    return MissingThing{child.trimmed(), what, now.toString(u"dd/MM/yyyy HH:mm"_s)};
}

} // namespace nuvela::inbox
