// Sign-in, session, consent, account and device endpoints.

#include "services/api/session_endpoints.h"

#include "endpoint_family_checks.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = SessionEndpoints;

FamilyCase<Api> lenientRow(const char *name, std::function<QCoro::Task<QJsonObject>(Api &)> f, QByteArray verb,
                           QString path, std::optional<QJsonValue> body = std::nullopt)
{
    return row<Api>(name, invoking<Api>(f), std::move(verb), std::move(path), {}, std::move(body),
                    ReplyRule::lenient);
}

// Rows without a token of their own send the token the client holds.
std::function<QCoro::Task<QJsonObject>(Api &)> holdingToken(std::function<QCoro::Task<QJsonObject>(Api &)> f)
{
    return [f](Api &a) {
        a.setAuthToken(kTestToken);
        return f(a);
    };
}

QList<FamilyCase<Api>> cases()
{
    const auto r = [](auto... args) { return row<Api>(args...); };
    const auto nothing = [](const char *name, std::function<QCoro::Task<>(Api &)> f, QString path, QJsonObject body) {
        return row<Api>(name, invokingVoid<Api>(f), "POST", std::move(path), {}, body, ReplyRule::custom,
                        nothingProbes());
    };
    return {
        r("verifyOtp digits only, no push token",
          invoking<Api>(holdingToken([](Api &a) { return a.verifyOtp(u" 12-34 56 "_s, u"0501234567"_s, std::nullopt, u"employee"_s); })),
          "POST", u"/auth/verify-otp"_s, QueryList{},
          QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"employee"_s}, {u"otp"_s, u"123456"_s},
                      {u"device_type"_s, u"windows"_s}}),
        r("verifyOtp with push token",
          invoking<Api>(holdingToken([](Api &a) { return a.verifyOtp(u"123456"_s, u"0501234567"_s, u"push-1"_s, u"parent"_s); })),
          "POST", u"/auth/verify-otp"_s, QueryList{},
          QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"parent"_s}, {u"otp"_s, u"123456"_s},
                      {u"device_type"_s, u"windows"_s}, {u"push_token"_s, u"push-1"_s}},
          ReplyRule::custom),
        r("refreshToken", invoking<Api>(holdingToken([](Api &a) { return a.refreshToken(u"r-1"_s); })), "POST",
          u"/auth/refresh"_s, QueryList{}, QJsonObject{{u"refresh_token"_s, u"r-1"_s}}),
        r("recoveryRequest",
          invoking<Api>(holdingToken([](Api &a) { return a.recoveryRequest(u"0501234567"_s, u"owner"_s); })),
          "POST", u"/auth/recovery/request"_s, QueryList{},
          QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}}, ReplyRule::objectPassOn),
        r("recoveryVerify",
          invoking<Api>(holdingToken([](Api &a) { return a.recoveryVerify(u"777"_s, u"0501234567"_s, u"owner"_s); })),
          "POST", u"/auth/recovery/verify"_s, QueryList{},
          QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}, {u"email_code"_s, u"777"_s}},
          ReplyRule::objectPassOn),
        lenientRow("appSessionRefresh", [](Api &a) { return a.appSessionRefresh(kTestToken); }, "GET",
                   u"/app/session-refresh"_s),
        r("getDaycareInfo", invoking<Api>([](Api &a) { return a.getDaycareInfo(kTestToken); }), "GET", u"/daycare"_s),
        r("getTabletInfo", invoking<Api>([](Api &a) { return a.getTabletInfo(kTestToken); }), "GET",
          u"/tablet/info"_s),
        lenientRow("recordConsent", [](Api &a) { return a.recordConsent(kTestToken, u"2026-01-01"_s, u"privacy"_s); },
                   "POST", u"/consent"_s,
                   QJsonObject{{u"purpose"_s, u"privacy"_s}, {u"granted"_s, true}, {u"channel"_s, u"all"_s},
                               {u"policy_version"_s, u"2026-01-01"_s}, {u"source"_s, u"app_consent_screen"_s}}),
        lenientRow("accountDeletionStatus", [](Api &a) { return a.accountDeletionStatus(kTestToken); }, "GET",
                   u"/account/deletion/status"_s),
        lenientRow("accountDeletionInfo", [](Api &a) { return a.accountDeletionInfo(kTestToken); }, "GET",
                   u"/account/deletion/info"_s),
        lenientRow("accountDeletionRequest", [](Api &a) { return a.accountDeletionRequest(kTestToken); }, "POST",
                   u"/account/deletion/request"_s, QJsonObject()),
        lenientRow("accountDeletionConfirm without reason",
                   [](Api &a) { return a.accountDeletionConfirm(kTestToken, u"123456"_s, QString()); }, "POST",
                   u"/account/deletion/confirm"_s, QJsonObject{{u"otp"_s, u"123456"_s}}),
        lenientRow("accountDeletionConfirm with reason",
                   [](Api &a) { return a.accountDeletionConfirm(kTestToken, u"123456"_s, u"עזבנו"_s); }, "POST",
                   u"/account/deletion/confirm"_s, QJsonObject{{u"otp"_s, u"123456"_s}, {u"reason"_s, u"עזבנו"_s}}),
        lenientRow("accountDeletionCancel", [](Api &a) { return a.accountDeletionCancel(kTestToken, 44); }, "POST",
                   u"/account/deletion/cancel"_s, QJsonObject{{u"request_id"_s, 44}}),
        nothing("submitAppRating blank feedback", [](Api &a) { return a.submitAppRating(kTestToken, u"   "_s, 5); },
                u"/feedback/app-rating"_s, QJsonObject{{u"rating"_s, 5}}),
        nothing("submitAppRating with feedback",
                [](Api &a) { return a.submitAppRating(kTestToken, u"  מצוין "_s, 4); }, u"/feedback/app-rating"_s,
                QJsonObject{{u"rating"_s, 4}, {u"feedback"_s, u"מצוין"_s}}),
        nothing("registerPushToken", [](Api &a) { return a.registerPushToken(kTestToken, u"p-9"_s); },
                u"/push/register"_s, QJsonObject{{u"push_token"_s, u"p-9"_s}, {u"device_type"_s, u"windows"_s}}),
        nothing("updatePushPreferences",
                [](Api &a) { return a.updatePushPreferences(kTestToken, QJsonObject{{u"push_enabled"_s, false}}); },
                u"/push/preferences"_s, QJsonObject{{u"preferences"_s, QJsonObject{{u"push_enabled"_s, false}}}}),
        nothing("setPushSoundPref", [](Api &a) { return a.setPushSoundPref(kTestToken, u"bell"_s); },
                u"/push/sound-prefs"_s, QJsonObject{{u"sound_name"_s, u"bell"_s}}),
        lenientRow("getWidgetPreferences", [](Api &a) { return a.getWidgetPreferences(kTestToken); }, "GET",
                   u"/widgets/preferences"_s),
        lenientRow("setWidgetPreferences",
                   [](Api &a) {
                       return a.setWidgetPreferences(kTestToken, QJsonObject{{u"home"_s, QJsonObject{{u"on"_s, true}}}});
                   },
                   "POST", u"/widgets/preferences"_s,
                   QJsonObject{{u"surfaces"_s, QJsonObject{{u"home"_s, QJsonObject{{u"on"_s, true}}}}}}),
        lenientRow("registerLiveActivityToken",
                   [](Api &a) { return a.registerLiveActivityToken(kTestToken, u"a1"_s, u"pickup"_s, u"p-2"_s); },
                   "POST", u"/live-activity/register"_s,
                   QJsonObject{{u"activity_id"_s, u"a1"_s}, {u"event_type"_s, u"pickup"_s}, {u"push_token"_s, u"p-2"_s},
                               {u"push_token_kind"_s, u"update"_s}}),
        lenientRow("triggerPanic", [](Api &a) { return a.triggerPanic(kTestToken); }, "POST", u"/panic"_s,
                   QJsonObject()),
        r("getPendingInvitations", invoking<Api>([](Api &a) { return a.getPendingInvitations(kTestToken); }), "GET",
          u"/invitations/pending"_s, QueryList{}, std::nullopt, ReplyRule::objectPassOn),
        r("respondToInvitation",
          invoking<Api>([](Api &a) { return a.respondToInvitation(kTestToken, 17, u"accept"_s); }), "POST",
          u"/invitations/17/respond"_s, QueryList{}, QJsonObject{{u"resolution"_s, u"accept"_s}},
          ReplyRule::objectPassOn),
    };
}

