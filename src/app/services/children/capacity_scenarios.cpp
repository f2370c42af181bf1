/*
 * Turns the capacity calculator's model into JSON scenarios and back, and fills the same model
 * from the daycare's own records. A save goes through scenarioFromModel and then encodeScenarios;
 * a load goes through decodeScenarios and then loadScenario. Both loaders empty the lists first
 * and add the classrooms before the staff, because an assignment can be resolved only against
 * rooms that already have their new ids. No state is held here: the caller owns the model and the
 * texts.
 */
#include "services/children/capacity_scenarios.h"

#include "utils/iso_date_time.h"
#include "utils/json_readers.h"
#include "utils/local_timestamp.h"
#include "utils/log_categories.h"
#include "utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::capacity {

namespace {

// QJsonObject keeps its keys sorted and forgets the order of insertion, so the written order has
// to come from these lists. A key missing here is still written, after the listed ones.
const QStringList kScenarioKeys{u"name"_s,      u"date"_s,        u"regType"_s,    u"sector"_s, u"openTime"_s,
                                u"closeTime"_s, u"workingDays"_s, u"classrooms"_s, u"staff"_s};
const QStringList kClassroomKeys{u"name"_s,      u"ageGroup"_s,   u"children"_s,   u"roomSqm"_s,
                                 u"mixed0_15"_s, u"mixed15_24"_s, u"mixed24Plus"_s};
const QStringList kStaffKeys{u"name"_s, u"role"_s, u"countsForRatio"_s, u"assignedClassId"_s};
const QStringList kSectors{u"private_42"_s, u"public_45"_s, u"arab_sector"_s};

// One JSON value as compact text.
QByteArray valueText(const QJsonValue &value)
{
    // QJsonDocument holds an array or an object but no bare value, so the value is wrapped in an
    // array and the two brackets are cut off again: the text a becomes ["a"], then "a".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

using ValueWriter = std::function<QByteArray(const QString &key, const QJsonValue &value)>;

// An object with `order`'s keys first, then the others as they come.
QByteArray orderedText(const QJsonObject &object, const QStringList &order, const ValueWriter &write)
{
    // Two passes keep each key once: listed keys that the object has, then its remaining keys. A
    // listed key the object lacks is skipped, not written as null.
    QStringList keys;
    for (const QString &key : order) {
        if (object.contains(key))
            keys << key;
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!order.contains(it.key()))
            keys << it.key();
    }
    QByteArray out = "{";
    for (const QString &key : keys) {
        if (out.size() > 1)
            out += ',';
        out += valueText(key) + ':' + write(key, object.value(key));
    }
    return out + '}';
}

// An array whose object elements are written with `order`.
QByteArray orderedArrayText(const QJsonValue &value, const QStringList &order)
{
    if (!value.isArray())
        return valueText(value);
    QByteArray out = "[";
    for (const QJsonValue &item : value.toArray()) {
        if (out.size() > 1)
            out += ',';
        out += item.isObject()
            ? orderedText(item.toObject(), order, [](const QString &, const QJsonValue &v) { return valueText(v); })
            : valueText(item);
    }
    return out + ']';
}

// Neither part is padded, so 7:05 is written as "7:5". storedTime splits at the colon and reads
// each part as a number, which makes padding unnecessary.
QString timeText(const QTime &time)
{
    return QString::number(time.hour()) + u':' + QString::number(time.minute());
}

// A stored "H:M": an unreadable hour or minute (or one outside the day)
// takes the fallback's; fewer than two parts keep `current`.
QTime storedTime(const QJsonValue &value, const QTime &current, int fallbackHour)
{
    // With a fallback hour of 7, "25:30" gives 7:30, "8:75" gives 8:00 and "8" keeps `current`.
    // Each part is judged alone, and parts after the second are ignored.
    const QStringList parts = safeString(value).value_or(QString()).split(u':');
    if (parts.size() < 2)
        return current;
    const std::optional<qint64> hour = strictWholeNumber(parts.at(0));
    const std::optional<qint64> minute = strictWholeNumber(parts.at(1));
    const int h = hour && *hour >= 0 && *hour <= 23 ? int(*hour) : fallbackHour;
    const int m = minute && *minute >= 0 && *minute <= 59 ? int(*minute) : 0;
    return QTime(h, m);
}

qsizetype arraySize(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isArray() ? value.toArray().size() : 0;
}

} // namespace

