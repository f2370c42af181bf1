/*
 * Turns stored status and pay keys into Hebrew labels, each public function looking its key up in
 * its own table through one shared helper.
 */
#include "documents/export_labels.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::labels {

namespace {

QString labelOf(const QHash<QString, QString> &table, const QString &key)
{
    // The lookup ignores case and outer spaces, so " Sick " finds "sick"; table keys must
    // therefore be lower case and trimmed. The fallback is the key exactly as passed in.
    return table.value(key.trimmed().toLower(), key);
}

} // namespace

QString attendanceStatus(const QString &key)
{
    // Built on the first call and then reused. Two keys may share a label, so a label can't be
    // turned back into its key.
    static const QHash<QString, QString> table{
        {u"arrived"_s, u"הגיע/ה"_s},
        {u"present"_s, u"הגיע/ה"_s},
        {u"late"_s, u"מאחר/ת"_s},
        {u"not_coming"_s, u"לא מגיע/ה"_s},
        {u"absent"_s, u"לא מגיע/ה"_s},
        {u"sick"_s, u"חולה"_s},
        {u"vacation"_s, u"חופשה"_s},
        {u"left"_s, u"יצא/ה"_s},
        {u"waiting_at_gate"_s, u"מחכה בשער"_s},
        {u"being_received"_s, u"מטפל/ת בדרך לקבל"_s},
        {u"unmarked"_s, u"לא סומן"_s},
        {u"not_marked"_s, u"לא סומן"_s},
    };
    return labelOf(table, key);
}

QString childStatus(const QString &key)
{
    static const QHash<QString, QString> table{
        {u"active"_s, u"פעיל"_s},
        {u"registered"_s, u"נרשם (טרם כניסה)"_s},
        {u"inactive"_s, u"לא פעיל"_s},
        {u"graduated"_s, u"סיים/ה"_s},
    };
    return labelOf(table, key);
}

QString salaryType(const QString &key)
{
    static const QHash<QString, QString> table{
        {u"hourly"_s, u"שעתי"_s},
        {u"monthly"_s, u"חודשי (גלובלי)"_s},
    };
    return labelOf(table, key);
}

} // namespace nuvela::backend::labels
