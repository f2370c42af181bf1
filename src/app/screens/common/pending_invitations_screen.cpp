#include "screens/common/pending_invitations_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PendingInvitationsScreen::PendingInvitationsScreen(QWidget *parent) : PlaceholderPage(u"הזמנות ממתינות"_s, parent)
{
    setObjectName(u"PendingInvitationsScreen"_s);
}

} // namespace nuvela

#include "moc_pending_invitations_screen.cpp"
