// Sign-in by one-time code: the phone check, the stored session, the refused
// replies, the consents of the first run and the push-token attempts.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api/api_core.h"
#include "services/shell/app_log_service.h"
#include "utils/errors.h"

#include "support/auth_test_fixture.h"
#include "support/local_backend_fixture.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The body of an accepted sign-in. It carries no id of the signed-in person, so tests that need
// one add it themselves. The token is a parameter so that a second sign-in in the same test can be
// given a different session.
QJsonObject session(const QString &token = u"t-1"_s)
{
    return {{u"token"_s, token},
            {u"refresh_token"_s, u"r-1"_s},
            {u"expires_at"_s, u"2026-12-15 10:00:00"_s},
            {u"daycare_id"_s, 12},
            {u"daycare_name"_s, u"גן נובלה"_s},
            {u"owner"_s, QJsonObject{{u"display_name"_s, u"מיכל"_s}}}};
}

// The push-registration entries of the client log since the last mark,
// oldest first (the log is a ring, so its size says nothing).
void markLog()
{
    // Only the source "test" matters here, as pushEntries() stops at it; the level and the message
    // are not looked at.
    AppLogService::instance().log(u"debug"_s, u"test"_s, u"mark"_s);
}
QStringList pushEntries()
{
    QStringList out;
    // The walk runs from the newest entry to the oldest. Stopping at the mark therefore drops what
    // was logged before it, and prepending turns the rest into oldest-first order. If the mark is
    // missing, the walk covers the whole snapshot and picks up entries of earlier tests.
    for (const QVariantMap &entry : AppLogService::instance().snapshot()) {
        if (entry.value(u"source"_s).toString() == u"test"_s)
            break;
        if (entry.value(u"source"_s).toString() == u"push_register"_s)
            out.prepend(entry.value(u"message"_s).toString());
    }
    return out;
}

} // namespace

