#pragma once

// Desktop notifications outside the window. The real one speaks the
// freedesktop notification protocol on the session's D-Bus; tests install
// a recording one. A notification that could not be shown answers false,
// so the caller can fall back to the window's own snack bar.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace nuvela {

struct DesktopNotification {
    // Notifications with the same tag replace each other.
    QString tag;
    QString title; // plain text
    QString body; // plain text; may be empty
    // Buttons on the notification: (key, label) pairs, in order.
    QList<QPair<QString, QString>> actions;
    // A message someone wrote (a chat or an inbox message), as opposed to an
    // alert or a reminder: the desktop files it as a received message.
    bool isMessage = false;
};

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Whether the notification was shown.
    virtual QCoro::Task<bool> show(DesktopNotification notification) = 0;

    static DesktopNotifier &instance();
    // Installs a replacement (tests); nullptr restores the desktop's one.
    // The caller keeps ownership.
    static void setInstance(DesktopNotifier *notifier);

    // Called when the person clicks one of the program's notifications
    // (its body, not one of its buttons): the window is to come forward.
    // `activationToken` is the token the notification server handed over
    // for that click (empty when it gave none).
    using ActivationHandler = std::function<void(const QString &activationToken)>;
    static void setActivationHandler(ActivationHandler handler);

    // The sender's name the desktop shows beside the notifications (a
    // setting of the build).
    static QString applicationId();
    // The desktop entry (and the theme icon) the notifications belong to.
    static QString desktopEntry();
    // `text` with the characters of the notification markup (&, <, >, ")
    // escaped, so a server that reads the body as markup shows it as written.
    static QString escapedBody(const QString &text);

protected:
    static void activate(const QString &activationToken);
};

} // namespace nuvela
