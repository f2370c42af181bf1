#pragma once

// Opening another of the signed-in person's roles: the session swaps to
// the linked identity (from the primary one: a linked role active now is
// ended first), that role's home opens as a page in the borrowed-session
// frame, and once the page is closed the primary identity is back.
// A swap that cannot be made opens nothing. A failure to open the page
// reaches the caller after the primary identity is back.

#include <QCoro/QCoroTask>

class QWidget;

namespace nuvela {

// `context`: the calling screen (its navigator and session).
QCoro::Task<> openLinkedParentMode(QWidget *context);
// The staff home on its first tab, with its way back to the owner's view.
QCoro::Task<> openLinkedEmployeeMode(QWidget *context);
QCoro::Task<> openLinkedOwnerMode(QWidget *context);

} // namespace nuvela
