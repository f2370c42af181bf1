/*
 * Reads the missing-item lists out of backend replies, shapes them for display and holds the rules
 * of a report while it is composed. The three list readers share one template, which tells an
 * absent list from a malformed one. A ReportDraft gathers entries through addTemplate and
 * addCustom; nothing in it runs refusal() on its own, so a caller has to ask before using
 * channels() and itemsJson() for a send. Display helpers replace missing or unknown values with a
 * general text or an empty one.
 */
#include "services/missing_items/missing_items_rules.h"

#include "utils/errors.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::missing_items {

namespace {

// Record needs a static fromJson taking a JSON object. The key is added to the exception text so
// that the failing list can be told from the other two.
template <typename Record>
QList<Record> recordsOf(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // An absent or null list is a normal empty result; only a value of another type is treated as
    // a broken reply.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw AppException(u"רשימה לא תקינה בתשובת השרת: "_s + key);
    QList<Record> out;
    for (const QJsonValue &element : value.toArray())
        if (element.isObject())
            out.append(Record::fromJson(element.toObject()));
    return out;
}

} // namespace

QList<MissingItemReport> reportsOf(const QJsonObject &reply)
{
    return recordsOf<MissingItemReport>(reply, u"reports"_s);
}

QList<MissingItemTemplate> templatesOf(const QJsonObject &reply)
{
    return recordsOf<MissingItemTemplate>(reply, u"templates"_s);
}

QList<MissingItemRecurring> recurringOf(const QJsonObject &reply)
{
    return recordsOf<MissingItemRecurring>(reply, u"recurring"_s);
}

QString reportsTabTitle(const QList<MissingItemReport> &reports)
{
    const qsizetype open =
        std::count_if(reports.begin(), reports.end(), [](const MissingItemReport &report) { return report.isOpen(); });
    return open > 0 ? u"דיווחים (%1)"_s.arg(open) : u"דיווחים"_s;
}

QList<TemplateGroup> templateGroups(const QList<MissingItemTemplate> &templates)
{
    QList<TemplateGroup> groups;
    for (const MissingItemTemplate &item : templates) {
        // An absent category and an empty one share the fallback name, and so join templates whose
        // category is literally that text.
        const QString category = item.category && !item.category->isEmpty() ? *item.category : u"אחר"_s;
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&category](const TemplateGroup &group) { return group.category == category; });
        if (found == groups.end()) {
            groups.append({category, {}});
            // Appending may move the list's storage and invalidate iterators, so `found` is taken
            // again and points at the new last group. Categories A, B, A thus give A with two
            // templates, then B with one.
            found = std::prev(groups.end());
        }
        found->templates.append(item);
    }
    return groups;
}

void ReportDraft::addTemplate(const MissingItemTemplate &item)
{
    // Key and label must both match for an item to count as a duplicate, so one key may appear
    // under several labels. The const view keeps the loop from detaching the shared list.
    for (const MissingItemEntry &entry : std::as_const(items))
        if (entry.key == item.key && entry.label == item.label)
            return;
    MissingItemEntry entry;
    entry.key = item.key;
    entry.label = item.label;
    items.append(entry);
}

bool ReportDraft::addCustom(const QString &text)
{
    const QString label = text.trimmed();
    if (label.isEmpty())
        return false;
    MissingItemEntry entry;
    // Typed entries all share this key and only the label tells them apart. No duplicate check is
    // made, so the same text entered twice gives two entries.
    entry.key = u"free"_s;
    entry.label = label;
    items.append(entry);
    return true;
}

void ReportDraft::removeAt(qsizetype index)
{
    // An index out of range is ignored, because QList::removeAt requires a valid one.
    if (index >= 0 && index < items.size())
        items.removeAt(index);
}

std::optional<QString> ReportDraft::refusal() const
{
    // The order decides which message is shown when several checks fail. The class and child
    // checks follow `wholeClass` just as sentClassId and sentChildId do, so an id left over from
    // the other mode does not satisfy them.
    if (items.isEmpty())
        return u"יש לבחור לפחות פריט אחד"_s;
    if (wholeClass && !classId)
        return u"דיווח לכיתה דורש בחירת כיתה"_s;
    if (!wholeClass && !childId)
        return u"יש לבחור ילד/ה"_s;
    return std::nullopt;
}

