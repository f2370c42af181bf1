#pragma once

// The sign-out confirmation that the staff and the parents' homes show.

#include <QCoro/QCoroTask>

class QWidget;

namespace nuvela {

// "התנתקות": on "התנתק" the sign-out starts without waiting for it.
QCoro::Task<> confirmLogout(QWidget *context);

} // namespace nuvela
