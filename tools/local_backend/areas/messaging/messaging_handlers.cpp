/*
 * Sends a composed message to chosen people, at once or at a set time, and tells a client
 * beforehand whom its user may write to and over which channels. offerFor derives that from the
 * caller's role and the daycare's settings; the options and the sending both rest on it, so what
 * is shown and what is accepted follow the same rules. A request is read into one shape, matched
 * against the offer to find its recipients, then delivered or stored as scheduled. The compose
 * handlers begin with deliverDueMessages, which sends scheduled messages whose time has come.
 */
#include "areas/messaging/messaging_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::messaging {

namespace {

const QString kSettings = u"messaging_settings"_s;
const QString kTemplates = u"messaging_templates"_s;
const QString kScheduled = u"scheduled_messages"_s;
const QString kMessages = u"messages"_s;
const QString kInternal = u"internal_messages"_s;
const QString kOutbox = u"message_outbox"_s;

const QStringList kEveryChannel{u"push"_s, u"sms"_s, u"whatsapp"_s, u"email"_s, u"inapp"_s};
const QString kInApp = u"inapp"_s;
// A subject is one line; a message what a person writes to many at once.
constexpr qsizetype kMaxSubject = 200;
constexpr qsizetype kMaxMessage = kMaxStoredText;
// The compose sheet offers up to 90 days ahead; a day more for the clocks.
constexpr qint64 kMaxScheduleSeconds = 91LL * 24 * 3600;

// Doubles as the list of groups that a daycare's settings can open to staff: offerFor drops a key
// that has no label here. class_parents is absent because it needs a class and has its own
// permission.
const QHash<QString, QString> &groupLabels()
{
    static const QHash<QString, QString> labels{
        {u"all_parents"_s, u"כל ההורים"_s},
        {u"all_employees"_s, u"כל הצוות"_s},
        {u"all_managers"_s, u"כל ההנהלה"_s},
        {u"my_class_staff"_s, u"צוות הכיתה שלי"_s},
    };
    return labels;
}

// The flag written as true or 1.
bool isOn(const QJsonValue &value)
{
    // A text such as "1" and a number such as 2 count as off, so a malformed setting withholds a
    // permission instead of granting it.
    return value.isBool() ? value.toBool() : (value.isDouble() && value.toDouble() == 1.0);
}

// Someone who can be addressed. Managers carry the type "employee" too, so type and id together
// identify a person, and resolveTargets recognises duplicates by them.
struct Person {
    QString type; // "parent" or "employee" (staff, the managers among them)
    qint64 id = 0;
    QJsonObject doc;
};

struct ClassOffer {
    qint64 id = 0;
    QString name;
    QList<qint64> parentIds;
};

// What the caller may address and over which channels.
struct Offer {
    bool fromParent = false;
    bool quickGroups = false;
    bool classParentGroups = false;
    bool individualManagers = false;
    bool individualEmployees = false;
    bool individualParents = false;
    QStringList groups;
    QList<ClassOffer> classes;
    // Managers also stand in `employees`, except for a parent caller, whose `employees` is empty.
    QList<Person> managers;
    QList<Person> employees;
    QList<Person> parents;
    QList<qint64> classStaff; // the caller's class colleagues
    bool isManager = false;
    bool ownClassOnly = false; // the parents and classes of the caller's own class only
    QStringList channels;
};

bool isOwnerSide(const Caller &who)
{
    return who.type == UserType::Owner || (who.type == UserType::SupportAdmin && who.actingForDaycare);
}

QList<QJsonObject> activeStaff(Backend &backend, const Caller &who)
{
    QList<QJsonObject> out;
    for (const QJsonObject &doc : backend.store().documents(u"employees"_s, who.daycareId)) {
        if (!isActiveRecord(doc))
            continue;
        // Staff are not offered themselves. The type is tested first because the id of another
        // kind of caller belongs to another collection: owner 4 must not remove employee 4.
        if (who.type == UserType::Employee && doc.value(u"id"_s).toInteger() == who.userId)
            continue;
        out.append(doc);
    }
    return out;
}

// The children of the daycare in a class, as the class lists them today.
QList<QJsonObject> enrolledChildren(Backend &backend, qint64 daycareId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId)) {
        // A child without a status counts as enrolled; a status that is present must be exactly
        // "active".
        const QString status = child.value(u"status"_s).toString();
        if (!status.isEmpty() && status != u"active"_s)
            continue;
        out.append(child);
    }
    return out;
}

QList<qint64> parentIdsOf(const QJsonObject &child)
{
    QList<qint64> out;
    // toInteger() gives 0 for a value that is not a whole number, so this test drops such entries
    // along with zero and negative ids.
    for (const QJsonValue &id : child.value(u"parent_ids"_s).toArray())
        if (id.toInteger() > 0)
            out.append(id.toInteger());
    return out;
}

