#pragma once

// The staff dashboard's readings of the backend's replies: the greeting,
// today's children by arrival state, the leave balance numbers and the
// keys of a recent-activity row.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace nuvela::dashboard {

// "בוקר טוב" / "צהריים טובים" / "ערב טוב" / "לילה טוב" by the hour, then
// ", <name>!" or "!".
QString greetingWithName(const QTime &now, const std::optional<QString> &userName);

struct ChildCounts {
    int arrived = 0;
    int absent = 0;
    int waiting = 0;
};
// Counts the child rows of an attendance reply by their status.
ChildCounts countChildren(const QList<QJsonObject> &rows);

// One leave value: 0 for none or absent, a number cut to its integer part,
// a text parsed as a decimal integer (0 when it is not one).
qint64 leaveInt(const std::optional<QJsonObject> &balance, const QString &key);

// The glyph name of an activity's `icon` key.
QString activityIconName(const QString &key);
// The colour of an activity's `color` key, 0xFFRRGGBB.
quint32 activityColor(const QString &key);

} // namespace nuvela::dashboard
