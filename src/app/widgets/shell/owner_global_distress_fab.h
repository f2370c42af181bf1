#pragma once

// The emergency button that the root lays over every page for the managers
// of a daycare (an owner, a staff member with the manager flag, a manager
// tablet, a support administrator acting for a daycare), and its quick-dial
// sheet: the emergency medical service's video call, the four services'
// numbers, and three further actions — the device's location to the
// managers, a photo for the emergency record and an emergency message to
// every parent and staff member. Other screens open the same sheet through
// showOwnerDistressDialSheet.

#include "services/owner/emergency_actions.h"
#include "widgets/shell/distress_fab.h"

#include <QCoro/QCoroTask>

namespace nuvela {

class OwnerGlobalDistressFab : public DistressFab {
    Q_OBJECT
public:
    // The root places it (setArea) and opens the sheet on dialRequested.
    explicit OwnerGlobalDistressFab(QWidget *parent = nullptr);
};

// The signed-in session's token at this moment (none when signed out).
std::optional<QString> currentSessionToken();

// Opens the quick-dial sheet over the navigator of `context` and returns at
// once. Its actions run against `context`, so they go on after the sheet
// has closed; `token` (by default the session's) is read when each needs it.
void showOwnerDistressDialSheet(QWidget *context, emergency::TokenSource token = {});

// The three further actions, each against `context`; they end silently
// once `context` is gone.
QCoro::Task<> sendOwnerEmergencyNotification(QWidget *context, emergency::TokenSource token);
QCoro::Task<> sendOwnerLocationToManagers(QWidget *context, emergency::TokenSource token);
QCoro::Task<> captureOwnerEmergencyPhoto(QWidget *context, emergency::TokenSource token);

} // namespace nuvela