QString childName(const QJsonObject &child)
{
    return QString(child.value(u"first_name"_s).toString() + u' ' + child.value(u"last_name"_s).toString()).trimmed();
}

// Builds the offer in one of three ways: a parent gets the managers and returns early, the owner's
// side gets the individual and class options in full, and staff get what the settings open to
// them. It throws for a staff member without the sending feature, and templates() calls it for
// that refusal alone. People and classes in the result are already narrowed to the caller's reach,
// so later code looks them up there and not in the store.
Offer offerFor(Backend &backend, const Caller &who)
{
    Offer offer;
    const QList<QJsonObject> staff = activeStaff(backend, who);
    for (const QJsonObject &doc : staff) {
        const Person person{u"employee"_s, doc.value(u"id"_s).toInteger(), doc};
        if (isManagerRecord(doc))
            offer.managers.append(person);
        offer.employees.append(person);
    }
    if (who.type == UserType::Parent) {
        // A parent writes to the daycare's managers, nobody else.
        offer.fromParent = true;
        offer.individualManagers = true;
        // Emptied because the loop above has added the whole staff. The managers stay, and
        // quickGroups remains false, so a parent cannot address a group.
        offer.employees.clear();
        offer.channels = QStringList{u"push"_s, kInApp};
        return offer;
    }

    const QList<QJsonObject> children = enrolledChildren(backend, who.daycareId);
    // Without a value there is no limit to one class; it is set further down for staff who are not
    // managers.
    std::optional<qint64> ownClass;
    if (isOwnerSide(who)) {
        offer.quickGroups = offer.classParentGroups = offer.individualManagers = offer.individualEmployees =
            offer.individualParents = true;
        // my_class_staff is not listed: classStaff is filled in the staff branch alone, so the
        // group would have no members here.
        offer.groups = QStringList{u"all_parents"_s, u"all_employees"_s, u"all_managers"_s};
        offer.isManager = true;
        offer.channels = kEveryChannel;
    } else {
        // The personal feature flag is the entry condition and comes before the daycare's
        // settings. A missing permissions object reads as an empty one, so the flag is off and the
        // caller is refused.
        const QJsonObject features = who.record.value(u"permissions"_s).toObject().value(u"features"_s).toObject();
        if (!isOn(features.value(u"can_send_messages"_s)))
            throw roleRefusal(u"אין לך הרשאה לשלוח הודעות."_s);
        const std::optional<QJsonObject> settings = [&]() -> std::optional<QJsonObject> {
            const QList<QJsonObject> docs = backend.store().documents(kSettings, who.daycareId);
            return docs.isEmpty() ? std::nullopt : std::optional<QJsonObject>(docs.constFirst());
        }();
        const QJsonObject permissions = settings ? settings->value(u"staff_permissions"_s).toObject() : QJsonObject();
        offer.quickGroups = isOn(permissions.value(u"quick_groups"_s));
        offer.classParentGroups = isOn(permissions.value(u"class_parent_groups"_s));
        // The one permission that is on by default: with no settings record, a staff member can
        // write to managers individually but not to groups, other staff or parents. Once a record
        // exists, a missing key means off here too.
        offer.individualManagers = !settings || isOn(permissions.value(u"individual_managers"_s));
        offer.individualEmployees = isOn(permissions.value(u"individual_employees"_s));
        offer.individualParents = isOn(permissions.value(u"individual_parents"_s));
        const QJsonArray groups = settings ? settings->value(u"staff_groups"_s).toArray() : QJsonArray();
        for (const QJsonValue &group : groups)
            if (groupLabels().contains(group.toString()))
                offer.groups.append(group.toString());
        offer.isManager = isManagerRecord(who.record);
        const QString channelsKey = offer.isManager ? u"manager_channels"_s : u"staff_channels"_s;
        const QJsonArray channels = settings ? settings->value(channelsKey).toArray() : QJsonArray();
        // Unknown and repeated names are dropped. If nothing is left, or there are no settings,
        // the two channels below apply, so the list does not stay empty.
        for (const QJsonValue &channel : channels)
            if (kEveryChannel.contains(channel.toString()) && !offer.channels.contains(channel.toString()))
                offer.channels.append(channel.toString());
        if (offer.channels.isEmpty())
            offer.channels = QStringList{u"push"_s, kInApp};
        const qint64 classId = who.record.value(u"class_id"_s).toInteger();
        // Managers keep the whole daycare in view; other staff are tied to their class, which
        // narrows the classes and parents below.
        if (!offer.isManager)
            ownClass = classId;
        offer.ownClassOnly = ownClass.has_value();
        // A missing class_id reads as 0, so without the test for a positive class, colleagues who
        // have no class would count as classmates.
        for (const QJsonObject &doc : staff)
            if (classId > 0 && doc.value(u"class_id"_s).toInteger() == classId)
                offer.classStaff.append(doc.value(u"id"_s).toInteger());
    }

    // Classes and parents: the daycare's, or only the caller's own class's
    // for a staff member without the manager flag.
    QHash<qint64, QStringList> childNames;
    // Parents with at least one child within reach. childNames beside it is filled from the
    // enrolled children whatever their class, so a parent's entry also names siblings in another
    // class.
    QSet<qint64> reachable;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, who.daycareId)) {
        const qint64 id = cls.value(u"id"_s).toInteger();
        if (ownClass && *ownClass != id)
            continue;
        ClassOffer offered{id, cls.value(u"name"_s).toString(), {}};
        for (const QJsonObject &child : children) {
            if (child.value(u"class_id"_s).toInteger() != id)
                continue;
            for (qint64 parentId : parentIdsOf(child))
                if (!offered.parentIds.contains(parentId))
                    offered.parentIds.append(parentId);
        }
        offer.classes.append(offered);
    }
    for (const QJsonObject &child : children) {
        const bool inReach = !ownClass || child.value(u"class_id"_s).toInteger() == *ownClass;
        for (qint64 parentId : parentIdsOf(child)) {
            childNames[parentId].append(childName(child));
            if (inReach)
                reachable.insert(parentId);
        }
    }
    for (const QJsonObject &doc : backend.store().documents(u"parents"_s, who.daycareId)) {
        const qint64 id = doc.value(u"id"_s).toInteger();
        if (!isActiveRecord(doc) || (ownClass && !reachable.contains(id)))
            continue;
        // A copy, because child_name is worked out for the offer and is not part of the stored
        // record. Several children are joined with commas.
        QJsonObject shown = doc;
        shown.insert(u"child_name"_s, childNames.value(id).join(u", "_s));
        offer.parents.append({u"parent"_s, id, shown});
    }
    // A class's parents are those the daycare still has.
    for (ClassOffer &cls : offer.classes) {
        // A child can still name a parent who is inactive or gone. Without this step parent_count
        // would exceed the number of people reached: ids 4 and 9, with 9 inactive, become 4 alone.
        cls.parentIds.erase(std::remove_if(cls.parentIds.begin(), cls.parentIds.end(),
                                           [&offer](qint64 id) {
                                               return std::none_of(offer.parents.begin(), offer.parents.end(),
                                                                   [id](const Person &p) { return p.id == id; });
                                           }),
                            cls.parentIds.end());
    }
    return offer;
}

