#pragma once

// The day's data of a daycare: its children and classes, the attendance of
// a day, and the marks made at home, at the kiosk and by QR code.

#include "core/route_table.h"

#include <QStringList>

namespace nuvela::backend::attendance {

RouteReply listChildren(RouteRequest &request, Backend &backend);
RouteReply listClasses(RouteRequest &request, Backend &backend);
RouteReply dayAttendance(RouteRequest &request, Backend &backend);
RouteReply mark(RouteRequest &request, Backend &backend);
RouteReply qrMark(RouteRequest &request, Backend &backend);
// Today's arrival ("check_in") or departure ("check_out") of a child of the
// caller's daycare, recorded as POST /attendance records it.
RouteReply recordChildMark(Backend &backend, const Caller &who, qint64 childId, const QString &action);
// The two door codes of every daycare with a QR secret, as console lines
// "[qr] daycare <id> <in|out>: <code text>".
QStringList doorCodes(Backend &backend);
// The text of one door code of a daycare ("in" or "out"), signed with its
// QR secret; empty while the daycare has none.
QString doorCodeText(Backend &backend, qint64 daycareId, const QString &direction);
// A child's day reported ahead ("not_coming", "late", "sick", "vacation"):
// it becomes the child's row of that day.
RouteReply reportAbsence(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::attendance
