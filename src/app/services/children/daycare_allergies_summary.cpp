/*
 * Groups children under the allergies their records name, for display as counted chips. summarize
 * passes once over the children, takes labels from the codes and then from the free text, and
 * hands them to addToLabel, which finds the group or opens a new one. Sorting waits until all
 * groups are filled, and chipText formats one finished group.
 */
#include "services/children/daycare_allergies_summary.h"

#include "utils/labels/allergy_catalogue.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::allergy_summary {

namespace {

void addToLabel(QList<Label> &labels, const QString &label, const Child &child)
{
    auto entry = std::find_if(labels.begin(), labels.end(), [&label](const Label &l) { return l.label == label; });
    if (entry == labels.end()) {
        labels.append({label, {child}});
        return;
    }
    // A code's catalogue label can come up again in the same child's free text, so the id check
    // keeps the count at one.
    const bool listed = std::any_of(entry->children.cbegin(), entry->children.cend(),
                                    [&child](const Child &c) { return c.id == child.id; });
    if (!listed)
        entry->children.append(child);
}

} // namespace

QList<Label> summarize(const QList<Child> &children)
{
    static const QRegularExpression kSeparator(u"[,;]\\s*"_s);
    QList<Label> labels;
    for (const Child &child : children) {
        if (!child.isAllergic)
            continue;
        const QStringList codes = nuvelaParseAllergyCodes(child.allergiesJson);
        for (const QString &code : codes) {
            // Trimmed like the free-text pieces, because addToLabel matches labels exactly,
            // including letter case.
            const QString label = lookupLabel(allergyCatalog(), code).value_or(code).trimmed();
            if (!label.isEmpty())
                addToLabel(labels, label, child);
        }
        const QString freeText = child.allergies.value_or(QString()).trimmed();
        if (!freeText.isEmpty()) {
            // "milk, ;eggs" splits into "milk", "" and "eggs"; the empty piece is dropped below.
            for (const QString &piece : freeText.split(kSeparator)) {
                const QString label = piece.trimmed();
                if (!label.isEmpty())
                    addToLabel(labels, label, child);
            }
        }
        if (codes.isEmpty() && freeText.isEmpty())
            addToLabel(labels, kUnspecified.toString(), child);
    }
    for (Label &label : labels) {
        // Children with equal full names keep their input order.
        std::stable_sort(label.children.begin(), label.children.end(),
                         [](const Child &a, const Child &b) { return a.fullName() < b.fullName(); });
    }
    // Labels are unique by now, so there are no ties to keep in order.
    std::sort(labels.begin(), labels.end(), [](const Label &a, const Label &b) { return a.label < b.label; });
    return labels;
}

QString chipText(const Label &label)
{
    return label.label + u" ("_s + QString::number(label.children.size()) + u")"_s;
}

} // namespace nuvela::allergy_summary
