/*
 * Carries out the /__test requests through which a test steers the local backend. handle() picks
 * an action by method and path and turns an ApiError thrown on the way into a reply. Faults queued
 * by addFault() wait in a list until takeFault() finds a matching request. record() must run
 * before recordStatus(), which needs the index it returns. Only the gate takes a lock here, so the
 * fault list and the request record must not be used from two threads at once.
 */
#include "core/http/test_controls.h"

#include "areas/push/push_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/http/http_frontend.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {
constexpr qsizetype kMaxRecorded = 2000;
}

void BackgroundGate::hold(bool on)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = on;
    }
    // Waiters test m_held again when woken, so notifying on hold(true) as well lets nobody
    // through.
    m_opened.notify_all();
}

// Returns at once while the gate is open. The wait's result is ignored, so after kMaxHoldMs the
// caller goes on even if the gate is still held, and a forgotten hold cannot block it for good.
void BackgroundGate::pass()
{
    std::unique_lock lock(m_mutex);
    m_opened.wait_for(lock, std::chrono::milliseconds(kMaxHoldMs), [this] { return !m_held; });
}

RouteReply TestControls::handle(const QString &method, const QString &path, const QUrlQuery &query,
                                const QByteArray &body)
{
    try {
        QJsonObject object;
        // An empty body counts as an empty object. The check comes before the route is chosen, so
        // malformed JSON or an array gives 400 even on an unknown path.
        if (!body.trimmed().isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            if (!doc.isObject())
                throw ApiError(400, u"rest_invalid_json"_s, u"גוף הבקשה חייב להיות אובייקט JSON."_s);
            object = doc.object();
        }
        if (method == u"POST"_s && path == u"/__test/fault"_s)
            return addFault(object);
        if (method == u"POST"_s && path == u"/__test/reset"_s)
            return reset(object);
        if (method == u"GET"_s && path == u"/__test/requests"_s)
            return RouteReply::ok({{u"success"_s, true}, {u"requests"_s, recorded(query)}});
        if (method == u"GET"_s && path == u"/__test/routes"_s)
            return RouteReply::ok({{u"success"_s, true}, {u"routes"_s, routeList()}});
        if (method == u"POST"_s && path == u"/__test/push-notification"_s)
            return RouteReply::ok(push::queueForTest(m_backend, object));
        if (method == u"POST"_s && path == u"/__test/background"_s) {
            // A missing or non-boolean "hold" reads as false and opens the gate.
            m_gate->hold(object.value(u"hold"_s).toBool());
            return RouteReply::ok({{u"success"_s, true}, {u"held"_s, object.value(u"hold"_s).toBool()}});
        }
        if (method == u"POST"_s && path == u"/__test/clock"_s) {
            m_backend.advanceClock(object.value(u"advance_seconds"_s).toInteger());
            return RouteReply::ok({{u"success"_s, true}, {u"now"_s, Backend::formatTime(m_backend.now())}});
        }
        throw ApiError(404, u"rest_no_route"_s, u"לא נמצא נתיב התואם לכתובת ולשיטת הבקשה."_s);
    } catch (const ApiError &e) {
        return {e.status(), e.body()};
    }
}

// An empty filter matches everything; a filter that is given must equal the recorded value whole,
// not just its start.
QJsonArray TestControls::recorded(const QUrlQuery &query) const
{
    const QString method = query.queryItemValue(u"method"_s, QUrl::FullyDecoded);
    const QString path = query.queryItemValue(u"path"_s, QUrl::FullyDecoded);
    if (method.isEmpty() && path.isEmpty())
        return m_requests;
    QJsonArray out;
    for (const QJsonValue &request : m_requests) {
        const QJsonObject o = request.toObject();
        if ((method.isEmpty() || o.value(u"method"_s).toString() == method)
            && (path.isEmpty() || o.value(u"path"_s).toString() == path))
            out.append(request);
    }
    return out;
}

QJsonArray TestControls::routeList() const
{
    QJsonArray out;
    for (const Route *route : m_backend.routes().routes()) {
        QJsonArray roles;
        for (const UserType type :
             {UserType::Parent, UserType::Employee, UserType::Tablet, UserType::Owner, UserType::SupportAdmin}) {
            if (route->allowed.testFlag(type))
                roles.append(userTypeText(type));
        }
        if (route->allowed.testFlag(kManagers))
            roles.append(u"manager"_s);
        if (route->allowed.testFlag(kManagerTablets))
            roles.append(u"manager_tablet"_s);
        out.append(QJsonObject{{u"method"_s, route->method},
                               {u"pattern"_s, route->pattern},
                               {u"roles"_s, roles},
                               {u"for_acting_support"_s, route->forActingSupport}});
    }
    return out;
}

