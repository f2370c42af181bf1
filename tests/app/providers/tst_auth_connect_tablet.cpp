// The kiosk tablet's connection: the type it signs in with (a reply of type
// "owner" is checked again through the session refresh), what it stores,
// what it leaves alone, and a refused connection.

#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "services/shell/app_log_service.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The reply gives daycare_id as text and class_id as a number, and the sign-in test expects both
// to come back as integers, 7 and 3. It holds no refresh token, so the session is expected to have
// none. Rows that need another shape pass another type or edit the returned object.
QJsonObject tabletReply(const QString &type = u"tablet"_s)
{
    return {{u"success"_s, true},          {u"token"_s, u"tab-1"_s},           {u"user_type"_s, type},
            {u"daycare_id"_s, u"7"_s},     {u"daycare_name"_s, u"גן נובלה"_s}, {u"class_id"_s, 3},
            {u"class_name"_s, u"פרפרים"_s}};
}

} // namespace

// Each slot queues its replies on the fixture's server before it runs connectTablet(), then checks
// three things: the provider's state, the values in secure storage and the requests the server
// recorded. Replies are taken in the order they were queued, so the connect reply goes first and
// the session refresh reply second.
class TstAuthConnectTablet : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // Nothing has been stored in the new fixture at this point, so the restore ends without a
    // session.
    std::unique_ptr<AuthProvider> signedOut() { return fx->restore(); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // A request with no queued reply still gets a success answer, so an unexpected call shows
        // up in the request counts and not as a failed task.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    }
    // The provider is a local of the slot and is destroyed when the slot returns, so it never
    // outlives the fixture it works against.
    void cleanup() { fx.reset(); }

    void tabletSignsInAndStoresItsClass()
    {
        auto auth = signedOut();
        bool resetRan = false;
        auth->registerResetOperation(u"probe"_s, [&] { resetRan = true; });
        // The spy is made after the restore, so it counts only the signals of the connect itself.
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        fx->server.enqueue(CannedReply::json(200, tabletReply()));

        QVERIFY(runTask(auth->connectTablet(u"demo-tabl-0001"_s)).ok());

        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/tablet/connect"_s);
        // The key is cleaned before it is sent: "demo-tabl-0001" is typed in lower case with
        // dashes and arrives as "DEMOTABL0001".
        QCOMPARE(fx->server.last().json.toObject().value(u"device_key"_s).toString(), u"DEMOTABL0001"_s);
        QVERIFY(auth->isAuthenticated());
        QVERIFY(auth->isTabletMode());
        QCOMPARE(auth->userType(), std::optional(UserType::tablet));
        QCOMPARE(auth->token(), std::optional<QString>(u"tab-1"_s));
        QCOMPARE(auth->refreshToken(), std::nullopt);
        QCOMPARE(auth->daycareId(), std::optional<qint64>(7));
        QCOMPARE(auth->daycareName(), std::optional<QString>(u"גן נובלה"_s));
        QCOMPARE(auth->tabletClassId(), std::optional<qint64>(3));
        QCOMPARE(auth->tabletClassName(), std::optional<QString>(u"פרפרים"_s));
        QCOMPARE(auth->user()->value(u"class_name"_s).toString(), u"פרפרים"_s);
        // Token, type, daycare and class are announced by a single signal, so a listener does not
        // see a half-filled session in between.
        QCOMPARE(changed.count(), 1);

        // Secure storage holds text only, so the number 3 of class_id is expected as "3".
        const QMap<QString, QString> expected{
            {AuthProvider::kTokenKey, u"tab-1"_s},     {AuthProvider::kUserTypeKey, u"tablet"_s},
            {AuthProvider::kDaycareIdKey, u"7"_s},     {AuthProvider::kDaycareNameKey, u"גן נובלה"_s},
            {AuthProvider::kTabletClassIdKey, u"3"_s}, {AuthProvider::kTabletClassNameKey, u"פרפרים"_s}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(fx->secure.values.value(it.key()), it.value());
        QVERIFY(!fx->secure.values.contains(AuthProvider::kRefreshTokenKey));
        // The binding value is not known in advance, so the test checks its length and that secure
        // storage and the preferences hold the same one.
        const QString binding = fx->secure.values.value(AuthProvider::kInstallBindingKey);
        QCOMPARE(binding.size(), 32);
        QCOMPARE(fx->prefs.value(AuthProvider::kInstallBindingKey).toString(), binding);

        // None of a person's sign-in steps: no resets, no client-log token,
        // no session refresh, no consents, no push registration.
        QVERIFY(!resetRan);
        QVERIFY(!AppLogService::instance().hasAuthToken());
        QVERIFY(!auth->hasSessionRefreshTimer());
        // Work that was posted to the event loop gets a chance to run first; a request it started
        // would raise the count above the single connect call.
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.count(), 1);
    }

    void classIdIsWrittenOnlyWhenKnown()
    {
        // Two kinds of absence are covered: class_id is missing from the reply and class_name is
        // present but null. Both must leave their storage key out altogether, not write an empty
        // text or a zero.
        auto auth = signedOut();
        QJsonObject reply = tabletReply();
        reply.remove(u"class_id"_s);
        reply.insert(u"class_name"_s, QJsonValue::Null);
        fx->server.enqueue(CannedReply::json(200, reply));
        QVERIFY(runTask(auth->connectTablet(u"DEMO-TABL-0001"_s)).ok());
        QVERIFY(auth->isAuthenticated());
        QCOMPARE(auth->tabletClassId(), std::nullopt);
        QVERIFY(!fx->secure.values.contains(AuthProvider::kTabletClassIdKey));
        QVERIFY(!fx->secure.values.contains(AuthProvider::kTabletClassNameKey));
    }

    // A row pairs the connect reply with the answer to the session refresh. The owner type holds
    // only if the refresh succeeds, repeats "owner" and does not report the account inactive;
    // otherwise the device is signed in as a tablet.
    void typeDecision_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("revalidationStatus"); // 0: no re-validation expected
        QTest::addColumn<QJsonObject>("revalidation");
        QTest::addColumn<bool>("owner");

        const QJsonObject owner = tabletReply(u"owner"_s);
        // `active` is a raw JSON value so that the rows can tell the number 1, true and the text
        // "1" apart. Undefined leaves the key out of the reply.
        const auto check = [](const QJsonValue &active, const QString &type = u"owner"_s) {
            QJsonObject out{{u"success"_s, true}, {u"user_type"_s, type}};
            if (!active.isUndefined())
                out.insert(u"is_active"_s, active);
            return out;
        };
        QTest::newRow("tablet reply") << tabletReply() << 0 << QJsonObject() << false;
        // Types other than tablet and owner are not taken over: "employee" signs in as a tablet,
        // without a refresh.
        QTest::newRow("other type") << tabletReply(u"employee"_s) << 0 << QJsonObject() << false;
        QTest::newRow("owner, active 1") << owner << 200 << check(1) << true;
        QTest::newRow("owner, active true") << owner << 200 << check(true) << true;
        // A missing is_active counts as active, while the text "1" further down does not, although
        // the number 1 does.
        QTest::newRow("owner, no is_active") << owner << 200 << check(QJsonValue::Undefined) << true;
        QTest::newRow("owner, active 0") << owner << 200 << check(0) << false;
        QTest::newRow("owner, active false") << owner << 200 << check(false) << false;
        QTest::newRow("owner, active \"1\" text") << owner << 200 << check(u"1"_s) << false;
        QTest::newRow("owner, refresh says tablet") << owner << 200 << check(1, u"tablet"_s) << false;
        // A server error in the refresh costs the owner type but not the connection, which still
        // succeeds as a tablet. Compare the 401 case in refusedTokenDuringRevalidationFails().
        QTest::newRow("owner, re-validation fails") << owner << 500 << QJsonObject{{u"message"_s, u"x"_s}} << false;
        // With no token there is nothing to refresh with, so no second request is expected and the
        // type stays owner.
        QJsonObject tokenless = owner;
        tokenless.remove(u"token"_s);
        QTest::newRow("owner without token") << tokenless << 0 << QJsonObject() << true;
    }
    void typeDecision()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, revalidationStatus);
        QFETCH(QJsonObject, revalidation);
        QFETCH(bool, owner);
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, reply));
        // For a status of 0 nothing is queued, and the count below proves that no refresh was
        // sent.
        if (revalidationStatus)
            fx->server.enqueue(CannedReply::json(revalidationStatus, revalidation));

        const auto out = runTask(auth->connectTablet(u"DEMO-TABL-0001"_s));
        QVERIFY2(out.ok(), qPrintable(out.message()));

        QCOMPARE(fx->server.countFor(u"/app/session-refresh"_s), revalidationStatus ? 1 : 0);
        // Request 0 is the connect and request 1 the refresh. The refresh already carries the
        // token from the connect reply, so that token is in use before the type is decided.
        if (revalidationStatus)
            QCOMPARE(fx->server.at(1).header("Authorization"), QByteArray("Bearer tab-1"));
        QVERIFY(auth->isAuthenticated());
        QCOMPARE(auth->userType(), std::optional(owner ? UserType::owner : UserType::tablet));
        QCOMPARE(auth->isTabletMode(), !owner);
        // The decided type is stored, not the one in the reply: for "owner, active 0" the reply
        // says "owner" and storage must say "tablet".
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), owner ? u"owner"_s : u"tablet"_s);
        // The token key must be absent, not empty, when the reply had no token, as in the last
        // row.
        QCOMPARE(fx->secure.values.contains(AuthProvider::kTokenKey), reply.contains(u"token"_s));
    }

    // A new token that the backend refuses at once signs the session
    // client out; the connection then fails instead of signing in.
    void refusedTokenDuringRevalidationFails()
    {
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, tabletReply(u"owner"_s)));
        fx->server.enqueue(
            CannedReply::json(401, QJsonObject{{u"code"_s, u"invalid_token"_s}, {u"message"_s, u"x"_s}}));
        const auto out = runTask(auth->connectTablet(u"DEMO-TABL-0001"_s));
        // `finished` is checked on its own so that a task that never ended is not mistaken for one
        // that ended with an error.
        QVERIFY(out.finished);
        QVERIFY(!out.ok());
        QCOMPARE(out.message(), u"חיבור הטאבלט נכשל: השרת דחה את החיבור. נסו שוב."_s);
        QVERIFY(!auth->isAuthenticated());
        QCOMPARE(auth->token(), std::nullopt);
        QVERIFY(!fx->secure.values.contains(AuthProvider::kTokenKey));
    }

    void refusedConnectionChangesNothing()
    {
        auto auth = signedOut();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        fx->server.enqueue(CannedReply::json(
            404, QJsonObject{{u"code"_s, u"invalid_device_key"_s}, {u"message"_s, u"קוד ההפעלה אינו תקף."_s}}));
        const auto out = runTask(auth->connectTablet(u"AAAA-BBBB-CCCC"_s));
        QVERIFY(out.finished);
        QVERIFY(!out.ok());
        // The backend's own message must reach the user, in contrast to the fixed text used when
        // the new token is refused.
        QVERIFY(out.message().contains(u"קוד ההפעלה אינו תקף."_s));
        QVERIFY(!auth->isAuthenticated());
        QVERIFY(!auth->isTabletMode());
        QCOMPARE(auth->token(), std::nullopt);
        QCOMPARE(changed.count(), 0);
        // The whole store is checked, so a refused connection may not leave even the install
        // binding behind.
        QVERIFY(fx->secure.values.isEmpty());
    }
};

// Q_OBJECT is used inside a .cpp file, so the moc output is included below, after the class is
// complete. Without it the class has no meta-object code and the program does not link.
NUVELA_TEST_GUILESS_MAIN(TstAuthConnectTablet)
#include "tst_auth_connect_tablet.moc"
