// The biometric client against a scripted server: how the daycare's flags
// are read and written, the fallbacks of failed requests (a refused token
// is not refreshed), the enrolment tokens, the face descriptor's wire
// form, and the device prompt's outcomes and descriptions.

#include "services/api_service.h"
#include "services/attendance/biometric_service.h"
#include "services/attendance/fingerprint_auth.h"

#include "support/api_test_fixture.h"
#include "support/fake_device_authentication.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Text that does not parse, or whose top level is no object, gives an empty object without a
// complaint, so a typing slip in a literal shows only as a strange test result.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// One instance serves the whole run, so what it holds, such as the client's token, can outlast a
// test although the fixture does not.
BiometricService &service()
{
    return BiometricService::instance();
}

} // namespace

// A test queues the server's replies first, then runs the service call to its end with the
// fixture's clock, and last reads the recorded requests. A reply must be queued before the call
// that consumes it.
class TstBiometricService : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

private Q_SLOTS:
    // A new fixture for each function and data row, so the request counts checked below start from
    // 0.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    void cleanup() { fx.reset(); }

    // Three flags are on only for true, two are off only for false.
    void readsTheFlagsStrictly_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QList<bool>>("expected"); // kiosk, mobile, fingerprint, otp, admin logs
        QTest::newRow("booleans") << QByteArray(R"({"face_on_kiosk":true,"face_on_mobile":true,
            "fingerprint_on_mobile":true,"otp_fallback_enabled":false,"admin_logs_enabled":false})")
                                  << QList<bool>{true, true, true, false, false};
        // 1, "true" and "1" are not the JSON value true, so the first three stay off. "false" and
        // 0 are not the JSON value false, so the last two stay on.
        QTest::newRow("numbers and texts") << QByteArray(R"({"face_on_kiosk":1,"face_on_mobile":"true",
            "fingerprint_on_mobile":"1","otp_fallback_enabled":"false","admin_logs_enabled":0})")
                                           << QList<bool>{false, false, false, true, true};
        // Absent flags read as the defaults: the first three off, the last two on.
        QTest::newRow("empty") << QByteArray("{}") << QList<bool>{false, false, false, true, true};
    }
    void readsTheFlagsStrictly()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<bool>, expected);
        const QJsonObject flags = QJsonDocument::fromJson(settings).object();
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"settings"_s, flags}}));
        const auto out = runTask(service().getSettings(u"tok"_s), fx->clock);
        QVERIFY(out.ok());
        const BiometricSettings s = *out.value;
        // One comparison of the five flags. Their order here has to match the order noted at the
        // "expected" column.
        QCOMPARE((QList<bool>{s.faceOnKiosk, s.faceOnMobile, s.fingerprintOnMobile, s.otpFallbackEnabled,
                              s.adminLogsEnabled}),
                 expected);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/biometric/settings"_s);
        QCOMPARE(fx->server.last().headers.value("authorization"), QByteArray("Bearer tok"));
    }

    // No settings object, a refusal (once: no refresh) and a server error
    // all give the defaults; only a failed request counts as not loaded.
    void settingsFallBackToTheDefaults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("loaded");
        // A successful reply without settings still counts as loaded, which is what sets this row
        // apart from the two failures.
        QTest::newRow("no settings") << 200 << json(R"({"success":true})") << true;
        QTest::newRow("401") << 401 << json(R"({"code":"rest_not_logged_in","message":"x"})") << false;
        QTest::newRow("500") << 500 << json(R"({"code":"server_error"})") << false;
    }
    void settingsFallBackToTheDefaults()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(bool, loaded);
        fx->server.enqueue(CannedReply::json(status, body));
        const auto out = runTask(service().getSettings(u"tok"_s), fx->clock);
        QVERIFY(out.ok());
        // getSettings hides the failure: the task succeeds and the caller sees plain defaults.
        QVERIFY(*out.value == BiometricSettings::defaults());
        // A single request shows that the 401 led to no token refresh and the 500 to no second
        // try.
        QCOMPARE(fx->server.count(), 1);
        // The first call has used up the reply, so the same one is queued again for loadSettings.
        fx->server.enqueue(CannedReply::json(status, body));
        const auto strict = runTask(service().loadSettings(u"tok"_s), fx->clock);
        QVERIFY(strict.ok());
        // loadSettings wraps the settings in a second optional, empty after a failed request. This
        // lets a caller tell real defaults from a failure, which getSettings cannot show.
        QCOMPARE(strict.value->has_value(), loaded);
    }

    // The five flags in order; the admin-logs flag as it was loaded.
    void savesAllFiveFlags()
    {
        // Only the admin-logs flag is sent, and it differs from its default of true. If saving
        // fell back to defaults, the body below would show true.
        fx->server.enqueue(CannedReply::json(200, json(R"({"settings":{"admin_logs_enabled":false}})")));
        const BiometricSettings loaded = *runTask(service().getSettings(u"tok"_s), fx->clock).value;
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        // The first argument of copyWith replaces the kiosk flag. The others keep their loaded
        // values, as the body below shows: otp true by default, admin logs false from the server.
        const auto saved = runTask(service().updateSettings(u"tok"_s, loaded.copyWith(true)), fx->clock);
        QCOMPARE(saved.value, std::optional<bool>(true));
        const RecordedRequest &post = fx->server.last();
        QCOMPARE(post.verb, QByteArray("POST"));
        // Compared as bytes, not as parsed JSON, so the order of the keys and the absence of
        // others are checked too.
        QCOMPARE(post.body,
                 QByteArray(R"({"face_on_kiosk":true,"face_on_mobile":false,"fingerprint_on_mobile":false,)"
                            R"("otp_fallback_enabled":true,"admin_logs_enabled":false})"));
        // A reply without success true, or a failure, is no save.
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":1})")));
        // The number 1 is not the JSON value true, so the save does not count.
        QCOMPARE(runTask(service().updateSettings(u"tok"_s, loaded), fx->clock).value, std::optional<bool>(false));
        fx->server.enqueue(CannedReply::json(403, json(R"({"code":"rest_forbidden"})")));
        // A refused save gives false as a value; the task itself does not fail.
        QCOMPARE(runTask(service().updateSettings(u"tok"_s, loaded), fx->clock).value, std::optional<bool>(false));
    }

    // A face descriptor is 128 numbers, sent as 4-byte little-endian floats in base64. The length
    // is checked on the client before a request goes out.
    void descriptorWireForm()
    {
        // 127 values: refused before anything is sent.
        const QList<double> short127(127, 0.5);
        // One value short fails the task itself, unlike a server's refusal of a save, which gives
        // false.
        const auto refused = runTask(service().enrollFace(u"tok"_s, 4, QString(), short127, u"enroll-1"_s), fx->clock);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.message(), u"Embedding must be exactly 128 floats (got 127)"_s);
        QCOMPARE(fx->server.count(), 0);

        QList<double> values;
        // Multiples of 0.25 up to 31.75 are exact as 32-bit floats, so narrowing from double loses
        // nothing and the check below can compare for equality.
        for (int i = 0; i < 128; ++i)
            values << i * 0.25;
        const QString wire = BiometricService::encodeEmbedding(values);
        // 128 floats of 4 bytes are 512 bytes. Base64 turns 3 bytes into 4 characters, so 171
        // groups, the last one padded, give 684.
        QCOMPARE(wire.size(), 684);
        const QByteArray bytes = QByteArray::fromBase64(wire.toLatin1());
        QCOMPARE(bytes.size(), 512);
        // Value number 3 starts at byte 12 and was 3 * 0.25 = 0.75. Reading it as little-endian
        // checks the byte order whatever the host uses.
        QCOMPARE(qFromLittleEndian<float>(bytes.constData() + 4 * 3), 0.75f);

        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        const auto sent = runTask(service().enrollFace(u"tok"_s, 4, u"c2ln"_s, values, u"enroll-1"_s), fx->clock);
        QCOMPARE(sent.value, std::optional<bool>(true));
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/4/biometric/face/enroll"_s);
        const QJsonObject body = fx->server.last().json.toObject();
        // The body must carry the same text that encodeEmbedding gives, so the two cannot drift
        // apart.
        QCOMPARE(body.value(u"embedding_base64"_s).toString(), wire);
        QCOMPARE(body.value(u"enroll_token"_s).toString(), u"enroll-1"_s);
        QCOMPARE(body.value(u"consent_signature_base64"_s).toString(), u"c2ln"_s);
        QCOMPARE(body.value(u"device_id"_s), QJsonValue(u""_s));
    }

    // A token that is not a text is no token; a failure gives none.
    void enrolmentTokens()
    {
        fx->server.enqueue(CannedReply::json(200, json(R"({"enroll_token":"abc"})")));
        // The first star takes the task's value, which is itself an optional token.
        QCOMPARE(*runTask(service().enrollRequest(u"tok"_s, 4, u"1234"_s), fx->clock).value,
                 std::optional<QString>(u"abc"_s));
        // Compared as objects, so the order of the keys does not matter here, but an extra key
        // would fail.
        QCOMPARE(fx->server.last().json.toObject(), json(R"({"manager_pin":"1234"})"));
        fx->server.enqueue(CannedReply::json(200, json(R"({"change_token":17})")));
        // The number 17 is not turned into the text "17"; the caller gets no token.
        QCOMPARE(*runTask(service().changeRequest(u"tok"_s, 4), fx->clock).value, std::optional<QString>());
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/4/biometric/change-request"_s);
        fx->server.enqueue(CannedReply::json(400, json(R"({"code":"bad_otp"})")));
        // A wrong code gives an empty token, the same answer as an unreadable one, so the caller
        // cannot tell the reason from the value.
        QCOMPARE(*runTask(service().changeVerify(u"tok"_s, 4, u"ct"_s, u"111111"_s), fx->clock).value,
                 std::optional<QString>());
        QCOMPARE(fx->server.last().json.toObject(), json(R"({"change_token":"ct","otp":"111111"})"));
    }

    // Calls made for the staff member go to paths under /app/employees, not the /owner paths used
    // for enrolment by a manager.
    void staffMembersDevice()
    {
        fx->server.enqueue(CannedReply::json(200, json(R"({"face_on_mobile":true})")));
        const auto status = runTask(service().getMyStatus(u"tok"_s, 2), fx->clock);
        QCOMPARE(fx->server.last().apiPath(), u"/app/employees/2/biometric/status"_s);
        QVERIFY(status.value->has_value());
        fx->server.enqueue(CannedReply::json(401, json(R"({"code":"rest_not_logged_in"})")));
        // A refusal gives an empty status inside a successful task.
        QVERIFY(!runTask(service().getMyStatus(u"tok"_s, 2), fx->clock).value->has_value());
        // Two calls, two requests: the 401 was final.
        QCOMPARE(fx->server.count(), 2); // no refresh

        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        QCOMPARE(runTask(service().enrollFingerprint(u"tok"_s, 2), fx->clock).value, std::optional<bool>(true));
        // Without a display name the key is left out of the body, not sent empty; the byte
        // comparison would show it.
        QCOMPARE(fx->server.last().body, QByteArray(R"({"device_kind":"fingerprint"})"));
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        runTask(service().enrollFingerprint(u"tok"_s, 2, u"טביעת אצבע"_s), fx->clock);
        // Read back through the JSON parser, so the test does not depend on how the Hebrew letters
        // are escaped on the wire.
        QCOMPARE(fx->server.last().json.toObject().value(u"display_name"_s).toString(), u"טביעת אצבע"_s);
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        QCOMPARE(runTask(service().unenrollFingerprint(u"tok"_s, 2), fx->clock).value, std::optional<bool>(true));
        QCOMPARE(fx->server.last().apiPath(), u"/app/employees/2/fingerprint/unenroll"_s);
        // The path alone names the employee and the action, so the POST has no body.
        QVERIFY(fx->server.last().body.isEmpty());
    }

    void ownerAttempts()
    {
        fx->server.enqueue(CannedReply::json(200, json(R"({"attempts":[{"outcome":"otp_failed"}]})")));
        const auto listed = runTask(service().getOwnerAttempts(u"tok"_s), fx->clock);
        QCOMPARE(listed.value->size(), 1);
        // The caller gave no limit, so 100 is the default that the service adds to the query.
        QCOMPARE(fx->server.last().queryValue(u"limit"_s), u"100"_s);
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        // Success without an "attempts" key reads as an empty list.
        QVERIFY(runTask(service().getOwnerAttempts(u"tok"_s), fx->clock).value->isEmpty());
        fx->server.enqueue(CannedReply::json(502, json("{}")), 4);
        // A failing server also gives an empty list, so an empty result does not prove that there
        // were no attempts.
        QVERIFY(runTask(service().getOwnerAttempts(u"tok"_s), fx->clock).value->isEmpty());
        // A list holding something else reaches the caller.
        fx->server.enqueue(CannedReply::json(200, json(R"({"attempts":[{"outcome":"x"}, 3]})")));
        // The 3 is not an object. Such a list fails the task, where a failed request only gives an
        // empty list.
        QVERIFY(!runTask(service().getOwnerAttempts(u"tok"_s), fx->clock).ok());
    }

    void forgetsItsTokenAtSignOut()
    {
        fx->server.enqueue(CannedReply::json(200, json(R"({"success":true})")));
        // The call leaves its token on the shared client, where it would stay after sign-out.
        runTask(service().unenrollFingerprint(u"secret"_s, 2), fx->clock);
        QCOMPARE(service().client().authToken(), std::optional<QString>(u"secret"_s));
        // Static, so sign-out code needs no service reference; it clears the token on the same
        // client that the instance uses.
        BiometricService::forgetToken();
        QCOMPARE(service().client().authToken(), std::optional<QString>());
    }

    // ---- The device prompt ----

    void describesTheEnrolledKinds_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("text");
        // The text puts face before fingerprint although the device lists them the other way
        // round, so the order is the service's own.
        QTest::newRow("fingerprint and face") << QStringList{u"fingerprint"_s, u"face"_s} << u"פנים / טביעת אצבע"_s;
        QTest::newRow("iris") << QStringList{u"iris"_s} << u"סריקת איריס"_s;
        QTest::newRow("strong only") << QStringList{u"strong"_s} << u"זיהוי ביומטרי של המכשיר"_s;
        // A weak kind alone gets the same text as no kind at all, whereas a strong one alone is
        // described as the device's biometrics.
        QTest::newRow("weak only") << QStringList{u"weak"_s} << u"ביומטריה לא זמינה"_s;
        QTest::newRow("none") << QStringList{} << u"ביומטריה לא זמינה"_s;
    }
    void describesTheEnrolledKinds()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QString, text);
        // The static calls below take no device, so the fake has to exist before them and stay
        // alive until they have finished.
        FakeDeviceAuthentication device;
        device.enrolled = kinds;
        QCOMPARE(*runTask(FingerprintAuth::describeAvailable()).value, text);
        // Availability asks only whether something is enrolled. "weak" therefore counts as
        // available here, although its description says otherwise.
        QCOMPARE(*runTask(FingerprintAuth::isAvailable()).value, !kinds.isEmpty());
    }

    void promptOutcomes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("passed") << QString() << true << int(OsBiometricResult::success);
        // With no error code the device's answer alone decides between success and failed.
        QTest::newRow("not recognised") << QString() << false << int(OsBiometricResult::failed);
        // In the rows with a code the answer stays true, which shows that the code wins over the
        // answer.
        QTest::newRow("PasscodeNotSet") << u"PasscodeNotSet"_s << true << int(OsBiometricResult::unavailable);
        QTest::newRow("NotEnrolled") << u"NotEnrolled"_s << true << int(OsBiometricResult::unavailable);
        QTest::newRow("PermanentlyLockedOut") << u"PermanentlyLockedOut"_s << true << int(OsBiometricResult::lockedOut);
        QTest::newRow("SystemCancel") << u"SystemCancel"_s << true << int(OsBiometricResult::canceled);
        // A code without a mapping of its own ends as error and does not fail the task.
        QTest::newRow("other") << u"OtherOperatingSystem"_s << true << int(OsBiometricResult::error);
    }
    void promptOutcomes()
    {
        QFETCH(QString, code);
        QFETCH(bool, answer);
        QFETCH(int, outcome);
        FakeDeviceAuthentication device;
        device.answer = answer;
        device.errorCode = code;
        QCOMPARE(int(*runTask(FingerprintAuth::authenticate()).value), outcome);
        QCOMPARE(device.requests.size(), 1);
        // authenticate was called without arguments, so this is its default reason.
        QCOMPARE(device.requests.first().reason, u"יש לאמת את זהותך כדי לרשום ביומטריה במכשיר זה"_s);
        QVERIFY(device.requests.first().options.biometricOnly);
        QVERIFY(device.requests.first().options.sensitiveTransaction);
    }

    // An error without a platform code is not the prompt's to map.
    void uncodedFailureReachesTheCaller()
    {
        FakeDeviceAuthentication device;
        device.throws = true;
        // Contrast with the coded errors above, which become outcomes: here the task fails, and a
        // caller has to handle that as well.
        QVERIFY(!runTask(FingerprintAuth::authenticate()).ok());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstBiometricService)
#include "tst_biometric_service.moc"
