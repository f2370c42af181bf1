#pragma once

// A support administrator acting for a daycare. The acting belongs to the
// one session that began it: it ends at its release, at that session's
// sign-out, when the same administrator begins another, and after
// `support_assume_max_seconds`. Every change made while acting is written
// to the support audit log under the administrator's name, and what was
// made while acting that could let the administrator back in (a kiosk
// tablet whose code only he saw, sessions opened in the meantime) stops
// when the acting ends.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela::backend {

class Backend;
struct Caller;
struct RouteReply;
struct RouteRequest;

// One line of the support audit log for the administrator.
void recordSupportAudit(Backend &backend, const Caller &admin, const QString &action, const QString &entityType,
                        qint64 entityId, qint64 daycareId, const QJsonObject &details = {});

// The acting of the administrator's session: {admin_id, session_id,
// acting_id, daycare_id, store_name, started_at, ends_at, …}; none when this
// session acts for no daycare. An acting past its time ends here.
std::optional<QJsonObject> supportActing(Backend &backend, const Caller &admin);

// Begins acting for the daycare in the administrator's session, ending any
// earlier acting of the same administrator.
void beginSupportActing(Backend &backend, const Caller &admin, const QJsonObject &daycare);

// Ends the administrator's acting (of whichever session) with the reason
// written to the audit line ("release", "logout", "expired", "replaced").
void endSupportActing(Backend &backend, const Caller &admin, const QString &reason);

// What a record made while acting carries: the acting's id, so that its
// end can find it. None for a caller who is not acting.
std::optional<QString> actingStamp(Backend &backend, const Caller &caller);
inline const QString kMadeWhileActing = QStringLiteral("made_while_acting");

// Writes the audit line of a change an acting administrator made through a
// route of the daycare (every verb but GET, answered below 400).
void auditActingWrite(Backend &backend, const RouteRequest &request, const RouteReply &reply);

} // namespace nuvela::backend
