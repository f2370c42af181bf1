// Sign-in by one-time code, token refresh, logout and the tablet's
// connection, against the local backend over HTTP.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

namespace {
// Plays a client that asks for a one-time code, reads it from the backend's console, trades it for
// tokens and then uses, refreshes or ends them. init() resets the backend before each test
// function and data row, so tries, request limits and the cancelled tablet of one do not reach the
// next. Expiry is tested by moving the backend's clock forward, not by waiting. Replies are judged
// by status and by the error code in the body, because several different refusals share one
// status.
const QString kStaffPhone = u"0503456789"_s;

// Asks for three channels on purpose: signInByCode() expects that only sms and email are used and
// that push is dropped without an error.
QJsonObject otpRequest(const QString &phone, const QString &userType)
{
    return {
        {u"phone"_s, phone}, {u"user_type"_s, userType}, {u"channels"_s, QJsonArray{u"sms"_s, u"email"_s, u"push"_s}}};
}

// The user type has to be the one the code was requested for, since a code belongs to a phone and
// a role together. The code is passed as text, which keeps leading zeros and lets a test add
// blanks or dashes.
QJsonObject otpCheck(const QString &phone, const QString &userType, const QString &code)
{
    return {{u"phone"_s, phone}, {u"user_type"_s, userType}, {u"otp"_s, code}, {u"device_type"_s, u"windows"_s}};
}
} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

