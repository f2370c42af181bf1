#pragma once

// The emergency sheet's further actions, without a window: the emergency
// message to all parents and staff (after the user confirmed it), the
// device's location to the managers and the record of an emergency photo.
// Each reads the session token at the moment it needs it, sends through a
// client of its own and answers what the user should read; the sheet shows
// it while its window is still there.

#include "services/shell/ui_bridge.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvela::emergency {

// The session token now (none when signed out).
using TokenSource = std::function<std::optional<QString>()>;

inline constexpr int kBroadcastFixLimitMs = 5000;
inline constexpr int kLocationFixLimitMs = 10000;

// The map service's address (a build setting).
QString mapBaseUrl();
// The map service's link to a position: its address with q=<lat>,<lng>,
// each number in the shortest form that reads back as the same double.
QString mapLink(double lat, double lng);

// A snack bar to show.
struct ActionOutcome {
    QString text;
    SnackKind kind = SnackKind::info;
    std::chrono::milliseconds duration = UiBridge::kSnackDuration;
};

// The emergency message, once confirmed: with the position when one comes
// within 5 seconds, else without. None when there is no token (nothing is
// sent and nothing shown).
QCoro::Task<std::optional<ActionOutcome>> sendEmergencyBroadcast(TokenSource token);
// The device's location to the managers: a position within 10 seconds,
// then the incident. Without a position nothing is sent.
QCoro::Task<ActionOutcome> sendLocationToManagers(TokenSource token);
// The incident of a photo taken for the emergency record (the photo itself
// stays where it is).
QCoro::Task<ActionOutcome> recordEmergencyPhoto(TokenSource token);

} // namespace nuvela::emergency
