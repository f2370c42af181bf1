/*
 * Checks the holder of the cloud storage connections against a recording server. A test sets a
 * token, queues replies, runs one operation and then compares the request sent, the returned
 * value, the list and the number of notifications. Operations do not throw on a refused request:
 * they return false or nothing and leave the text in error(). Accepting a callback or a new
 * primary fetches the list again, so these need two replies in that order, while a disconnect
 * changes the list locally. Without a token nothing is sent.
 */
#include "providers/cloud_provider.h"
#include "services/api/api_core.h"
#include "services/api/secure_reply_address.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

QJsonObject connection(qint64 id, const QString &provider, bool primary = false)
{
    return {{u"id"_s, id},
            {u"provider"_s, provider},
            {u"is_primary"_s, primary},
            {u"account_name"_s, u"גן"_s},
            {u"is_token_valid"_s, true}};
}

CannedReply connectionsReply(const QJsonArray &connections)
{
    return CannedReply::json(200, QJsonObject{{u"connections"_s, connections}});
}

CannedReply cloudRefusal(const QString &message)
{
    // The message is what the holder is expected to show as its error, so tests compare it word
    // for word.
    return CannedReply::json(400, QJsonObject{{u"code"_s, u"cloud_error"_s}, {u"message"_s, message}});
}

} // namespace

class TestCloudProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void withoutTokenNothingIsSent();
    void loadReadsConnections();
    void replyWithoutConnectionsEmptiesList();
    void failedLoadKeepsList_data();
    void failedLoadKeepsList();
    void initiateConnect_data();
    void initiateConnect();
    void completeCallbackReloads();
    void completeCallbackRefusedOrFailed();
    void disconnectRemovesWithoutReload();
    void setPrimaryReloads();
    void resetForgetsTokenAndDropsLateReply();

private:
    std::unique_ptr<ApiTestFixture> fx;
};

void TestCloudProvider::init()
{
    fx = std::make_unique<ApiTestFixture>();
}

void TestCloudProvider::cleanup()
{
    // Lets the event loop finish off requests of the holder that the test has just destroyed,
    // while the server and the clock they use still exist.
    QTest::qWait(20);
    fx.reset();
}

void TestCloudProvider::withoutTokenNothingIsSent()
{
    CloudProvider holder;
    QSignalSpy spy(&holder, &CloudProvider::changed);
    QVERIFY(runTask(holder.loadConnections()).ok());
    auto address = runTask(holder.initiateConnect(u"dropbox"_s));
    // Two layers: ok() says that the task ended without an exception, and the value inside it is
    // the operation's own answer, here no address. The calls below answer with a false in the same
    // way.
    QVERIFY(address.ok() && !*address.value);
    auto completed = runTask(holder.completeCallback(u"dropbox"_s, u"c"_s, u"s"_s));
    QVERIFY(completed.ok() && !*completed.value);
    // This is the holder's own operation taking a connection id; within the class it hides
    // QObject's disconnect().
    auto disconnected = runTask(holder.disconnect(1));
    QVERIFY(disconnected.ok() && !*disconnected.value);
    auto primary = runTask(holder.setPrimary(1));
    QVERIFY(primary.ok() && !*primary.value);
    QCOMPARE(fx->server.count(), 0);
    // Without a token the calls end before they announce loading, so listeners hear nothing at
    // all.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!holder.hasCloud());
}