// The manager flag wins over the role stored as text, and "staff" stands in when there is none. A
// parent gets the child_name that offerFor added instead of a role.
QJsonObject personOut(const Person &person, bool staffRole)
{
    QJsonObject out{{u"id"_s, person.id},
                    {u"name"_s, displayName(person.doc)},
                    {u"profile_photo_url"_s, person.doc.value(u"profile_photo_url"_s).toString()}};
    if (staffRole)
        out.insert(u"role"_s,
                   isManagerRecord(person.doc) ? u"manager"_s : person.doc.value(u"role"_s).toString(u"staff"_s));
    else
        out.insert(u"child_name"_s, person.doc.value(u"child_name"_s).toString());
    return out;
}

QJsonArray peopleOut(const QList<Person> &people, bool staffRole)
{
    QJsonArray out;
    for (const Person &person : people)
        out.append(personOut(person, staffRole));
    return out;
}

// ---- the request ----

struct Request {
    QString message;
    QString subject;
    QList<std::pair<QString, qint64>> recipients;
    QString group;
    std::optional<qint64> classId;
    QStringList channels;
    QString scheduledAt;
    bool multipart = false;
};

[[noreturn]] void invalid(const QString &param, const QString &text)
{
    throw ApiError(400, u"rest_invalid_param"_s, text, {{u"params"_s, QJsonArray{param}}});
}

QString formText(const RouteRequest &request, const QByteArray &field)
{
    const std::optional<FormFile> part = formFile(request, field);
    return part ? QString::fromUtf8(part->data) : QString();
}

