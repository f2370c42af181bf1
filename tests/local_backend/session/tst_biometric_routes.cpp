// The local backend's biometric administration: who may reach each route
// (a staff member only herself, the owner only the daycare's staff, the
// owner's routes no one else), the flags the owner saves and the status
// they give, a device registration while the daycare allows it, the face
// enrolment's tokens, the attempts, and a lockout's release.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedDanaPhone;
using nuvela::test::kSeedNorthOwnerPhone;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

// Exercises the biometric routes over HTTP against one backend that is started once and shared by
// all the tests. Requests go out with the token of a staff member, of her daycare's owner or of
// another daycare's owner, and the tests check the status and the JSON that come back. Qt Test
// runs the slots in the order they are declared, and what one changes on the backend stays for
// those after it: a saved flag, an enrolled face, a released lockout. A new test therefore has to
// leave the seed rows that later tests count as it found them.
class TstBiometricRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Session tokens, filled once by initTestCase(). Dana is employee 2 in the paths below; owner
    // runs her daycare and northOwner runs daycare 2, to which employee 5 belongs.
    QString dana;
    QString owner;
    QString northOwner;

    // Returns the whole reply, so that a test can look at the status, the JSON or both. The token
    // is the second argument here but the third in post(), after the body.
    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }

private Q_SLOTS:
    // Runs before the tests; a failed check here keeps Qt Test from running any of them. The
    // options are the defaults, not demoBackendOptions(), so faceEnrolmentTokens() asks the
    // backend for its code instead of counting on a fixed one.
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(LocalBackend::Options{});
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        dana = backend->signIn(kSeedDanaPhone, u"employee"_s).value(u"token"_s).toString();
        owner = backend->signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        northOwner = backend->signIn(kSeedNorthOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        // A failed sign-in shows up only as an empty string, since a missing "token" converts to
        // one. Stopping here keeps it from surfacing later as puzzling 401s.
        QVERIFY(!dana.isEmpty() && !owner.isEmpty() && !northOwner.isEmpty());
    }
    void cleanupTestCase() { backend.reset(); }

    // One row per request: verb, path, caller and expected status. The requests carry no body, and
    // each POST row expects a refusal, so the table leaves the shared backend unchanged.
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
        // An employee of another daycare answers 404 to an owner, while a staff member asking
        // about a colleague gets 403.
        QTest::newRow("owner: other daycare's staff")
            << QByteArray("GET") << u"/app/employees/5/biometric/status"_s << u"owner"_s << 404;
        // Four routes with two callers give eight rows. Dana is refused even on her own record,
        // employee 2. The owner's path is made from a copy, because replace() edits in place:
        // "/owner/employees/2/biometric/change-request" becomes
        // "/owner/employees/5/biometric/change-request".
        for (const char *route : {"face/enroll-request", "change-request", "change-verify", "face/enroll"}) {
            const QString path = u"/owner/employees/2/biometric/"_s + QString::fromLatin1(route);
            QTest::addRow("staff: %s", route) << QByteArray("POST") << path << u"dana"_s << 403;
            QTest::addRow("owner: other daycare's staff, %s", route)
                << QByteArray("POST") << QString(path).replace(u"/2/"_s, u"/5/"_s) << u"owner"_s << 404;
        }
        QTest::newRow("no token") << QByteArray("GET") << u"/owner/lockouts"_s << QString() << 401;
    }
    void whoMayCallWhat()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        // The table holds names, which are turned into tokens here. A name that is neither "dana"
        // nor "owner" gives an empty token, so a misspelt one would be answered like the "no
        // token" row.
        const QString token = who == u"dana"_s ? dana : who == u"owner"_s ? owner : QString();
        const BackendReply reply = backend->send(verb, path, {}, token);
        QCOMPARE(reply.status, status);
    }

    // The daycare's flags: saved by the owner, checked as booleans, and read
    // by the staff member's status; the device registration needs the flag.
    void flagsGovernTheDevice()
    {
        QJsonObject flags = get(u"/owner/biometric/settings"_s, owner).json().value(u"settings"_s).toObject();
        QCOMPARE(flags.keys().size(), 5);
        // The number 1 is not taken for true: a flag has to be a JSON boolean.
        QCOMPARE(post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, 1}}, owner).status, 400);
        QCOMPARE(post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, false}}, owner).status, 200);
        // With the flag off, the staff member is refused even for her own device. The same route
        // succeeds below once the flag is on again.
        QCOMPARE(post(u"/app/employees/2/fingerprint/enroll"_s, {{u"device_kind"_s, u"fingerprint"_s}}, dana).status,
                 403);
        // The reply to a save carries the settings after it, so flags that were not sent can be
        // checked too.
        flags = post(u"/owner/biometric/settings"_s, {{u"fingerprint_on_mobile"_s, true}}, owner)
                    .json()
                    .value(u"settings"_s)
                    .toObject();
        QCOMPARE(flags.value(u"fingerprint_on_mobile"_s), QJsonValue(true));
        QCOMPARE(flags.value(u"otp_fallback_enabled"_s), QJsonValue(true)); // kept

        const BackendReply enrolled =
            post(u"/app/employees/2/fingerprint/enroll"_s,
                 {{u"device_kind"_s, u"fingerprint"_s}, {u"display_name"_s, u"פנים"_s}}, dana);
        QCOMPARE(enrolled.json().value(u"success"_s), QJsonValue(true));
        QJsonObject status = get(u"/app/employees/2/biometric/status"_s, dana).json();
        QCOMPARE(status.value(u"fingerprint_on_mobile"_s), QJsonValue(true));
        QCOMPARE(status.value(u"fingerprint_enrolled_on_this_device"_s), QJsonValue(true));
        // Nothing has enrolled her face up to here, so this comes from the seed; it also shows
        // that face and fingerprint are reported apart.
        QCOMPARE(status.value(u"face_enrolled"_s), QJsonValue(true));
        QCOMPARE(post(u"/app/employees/2/fingerprint/unenroll"_s, {}, dana).json().value(u"success"_s),
                 QJsonValue(true));
        // Read again, since the earlier object is a copy from before the removal.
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

    // Each daycare has its own manager PIN, and the data file keeps none of
    // them in the clear: one daycare's PIN opens no other's enrolment.
    void aManagerPinPerDaycare()
    {
        const auto request = [&](const QString &token, const QString &path, const QString &pin) {
            return post(path, {{u"manager_pin"_s, pin}}, token);
        };
        const QString north = u"/owner/employees/5/biometric/face/enroll-request"_s;
        // This PIN is the one faceEnrolmentTokens() uses with success for the first daycare, so
        // the refusal is about the daycare and not about a malformed PIN. The other direction is
        // tried below.
        const BackendReply refused = request(northOwner, north, u"2468"_s);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"invalid_manager_pin"_s);
        QVERIFY(!request(northOwner, north, u"1357"_s).json().value(u"enroll_token"_s).toString().isEmpty());
        QCOMPARE(request(owner, u"/owner/employees/3/biometric/face/enroll-request"_s, u"1357"_s).status, 403);
        QByteArray stored;
        // SQLite in write-ahead mode can hold recent writes in the "-wal" file before they reach
        // the main one, so both are searched. A file that does not open is skipped.
        for (const QString &name : {backend->dataFile(), QString(backend->dataFile() + u"-wal"_s)}) {
            QFile data(name);
            if (data.open(QIODevice::ReadOnly))
                stored += data.readAll();
        }
        // Also proves that something was read: with no data at all the checks for absent text
        // below would pass by themselves.
        QVERIFY(stored.contains("pin_hash"));
        QVERIFY(!stored.contains("\"pin\":\"2468\"") && !stored.contains("\"pin\": \"1357\""));
        QVERIFY(!stored.contains("\"manager_pin\""));
    }

    // A first enrolment by the manager's PIN (the daycare's own), then a
    // replacement by the code printed on the console; each token is used
    // once, and only a descriptor of 128 floats is kept.
    void faceEnrolmentTokens()
    {
        const QString base = u"/owner/employees/3/biometric/"_s;
        BackendReply wrong = post(base + u"face/enroll-request"_s, {{u"manager_pin"_s, u"0000"_s}}, owner);
        QCOMPARE(wrong.status, 403);
        QVERIFY(!wrong.json().contains(u"enroll_token"_s));
        // A request without a PIN yields no token either.
        QVERIFY(!post(base + u"face/enroll-request"_s, {}, owner).json().contains(u"enroll_token"_s));
        const QString enrollToken = post(base + u"face/enroll-request"_s, {{u"manager_pin"_s, u"2468"_s}}, owner)
                                        .json()
                                        .value(u"enroll_token"_s)
                                        .toString();
        QVERIFY(!enrollToken.isEmpty());

        // A descriptor of the right length: 128 floats of 4 bytes are 512 bytes, which base64
        // writes as 684 characters, the last being one "=" of padding.
        const QString zeros = QString(683, u'A') + u'=';
        const auto enrol = [&](const QString &token, const QString &embedding) {
            return post(base + u"face/enroll"_s,
                        {{u"enroll_token"_s, token},
                         {u"embedding_base64"_s, embedding},
                         {u"consent_signature_base64"_s, u"iVBORw0KGgo="_s},
                         {u"device_id"_s, QString()}},
                        owner);
        };
        // One float short: 127 * 4 is 508 bytes. A refused descriptor does not use up the token,
        // as the same one succeeds further down.
        QCOMPARE(enrol(enrollToken, QString::fromLatin1(QByteArray(127 * 4, '\0').toBase64())).status, 400);
        QCOMPARE(enrol(enrollToken, u"not base64!"_s).status, 400);
        // The descriptor is valid here, so the 403 can only concern the token.
        QCOMPARE(enrol(u"forged"_s, zeros).status, 403);
        // None of the refused tries may have left a face behind.
        QCOMPARE(get(u"/app/employees/3/biometric/status"_s, owner).json().value(u"face_enrolled"_s),
                 QJsonValue(false));
        QCOMPARE(enrol(enrollToken, zeros).json().value(u"success"_s), QJsonValue(true));
        QCOMPARE(enrol(enrollToken, zeros).status, 403); // used up
        QCOMPARE(get(u"/app/employees/3/biometric/status"_s, owner).json().value(u"face_enrolled"_s), QJsonValue(true));

        // The replacement: a code for the manager, checked with its token.
        const QString changeToken =
            post(base + u"change-request"_s, {}, owner).json().value(u"change_token"_s).toString();
        QVERIFY(!changeToken.isEmpty());
        // The code is looked up under the owner's phone, because it goes to the manager who asked
        // and not to the staff member.
        const QString code = backend->otpFor(kSeedOwnerPhone);
        QCOMPARE(code.size(), 6);
        QVERIFY(backend->consoleOutput().contains(u"[otp] "_s + kSeedOwnerPhone + u" biometric_change: "_s + code));
        // A code sure to be wrong: "000000", unless that happens to be the real one, then
        // "111111".
        const QString other = code == u"000000"_s ? u"111111"_s : u"000000"_s;
        const BackendReply refused =
            post(base + u"change-verify"_s, {{u"change_token"_s, changeToken}, {u"otp"_s, other}}, owner);
        // One wrong code does not spend the change token, which still works with the right code
        // below.
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"invalid_otp"_s);
        // The code belongs to its staff member.
        QCOMPARE(post(u"/owner/employees/2/biometric/change-verify"_s,
                      {{u"change_token"_s, changeToken}, {u"otp"_s, code}}, owner)
                     .status,
                 400);
        const QString replacement =
            post(base + u"change-verify"_s, {{u"change_token"_s, changeToken}, {u"otp"_s, code}}, owner)
                .json()
                .value(u"enroll_token"_s)
                .toString();
        QVERIFY(!replacement.isEmpty());
        // The same pair a second time: a successful check has used it up.
        QCOMPARE(post(base + u"change-verify"_s, {{u"change_token"_s, changeToken}, {u"otp"_s, code}}, owner).status,
                 400);
        QCOMPARE(enrol(replacement, zeros).json().value(u"success"_s), QJsonValue(true));

        // A code runs out after 15 minutes.
        const QString late = post(base + u"change-request"_s, {}, owner).json().value(u"change_token"_s).toString();
        // Looked up anew after the second request, since the first code is spent.
        const QString lateCode = backend->otpFor(kSeedOwnerPhone);
        // 15 minutes are 900 seconds, so 901 is just past the limit. Token and code are both
        // right, which leaves age as the reason for the refusal.
        QVERIFY(backend->advanceClock(901));
        const BackendReply expired =
            post(base + u"change-verify"_s, {{u"change_token"_s, late}, {u"otp"_s, lateCode}}, owner);
        QCOMPARE(expired.json().value(u"code"_s).toString(), u"otp_expired"_s);
        // Puts the shared backend's clock back for the tests that follow.
        QVERIFY(backend->advanceClock(-901));
    }

    // The expected counts are those of the seed's attempts, so adding one there means changing
    // them here.
    void attemptsNewestFirstWithinTheLimit()
    {
        const QJsonArray all = get(u"/owner/biometric/attempts"_s, owner).json().value(u"attempts"_s).toArray();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first().toObject().value(u"outcome"_s).toString(), u"face_no_match"_s);
        // The times are compared as text, which follows time order as long as they are written in
        // one fixed format, largest unit first. Equal times would fail.
        QVERIFY(all.first().toObject().value(u"attempted_at"_s).toString()
                > all.last().toObject().value(u"attempted_at"_s).toString());
        QCOMPARE(get(u"/owner/biometric/attempts?limit=2"_s, owner).json().value(u"attempts"_s).toArray().size(), 2);
        const QJsonArray north = get(u"/owner/biometric/attempts"_s, northOwner).json().value(u"attempts"_s).toArray();
        QCOMPARE(north.size(), 2);
    }

    // Takes lockout 3031 off the shared backend for good, so a later test would find two left.
    void releasesALockout()
    {
        const QJsonArray before = get(u"/owner/lockouts"_s, owner).json().value(u"lockouts"_s).toArray();
        QCOMPARE(before.size(), 3);
        // Another daycare's lock is not this owner's to release.
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {{u"lockout_id"_s, 3033}}, owner).status, 404);
        // A missing id is a bad request (400), unlike an id the owner cannot reach (404).
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {}, owner).status, 400);
        QCOMPARE(post(u"/owner/lockouts/unlock"_s, {{u"lockout_id"_s, 3031}}, owner).status, 200);
        const QJsonArray after = get(u"/owner/lockouts"_s, owner).json().value(u"lockouts"_s).toArray();
        QCOMPARE(after.size(), 2);
        // The count alone would not tell which lock went, so the released id is looked for among
        // the rest.
        for (const QJsonValue &lockout : after)
            QVERIFY(lockout.toObject().value(u"id"_s).toInteger() != 3031);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below for
// the test to link.
NUVELA_TEST_GUILESS_MAIN(TstBiometricRoutes)
#include "tst_biometric_routes.moc"
