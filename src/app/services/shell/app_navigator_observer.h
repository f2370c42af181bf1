#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace nuvela {

// What the navigation log knows of one page on the navigator.
struct RouteInfo {
    QString name; // the page's route name; may be empty
    QString typeName; // the page's kind, used when it has no name
    QVariant arguments; // invalid when the page was opened without any
    bool isPopup = false; // dialogs, menus and sheets
};

// Told of every change of the navigator's stack. Routes may be null.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const RouteInfo *route, const RouteInfo *previous) = 0;
    virtual void didPop(const RouteInfo *route, const RouteInfo *previous) = 0;
    virtual void didReplace(const RouteInfo *newRoute, const RouteInfo *oldRoute) = 0;
    virtual void didRemove(const RouteInfo *route, const RouteInfo *previous) = 0;
};

// Writes each page change as a "nav" breadcrumb of the client log and keeps
// the client log's current screen. Argument values under keys that look
// secret (password, token, secret, pin, otp) are logged as "[REDACTED]".
class AppNavigatorObserver : public NavigatorObserver {
public:
    void didPush(const RouteInfo *route, const RouteInfo *previous) override;
    void didPop(const RouteInfo *route, const RouteInfo *previous) override;
    void didReplace(const RouteInfo *newRoute, const RouteInfo *oldRoute) override;
    void didRemove(const RouteInfo *route, const RouteInfo *previous) override;

    // The route's name, else its kind; empty without a route.
    static QString routeName(const RouteInfo *route);
    // The name that becomes the current screen: none for pop-ups.
    static std::optional<QString> screenNameForContext(const RouteInfo *route);
    // The route's arguments made safe for the log; invalid without any.
    static QVariant safeArgs(const RouteInfo *route);
};

} // namespace nuvela