// A form field that holds JSON text, read as the JSON it holds.
QJsonValue formJson(const RouteRequest &request, const QByteArray &field)
{
    // A missing or blank field gives a JSON null, which readRequest treats like an absent one.
    // Text that is not a JSON array is refused with the name of the field.
    const std::optional<FormFile> part = formFile(request, field);
    if (!part || part->data.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(part->data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        invalid(QString::fromLatin1(field), u"השדה %1 אינו רשימה תקינה."_s.arg(QString::fromLatin1(field)));
    return doc.array();
}

// Brings a form and a JSON body into one object first, so the checks further down are written once
// for both. It judges the shape alone; whether the caller may use the recipients, group or
// channels is decided in resolveTargets.
Request readRequest(const RouteRequest &request)
{
    Request out;
    QJsonObject body;
    out.multipart = request.contentType.toLower().startsWith("multipart/");
    if (out.multipart) {
        for (const QByteArray &field :
             {QByteArray("message"), QByteArray("subject"), QByteArray("group"), QByteArray("scheduled_at")}) {
            if (formFile(request, field))
                body.insert(QString::fromLatin1(field), formText(request, field));
        }
        if (const QJsonValue recipients = formJson(request, "recipients"); !recipients.isUndefined())
            body.insert(u"recipients"_s, recipients);
        if (const QJsonValue channels = formJson(request, "channels"); !channels.isUndefined())
            body.insert(u"channels"_s, channels);
        // A form carries the number as text. It becomes a JSON number here so that it passes the
        // isDouble() check below; text that is no whole number, a blank included, is refused.
        if (formFile(request, "class_id")) {
            bool ok = false;
            const qint64 id = formText(request, "class_id").trimmed().toLongLong(&ok);
            if (!ok)
                invalid(u"class_id"_s, u"הכיתה אינה תקינה."_s);
            body.insert(u"class_id"_s, id);
        }
    } else {
        body = request.bodyObject();
    }

    // Absent and null both read as empty, while a number or a list is refused instead of being
    // taken for an empty text.
    const auto text = [&body](const QString &key) -> QString {
        const QJsonValue value = body.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            invalid(key, u"השדה %1 אינו טקסט."_s.arg(key));
        return value.toString();
    };
    out.message = text(u"message"_s).trimmed();
    out.subject = text(u"subject"_s).trimmed();
    out.group = text(u"group"_s).trimmed();
    out.scheduledAt = text(u"scheduled_at"_s).trimmed();
    if (out.message.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"נא לכתוב הודעה"_s,
                       {{u"params"_s, QJsonArray{u"message"_s}}});
    if (out.message.size() > kMaxMessage)
        invalid(u"message"_s, u"ההודעה ארוכה מדי (עד %1 תווים)."_s.arg(kMaxMessage));
    if (out.subject.size() > kMaxSubject)
        invalid(u"subject"_s, u"הנושא ארוך מדי (עד %1 תווים)."_s.arg(kMaxSubject));

    const QJsonValue recipients = body.value(u"recipients"_s);
    if (!recipients.isUndefined() && !recipients.isNull()) {
        if (!recipients.isArray())
            invalid(u"recipients"_s, u"רשימת הנמענים אינה תקינה."_s);
        for (const QJsonValue &entry : recipients.toArray()) {
            const QJsonObject object = entry.toObject();
            const QJsonValue id = object.value(u"id"_s);
            const QString type = object.value(u"type"_s).toString();
            // isDouble() holds for whole and fractional numbers alike, so a whole id has to be
            // proved: 7 passes, 7.5 fails because toInteger() gives 0 for it, and 0 fails the last
            // test. The text "7" fails at isDouble().
            const bool wholeId = id.isDouble() && id.toDouble() == double(id.toInteger()) && id.toInteger() > 0;
            if (!entry.isObject() || type.isEmpty() || !wholeId)
                invalid(u"recipients"_s, u"רשימת הנמענים אינה תקינה."_s);
            if (type != u"manager"_s && type != u"employee"_s && type != u"parent"_s)
                invalid(u"recipients"_s, u"סוג נמען לא נתמך."_s);
            // Repeats of the same pair are dropped here. "manager" 7 and "employee" 7 stay two
            // entries and are merged in resolveTargets, where both lead to the same person.
            const std::pair<QString, qint64> key{type, id.toInteger()};
            if (!out.recipients.contains(key))
                out.recipients.append(key);
        }
    }
    const QJsonValue classId = body.value(u"class_id"_s);
    if (!classId.isUndefined() && !classId.isNull()) {
        if (!classId.isDouble() || classId.toDouble() != double(classId.toInteger()))
            invalid(u"class_id"_s, u"הכיתה אינה תקינה."_s);
        out.classId = classId.toInteger();
    }
    const QJsonValue channels = body.value(u"channels"_s);
    if (!channels.isUndefined() && !channels.isNull()) {
        if (!channels.isArray())
            invalid(u"channels"_s, u"רשימת הערוצים אינה תקינה."_s);
        for (const QJsonValue &channel : channels.toArray()) {
            if (!channel.isString())
                invalid(u"channels"_s, u"רשימת הערוצים אינה תקינה."_s);
            // The name is not compared with the known channels here; an unknown one fails in
            // resolveTargets, because offers hold known channels alone.
            if (!out.channels.contains(channel.toString()))
                out.channels.append(channel.toString());
        }
    }
    if (out.channels.isEmpty())
        out.channels.append(kInApp);
    return out;
}

[[noreturn]] void notOffered(const QString &what)
{
    throw ApiError(403, u"rest_forbidden"_s, what);
}

// The result points into the given list, so it lasts as long as that list is neither changed nor
// destroyed. nullptr means the id is not in it.
const Person *findPerson(const QList<Person> &people, qint64 id)
{
    for (const Person &person : people)
        if (person.id == id)
            return &person;
    return nullptr;
}

// Who the request reaches, each once, refused with 403 where it names
// anyone, any group or any channel the caller's options do not offer.
QList<Person> resolveTargets(const Offer &offer, const Request &request)
{
    // In-app passes even when the offer lacks it, as deliver() stores the in-app message whatever
    // the channels are.
    for (const QString &channel : request.channels)
        if (channel != kInApp && !offer.channels.contains(channel))
            notOffered(u"הערוץ \"%1\" אינו זמין לשליחה."_s.arg(channel));

    QList<Person> targets;
    // A person can be reached through a group and be named again one by one. Comparing type and id
    // keeps the first mention, so nobody gets the letter twice.
    const auto add = [&targets](const Person &person) {
        const bool known = std::any_of(targets.begin(), targets.end(), [&person](const Person &p) {
            return p.type == person.type && p.id == person.id;
        });
        if (!known)
            targets.append(person);
    };
    if (!request.group.isEmpty()) {
        if (request.group == u"class_parents"_s) {
            if (!offer.classParentGroups)
                notOffered(u"אין לך הרשאה לשלוח להורי כיתה."_s);
            if (!request.classId)
                throw ApiError(400, u"rest_missing_callback_param"_s, u"יש לבחור כיתה."_s,
                               {{u"params"_s, QJsonArray{u"class_id"_s}}});
            // offer.classes is already limited to the caller's own class where that applies, so
            // naming another class ends here with 403.
            const auto cls = std::find_if(offer.classes.begin(), offer.classes.end(),
                                          [&request](const ClassOffer &c) { return c.id == *request.classId; });
            if (cls == offer.classes.end())
                notOffered(u"הכיתה אינה זמינה לשליחה."_s);
            for (qint64 id : cls->parentIds)
                if (const Person *parent = findPerson(offer.parents, id))
                    add(*parent);
        } else {
            // Both are required: the switch for quick groups and the key in the caller's list. A
            // group that is listed while the switch is off is refused.
            if (!offer.quickGroups || !offer.groups.contains(request.group))
                notOffered(u"הקבוצה אינה זמינה לשליחה."_s);
            const QString &group = request.group;
            if (group == u"all_parents"_s) {
                for (const Person &person : offer.parents)
                    add(person);
            } else if (group == u"all_employees"_s) {
                for (const Person &person : offer.employees)
                    add(person);
            } else if (group == u"all_managers"_s) {
                for (const Person &person : offer.managers)
                    add(person);
            } else if (group == u"my_class_staff"_s) {
                for (qint64 id : offer.classStaff)
                    if (const Person *person = findPerson(offer.employees, id))
                        add(*person);
            }
        }
    }
    for (const auto &[type, id] : request.recipients) {
        // Stays null if the permission is off or the id is not in the offered list, and both end
        // in the same refusal. One such recipient refuses the whole request, before anything has
        // been sent.
        const Person *person = nullptr;
        if (type == u"manager"_s && offer.individualManagers)
            person = findPerson(offer.managers, id);
        else if (type == u"employee"_s && offer.individualEmployees)
            person = findPerson(offer.employees, id);
        else if (type == u"parent"_s && offer.individualParents)
            person = findPerson(offer.parents, id);
        if (!person)
            notOffered(u"אחד הנמענים אינו זמין לשליחה."_s);
        add(*person);
    }
    // Reached when neither a group nor recipients were given, but also when the group is allowed
    // and has no members.
    if (targets.isEmpty())
        throw ApiError(400, u"no_recipients"_s, u"נא לבחור לפחות נמען אחד"_s);
    return targets;
}

// ---- delivery ----

struct Sender {
    QString type; // the wire text of the caller's role
    qint64 id = 0;
    QString name;
    qint64 daycareId = 0;
};

struct Letter {
    Sender sender;
    QString subject;
    QString body;
    QString imageUrl;
    QStringList channels;
};

QString phoneOf(const QJsonObject &doc)
{
    return doc.value(u"phone"_s).toString().trimmed();
}

// One outgoing row per outside channel for the recipient.
void queueOutside(Backend &backend, const Letter &letter, const Person &target, const QString &now)
{
    // In-app gets no row here because deliver() has stored that message itself. The rows land in
    // the outbox that conversation() in message_followup_handlers.cpp reads, which expects
    // recipient_type as a text and recipient_id as a number.
    for (const QString &channel : letter.channels) {
        if (channel == kInApp)
            continue;
        // The row starts as sent and is turned into failed below if the address is missing.
        // topic_summary takes the subject or, without one, the first 60 characters of the body.
        QJsonObject row{{u"sender_type"_s, letter.sender.type},
                        {u"sender_id"_s, letter.sender.id},
                        {u"sender_name"_s, letter.sender.name},
                        {u"template_key"_s, QString()},
                        {u"channel"_s, channel},
                        {u"recipient_type"_s, target.type},
                        {u"recipient_id"_s, target.id},
                        {u"recipient_name"_s, displayName(target.doc)},
                        {u"recipient_phone"_s, phoneOf(target.doc)},
                        {u"topic_summary"_s, letter.subject.isEmpty() ? letter.body.left(60) : letter.subject},
                        {u"body"_s, letter.body},
                        {u"send_status"_s, u"sent"_s},
                        {u"sent_at"_s, now}};
        // Judged for each channel by itself: a person with an e-mail address but no phone gets a
        // failed sms row and a sent email row. Push needs neither, so its row stays sent.
        QString missing;
        if ((channel == u"sms"_s || channel == u"whatsapp"_s) && phoneOf(target.doc).isEmpty())
            missing = u"אין מספר טלפון לנמען"_s;
        if (channel == u"email"_s) {
            const QString email = target.doc.value(u"email"_s).toString().trimmed();
            row.insert(u"recipient_email"_s, email);
            if (email.isEmpty())
                missing = u"אין כתובת מייל לנמען"_s;
        }
        if (!missing.isEmpty()) {
            row.insert(u"send_status"_s, u"failed"_s);
            row.insert(u"send_error"_s, missing);
        }
        backend.store().insert(kOutbox, letter.sender.daycareId, row);
    }
}

// Puts the letter where each recipient reads it: a parent's in the
// daycare's messages, a staff member's in the internal messages, and what a
// parent writes in the messages the management reads. Answers the ids.
QJsonArray deliver(Backend &backend, const Letter &letter, const QList<Person> &targets)
{
    const QString now = Backend::formatTime(backend.now());
    const bool fromParent = letter.sender.type == u"parent"_s;
    QJsonArray ids;
    for (const Person &target : targets) {
        qint64 id = 0;
        // A letter to or from a parent goes to `messages`, and one from the daycare to its staff
        // goes to `internal_messages`. The target of a parent's letter is a staff record of type
        // "employee", so its recipient_type is written as "manager" explicitly.
        if (fromParent || target.type == u"parent"_s) {
            QJsonObject doc{{u"body"_s, letter.body},
                            {u"sender_type"_s, letter.sender.type},
                            {u"sender_id"_s, QString::number(letter.sender.id)},
                            {u"sender_name"_s, letter.sender.name},
                            {u"recipient_type"_s, fromParent ? u"manager"_s : u"parent"_s},
                            {u"recipient_id"_s, QString::number(target.id)},
                            {u"created_at"_s, now},
                            {u"is_read"_s, 0}};
            if (!letter.subject.isEmpty())
                doc.insert(u"subject"_s, letter.subject);
            if (!letter.imageUrl.isEmpty())
                doc.insert(u"image_url"_s, letter.imageUrl);
            id = backend.store().insert(kMessages, letter.sender.daycareId, doc);
        } else {
            // This collection has its own field names, `content` for the text and `employee_id`
            // for the recipient, and holds the sender id as a number where `messages` holds it as
            // text.
            QJsonObject doc{{u"employee_id"_s, target.id},
                            {u"content"_s, letter.body},
                            {u"sender_type"_s, letter.sender.type},
                            {u"sender_id"_s, letter.sender.id},
                            {u"sender_name"_s, letter.sender.name},
                            {u"is_read"_s, 0},
                            {u"created_at"_s, now}};
            if (!letter.subject.isEmpty())
                doc.insert(u"subject"_s, letter.subject);
            if (!letter.imageUrl.isEmpty())
                doc.insert(u"image_url"_s, letter.imageUrl);
            id = backend.store().insert(kInternal, letter.sender.daycareId, doc);
        }
        // One id per target, in the order of the targets, so the length of the list is the number
        // delivered. A failed row on an outside channel does not change that count.
        ids.append(id);
        queueOutside(backend, letter, target, now);
    }
    return ids;
}

// Reads the text as local time, since it names no zone. The format has to match exactly:
// "2026-03-05 09:07" without seconds, or a 30 February, gives nullopt.
std::optional<qint64> secondsOf(const QString &text)
{
    const QDateTime at = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!at.isValid())
        return std::nullopt;
    return at.toSecsSinceEpoch();
}

} // namespace