StoredScenarios decodeScenarios(const QString &text)
{
    StoredScenarios out;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        out.error = error.errorString();
        return out;
    }
    if (!document.isArray()) {
        out.error = u"the stored value is not a JSON array"_s;
        return out;
    }
    out.scenarios = safeObjectList(document.array());
    return out;
}

QByteArray encodeScenarios(const QList<QJsonObject> &scenarios)
{
    QByteArray out = "[";
    for (const QJsonObject &scenario : scenarios) {
        if (out.size() > 1)
            out += ',';
        out += orderedText(scenario, kScenarioKeys, [](const QString &key, const QJsonValue &value) {
            if (key == u"classrooms"_s)
                return orderedArrayText(value, kClassroomKeys);
            if (key == u"staff"_s)
                return orderedArrayText(value, kStaffKeys);
            return valueText(value);
        });
    }
    return out + ']';
}

// Room ids are not stored, because a load hands out new ones from 1. This is why the assignments
// below are turned into positions.
QJsonObject scenarioFromModel(const CapacityModel &model, const QString &name, const QDateTime &when)
{
    QJsonArray days;
    for (bool on : model.workingDays)
        days.append(on);
    QJsonArray classrooms;
    for (const Classroom &room : model.classrooms) {
        classrooms.append(QJsonObject{{u"name"_s, room.name},
                                      {u"ageGroup"_s, room.ageGroup},
                                      {u"children"_s, room.children},
                                      {u"roomSqm"_s, room.roomSqm},
                                      {u"mixed0_15"_s, room.mixed0_15},
                                      {u"mixed15_24"_s, room.mixed15_24},
                                      {u"mixed24Plus"_s, room.mixed24Plus}});
    }
    QJsonArray staff;
    for (const StaffMember &member : model.staff) {
        // Null stays when the member has no assignment or an id that no room bears. Positions
        // differ from ids once a room has been removed: with rooms 2 and 5 left, a member assigned
        // to 5 is stored as 2, the id that the second room gets on loading.
        QJsonValue assigned = QJsonValue::Null;
        if (member.assignedClassId == kAllClassrooms) {
            assigned = kAllClassrooms;
        } else if (member.assignedClassId) {
            for (qsizetype i = 0; i < model.classrooms.size(); ++i) {
                if (model.classrooms.at(i).id == *member.assignedClassId)
                    assigned = qint64(i + 1);
            }
        }
        staff.append(QJsonObject{{u"name"_s, member.name},
                                 {u"role"_s, member.role},
                                 {u"countsForRatio"_s, member.countsForRatio},
                                 {u"assignedClassId"_s, assigned}});
    }
    return QJsonObject{{u"name"_s, name},
                       {u"date"_s, localTimestamp(when)},
                       {u"regType"_s, model.regType},
                       {u"sector"_s, model.sector},
                       {u"openTime"_s, timeText(model.openTime)},
                       {u"closeTime"_s, timeText(model.closeTime)},
                       {u"workingDays"_s, days},
                       {u"classrooms"_s, classrooms},
                       {u"staff"_s, staff}};
}

