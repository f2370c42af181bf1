/*
 * Chooses the label of a leave request: a standard phrase at the start of the reason takes
 * precedence over the leave type, which is compared with four known keys.
 */
#include "utils/leave_types.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString leaveTypeLabel(const QString &leaveType, const QString &reason)
{
    // Static, so the list is built on the first call only.
    static const QStringList phrases{u"אירוע משפחתי"_s, u"נסיעה לחו\"ל"_s, u"בדיקות רפואיות"_s,
                                     u"מחלה"_s, u"אחר"_s};
    const QString trimmedReason = reason.trimmed();
    if (!trimmedReason.isEmpty()) {
        for (const QString &phrase : phrases) {
            // A phrase further inside the reason doesn't count; the leave type decides then.
            if (trimmedReason.startsWith(phrase))
                return phrase;
        }
    }
    const QString type = leaveType.trimmed().toLower();
    if (type.isEmpty())
        return u"—"_s;
    if (type == u"personal")
        return u"אישי"_s;
    if (type == u"vacation")
        return u"חופשה"_s;
    if (type == u"sick")
        return u"מחלה"_s;
    if (type == u"other")
        return u"אחר"_s;
    // What remains is the normalised type, so "Unpaid" is shown as "unpaid".
    return type;
}

} // namespace nuvela
