/*
 * Holds the decisions behind composing a message, as functions over plain values.
 * ComposeOptions::fromJson and usableTemplates read the backend's replies, tolerating missing or
 * malformed parts. Selection carries the user's choice, and its methods keep a group and single
 * recipients from standing together, so changes should go through them and not through the fields.
 * recipientCount combines options and selection into the number that summaryLine, sendRefusal and
 * sendReason take. Once sendRefusal returns nothing, broadcastRequest packs the choice for
 * sending, and sendOutcome words the reply.
 */
#include "services/messaging/compose_rules.h"

#include "utils/json_readers.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::compose {

QString channelLabel(const QString &key)
{
    static const QHash<QString, QString> labels{
        {u"push"_s, u"פוש"_s},   {u"sms"_s, u"SMS"_s},         {u"whatsapp"_s, u"WhatsApp"_s},
        {u"email"_s, u"מייל"_s}, {u"inapp"_s, u"באפליקציה"_s},
    };
    // A channel key missing from the table is shown as it is, so a new backend channel still gets
    // a label.
    return labels.value(key, key);
}

QString channelsLabel(const QStringList &channels)
{
    QStringList labels;
    for (const QString &channel : channels)
        labels.append(channelLabel(channel));
    return labels.join(u" + "_s);
}

// This text is the identity of a ticked person in Selection, and broadcastRequest splits it again
// at the first colon, so a type must not contain one.
QString recipientKey(const QString &type, qint64 id)
{
    return type + u':' + QString::number(id);
}

QString QuickGroup::chipText() const
{
    return !label.isEmpty() ? label : key;
}

QString ClassGroup::chipText() const
{
    return className + u" ("_s + QString::number(parentCount) + u')';
}

namespace {

// A 1 or the text "true" gives false, so a malformed permission is refused rather than granted.
bool exactlyTrue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

QString textOf(const QJsonObject &object, const QString &key)
{
    return safeString(object.value(key)).value_or(QString());
}

// An integer id: a whole JSON number (or a text of one); none otherwise.
std::optional<qint64> integerId(const QJsonValue &value)
{
    // The finite check is needed because infinity equals its own floor. 7.0 gives 7, while 7.5
    // gives none.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number)
            return qint64(number);
        return std::nullopt;
    }
    // Blanks around the digits are accepted, so " 42 " gives 42; "42.0" is no integer text and
    // gives none.
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

QList<Person> people(const QJsonValue &list)
{
    QList<Person> out;
    for (const QJsonObject &entry : safeObjectList(list)) {
        const std::optional<qint64> id = integerId(entry.value(u"id"_s));
        // The id is what recipientKey and the request name a person by, so an entry without one
        // could not be chosen. A missing name does not drop the entry.
        if (!id)
            continue;
        Person person;
        person.id = *id;
        person.name = textOf(entry, u"name"_s);
        person.photoUrl = textOf(entry, u"profile_photo_url"_s);
        // An unset role and an empty one differ: personSubtitle shows nothing for the first and
        // the staff label for the second.
        if (entry.contains(u"role"_s) && !entry.value(u"role"_s).isNull())
            person.role = textOf(entry, u"role"_s);
        person.childName = textOf(entry, u"child_name"_s);
        out.append(person);
    }
    return out;
}

} // namespace

ComposeOptions ComposeOptions::fromJson(const QJsonObject &reply)
{
    ComposeOptions options;
    // A missing or non-object value becomes an empty object, which leaves the five permission
    // flags false.
    const QJsonObject permissions = reply.value(u"permissions"_s).toObject();
    options.quickGroups = exactlyTrue(permissions, u"quick_groups"_s);
    options.classParentGroups = exactlyTrue(permissions, u"class_parent_groups"_s);
    options.individualManagers = exactlyTrue(permissions, u"individual_managers"_s);
    options.individualEmployees = exactlyTrue(permissions, u"individual_employees"_s);
    options.individualParents = exactlyTrue(permissions, u"individual_parents"_s);
    for (const QJsonObject &entry : safeObjectList(reply.value(u"groups"_s)))
        options.groups.append({textOf(entry, u"key"_s), textOf(entry, u"label"_s)});
    for (const QJsonObject &entry : safeObjectList(reply.value(u"class_parents"_s))) {
        const std::optional<qint64> id = integerId(entry.value(u"class_id"_s));
        if (!id)
            continue;
        options.classParents.append(
            {*id, textOf(entry, u"class_name"_s), safeInt(entry.value(u"parent_count"_s)).value_or(0)});
    }
    options.managers = people(reply.value(u"managers"_s));
    options.employees = people(reply.value(u"employees"_s));
    options.allParents = people(reply.value(u"all_parents"_s));
    options.isManager = exactlyTrue(reply, u"is_manager"_s);
    // A list replaces the default push and inapp even when it is empty; anything other than a list
    // keeps them. Repeated keys are dropped, the first one keeping its place.
    if (reply.value(u"allowed_channels"_s).isArray()) {
        options.allowedChannels.clear();
        for (const QJsonValue &channel : reply.value(u"allowed_channels"_s).toArray()) {
            const QString key = safeString(channel).value_or(QString());
            if (!key.isEmpty() && !options.allowedChannels.contains(key))
                options.allowedChannels.append(key);
        }
    }
    return options;
}

