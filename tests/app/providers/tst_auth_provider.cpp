// The signed-in session: restore with its probe, refresh on refusal, the
// session refresh and its throttle, sign-out and the dropped late replies.

#include "models/staff_permissions.h"
#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "services/shell/push_services.h"

#include "support/auth_test_fixture.h"
#include "support/local_backend_fixture.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Records the topic unsubscriptions and never completes them.
class HangingNotifications final : public NotificationService {
public:
    // Registers itself as the global service, so a test only has to keep the object alive; the
    // destructor unregisters it before the pointer would dangle.
    HangingNotifications() { NotificationService::setInstance(this); }
    ~HangingNotifications() override { NotificationService::setInstance(nullptr); }
    // The call is noted before the wait, so a test sees it at once. The wait runs on the shared
    // clock and ends only when a test moves that clock by an hour.
    QCoro::Task<> unsubscribeFromDaycare(qint64 daycareId, QString role) override
    {
        calls.append({daycareId, role});
        co_await Clock::instance().sleep(std::chrono::hours(1));
    }
    QList<QPair<qint64, QString>> calls;
};

// Builds the reply to a token renewal, with both tokens replaced and a fixed expiry.
QJsonObject refreshed(const QString &token, const QString &refresh)
{
    return QJsonObject{{u"token"_s, token}, {u"refresh_token"_s, refresh}, {u"expires_at"_s, u"2026-12-15 10:00:00"_s}};
}

} // namespace

class TstAuthProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // Stores a session with the fixed tokens "t-old" and "r-old", which the tests look for to tell
    // an untouched session from a renewed one. Only the role and the daycare vary.
    void storeSession(const QString &type, const QString &daycareId = u"12"_s)
    {
        fx->storeSession(type, u"t-old"_s, u"r-old"_s, daycareId, u"גן נובלה"_s);
    }

    // A restored owner session (the probe answered).
    std::unique_ptr<AuthProvider> signedInOwner()
    {
        storeSession(u"owner"_s);
        return fx->restoreWithProbe();
    }

