// The rules under the cloud and integration screens: byte sizes and the
// usage bar, how an unknown provider shows, how the Gmail status reads and
// what its line says, the loopback answer of the Google sign-in and its
// consent address, and the sign-in service's cancel, code and failure.

#include "services/integrations/cloud_providers.h"
#include "services/integrations/gmail_status.h"
#include "services/integrations/google_oauth_service.h"
#include "services/platform/google_sign_in.h"

#include "support/fake_google_sign_in.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QUrlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Checks the rules below the cloud and integration screens, mostly by handing plain values, JSON
// replies or raw request text to a function and comparing the answer. Slots with a _data partner
// run once for each of its rows. The last two slots go further and run sign-in tasks to their end
// with runTask: one against the real sign-in, which must fail without a client id, the other
// through the service with a fake in place. The class keeps no state between slots.
class TstIntegrationRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatBytes_data()
    {
        // The type streamed into a row must be exactly the column's type, which is why the rows
        // below spell out std::optional<qint64> instead of passing bare numbers.
        QTest::addColumn<std::optional<qint64>>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<qint64>() << u"?"_s;
        QTest::newRow("512") << std::optional<qint64>(512) << u"512 B"_s;
        // The unit changes at exactly 1024. The larger rows are built on the same base: 1.5 x 1024
        // x 1024 = 1572864, and 15 GB no longer fits in 32 bits.
        QTest::newRow("1023") << std::optional<qint64>(1023) << u"1023 B"_s;
        QTest::newRow("1024") << std::optional<qint64>(1024) << u"1.0 KB"_s;
        QTest::newRow("1.5 MB") << std::optional<qint64>(1572864) << u"1.5 MB"_s;
        QTest::newRow("1.5 GB") << std::optional<qint64>(1610612736) << u"1.5 GB"_s;
        QTest::newRow("15 GB") << std::optional<qint64>(16106127360) << u"15.0 GB"_s;
    }
    void formatBytes()
    {
        QFETCH(std::optional<qint64>, bytes);
        QFETCH(QString, text);
        QCOMPARE(cloud_providers::formatBytes(bytes), text);
    }

    void usageBar()
    {
        QCOMPARE(cloud_providers::usageRatio(950, 1000), 0.95);
        QVERIFY(cloud_providers::usageNearlyFull(cloud_providers::usageRatio(950, 1000)));
        // Exactly 0.9 is not yet nearly full, while 0.95 is.
        QVERIFY(!cloud_providers::usageNearlyFull(cloud_providers::usageRatio(900, 1000)));
        // A total of 0 gives 0 rather than a division by zero; the two checks after it hold the
        // ratio between 0 and 1.
        QCOMPARE(cloud_providers::usageRatio(100, 0), 0.0);
        QCOMPARE(cloud_providers::usageRatio(3000, 1000), 1.0);
        QCOMPARE(cloud_providers::usageRatio(-5, 1000), 0.0);
    }

    void providerDisplay()
    {
        QStringList keys;
        for (const CloudProviderInfo &provider : cloud_providers::table())
            keys.append(provider.key);
        QCOMPARE(keys, (QStringList{u"google_drive"_s, u"dropbox"_s, u"onedrive"_s}));
        QCOMPARE(cloud_providers::displayOf(u"dropbox"_s).name, u"Dropbox"_s);
        // An unknown provider is shown under its own key with a general icon and colour, so a
        // caller needs isKnown to tell it from a listed one.
        const CloudProviderInfo box = cloud_providers::displayOf(u"box"_s);
        QCOMPARE(box.name, u"box"_s);
        QCOMPARE(box.icon, u"cloud"_s);
        QCOMPARE(box.accent, 0xFF7C9EB2u);
        QVERIFY(!cloud_providers::isKnown(u"box"_s));
    }

    void gmailStatus_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("line");
        QTest::newRow("connected") << QJsonObject{{u"connected"_s, true}, {u"email"_s, u" a@b.example "_s}} << true
                                   << u"Gmail מחובר: a@b.example"_s;
        // Nothing but a JSON true counts as connected: the text "true" and the number 1 do not,
        // and the address given here stays out of the line.
        QTest::newRow("text true") << QJsonObject{{u"connected"_s, u"true"_s}, {u"email"_s, u"a@b.example"_s}} << false
                                   << u"Gmail לא מחובר — לחץ «חיבור Gmail בדפדפן»"_s;
        QTest::newRow("one") << QJsonObject{{u"connected"_s, 1}} << false
                             << u"Gmail לא מחובר — לחץ «חיבור Gmail בדפדפן»"_s;
        QTest::newRow("blank address") << QJsonObject{{u"connected"_s, true}, {u"email"_s, u"   "_s}} << true
                                       << u"Gmail מחובר: —"_s;
    }
    void gmailStatus()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, connected);
        QFETCH(QString, line);
        const GmailStatus status = GmailStatus::fromReply(reply);
        QCOMPARE(status.connected, connected);
        QCOMPARE(gmail_status::statusLine(false, status), line);
        // The first argument outranks the status: while it is true the line says that the check is
        // running, even for a connected account.
        QCOMPARE(gmail_status::statusLine(true, status), u"בודק חיבור Gmail…"_s);
        QVERIFY(!GmailStatus::fromReply(std::nullopt).connected);
        QCOMPARE(gmail_status::statusLine(false, std::nullopt), u"Gmail לא מחובר — לחץ «חיבור Gmail בדפדפן»"_s);
    }

    void loopbackAnswer_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("failed");
        // A typed empty value is needed because std::nullopt has a type of its own and would not
        // match the column.
        const std::optional<QString> none;
        // The code must come out percent-decoded, "4%2Fabc" as "4/abc", with the parameters in any
        // order and the unused scope ignored.
        QTest::newRow("code") << QByteArray("GET /?state=s1&code=4%2Fabc&scope=email HTTP/1.1\r\nHost: x\r\n\r\n")
                              << std::optional<QString>(u"4/abc"_s) << false << false;
        // access_denied means that the user declined, so it counts as a cancel and not as a
        // failure; another error, as in the next row, is a failure.
        QTest::newRow("refused") << QByteArray("GET /?error=access_denied&state=s1 HTTP/1.1\r\n") << none << true
                                 << false;
        QTest::newRow("other error") << QByteArray("GET /?error=invalid_scope&state=s1 HTTP/1.1\r\n") << none << false
                                     << true;
        // A code with a foreign or missing state is dropped without reporting a cancel or an
        // error. A stray request, such as a browser asking for the icon, therefore gives no
        // outcome at all.
        QTest::newRow("other state") << QByteArray("GET /?state=s2&code=4%2Fabc HTTP/1.1\r\n") << none << false
                                     << false;
        QTest::newRow("no state") << QByteArray("GET /?code=4%2Fabc HTTP/1.1\r\n") << none << false << false;
        QTest::newRow("icon") << QByteArray("GET /favicon.ico HTTP/1.1\r\n") << none << false << false;
        QTest::newRow("post") << QByteArray("POST /?state=s1&code=x HTTP/1.1\r\n") << none << false << false;
    }
    void loopbackAnswer()
    {
        QFETCH(QByteArray, head);
        QFETCH(std::optional<QString>, code);
        QFETCH(bool, cancelled);
        QFETCH(bool, failed);
        const google_sign_in::LoopbackAnswer answer = google_sign_in::readLoopbackRequest(head, u"s1"_s);
        QCOMPARE(answer.code, code);
        QCOMPARE(answer.cancelled, cancelled);
        QCOMPARE(answer.error.has_value(), failed);
    }

    void consentAddress()
    {
        GoogleSignInSettings settings;
        settings.clientId = u"client-1.apps.example"_s;
        settings.scopes = {u"https://www.googleapis.com/auth/gmail.readonly"_s};
        settings.authorizationEndpoint = u"https://accounts.example/o/oauth2/v2/auth"_s;
        const QUrl url(google_sign_in::authorizationAddress(settings, 40123, u"st"_s));
        QCOMPARE(url.host(), u"accounts.example"_s);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(u"client_id"_s), u"client-1.apps.example"_s);
        // FullyDecoded is needed because the default form may leave reserved characters such as
        // the colon and slashes percent-encoded. The port passed in, 40123, has to appear in this
        // address.
        QCOMPARE(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), u"http://127.0.0.1:40123/"_s);
        QCOMPARE(query.queryItemValue(u"response_type"_s), u"code"_s);
        // The three basic scopes come before the configured one, joined by spaces. QUrlQuery does
        // not read a plus sign as a space, so the address must encode them as %20.
        QCOMPARE(query.queryItemValue(u"scope"_s, QUrl::FullyDecoded),
                 u"openid email profile https://www.googleapis.com/auth/gmail.readonly"_s);
        QCOMPARE(query.queryItemValue(u"state"_s), u"st"_s);
    }

    // The build of the tests sets no client id: the real sign-in fails.
    void realSignInNeedsAClientId()
    {
        // This is the precondition for the next step: with a client id set, the real sign-in would
        // not have to fail.
        QVERIFY(GoogleSignInSettings::fromBuild().clientId.isEmpty());
        const auto result = runTask(GoogleSignIn::instance().signIn());
        QVERIFY(!result.ok());
    }

    void serviceSignsOutFirst()
    {
        // The fake is not handed to the service, yet its counters are expected to move, so it has
        // to exist before the first signIn call.
        FakeGoogleSignIn fake;
        // A failed sign-out must not stop the sign-in that follows: the result is still good, with
        // one sign-out counted.
        fake.signOutFails = true;
        auto result = runTask(GoogleOAuthService::instance().signIn());
        QVERIFY(result.ok());
        QCOMPARE(fake.signOuts, 1);
        QCOMPARE(result.value->value().email, u"owner@gmail.example"_s);
        QCOMPARE(result.value->value().serverAuthCode, std::optional<QString>(u"4/fake-code"_s));
        fake.answer = FakeGoogleSignIn::Answer::cancel;
        result = runTask(GoogleOAuthService::instance().signIn());
        // A cancel is a successful task whose inner value is empty, so ok() alone does not prove
        // that there is an account. A failure, checked next, makes ok() false.
        QVERIFY(result.ok() && !result.value->has_value());
        fake.answer = FakeGoogleSignIn::Answer::failure;
        QVERIFY(!runTask(GoogleOAuthService::instance().signIn()).ok());
        QCOMPARE(fake.signIns, 3);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstIntegrationRules)
#include "tst_integration_rules.moc"
