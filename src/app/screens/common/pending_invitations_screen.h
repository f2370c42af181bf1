#pragma once

// The invitations waiting for the signed-in user (to a daycare's staff or
// as a parent). This build shows the titled page; the list and the answers
// come with the invitations screens.

#include "widgets/placeholder_page.h"

namespace nuvela {

class PendingInvitationsScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit PendingInvitationsScreen(QWidget *parent = nullptr);
};

} // namespace nuvela
