#pragma once

// Brings the program's window forward: out of the minimised state, above
// the other windows and with the keyboard focus. Used when the person asks
// for the window from outside it (a link opened elsewhere, a click on one
// of the program's desktop notifications); nothing inside the window
// changes.

#include <QString>

class QWidget;

namespace nuvela {

// `window` may be any widget of the window. `activationToken` is the token
// a notification server or launcher handed over for this request (empty
// when there is none); a Wayland compositor asks for it before it lets a
// window take the focus.
void bringWindowForward(QWidget *window, const QString &activationToken = {});

// Makes a click on one of the program's desktop notifications bring the
// window of `anyWidget` forward, for as long as that window lives.
void installNotificationActivation(QWidget *anyWidget);

} // namespace nuvela
