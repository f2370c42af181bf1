/*
 * Answers the requests of the owner's home: the list of notifications stored for the caller's
 * daycare, and the replacement of two pictures. The handlers share no state; each takes the caller
 * from the request and works on that daycare's records. A refusal leaves as a thrown ApiError.
 */
#include "areas/owner/owner_home_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_home {

namespace {

const QString kHistory = u"owner_notification_history"_s;
constexpr int kDefaultLimit = 50;
constexpr int kMaxLimit = 200;

// Times are compared as text, so the order holds as long as both fields are written in one format
// that sorts by time.
QString sortTime(const QJsonObject &entry)
{
    const QString sent = entry.value(u"sent_at"_s).toString();
    return sent.isEmpty() ? entry.value(u"created_at"_s).toString() : sent;
}

} // namespace

RouteReply notificationHistory(RouteRequest &request, Backend &backend)
{
    bool ok = false;
    // A missing, non-numeric, zero or negative `limit` becomes 50, and 500 is cut to 200.
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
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
    // `total` counts the whole history, so it can exceed the number of entries returned.
    return RouteReply::ok({{u"success"_s, true}, {u"notifications"_s, out}, {u"total"_s, qint64(entries.size())}});
}

RouteReply profilePhoto(RouteRequest &request, Backend &backend)
{
    return replaceOwnProfilePhoto(request, backend, ApiError(404, u"owner_not_found"_s, u"הבעלים לא נמצא/ה."_s));
}

RouteReply daycareLogo(RouteRequest &request, Backend &backend)
{
    const UploadedImage image = requireImage(request, "logo");
    const Caller &caller = request.who();
    const QString daycares = u"daycares"_s;
    std::optional<QJsonObject> daycare = backend.store().document(daycares, caller.daycareId);
    if (caller.daycareId <= 0 || !daycare)
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    // The file goes in first, because the record needs the url that storing it returns.
    const QString url = storeFile(backend, caller, {u"logo"_s, u"daycare"_s, caller.daycareId, image.data, image.kind});
    daycare->insert(u"logo_url"_s, url);
    backend.store().update(daycares, caller.daycareId, *daycare);
    return RouteReply::ok({{u"success"_s, true}, {u"logo_url"_s, url}, {u"wpsl_featured_image_updated"_s, false}});
}

} // namespace nuvela::backend::owner_home
