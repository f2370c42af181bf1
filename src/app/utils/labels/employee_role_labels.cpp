/*
 * Turns a staff role key from JSON into Hebrew text by trimming it and looking up its lower-cased
 * form in a fixed table.
 */
#include "utils/labels/employee_role_labels.h"

#include "utils/json_readers.h"
#include "utils/labels/label_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const LabelRow kRoles[] = {
    {u"manager", u"מנהל/ת"},
    {u"teacher", u"גננת"},
    {u"assistant", u"סייעת"},
    {u"caregiver", u"מטפל/ת / מחנך/ת"},
    {u"educator", u"מטפל/ת / מחנך/ת"},
    {u"cleaner", u"עובד/ת נקיון"},
    {u"cook", u"טבח/ית"},
    {u"guard", u"שומר/ת"},
    {u"other", u"אחר"},
};

} // namespace

QString employeeRoleLabel(const QJsonValue &role)
{
    const QString text = safeString(role).value_or(QString()).trimmed();
    if (text.isEmpty())
        return u"—"_s;
    // The keys are lower case and compared exactly, so "Manager" finds its row, while an unknown
    // "Nurse" comes back as "Nurse".
    return lookupLabel(kRoles, text.toLower()).value_or(text);
}

} // namespace nuvela