private Q_SLOTS:
    // QtTest runs this before every test function and data row, so each starts with its own
    // server, clock and stores.
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup() { fx.reset(); }

    // The help-request pass-throughs: "לא מחובר" without a session, the
    // tablet's refusal of a new request before anything is sent, and
    // otherwise the request of each.
    void helpRequestPassThroughs()
    {
        using Call = std::function<QCoro::Task<QJsonObject>(AuthProvider &)>;
        // The create call stays last in the list: after the loop below, the server's last request
        // is taken to be that one, and its body is checked.
        const QList<std::pair<Call, QString>> calls{
            {[](AuthProvider &a) { return a.listMySupportHelpRequests(); }, u"GET /support/help-requests"_s},
            {[](AuthProvider &a) { return a.cancelMySupportHelpRequest(7); },
             u"POST /support/help-requests/7/cancel"_s},
            {[](AuthProvider &a) { return a.createSupportHelpRequest(u"  המסך לא נטען  "_s); },
             u"POST /support/help-request"_s},
        };
        {
            // The inner scope ends the signed-out provider before the signed-in one is built.
            auto signedOut = fx->restore();
            for (const auto &[call, request] : calls) {
                const auto out = runTask(call(*signedOut));
                QVERIFY2(out.errorAs<AppException>(), qPrintable(request));
                QCOMPARE(out.message(), u"לא מחובר"_s);
            }
            QCOMPARE(fx->server.count(), 0);
        }

        auto auth = signedInOwner();
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"requests"_s, QJsonArray()}}));
        for (const auto &[call, request] : calls) {
            const auto out = runTask(call(*auth));
            QVERIFY2(out.ok(), qPrintable(out.message()));
            QCOMPARE(QString::fromLatin1(fx->server.last().verb) + u' ' + fx->server.last().apiPath(), request);
            QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer t-old"));
        }
        // The spaces around the text are gone from the body that was sent.
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"message"_s, u"המסך לא נטען"_s}}));
        // A message of blanks only is still sent, but with an empty body instead of an empty
        // message field.
        QVERIFY(runTask(auth->createSupportHelpRequest(u"   "_s)).ok());
        QCOMPARE(fx->server.last().json.toObject(), QJsonObject());

        // A kiosk tablet sends no help request; its own list still loads.
        auth->setTabletState(true, std::nullopt, std::nullopt);
        // Counted just before the refused call, so an equal count afterwards proves that nothing
        // reached the server.
        const int sent = fx->server.count();
        const auto refused = runTask(auth->createSupportHelpRequest(u"עזרה"_s));
        QVERIFY(refused.errorAs<AppException>());
        QCOMPARE(refused.message(), u"לא זמין במצב טאבלט"_s);
        QCOMPARE(fx->server.count(), sent);
        QVERIFY(runTask(auth->listMySupportHelpRequests()).ok());
    }

    // Without a stored token there is nothing to probe, so the restore ends with a single change
    // signal, no request and no refresh timer.
    void noStoredTokenIsSignedOutWithoutARequest()
    {
        AuthProvider auth;
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::restoring);
        // The spy is attached while the state is still restoring, so it also sees the signal that
        // ends the restore.
        QSignalSpy changed(&auth, &AuthProvider::changed);
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedOut);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fx->server.count(), 0);
        QVERIFY(!auth.hasSessionRefreshTimer());
    }

    void refusedProbeWithAGoodRefreshStaysSignedIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }
    // A 401 or a 403 on the probe doesn't end the session by itself: the stored refresh token is
    // tried first, and its new pair must reach the provider, the API client and the store.
    void refusedProbeWithAGoodRefreshStaysSignedIn()
    {
        QFETCH(int, status);
        storeSession(u"owner"_s);
        // The replies are queued in the order they are used: the refused probe, then the renewal,
        // then the probe sent again.
        fx->server.enqueue(
            CannedReply::json(status,
                              QJsonObject{{u"code"_s, status == 401 ? u"invalid_token"_s : u"rest_forbidden"_s},
                                          {u"message"_s, u"no"_s}}));
        fx->server.enqueue(CannedReply::json(200, refreshed(u"t-new"_s, u"r-new"_s)));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"id"_s, 12}})); // the resend after a 401
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth.token(), std::optional<QString>(u"t-new"_s));
        QCOMPARE(auth.refreshToken(), std::optional<QString>(u"r-new"_s));
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), u"t-new"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kRefreshTokenKey), u"r-new"_s);
        // In both rows the second request is the renewal, and it carries the old refresh token.
        QCOMPARE(fx->server.at(1).apiPath(), u"/auth/refresh"_s);
        QCOMPARE(fx->server.at(1).json.toObject().value(u"refresh_token"_s).toString(), u"r-old"_s);
        QCOMPARE(auth.api().authToken(), std::optional<QString>(u"t-new"_s));
        QVERIFY(auth.hasSessionRefreshTimer());
    }

    // Shares the rows of the test above, so both outcomes are checked for the same two statuses.
    void refusedProbeWithAFailingRefreshSignsOut_data() { refusedProbeWithAGoodRefreshStaysSignedIn_data(); }
    void refusedProbeWithAFailingRefreshSignsOut()
    {
        QFETCH(int, status);
        storeSession(u"owner"_s);
        // Being the default reply, the refusal also meets the renewal, so no way to keep the
        // session is left and the store must be emptied.
        fx->server.setDefaultReply(
            CannedReply::json(status,
                              QJsonObject{{u"code"_s, status == 401 ? u"invalid_token"_s : u"rest_forbidden"_s},
                                          {u"message"_s, u"no"_s}}));
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedOut);
        QVERIFY(fx->secure.values.isEmpty());
        QCOMPARE(auth.token(), std::nullopt);
        QVERIFY(!auth.hasSessionRefreshTimer());
        // Only a lower bound is checked: what matters is that a renewal was tried before signing
        // out, not how often.
        QVERIFY(fx->server.countFor(u"/auth/refresh"_s) >= 1);
    }

    // Silence isn't a refusal: when the probe runs out of time, the stored session is kept as it
    // was, so a slow network doesn't sign anyone out.
    void slowProbeKeepsTheSessionAfterEighteenSeconds()
    {
        storeSession(u"owner"_s);
        fx->server.setDefaultReply(CannedReply::neverAnswer());
        AuthProvider auth;
        // The probe has to be on its way before the clock moves, or the time would pass before its
        // limit had started to count.
        QTRY_COMPARE(fx->server.count(), 1);
        QTest::qWait(30);
        // 17,900 ms leave the probe waiting; the further 100 ms below bring it to 18,000 ms, where
        // the restore gives up waiting.
        fx->clock.advance(17'900);
        QTest::qWait(30);
        QVERIFY(auth.isLoading());
        fx->clock.advance(100);
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth.token(), std::optional<QString>(u"t-old"_s));
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), u"t-old"_s);
    }

    // Only the number 0 and the boolean false end the session. The text "0" doesn't count as a
    // flag, so that row stays signed in.
    void sessionRefreshReadsIsActiveStrictly_data()
    {
        QTest::addColumn<QJsonValue>("isActive");
        QTest::addColumn<bool>("staysSignedIn");
        QTest::newRow("integer 0") << QJsonValue(0) << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("text 0") << QJsonValue(u"0"_s) << true;
        QTest::newRow("1") << QJsonValue(1) << true;
    }
    void sessionRefreshReadsIsActiveStrictly()
    {
        QFETCH(QJsonValue, isActive);
        QFETCH(bool, staysSignedIn);
        auto auth = signedInOwner();
        // The logo comes as the text "null", which must be read as no logo and not as an address.
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"is_active"_s, isActive}, {u"daycare_logo_url"_s, u"null"_s}}));
        const auto out = runTask(auth->refreshSessionFromServer());
        QVERIFY(out.ok());
        QCOMPARE(auth->isAuthenticated(), staysSignedIn);
        // The store is emptied exactly when the session ends; a session that goes on keeps its
        // entries.
        QCOMPARE(fx->secure.values.isEmpty(), !staysSignedIn);
        if (staysSignedIn)
            QCOMPARE(auth->daycareLogoUrl(), std::nullopt);
    }

    // The server's role wins over the stored one: a session stored as staff becomes an owner's, in
    // the provider and in the store.
    void sessionRefreshSwitchesTheUserType()
    {
        storeSession(u"employee"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject()));
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        // Queued only once the restore is over, so that this reply answers the refresh below and
        // not a request of the start.
        fx->server.enqueue(
            CannedReply::json(200,
                              QJsonObject{{u"user_type"_s, u"owner"_s},
                                          {u"employee_permissions"_s, QJsonObject{{u"tabs"_s, QJsonObject()}}},
                                          {u"daycare_logo_url"_s, u"https://x/logo.png"_s}}));
        QVERIFY(runTask(auth.refreshSessionFromServer()).ok());
        QCOMPARE(auth.userType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), u"owner"_s);
        // The same reply carries staff permissions, but they must not be kept for a session that
        // has just become an owner's.
        QVERIFY(!auth.user()->value(u"employee"_s).toObject().contains(u"permissions"_s));
        QCOMPARE(auth.daycareLogoUrl(), std::optional<QString>(u"https://x/logo.png"_s));
    }

    // A stored staff session's check asks for the session's details and the
    // staff member's data together with the daycare; their answers are
    // taken once the check has passed, in their order: a session that turns
    // out to be another role's drops the staff data asked with it, and a
    // refused check takes neither.
    void staffCheckAsksForTheDetailsAtOnce_data()
    {
        // sessionType is the role the server reports, while the stored role is staff in all rows;
        // personalTaken tells whether the staff data may end up in the user.
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<int>("daycareStatus");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("personalTaken");
        QTest::newRow("staff") << u"employee"_s << 200 << true << true;
        QTest::newRow("session of an owner") << u"owner"_s << 200 << true << false;
        QTest::newRow("check refused") << u"employee"_s << 403 << false << false;
    }
    void staffCheckAsksForTheDetailsAtOnce()
    {
        QFETCH(QString, sessionType);
        QFETCH(int, daycareStatus);
        QFETCH(bool, signedIn);
        QFETCH(bool, personalTaken);
        storeSession(u"employee"_s);
        const QJsonObject refused{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"no"_s}};
        // The daycare's answer is held back for 300 ms, so the other two replies are there first
        // and the test can see that they aren't applied early.
        fx->server.enqueueFor(
            u"/daycare"_s,
            CannedReply::json(daycareStatus, daycareStatus == 200 ? QJsonObject{{u"id"_s, 12}} : refused).delayed(300));
        fx->server.enqueueFor(
            u"/app/session-refresh"_s,
            CannedReply::json(200, QJsonObject{{u"user_type"_s, sessionType}, {u"is_manager"_s, true}}));
        fx->server.enqueueFor(
            u"/employee/my-data"_s,
            CannedReply::json(200, QJsonObject{{u"personal_info"_s, QJsonObject{{u"first_name"_s, u"שירה"_s}}}}));
        // Requests without a reply of their own are refused, a token renewal included, so the row
        // with the refused check ends signed out.
        fx->server.setDefaultReply(CannedReply::json(403, refused));
        AuthProvider auth;
        // Both detail requests have arrived while the check is still open: had they been sent
        // after it, the provider wouldn't still be loading with no user below.
        QTRY_COMPARE(fx->server.countFor(u"/employee/my-data"_s), 1);
        QCOMPARE(fx->server.countFor(u"/app/session-refresh"_s), 1);
        QVERIFY(auth.isLoading());
        QVERIFY(!auth.user());
        QTRY_VERIFY_WITH_TIMEOUT(!auth.isLoading(), 10000);
        QCOMPARE(auth.isAuthenticated(), signedIn);
        if (!signedIn) {
            QVERIFY(!auth.user());
            return;
        }
        QCOMPARE(auth.userType(), userTypeFromText(sessionType));
        const QJsonObject employee = auth.user().value_or(QJsonObject()).value(u"employee"_s).toObject();
        // The first name comes from the staff data. In the owner row that data is dropped, and the
        // missing field reads as an empty string.
        QCOMPARE(employee.value(u"first_name"_s).toString(), personalTaken ? u"שירה"_s : QString());
        // The server sends the manager flag in every row, but it is kept under the employee only
        // when the session really is a staff member's.
        QCOMPARE(employee.value(u"is_manager"_s).toBool(), sessionType == u"employee"_s);
    }

    // Returns to the foreground refresh the session only if enough time has passed since the last
    // refresh. The test clock stands at 0, 100, 250 and 300 s for the four steps.
    void foregroundRefreshIsThrottled()
    {
        auto auth = signedInOwner();
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject()));
        // Each refresh must have finished before the clock moves on, or its
        // receive limit would run out and the retry would count as a refresh.
        const auto logo = [](int n) {
            return CannedReply::json(200, QJsonObject{{u"daycare_logo_url"_s, u"https://x/%1.png"_s.arg(n)}});
        };
        // Each reply has a logo of its own number, so the logo shows which refresh has been taken
        // in.
        fx->server.enqueue(logo(1));
        auth->onForeground();
        QTRY_COMPARE(fx->server.countFor(u"/app/session-refresh"_s), 1);
        QTRY_COMPARE(auth->daycareLogoUrl(), std::optional<QString>(u"https://x/1.png"_s));
        // At 100 s the last refresh is too recent, so this return to the foreground sends nothing.
        fx->clock.advance(100'000);
        auth->onForeground();
        QTest::qWait(100);
        QCOMPARE(fx->server.countFor(u"/app/session-refresh"_s), 1);
        // Now 250 s have passed since the first refresh, and the next one goes out.
        fx->clock.advance(150'000);
        fx->server.enqueue(logo(2));
        auth->onForeground();
        QTRY_COMPARE(fx->server.countFor(u"/app/session-refresh"_s), 2);
        QTRY_COMPARE(auth->daycareLogoUrl(), std::optional<QString>(u"https://x/2.png"_s));
        // The periodic tick at 300 s falls inside the window of the refresh at 250 s.
        fx->clock.advance(50'000);
        QTest::qWait(100);
        QCOMPARE(fx->server.countFor(u"/app/session-refresh"_s), 2);
    }

    // Signing out must finish locally although neither the server nor the topic unsubscription
    // ever answers. What it sends to the server is left to run in the background.
    void signOutWithTheBackendUnreachableEndsAtOnce()
    {
        HangingNotifications notifications;
        storeSession(u"employee"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject()));
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(auth.isAuthenticated());
        // The three staff preferences belong to the session and must go with it; the chosen
        // language, set below, belongs to the device and must stay.
        for (const QString &key :
             {AuthProvider::kEmployeePrefPush, AuthProvider::kEmployeePrefSms, AuthProvider::kEmployeePrefGps})
            fx->prefs.setValue(key, true);
        fx->prefs.setValue(u"language_selected"_s, true);

        // Resets and change signals write to one list, so their order can be compared as a whole.
        QStringList order;
        for (const QString &name : {u"children"_s, u"owner"_s, u"expense"_s, u"attendance"_s})
            auth.registerResetOperation(name, [&order, name] { order.append(name); });
        // A name that is already registered keeps its first operation: "children" appears once in
        // the expected order and "twice" not at all.
        auth.registerResetOperation(u"children"_s, [&order] { order.append(u"twice"_s); });
        // Listeners must be told after the resets have run, so that they don't read the ended
        // session's data; "notify" therefore comes last, and only once.
        connect(&auth, &AuthProvider::changed, this, [&order] { order.append(u"notify"_s); });

        fx->server.clearRequests();
        // From here on the server stays silent, so a sign-out that waited for a reply would miss
        // the limit below.
        fx->server.setDefaultReply(CannedReply::neverAnswer());
        auto task = auth.logout();
        // The 3 s are real time and the test clock stands still, so the task can't be finishing
        // through a timeout of its own.
        QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 3000);
        QCOMPARE(order, (QStringList{u"children"_s, u"owner"_s, u"expense"_s, u"attendance"_s, u"notify"_s}));
        QVERIFY(fx->secure.values.isEmpty());
        for (const QString &key : {AuthProvider::kInstallBindingKey, AuthProvider::kEmployeePrefPush,
                                   AuthProvider::kEmployeePrefSms, AuthProvider::kEmployeePrefGps})
            QVERIFY2(!fx->prefs.contains(key), qPrintable(key));
        QVERIFY(fx->prefs.contains(u"language_selected"_s));
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedOut);
        QCOMPARE(auth.api().authToken(), std::nullopt);
        QVERIFY(!WindowsPushService::instance().isPolling());
        // The unsubscription was started with the daycare and role of the ended session, and the
        // sign-out still didn't wait for it.
        QCOMPARE(notifications.calls, (QList<QPair<qint64, QString>>{{12, u"employee"_s}}));
        // The backend logout still goes out with the ended session's token.
        QTRY_COMPARE(fx->server.countFor(u"/auth/logout"_s), 1);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer t-old"));
        // Let the background calls run out before the fakes go.
        fx->server.stop();
        // Ten rounds of 60 s let the calls and their retries time out, with a short real wait in
        // each for the event loop. The full hour after them ends the sleep of the hanging
        // unsubscription.
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(20);
            fx->clock.advance(60'000);
        }
        fx->clock.advance(3'600'000);
        QTest::qWait(20);
    }

    // A renewal that was under way at sign-out must not bring the session back when its reply
    // finally comes.
    void lateRefreshReplyAfterSignOutIsDropped()
    {
        auto auth = signedInOwner();
        // The 300 ms delay gives the sign-out time to overtake the reply.
        fx->server.enqueue(CannedReply::json(200, refreshed(u"t-late"_s, u"r-late"_s)).delayed(300));
        auto refresh = auth->tryRefreshToken();
        // Waits until the renewal has reached the server; otherwise the sign-out could come before
        // the request and nothing would be in flight.
        QTRY_COMPARE(fx->server.count(), 1);
        QVERIFY(runTask(auth->logout()).ok());
        QVERIFY(fx->secure.values.isEmpty());
        QTRY_VERIFY(refresh.isReady());
        // The late reply itself is good, yet the renewal reports failure, because the session it
        // was meant for is gone. The store is checked a second time for that reason.
        QCOMPARE(QCoro::waitFor(std::move(refresh)), false);
        QVERIFY(fx->secure.values.isEmpty());
        QCOMPARE(auth->token(), std::nullopt);
        QCOMPARE(auth->api().authToken(), std::nullopt);
    }

    // While a linked role is active, its tokens live in memory only. The store goes on holding the
    // owner, so a restart returns to the primary identity.
    void linkedRoleTokensStayOutOfTheStore()
    {
        auto auth = signedInOwner();
        // The snapshot is taken before the identity is replaced; the other way round it would hold
        // the linked role as the primary one.
        auth->setPrimarySnapshot(auth->identity());
        auth->setIdentity({u"t-linked"_s, u"r-linked"_s, UserType::employee, 7, 12, u"גן נובלה"_s, QJsonObject()});
        // The first reply renews the linked role's tokens, the second answers the session refresh
        // with yet another role. Neither may reach the store.
        fx->server.enqueue(CannedReply::json(200, refreshed(u"t-linked2"_s, u"r-linked2"_s)));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"user_type"_s, u"parent"_s}}));
        const auto ok = runTask(auth->tryRefreshToken());
        QVERIFY(ok.ok() && *ok.value);
        QCOMPARE(auth->token(), std::optional<QString>(u"t-linked2"_s));
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::linkedRole);
        QCOMPARE(auth->primaryUserType(), std::optional<UserType>(UserType::owner));
        QVERIFY(runTask(auth->refreshSessionFromServer()).ok());
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), u"t-old"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kRefreshTokenKey), u"r-old"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), u"owner"_s);
    }

    // A reply with status 200 but no token counts as a failed renewal, even though it has a new
    // refresh token. The call itself ends without an error, gives no token and leaves the session
    // cleared.
    void refreshWithoutATokenFails()
    {
        auto auth = signedInOwner();
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"refresh_token"_s, u"r-2"_s}}));
        const auto out = runTask(auth->refreshTokenForInterceptor());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, std::nullopt);
        QVERIFY(!fx->secure.values.contains(AuthProvider::kTokenKey));
        QCOMPARE(auth->token(), std::nullopt);
    }

    // A restart reads the whole stored session, its install binding and a
    // kiosk's class included, from the keyring in one ask.
    void restoreReadsTheKeyringOnce_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("owner") << u"owner"_s;
        QTest::newRow("kiosk tablet") << u"tablet"_s;
    }
    void restoreReadsTheKeyringOnce()
    {
        QFETCH(QString, type);
        storeSession(type);
        fx->secure.values.insert(AuthProvider::kUserIdKey, u"77"_s);
        // The tablet entries are stored in the owner row too, which shows that they are taken over
        // for a kiosk session only.
        fx->secure.values.insert(AuthProvider::kTabletClassIdKey, u"5"_s);
        fx->secure.values.insert(AuthProvider::kTabletClassNameKey, u"פרפרים"_s);
        fx->secure.values.insert(AuthProvider::kTabletTypeKey, u"class"_s);
        auto auth = fx->restoreWithProbe();
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedIn);
        // One combined read and no single ones: a separate read for any of the values would raise
        // one of the two counters.
        QCOMPARE(fx->secure.readManyCalls, 1);
        QCOMPARE(fx->secure.readCalls, 0);
        QCOMPARE(auth->token(), std::optional(u"t-old"_s));
        QCOMPARE(auth->daycareId(), std::optional<qint64>(12));
        QCOMPARE(auth->daycareName(), std::optional(u"גן נובלה"_s));
        QCOMPARE(auth->userId(), std::optional<qint64>(77));
        const bool tablet = type == u"tablet"_s;
        QCOMPARE(auth->isTabletMode(), tablet);
        QCOMPARE(auth->tabletClassId(), tablet ? std::optional<qint64>(5) : std::nullopt);
        QCOMPARE(auth->tabletClassName(), tablet ? std::optional(u"פרפרים"_s) : std::nullopt);
        QCOMPARE(auth->tabletType(), tablet ? std::optional(u"class"_s) : std::nullopt);
    }

    // The binding in the preferences ties the stored tokens to this installation. Tokens without
    // it come from an earlier installation and are wiped.
    void freshInstallOverAnOldKeyringWipesTheSession()
    {
        storeSession(u"owner"_s);
        fx->prefs.remove(AuthProvider::kInstallBindingKey);
        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedOut);
        QVERIFY(fx->secure.values.isEmpty());
        // The session is dropped before the probe, so the old token is never sent.
        QCOMPARE(fx->server.count(), 0);
    }

    // The same recovery as with the canned replies, but against the local backend, which issues
    // the tokens and has to accept the renewed one.
    void restoreAgainstTheLocalBackend()
    {
        LocalBackend backend;
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        ApiCore::setSiteUrl(backend.siteUrl());
        const QJsonObject session = backend.signIn(u"0501234567"_s, u"owner"_s);
        QVERIFY(!session.isEmpty());
        // The fixed tokens are written first and then replaced by the real ones; in the reverse
        // order the real ones would be lost.
        storeSession(u"owner"_s, QString::number(session.value(u"daycare_id"_s).toInt()));
        fx->secure.values.insert(AuthProvider::kTokenKey, session.value(u"token"_s).toString());
        fx->secure.values.insert(AuthProvider::kRefreshTokenKey, session.value(u"refresh_token"_s).toString());
        // The token is valid, but the probe is made to answer 403, which forces the provider to
        // renew it.
        QVERIFY(backend.setFault({u"/daycare"_s, u"GET"_s, 403,
                                  QJsonObject{{u"code"_s, u"rest_forbidden"_s},
                                              {u"message"_s, u"אין הרשאה"_s},
                                              {u"data"_s, QJsonObject{{u"status"_s, 403}}}}}));
        AuthProvider auth;
        QTRY_VERIFY_WITH_TIMEOUT(!auth.isLoading(), 10000);
        QCOMPARE(auth.sessionState(), AuthProvider::SessionState::signedIn);
        // Still being signed in isn't enough: a changed token proves that the renewal took place.
        QVERIFY(auth.token() && *auth.token() != session.value(u"token"_s).toString());
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), *auth.token());
        // The renewed token is good for the next call.
        const auto info = runTask(auth.api().getDaycareInfo(*auth.token()));
        QVERIFY2(info.ok(), qPrintable(info.message()));
    }

    // A restart keeps what a staff member may do: the restored session has
    // the manager flag and the permissions of a fresh sign-in.
    void restoredStaffSessionKeepsItsRights_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("manager");
        QTest::newRow("manager") << u"0502345678"_s << true;
        QTest::newRow("plain staff") << u"0503456789"_s << false;
    }
    void restoredStaffSessionKeepsItsRights()
    {
        QFETCH(QString, phone);
        QFETCH(bool, manager);
        LocalBackend backend;
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        ApiCore::setSiteUrl(backend.siteUrl());

        // Held by pointer so that it can be ended before the second provider reads the store.
        auto fresh = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!fresh->isLoading());
        QVERIFY(runTask(fresh->requestOtp(phone, u"employee"_s)).ok());
        QVERIFY(runTask(fresh->verifyOtp(backend.otpFor(phone), phone, u"employee"_s)).ok());
        // The permissions may arrive after the sign-in has returned, so the comparison waits for
        // them.
        QTRY_VERIFY(fresh->user() && fresh->user()->value(u"employee"_s).toObject().contains(u"permissions"_s));
        QCOMPARE(fresh->isManager(), manager);
        const QJsonObject freshEmployee = fresh->user()->value(u"employee"_s).toObject();
        // The provider is destroyed without signing out, so its session stays in the store for the
        // next one.
        fresh.reset();

        AuthProvider restored; // what is stored, as after a restart
        QTRY_VERIFY_WITH_TIMEOUT(!restored.isLoading(), 10000);
        QCOMPARE(restored.sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(restored.isManager(), manager);
        QCOMPARE(restored.user()->value(u"employee"_s).toObject().value(u"permissions"_s),
                 freshEmployee.value(u"permissions"_s));
        // The restored session must decide as the shared rules do for the fresh session's data,
        // whatever the backend allows for these tabs.
        for (const QString &tab : {u"employees"_s, u"reports"_s, u"gallery"_s})
            QCOMPARE(restored.employeeCanViewTab(tab),
                     staff_permissions::employeeCanViewTab(UserType::employee,
                                                           QJsonObject{{u"employee"_s, freshEmployee}}, tab));
    }

    void staffPermissions()
    {
        namespace sp = staff_permissions;
        // Builds a user the way the session holds it. The extra fields are placed beside the
        // permissions, in the employee object, which is where the manager flag belongs.
        const auto staff = [](QJsonObject permissions, QJsonObject extra = {}) {
            QJsonObject employee{{u"permissions"_s, permissions}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                employee.insert(it.key(), it.value());
            return std::optional<QJsonObject>(QJsonObject{{u"employee"_s, employee}});
        };
        const auto e = std::optional<UserType>(UserType::employee);
        const auto noGallery = staff(QJsonObject{{u"tabs"_s, QJsonObject{{u"gallery"_s, 0}, {u"today"_s, u"0"_s}}}});
        QVERIFY(!sp::employeeCanViewEmployeeModule(e, noGallery, u"gallery"_s));
        // Cloud storage has no entry of its own here and yet is hidden: it follows the gallery's
        // switch. The calendar, also without an entry, stays visible.
        QVERIFY(!sp::employeeCanViewEmployeeModule(e, noGallery, u"cloud_storage"_s));
        QVERIFY(sp::employeeCanViewEmployeeModule(e, noGallery, u"calendar"_s));
        QVERIFY(sp::employeeCanViewTab(e, noGallery, u"today"_s)); // the text "0" is not a flag
        // The tab switches limit staff only, so an owner sees the gallery despite the 0.
        QVERIFY(sp::employeeCanViewTab(UserType::owner, noGallery, u"gallery"_s));
        // A manager isn't bound by the switches either; here the flag is the number 1 and not a
        // boolean.
        const auto manager = staff(QJsonObject{{u"tabs"_s, QJsonObject{{u"gallery"_s, 0}}}}, {{u"is_manager"_s, 1}});
        QVERIFY(sp::employeeCanViewEmployeeModule(e, manager, u"gallery"_s));

        // When the two places disagree, the entry under features wins over the older one beside
        // it: true against false gives true.
        const auto both = staff(
            QJsonObject{{u"features"_s, QJsonObject{{u"can_send_messages"_s, true}}}, {u"send_messages"_s, false}});
        QVERIFY(sp::employeeHasFeature(e, both, u"can_send_messages"_s));
        // Without a features entry, the older field decides.
        const auto legacyOnly = staff(QJsonObject{{u"send_messages"_s, false}});
        QVERIFY(!sp::employeeHasFeature(e, legacyOnly, u"can_send_messages"_s));
        // The text "yes" isn't a flag, so it is passed over and the older field's 0 decides.
        const auto textFeature = staff(
            QJsonObject{{u"features"_s, QJsonObject{{u"can_send_messages"_s, u"yes"_s}}}, {u"send_messages"_s, 0}});
        QVERIFY(!sp::employeeHasFeature(e, textFeature, u"can_send_messages"_s));
        // A feature that no entry mentions is allowed, so staff lose only what is explicitly
        // switched off.
        QVERIFY(sp::employeeHasFeature(e, legacyOnly, u"can_fly"_s));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
NUVELA_TEST_GUILESS_MAIN(TstAuthProvider)
#include "tst_auth_provider.moc"