void TestCloudProvider::loadReadsConnections()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // This element mixes the forms a value may come in: the id and the used storage as text, the
    // limit as a number and the primary mark as 1. All are expected to be read as if properly
    // typed.
    fx->server.enqueue(connectionsReply(QJsonArray{QJsonObject{{u"id"_s, u"4"_s},
                                                               {u"provider"_s, u"dropbox"_s},
                                                               {u"account_email"_s, u"a@b.co"_s},
                                                               {u"storage_used"_s, u"1024"_s},
                                                               {u"storage_limit"_s, 2048},
                                                               {u"is_primary"_s, 1}},
                                                   connection(5, u"google_drive"_s, true)}));
    QSignalSpy spy(&holder, &CloudProvider::changed);
    QVERIFY(runTask(holder.loadConnections()).ok());

    QCOMPARE(fx->server.last().apiPath(), u"/cloud/connections"_s);
    QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok"));
    // One notification for the start of the load and one for its end. The same pair is expected of
    // the other operations that send a request.
    QCOMPARE(spy.count(), 2);
    QVERIFY(!holder.isLoading());
    QVERIFY(!holder.error());
    QCOMPARE(holder.connections().size(), 2);
    const CloudConnection &first = holder.connections().first();
    QCOMPARE(first.id, 4);
    QCOMPARE(first.accountEmail, std::optional<QString>(u"a@b.co"_s));
    QCOMPARE(first.storageUsed, std::optional<qint64>(1024));
    QCOMPARE(first.storageLimit, std::optional<qint64>(2048));
    // Both marked primary by the backend keep the mark.
    QVERIFY(first.isPrimary && holder.connections().at(1).isPrimary);
    QVERIFY(holder.hasCloud());
    QVERIFY(holder.isProviderConnected(u"dropbox"_s));
    // Provider names are compared with regard to case.
    QVERIFY(!holder.isProviderConnected(u"Dropbox"_s));
    QVERIFY(!holder.isProviderConnected(u"onedrive"_s));
}

void TestCloudProvider::replyWithoutConnectionsEmptiesList()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    fx->server.enqueue(connectionsReply(QJsonArray{connection(1, u"onedrive"_s)}));
    QVERIFY(runTask(holder.loadConnections()).ok());
    QVERIFY(holder.hasCloud());
    // A good reply without the member means "no connections" and clears the list. A member of the
    // wrong type is an error instead and leaves the list alone, as failedLoadKeepsList() checks.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    QVERIFY(runTask(holder.loadConnections()).ok());
    QVERIFY(!holder.hasCloud());
    QVERIFY(!holder.error());
}

void TestCloudProvider::failedLoadKeepsList_data()
{
    QTest::addColumn<QJsonValue>("connections");
    QTest::addColumn<QString>("error");
    // The null value is a marker: it makes the test send a refusal with the expected text as its
    // message.
    QTest::newRow("refused") << QJsonValue() << u"אין גישה"_s;
    QTest::newRow("not a list") << QJsonValue(u"x"_s) << u"שגיאה בפענוח הנתונים מהשרת"_s;
    // One bad element spoils the whole reply. Connection 2 is well formed, yet it must not appear
    // in the list.
    QTest::newRow("element not an object")
        << QJsonValue(QJsonArray{connection(2, u"dropbox"_s), 3}) << u"שגיאה בפענוח הנתונים מהשרת"_s;
}

void TestCloudProvider::failedLoadKeepsList()
{
    QFETCH(QJsonValue, connections);
    QFETCH(QString, error);
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // The load that must survive: connection 1 is in the list before the bad reply arrives.
    fx->server.enqueue(connectionsReply(QJsonArray{connection(1, u"onedrive"_s)}));
    QVERIFY(runTask(holder.loadConnections()).ok());

    if (connections.isNull())
        fx->server.enqueue(cloudRefusal(error));
    else
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"connections"_s, connections}}));
    QSignalSpy spy(&holder, &CloudProvider::changed);
    QVERIFY(runTask(holder.loadConnections()).ok());
    QCOMPARE(holder.error(), std::optional<QString>(error));
    QCOMPARE(holder.connections().size(), 1);
    QCOMPARE(holder.connections().first().id, 1);
    QVERIFY(!holder.isLoading());
    // A failed load notifies as often as a good one, so a screen that showed loading is always
    // told to stop.
    QCOMPARE(spy.count(), 2);
}

