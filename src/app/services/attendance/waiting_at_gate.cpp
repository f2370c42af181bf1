/*
 * Reads one gate entry into display-ready fields, with wrong or missing values falling back to
 * empty texts, false or no id.
 */
#include "services/attendance/waiting_at_gate.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::gate {

namespace {

QString text(const QJsonObject &entry, const QString &key)
{
    return safeString(entry.value(key)).value_or(QString());
}

} // namespace

WaitingChild WaitingChild::fromJson(const QJsonObject &entry)
{
    WaitingChild child;
    const QJsonValue id = entry.value(u"child_id"_s);
    // toInteger() gives 0 for a fraction, so 12.5 is unequal and leaves no id, while 12.0 gives
    // 12. Without isDouble() a missing id would compare 0 with 0 and become child 0.
    if (id.isDouble() && id.toDouble() == double(id.toInteger()))
        child.childId = id.toInteger();
    child.name = QString(text(entry, u"first_name"_s) + u" "_s + text(entry, u"last_name"_s)).trimmed();
    child.className = text(entry, u"class_name"_s);
    if (!child.className.isEmpty())
        child.classLine = child.className.startsWith(u"כיתת "_s) ? child.className : u"כיתת "_s + child.className;
    child.arrivedAt = text(entry, u"arrived_at"_s);
    child.photoUrl = text(entry, u"photo_url"_s);
    // Compared as a JSON value, so 1 or "true" does not set the flag.
    child.requiresMedicalClearance = entry.value(u"requires_medical_clearance"_s) == QJsonValue(true);
    child.beingReceived = text(entry, u"status"_s) == u"being_received"_s;
    const QString acknowledgedBy = text(entry, u"acknowledged_by_name"_s).trimmed();
    // A name of blanks only was trimmed to empty and gets the general wording too.
    child.onTheWayText =
        acknowledgedBy.isEmpty() ? u"מטפל/ת בדרך לקבל את הילד/ה"_s : acknowledgedBy + u" בדרך לקבל את הילד/ה"_s;
    return child;
}

} // namespace nuvela::gate
