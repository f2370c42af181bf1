// What cannot be tried out at the local backend: the manager's PIN locks
// after a few wrong tries, and requests for codes (the biometric change
// code, the recovery code) and wrong tablet activation codes are limited
// over time, each answered 429 with the time to wait.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {
const QString kOwner = u"0501234567"_s; // daycare 1
const QString kNorthOwner = u"0505678901"_s; // daycare 2
const QString kEnroll = u"/owner/employees/3/biometric/face/enroll-request"_s;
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
        const QString owner = signIn(kOwner, u"owner"_s);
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
        const QString owner = signIn(kOwner, u"owner"_s);
        int admitted = 0;
        BackendReply reply;
        for (int i = 0; i < 12; ++i) {
            reply = post(u"/owner/employees/3/biometric/change-request"_s, {}, owner);
            if (reply.status != 200)
                break;
            ++admitted;
        }
        QVERIFY2(admitted >= 1 && admitted <= 5, qPrintable(QString::number(admitted)));
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_requests"_s);
        QVERIFY(reply.json().value(u"data"_s).toObject().value(u"retry_after"_s).toInt() > 0);
    }

    // The audit took 3,000 wrong codes from one address.
    void wrongActivationCodesAreLimited()
    {
        int refusedAsWrong = 0;
        BackendReply reply;
        for (int i = 0; i < 30; ++i) {
            reply = post(u"/tablet/connect"_s, {{u"device_key"_s, u"WRNG%1"_s.arg(i, 8, 10, QChar(u'0'))}});
            if (reply.status != 404)
                break;
            ++refusedAsWrong;
        }
        QCOMPARE(refusedAsWrong, 10);
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_attempts"_s);
        // The right code waits too while the address is held back.
        QCOMPARE(post(u"/tablet/connect"_s, {{u"device_key"_s, u"DEMO-TABL-0001"_s}}).status, 429);
        QVERIFY(backend.advanceClock(601));
        QCOMPARE(post(u"/tablet/connect"_s, {{u"device_key"_s, u"DEMO-TABL-0001"_s}}).status, 200);
    }

    // The audit had 50 of 50 recovery requests for one phone answered.
    void recoveryRequestsAreLimited()
    {
        int admitted = 0;
        BackendReply reply;
        for (int i = 0; i < 20; ++i) {
            reply = post(u"/auth/recovery/request"_s, {{u"phone"_s, kNorthOwner}, {u"user_type"_s, u"owner"_s}});
            if (reply.status != 200)
                break;
            ++admitted;
        }
        QCOMPARE(admitted, 5);
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"too_many_requests"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestTryLimits)
#include "tst_try_limits.moc"
