#pragma once

// What a tapped notification or a pressed quick action leads to: a quick
// action is answered to the backend at once (nothing opens); a tap opens
// the screen that fits the notification (a message's detail with its reply
// buttons, the missing-item reports, the messages of the user's role, the
// pending invitations). `router` is the role router that installed the
// handler; nothing happens once it is gone. Nothing here is waited for and
// no failure reaches the user.

#include "services/shell/notification_payload.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace nuvela {

void onPushData(QWidget *router, const QVariantMap &payload);

// Opens the pending invitations after the next frame (and tries once more
// 700 ms later if it could not); remembers them for the next sign-in while
// signed out.
void navigateToPendingInvitations();

} // namespace nuvela
