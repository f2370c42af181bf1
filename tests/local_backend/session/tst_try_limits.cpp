// What cannot be tried out at the local backend: the manager's PIN locks
// after a few wrong tries; requests for codes (the biometric change code,
// the recovery code, the account deletion and phone change codes), wrong
// codes and wrong tablet activation codes are limited over time, per person
// or code first and per address far above that, each answered 429 with the
// time to wait; and a code checked for a phone nobody signs in with is
// answered as a wrong one.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedNorthOwnerPhone;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

namespace {
const QString kEnroll = u"/owner/employees/3/biometric/face/enroll-request"_s;

// Sends until an answer is not an admitted one (at most `tries` times):
// how many were admitted, and the answer that was not.
struct Run {
    int admitted = 0;
    BackendReply refusal;
};
Run sendUntilRefused(int tries, const std::function<BackendReply(int)> &send,
                     const std::function<bool(const BackendReply &)> &isAdmitted)
{
    Run run;
    for (int i = 0; i < tries; ++i) {
        BackendReply reply = send(i);
        if (!isAdmitted(reply)) {
            run.refusal = reply;
            break;
        }
        ++run.admitted;
    }
    return run;
}
std::function<bool(const BackendReply &)> answeredWith(int status)
{
    return [status](const BackendReply &reply) { return reply.status == status; };
}

// A limit's answer: 429 with its code and the time to wait.
bool isHeldBack(const BackendReply &reply, const QString &code)
{
    return reply.status == 429 && reply.json().value(u"code"_s).toString() == code
        && reply.json().value(u"data"_s).toObject().value(u"retry_after"_s).toInt() > 0;
}
} // namespace

class TestTryLimits : public QObject {
    Q_OBJECT

    LocalBackend backend{nuvela::test::demoBackendOptions()};