private:
    // Started with the test object and shared by the slots; demoCodeIsASetting() starts another
    // because it needs a different option.
    LocalBackend backend;

    // Requests a code and returns it as read from the backend, or an empty string if the request
    // was refused, so callers check isEmpty(). Give the phone as digits only: signInByCode() has
    // to strip the dashes before the same lookup. Each call counts towards the phone's request
    // limit.
    QString code(const QString &phone, const QString &userType)
    {
        const BackendReply reply = backend.send("POST", u"/auth/request-otp"_s, otpRequest(phone, userType));
        if (reply.status != 200)
            return {};
        return backend.otpFor(phone);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Qt Test calls this before each test function and again for each data row. Without it the
    // five failed tries in guessingUsesTheCodeUp() would still count against the owner's phone in
    // the next slot.
    void init() { QVERIFY(backend.reset()); }

    void signInByCode_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("userType");
        // Held as a QJsonValue, not an int, so that a row can expect a JSON null.
        QTest::addColumn<QJsonValue>("daycareId");
        // A route that the role may read, called with the new token at the end to show that it
        // really works.
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("manager");
        QTest::newRow("owner") << kSeedOwnerPhone << u"owner"_s << QJsonValue(1) << u"/daycare"_s << true;
        // Written with dashes to check that a phone is accepted as people type it; the backend is
        // expected to report the bare digits.
        QTest::newRow("manager") << u"050-234-5678"_s << u"employee"_s << QJsonValue(1) << u"/daycare"_s << true;
        QTest::newRow("staff") << kStaffPhone << u"employee"_s << QJsonValue(1) << u"/daycare"_s << false;
        QTest::newRow("parent") << u"0541000003"_s << u"parent"_s << QJsonValue(1) << u"/daycare"_s << false;
        // Support staff belong to no daycare, so the id is null and the probe is a support route
        // instead of /daycare.
        QTest::newRow("support") << u"0509876543"_s << u"support_admin"_s << QJsonValue(QJsonValue::Null)
                                 << u"/admin/support/assume-state"_s << false;
    }
    void signInByCode()
    {
        QFETCH(QString, phone);
        QFETCH(QString, userType);
        QFETCH(QJsonValue, daycareId);
        QFETCH(QString, probe);
        QFETCH(bool, manager);

        const BackendReply requested = backend.send("POST", u"/auth/request-otp"_s, otpRequest(phone, userType));
        QCOMPARE(requested.status, 200);
        const QJsonObject offer = requested.json();
        QCOMPARE(offer.value(u"success"_s), QJsonValue(true));
        QCOMPARE(offer.value(u"channel"_s).toString(), u"sms"_s);
        // The order counts in this comparison: sms comes first and is also the one named as the
        // main channel above.
        QCOMPARE(offer.value(u"channels_used"_s).toArray(), (QJsonArray{u"sms"_s, u"email"_s}));
        QVERIFY(offer.value(u"available_channels"_s).toArray().contains(u"sms"_s));

        // The code appears on the backend's console only, never in a reply.
        const QString digits = phone.split(u'-').join(QString());
        // The console shows the phone without dashes, so the lookup needs the stripped form, while
        // the requests keep sending it as typed.
        const QString code = backend.otpFor(digits);
        // Six digits with leading zeros allowed, so a code such as 004217 is valid and must not be
        // turned into a number.
        QVERIFY(QRegularExpression(u"^\\d{6}$"_s).match(code).hasMatch());
        QVERIFY(!requested.body.contains(code.toUtf8()));
        // Pins the exact console line, for example "[otp] 0502345678 employee: 123456" for the
        // manager's row.
        QVERIFY(backend.consoleOutput().contains(u"[otp] %1 %2: %3"_s.arg(digits, userType, code)));

        const BackendReply verified = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(phone, userType, code));
        QCOMPARE(verified.status, 200);
        const QJsonObject session = verified.json();
        const QString token = session.value(u"token"_s).toString();
        QVERIFY(token.size() >= 32);
        QVERIFY(!session.value(u"refresh_token"_s).toString().isEmpty());
        // The two tokens must differ, as they serve different routes; one used in place of the
        // other is refused, as the refresh test shows.
        QVERIFY(session.value(u"refresh_token"_s).toString() != token);
        // Date and time parted by a blank, without a T or a zone, such as 2030-01-31 08:05:00.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s)
                    .match(session.value(u"expires_at"_s).toString())
                    .hasMatch());
        QCOMPARE(session.value(u"user_type"_s).toString(), userType);
        // For support the key must be present and null: a missing key gives an undefined value,
        // which does not equal null.
        QCOMPARE(session.value(u"daycare_id"_s), daycareId);
        QCOMPARE(session.value(u"daycare_name"_s).toString(), !daycareId.isNull() ? u"גן נובלה הדגמה"_s : QString());
        QCOMPARE(session.value(u"is_manager"_s).toBool(), manager);
        QCOMPARE(session.value(u"user"_s).toObject().value(u"user_type"_s).toString(), userType);
        QVERIFY(!session.value(u"user"_s).toObject().value(u"name"_s).toString().isEmpty());
        // The role's own record sits under the role's name.
        QCOMPARE(session.value(userType).toObject().value(u"phone"_s).toString(), digits);

        const BackendReply probed = backend.send("GET", probe, {}, token);
        QCOMPARE(probed.status, 200);
        // Only the /daycare probe has this body; for support the status of 200 is all that is
        // checked.
        if (probe == u"/daycare"_s) {
            QCOMPARE(probed.json().value(u"daycare"_s).toObject().value(u"name"_s).toString(), u"גן נובלה הדגמה"_s);
            QCOMPARE(probed.json().value(u"classes"_s).toArray().size(), 4);
        }
    }

    void wrongCodeIsRefusedAndTheRightOneStillWorks()
    {
        const QString right = code(kSeedOwnerPhone, u"owner"_s);
        QVERIFY(!right.isEmpty());
        // Codes are random, so the wrong one is chosen to differ: 000000, or 111111 if the right
        // code happens to be 000000.
        const QString wrong = right == u"000000"_s ? u"111111"_s : u"000000"_s;
        BackendReply reply = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, wrong));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        // The error body repeats the HTTP status under data.status, and the two must agree.
        QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"status"_s).toInt(), 400);

        // Typed with blanks and dashes, the right code still counts; once used it is gone.
        const QString typed = right.left(3) + u" - "_s + right.mid(3);
        // A code of 123456 is sent as "123 - 456". It also succeeds after one failed try, so a
        // single mistake does not use the code up.
        reply = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, typed));
        QCOMPARE(reply.status, 200);
        // The same code once more, now without separators: it worked a moment ago, so it can only
        // be refused because it has been used.
        reply = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, right));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);

        // A code for one role does not sign in another: to a role the phone
        // has no record in, it is a wrong code like any other.
        const QString staffCode = code(kStaffPhone, u"employee"_s);
        reply = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kStaffPhone, u"owner"_s, staffCode));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);
    }

    void guessingUsesTheCodeUp()
    {
        const QString right = code(kSeedOwnerPhone, u"owner"_s);
        const QString wrong = right == u"000000"_s ? u"111111"_s : u"000000"_s;
        int status = 0;
        // Only the last status is kept: the fifth wrong try is the one that must answer 429.
        for (int i = 0; i < 5; ++i)
            status = backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, wrong)).status;
        QCOMPARE(status, 429);
        const BackendReply reply =
            backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, right));
        // The right code no longer helps. It gets a plain 400 and not another 429, as the code
        // itself is gone by now.
        QCOMPARE(reply.status, 400);
    }

    // Asking again does not buy new tries: they go on counting for the
    // phone and role until the used-up code would have expired.
    void aNewRequestKeepsTheTries()
    {
        const QString first = code(kSeedOwnerPhone, u"owner"_s);
        // Fixed, because it has to be wrong for two codes in a row. The test is skipped if the
        // first code equals it and fails if the second does.
        const QString wrong = u"000000"_s;
        if (first == wrong)
            QSKIP("the random code happened to be 000000");
        // Four tries, one short of the limit, so each still answers 400 and the code stays open.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, wrong)).status,
                     400);
        const QString second = code(kSeedOwnerPhone, u"owner"_s);
        QVERIFY(!second.isEmpty() && second != wrong);
        // The first try against the second code but the fifth in all, 4 + 1. If a new request had
        // reset the count, this would be 400.
        QCOMPARE(backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, wrong)).status, 429);
        // The second code was never used, yet it is void as well: running out of tries closes
        // whatever code is open for the phone and role.
        QCOMPARE(backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, second)).status,
                 400);

        // While the tries are used up even a new request is refused, with too_many_attempts;
        // asking too often gives too_many_requests with the same 429.
        BackendReply reply = backend.send("POST", u"/auth/request-otp"_s, otpRequest(kSeedOwnerPhone, u"owner"_s));
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_attempts"_s);
        // The refused request must not have issued a code behind the 429.
        QVERIFY(backend.otpFor(kSeedOwnerPhone, 100).isEmpty());
        // Another role of the same phone has tries of its own.
        QVERIFY(!code(kSeedOwnerPhone, u"employee"_s).isEmpty());

        // One second past five minutes, the point at which expiredCodeIsRefused() finds a code
        // expired.
        QVERIFY(backend.advanceClock(301));
        const QString fresh = code(kSeedOwnerPhone, u"owner"_s);
        // A full sign-in and not just a new code, which shows that the old tries no longer count.
        QCOMPARE(backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, fresh)).status, 200);
    }

    // Code requests within ten minutes: five per phone (any role) first,
    // and per address only far above what one site's devices ask for (200,
    // unknown phones too), so the audit's thirty requests from one address
    // refuse no other phone.
    void requestsAreLimited()
    {
        // Five requests use up the phone's share; each must still give a code, so the limit does
        // not strike early.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!code(kStaffPhone, u"employee"_s).isEmpty());
        // The sixth asks for a role this phone has no record in. Outside the limit that would be
        // 404, as in requestRefusals_data(), so the 429 shows that the count covers the phone
        // across roles and is checked before the record is looked up.
        BackendReply reply = backend.send("POST", u"/auth/request-otp"_s, otpRequest(kStaffPhone, u"parent"_s));
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_requests"_s);
        QVERIFY(reply.json().value(u"data"_s).toObject().value(u"retry_after"_s).toInt() > 0);
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        // One second past the ten minutes, so both the phone's count and the address's start
        // afresh.
        QVERIFY(backend.advanceClock(601));
        QVERIFY(!code(kStaffPhone, u"employee"_s).isEmpty());

        // Counts the requests from this address in the new window, so the limits below can be read
        // straight off it.
        int admitted = 1; // the one just above
        // Pads the counter to six digits, so 1 gives 0529000001. It is captured by reference, so
        // each pass of the loops makes a new phone and none of them reaches the limit per phone.
        const auto unknownPhone = [&admitted] {
            return otpRequest(u"0529%1"_s.arg(admitted, 6, 10, QChar(u'0')), u"owner"_s);
        };
        // Runs from 1 to 29, which makes 30 requests with the one above. They answer 404 and not
        // 429, so they were let in and count for the address.
        for (; admitted < 30; ++admitted)
            QCOMPARE(backend.send("POST", u"/auth/request-otp"_s, unknownPhone()).status, 404);
        // The 31st request, for a real phone, still gets its code.
        QVERIFY(!code(kSeedOwnerPhone, u"owner"_s).isEmpty());
        ++admitted;
        // Goes on from 31 to 199, which brings the total to exactly 200.
        for (; admitted < 200; ++admitted)
            QCOMPARE(backend.send("POST", u"/auth/request-otp"_s, unknownPhone()).status, 404);
        // Request 201. This phone has asked only once in the window, far from its own limit of
        // five, so the refusal can only come from the address.
        reply = backend.send("POST", u"/auth/request-otp"_s, otpRequest(kSeedOwnerPhone, u"owner"_s));
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_requests"_s);
    }

    void expiredCodeIsRefused()
    {
        const QString right = code(kSeedOwnerPhone, u"owner"_s);
        QVERIFY(backend.advanceClock(301));
        const BackendReply reply =
            backend.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, right));
        QCOMPARE(reply.status, 400);
        // An expired code has an error code of its own, apart from invalid_otp, so a client can
        // suggest asking for a new one instead of typing it again.
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"otp_expired"_s);
    }

    void requestRefusals_data()
    {
        // Raw bytes and not a JSON object, as the last row sends a body that is not JSON at all.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown phone") << R"({"phone":"0529999999","user_type":"owner"})"_ba << 404
                                       << u"user_not_found"_s;
        // The phone is known, but as staff. The reply is the same as for an unknown phone, so it
        // does not tell that the number exists in another role.
        QTest::newRow("phone of another role")
            << R"({"phone":"0503456789","user_type":"parent"})"_ba << 404 << u"user_not_found"_s;
        QTest::newRow("short phone") << R"({"phone":"05012","user_type":"owner"})"_ba << 400 << u"invalid_phone"_s;
        QTest::newRow("no phone") << R"({"user_type":"owner"})"_ba << 400 << u"rest_missing_callback_param"_s;
        // The phone is the seeded owner's, so only the type can be at fault: tablets connect with
        // a device key, not with a code.
        QTest::newRow("tablet by code") << R"({"phone":"0501234567","user_type":"tablet"})"_ba << 400
                                        << u"rest_invalid_param"_s;
        // Role names are matched with their case, so "Owner" is not "owner".
        QTest::newRow("unknown type") << R"({"phone":"0501234567","user_type":"Owner"})"_ba << 400
                                      << u"rest_invalid_param"_s;
        // Uses the single "channel" key, which is strict: an unavailable channel is an error here,
        // while an unusable entry in the "channels" list of otpRequest() is merely left out.
        QTest::newRow("channel not offered")
            << R"({"phone":"0501234567","user_type":"owner","channel":"fax"})"_ba << 400 << u"channel_unavailable"_s;
        QTest::newRow("not JSON") << "phone=0501234567"_ba << 400 << u"rest_invalid_json"_s;
    }
    void requestRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Sent as it stands but labelled as JSON, so the "not JSON" row fails in parsing and not
        // because of its content type.
        const BackendReply reply =
            backend.sendRaw("POST", u"/auth/request-otp"_s, body, {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        // Only this refusal lists what can be used instead, so that a client can offer another
        // channel.
        if (code == u"channel_unavailable"_s) {
            QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"available_channels"_s).toArray(),
                     (QJsonArray{u"sms"_s, u"email"_s}));
        }
        // Several rows use the owner's real phone; a request that was refused must not have issued
        // a code for it.
        QVERIFY(backend.otpFor(u"0501234567"_s, 100).isEmpty());
    }

    void demoCodeIsASetting()
    {
        // Needs its own backend, since the code is set when it starts. The shared one gives random
        // codes.
        LocalBackend demo(LocalBackend::Options{.demoOtp = u"654321"_s});
        QVERIFY2(demo.isRunning(), qPrintable(demo.errorString()));
        QCOMPARE(demo.send("POST", u"/auth/request-otp"_s, otpRequest(kSeedOwnerPhone, u"owner"_s)).status, 200);
        QCOMPARE(demo.otpFor(kSeedOwnerPhone), u"654321"_s);
        const BackendReply reply =
            demo.send("POST", u"/auth/verify-otp"_s, otpCheck(kSeedOwnerPhone, u"owner"_s, u"654321"_s));
        QCOMPARE(reply.status, 200);
    }

    void refreshGivesANewPairAndRetiresTheOldRefreshToken()
    {
        const QJsonObject session = backend.signIn(kStaffPhone, u"employee"_s);
        const QString oldRefresh = session.value(u"refresh_token"_s).toString();
        QVERIFY(!oldRefresh.isEmpty());

        BackendReply reply = backend.send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, oldRefresh}});
        QCOMPARE(reply.status, 200);
        const QString token = reply.json().value(u"token"_s).toString();
        const QString newRefresh = reply.json().value(u"refresh_token"_s).toString();
        QVERIFY(!token.isEmpty() && token != session.value(u"token"_s).toString());
        QVERIFY(!newRefresh.isEmpty() && newRefresh != oldRefresh);
        QVERIFY(!reply.json().value(u"expires_at"_s).toString().isEmpty());
        // The new access token is tried out on a route, so a string that merely looks new does not
        // pass.
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, token).status, 200);

        // A refresh token works once; its second use is refused although it has not expired.
        reply = backend.send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, oldRefresh}});
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_token"_s);
        // An access token is no refresh token, and nothing is no token at all.
        for (const QString &bad : {token, QString(), u"not-a-token"_s}) {
            // The first of these is a valid access token, which must not be accepted in the place
            // of a refresh token.
            reply = backend.send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, bad}});
            QCOMPARE(reply.status, 401);
        }
        // The new refresh token still works after the failed tries above, so sending a retired one
        // does not end the session.
        QCOMPARE(backend.send("POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, newRefresh}}).status, 200);
    }

    void expiredTokenIsRefusedAndRefreshCuresIt()
    {
        const QJsonObject session = backend.signIn(kSeedOwnerPhone, u"owner"_s);
        // One second past a day: 24 * 3600 + 1 = 86401 seconds.
        QVERIFY(backend.advanceClock(24 * 3600 + 1));
        BackendReply reply = backend.send("GET", u"/daycare"_s, {}, session.value(u"token"_s).toString());
        QCOMPARE(reply.status, 401);
        // Differs from the invalid_token of a session that was ended, which tells a client that
        // refreshing is worth trying.
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"jwt_expired"_s);
        // The refresh token was issued together with the expired one and still works, so it must
        // live longer.
        reply = backend.send("POST", u"/auth/refresh"_s,
                             QJsonObject{{u"refresh_token"_s, session.value(u"refresh_token"_s)}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, reply.json().value(u"token"_s).toString()).status, 200);
    }

    void logoutEndsTheSession()
    {
        const QJsonObject session = backend.signIn(u"0541000001"_s, u"parent"_s);
        const QString token = session.value(u"token"_s).toString();
        QCOMPARE(backend.send("POST", u"/auth/logout"_s, {}, token).status, 200);
        BackendReply reply = backend.send("GET", u"/daycare"_s, {}, token);
        QCOMPARE(reply.status, 401);
        // Reported as invalid and not as expired, since refreshing cannot help here.
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_token"_s);
        // Logging out has to end the refresh token too, or the session could be brought back with
        // it.
        reply = backend.send("POST", u"/auth/refresh"_s,
                             QJsonObject{{u"refresh_token"_s, session.value(u"refresh_token"_s)}});
        QCOMPARE(reply.status, 401);
        // Another session of the same person lives on.
        const QJsonObject other = backend.signIn(u"0541000001"_s, u"parent"_s);
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, other.value(u"token"_s).toString()).status, 200);
    }

    void sessionRefreshReportsTheRole()
    {
        const QString staff = backend.signIn(kStaffPhone, u"employee"_s).value(u"token"_s).toString();
        QJsonObject reply = backend.send("GET", u"/app/session-refresh"_s, {}, staff).json();
        // is_active is a number: for a JSON true, toInt() would return 0 and the check would fail.
        QCOMPARE(reply.value(u"is_active"_s).toInt(), 1);
        QCOMPARE(reply.value(u"user_type"_s).toString(), u"employee"_s);
        QVERIFY(reply.value(u"employee_permissions"_s).toObject().contains(u"tabs"_s));

        const QString owner = backend.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        reply = backend.send("GET", u"/app/session-refresh"_s, {}, owner).json();
        QCOMPARE(reply.value(u"user_type"_s).toString(), u"owner"_s);
        // Only the presence of the key is checked, so an owner without a photo passes as well.
        QVERIFY(reply.value(u"owner"_s).toObject().contains(u"profile_photo_url"_s));
        QVERIFY(reply.contains(u"daycare_logo_url"_s));
    }

    void tabletConnectsWithItsCode()
    {
        // Typed in lower case with a dash and a blank, as the activation field allows.
        BackendReply reply =
            backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"demo-tabl 0001"_s}});
        QCOMPARE(reply.status, 200);
        const QJsonObject connected = reply.json();
        const QString token = connected.value(u"token"_s).toString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(connected.value(u"user_type"_s).toString(), u"tablet"_s);
        QCOMPARE(connected.value(u"daycare_id"_s).toInt(), 1);
        QCOMPARE(connected.value(u"daycare_name"_s).toString(), u"גן נובלה הדגמה"_s);
        // The key has to be there with a null value, as isNull() is false for a missing one.
        QVERIFY(connected.value(u"class_id"_s).isNull());
        // A tablet gets no refresh token, so this reply gives it nothing to renew its session
        // with.
        QVERIFY(!connected.contains(u"refresh_token"_s));
        QVERIFY(connected.value(u"permissions"_s).toObject().value(u"can_mark_children"_s).toBool());

        reply = backend.send("GET", u"/tablet/info"_s, {}, token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"tablet"_s).toObject().value(u"device_name"_s).toString(), u"טאבלט הכניסה"_s);
        // The device code works like a password for the tablet, so the info route must not return
        // it.
        QVERIFY(!reply.body.contains("DEMO-TABL"));
        QCOMPARE(backend.send("GET", u"/daycare"_s, {}, token).status, 200);

        reply = backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"XXXX-XXXX-XXXX"_s}});
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_device_key"_s);
        // Nothing is left of this key once dashes and blanks are removed; it must be refused like
        // an unknown key and not match some tablet.
        QCOMPARE(backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"-- --"_s}}).status, 404);

        // The owner cancels the code: the tablet is disconnected and cannot connect again.
        const QString owner = backend.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        QCOMPARE(backend.send("DELETE", u"/owner/tablets/1"_s, {}, owner).status, 200);
        // The token handed out earlier stops working at once, without waiting for it to expire.
        QCOMPARE(backend.send("GET", u"/tablet/info"_s, {}, token).status, 401);
        reply = backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"DEMO-TABL-0001"_s}});
        // A cancelled code is still recognised, so it gives 403 with tablet_inactive, while a code
        // that never existed gives 404.
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"tablet_inactive"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestSignIn)
#include "tst_sign_in.moc"