// Runs a call to its end; the error it raised, if any.
struct Caught {
    std::exception_ptr error;
};

template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor([](QCoro::Task<T> t) -> QCoro::Task<Caught> {
        try {
            co_await std::move(t);
        } catch (...) {
            co_return Caught{std::current_exception()};
        }
        co_return Caught{};
    }(std::move(task))).error;
}

} // namespace

class TstEndpointsSession : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }

    void requestOtpSendsChannelsOnlyWhenGiven()
    {
        Api api;
        const QJsonObject reply{{u"sent"_s, true}};
        m_server.enqueue(CannedReply::json(200, reply));
        QVERIFY(!failureOf(api.requestOtp(u"0501234567"_s, u"owner"_s, u""_s, QStringList())));
        QCOMPARE(m_server.last().apiPath(), u"/auth/request-otp"_s);
        QVERIFY(!m_server.last().hasHeader("Authorization"));
        QCOMPARE(m_server.last().json,
                 QJsonValue(QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}}));
        api.setAuthToken(kTestToken);
        m_server.enqueue(CannedReply::json(200, reply));
        QVERIFY(!failureOf(api.requestOtp(u"0501234567"_s, u"parent"_s, u"sms"_s, QStringList{u"sms"_s, u"email"_s})));
        QCOMPARE(m_server.last().header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
        QCOMPARE(m_server.last().json,
                 QJsonValue(QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"parent"_s},
                                        {u"channel"_s, u"sms"_s}, {u"channels"_s, QJsonArray{u"sms"_s, u"email"_s}}}));
        // A reply that is not an object is the parse failure.
        m_server.enqueue(CannedReply::json(200, QJsonArray{1}));
        try {
            std::rethrow_exception(failureOf(api.requestOtp(u"0501234567"_s, u"owner"_s)));
        } catch (const AppException &e) {
            QCOMPARE(e.message(), kParseFailure);
        } catch (...) {
            QFAIL("not the parse failure");
        }
    }

    void requestOtpRefusalCarriesTheChannels()
    {
        Api api;
        m_server.enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"channel_unavailable"_s},
                             {u"message"_s, u"הערוץ אינו זמין"_s},
                             {u"data"_s, QJsonObject{{u"available_channels"_s, QJsonArray{u"email"_s, u"whatsapp"_s}}}}}));
        try {
            std::rethrow_exception(failureOf(api.requestOtp(u"0501234567"_s, u"owner"_s, u"sms"_s)));
        } catch (const OtpRequestException &refusal) {
            QCOMPARE(refusal.code, u"channel_unavailable"_s);
            QCOMPARE(refusal.message(), u"הערוץ אינו זמין"_s);
            QCOMPARE(refusal.availableChannels, (QStringList{u"email"_s, u"whatsapp"_s}));
        } catch (...) {
            QFAIL("not an OtpRequestException");
        }

        // A refusal with a text body is the communication error.
        m_server.enqueue(CannedReply::text(400, "oops"));
        try {
            std::rethrow_exception(failureOf(api.requestOtp(u"0501234567"_s, u"owner"_s)));
        } catch (const AppException &e) {
            QCOMPARE(e.message(), kCommunicationFailure);
        } catch (...) {
            QFAIL("not the communication error");
        }
    }

    void logoutClearsTheTokenOnlyWhenConfirmed()
    {
        Api api;
        m_server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}}));
        QVERIFY(failureOf(api.logout(u"t-1"_s)));
        QCOMPARE(api.authToken(), std::optional<QString>(u"t-1"_s));
        m_server.enqueue(CannedReply::empty());
        QVERIFY(!failureOf(api.logout(u"t-1"_s)));
        QCOMPARE(m_server.last().apiPath(), u"/auth/logout"_s);
        QCOMPARE(api.authToken(), std::nullopt);
    }

    void getParentDaycaresNeverRaises_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasValue");
        QTest::newRow("object") << 0 << true;
        QTest::newRow("list") << 1 << false;
        QTest::newRow("refused") << 2 << false;
        QTest::newRow("connection dropped") << 3 << false;
    }
    void getParentDaycaresNeverRaises()
    {
        QFETCH(int, kind);
        QFETCH(bool, hasValue);
        Api api;
        const QList<CannedReply> replies{CannedReply::json(200, QJsonObject{{u"daycares"_s, QJsonArray{}}}),
                                         CannedReply::json(200, QJsonArray{1}),
                                         CannedReply::json(500, QJsonObject{{u"code"_s, u"boom"_s}}),
                                         CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}})};
        m_server.clearRequests();
        if (kind == 3)
            m_server.enqueue(CannedReply::closeConnection(), 4);
        else
            m_server.enqueue(replies.at(kind));
        FakeClock clock; // the dropped connection is retried after clock waits
        auto task = api.getParentDaycares(kTestToken);
        for (int i = 0; i < 50 && !task.isReady(); ++i) {
            QTest::qWait(20);
            if (clock.pendingSleeps() > 0)
                clock.advance(clock.sleeps().constLast());
        }
        QVERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(std::move(task)).has_value(), hasValue);
        QCOMPARE(m_server.last().apiPath(), u"/auth/parent-daycares"_s);
    }

    void reportClientDiagnosticNeverRaises()
    {
        Api api;
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"boom"_s}}));
        QVERIFY(!failureOf(api.reportClientDiagnostic(kTestToken, u"upload"_s, QString(), QString())));
        QCOMPARE(m_server.last().apiPath(), u"/client-diagnostic"_s);
        QCOMPARE(m_server.last().json, QJsonValue(QJsonObject{{u"context"_s, u"upload"_s}, {u"severity"_s, u"error"_s}}));
        m_server.enqueue(CannedReply::json(200, QJsonArray{1}));
        QVERIFY(!failureOf(api.reportClientDiagnostic(kTestToken, u"upload"_s, u"E1"_s, u"נכשל"_s)));
        QCOMPARE(m_server.last().json,
                 QJsonValue(QJsonObject{{u"context"_s, u"upload"_s}, {u"severity"_s, u"error"_s},
                                        {u"error_code"_s, u"E1"_s}, {u"message"_s, u"נכשל"_s}}));
    }
};

QTEST_GUILESS_MAIN(TstEndpointsSession)
#include "tst_endpoints_session.moc"