void loadScenario(CapacityModel &model, const QJsonObject &scenario)
{
    const QString regType = safeString(scenario.value(u"regType"_s)).value_or(kStandard);
    model.regType = isRegulationType(regType) ? regType : kStandard;
    const QString sector = safeString(scenario.value(u"sector"_s)).value_or(QString());
    model.sector = kSectors.contains(sector) ? sector : kSectors.first();
    if (scenario.contains(u"openTime"_s))
        model.openTime = storedTime(scenario.value(u"openTime"_s), model.openTime, 7);
    if (scenario.contains(u"closeTime"_s))
        model.closeTime = storedTime(scenario.value(u"closeTime"_s), model.closeTime, 16);
    const QJsonValue days = scenario.value(u"workingDays"_s);
    // The model has exactly seven slots, Sunday first, so an array of another length is ignored as
    // a whole. An element counts as on only when it is the JSON value true.
    if (days.isArray() && days.toArray().size() == 7) {
        const QJsonArray items = days.toArray();
        for (int i = 0; i < 7; ++i)
            model.workingDays[i] = items.at(i).isBool() && items.at(i).toBool();
    }

    // This must come before the loops: it sets both counters back to 1, so the first stored room
    // gets id 1 and the stored positions match the new ids.
    model.clearLists();
    for (const QJsonObject &stored : safeObjectList(scenario.value(u"classrooms"_s))) {
        Classroom room;
        room.id = model.nextClassroomId++;
        room.name = safeString(stored.value(u"name"_s)).value_or(QString());
        room.ageGroup = safeString(stored.value(u"ageGroup"_s)).value_or(kInfants);
        room.children = safeInt(stored.value(u"children"_s)).value_or(0);
        room.roomSqm = safeDouble(stored.value(u"roomSqm"_s)).value_or(0.0);
        room.mixed0_15 = safeInt(stored.value(u"mixed0_15"_s)).value_or(0);
        room.mixed15_24 = safeInt(stored.value(u"mixed15_24"_s)).value_or(0);
        room.mixed24Plus = safeInt(stored.value(u"mixed24Plus"_s)).value_or(0);
        model.classrooms.append(room);
    }
    for (const QJsonObject &stored : safeObjectList(scenario.value(u"staff"_s))) {
        StaffMember member;
        member.id = model.nextStaffId++;
        member.name = safeString(stored.value(u"name"_s)).value_or(QString());
        const QString role = safeString(stored.value(u"role"_s)).value_or(u"caregiver"_s);
        // A missing role was already read as caregiver; a text outside the role table becomes
        // "other", so this loader puts only keys of staffRoles into the model.
        const bool known = std::any_of(staffRoles().cbegin(), staffRoles().cend(),
                                       [&role](const StaffRole &row) { return row.key == role; });
        member.role = known ? role : u"other"_s;
        member.countsForRatio = safeBool(stored.value(u"countsForRatio"_s)).value_or(true);
        // The classrooms were numbered from 1 in stored order: a number
        // that no classroom bears now means none.
        const std::optional<qint64> assigned = safeInt(stored.value(u"assignedClassId"_s));
        // With two rooms loaded, a stored 2 is kept, while 3 or null leaves the member unassigned.
        // The lookup depends on the rooms being in the model by now.
        if (assigned && (*assigned == kAllClassrooms || model.classroom(*assigned)))
            member.assignedClassId = assigned;
        model.staff.append(member);
    }
}

QString scenarioTitle(const QJsonObject &scenario, int position)
{
    return safeString(scenario.value(u"name"_s)).value_or(u"תרחיש "_s + QString::number(position));
}

// A missing date is passed over in silence, an unreadable one is logged, and either way the text
// then begins with " | ". Day and month are not padded: 2026-03-05 shows as 5/3/2026.
QString scenarioSubtitle(const QJsonObject &scenario)
{
    QString date;
    if (const std::optional<QString> text = safeString(scenario.value(u"date"_s))) {
        if (const std::optional<QDateTime> when = parseIsoDateTime(*text)) {
            date = when->date().toString(u"d/M/yyyy"_s);
        } else {
            qCWarning(lcCapacityCalc).noquote() << u"[capacityCalc/buildSubtitle] DateTime.parse failed on \""_s + *text
                    + u"\" — subtitle stays empty: not an ISO 8601 date"_s;
        }
    }
    return date + u" | "_s + QString::number(arraySize(scenario, u"classrooms"_s)) + u" כיתות, "_s
        + QString::number(arraySize(scenario, u"staff"_s)) + u" עובדים"_s;
}