// Has no timer of its own: the compose handlers call it first, and a message goes out with the
// first call after its time. It covers the scheduled rows without naming a daycare and takes the
// daycare from each row.
void deliverDueMessages(Backend &backend)
{
    const qint64 now = backend.now();
    for (QJsonObject doc : backend.store().documents(kScheduled)) {
        // The status is what prevents a second delivery: a row already set to "sent" is passed
        // over.
        if (doc.value(u"status"_s).toString() != u"scheduled"_s)
            continue;
        const std::optional<qint64> at = secondsOf(doc.value(u"scheduled_at"_s).toString());
        // A row due exactly now is sent. One whose time cannot be read is left as it is.
        if (!at || *at > now)
            continue;
        const qint64 daycareId = doc.value(u"daycare_id"_s).toInteger();
        Letter letter;
        // The sender is taken from the row as it was when the message was scheduled, whereas the
        // recipients are read afresh below, with their present names, phones and addresses.
        letter.sender = {doc.value(u"sender_type"_s).toString(), doc.value(u"sender_id"_s).toInteger(),
                         doc.value(u"sender_name"_s).toString(), daycareId};
        letter.subject = doc.value(u"subject"_s).toString();
        letter.body = doc.value(u"body"_s).toString();
        for (const QJsonValue &channel : doc.value(u"channels"_s).toArray())
            letter.channels.append(channel.toString());
        // Recipients who left the daycare since are passed over.
        QList<Person> targets;
        for (const QJsonValue &entry : doc.value(u"targets"_s).toArray()) {
            const QString type = entry[u"type"_s].toString();
            const QString collection = type == u"parent"_s ? u"parents"_s : u"employees"_s;
            const std::optional<QJsonObject> person =
                backend.store().document(collection, entry[u"id"_s].toInteger(), daycareId);
            if (person && isActiveRecord(*person))
                targets.append({type, person->value(u"id"_s).toInteger(), *person});
        }
        const QJsonArray ids = deliver(backend, letter, targets);
        // Written after deliver() because `delivered` counts its ids. If the recipients have all
        // left, the row is still closed as sent, with 0 delivered, and is not tried again.
        doc.insert(u"status"_s, u"sent"_s);
        doc.insert(u"sent_at"_s, Backend::formatTime(now));
        doc.insert(u"delivered"_s, qint64(ids.size()));
        backend.store().update(kScheduled, doc.value(u"id"_s).toInteger(), doc);
    }
}

