// The push client's requests go through the API client's network manager
// (one worker thread for both), while each client keeps the cookies the
// backend gave it to itself.

#include "services/api/api_core.h"
#include "services/push/push_http_client.h"

#include "support/network_threads.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;
using namespace std::chrono_literals;

namespace {

// The status of a GET, or 0 when the request did not come back.
int pushGet(PushHttpClient &client, const QString &path)
{
    const auto out = runTask(client.get(path, {}, u"t1"_s));
    return out.ok() ? out.value->status : 0;
}

} // namespace

class TstPushHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsThroughTheApiClientsManager()
    {
        QCOMPARE(networkThreads(), 0);
        RecordingServer server;
        ApiCore::setSiteUrl(server.siteUrl());
        ApiCore api;
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s))).ok());
        PushHttpClient poll(10s, 15s);
        PushHttpClient registration(15s, 15s);
        QCOMPARE(pushGet(poll, u"/push/poll-windows"_s), 200);
        const auto registered = runTask(registration.postJson(u"/push/register-wns"_s, "{}", u"t1"_s));
        QVERIFY(registered.ok());
        QCOMPARE(registered.value->status, 200);
        QCOMPARE(server.count(), 3);
        QCOMPARE(server.last().header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(networkThreads(), 1);
    }

    // A cookie comes back only to the client the backend gave it to: the
    // next request of the same push client carries it, another push client
    // and the API client do not, and an API cookie never reaches a push
    // client.
    void cookiesStayWithTheirClient()
    {
        RecordingServer server;
        ApiCore::setSiteUrl(server.siteUrl());
        ApiCore api;
        PushHttpClient poll(10s, 15s);
        PushHttpClient other(10s, 15s);

        server.enqueue(CannedReply::json(200, QJsonObject{}).withHeader("Set-Cookie", "poll=1; Path=/"));
        QCOMPARE(pushGet(poll, u"/push/poll-windows"_s), 200);
        server.enqueue(CannedReply::json(200, QJsonObject{}).withHeader("Set-Cookie", "api=2; Path=/"));
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s))).ok());
        server.clearRequests();

        QCOMPARE(pushGet(poll, u"/push/poll-windows"_s), 200);
        QCOMPARE(pushGet(other, u"/push/poll-windows"_s), 200);
        QVERIFY(runTask(api.send(ApiRequest::get(u"/y"_s))).ok());
        QCOMPARE(server.count(), 3);
        QCOMPARE(server.at(0).header("Cookie"), QByteArray("poll=1"));
        QVERIFY(!server.at(1).hasHeader("Cookie"));
        QCOMPARE(server.at(2).header("Cookie"), QByteArray("api=2"));
    }
};

NUVELA_TEST_MAIN(TstPushHttpClient)
#include "tst_push_http_client.moc"
