// Sign-in, session, consent, account and device endpoints.

#include "services/api/session_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_session_test {

namespace {

using Api = SessionEndpoints;
using Row = EndpointRow<Api>;

// Rows without a token of their own send the token the client holds.
template <typename F>
auto holdingToken(F f)
{
    // Captures f by value because the returned lambda is stored in a row and runs long after this
    // function has ended. A reference capture would dangle.
    return [f](Api &a) {
        // Must come before the call, since the request takes its token from the client when the
        // endpoint has no token argument.
        a.setAuthToken(kTestToken);
        return f(a);
    };
}

// Whatever comes back, a server error included, the call completes.
QList<Probe> quietProbes()
{
    // Adds a 500 reply to the shared probes and expects plain completion. Used by the diagnostic
    // rows, which pair it with whenRefused(completes()) so that a refusal is swallowed too.
    return nothingProbes()
        + QList<Probe>{{"server error", CannedReply::json(500, QJsonObject{{u"code"_s, u"boom"_s}}), completes()}};
}

// Rows come in two kinds: those whose endpoint takes a token pass kTestToken themselves, and the
// sign-in rows are wrapped in holdingToken(), except the one that checks a code request with no
// token. Optional keys are covered by paired rows, one without the value and one with it.
QList<Row> rows()
{
    // Several bodies hold values the caller never passes, such as granted, channel and source in
    // recordConsent or push_token_kind in registerLiveActivityToken; these come from the endpoint.
    // accountDeletionRequest and triggerPanic expect an empty JSON object as their body. In
    // submitAppRating a feedback of three blanks drops the key, and a padded one is trimmed before
    // sending.
    return {
        Row("verifyOtp digits only, no push token", holdingToken([](Api &a) {
                // Blanks and the hyphen are stripped wherever they stand, so " 12-34 56 " must be
                // sent as 123456. With std::nullopt as push token the body has no push_token key.
                // The code comes before the phone in the arguments, and both are strings, so a
                // swap would still compile.
                return a.verifyOtp(u" 12-34 56 "_s, u"0501234567"_s, std::nullopt, u"employee"_s);
            }))
            .post(u"/auth/verify-otp"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s},
                              {u"user_type"_s, u"employee"_s},
                              {u"otp"_s, u"123456"_s},
                              {u"device_type"_s, u"windows"_s}}),
        Row("verifyOtp with push token",
            holdingToken([](Api &a) { return a.verifyOtp(u"123456"_s, u"0501234567"_s, u"push-1"_s, u"parent"_s); }))
            .post(u"/auth/verify-otp"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s},
                              {u"user_type"_s, u"parent"_s},
                              {u"otp"_s, u"123456"_s},
                              {u"device_type"_s, u"windows"_s},
                              {u"push_token"_s, u"push-1"_s}})
            .reads(requestOnly()),
        Row("refreshToken", holdingToken([](Api &a) { return a.refreshToken(u"r-1"_s); }))
            .post(u"/auth/refresh"_s)
            .json(QJsonObject{{u"refresh_token"_s, u"r-1"_s}}),
        Row("recoveryRequest", holdingToken([](Api &a) { return a.recoveryRequest(u"0501234567"_s, u"owner"_s); }))
            .post(u"/auth/recovery/request"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("recoveryVerify",
            holdingToken([](Api &a) { return a.recoveryVerify(u"777"_s, u"0501234567"_s, u"owner"_s); }))
            .post(u"/auth/recovery/verify"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}, {u"email_code"_s, u"777"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("appSessionRefresh", [](Api &a) { return a.appSessionRefresh(kTestToken); })
            .get(u"/app/session-refresh"_s)
            .reads(ReplyRule::lenient),
        Row("getDaycareInfo", [](Api &a) { return a.getDaycareInfo(kTestToken); }).get(u"/daycare"_s),
        Row("getTabletInfo", [](Api &a) { return a.getTabletInfo(kTestToken); }).get(u"/tablet/info"_s),
        Row("recordConsent", [](Api &a) { return a.recordConsent(kTestToken, u"2026-01-01"_s, u"privacy"_s); })
            .post(u"/consent"_s)
            .json(QJsonObject{{u"purpose"_s, u"privacy"_s},
                              {u"granted"_s, true},
                              {u"channel"_s, u"all"_s},
                              {u"policy_version"_s, u"2026-01-01"_s},
                              {u"source"_s, u"app_consent_screen"_s}})
            .reads(ReplyRule::lenient),
        Row("accountDeletionStatus", [](Api &a) { return a.accountDeletionStatus(kTestToken); })
            .get(u"/account/deletion/status"_s)
            .reads(ReplyRule::lenient),
        Row("accountDeletionInfo", [](Api &a) { return a.accountDeletionInfo(kTestToken); })
            .get(u"/account/deletion/info"_s)
            .reads(ReplyRule::lenient),
        Row("accountDeletionRequest", [](Api &a) { return a.accountDeletionRequest(kTestToken); })
            .post(u"/account/deletion/request"_s)
            .json(QJsonObject())
            .reads(ReplyRule::lenient),
        Row("accountDeletionConfirm without reason",
            [](Api &a) { return a.accountDeletionConfirm(kTestToken, u"123456"_s, QString()); })
            .post(u"/account/deletion/confirm"_s)
            .json(QJsonObject{{u"otp"_s, u"123456"_s}})
            .reads(ReplyRule::lenient),
        Row("accountDeletionConfirm with reason",
            [](Api &a) { return a.accountDeletionConfirm(kTestToken, u"123456"_s, u"עזבנו"_s); })
            .post(u"/account/deletion/confirm"_s)
            .json(QJsonObject{{u"otp"_s, u"123456"_s}, {u"reason"_s, u"עזבנו"_s}})
            .reads(ReplyRule::lenient),
        Row("accountDeletionCancel", [](Api &a) { return a.accountDeletionCancel(kTestToken, 44); })
            .post(u"/account/deletion/cancel"_s)
            .json(QJsonObject{{u"request_id"_s, 44}})
            .reads(ReplyRule::lenient),
        Row("submitAppRating blank feedback", [](Api &a) { return a.submitAppRating(kTestToken, u"   "_s, 5); })
            .post(u"/feedback/app-rating"_s)
            .json(QJsonObject{{u"rating"_s, 5}})
            .reads(nothingProbes()),
        Row("submitAppRating with feedback", [](Api &a) { return a.submitAppRating(kTestToken, u"  מצוין "_s, 4); })
            .post(u"/feedback/app-rating"_s)
            .json(QJsonObject{{u"rating"_s, 4}, {u"feedback"_s, u"מצוין"_s}})
            .reads(nothingProbes()),
        Row("registerPushToken", [](Api &a) { return a.registerPushToken(kTestToken, u"p-9"_s); })
            .post(u"/push/register"_s)
            .json(QJsonObject{{u"push_token"_s, u"p-9"_s}, {u"device_type"_s, u"windows"_s}})
            .reads(nothingProbes()),
        Row("updatePushPreferences",
            [](Api &a) {
                // The caller's object is not the body itself: it must arrive unchanged one level
                // down, under preferences.
                return a.updatePushPreferences(kTestToken, QJsonObject{{u"push_enabled"_s, false}});
            })
            .post(u"/push/preferences"_s)
            .json(QJsonObject{{u"preferences"_s, QJsonObject{{u"push_enabled"_s, false}}}})
            .reads(nothingProbes()),
        Row("setPushSoundPref", [](Api &a) { return a.setPushSoundPref(kTestToken, u"bell"_s); })
            .post(u"/push/sound-prefs"_s)
            .json(QJsonObject{{u"sound_name"_s, u"bell"_s}})
            .reads(nothingProbes()),
        Row("getWidgetPreferences", [](Api &a) { return a.getWidgetPreferences(kTestToken); })
            .get(u"/widgets/preferences"_s)
            .reads(ReplyRule::lenient),
        Row("setWidgetPreferences",
            [](Api &a) {
                // Same idea with another key: the object goes under surfaces, and its own nesting
                // of home and on is kept.
                return a.setWidgetPreferences(kTestToken, QJsonObject{{u"home"_s, QJsonObject{{u"on"_s, true}}}});
            })
            .post(u"/widgets/preferences"_s)
            .json(QJsonObject{{u"surfaces"_s, QJsonObject{{u"home"_s, QJsonObject{{u"on"_s, true}}}}}})
            .reads(ReplyRule::lenient),
        Row("registerLiveActivityToken",
            [](Api &a) { return a.registerLiveActivityToken(kTestToken, u"a1"_s, u"pickup"_s, u"p-2"_s); })
            .post(u"/live-activity/register"_s)
            .json(QJsonObject{{u"activity_id"_s, u"a1"_s},
                              {u"event_type"_s, u"pickup"_s},
                              {u"push_token"_s, u"p-2"_s},
                              {u"push_token_kind"_s, u"update"_s}})
            .reads(ReplyRule::lenient),
        Row("triggerPanic", [](Api &a) { return a.triggerPanic(kTestToken); })
            .post(u"/panic"_s)
            .json(QJsonObject())
            .reads(ReplyRule::lenient),
        Row("getPendingInvitations", [](Api &a) { return a.getPendingInvitations(kTestToken); })
            .get(u"/invitations/pending"_s)
            .reads(ReplyRule::objectPassOn),
        Row("respondToInvitation", [](Api &a) { return a.respondToInvitation(kTestToken, 17, u"accept"_s); })
            .post(u"/invitations/17/respond"_s)
            .json(QJsonObject{{u"resolution"_s, u"accept"_s}})
            .reads(ReplyRule::objectPassOn),
        // The parent's daycares never fail their caller: any failure gives none.
        Row("getParentDaycares", [](Api &a) { return a.getParentDaycares(kTestToken); })
            .get(u"/auth/parent-daycares"_s)
            .reads({{"object", CannedReply::json(200, QJsonObject{{u"daycares"_s, QJsonArray{}}}),
                     valueOf(QJsonObject{{u"daycares"_s, QJsonArray{}}})},
                    {"list reply", CannedReply::json(200, QJsonArray{1}), valueOf(QJsonValue::Null)},
                    {"server error", CannedReply::json(500, QJsonObject{{u"code"_s, u"boom"_s}}),
                     valueOf(QJsonValue::Null)}})
            .whenRefused(valueOf(QJsonValue::Null)),
        // The code request sends the channels only when given, and a token
        // only when the client holds one.
        Row("requestOtp without channels or a token",
            [](Api &a) { return a.requestOtp(u"0501234567"_s, u"owner"_s, u""_s, QStringList()); })
            .post(u"/auth/request-otp"_s)
            .withoutToken()
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s}, {u"user_type"_s, u"owner"_s}})
            .whenRefused(passedOn()),
        Row("requestOtp with channels", holdingToken([](Api &a) {
                // The single channel and the list are separate keys and both are sent. The row
                // before this one passes an empty string and an empty list and expects neither
                // key.
                return a.requestOtp(u"0501234567"_s, u"parent"_s, u"sms"_s, QStringList{u"sms"_s, u"email"_s});
            }))
            .post(u"/auth/request-otp"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s},
                              {u"user_type"_s, u"parent"_s},
                              {u"channel"_s, u"sms"_s},
                              {u"channels"_s, QJsonArray{u"sms"_s, u"email"_s}}})
            .whenRefused(passedOn()),
        // The diagnostic report never fails its caller.
        Row("reportClientDiagnostic bare",
            [](Api &a) { return a.reportClientDiagnostic(kTestToken, u"upload"_s, QString(), QString()); })
            .post(u"/client-diagnostic"_s)
            .json(QJsonObject{{u"context"_s, u"upload"_s}, {u"severity"_s, u"error"_s}})
            .reads(quietProbes())
            .whenRefused(completes()),
        Row("reportClientDiagnostic with code and message",
            [](Api &a) { return a.reportClientDiagnostic(kTestToken, u"upload"_s, u"E1"_s, u"נכשל"_s); })
            .post(u"/client-diagnostic"_s)
            .json(QJsonObject{{u"context"_s, u"upload"_s},
                              {u"severity"_s, u"error"_s},
                              {u"error_code"_s, u"E1"_s},
                              {u"message"_s, u"נכשל"_s}})
            .reads(quietProbes())
            .whenRefused(completes()),
    };
}

} // namespace

