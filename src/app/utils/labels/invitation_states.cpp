/*
 * Translates an invitation's state through a fixed table by exact comparison, so a state in other
 * capitals or with blanks around it is returned untranslated.
 */
#include "utils/labels/invitation_states.h"

#include "utils/labels/label_table.h"

namespace nuvela {

namespace {

constexpr LabelRow kStates[] = {
    {u"pending_invitee", u"ממתין לתגובה"},
    {u"pending_both", u"ממתין לשני הצדדים"},
    {u"accepted", u"אושר"},
    {u"rejected", u"נדחה"},
    {u"cancelled", u"בוטל"},
    {u"conflict", u"קונפליקט"},
    {u"expired", u"פג תוקף"},
};

} // namespace

QString invitationStatusLabel(const QString &status)
{
    return lookupLabel(kStates, status).value_or(status);
}

} // namespace nuvela
