#pragma once

// The window's one navigator and one snack-bar messenger, reachable from
// anywhere in the UI layer. Services without widgets use UiBridge
// (services/ui_bridge.h) instead, which these keys stand behind.

#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace nuvela {

// Points at the one live instance; currentState() is null until the
// window has attached it and after it is gone.
template <typename T>
class GlobalKey {
public:
    T *currentState() const { return m_target.data(); }
    void attach(T *target) { m_target = target; }
    void detach(T *target)
    {
        if (m_target == target)
            m_target = nullptr;
    }

private:
    QPointer<T> m_target;
};

GlobalKey<Navigator> &nuvelaNavigatorKey();
GlobalKey<SnackBarMessenger> &nuvelaMessengerKey();

// Puts the window's navigator and messenger behind the global keys, lets
// services reach them through UiBridge, writes every page change into the
// client log (navigation breadcrumbs, current screen) and tells the client
// log the window's size. The root calls this once it has built both.
void attachWindowServices(QWidget *window, Navigator *navigator, SnackBarMessenger *messenger);

} // namespace nuvela