QList<MessageTemplate> usableTemplates(const QJsonObject &reply)
{
    QList<MessageTemplate> out;
    for (const QJsonObject &entry : safeObjectList(reply.value(u"templates"_s))) {
        // The fields are filled by position: key, label, body. The key is not checked, so a
        // template without one stays usable.
        MessageTemplate item{textOf(entry, u"key"_s), textOf(entry, u"label"_s), textOf(entry, u"body"_s)};
        if (!item.label.isEmpty() && !item.body.isEmpty())
            out.append(item);
    }
    return out;
}

QString personSubtitle(const QString &type, const Person &person)
{
    if (type == kParent)
        return person.childName.isEmpty() ? QString() : u"הורה של "_s + person.childName;
    if (!person.role)
        return {};
    // Any role other than "manager" is labelled as staff.
    return *person.role == u"manager"_s ? u"מנהל/ת"_s : u"צוות"_s;
}

QList<Person> applySearch(const QList<Person> &people, const QString &searchText)
{
    const QString query = searchText.trimmed().toLower();
    if (query.isEmpty())
        return people;
    QList<Person> out;
    for (const Person &person : people) {
        // The query is not empty here, so an empty child's name, as managers and staff may have,
        // cannot match by accident.
        if (person.name.toLower().contains(query) || person.childName.toLower().contains(query))
            out.append(person);
    }
    return out;
}

void Selection::selectGroup(const std::optional<QString> &key, std::optional<qint64> classIdOfGroup)
{
    group = key;
    // The class is overwritten even when the argument is omitted, so moving from a class group to
    // another group does not leave the old class behind. Clearing the group leaves the ticked
    // people alone.
    classId = classIdOfGroup;
    if (key)
        recipients.clear();
}

void Selection::toggleRecipient(const QString &type, qint64 id)
{
    const QString key = recipientKey(type, id);
    // The number removed doubles as the test for "was ticked". Unticking ends here; ticking goes
    // on to clear the group and its class, which keeps the two kinds of choice apart.
    if (recipients.removeAll(key) > 0)
        return;
    recipients.append(key);
    group.reset();
    classId.reset();
}

bool Selection::isSelected(const QString &type, qint64 id) const
{
    return recipients.contains(recipientKey(type, id));
}

void Selection::toggleChannel(const QString &channel)
{
    if (channels.removeAll(channel) == 0)
        channels.append(channel);
    // Keeps the channels from ending up empty. Toggling "inapp" off while it is the last one
    // therefore puts it straight back.
    if (channels.isEmpty())
        channels.append(u"inapp"_s);
}

int recipientCount(const ComposeOptions &options, const Selection &selection)
{
    const QString group = selection.group.value_or(QString());
    if (group == u"all_managers"_s)
        return int(options.managers.size());
    if (group == u"all_parents"_s)
        return int(options.allParents.size());
    // Both staff groups are counted from the employees list of the options.
    if (group == u"all_employees"_s || group == u"my_class_staff"_s)
        return int(options.employees.size());
    // The chosen class must still be among the options, otherwise the count is 0. A class group
    // without a class falls through to the ticked people, whom selectGroup has emptied.
    if (group == kClassParents && selection.classId) {
        for (const ClassGroup &cls : options.classParents)
            if (cls.classId == *selection.classId)
                return int(cls.parentCount);
        return 0;
    }
    return int(selection.recipients.size());
}

QString formatScheduledAt(const QDateTime &at)
{
    return at.toString(u"dd/MM/yyyy HH:mm"_s);
}

QString summaryLine(int count, const QStringList &channels, const std::optional<QDateTime> &scheduledAt)
{
    // Shared by both sentences, so the immediate and the scheduled wording cannot drift apart in
    // the count and the channels.
    const QString tail = QString::number(count) + u" נמען/ים בערוצים: "_s + channelsLabel(channels);
    if (scheduledAt)
        return u"הודעה תישלח ב-"_s + formatScheduledAt(*scheduledAt) + u" ל-"_s + tail;
    return u"הודעה תישלח עכשיו ל-"_s + tail;
}