QStringList ReportDraft::channels() const
{
    // The in-app channel has no switch, so the list is never empty.
    QStringList out{u"inapp"_s};
    if (sendPush)
        out.append(u"push"_s);
    if (sendEmail)
        out.append(u"email"_s);
    if (sendWhatsapp)
        out.append(u"whatsapp"_s);
    return out;
}

QList<QJsonObject> ReportDraft::itemsJson() const
{
    QList<QJsonObject> out;
    for (const MissingItemEntry &entry : items)
        out.append(entry.toJson());
    return out;
}

QString ReportDraft::scheduleTime() const
{
    // Seconds held in `recurringTime` are dropped and written as zero: 07:00 gives "07:00:00", and
    // recurringSubtitle cuts a time of this form back to "07:00".
    return recurringTime.toString(u"HH:mm"_s) + u":00"_s;
}

std::optional<QString> notesValue(const QString &text)
{
    // The text is not trimmed, so notes made only of spaces are kept.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QList<Child> childrenOfClass(const QList<Child> &children, std::optional<qint64> classId)
{
    QList<Child> out;
    for (const Child &child : children) {
        // An id of zero or below counts as no class, the same as an absent one.
        const bool noClass = !child.classId || *child.classId <= 0;
        // With class 3 asked for, only children holding exactly 3 match; with none asked for,
        // those with no id, 0 or -1 do.
        if (classId ? (child.classId && *child.classId == *classId) : noClass)
            out.append(child);
    }
    return out;
}

std::optional<Child> nextChild(const QList<Child> &classChildren, std::optional<qint64> childId)
{
    if (!childId)
        return std::nullopt;
    for (qsizetype i = 0; i < classChildren.size(); ++i)
        if (classChildren.at(i).id == *childId)
            return i + 1 < classChildren.size() ? std::optional<Child>(classChildren.at(i + 1)) : std::nullopt;
    return std::nullopt;
}

Badge statusBadge(const QString &status)
{
    if (status == u"acknowledged")
        return {u"ההורה אישר"_s, 0xFFA8C5E8};
    if (status == u"closed")
        return {u"סגור"_s, 0xFFF5D89A};
    // Any status other than the two above is shown as open, including an empty or unknown one.
    return {u"פתוח"_s, 0xFFF5D89A};
}

QString reportTitle(const MissingItemReport &report)
{
    // The name wins even when a class is also set; an empty name is treated like a missing one.
    if (report.childName && !report.childName->isEmpty())
        return *report.childName;
    if (report.classId)
        return u"כיתה"_s;
    return QString();
}

QString reminderCounter(const MissingItemReport &report)
{
    return report.reminderCount > 0 ? u"🔁 "_s + QString::number(report.reminderCount) : QString();
}

QString dayName(std::optional<qint64> day)
{
    static const QStringList kDays{u"יום ראשון"_s, u"יום שני"_s,  u"יום שלישי"_s, u"יום רביעי"_s,
                                   u"יום חמישי"_s, u"יום שישי"_s, u"יום שבת"_s};
    // The range check also guards the list access below, where 0 is Sunday and 6 is Saturday.
    if (!day || *day < 0 || *day > 6)
        return u"כל יום"_s;
    return kDays.at(*day);
}

QString recurringTitle(const MissingItemRecurring &reminder)
{
    QStringList labels;
    for (const MissingItemEntry &entry : reminder.items)
        labels.append(entry.displayLabel());
    return labels.join(u", "_s);
}

QString recurringSubtitle(const MissingItemRecurring &reminder)
{
    QString text = dayName(reminder.dayOfWeek) + u" · "_s + reminder.scheduleTime.left(5);
    if (reminder.lastFiredAt)
        text += u" · הופעל לאחרונה"_s;
    return text;
}

} // namespace nuvela::missing_items
