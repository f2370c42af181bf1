#pragma once

// What a tapped notification or a pressed quick action leads to: a quick
// action is answered to the backend at once; a tap opens the screen that
// fits the notification. `router` is the role router that installed the
// handler; nothing happens once it is gone.

#include <QVariantMap>

class QWidget;

namespace nuvela {

void onPushData(QWidget *router, const QVariantMap &payload);

} // namespace nuvela
