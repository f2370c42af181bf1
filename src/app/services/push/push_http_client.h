#pragma once

// The small HTTP client of the desktop notification poll and the push
// channel registration. They send through the API client's network manager
// (its worker thread and connections), but apart from the API client (no
// refresh, no retries, no breadcrumbs, cookies of their own): one request, a
// connect limit and a receive limit on the Clock's timers, the bearer token,
// and the status and body back. Addresses follow the API client's rule:
// https, or plain http to this machine.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <stdexcept>

class QNetworkCookieJar;

namespace nuvela {

struct PushHttpReply {
    int status = 0;
    QByteArray body;
};

// A request that did not come back: refused address, network error or a
// time limit.
class PushHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PushHttpClient {
public:
    PushHttpClient(std::chrono::milliseconds connectLimit, std::chrono::milliseconds receiveLimit);
    ~PushHttpClient();
    PushHttpClient(const PushHttpClient &) = delete;
    PushHttpClient &operator=(const PushHttpClient &) = delete;

    // `path` lies below the backend's REST root (ApiCore::baseUrl()). Any
    // status comes back as a reply; only a request that did not come back
    // throws PushHttpError.
    QCoro::Task<PushHttpReply> get(QString path, QUrlQuery query, QString token);
    // Sends `jsonBody` as it is (the caller keeps the key order).
    QCoro::Task<PushHttpReply> postJson(QString path, QByteArray jsonBody, QString token);

    std::chrono::milliseconds connectLimit() const { return m_connect; }
    std::chrono::milliseconds receiveLimit() const { return m_receive; }

private:
    QCoro::Task<PushHttpReply> send(QByteArray verb, QString path, QUrlQuery query, QByteArray body, QString token);

    std::chrono::milliseconds m_connect;
    std::chrono::milliseconds m_receive;
    std::shared_ptr<QNetworkCookieJar> m_cookies;
};

} // namespace nuvela
