/*
 * Registers the host's push channel with the backend and remembers that it did. registerAfterLogin
 * asks the host for the channel, checks the answer, posts the body built by registrationBody and
 * sets the state only on success. Every early exit leaves that state as it was, so a later call
 * starts over; shutdown clears it.
 */
#include "services/push/wns_subscriber_service.h"

#include "services/platform/host_channel.h"
#include "services/push/push_http_client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Escapes a text as a JSON string (with its quotes).
QByteArray wnsJsonText(const QString &text)
{
    // A JSON document needs an array or object at its top, so the text is wrapped in an array and
    // the two brackets are cut off: ["ab"] is 6 bytes, and the middle 4 are "ab" with its quotes.
    QByteArray encoded = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return encoded.mid(1, encoded.size() - 2);
}

} // namespace

WnsSubscriberService::WnsSubscriberService() = default;
WnsSubscriberService::~WnsSubscriberService() = default;

WnsSubscriberService &WnsSubscriberService::instance()
{
    static WnsSubscriberService *service = new WnsSubscriberService; // lives for the process
    return *service;
}

void WnsSubscriberService::shutdown()
{
    m_registered = false;
    m_channelUri.reset();
}

QByteArray WnsSubscriberService::registrationBody(const QString &channelUri, qint64 expiresUnix)
{
    // QJsonObject sorts its keys; the backend reads them in this order.
    QByteArray body = "{\"channel_uri\":" + wnsJsonText(channelUri);
    if (expiresUnix > 0) {
        // Seconds become milliseconds here: 1700000000 is written as 2023-11-14T22:13:20.000Z.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(expiresUnix * 1000, Qt::UTC);
        body += ",\"expires_at\":" + wnsJsonText(at.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z');
    }
    body += ",\"device_type\":\"windows\"}";
    return body;
}

// The token is taken by value because it is still needed after the first suspension, when the
// caller's string may be gone.
QCoro::Task<> WnsSubscriberService::registerAfterLogin(QString token)
{
    if (m_registered && m_channelUri)
        co_return;
    if (token.isEmpty())
        co_return;
    try {
        const host::MethodResponse answer = co_await HostChannel::invoke(kChannel, u"subscribe"_s);
        if (!answer.isSuccess() || answer.value.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap channel = answer.value.toMap();
        const QString uri = channel.value(u"channel_uri"_s).toString();
        qint64 expires = 0;
        const QVariant expiresValue = channel.value(u"expires_unix"_s);
        if (expiresValue.isValid()) {
            bool numeric = false;
            expires = expiresValue.toLongLong(&numeric);
            // toLongLong also converts digits held in a text, so the type is tested as well. An
            // absent expiry is accepted and stays 0, which omits expires_at.
            if (!numeric || expiresValue.typeId() == QMetaType::QString)
                co_return;
        }
        if (uri.isEmpty())
            co_return;
        if (!m_client)
            m_client = std::make_unique<PushHttpClient>(kConnectLimit, kReceiveLimit);
        const PushHttpReply reply =
            co_await m_client->postJson(u"/push/register-wns"_s, registrationBody(uri, expires), token);
        // Only status 200 counts; with any other, the next call registers again.
        if (reply.status == 200) {
            m_channelUri = uri;
            m_registered = true;
        }
    } catch (...) {
        // Tried again at the next hand-over of a token.
    }
}

} // namespace nuvela
