/*
 * Ties services without widgets to the window's navigator and messenger. attachWindowServices
 * fills the two keys; the bridge and the notification presenter look them up on each call, so they
 * follow a replaced navigator and find null when there is none. A locale change takes its own
 * path, through one stored handler.
 */
#include "navigator_keys.h"

#include "services/push/notification_snack.h"
#include "services/shell/app_log_service.h"
#include "services/shell/app_navigator_observer.h"
#include "services/shell/ui_bridge.h"

#include <QWindow>

namespace nuvela {

namespace {

// The window's side of UiBridge: whatever the keys point at now.
class WindowUiBridge final : public UiBridge {
public:
    bool showSnackBar(const QString &text, SnackKind kind, std::chrono::milliseconds duration) override
    {
        SnackBarMessenger *messenger = nuvelaMessengerKey().currentState();
        if (!messenger)
            return false;
        messenger->showSnackBar(text, kind, duration);
        return true;
    }

    void removeCurrentSnackBar() override
    {
        if (SnackBarMessenger *messenger = nuvelaMessengerKey().currentState())
            messenger->removeCurrentSnackBar();
    }

    bool hasNavigator() const override { return nuvelaNavigatorKey().currentState() != nullptr; }

    bool pushNamed(const QString &routeName, const QVariantMap &arguments) override
    {
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        // False covers both a missing navigator and a push it turned down.
        return navigator && navigator->pushNamed(routeName, arguments);
    }

    bool popToFirst() override
    {
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        if (!navigator)
            return false;
        navigator->popUntilFirst();
        // True says only that a navigator was there, even if its first page was already on top.
        return true;
    }
};

} // namespace

GlobalKey<Navigator> &nuvelaNavigatorKey()
{
    static GlobalKey<Navigator> key;
    return key;
}

GlobalKey<SnackBarMessenger> &nuvelaMessengerKey()
{
    static GlobalKey<SnackBarMessenger> key;
    return key;
}

void attachWindowServices(QWidget *window, Navigator *navigator, SnackBarMessenger *messenger)
{
    // Static, because UiBridge keeps a pointer to it. It holds no state, so the repeated call
    // after a language change reuses it.
    static WindowUiBridge bridge;
    nuvelaNavigatorKey().attach(navigator);
    nuvelaMessengerKey().attach(messenger);
    UiBridge::setInstance(&bridge);
    NotificationSnack::setPresenter([](const QString &title, const QString &body, std::chrono::milliseconds duration) {
        SnackBarMessenger *messenger = nuvelaMessengerKey().currentState();
        if (!messenger)
            return false;
        messenger->showNotificationBar(title, body, duration);
        return true;
    });
    // Each call adds an observer, so pass a given navigator only once or its page changes are
    // logged twice.
    if (navigator)
        navigator->addObserver(std::make_shared<AppNavigatorObserver>());

    // The provider can outlive the window; the guarded pointer then turns null and no metrics are
    // given.
    QPointer<QWidget> weakWindow = window;
    AppLogService::setViewMetricsProvider([weakWindow]() -> std::optional<AppLogService::ViewMetrics> {
        if (!weakWindow)
            return std::nullopt;
        // Turns logical into device pixels: a width of 800 at ratio 1.5 is reported as 1200.
        const qreal ratio = weakWindow->devicePixelRatioF();
        return AppLogService::ViewMetrics{qRound(weakWindow->width() * ratio), qRound(weakWindow->height() * ratio),
                                          ratio};
    });
}

namespace {

std::function<void(const QLocale &)> &appLocaleHandler()
{
    static std::function<void(const QLocale &)> handler;
    return handler;
}

} // namespace

void setAppLocaleHandler(std::function<void(const QLocale &)> handler)
{
    // Replaces the earlier handler; an empty one clears it, as the root's destructor does.
    appLocaleHandler() = std::move(handler);
}

void changeAppLocale(const QLocale &locale)
{
    if (appLocaleHandler())
        appLocaleHandler()(locale);
}

} // namespace nuvela
