#pragma once

#include "core/route_table.h"

#include <QJsonObject>
#include <QList>

// What the parent's tabs and self-service pages read: the daycare's
// channel messages to the parent and the parent's own replies, the day's
// journal, the daycare's events, the parent's weekend-rota dates and the
// monthly report with its PDF. A parent sees only their own person and
// children.
namespace nuvela::backend::parent_tabs {

// The daycare's outgoing messages to the caller (by phone or by id), newest first; `channel`, `limit`, `offset`.
RouteReply outbox(RouteRequest &request, Backend &backend);
// The caller's replies (sent from the caller's phone), newest first, with what each one answered.
RouteReply inbox(RouteRequest &request, Backend &backend);
// The journal entries of `date` of the caller's children, or of one of them (`child_id`; 403 for another's).
RouteReply journal(RouteRequest &request, Backend &backend);
// The daycare's events from `from` on (today when absent), at most `limit` (200 by default).
RouteReply events(RouteRequest &request, Backend &backend);
// The weekend-rota dates on which one of the caller's children is the boy or the girl.
RouteReply shabbatSchedule(RouteRequest &request, Backend &backend);
// Whether a monthly report of one of the caller's children is ready, with its PDF's address.
RouteReply monthlyReport(RouteRequest &request, Backend &backend);
// The PDF of that report.
RouteReply monthlyReportPdf(RouteRequest &request, Backend &backend);

// A parent's day rows with the gate hand-over of `date` laid over them:
// the hand-over's state, who acknowledged and who received the child and
// when, and the time of the report; a child at the gate without a row gets one.
QList<QJsonObject> withGateHandOver(Backend &backend, qint64 daycareId, const QString &date, QList<QJsonObject> rows,
                                    const QList<qint64> &children);

} // namespace nuvela::backend::parent_tabs