RouteReply TestControls::addFault(const QJsonObject &body)
{
    Fault fault;
    fault.method = body.value(u"method"_s).toString().toUpper();
    const QString prefix = body.value(u"path_prefix"_s).toString();
    // "/abc" becomes "/wp-json/nuvela/v1/abc", and an empty prefix covers the whole namespace.
    fault.pathPrefix = prefix.startsWith(u"/wp-json/"_s) ? prefix : HttpFrontend::kNamespace + prefix;
    fault.status = body.value(u"status"_s).toInt();
    // 0, which a missing status also gives, passes as "no status set"; 99 and 600 are refused.
    if (fault.status != 0 && (fault.status < 100 || fault.status > 599))
        throw ApiError(400, u"rest_invalid_param"_s, u"status must lie between 100 and 599"_s);
    const QJsonValue reply = body.value(u"body"_s);
    if (reply.isString()) {
        fault.body = reply.toString().toUtf8();
        fault.contentType = "text/plain; charset=UTF-8";
        fault.hasBody = true;
    } else if (reply.isObject() || reply.isArray()) {
        fault.body = reply.isObject() ? QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact)
                                      : QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact);
        fault.contentType = "application/json; charset=UTF-8";
        fault.hasBody = true;
    }
    // Comes after the body so that an explicit type replaces the one chosen above.
    if (body.contains(u"content_type"_s))
        fault.contentType = body.value(u"content_type"_s).toString().toUtf8();
    fault.delayMs = qMax(0, body.value(u"delay_ms"_s).toInt());
    fault.emptyBody = body.value(u"empty_body"_s).toBool();
    fault.nonJson = body.value(u"non_json"_s).toBool();
    fault.closeConnection = body.value(u"close_connection"_s).toBool();
    fault.truncated = body.value(u"truncated"_s).toBool();
    // Without "times" the fault serves once. At 0 or below takeFault() never counts it down, so it
    // stays until a reset.
    fault.remaining = body.value(u"times"_s).toInt(1);
    m_faults.append(fault);
    return RouteReply::ok({{u"success"_s, true}, {u"faults"_s, int(m_faults.size())}});
}

RouteReply TestControls::reset(const QJsonObject &body)
{
    m_faults.clear();
    m_gate->hold(false);
    // m_nextIndex is not set back, so a late recordStatus() for a request from before the reset
    // cannot hit a newer one.
    m_requests = QJsonArray();
    if (!body.value(u"keep_data"_s).toBool()) {
        QString error;
        // On failure the faults, gate and record are already cleared, but the clock is untouched.
        if (!m_backend.reseed(&error))
            throw ApiError(500, u"internal_error"_s, error);
        m_backend.resetClock();
    }
    return RouteReply::ok({{u"success"_s, true}});
}

// The earliest queued match wins, and an empty method matches any.
std::optional<Fault> TestControls::takeFault(const QString &method, const QString &fullPath)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        if ((!fault.method.isEmpty() && fault.method != method) || !fullPath.startsWith(fault.pathPrefix))
            continue;
        // Copied first, because removeAt() invalidates the reference. With times 2, the first call
        // leaves 1 and the second reaches 0 and removes the fault.
        const Fault taken = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

qsizetype TestControls::record(QJsonObject request)
{
    if (m_requests.size() >= kMaxRecorded)
        m_requests.removeFirst();
    // Dropping the oldest entry shifts every position, so callers get a running number instead.
    const qsizetype index = m_nextIndex++;
    request.insert(u"index"_s, index);
    m_requests.append(request);
    return index;
}

// Searches from the newest entry back; if the entry has been dropped or cleared, nothing happens.
void TestControls::recordStatus(qsizetype index, int status)
{
    for (qsizetype at = m_requests.size() - 1; at >= 0; --at) {
        QJsonObject request = m_requests.at(at).toObject();
        if (request.value(u"index"_s).toInteger() != index)
            continue;
        request.insert(u"status"_s, status);
        // toObject() gave a copy, so the changed object must be put back.
        m_requests.replace(at, request);
        return;
    }
}

} // namespace nuvela::backend