TemplateInsertion insertTemplate(const QString &text, int selectionStart, int selectionEnd, const QString &body)
{
    if (body.isEmpty())
        return {text, int(text.size())};
    if (text.trimmed().isEmpty())
        return {body, int(body.size())};
    // A selection dragged backwards arrives with its ends swapped, so they are put in order first.
    const int start = std::min(selectionStart, selectionEnd);
    const int end = std::max(selectionStart, selectionEnd);
    // A negative position, or a start beyond the text, goes to the append below; an end beyond the
    // text is cut to its length. Replacing 6 to 11 in "Hello world" with "team" gives "Hello team"
    // and the caret at 6 + 4 = 10.
    if (start >= 0 && end >= 0 && start <= text.size()) {
        const int cut = std::min<int>(end, int(text.size()));
        return {text.left(start) + body + text.mid(cut), int(start + body.size())};
    }
    // The line break is added when the text does not already end in one, so no blank line appears
    // before the template.
    const QString joined = text.endsWith(u'\n') ? QString(text + body) : QString(text + u'\n' + body);
    return {joined, int(joined.size())};
}

std::optional<QString> sendRefusal(const QString &message, int count, bool hasImage, bool hasSchedule)
{
    if (message.trimmed().isEmpty())
        return u"נא לכתוב הודעה"_s;
    if (count == 0)
        return u"נא לבחור לפחות נמען אחד"_s;
    if (hasImage && hasSchedule)
        return u"לא ניתן לצרף תמונה להודעה מתוזמנת — שלח/י עכשיו, או הסר/י את התמונה"_s;
    return std::nullopt;
}

QString sendReason(int count)
{
    return u"שליחת הודעה ל-"_s + QString::number(count) + u" נמענים"_s;
}

ScheduleWindow scheduleWindow(const QDateTime &now, const std::optional<QDateTime> &current)
{
    // An earlier choice is offered again; without one the proposal is an hour from now.
    const QDateTime proposal = current.value_or(now.addSecs(3600));
    ScheduleWindow window;
    window.first = now.date();
    window.last = now.addDays(90).date();
    // A proposal that has passed opens on the day five minutes ahead, which is tomorrow when it is
    // 23:57. The time of day still comes from the proposal, and scheduleChoice judges the final
    // pick.
    window.initialDay = proposal > now ? proposal.date() : now.addSecs(300).date();
    window.initialTime = QTime(proposal.time().hour(), proposal.time().minute());
    return window;
}

ScheduleChoice scheduleChoice(const QDateTime &now, const QDate &day, const QTime &time)
{
    // Seconds are dropped before the comparison. At 10:00:30 a pick of 10:01 is 30 seconds ahead
    // and refused, while 10:02 is 90 seconds ahead and accepted; exactly 60 seconds passes.
    const QDateTime at(day, QTime(time.hour(), time.minute()));
    if (at < now.addSecs(60))
        return {std::nullopt, u"הזמן לתזמון חייב להיות לפחות דקה בעתיד"_s};
    return {at, QString()};
}

// Makes none of the checks of sendRefusal, so call that first; a blank message would be packed as
// an empty text.
MessagingBroadcast broadcastRequest(const QString &message, const QString &subject, const Selection &selection,
                                    const std::optional<QDateTime> &scheduledAt,
                                    const std::optional<QString> &imagePath)
{
    MessagingBroadcast request;
    request.message = message.trimmed();
    const QString trimmedSubject = subject.trimmed();
    if (!trimmedSubject.isEmpty())
        request.subject = trimmedSubject;
    for (const QString &key : selection.recipients) {
        // Undoes recipientKey: "employee:7" becomes the type "employee" and the number 7.
        const qsizetype colon = key.indexOf(u':');
        request.recipients.append(
            QJsonObject{{u"type"_s, key.left(colon)}, {u"id"_s, key.mid(colon + 1).toLongLong()}});
    }
    if (selection.group && !selection.group->isEmpty())
        request.group = selection.group;
    request.classId = selection.classId;
    request.channels = selection.channels;
    request.scheduledAt = scheduledAt;
    if (imagePath && !imagePath->isEmpty())
        request.imagePath = imagePath;
    return request;
}

SendOutcome sendOutcome(const QJsonObject &reply, int localCount)
{
    if (reply.value(u"scheduled"_s).isBool() && reply.value(u"scheduled"_s).toBool()) {
        const QJsonValue message = reply.value(u"message"_s);
        const bool given = !message.isUndefined() && !message.isNull();
        QString text = u"ההודעה תוזמנה לשליחה"_s;
        // A message that is present wins even when empty. A number is turned into text through
        // QVariant, while an object or a list gives an empty text.
        if (given)
            text = message.isString() ? message.toString() : message.toVariant().toString();
        return {text, true};
    }
    qint64 count = localCount;
    // A delivered count of 0 is still an answer and does not fall back to total_recipients; it
    // leads to the wording without a number below. Fractions are cut, so 2.9 counts as 2.
    if (reply.value(u"delivered"_s).isDouble())
        count = qint64(std::trunc(reply.value(u"delivered"_s).toDouble()));
    else if (reply.value(u"total_recipients"_s).isDouble())
        count = qint64(std::trunc(reply.value(u"total_recipients"_s).toDouble()));
    if (count < 1)
        return {u"ההודעה נשלחה ✓"_s, false};
    return {u"ההודעה נשלחה ל-"_s + QString::number(count) + u" נמענים ✓"_s, false};
}

} // namespace nuvela::compose