void TestCloudProvider::initiateConnect_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<std::optional<QString>>("address");
    QTest::addColumn<std::optional<QString>>("error");
    // Test data must have exactly the column's type, so a bare std::nullopt would not do; the
    // texts below are wrapped in an optional for the same reason.
    const std::optional<QString> none;
    QTest::newRow("https page") << QJsonObject{{u"auth_url"_s, u"https://auth.example.com/o?state=1"_s}}
                                << std::optional<QString>(u"https://auth.example.com/o?state=1"_s) << none;
    // A missing page and an empty one are treated alike: no address and no error either.
    QTest::newRow("no page") << QJsonObject{{u"success"_s, true}} << none << none;
    QTest::newRow("empty page") << QJsonObject{{u"auth_url"_s, u""_s}} << none << none;
    // An address that is not https is withheld and explained by an error text. A value that is not
    // a text gets the same treatment in the next row.
    QTest::newRow("plain http page") << QJsonObject{{u"auth_url"_s, u"http://auth.example.com/o"_s}} << none
                                     << std::optional<QString>(insecureReplyAddressText());
    QTest::newRow("page not a text") << QJsonObject{{u"auth_url"_s, 7}} << none
                                     << std::optional<QString>(insecureReplyAddressText());
}

void TestCloudProvider::initiateConnect()
{
    QFETCH(QJsonObject, reply);
    QFETCH(std::optional<QString>, address);
    QFETCH(std::optional<QString>, error);
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, reply));
    QSignalSpy spy(&holder, &CloudProvider::changed);
    auto out = runTask(holder.initiateConnect(u"google_drive"_s));
    QVERIFY(out.ok());
    // The first star unwraps the task's result; what remains is the optional address, compared as
    // a whole so that "none" matches "none".
    QCOMPARE(*out.value, address);
    QCOMPARE(holder.error(), error);
    QCOMPARE(fx->server.last().verb, QByteArray("POST"));
    QCOMPARE(fx->server.last().apiPath(), u"/cloud/connect"_s);
    QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"provider"_s, u"google_drive"_s}}));
    QCOMPARE(spy.count(), 2);
    QVERIFY(!holder.isLoading());
}

void TestCloudProvider::completeCallbackReloads()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // The queue order follows the calls: first the answer to the callback, then the list for the
    // reload.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    fx->server.enqueue(connectionsReply(QJsonArray{connection(9, u"dropbox"_s)}));
    auto out = runTask(holder.completeCallback(u"dropbox"_s, u"code-1"_s, u"state-1"_s));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.count(), 2);
    QCOMPARE(fx->server.at(0).apiPath(), u"/cloud/callback"_s);
    // Compared as raw bytes because the member order counts here. A QJsonObject would write its
    // keys sorted, with "code" before "provider".
    QCOMPARE(fx->server.at(0).body, QByteArray(R"({"provider":"dropbox","code":"code-1","state":"state-1"})"));
    QCOMPARE(fx->server.at(1).apiPath(), u"/cloud/connections"_s);
    QVERIFY(holder.isProviderConnected(u"dropbox"_s));
    QVERIFY(!holder.isLoading());

    // Accepted, but the reload fails: still true, with the reload's failure.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    fx->server.enqueue(cloudRefusal(u"הטעינה נכשלה"_s));
    auto reloadFailed = runTask(holder.completeCallback(u"dropbox"_s, u"c"_s, u"s"_s));
    // The result speaks for the callback alone. A caller that gets true must still look at error()
    // to learn whether the list is up to date.
    QVERIFY(reloadFailed.ok() && *reloadFailed.value);
    QCOMPARE(holder.error(), std::optional<QString>(u"הטעינה נכשלה"_s));
    // The list still holds the connection from the first reload, since a failed load does not
    // empty it.
    QCOMPARE(holder.connections().size(), 1);
}

void TestCloudProvider::completeCallbackRefusedOrFailed()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // The text "true" is not the boolean true, so the reply counts as declined even with status
    // 200.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, u"true"_s}}));
    QSignalSpy spy(&holder, &CloudProvider::changed);
    auto refused = runTask(holder.completeCallback(u"dropbox"_s, u"c"_s, u"s"_s));
    QVERIFY(refused.ok() && !*refused.value);
    QCOMPARE(fx->server.count(), 1); // no reload
    QCOMPARE(holder.error(), std::optional<QString>(u"הפעולה נכשלה"_s)); // declined, without a message
    QCOMPARE(spy.count(), 2);

    fx->server.enqueue(cloudRefusal(u"הקוד פג"_s));
    auto failed = runTask(holder.completeCallback(u"dropbox"_s, u"c"_s, u"s"_s));
    QVERIFY(failed.ok() && !*failed.value);
    // A refusal that brings a message shows that message; the fixed text above is only for replies
    // without one.
    QCOMPARE(holder.error(), std::optional<QString>(u"הקוד פג"_s));
    // One callback each and no reload: the list is fetched again only after an accepted callback.
    QCOMPARE(fx->server.count(), 2);
}

