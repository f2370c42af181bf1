// The local backend's biometric administration: who may reach each route
// (a staff member only herself, the owner only the daycare's staff, the
// owner's routes no one else), the flags the owner saves and the status
// they give, a device registration while the daycare allows it, the
// attempts, and a lockout's release.

#include "seed_helpers.h"
#include "support/local_backend_fixture.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// The phone that, together with a role, signs an account in through `signIn`. The requests
// themselves carry the tokens that come back, not these phones.
const QString kDana = u"0503456789"_s; // staff member 2, daycare 1
const QString kOwner = u"0501234567"_s; // daycare 1
const QString kNorthOwner = u"0505678901"_s; // daycare 2

} // namespace

// One backend, started once, serves every slot, and nothing resets it in between. Qt Test runs
// slots in the order they are declared, so each one sees what the earlier ones saved. The exact
// counts below (five attempts, three lockouts) hold only while no earlier slot adds or removes
// such records.
class TstBiometricRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Session tokens, filled in by `initTestCase` and valid for the backend started there; a
    // restarted backend would need new sign-ins.
    QString dana;
    QString owner;
    QString northOwner;

    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    // Answers the whole reply, so a caller can check the status of a refusal or read the JSON of a
    // success.
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }

private Q_SLOTS:
    // A failure here keeps the other slots from running. A reply without a token gives an empty
    // string, which the last check catches at once; otherwise it would show up later as puzzling
    // 401s, the status the "no token" row expects.
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(LocalBackend::Options{});
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        dana = backend->signIn(kDana, u"employee"_s).value(u"token"_s).toString();
        owner = backend->signIn(kOwner, u"owner"_s).value(u"token"_s).toString();
        northOwner = backend->signIn(kNorthOwner, u"owner"_s).value(u"token"_s).toString();
        QVERIFY(!dana.isEmpty() && !owner.isEmpty() && !northOwner.isEmpty());
    }
    void cleanupTestCase() { backend.reset(); }

    // `who` is a key that the test turns into a token. The refusals differ: a staff member asking
    // about a colleague gets 403, while an owner asking about staff member 5 of another daycare
    // gets 404.
    void whoMayCallWhat_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("staff: own status")
            << QByteArray("GET") << u"/app/employees/2/biometric/status"_s << u"dana"_s << 200;
        QTest::newRow("staff: another's status")
            << QByteArray("GET") << u"/app/employees/3/biometric/status"_s << u"dana"_s << 403;
        QTest::newRow("staff: another's unenroll")
            << QByteArray("POST") << u"/app/employees/3/fingerprint/unenroll"_s << u"dana"_s << 403;
        QTest::newRow("staff: settings") << QByteArray("GET") << u"/owner/biometric/settings"_s << u"dana"_s << 403;
        QTest::newRow("staff: save settings")
            << QByteArray("POST") << u"/owner/biometric/settings"_s << u"dana"_s << 403;
        QTest::newRow("staff: attempts") << QByteArray("GET") << u"/owner/biometric/attempts"_s << u"dana"_s << 403;
        QTest::newRow("staff: lockouts") << QByteArray("GET") << u"/owner/lockouts"_s << u"dana"_s << 403;
        QTest::newRow("staff: unlock") << QByteArray("POST") << u"/owner/lockouts/unlock"_s << u"dana"_s << 403;
        QTest::newRow("owner: staff status")
            << QByteArray("GET") << u"/app/employees/3/biometric/status"_s << u"owner"_s << 200;
        QTest::newRow("owner: other daycare's staff")
            << QByteArray("GET") << u"/app/employees/5/biometric/status"_s << u"owner"_s << 404;
        QTest::newRow("no token") << QByteArray("GET") << u"/owner/lockouts"_s << QString() << 401;
    }
    void whoMayCallWhat()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        // Any name other than "dana" or "owner" becomes an empty token, so a new kind of caller
        // needs its own branch here.
        const QString token = who == u"dana"_s ? dana : who == u"owner"_s ? owner : QString();
        // The POST rows send no fields and still expect 403, so the role has to be checked before
        // the body: the same empty unlock sent by the owner gives 400 in `releasesALockout`.
        const BackendReply reply = backend->send(verb, path, {}, token);
        QCOMPARE(reply.status, status);
    }

    // The daycare's flags: saved by the owner, checked as booleans, and read
    // by the staff member's status; the device registration needs the flag.
    void flagsGovernTheDevice()
    {
        QJsonObject flags = get(u"/owner/biometric/settings"_s, owner).json().value(u"settings"_s).toObject();
        QCOMPARE(flags.keys().size(), 5);
        // The number 1 is not accepted in place of true.
        QCOMPARE(post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, 1}}, owner).status, 400);
        QCOMPARE(post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, false}}, owner).status, 200);
        // With the flag off, even her own registration is refused; the same route succeeds below
        // once the flag is on again.
        QCOMPARE(post(u"/app/employees/2/fingerprint/enroll"_s, {{u"device_kind"_s, u"fingerprint"_s}}, dana).status,
                 403);
        // The reply to a save carries the resulting settings, so no second GET is needed.
        flags = post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, true}}, owner)
                    .json()
                    .value(u"settings"_s)
                    .toObject();
        QCOMPARE(flags.value(u"fingerprint_on_mobile"_s), QJsonValue(true));
        // The save named only `fingerprint_on_mobile`; a flag left out of the body keeps its
        // value.
        QCOMPARE(flags.value(u"otp_fallback_enabled"_s), QJsonValue(true)); // kept

        const BackendReply enrolled =
            post(u"/app/employees/2/fingerprint/enroll"_s,
                 {{u"device_kind"_s, u"fingerprint"_s}, {u"display_name"_s, u"פנים"_s}}, dana);
        QCOMPARE(enrolled.json().value(u"success"_s), QJsonValue(true));
        QJsonObject status = get(u"/app/employees/2/biometric/status"_s, dana).json();
        QCOMPARE(status.value(u"fingerprint_on_mobile"_s), QJsonValue(true));
        QCOMPARE(status.value(u"fingerprint_enrolled_on_this_device"_s), QJsonValue(true));
        QCOMPARE(status.value(u"face_enrolled"_s), QJsonValue(true));
        QCOMPARE(post(u"/app/employees/2/fingerprint/unenroll"_s, {}, dana).json().value(u"success"_s),
                 QJsonValue(true));
        // Read again, because `status` still holds the answer from before the removal.
        status = get(u"/app/employees/2/biometric/status"_s, dana).json();
        QCOMPARE(status.value(u"fingerprint_enrolled_on_this_device"_s), QJsonValue(false));
        // The other daycare keeps its own flags.
        QCOMPARE(get(u"/owner/biometric/settings"_s, northOwner)
                     .json()
                     .value(u"settings"_s)
                     .toObject()
                     .value(u"admin_logs_enabled"_s),
                 QJsonValue(false));
    }

    void attemptsNewestFirstWithinTheLimit()
    {
        const QJsonArray all = get(u"/owner/biometric/attempts"_s, owner).json().value(u"attempts"_s).toArray();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first().toObject().value(u"outcome"_s).toString(), u"face_no_match"_s);
        // The times are compared as text, which follows time order when they share one format
        // running from year down to second. Only the two ends of the list are compared.
        QVERIFY(all.first().toObject().value(u"attempted_at"_s).toString()
                > all.last().toObject().value(u"attempted_at"_s).toString());
        // Two of the five attempts counted above.
        QCOMPARE(get(u"/owner/biometric/attempts?limit=2"_s, owner).json().value(u"attempts"_s).toArray().size(), 2);
        const QJsonArray north = get(u"/owner/biometric/attempts"_s, northOwner).json().value(u"attempts"_s).toArray();
        QCOMPARE(north.size(), 2);
    }

    void releasesALockout()
    {
        const QJsonArray before = get(u"/owner/lockouts"_s, owner).json().value(u"lockouts"_s).toArray();
        QCOMPARE(before.size(), 3);
        // Another daycare's lock is not this owner's to release.
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {{u"lockout_id"_s, 3033}}, owner).status, 404);
        // A body without `lockout_id` is a bad request, unlike an id the owner cannot reach, which
        // gives 404 above.
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {}, owner).status, 400);
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {{u"lockout_id"_s, 3031}}, owner).status, 200);
        const QJsonArray after = get(u"/owner/lockouts"_s, owner).json().value(u"lockouts"_s).toArray();
        // Three less the one released: the two refused calls removed nothing. The loop then shows
        // that 3031 is the one gone.
        QCOMPARE(after.size(), 2);
        for (const QJsonValue &lockout : after)
            QVERIFY(lockout.toObject().value(u"id"_s).toInteger() != 3031);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstBiometricRoutes)
#include "tst_biometric_routes.moc"
