/*
 * Mostly stateless functions that turn records and raw texts into display texts, statuses and
 * plans; the one holder of state is OrderedSelection, a list of ids in the order they were chosen.
 * Missing, blank or unknown input has a defined result almost throughout, often a fallback word.
 * planMark and actionMessage read the same kind words, one for what to send and show, the other
 * for the message. childStatuses reduces a whole attendance reply to a map by child id.
 */
#include "services/staff/staff_children_rules.h"

#include "services/api/attendance_endpoints.h"
#include "utils/json_readers.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_children {

namespace {

// A person id as the attendance rows carry it: a whole JSON number or a
// text of an integer.
std::optional<qint64> rowPersonId(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The round trip through an integer tells whole numbers from fractions: 12.0 comes back
        // equal and gives 12, while 12.5 comes back as 12 and is refused.
        if (number == double(qint64(number)))
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // The whole trimmed text has to be a number: " 17 " gives 17, "17a" gives no id.
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

} // namespace

QString initials(const QString &firstName, const QString &lastName)
{
    QString out;
    if (!firstName.isEmpty())
        out.append(firstName.front());
    if (!lastName.isEmpty())
        out.append(lastName.front());
    return out.isEmpty() ? u"?"_s : out;
}

QList<Child> filterByName(const QList<Child> &children, const QString &search)
{
    if (search.isEmpty())
        return children;
    // Both sides are lower-cased, so case does not matter; the search text is converted once,
    // ahead of the loop.
    const QString needle = search.toLower();
    QList<Child> out;
    for (const Child &child : children) {
        if (child.fullName().toLower().contains(needle))
            out.append(child);
    }
    return out;
}

QList<QPair<QString, QList<Child>>> groupByClass(const QList<Child> &children)
{
    QList<QPair<QString, QList<Child>>> groups;
    for (const Child &child : children) {
        QString key = child.className.value_or(QString()).trimmed();
        if (key.isEmpty())
            key = kNoClass.toString();
        // The key is already trimmed, so "A" and "A " share a group. A class whose own name equals
        // kNoClass shares the group of the children without a class.
        auto group = std::find_if(groups.begin(), groups.end(), [&key](const auto &g) { return g.first == key; });
        if (group == groups.end())
            groups.append({key, {child}});
        else
            group->second.append(child);
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return groups;
}

QString allClassesChipLabel(const QList<DaycareClass> &classes)
{
    // Classes with 12 children, no count and 8 children give 20.
    qint64 total = 0;
    for (const DaycareClass &cls : classes)
        total += cls.childrenCount.value_or(0);
    return u"הכל ("_s + QString::number(total) + u")"_s;
}

QString classChipLabel(const DaycareClass &cls)
{
    // Without a children count the registered count is left out too. A count of 0 is still a count
    // and is shown as "(0)".
    if (!cls.childrenCount)
        return cls.name;
    QString counts = QString::number(*cls.childrenCount);
    if (cls.registeredChildrenCount)
        counts += u"/"_s + QString::number(*cls.registeredChildrenCount);
    return cls.name + u" ("_s + counts + u")"_s;
}

MarkPlan planMark(const QString &kind)
{
    if (kind == u"in"_s)
        return {false, {}, u"check_in"_s, u"present"_s};
    // The one kind whose sent and shown words differ: the report carries "not_coming" while the
    // card shows "absent".
    if (kind == u"absent"_s)
        return {true, u"not_coming"_s, {}, u"absent"_s};
    // These kinds use their own word both as the report's status and as the status shown
    // afterwards.
    if (kind == u"late"_s || kind == u"sick"_s || kind == u"vacation"_s)
        return {true, kind, {}, kind};
    // "out" and anything else: a departure mark.
    return {false, {}, u"check_out"_s, u"left"_s};
}

QString actionMessage(const QString &kind)
{
    static const QHash<QString, QString> kMessages{
        {u"in"_s, u"נוכחות נרשמה"_s},      {u"out"_s, u"יציאה נרשמה"_s},  {u"late"_s, u"מאחר/ת — נרשם"_s},
        {u"absent"_s, u"היעדרות נרשמה"_s}, {u"sick"_s, u"חולה — נרשם"_s}, {u"vacation"_s, u"חופשה — נרשם"_s},
    };
    // planMark treats an unknown kind as a departure, while here it gets a general word, so a new
    // kind needs an entry in both.
    return kMessages.value(kind, u"עודכן"_s);
}

bool isGpsFailureCode(const QString &code)
{
    return code == u"gps_required"_s || code == u"gps_out_of_range"_s || code == u"gps_disabled"_s
        || code == u"gps_timeout"_s;
}

QHash<qint64, QString> childStatuses(const QJsonObject &attendanceReply)
{
    QHash<qint64, QString> statuses;
    for (const QJsonObject &row : AttendanceEndpoints::parseAttendanceRows(attendanceReply)) {
        const QString type = safeString(row.value(u"person_type"_s)).value_or(u"child"_s);
        // The map is keyed by the person id alone, so a row of another person type with the same
        // number would overwrite the child's status if it were let through.
        if (type != u"child"_s)
            continue;
        const std::optional<qint64> id = rowPersonId(row.value(u"person_id"_s));
        if (!id)
            continue;
        // A row without a status is not dropped: the missing value goes to
        // childAttendanceStatusForUi, which decides what is shown.
        statuses.insert(*id, AttendanceEndpoints::childAttendanceStatusForUi(safeString(row.value(u"status"_s))));
    }
    return statuses;
}

QString staffPersonName(const std::optional<QJsonObject> &user)
{
    if (!user || !user->value(u"employee"_s).isObject())
        return u"עובד/ת"_s;
    const QJsonObject employee = user->value(u"employee"_s).toObject();
    // The trim takes off the joining space when one of the names is missing. With both missing the
    // result is empty, since the fallback word above stands for a missing map.
    return QString(safeString(employee.value(u"first_name"_s)).value_or(QString()) + u" "_s
                   + safeString(employee.value(u"last_name"_s)).value_or(QString()))
        .trimmed();
}

QString daycareNameOr(const std::optional<QString> &name)
{
    return name && !name->isEmpty() ? *name : u"מעון"_s;
}

QString errorTextWithoutKind(const QString &errorText)
{
    // The pattern takes the word ending in "Exception" with its colon and space, wherever it
    // occurs: "FormatException: bad date" becomes "bad date". A text without the colon and space
    // stays as it is.
    static const QRegularExpression kKind(u"\\b\\w*Exception: "_s);
    return QString(errorText).remove(kKind);
}

void OrderedSelection::toggle(qint64 id)
{
    // removeOne reports whether it found the id, so one call both tests and removes. An id chosen
    // again goes to the end: toggling 5 twice in [5, 7] gives [7], then [7, 5].
    if (!m_ids.removeOne(id))
        m_ids.append(id);
}

bool OrderedSelection::coversAll(const QList<qint64> &listed) const
{
    return m_ids.size() == listed.size();
}

void OrderedSelection::toggleAll(const QList<qint64> &listed)
{
    // A partial selection gives up its chosen order here: [7, 5] with 5, 6 and 7 listed becomes
    // [5, 6, 7].
    if (coversAll(listed))
        m_ids.clear();
    else
        m_ids = listed;
}

void OrderedSelection::remove(const QList<qint64> &ids)
{
    // Ids that are not chosen are passed over without effect.
    for (qint64 id : ids)
        m_ids.removeAll(id);
}

QString markedCountMessage(int count)
{
    return u"נוכחות נרשמה ל-"_s + QString::number(count) + u" ילדים"_s;
}

QString phoneFieldDisplay(bool canView, const std::optional<QString> &phone)
{
    if (!canView)
        return u"—"_s;
    // A number of spaces alone counts as none, the same test phoneSemanticsLabel and dialTarget
    // make.
    const QString number = phone.value_or(QString()).trimmed();
    return number.isEmpty() ? u"-"_s : number;
}

QString phoneSemanticsLabel(const QString &rowLabel, bool canView, const std::optional<QString> &phone, bool canCall)
{
    // Comes ahead of any look at the number, so the label does not reveal whether one is on
    // record.
    if (!canView)
        return rowLabel + u": מוסתר לפי הרשאות המעון"_s;
    const QString number = phone.value_or(QString()).trimmed();
    const QString suffix = canCall ? QString() : u" — לצפייה בלבד, אין הרשאה להתקשר מהאפליקציה"_s;
    if (number.isEmpty())
        return rowLabel + u": אין מספר רשום"_s + suffix;
    return rowLabel + u": "_s + number + suffix;
}

QString attendanceStatusHe(const QString &status)
{
    // The marks the backend stores for the day: "arrived" is in and "left" out.
    const QString word = status.trimmed().toLower();
    if (word == u"in"_s || word == u"present"_s || word == u"arrived"_s)
        return u"נוכח/ת"_s;
    // Absence and departure share one text, so the two can't be told apart from the result.
    if (word == u"out"_s || word == u"absent"_s || word == u"left"_s)
        return u"אינו/אינה במעון"_s;
    if (word == u"not_marked"_s || word.isEmpty())
        return u"לא סומן היום"_s;
    if (word == u"late"_s)
        return u"מאחר/ת"_s;
    if (word == u"sick"_s)
        return u"חולה"_s;
    if (word == u"vacation"_s)
        return u"בחופשה"_s;
    if (word == u"not_coming"_s)
        return u"לא מגיע/ה היום"_s;
    // Returns the value as it came in, not the trimmed, lower-cased copy used for the comparisons.
    return status;
}

QString genderHe(const std::optional<QString> &gender)
{
    const QString text = gender.value_or(QString()).trimmed();
    if (text.isEmpty())
        return u"-"_s;
    const QString word = text.toLower();
    if (word == u"male"_s || word == u"m"_s || word == u"זכר"_s)
        return u"זכר"_s;
    if (word == u"female"_s || word == u"f"_s || word == u"נקבה"_s)
        return u"נקבה"_s;
    // An unknown value keeps its own letter case but loses its outer spaces.
    return text;
}

DialTarget dialTarget(const std::optional<QString> &phone)
{
    // Returning here for a missing phone is what lets the code below read the optional directly.
    if (phone.value_or(QString()).trimmed().isEmpty())
        return {{}, u"לא רשום מספר טלפון."_s};
    // Spaces, dashes, brackets and letters go, digits and "+" stay: "03-555 12" becomes "0355512".
    // A text such as "none" ends up empty and gets the second message, not the one for a missing
    // number.
    static const QRegularExpression kNotDialled(u"[^\\d+]+"_s);
    const QString number = QString(*phone).remove(kNotDialled);
    if (number.isEmpty())
        return {{}, u"מספר הטלפון אינו תקין."_s};
    return {number, std::nullopt};
}

} // namespace nuvela::staff_children