void TestCloudProvider::disconnectRemovesWithoutReload()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // The primary connection is the one to be removed, with a plain one staying behind.
    fx->server.enqueue(connectionsReply(QJsonArray{connection(7, u"dropbox"_s, true), connection(8, u"onedrive"_s)}));
    QVERIFY(runTask(holder.loadConnections()).ok());

    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    auto out = runTask(holder.disconnect(7));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.last().verb, QByteArray("DELETE"));
    QCOMPARE(fx->server.last().apiPath(), u"/cloud/connections/7"_s);
    // The two requests are the load and the DELETE, so the element was taken out of the list
    // without asking the server again.
    QCOMPARE(fx->server.count(), 2);
    QCOMPARE(holder.connections().size(), 1);
    // The holder does not pick a new primary by itself; the one left keeps the mark it was loaded
    // with.
    QVERIFY(!holder.connections().first().isPrimary);

    // An id the list does not hold: true, list unchanged, still notified.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    QSignalSpy spy(&holder, &CloudProvider::changed);
    auto unknown = runTask(holder.disconnect(99));
    QVERIFY(unknown.ok() && *unknown.value);
    QCOMPARE(holder.connections().size(), 1);
    QVERIFY(spy.count() >= 2);

    // A reply of success false leaves connection 8 in the list: removal waits for the server's
    // consent.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
    auto refused = runTask(holder.disconnect(8));
    QVERIFY(refused.ok() && !*refused.value);
    QCOMPARE(holder.connections().size(), 1);
}

void TestCloudProvider::setPrimaryReloads()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    // Nothing was loaded before, so the connection and its primary mark can come only from the
    // reload and not from a local change.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    fx->server.enqueue(connectionsReply(QJsonArray{connection(3, u"onedrive"_s, true)}));
    auto out = runTask(holder.setPrimary(3));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.at(0).verb, QByteArray("PUT"));
    QCOMPARE(fx->server.at(0).apiPath(), u"/cloud/connections/3/primary"_s);
    QCOMPARE(fx->server.at(1).apiPath(), u"/cloud/connections"_s);
    QVERIFY(holder.connections().first().isPrimary);
    QVERIFY(!holder.isLoading());
}

void TestCloudProvider::resetForgetsTokenAndDropsLateReply()
{
    CloudProvider holder;
    holder.setToken(u"tok"_s);
    fx->server.enqueue(connectionsReply(QJsonArray{connection(1, u"dropbox"_s)}));
    QVERIFY(runTask(holder.loadConnections()).ok());

    // A reload under way when the identity changes.
    fx->server.enqueue(connectionsReply(QJsonArray{connection(2, u"onedrive"_s)}).delayed(150));
    auto load = startTask(holder.loadConnections());
    // Counts the first load too, so 2 means that the reload's request is out and the reset below
    // meets it under way.
    QVERIFY(QTest::qWaitFor([&] { return fx->server.count() >= 2; }, 10000));
    // Created after the reload has started, so the notification of that start is not counted.
    QSignalSpy spy(&holder, &CloudProvider::changed);
    holder.resetForRoleSwap();
    // The reset announces itself once, with token, list and loading already cleared for whoever
    // reads them then.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!holder.hasToken());
    QVERIFY(!holder.hasCloud());
    QVERIFY(!holder.isLoading());
    QVERIFY(QTest::qWaitFor([&] { return load->finished; }, 10000));
    QVERIFY(!holder.hasCloud());
    // Still one: the late reply, which carried connection 2, neither fills the list nor notifies
    // anybody.
    QCOMPARE(spy.count(), 1);

    // The next user's screens send nothing until the router sets a token.
    QVERIFY(runTask(holder.loadConnections()).ok());
    // The count stays at the two requests made before the reset, as the load ends early for want
    // of a token.
    QCOMPARE(fx->server.count(), 2);
}

NUVELA_TEST_GUILESS_MAIN(TestCloudProvider)
#include "tst_cloud_provider.moc"