// The table covers calls that one request and its reply can describe. The separate slots cover
// what a row does not state: the fields of a typed error, the token the client holds after a call,
// and the number of tries on a dropped connection. All of them share one fixture, so requests
// recorded by one slot can still be there in the next.
class TstEndpointsSession : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    // The _data suffix is what ties this slot to table(): QtTest runs it first to collect the data
    // rows.
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    void requestOtpRefusalCarriesTheChannels()
    {
        // A client of its own, given no token, since a code request has to work before sign-in.
        Api api;
        // The reply is queued before the call that will consume it. The code and message sit at
        // the top level, but the channels are nested under data, and the error object must collect
        // all three.
        fx.server.enqueue(CannedReply::json(
            400,
            QJsonObject{{u"code"_s, u"channel_unavailable"_s},
                        {u"message"_s, u"הערוץ אינו זמין"_s},
                        {u"data"_s, QJsonObject{{u"available_channels"_s, QJsonArray{u"email"_s, u"whatsapp"_s}}}}}));
        // Leaves out the channel list, so this also exercises the default argument. runTask()
        // gives back the outcome, which holds the error for inspection.
        const auto out = runTask(api.requestOtp(u"0501234567"_s, u"owner"_s, u"sms"_s));
        // Asks for the exact error type, because a caller needs the available channels and a
        // general error would not carry them.
        const auto *refusal = out.errorAs<OtpRequestException>();
        // Has to stand before the comparisons: when refusal is null, QVERIFY2 leaves the function,
        // so the pointer is not dereferenced below.
        QVERIFY2(refusal, qPrintable(out.message()));
        QCOMPARE(refusal->code, u"channel_unavailable"_s);
        QCOMPARE(refusal->message(), u"הערוץ אינו זמין"_s);
        // The extra parentheses are required. The preprocessor does not treat braces as grouping,
        // so the comma between the two channels would otherwise split the macro argument.
        QCOMPARE(refusal->availableChannels, (QStringList{u"email"_s, u"whatsapp"_s}));

        // A refusal with a text body is the communication error.
        fx.server.enqueue(CannedReply::text(400, "oops"));
        // The status is again 400, but the body is not JSON, so there is no code or channel list
        // to read. The type of error therefore depends on the body and not on the status alone.
        QVERIFY(matches(outcomeOf(api.requestOtp(u"0501234567"_s, u"owner"_s)), appError(kCommunicationFailure)));
    }

    void logoutClearsTheTokenOnlyWhenConfirmed()
    {
        // One client serves both halves, because the point is what its held token looks like after
        // each logout.
        Api api;
        fx.server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}}));
        QVERIFY(!runTask(api.logout(u"t-1"_s)).ok());
        // setAuthToken() is not called here, so the held t-1 can only have come from logout()
        // itself: it takes on the token it is given and keeps it when the server refuses. The user
        // is then still signed in and can try again.
        QCOMPARE(api.authToken(), std::optional<QString>(u"t-1"_s));
        // An empty reply is enough to count as confirmation; no success key is needed.
        fx.server.enqueue(CannedReply::empty());
        QVERIFY(runTask(api.logout(u"t-1"_s)).ok());
        // Checks that the second logout reached the server, so the cleared token below follows a
        // real request.
        QCOMPARE(fx.server.last().apiPath(), u"/auth/logout"_s);
        // No value at all is expected, which differs from holding an empty string.
        QCOMPARE(api.authToken(), std::nullopt);
    }

    // A connection that keeps dropping is retried and then gives none.
    void getParentDaycaresNeverRaisesOnADroppedConnection()
    {
        Api api;
        // The table slot calls the same path on the same server, and its requests could otherwise
        // be added to the count checked at the end.
        fx.server.clearRequests();
        // Queues four dropped connections, one for the first try and one for each of three
        // retries. With fewer, a late try would not meet a drop and the case would no longer test
        // giving up.
        fx.server.enqueue(CannedReply::closeConnection(), 4);
        // The call is started but not waited for, then handed over with the fixture's clock and
        // server to be brought to its end. The cases above use runTask() because they involve no
        // retries.
        const CallOutcome got = finishWithClock(outcomeAsync(api.getParentDaycares(kTestToken)), fx.clock, fx.server);
        // The outcome must be a null value and not an error, the same result the table row expects
        // for a 500 or a list reply.
        QVERIFY2(matches(got, valueOf(QJsonValue::Null)), qPrintable(describe(got)));
        // Four requests are the first try plus three retries. This fails both when the retries
        // stop early and when there is one too many.
        QCOMPARE(fx.server.countFor(u"/auth/parent-daycares"_s), 4);
    }
};

// Stays inside the namespace for the class name, and the moc include must follow the class
// definition.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsSession)
} // namespace endpoints_session_test
#include "tst_endpoints_session.moc"