    QString signIn(const QString &phone, const QString &role)
    {
        return backend.signIn(phone, role).value(u"token"_s).toString();
    }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token = {})
    {
        return backend.send("POST", path, body, token);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init() { QVERIFY(backend.reset()); }

    // The audit's reproduction: wrong PINs one after another until the
    // right one. After five the PIN is locked, the right one too, with the
    // time in the reply; another daycare's PIN tries are its own.
    void theManagerPinLocks()
    {
        const QString owner = signIn(kSeedOwnerPhone, u"owner"_s);
        for (int i = 1; i <= 4; ++i) {
            const BackendReply wrong = post(kEnroll, {{u"manager_pin"_s, u"%1"_s.arg(1000 + i)}}, owner);
            QCOMPARE(wrong.status, 403);
            QCOMPARE(wrong.json().value(u"data"_s).toObject().value(u"attempts_left"_s).toInt(), 5 - i);
        }
        BackendReply reply = post(kEnroll, {{u"manager_pin"_s, u"1005"_s}}, owner);
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_attempts"_s);
        QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"retry_after"_s).toInt(), 900);
        QVERIFY(!reply.json().value(u"data"_s).toObject().value(u"locked_until"_s).toString().isEmpty());
        reply = post(kEnroll, {{u"manager_pin"_s, u"2468"_s}}, owner);
        QCOMPARE(reply.status, 429);
        QVERIFY(!reply.json().contains(u"enroll_token"_s));

        // The lock ends with its time; the right PIN then works and clears the count.
        QVERIFY(backend.advanceClock(901));
        reply = post(kEnroll, {{u"manager_pin"_s, u"2468"_s}}, owner);
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.json().value(u"enroll_token"_s).toString().isEmpty());
        QCOMPARE(post(kEnroll, {{u"manager_pin"_s, u"0000"_s}}, owner)
                     .json()
                     .value(u"data"_s)
                     .toObject()
                     .value(u"attempts_left"_s)
                     .toInt(),
                 4);
    }

    // Each change request gives its own tries at a code, so the requests
    // themselves are limited.
    void changeCodeRequestsAreLimited()
    {
        const QString owner = signIn(kSeedOwnerPhone, u"owner"_s);
        const Run run = sendUntilRefused(
            12, [&](int) { return post(u"/owner/employees/3/biometric/change-request"_s, {}, owner); },
            answeredWith(200));
        QVERIFY2(run.admitted >= 1 && run.admitted <= 5, qPrintable(QString::number(run.admitted)));
        QVERIFY2(isHeldBack(run.refusal, u"too_many_requests"_s), run.refusal.body.constData());
    }

    // Wrong activation codes are limited per code first: one tablet that
    // repeats a wrong code is held back without holding back the others of
    // its address (the audit's reproduction: ten wrong codes refused the
    // right one). The address is limited too, far above what one site's
    // tablets make (the audit took 3,000 wrong codes from one address).
    void wrongActivationCodesAreLimited()
    {
        const auto connect = [this](const QString &code) {
            return post(u"/tablet/connect"_s, {{u"device_key"_s, code}});
        };
        for (int i = 0; i < 5; ++i)
            QCOMPARE(connect(u"WRNG-CODE-0000"_s).status, 404);
        const BackendReply repeated = connect(u"wrng-code-0000"_s);
        QVERIFY2(isHeldBack(repeated, u"too_many_attempts"_s), repeated.body.constData());
        const auto another = [&](int i) { return connect(u"WRNG%1"_s.arg(i, 8, 10, QChar(u'0'))); };
        for (int i = 0; i < 9; ++i)
            QCOMPARE(another(i).status, 404);
        QCOMPARE(connect(u"DEMO-TABL-0001"_s).status, 200);

        const Run run = sendUntilRefused(
            200, [&](int i) { return another(9 + i); }, answeredWith(404));
        QCOMPARE(14 + run.admitted, 100);
        QVERIFY2(isHeldBack(run.refusal, u"too_many_attempts"_s), run.refusal.body.constData());
        // The right code waits too while the address is held back.
        QCOMPARE(connect(u"DEMO-TABL-0001"_s).status, 429);
        QVERIFY(backend.advanceClock(601));
        QCOMPARE(connect(u"DEMO-TABL-0001"_s).status, 200);
    }

    // The audit's reproduction: a phone nobody signs in with was answered
    // 404 `user_not_found`, a known one 400, without a limit. Both are a
    // wrong code now, held to the same limits.
    void checkingACodeTellsNoPhoneApart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("codeKey");
        QTest::newRow("sign-in code") << u"/auth/verify-otp"_s << u"otp"_s;
        QTest::newRow("recovery code") << u"/auth/recovery/verify"_s << u"email_code"_s;
    }
    void checkingACodeTellsNoPhoneApart()
    {
        QFETCH(QString, path);
        QFETCH(QString, codeKey);
        const auto check = [&](const QString &phone) {
            return post(path, {{u"phone"_s, phone}, {u"user_type"_s, u"owner"_s}, {codeKey, u"000000"_s}});
        };
        const BackendReply unknown = check(u"0529999999"_s);
        const BackendReply known = check(kSeedOwnerPhone);
        QCOMPARE(unknown.status, 400);
        QCOMPARE(unknown.status, known.status);
        QCOMPARE(unknown.body, known.body);
        QVERIFY(!unknown.json().value(u"message"_s).toString().isEmpty());
        // Ten wrong codes for one phone, known or not; then it waits.
        for (int i = 1; i < 10; ++i) {
            QCOMPARE(check(u"0529999999"_s).status, 400);
            QCOMPARE(check(kSeedOwnerPhone).status, 400);
        }
        for (const QString &phone : {u"0529999999"_s, kSeedOwnerPhone}) {
            const BackendReply held = check(phone);
            QVERIFY2(isHeldBack(held, u"too_many_attempts"_s), held.body.constData());
        }
        // Another phone of the address is not held back by them.
        QCOMPARE(check(kSeedNorthOwnerPhone).status, 400);
    }

    // The audit asked 100 phones in 1.6 s: wrong codes from one address
    // are limited too, far above one site's typing.
    void wrongCodesFromOneAddressAreLimited()
    {
        const Run run = sendUntilRefused(
            150,
            [&](int i) {
                return post(u"/auth/verify-otp"_s,
                            {{u"phone"_s, u"05290%1"_s.arg(i, 5, 10, QChar(u'0'))},
                             {u"user_type"_s, u"owner"_s},
                             {u"otp"_s, u"000000"_s}});
            },
            answeredWith(400));
        QCOMPARE(run.admitted, 100);
        QVERIFY2(isHeldBack(run.refusal, u"too_many_attempts"_s), run.refusal.body.constData());
        QVERIFY(backend.advanceClock(601));
        QVERIFY(!signIn(kSeedOwnerPhone, u"owner"_s).isEmpty());
    }

    // The audit's reproduction: fifteen deletion requests in a row each
    // sent a code. They are limited as the sign-in codes are.
    void deletionCodeRequestsAreLimited()
    {
        const QString parent = signIn(u"0541000004"_s, u"parent"_s); // one sign-in code of the phone's five
        const Run run = sendUntilRefused(
            15, [&](int) { return post(u"/account/deletion/request"_s, {}, parent); }, answeredWith(200));
        QCOMPARE(run.admitted, 4);
        QVERIFY2(isHeldBack(run.refusal, u"too_many_requests"_s), run.refusal.body.constData());
        QVERIFY(backend.advanceClock(601));
        QCOMPARE(post(u"/account/deletion/request"_s, {}, parent).status, 200);
    }

    // Codes of a phone change went to any free number the caller named;
    // they are limited per account too.
    void phoneChangeCodesAreLimitedPerAccount()
    {
        const QString parent = signIn(u"0541000005"_s, u"parent"_s);
        const auto codeSent = [](const BackendReply &reply) {
            return reply.json().value(u"code"_s).toString() == u"phone_verification_required"_s;
        };
        const Run run = sendUntilRefused(
            12,
            [&](int i) {
                return backend.send("PUT", u"/parent/profile"_s,
                                    QJsonObject{{u"phone"_s, u"05299%1"_s.arg(i, 5, 10, QChar(u'0'))}}, parent);
            },
            codeSent);
        QCOMPARE(run.admitted, 5);
        QVERIFY2(isHeldBack(run.refusal, u"too_many_requests"_s), run.refusal.body.constData());
        // Another account of the address asks as before.
        const QString other = signIn(u"0541000006"_s, u"parent"_s);
        QVERIFY(codeSent(backend.send("PUT", u"/parent/profile"_s, QJsonObject{{u"phone"_s, u"0529988777"_s}}, other)));
    }

    // The audit had 50 of 50 recovery requests for one phone answered.
    void recoveryRequestsAreLimited()
    {
        const Run run = sendUntilRefused(
            20,
            [&](int) {
                return post(u"/auth/recovery/request"_s,
                            {{u"phone"_s, kSeedNorthOwnerPhone}, {u"user_type"_s, u"owner"_s}});
            },
            answeredWith(200));
        QCOMPARE(run.admitted, 5);
        QVERIFY2(isHeldBack(run.refusal, u"too_many_requests"_s), run.refusal.body.constData());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestTryLimits)
#include "tst_try_limits.moc"
