// The local backend's verified attendance route: who may use it (staff
// members, for themselves or a child of their daycare), the consent it
// waits for, the two printed codes and their check, and the photo that
// records the mark; the member it is forced on cannot clock in otherwise.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Takes a staff member through the verified route of a local backend in its required order:
// consent, a request for codes, the check of both codes, then the photo. The codes are never in
// the replies the tests read; code() picks them out of the backend's console output. consented()
// covers sign-in and consent for tests that begin later in the flow, while form() and submit()
// handle the upload. The final mark is confirmed through the owner's attendance list.
const QString kNoa = u"0507000008"_s; // force_hardened, daycare 1
const QString kDana = u"0503456789"_s; // daycare 1

// Writes the multipart body by hand with the fixed boundary XyZ, which the request's content type
// has to name as well. The photo bytes are inserted unchecked, so a test can pass plain text or an
// oversized file under the same image/png header.
QByteArray form(const QByteArray &attemptId, const QByteArray &photo)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"attempt_id\"\r\n\r\n" + attemptId
        + "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"hardened-1.png\"\r\n"
          "Content-Type: image/png\r\n\r\n"
        + photo + "\r\n--XyZ--\r\n";
}

QByteArray png()
{
    return nuvela::test::samplePng();
}

} // namespace

// One backend serves the whole run and its data is reset before each test. Consent, open attempts
// and used-up tries would otherwise carry over from one test to the next.
class TstHardenedAttendanceRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;

    // A sign-in that fails gives an empty token and does not stop the test; the request made with
    // it then shows the problem.
    QString tokenOf(const QString &phone, const QString &type = u"employee"_s)
    {
        return backend->signIn(phone, type).value(u"token"_s).toString();
    }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    BackendReply submit(const QByteArray &body, const QString &token)
    {
        return nuvela::test::postForm(*backend, u"/attendance/hardened/submit"_s, body, token);
    }
    // The latest code of that channel printed for the phone.
    QString code(const QString &phone, const QString &channel)
    {
        // MultilineOption lets ^ and $ match at each line of the output, so a code counts only
        // when it fills a line of its own. Phone and channel select the line and the six digits
        // are captured.
        const QRegularExpression line(u"^\\[otp\\] %1 hardened:%2: (\\d{6})$"_s.arg(phone, channel),
                                      QRegularExpression::MultilineOption);
        QString last;
        // Keeps overwriting until the last match, because the output can still hold codes of
        // earlier requests. The result is empty when none was printed.
        for (const QRegularExpressionMatch &m : line.globalMatch(backend->consoleOutput()))
            last = m.captured(1);
        return last;
    }
    QString consented(const QString &phone)
    {
        const QString token = tokenOf(phone);
        // QCOMPARE leaves its function with a plain return, which would not compile in one
        // returning a QString, hence the lambda. A failed check is still recorded, but the token
        // is returned all the same.
        [&] { QCOMPARE(post(u"/attendance/hardened/consent"_s, {{u"consent"_s, true}}, token).status, 200); }();
        return token;
    }
    // Names no person_id, which makes the signed-in member the one to be marked.
    static QJsonObject forSelf()
    {
        return {
            {u"action"_s, u"check_in"_s}, {u"fail_reason"_s, u"forced_hardened"_s}, {u"person_type"_s, u"employee"_s}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(LocalBackend::Options{});
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init() { QVERIFY(backend->reset()); }
    // This is the unique_ptr's own reset(), which destroys the backend; backend->reset() in init()
    // only restores its data.
    void cleanupTestCase() { backend.reset(); }

    void whoMayUseIt_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // Same body as the member's own with a person_id added. The member signed in is person 8,
        // so 2 points at somebody else.
        QJsonObject other = forSelf();
        other.insert(u"person_id"_s, 2);
        QJsonObject ownChild{{u"action"_s, u"check_in"_s}, {u"person_type"_s, u"child"_s}, {u"person_id"_s, 1}};
        // The two child bodies differ in person_id alone, so the daycare of the child decides
        // between 200 and 403.
        QJsonObject foreignChild = ownChild;
        foreignChild.insert(u"person_id"_s, 14); // the child of daycare 2
        QTest::newRow("a parent") << u"0541000001"_s << u"parent"_s << forSelf() << 403;
        QTest::newRow("the owner") << u"0501234567"_s << u"owner"_s << forSelf() << 403;
        QTest::newRow("another member's person_id") << kNoa << u"employee"_s << other << 403;
        QTest::newRow("a child of another daycare") << kNoa << u"employee"_s << foreignChild << 403;
        QTest::newRow("a child of the daycare") << kNoa << u"employee"_s << ownChild << 200;
        QTest::newRow("the member") << kNoa << u"employee"_s << forSelf() << 200;
    }
    void whoMayUseIt()
    {
        QFETCH(QString, phone);
        QFETCH(QString, userType);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Employees give consent first. Without it their 403 rows could pass because of the
        // missing consent instead of the person asked for.
        const QString token = userType == u"employee" ? consented(phone) : tokenOf(phone, userType);
        const BackendReply reply = post(u"/attendance/hardened/request-otp"_s, body, token);
        QCOMPARE(reply.status, status);
    }

    void consentComesFirst()
    {
        const QString token = tokenOf(kNoa);
        BackendReply reply = post(u"/attendance/hardened/request-otp"_s, forSelf(), token);
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"consent_required"_s);
        // The number 1 is not accepted in place of true; consent has to be a JSON boolean.
        QCOMPARE(post(u"/attendance/hardened/consent"_s, {{u"consent"_s, 1}}, token).status, 400);
        QCOMPARE(post(u"/attendance/hardened/consent"_s, {{u"consent"_s, true}}, token).status, 200);
        reply = post(u"/attendance/hardened/request-otp"_s, forSelf(), token);
        QCOMPARE(reply.status, 200);
        const QJsonObject sent = reply.json();
        QVERIFY(sent.value(u"attempt_id"_s).toInteger() > 0);
        // Of the ten digits the first three and the last two stay readable, which leaves five
        // stars.
        QCOMPARE(sent.value(u"phone_masked"_s).toString(), u"050*****08"_s);
        QCOMPARE(sent.value(u"email_masked"_s).toString(), u"n***@nuvela.example"_s);
        QCOMPARE(sent.value(u"push_sent"_s), QJsonValue(true));
        QCOMPARE(sent.value(u"email_sent"_s), QJsonValue(true));
        QVERIFY(QDateTime::fromString(sent.value(u"expires_at"_s).toString(), Qt::ISODate).isValid());
        QVERIFY(!code(kNoa, u"push"_s).isEmpty() && !code(kNoa, u"email"_s).isEmpty());
    }

    // The forced member's clock-in is refused; the codes and the photo
    // record her arrival instead.
    void codesAndPhotoRecordTheMark()
    {
        const QString token = consented(kNoa);
        // Consent has already been given here, so the refusal comes from the forced route and not
        // from a missing consent.
        BackendReply reply = post(u"/employee/clock-in"_s, {}, token);
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"hardened_required"_s);

        // Two requests in a row: the second replaces the first, whose id is kept to show that it
        // no longer works. The codes read afterwards belong to the second, as code() returns the
        // latest.
        const qint64 first =
            post(u"/attendance/hardened/request-otp"_s, forSelf(), token).json().value(u"attempt_id"_s).toInteger();
        const qint64 attempt =
            post(u"/attendance/hardened/request-otp"_s, forSelf(), token).json().value(u"attempt_id"_s).toInteger();
        const QString push = code(kNoa, u"push"_s);
        const QString email = code(kNoa, u"email"_s);
        // Takes the attempt id as an argument so that the same pair of codes can be tried on
        // either attempt.
        auto verify = [&](qint64 id, const QString &p, const QString &e) {
            return post(u"/attendance/hardened/verify-otp"_s,
                        {{u"attempt_id"_s, id}, {u"otp_push"_s, p}, {u"otp_email"_s, e}}, token);
        };
        QCOMPARE(submit(form(QByteArray::number(attempt), png()), token).status, 403); // not verified yet
        QCOMPARE(verify(first, push, email).status, 409); // replaced by the later request
        // Each code counts only for the channel it was sent on. This wrong try does not close the
        // attempt, since the next call with the codes in their places succeeds.
        reply = verify(attempt, email, push); // the codes swapped
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);
        QCOMPARE(verify(attempt, push, email).status, 200);

        const QString dana = tokenOf(kDana);
        QCOMPARE(submit(form(QByteArray::number(attempt), png()), dana).status, 404); // not hers
        QCOMPARE(submit(form(QByteArray::number(attempt), "not a picture"), token).status, 400);
        // Begins as a real picture and is padded with 6 MiB (6,291,456 bytes), so it is the size
        // that gives 413 and not the content.
        QCOMPARE(submit(form(QByteArray::number(attempt), png() + QByteArray(6 * 1024 * 1024, 'x')), token).status,
                 413);
        // The refused uploads above did not use up the attempt; the first accepted one does, and
        // repeating it gives 409.
        reply = submit(form(QByteArray::number(attempt), png()), token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"pending"_s), QJsonValue(false));
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        QCOMPARE(submit(form(QByteArray::number(attempt), png()), token).status, 409); // used up

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString owner = tokenOf(u"0501234567"_s, u"owner"_s);
        const QJsonArray rows =
            backend->send("GET", u"/attendance?date=%1&person_type=employee"_s.arg(today), {}, owner)
                .json()
                .value(u"attendance"_s)
                .toArray();
        bool recorded = false;
        // All three conditions must hold on the same row, and one such row is enough.
        // verified_route tells this arrival from an ordinary one.
        for (const QJsonValue &row : rows)
            recorded |= row[u"person_id"_s].toInteger() == 8 && row[u"status"_s] == u"arrived"_s
                && row[u"verified_route"_s] == QJsonValue(true);
        QVERIFY(recorded);
    }

    void wrongCodesUseUpTheTries()
    {
        const QString token = consented(kNoa);
        const qint64 attempt =
            post(u"/attendance/hardened/request-otp"_s, forSelf(), token).json().value(u"attempt_id"_s).toInteger();
        QList<int> statuses;
        for (int i = 0; i < 5; ++i)
            statuses << post(u"/attendance/hardened/verify-otp"_s,
                             {{u"attempt_id"_s, attempt}, {u"otp_push"_s, u"000000"_s}, {u"otp_email"_s, u"000000"_s}},
                             token)
                            .status;
        // Four wrong tries are answered 400 and the fifth 429. The order matters: a limit one try
        // lower or higher changes this list.
        QCOMPARE(statuses, (QList<int>{400, 400, 400, 400, 429}));
        // Even the right codes are refused now, so the attempt stays closed once its tries are
        // gone.
        QCOMPARE(post(u"/attendance/hardened/verify-otp"_s,
                      {{u"attempt_id"_s, attempt},
                       {u"otp_push"_s, code(kNoa, u"push"_s)},
                       {u"otp_email"_s, code(kNoa, u"email"_s)}},
                      token)
                     .status,
                 400);
        // Asking for a new attempt is refused too, so starting over does not bring fresh tries.
        QCOMPARE(post(u"/attendance/hardened/request-otp"_s, forSelf(), token).status, 429);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstHardenedAttendanceRoutes)
#include "tst_hardened_attendance_routes.moc"
