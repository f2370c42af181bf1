/*
 * Keeps the state of a report being written and turns it into the entry that is sent. The setters
 * edit the selections, sendRefusal checks them, and entry combines title and content with the
 * rules for the given tab. adoptLoad supplies the lists that the staff choice and the children's
 * names are looked up in.
 */
#include "services/safety/emergency_report_draft.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::safety {

namespace {

template <typename T>
void setMember(QList<T> &set, const T &value, bool on)
{
    // Adding a value already present keeps its place, which matters because entry() sends the
    // first child: with 7 and 3 chosen, adding 7 again changes nothing, and removing it makes 3
    // the first.
    if (on && !set.contains(value))
        set.append(value);
    else if (!on)
        set.removeAll(value);
}

const QString kDayTime = u"dd/MM/yyyy HH:mm"_s;

} // namespace

EmergencyReportDraft::EmergencyReportDraft(const QDateTime &now) : occurredAt(now) { }

void EmergencyReportDraft::setSubtypeForTab(int tab, const QString &label)
{
    if (tab >= 0 && tab < kReportTabCount)
        selectedSubtypes[size_t(tab)] = label;
}

bool EmergencyReportDraft::ensureSubtypeForTab(int tab)
{
    const QList<ReportSubtype> &options = subtypeOptions(tab);
    // This also catches an index outside the table, before it is used on the array below.
    if (options.isEmpty())
        return false;
    std::optional<QString> &chosen = selectedSubtypes[size_t(tab)];
    if (!chosen)
        chosen = options.constFirst().label;
    return true;
}

void EmergencyReportDraft::setChildSelected(qint64 childId, bool selected)
{
    setMember(selectedChildIds, childId, selected);
}

void EmergencyReportDraft::setTarget(const QString &key, bool selected)
{
    setMember(notifyTargets, key, selected);
}

void EmergencyReportDraft::setChannel(const QString &key, bool selected)
{
    setMember(notifyChannels, key, selected);
}

std::optional<QString> EmergencyReportDraft::sendRefusal() const
{
    // Tests the resolved staff member, not the stored choice: a chosen id missing from the options
    // falls back to the first one, so this refuses only when no one can be offered.
    if (!shownEmployeeId())
        return u"נא לבחור עובד משויך לדיווח"_s;
    if (description.trimmed().isEmpty())
        return u"נא למלא תיאור"_s;
    if (!notifyTargets.isEmpty() && notifyChannels.isEmpty())
        return u"נבחרו נמענים — יש לסמן לפחות ערוץ אחד (פוש / מייל)"_s;
    return std::nullopt;
}

QString EmergencyReportDraft::title(int tab) const
{
    QString out = tabTitle(tab);
    const QString subtype = subtypeForTab(tab);
    if (!subtype.isEmpty())
        out += u" — "_s + subtype;
    const QString extra = titleExtra.trimmed();
    if (!extra.isEmpty())
        out += u" — "_s + extra;
    return out;
}

QString EmergencyReportDraft::content() const
{
    QString out = u"תאריך ושעה: "_s + occurredAt.toString(kDayTime) + u'\n';
    QStringList names;
    // Names follow the order of the loaded list, not of selection, and a selected id that is not
    // in that list adds no name.
    for (const Child &child : children)
        if (selectedChildIds.contains(child.id))
            names.append(child.fullName());
    if (!names.isEmpty())
        out += u"ילדים בתיק: "_s + names.join(u", "_s) + u'\n';
    if (const QString staff = staffInvolved.trimmed(); !staff.isEmpty())
        out += u"צוות מעורב: "_s + staff + u'\n';
    if (const QString actions = actionsTaken.trimmed(); !actions.isEmpty())
        out += u"פעולות שבוצעו: "_s + actions + u'\n';
    // The lines above end in a line break, so this one leaves an empty line before the
    // description.
    out += u'\n' + description.trimmed();
    return out;
}

IncidentEntry EmergencyReportDraft::entry(int tab) const
{
    IncidentEntry out;
    // The 0 is used only when no staff member can be offered, the case sendRefusal() reports.
    out.employeeId = shownEmployeeId().value_or(0);
    out.date = occurredAt.date().toString(u"yyyy-MM-dd"_s);
    out.time = occurredAt.time().toString(u"HH:mm:ss"_s);
    out.category = categoryForTab(tab);
    out.title = title(tab);
    out.content = content();
    out.severity = severity;
    // An entry carries a single child id; further selected children appear only by name in the
    // content.
    if (!selectedChildIds.isEmpty())
        out.childId = selectedChildIds.constFirst();
    if (!notifyTargets.isEmpty()) {
        out.notify = QJsonObject{{u"targets"_s, QJsonArray::fromStringList(notifyTargets)},
                                 {u"channels"_s, QJsonArray::fromStringList(notifyChannels)}};
    }
    return out;
}

void EmergencyReportDraft::adoptLoad(QList<Child> loadedChildren, QList<QJsonObject> loadedEmployees,
                                     QList<QJsonObject> reports)
{
    children = std::move(loadedChildren);
    employees = std::move(loadedEmployees);
    pastReports = std::move(reports);
    // Reads the members, as the parameters have been moved from. An earlier choice is kept even if
    // the new list lacks it; shownEmployeeId() then falls back.
    if (!reportingEmployeeId && !employees.isEmpty())
        reportingEmployeeId = employeeIdOf(employees.constFirst());
}

void EmergencyReportDraft::clearAfterSend(const QDateTime &now)
{
    description.clear();
    staffInvolved.clear();
    actionsTaken.clear();
    titleExtra.clear();
    selectedChildIds.clear();
    showTitleExtra = false;
    occurredAt = now;
}

} // namespace nuvela::safety
