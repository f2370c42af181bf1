#pragma once

// Asks the app lock's own proof (the app PIN, or the device's sign-in) right
// before a sensitive action: deleting a child or a staff member, recording
// a payment, exporting reports, a message to many, saving the daycare's
// settings or the membership details.
//
//   const bool allowed = co_await requireSensitiveAuth(this, u"ייצוא דוח כספי"_s);
//   if (!allowed || !self) co_return;
//
// The answer always comes: true lets the action go on, false means refused
// or cancelled. With no lock set, or with re-authentication switched off in
// the lock options, it is true at once.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace nuvela {

class AppLockProvider;

QCoro::Task<bool> requireSensitiveAuth(QWidget *context, QString reason);
// The same with the lock holder given (the root's by default).
QCoro::Task<bool> requireSensitiveAuth(QWidget *context, QString reason, AppLockProvider *lock);

// The dialog's limit of wrong PINs.
inline constexpr int kSensitiveAuthMaxAttempts = 3;

} // namespace nuvela
