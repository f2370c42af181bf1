#pragma once

// What the staff home's children screens share: every child of the daycare
// for a sheet's list or picker, and the location recovery sheet's request
// for a child's mark.

#include "models/child.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <QList>
#include <QString>

#include <optional>

namespace nuvela {
class AuthProvider;
} // namespace nuvela

namespace nuvela::staff_views {

// The backend's children (no class filter) for a sheet's list or picker:
// none without a session (the sheet keeps its spinner), an empty list when
// the call fails.
QCoro::Task<std::optional<QList<Child>>> fetchAllChildren(QPointer<AuthProvider> auth);

// The recovery sheet's request for a child's arrival ("check_in") or
// departure mark refused with `code`: the staff member's name and daycare
// from the session, no location.
GpsRecoveryRequest childMarkRecovery(const AuthProvider *auth, const QString &action, const QString &message,
                                     const QString &code, qint64 childId);

} // namespace nuvela::staff_views
