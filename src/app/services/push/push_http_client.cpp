/*
 * Sends one GET or POST and returns its status and body, with both public calls going through
 * send(). send() checks the address before it builds a request, uses the thread's shared network
 * manager and attaches a watch that aborts the reply on a time limit. Cookies are read from and
 * stored in this client's own jar. Once the wait ends, the outcome is sorted in a fixed order:
 * vanished reply, time limit, no status, then success.
 */
#include "services/push/push_http_client.h"

#include "services/api/api_core.h"
#include "utils/clock.h"
#include "utils/signal_wait.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Aborts the reply when the connection is not made within the connect
// limit, or when no byte of the answer arrives within the receive limit
// after the request went out (each new byte starts the limit again).
class PushExchangeWatch : public QObject {
public:
    PushExchangeWatch(QNetworkReply *reply, std::chrono::milliseconds connectLimit,
                      std::chrono::milliseconds receiveLimit)
        : QObject(reply),
          m_receive(receiveLimit)
    {
        m_timer = Clock::instance().createTimer(this);
        connect(m_timer, &ClockTimer::timeout, reply, [this, reply] {
            // Set before abort(), because abort() makes the reply emit finished and send() then
            // reads the flag to tell a time limit from a network error.
            m_timedOut = true;
            reply->abort();
        });
        // The first of these signals ends the connect phase. With limits of 5 s and 15 s, the
        // timer runs for 5 s at first, then for 15 s from each signal.
        const auto restart = [this] {
            // A signal that comes after finished must not start the timer again, or it would later
            // abort a completed reply.
            if (!m_finished)
                m_timer->start(m_receive, false);
        };
        connect(reply, &QNetworkReply::requestSent, this, restart);
        connect(reply, &QNetworkReply::uploadProgress, this, restart);
        connect(reply, &QNetworkReply::metaDataChanged, this, restart);
        connect(reply, &QNetworkReply::readyRead, this, restart);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_finished = true;
            m_timer->stop();
        });
        m_timer->start(connectLimit, false);
    }
    bool timedOut() const { return m_timedOut; }

private:
    ClockTimer *m_timer = nullptr;
    std::chrono::milliseconds m_receive;
    bool m_finished = false;
    bool m_timedOut = false;
};

} // namespace

PushHttpClient::PushHttpClient(std::chrono::milliseconds connectLimit, std::chrono::milliseconds receiveLimit)
    : m_connect(connectLimit),
      m_receive(receiveLimit),
      m_cookies(std::make_shared<QNetworkCookieJar>())
{
}

PushHttpClient::~PushHttpClient() = default;

QCoro::Task<PushHttpReply> PushHttpClient::get(QString path, QUrlQuery query, QString token)
{
    return send("GET", std::move(path), std::move(query), {}, std::move(token));
}

QCoro::Task<PushHttpReply> PushHttpClient::postJson(QString path, QByteArray jsonBody, QString token)
{
    return send("POST", std::move(path), {}, std::move(jsonBody), std::move(token));
}

QCoro::Task<PushHttpReply> PushHttpClient::send(QByteArray verb, QString path, QUrlQuery query, QByteArray body,
                                                QString token)
{
    QUrl url(ApiCore::baseUrl() + path);
    if (!query.isEmpty())
        url.setQuery(query);
    if (!url.isValid() || !ApiCore::isAllowedAddress(url))
        throw PushHttpError("refused address");
    // The jar stays for the request even when the client goes.
    const std::shared_ptr<QNetworkCookieJar> cookies = m_cookies;

    QNetworkRequest request(url);
    // Zero switches off Qt's own transfer timeout, leaving the limits to the watch.
    request.setTransferTimeout(0);
    // Redirects are not followed: a 302 comes back as the reply's status, and the bearer token
    // goes only to the address checked above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The manager is the API client's; this client's cookies are sent and
    // kept here.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (const QList<QNetworkCookie> sent = cookies->cookiesForUrl(url); !sent.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(sent));
    QNetworkAccessManager *network = ApiCore::threadNetwork();
    QNetworkReply *reply = nullptr;
    if (verb == "GET") {
        reply = network->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
        reply = network->sendCustomRequest(request, verb, body);
    }
    // The reply can be deleted during the wait. The guard then reads null, and neither `reply` nor
    // its child `watch` may be touched.
    const QPointer<QNetworkReply> guard(reply);
    auto *watch = new PushExchangeWatch(reply, m_connect, m_receive);
    if (!reply->isFinished())
        co_await nextSignal(reply, &QNetworkReply::finished);
    if (!guard)
        throw PushHttpError("request ended");
    // Deletion waits for the event loop, so the reply and the watch can still be read below.
    reply->deleteLater();
    if (const auto given = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        !given.isEmpty())
        cookies->setCookiesFromUrl(given, reply->url());
    // Without an HTTP answer the attribute is an invalid variant and reads as 0. A 404 or 500 is
    // an ordinary reply.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the status, since an answer cut off midway may already carry one, such as 200
    // with half a body.
    if (watch->timedOut())
        throw PushHttpError("time limit");
    if (status == 0)
        throw PushHttpError("network error");
    co_return PushHttpReply{status, reply->readAll()};
}

} // namespace nuvela