// Tells who "all parents" means for this caller, from the same offer the compose options use. The
// first member is true when the list covers the whole daycare and false for a staff member held to
// one class. A caller who may not use that group, parents included, is refused.
ParentsReach allParentsReach(Backend &backend, const Caller &who)
{
    const Offer offer = offerFor(backend, who);
    if (offer.fromParent || !offer.quickGroups || !offer.groups.contains(u"all_parents"_s))
        throw roleRefusal(u"אין לך הרשאה לשלוח הודעה לכל ההורים."_s);
    ParentsReach reach{!offer.ownClassOnly, {}};
    for (const Person &parent : offer.parents)
        reach.parentIds.append(parent.id);
    return reach;
}

RouteReply composeOptions(RouteRequest &request, Backend &backend)
{
    deliverDueMessages(backend);
    const Offer offer = offerFor(backend, request.who());
    QJsonArray groups;
    // Groups are shown under the same conditions that resolveTargets applies, so a client is not
    // offered one that sending would refuse.
    if (offer.quickGroups)
        for (const QString &key : offer.groups)
            groups.append(QJsonObject{{u"key"_s, key}, {u"label"_s, groupLabels().value(key)}});
    QJsonArray classes;
    if (offer.classParentGroups)
        for (const ClassOffer &cls : offer.classes)
            classes.append(QJsonObject{{u"class_id"_s, cls.id},
                                       {u"class_name"_s, cls.name},
                                       {u"parent_count"_s, qint64(cls.parentIds.size())}});
    // A list behind a closed permission is sent empty and not left out, so the reply has the same
    // keys for every caller.
    QJsonObject reply{
        {u"success"_s, true},
        {u"permissions"_s,
         QJsonObject{{u"quick_groups"_s, offer.quickGroups},
                     {u"class_parent_groups"_s, offer.classParentGroups},
                     {u"individual_managers"_s, offer.individualManagers},
                     {u"individual_employees"_s, offer.individualEmployees},
                     {u"individual_parents"_s, offer.individualParents}}},
        {u"groups"_s, groups},
        {u"class_parents"_s, classes},
        {u"managers"_s, offer.individualManagers ? peopleOut(offer.managers, true) : QJsonArray()},
        {u"employees"_s, offer.individualEmployees ? peopleOut(offer.employees, true) : QJsonArray()},
        {u"all_parents"_s, offer.individualParents ? peopleOut(offer.parents, false) : QJsonArray()},
        {u"is_manager"_s, offer.isManager},
        {u"allowed_channels"_s, QJsonArray::fromStringList(offer.channels)},
    };
    return RouteReply::ok(reply);
}

