// The composed client: every family on one instance shares one token and
// one set of stages.

#include "services/api_service.h"
#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

// Runs two calls from different endpoint families on one `ApiService` against a canned server, and
// checks that the token given to a call is sent with it and then kept by the instance. The fixture
// is rebuilt around each test, so queued replies and recorded requests do not carry over.
class TestApiService : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    void cleanup() { fx.reset(); }

    void familiesShareTheInstanceToken()
    {
        ApiService api;
        // Both replies are queued before the calls and in call order, children first.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{}}}));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        QVERIFY(runTask(api.ownerGetChildren(u"owner-token"_s), fx->clock).ok());
        QVERIFY(runTask(api.getMyData(u"staff-token"_s), fx->clock).ok());

        const auto requests = fx->server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).apiPath(), u"/owner/children"_s);
        QCOMPARE(requests.at(0).headers.value("authorization"), QByteArray("Bearer owner-token"));
        QCOMPARE(requests.at(1).headers.value("authorization"), QByteArray("Bearer staff-token"));
        // The later call's token has replaced "owner-token" in the shared instance.
        QCOMPARE(api.authToken(), std::optional<QString>(u"staff-token"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
