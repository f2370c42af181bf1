#include "widgets/platform/window_activation.h"

#include "services/platform/desktop_notifier.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

void bringWindowForward(QWidget *window, const QString &activationToken)
{
    if (!window)
        return;
    QWidget *top = window->window();
    // The Wayland platform reads the token of the next activation from the
    // environment, as a launcher hands it to a program it starts.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == u"wayland"_s)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (top->isMinimized())
        top->showNormal();
    else if (!top->isVisible())
        top->show();
    top->raise();
    top->activateWindow();
    if (QWindow *handle = top->windowHandle())
        handle->requestActivate();
}

void installNotificationActivation(QWidget *anyWidget)
{
    QPointer<QWidget> target(anyWidget ? anyWidget->window() : nullptr);
    DesktopNotifier::setActivationHandler([target](const QString &token) {
        if (target)
            bringWindowForward(target, token);
    });
}

} // namespace nuvela
