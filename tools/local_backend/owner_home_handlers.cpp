/*
 * Reads every notification entry of the caller's daycare, sorts the whole list in memory and
 * returns the first part of it. The store is only read, so sorting and capping affect nothing but
 * the reply.
 */
#include "owner_home_handlers.h"

#include "backend.h"
#include "store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_home {

namespace {

const QString kHistory = u"owner_notification_history"_s;
constexpr int kDefaultLimit = 50;
constexpr int kMaxLimit = 200;

QString sortTime(const QJsonObject &entry)
{
    // Times are compared as text, so newest first depends on both fields using one format that
    // sorts chronologically.
    const QString sent = entry.value(u"sent_at"_s).toString();
    return sent.isEmpty() ? entry.value(u"created_at"_s).toString() : sent;
}

} // namespace

RouteReply notificationHistory(RouteRequest &request, Backend &backend)
{
    bool ok = false;
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
    // A missing or non-numeric limit fails the parse; 0 and -5 also give 50, while 500 gives 200.
    if (!ok || limit <= 0)
        limit = kDefaultLimit;
    limit = std::min(limit, kMaxLimit);
    QList<QJsonObject> entries = backend.store().documents(kHistory, request.who().daycareId);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return sortTime(a) > sortTime(b); });
    QJsonArray out;
    for (const QJsonObject &entry : std::as_const(entries)) {
        if (out.size() >= limit)
            break;
        out.append(entry);
    }
    // The total is counted before the cap: 120 entries with no limit give 50 notifications and a
    // total of 120.
    return RouteReply::ok({{u"success"_s, true}, {u"notifications"_s, out}, {u"total"_s, qint64(entries.size())}});
}

} // namespace nuvela::backend::owner_home