// Each test signs in through a fresh fixture that supplies the server, the secure store, the
// preferences and the clock. Replies queued with enqueue() are scripted for particular requests,
// while other requests get the default reply. Some work goes on after the sign-in task has ended,
// which is why several checks poll with QTRY instead of comparing at once.
class TstAuthSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // A restart over the stores as they are now. On a fresh fixture they hold no session, so the
    // provider comes up signed out; call it before anything is stored.
    std::unique_ptr<AuthProvider> signedOut() { return fx->restore(); }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // A sign-in sets off further requests of its own, and this reply lets them succeed without
        // being scripted test by test.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    }
    // Runs after the test function has returned, so a provider held in a local variable is already
    // gone when the fixture it works on is destroyed.
    void cleanup() { fx.reset(); }

    // The rows sit on both sides of the length check, counted after the dashes are removed: 9 and
    // 10 digits pass, 8 and 16 are refused. The expected text is the bare digits, with no country
    // prefix added and no zero dropped.
    void phoneIsReducedToItsDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused without a request
        QTest::newRow("dashes") << u"050-123-4567"_s << u"0501234567"_s;
        QTest::newRow("nine digits") << u"050123456"_s << u"050123456"_s;
        QTest::newRow("eight digits") << u"05012345"_s << QString();
        QTest::newRow("sixteen digits") << u"0501234567890123"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void phoneIsReducedToItsDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto auth = signedOut();
        const auto out = runTask(auth->requestOtp(typed, u"owner"_s, std::nullopt, QStringList{u"sms"_s, u"email"_s}));
        QVERIFY(out.finished);
        const QString error = out.ok() ? QString() : out.message();
        if (sent.isEmpty()) {
            QCOMPARE(error, u"מספר טלפון לא תקין"_s);
            // The count of zero shows that the length is checked before anything is sent, not that
            // the server refused the number.
            QCOMPARE(fx->server.count(), 0);
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(fx->server.count(), 1);
            const QJsonObject body = fx->server.last().json.toObject();
            QCOMPARE(body.value(u"phone"_s).toString(), sent);
            QCOMPARE(body.value(u"channels"_s).toArray().size(), 2);
        }
    }

    void signInStoresTheSession()
    {
        auto auth = signedOut();
        // Only the sign-in reply is scripted. The requests that follow it fall back to the default
        // reply from init().
        fx->server.enqueue(CannedReply::json(200, session()));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"050-123-4567"_s, u"owner"_s)).ok());
        QVERIFY(auth->isAuthenticated());
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth->userType(), std::optional(UserType::owner));
        QCOMPARE(auth->daycareId(), std::optional<qint64>(12));
        // The token has to reach three places: the API client, the log service and the secure
        // store. Missing one of them would leave a session that works only in part or is lost at
        // the next start.
        QCOMPARE(auth->api().authToken(), std::optional<QString>(u"t-1"_s));
        QVERIFY(AppLogService::instance().hasAuthToken());
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), u"t-1"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kRefreshTokenKey), u"r-1"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), u"owner"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kDaycareIdKey), u"12"_s);
        QCOMPARE(fx->secure.values.value(AuthProvider::kDaycareNameKey), u"גן נובלה"_s);
        // The first request is the sign-in itself; last() could already be one of the requests
        // that follow it.
        const QJsonObject body = fx->server.requests().first().json.toObject();
        QCOMPARE(body.value(u"phone"_s).toString(), u"0501234567"_s);
        // With no push token at hand the member is left out altogether, not sent as null or as an
        // empty text.
        QVERIFY(!body.contains(u"push_token"_s));
        // The install binding is written after verifyOtp() has ended, so its presence is polled
        // for. The same value must then stand in both the preferences and the secure store.
        QTRY_VERIFY(fx->secure.values.contains(AuthProvider::kInstallBindingKey));
        QCOMPARE(fx->prefs.value(AuthProvider::kInstallBindingKey).toString(),
                 fx->secure.values.value(AuthProvider::kInstallBindingKey));
    }

    // Whose session it is, by role: the children cache is kept under that
    // person, and a restart knows them again.
    void signInNamesThePerson_data()
    {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QJsonObject>("ids"); // members added to the sign-in reply
        QTest::addColumn<qint64>("userId"); // 0: none
        // Both ids are present and differ, so the row fixes their precedence: the top-level
        // user_id 31 wins over the employee record's 7.
        QTest::newRow("staff member") << u"employee"_s
                                      << QJsonObject{{u"user_id"_s, 31}, {u"employee"_s, QJsonObject{{u"id"_s, 7}}}}
                                      << qint64(31);
        // Without a user_id, the id of the record named after the role is taken.
        QTest::newRow("parent, only the role record")
            << u"parent"_s << QJsonObject{{u"parent"_s, QJsonObject{{u"id"_s, 41}}}} << qint64(41);
        // The id comes as the text "5" and must still be read as the number 5.
        QTest::newRow("owner, the user record")
            << u"owner"_s << QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"5"_s}}}} << qint64(5);
        QTest::newRow("tablet") << u"tablet"_s << QJsonObject{{u"tablet_id"_s, 3}} << qint64(3);
        // An id of 0 counts as no id, so nobody is named although the member is there.
        QTest::newRow("no id") << u"parent"_s << QJsonObject{{u"user_id"_s, 0}} << qint64(0);
    }
    void signInNamesThePerson()
    {
        QFETCH(QString, userType);
        QFETCH(QJsonObject, ids);
        QFETCH(qint64, userId);
        auto auth = signedOut();
        QJsonObject reply = session();
        // The row's members are laid over session(), which names nobody, so the expected id can
        // come only from the row.
        for (auto it = ids.begin(); it != ids.end(); ++it)
            reply.insert(it.key(), it.value());
        // connectTablet() is given a code and no role, so the reply itself has to say that this is
        // a tablet. The other roles are passed to verifyOtp().
        if (userType == u"tablet"_s) {
            reply.insert(u"user_type"_s, u"tablet"_s);
            fx->server.enqueue(CannedReply::json(200, reply));
            QVERIFY(runTask(auth->connectTablet(u"DEMO-TABL-0001"_s)).ok());
        } else {
            fx->server.enqueue(CannedReply::json(200, reply));
            QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, userType)).ok());
        }
        const ChildrenCacheOwner owner = ChildrenCacheOwner::of(*auth);
        // The 12 is the daycare_id of session(). For the "no id" row the owner is {parent, 0, 12},
        // which is not valid, so no cache may be kept under it.
        QCOMPARE(owner, (ChildrenCacheOwner{userType, userId, 12}));
        QCOMPARE(owner.isValid(), userId > 0);
        // value() gives an empty text for a key that is not there, which is what the row without
        // an id expects.
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserIdKey), userId > 0 ? QString::number(userId) : QString());

        // The first run must finish its late writes before its provider is destroyed, as the
        // restart below reads the same stores.
        QTRY_VERIFY(fx->secure.values.contains(AuthProvider::kInstallBindingKey));
        auth.reset();
        // No reply is scripted for the restart: the id has to come back from what the sign-in
        // stored. The row without an id reads back as 0 through value_or().
        const auto restored = fx->restoreWithProbe();
        QCOMPARE(restored->userId().value_or(0), userId);
    }

    void signOutDeletesTheChildrenCache()
    {
        auto auth = signedOut();
        QJsonObject reply = session();
        reply.insert(u"user_id"_s, 41);
        fx->server.enqueue(CannedReply::json(200, reply));
        // The children come as the default reply and not from the queue, because a queued reply
        // could be taken by one of the requests the sign-in sends by itself.
        fx->server.setDefaultReply(CannedReply::json(
            200,
            QJsonObject{{u"success"_s, true},
                        {u"children"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"first_name"_s, u"נועה"_s}}}}}));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0541000001"_s, u"parent"_s)).ok());
        ChildrenProvider children;
        // The owner is taken while signed in, since the cache path is still needed after logout(),
        // when the provider no longer names this person.
        const ChildrenCacheOwner owner = ChildrenCacheOwner::of(*auth);
        QVERIFY(runTask(children.loadChildren(*auth->token(), owner)).ok());
        QCOMPARE(children.children().size(), 1);
        // The cache is written off the UI thread.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ChildrenProvider::cacheFilePath(owner)), 10000);

        QVERIFY(runTask(auth->logout()).ok());
        // Checked without polling: the file must be gone by the time the logout task ends. The
        // provider was never told about the children holder, so the deletion works on the files
        // alone.
        QVERIFY(!QFile::exists(ChildrenProvider::cacheFilePath(owner)));
    }

    // A reply without a token is a failed sign-in, not a session without one.
    void replyWithoutTokenIsAFailedSignIn()
    {
        auto auth = signedOut();
        QJsonObject reply = session();
        // All other members stay, so the missing token alone must make the sign-in fail.
        reply.remove(u"token"_s);
        fx->server.enqueue(CannedReply::json(200, reply));
        const auto out = runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s));
        QVERIFY(out.errorAs<AppException>());
        QVERIFY(!auth->isAuthenticated());
        QVERIFY(!auth->token());
        QVERIFY(!auth->user());
        QVERIFY(!fx->secure.values.contains(AuthProvider::kTokenKey));
        // The role is checked too, because a role stored without a token would be a half-written
        // session for the next start to find.
        QVERIFY(!fx->secure.values.contains(AuthProvider::kUserTypeKey));
    }

    void refusedCodeChangesNothing()
    {
        auto auth = signedOut();
        fx->server.enqueue(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"invalid_otp"_s}, {u"message"_s, u"קוד האימות שגוי."_s}}));
        const auto out = runTask(auth->verifyOtp(u"111111"_s, u"0501234567"_s, u"owner"_s));
        // A refusal by the server comes as the API's own exception type, which carries the reply's
        // code and message.
        QVERIFY(out.errorAs<NuvelaApiException>());
        QVERIFY(!auth->isAuthenticated());
        // The whole store is checked, not single keys, so a refused code may not leave even the
        // phone or the role behind.
        QVERIFY(fx->secure.values.isEmpty());
    }

    // An unknown role text signs in as a parent and is stored as "parent",
    // so the next start restores the same role.
    void unknownRoleTextIsNotStored()
    {
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, session()));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"manager"_s)).ok());
        QCOMPARE(auth->userType(), std::optional(UserType::parent));
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), u"parent"_s);
    }

    void consentsAreSentOnce()
    {
        // The answers given before anyone has signed in. Two are granted and one is declined, so
        // the test can tell "answered" from "agreed".
        fx->prefs.setValue(u"consent_privacy"_s, true);
        fx->prefs.setValue(u"consent_terms"_s, true);
        fx->prefs.setValue(u"consent_association_broadcast"_s, false);
        fx->prefs.setValue(u"consent_date"_s, u"2026-01-02T10:00:00.000"_s);
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, session()));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        // The consents go out after verifyOtp() has ended. This mark appearing in the preferences
        // is the signal that the sending is over and the recorded requests may be counted.
        QTRY_COMPARE(fx->prefs.value(u"consents_synced_version"_s).toInt(), 2);
        QStringList purposes;
        for (const RecordedRequest &r : fx->server.requests())
            if (r.apiPath() == u"/consent"_s) {
                purposes << r.json.toObject().value(u"purpose"_s).toString();
                // The stored consent date is passed on unchanged as the policy version.
                QCOMPARE(r.json.toObject().value(u"policy_version"_s).toString(), u"2026-01-02T10:00:00.000"_s);
            }
        // The declined broadcast consent is not sent at all, and the granted ones go out in a
        // fixed order.
        QCOMPARE(purposes, (QStringList{u"privacy"_s, u"terms"_s}));

        // Drops the two consents of the first sign-in, so the count at the end belongs to the
        // second one alone.
        fx->server.clearRequests();
        // The sign-out's call to the backend runs on in the background; it
        // takes none of the replies scripted for the next sign-in.
        fx->server.setApart(u"/auth/logout"_s, CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        runTask(auth->logout());
        fx->server.enqueue(CannedReply::json(200, session(u"t-2"_s)));
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.countFor(u"/consent"_s), 0);
    }

    // The desktop has no cloud-push token: four misses at 0, 60, 360 and
    // 1,260 seconds, then one "exhausted" entry.
    void pushRegistrationMissesFourTimes()
    {
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, session()));
        // The mark has to come before the sign-in, since the first push attempt follows it without
        // any step of the clock.
        markLog();
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"parent"_s)).ok());
        const QStringList before;
        // The miss at 0 seconds must be logged before the clock moves, or the steps below would
        // count from a different start.
        QTRY_COMPARE(pushEntries().size() - before.size(), 1);
        // The steps go in pairs, one stopping a second short of an attempt and one landing on it:
        // 59 and 60 s, then 359 and 360 s, then 1,259 and 1,260 s.
        const QList<qint64> steps{59'000, 1'000, 299'000, 1'000, 899'000, 1'000};
        const QList<int> expected{1, 2, 2, 3, 3, 4};
        for (int i = 0; i < steps.size(); ++i) {
            fx->clock.advance(steps[i]);
            QCoreApplication::processEvents();
            // The last step brings two entries at once, the fourth miss and the "exhausted" one,
            // so the count goes from 3 to 5.
            QCOMPARE(pushEntries().size() - before.size(), expected[i] + (i == steps.size() - 1 ? 1 : 0));
        }
        const QStringList added = pushEntries();
        QCOMPARE(added,
                 (QStringList{u"fcm_token_null"_s, u"fcm_token_null"_s, u"fcm_token_null"_s, u"fcm_token_null"_s,
                              u"fcm_register_exhausted"_s}));
        // A miss ends before the network: with no token to register, no request is sent.
        QCOMPARE(fx->server.countFor(u"/push/register"_s), 0);
    }

    void signOutEndsTheRegistration()
    {
        auto auth = signedOut();
        fx->server.enqueue(CannedReply::json(200, session()));
        markLog();
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"parent"_s)).ok());
        QCoreApplication::processEvents();
        const qsizetype before = 0;
        QCOMPARE(pushEntries().size(), 1);
        // 100 s lies past the attempt at 60 s and short of the one at 360 s, so exactly one more
        // entry is due.
        fx->clock.advance(100'000); // the second attempt
        QCoreApplication::processEvents();
        runTask(auth->logout());
        // The clock now stands at 2,100 s, beyond the attempts due at 360 and 1,260 s. Had the
        // sign-out left the retry timer running, more entries would show up here.
        fx->clock.advance(2'000'000);
        QCoreApplication::processEvents();
        QCOMPARE(pushEntries().size(), before + 2); // attempts one and two, then nothing
    }

    void ownerSignsInAgainstTheLocalBackend()
    {
        // Declared before the provider, so it is destroyed after it and still answers the calls
        // the provider makes until then.
        LocalBackend backend;
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        // Has to come before the provider is made, so that its requests go to this backend and not
        // to the recording server. The secure store is still the fixture's.
        ApiCore::setSiteUrl(backend.siteUrl());
        auto auth = std::make_unique<AuthProvider>();
        // This provider is built directly, so the test itself waits for its start-up to end before
        // signing in.
        QTRY_VERIFY(!auth->isLoading());
        // A failed request gives an empty object here, so the test stops at the next check instead
        // of reading a missing value.
        const QJsonObject reply = runTask(auth->requestOtp(u"050-123-4567"_s, u"owner"_s, std::nullopt,
                                                           QStringList{u"sms"_s, u"email"_s, u"push"_s}))
                                      .value.value_or(QJsonObject());
        QVERIFY(reply.value(u"channels_used"_s).isArray());
        // The code is looked up under the bare digits although the request was typed with dashes,
        // so the number must have been reduced before it was sent.
        const QString code = backend.otpFor(u"0501234567"_s);
        QCOMPARE(code.size(), 6);
        QVERIFY(runTask(auth->verifyOtp(code, u"050-123-4567"_s, u"owner"_s)).ok());
        QCOMPARE(auth->sessionState(), AuthProvider::SessionState::signedIn);
        QCOMPARE(auth->userType(), std::optional(UserType::owner));
        QVERIFY(auth->token());
        QCOMPARE(fx->secure.values.value(AuthProvider::kTokenKey), *auth->token());
        QCOMPARE(fx->secure.values.value(AuthProvider::kUserTypeKey), u"owner"_s);
        QCOMPARE(auth->daycareId(), std::optional<qint64>(1));
        // The one-time code stays off the client log.
        for (const QVariantMap &entry : AppLogService::instance().snapshot())
            QVERIFY(!QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson().contains(code.toUtf8()));
        runTask(auth->logout());
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included at the end, after
// the class.
NUVELA_TEST_GUILESS_MAIN(TstAuthSignIn)
#include "tst_auth_sign_in.moc"
