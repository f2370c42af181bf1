#pragma once

// The home page of each role, as the role router shows it. Each home takes
// the shared state holders from AppScope::of(page) / AppScope::current().

class QWidget;

namespace nuvela {

// The owner, and a support administrator acting for a daycare.
QWidget *createOwnerHome(QWidget *parent);
// A staff member, in the ordinary form: first tab, no way back to the
// owner's view.
QWidget *createEmployeeHome(QWidget *parent);
// A staff member's home opened over the owner's (a manager's own clock):
// first tab, with its way back to the owner's view.
QWidget *createEmployeeHomeFromOwner();
QWidget *createParentHome(QWidget *parent);
// The shared kiosk tablet.
QWidget *createTabletHome(QWidget *parent);
// A support administrator not acting for a daycare.
QWidget *createSupportAdminHome(QWidget *parent);

} // namespace nuvela
