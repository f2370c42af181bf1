#pragma once

// The in-window form of a desktop notification: a floating snack bar with
// the title in bold on one line and the body on at most two. The window
// installs the presenter; without it the title and the body go to the
// window's bridge as one text (UiBridge), and without a bridge nothing
// shows.

#include <QString>

#include <chrono>
#include <functional>

namespace nuvela {

class NotificationSnack {
public:
    using Presenter = std::function<bool(const QString &title, const QString &body, std::chrono::milliseconds)>;

    static void setPresenter(Presenter presenter);
    // Whether a bar was queued.
    static bool show(const QString &title, const QString &body, std::chrono::milliseconds duration);
};

} // namespace nuvela
