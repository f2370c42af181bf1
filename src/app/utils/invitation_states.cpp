/*
 * Turns an invitation's status code into its Hebrew label by exact, case-sensitive comparison; a
 * code without a label here, or an empty one, comes back unchanged, so a new status shows raw
 * until added.
 */
#include "utils/invitation_states.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString invitationStatusLabel(const QString &status)
{
    if (status == u"pending_invitee")
        return u"ממתין לתגובה"_s;
    if (status == u"pending_both")
        return u"ממתין לשני הצדדים"_s;
    if (status == u"accepted")
        return u"אושר"_s;
    if (status == u"rejected")
        return u"נדחה"_s;
    if (status == u"cancelled")
        return u"בוטל"_s;
    if (status == u"conflict")
        return u"קונפליקט"_s;
    if (status == u"expired")
        return u"פג תוקף"_s;
    return status;
}

} // namespace nuvela
