#pragma once

// The window's one navigator and one snack-bar messenger, reachable from
// anywhere in the UI layer. Services without widgets use UiBridge
// (services/shell/ui_bridge.h) instead, which these keys stand behind.

#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"

#include <QLocale>
#include <QPointer>

#include <functional>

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

// Changes the locale of the running root (the language selection): the
// root installs the handler while it lives; without one nothing happens.
void setAppLocaleHandler(std::function<void(const QLocale &)> handler);
void changeAppLocale(const QLocale &locale);

} // namespace nuvela
