#pragma once

// A new phone number takes the one-time code the backend sent to it: the
// profile screens ask for it here and save again with it.

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace nuvela {

// Whether the failure is the backend's answer that the new phone waits
// for its code (409 `phone_verification_required`).
bool isPhoneVerificationRequired(const std::exception_ptr &failure);

// "אימות מספר טלפון": the code sent to `phone`, as its digits, or none
// for "ביטול" (an empty field keeps the dialog open).
QCoro::Task<std::optional<QString>> askPhoneCode(QWidget *context, QString phone);

} // namespace nuvela