// The type text wins over the age, and the tests run in order, so a text with words of two groups
// takes the first match. Hebrew words match anywhere in the text, so "תינוקות" is found through
// "תינוק"; English words and keys must match whole, after trimming and lower-casing. An unmatched
// text falls through to the age.
QString mapAgeGroupType(const std::optional<QString> &type, std::optional<qint64> minAgeMonths)
{
    if (type) {
        const QString t = type->trimmed().toLower();
        if (t.contains(u"תינוק"_s) || t == u"infants"_s || t == kInfants)
            return kInfants;
        if (t.contains(u"פעוט"_s) || t == u"toddlers"_s || t == kToddlers)
            return kToddlers;
        if (t.contains(u"בוגר"_s) || t == u"seniors"_s || t == kSeniors)
            return kSeniors;
        if (t.contains(u"מעורב"_s) || t == kMixed)
            return kMixed;
    }
    // Each limit belongs to the older group: 14 months gives infants, 15 and 23 give toddlers, 24
    // gives seniors. No age gives seniors, and mixed can come only from the type text.
    if (!minAgeMonths)
        return kSeniors;
    if (*minAgeMonths < 15)
        return kInfants;
    if (*minAgeMonths < 24)
        return kToddlers;
    return kSeniors;
}

// A missing role and an unknown one differ: none gives caregiver, while an unmatched text, even an
// empty one, gives "other". The first match wins, so a text with the words for both caregiver and
// manager gives caregiver.
QString mapEmployeeRole(const std::optional<QString> &role)
{
    if (!role)
        return u"caregiver"_s;
    const QString r = role->trimmed().toLower();
    if (r.contains(u"מטפל"_s) || r.contains(u"מחנך"_s) || r == u"caregiver"_s || r == u"teacher"_s)
        return u"caregiver"_s;
    if (r.contains(u"סייע"_s) || r == u"assistant"_s)
        return u"assistant"_s;
    if (r.contains(u"מנהל"_s) || r == u"manager"_s)
        return u"manager"_s;
    if (r.contains(u"טבח"_s) || r == u"cook"_s)
        return u"cook"_s;
    if (r.contains(u"ניקיון"_s) || r == u"cleaner"_s)
        return u"cleaner"_s;
    return u"other"_s;
}

// Unlike storedTime, this puts no fallback in place of a bad part: "24:00" gives none, and
// loadFromDaycare then keeps the model's time.
std::optional<QTime> parseTimeString(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<qint64> hour = strictWholeNumber(parts.at(0));
    const std::optional<qint64> minute = strictWholeNumber(parts.at(1));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return QTime(int(*hour), int(*minute));
}

void loadFromDaycare(CapacityModel &model, const QList<DaycareClass> &classes, const QList<Child> &children,
                     const QList<Employee> &employees, const std::optional<DaycareSettings> &settings)
{
    model.clearLists();
    for (const DaycareClass &daycareClass : classes) {
        Classroom room;
        room.id = model.nextClassroomId++;
        room.name = daycareClass.name;
        room.ageGroup = mapAgeGroupType(daycareClass.ageGroupType, daycareClass.minAge);
        // The number of children is counted from the child records by class id, whatever a child's
        // status is.
        room.children = std::count_if(children.cbegin(), children.cend(),
                                      [&daycareClass](const Child &child) { return child.classId == daycareClass.id; });
        room.roomSqm = daycareClass.roomSizeSqm.value_or(0.0);
        room.sourceClassId = daycareClass.id;
        model.classrooms.append(room);
    }
    for (const Employee &employee : employees) {
        StaffMember member;
        member.role = mapEmployeeRole(employee.role);
        member.countsForRatio = roleCountsByDefault(member.role);
        // The employee carries a daycare class id and the model needs a room id, so the match goes
        // through sourceClassId: class 57, loaded second, gives 2. A class that is not in
        // `classes` leaves the member unassigned.
        if (employee.classId) {
            for (const Classroom &room : model.classrooms) {
                if (room.sourceClassId == employee.classId) {
                    member.assignedClassId = room.id;
                    break;
                }
            }
        }
        member.name = employee.firstName + u' ' + employee.lastName;
        member.id = model.nextStaffId++;
        model.staff.append(member);
    }
    // The model has one opening and one closing time for the week, and Sunday's stand for all
    // days. The two are read apart, so an unreadable one leaves only its own time unchanged.
    if (settings) {
        const std::optional<QString> open = settings->openTimes.value(u"sunday"_s);
        const std::optional<QString> close = settings->closeTimes.value(u"sunday"_s);
        if (open) {
            if (const std::optional<QTime> time = parseTimeString(*open))
                model.openTime = *time;
        }
        if (close) {
            if (const std::optional<QTime> time = parseTimeString(*close))
                model.closeTime = *time;
        }
    }
}

} // namespace nuvela::capacity