RouteReply templates(RouteRequest &request, Backend &backend)
{
    deliverDueMessages(backend);
    const Caller &who = request.who();
    offerFor(backend, who); // the same callers as the options
    const QString role = isOwnerSide(who) ? u"owner"_s : userTypeText(who.type);
    QJsonArray out;
    for (const QJsonObject &doc : backend.store().documents(kTemplates, who.daycareId)) {
        // A template without roles is shown to everyone who passed the check above. For an
        // administrator acting for the daycare the role compared is "owner".
        const QJsonArray roles = doc.value(u"roles"_s).toArray();
        if (!roles.isEmpty() && !roles.contains(role))
            continue;
        out.append(QJsonObject{{u"key"_s, doc.value(u"key"_s).toString()},
                               {u"label"_s, doc.value(u"label"_s).toString()},
                               {u"body"_s, doc.value(u"body"_s).toString()}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"templates"_s, out}});
}

// Checks run from the caller's rights through the shape of the request to its recipients and time,
// and nothing of the new message is stored before them. Then the ways part: a future time stores a
// row for deliverDueMessages, otherwise the letter goes out within this call.
RouteReply broadcast(RouteRequest &request, Backend &backend)
{
    deliverDueMessages(backend);
    const Caller &who = request.who();
    const Offer offer = offerFor(backend, who);
    const Request sent = readRequest(request);
    const QList<Person> targets = resolveTargets(offer, sent);

    std::optional<qint64> scheduledAt;
    if (!sent.scheduledAt.isEmpty()) {
        scheduledAt = secondsOf(sent.scheduledAt);
        if (!scheduledAt)
            invalid(u"scheduled_at"_s, u"זמן התזמון אינו תקין (YYYY-MM-DD HH:MM:SS)."_s);
        if (*scheduledAt - backend.now() > kMaxScheduleSeconds)
            invalid(u"scheduled_at"_s, u"אפשר לתזמן עד 90 יום קדימה."_s);
        // After the reset the request counts as immediate, so a time already passed can come with
        // an image.
        if (*scheduledAt <= backend.now())
            scheduledAt.reset(); // a time already passed goes out now
    }
    const bool withImage = sent.multipart && formFile(request, "image").has_value();
    // A scheduled row has no field for an image, so the pair is refused instead of losing the
    // picture without a word.
    if (withImage && scheduledAt)
        throw ApiError(400, u"image_with_schedule"_s,
                       u"לא ניתן לצרף תמונה להודעה מתוזמנת — שלח/י עכשיו, או הסר/י את התמונה"_s);
    std::optional<UploadedImage> image;
    if (withImage)
        image = requireImage(request, "image");

    Letter letter;
    letter.sender = {userTypeText(who.type), who.userId, displayName(who.record), who.daycareId};
    letter.subject = sent.subject;
    letter.body = sent.message;
    letter.channels = sent.channels;

    if (scheduledAt) {
        // Type and id are enough: deliverDueMessages looks the people up again and skips those who
        // have left.
        QJsonArray targetList;
        for (const Person &target : targets)
            targetList.append(QJsonObject{{u"type"_s, target.type}, {u"id"_s, target.id}});
        // scheduled_at is written with formatTime and read back by secondsOf, so the two have to
        // keep to one format or the message would not go out.
        const qint64 id = backend.store().insert(kScheduled, who.daycareId,
                                                 {{u"sender_type"_s, letter.sender.type},
                                                  {u"sender_id"_s, letter.sender.id},
                                                  {u"sender_name"_s, letter.sender.name},
                                                  {u"subject"_s, letter.subject},
                                                  {u"body"_s, letter.body},
                                                  {u"channels"_s, QJsonArray::fromStringList(letter.channels)},
                                                  {u"targets"_s, targetList},
                                                  {u"scheduled_at"_s, Backend::formatTime(*scheduledAt)},
                                                  {u"status"_s, u"scheduled"_s},
                                                  {u"created_at"_s, Backend::formatTime(backend.now())}});
        const QString shown = QDateTime::fromSecsSinceEpoch(*scheduledAt).toString(u"dd/MM/yyyy HH:mm"_s);
        return RouteReply::ok({{u"success"_s, true},
                               {u"scheduled"_s, true},
                               {u"scheduled_id"_s, id},
                               {u"total_recipients"_s, qint64(targets.size())},
                               {u"message"_s, QString(u"ההודעה תוזמנה ל-"_s + shown)}},
                              201);
    }
    // Stored before deliver() because the address of the file goes into each recipient's message.
    // One file serves them all.
    if (image) {
        letter.imageUrl =
            storeFile(backend, who, NewFile{u"photo"_s, u"message"_s, who.userId, image->data, image->kind});
    }
    const QJsonArray ids = deliver(backend, letter, targets);
    return RouteReply::ok({{u"success"_s, true},
                           {u"delivered"_s, qint64(ids.size())},
                           {u"total_recipients"_s, qint64(targets.size())},
                           {u"message_ids"_s, ids}},
                          201);
}

} // namespace nuvela::backend::messaging
