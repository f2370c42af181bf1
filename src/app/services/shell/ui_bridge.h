#pragma once

// What services without a screen of their own may ask of the window: a
// snack bar, or a page opened by its route name. The window layer installs
// the implementation once the navigator and the messenger exist; before
// that (and in tests without a window) `instance()` is null and the
// helpers below do nothing.

#include <QString>
#include <QVariantMap>

#include <chrono>

namespace nuvela {

enum class SnackKind {
    info, // neutral dark bar
    success, // green
    failure, // red
    warning, // amber: done only in part
    declined, // orange: a request turned down as asked (a rejected document)
    destructive, // dark red: a destructive action failed (a deletion)
    paleSuccess, // pale green with dark text
    paleFailure, // pale red with dark text
    accent, // the screens' blue-grey accent
};

class UiBridge {
public:
    static constexpr std::chrono::milliseconds kSnackDuration{4000};

    virtual ~UiBridge() = default;

    // Shows a snack bar at the bottom of the window (after the one shown
    // now, if any); false when there is no window to show it in.
    virtual bool showSnackBar(const QString &text, SnackKind kind = SnackKind::info,
                              std::chrono::milliseconds duration = kSnackDuration) = 0;
    // Closes the snack bar shown now (and lets the next one in).
    virtual void removeCurrentSnackBar() = 0;

    // Whether the window's navigator exists yet.
    virtual bool hasNavigator() const = 0;
    // Opens the page registered under `routeName` on top, without waiting
    // for it to close; false without a navigator or when no page of that
    // name is registered.
    virtual bool pushNamed(const QString &routeName, const QVariantMap &arguments = {}) = 0;
    // Closes every page above the first one (the home); false without a
    // navigator.
    virtual bool popToFirst() = 0;

    // The window's bridge, or null when there is no window yet.
    static UiBridge *instance();
    // Installs the window's bridge; nullptr removes it. The caller keeps
    // ownership.
    static void setInstance(UiBridge *bridge);

    // Shorthands that do nothing without a window.
    static bool snack(const QString &text, SnackKind kind = SnackKind::info);
    static bool snack(const QString &text, SnackKind kind, std::chrono::milliseconds duration);
    static bool replaceSnack(const QString &text, SnackKind kind = SnackKind::info);
};

} // namespace nuvela
