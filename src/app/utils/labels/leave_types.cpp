/*
 * Labels a leave request from its free-text reason if that starts with a standard phrase, and
 * otherwise from its type through a table.
 */
#include "utils/labels/leave_types.h"

#include "utils/labels/label_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Reasons that begin with one of these are labelled with it, in this order.
constexpr QStringView kLeaveReasonPhrases[] = {u"אירוע משפחתי", u"נסיעה לחו\"ל", u"בדיקות רפואיות", u"מחלה", u"אחר"};

constexpr LabelRow kLeaveTypes[] = {
    {u"personal", u"אישי"},
    {u"vacation", u"חופשה"},
    {u"sick", u"מחלה"},
    {u"other", u"אחר"},
};

} // namespace

QString leaveTypeLabel(const QString &leaveType, const QString &reason)
{
    const QString trimmedReason = reason.trimmed();
    if (!trimmedReason.isEmpty()) {
        for (QStringView phrase : kLeaveReasonPhrases) {
            // Only the phrase is returned, so text after it is dropped: "מחלה קשה" gives "מחלה",
            // even if the leave type is "vacation".
            if (trimmedReason.startsWith(phrase))
                return phrase.toString();
        }
    }
    const QString type = leaveType.trimmed().toLower();
    if (type.isEmpty())
        return u"—"_s;
    // An unknown type comes back trimmed and in lower case: " Unpaid " gives "unpaid".
    return lookupLabel(kLeaveTypes, type).value_or(type);
}

} // namespace nuvela
