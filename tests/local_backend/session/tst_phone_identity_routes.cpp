// A phone is a person's identity at the local backend: a staff member's or
// a parent's own phone changes only with a code sent to the new number and
// never to a number someone else signs in with; the person's other sessions
// end; linked roles are the records of the phone the session's sign-in
// proved. A staff member who is no longer active keeps no session. The
// owner never writes into a staff record a phone that signs in someone
// else, and a sign-in never picks among the records of different people.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedDanaPhone;
using nuvela::test::kSeedNorthOwnerPhone;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

namespace {
const QString kOrit = u"0541000002"_s; // a parent of daycare 1
const QString kYael = u"0541000001"_s; // a parent at daycares 1 and 2
const QString kHila = u"0506789012"_s; // the staff member of daycare 2
const QString kAdmin = u"0509876543"_s; // the support administrator

QByteArray staffSheet(const QByteArray &rows)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"staff.csv\"\r\n"
           "Content-Type: text/csv\r\n\r\nשם פרטי,שם משפחה,טלפון\r\n"
        + rows + "\r\n--XyZ--\r\n";
}
} // namespace

class TestPhoneIdentityRoutes : public QObject {
    Q_OBJECT

    LocalBackend backend;

    QString signIn(const QString &phone, const QString &role)
    {
        return backend.signIn(phone, role).value(u"token"_s).toString();
    }
    BackendReply put(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend.send("PUT", path, body, token);
    }
    int probe(const QString &token) { return backend.send("GET", u"/daycare"_s, {}, token).status; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init() { QVERIFY(backend.reset()); }

    // The audit's reproduction: a staff member who writes another daycare's
    // owner's phone into her profile gets neither that owner's token nor
    // the number.
    void aStaffMemberCannotTakeAnotherPersonsPhone()
    {
        const QString dana = signIn(kSeedDanaPhone, u"employee"_s);
        QVERIFY(!dana.isEmpty());
        BackendReply reply = put(u"/employee/profile"_s, {{u"phone"_s, kSeedNorthOwnerPhone}}, dana);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"phone_taken"_s);
        // Not even with a code: the number is someone else's.
        reply = put(u"/employee/profile"_s, {{u"phone"_s, kSeedNorthOwnerPhone}, {u"phone_code"_s, u"123456"_s}}, dana);
        QCOMPARE(reply.status, 409);
        const QJsonObject linked = backend.send("GET", u"/auth/linked-roles"_s, {}, dana).json();
        QVERIFY(!linked.contains(u"also_owner"_s));
        QCOMPARE(backend.send("GET", u"/employee/my-data"_s, {}, dana)
                     .json()
                     .value(u"personal_info"_s)
                     .toObject()
                     .value(u"phone"_s)
                     .toString(),
                 kSeedDanaPhone);
        // The north owner still signs in as herself.
        QCOMPARE(backend.signIn(kSeedNorthOwnerPhone, u"owner"_s).value(u"user_id"_s).toInt(), 2);
    }

    void aNewPhoneTakesTheCodeSentToIt()
    {
        const QString dana = signIn(kSeedDanaPhone, u"employee"_s);
        const QString otherDevice = signIn(kSeedDanaPhone, u"employee"_s);
        const QString fresh = u"0529990001"_s;
        // The first save sends the code and changes nothing.
        BackendReply reply = put(u"/employee/profile"_s, {{u"phone"_s, fresh}, {u"city"_s, u"חיפה"_s}}, dana);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"phone_verification_required"_s);
        QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"phone"_s).toString(), fresh);
        const QString code = backend.otpFor(fresh);
        QCOMPARE(code.size(), 6);
        QVERIFY(backend.consoleOutput().contains(u"[otp] "_s + fresh + u" phone_change:employee: "_s + code));
        QJsonObject info =
            backend.send("GET", u"/employee/my-data"_s, {}, dana).json().value(u"personal_info"_s).toObject();
        QCOMPARE(info.value(u"phone"_s).toString(), kSeedDanaPhone);
        QVERIFY(info.value(u"city"_s).toString() != u"חיפה"_s);

        const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
        reply = put(u"/employee/profile"_s, {{u"phone"_s, fresh}, {u"phone_code"_s, wrong}}, dana);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_otp"_s);

        reply =
            put(u"/employee/profile"_s, {{u"phone"_s, fresh}, {u"phone_code"_s, code}, {u"city"_s, u"חיפה"_s}}, dana);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"phone_changed"_s).toBool(), true);
        // The session that changed it goes on; the person's other sessions end.
        QCOMPARE(probe(dana), 200);
        QCOMPARE(probe(otherDevice), 401);
        info = backend.send("GET", u"/employee/my-data"_s, {}, dana).json().value(u"personal_info"_s).toObject();
        QCOMPARE(info.value(u"phone"_s).toString(), fresh);
        QCOMPARE(info.value(u"city"_s).toString(), u"חיפה"_s);
        QVERIFY(!signIn(fresh, u"employee"_s).isEmpty());
        QCOMPARE(backend
                     .send("POST", u"/auth/request-otp"_s,
                           QJsonObject{{u"phone"_s, kSeedDanaPhone}, {u"user_type"_s, u"employee"_s}})
                     .status,
                 404);
        // The same number written otherwise is no change and needs no code.
        QCOMPARE(put(u"/employee/profile"_s, {{u"phone"_s, u"052-999-0001"_s}}, dana).status, 200);
    }

    // The same through the parent's profile, from a second session: no
    // other person's number, at any daycare or in any role.
    void aParentCannotTakeAnotherPersonsPhone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::newRow("another daycare's owner") << kSeedNorthOwnerPhone;
        QTest::newRow("a parent at two daycares") << kYael;
        QTest::newRow("a staff member") << kSeedDanaPhone;
    }
    void aParentCannotTakeAnotherPersonsPhone()
    {
        QFETCH(QString, phone);
        signIn(kOrit, u"parent"_s);
        const QString second = signIn(kOrit, u"parent"_s);
        const BackendReply reply = put(u"/parent/profile"_s, {{u"phone"_s, phone}}, second);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"phone_taken"_s);
        QCOMPARE(backend.send("GET", u"/parent/profile"_s, {}, second).json().value(u"phone"_s).toString(), kOrit);
        QCOMPARE(
            backend.send("GET", u"/auth/parent-daycares"_s, {}, second).json().value(u"daycares"_s).toArray().size(),
            1);
        QVERIFY(!backend.send("GET", u"/auth/linked-roles"_s, {}, second).json().contains(u"also_owner"_s));
    }

    void aParentsNewPhoneEndsEverySession()
    {
        const QString first = signIn(kOrit, u"parent"_s);
        const QString second = signIn(kOrit, u"parent"_s);
        const QString fresh = u"0529990002"_s;
        QCOMPARE(put(u"/parent/profile"_s, {{u"phone"_s, fresh}}, second).status, 409);
        const QString code = backend.otpFor(fresh);
        QVERIFY(!code.isEmpty());
        const BackendReply reply = put(u"/parent/profile"_s, {{u"phone"_s, fresh}, {u"phone_code"_s, code}}, second);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"phone_changed"_s).toBool(), true);
        QCOMPARE(probe(first), 401);
        QCOMPARE(probe(second), 401);
        QVERIFY(!signIn(fresh, u"parent"_s).isEmpty());
    }

    // One person's linked roles still come with the session's own phone.
    void linkedRolesAreThePersonsOwn()
    {
        const QString owner = signIn(u"0501234567"_s, u"owner"_s);
        const QJsonObject linked = backend.send("GET", u"/auth/linked-roles"_s, {}, owner).json();
        QCOMPARE(linked.value(u"also_employee"_s).toObject().value(u"id"_s).toInt(), 4);
        QCOMPARE(linked.value(u"also_parent"_s).toObject().value(u"id"_s).toInt(), 11);
        const QString yael = signIn(kYael, u"parent"_s);
        QCOMPARE(backend.send("GET", u"/auth/parent-daycares"_s, {}, yael).json().value(u"daycares"_s).toArray().size(),
                 2);
    }

    // The audit's reproduction: the owner writes into a staff record the
    // phone of a person who signs in elsewhere, on every route that
    // stores one; the record keeps its own and that person still signs in
    // to her own record. A phone of the owner's own people in another role
    // at her daycare is one person's, and the record's own phone is kept.
    void anOwnerWritesNoOtherPersonsPhone_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("status");
        const QString shira = u"/owner/employees/3"_s;
        QTest::newRow("a staff member of daycare 2") << "PUT"_ba << shira << kHila << 409;
        QTest::newRow("the owner of daycare 2") << "PUT"_ba << shira << kSeedNorthOwnerPhone << 409;
        QTest::newRow("a staff member here") << "PUT"_ba << shira << u"050-345-6789"_s << 409;
        QTest::newRow("a parent here and at daycare 2") << "PUT"_ba << shira << kYael << 409;
        QTest::newRow("the support administrator") << "PUT"_ba << shira << kAdmin << 409;
        QTest::newRow("new, a staff member of daycare 2") << "POST"_ba << u"/owner/employees"_s << kHila << 409;
        QTest::newRow("new, the owner of daycare 2")
            << "POST"_ba << u"/owner/employees"_s << kSeedNorthOwnerPhone << 409;
        QTest::newRow("a parent here only") << "PUT"_ba << shira << kOrit << 200;
        QTest::newRow("her own, written otherwise") << "PUT"_ba << shira << u"050-456-7890"_s << 200;
        QTest::newRow("new, a number of no one") << "POST"_ba << u"/owner/employees"_s << u"0529990003"_s << 201;
    }
    void anOwnerWritesNoOtherPersonsPhone()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, phone);
        QFETCH(int, status);
        const QString owner = signIn(kSeedOwnerPhone, u"owner"_s);
        const QJsonObject body{{u"first_name"_s, u"שירה"_s}, {u"last_name"_s, u"מזרחי"_s}, {u"phone"_s, phone}};
        const BackendReply reply = backend.send(method, path, body, owner);
        QCOMPARE(reply.status, status);
        if (status == 409) {
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"phone_taken"_s);
            QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
            QCOMPARE(
                backend.send("GET", u"/owner/employees/3"_s, {}, owner).json()[u"employee"_s][u"phone"_s].toString(),
                u"0504567890"_s);
        }
        // The people of daycare 2 still sign in to their own records only.
        const QJsonObject hila = backend.signIn(kHila, u"employee"_s);
        QCOMPARE(hila.value(u"user_id"_s).toInt(), 5);
        QCOMPARE(hila.value(u"daycare_id"_s).toInt(), 2);
        const QString north = signIn(kSeedNorthOwnerPhone, u"owner"_s);
        QVERIFY(!backend.send("GET", u"/auth/linked-roles"_s, {}, north).json().contains(u"also_employee"_s));
    }

    // The import takes the rows whose phones sign in nobody else and
    // reports each of the others by its row: another daycare's person, and
    // a phone an earlier row of the same file took.
    void theImportRefusesTheRowsOfOtherPeoplesPhones()
    {
        const QString owner = signIn(kSeedOwnerPhone, u"owner"_s);
        const QByteArray form = staffSheet("רות,לב,0527000501\r\nהילה,שמש," + kHila.toUtf8()
                                           + "\r\nדן,לב,052-7000501\r\nגיל,רון,0527000502");
        const BackendReply reply = nuvela::test::postForm(backend, u"/owner/employees/import"_s, form, owner);
        QCOMPARE(reply.status, 200);
        const QJsonObject results = reply.json().value(u"results"_s).toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 2);
        QCOMPARE(results.value(u"failed"_s).toInt(), 2);
        const QJsonArray errors = results.value(u"errors"_s).toArray();
        QCOMPARE(errors.at(0)[u"sheet_row"_s].toInt(), 3);
        QCOMPARE(errors.at(1)[u"sheet_row"_s].toInt(), 4);
        QVERIFY(errors.at(0)[u"errors"_s][0].toString().contains(u"טלפון"_s));
        QCOMPARE(backend.signIn(kHila, u"employee"_s).value(u"daycare_id"_s).toInt(), 2);
        QCOMPARE(backend.signIn(u"0527000502"_s, u"employee"_s).value(u"daycare_id"_s).toInt(), 1);
    }

    // A data file that already holds one phone on the records of two
    // people (as the fault left it) signs neither in by that phone; a
    // parent at two daycares is one person and signs in.
    void aSignInNeverPicksAmongPeople()
    {
        QTemporaryDir dir;
        QVERIFY(nuvela::test::copyBackendSeed(dir.path()));
        QFile file(QDir(dir.path()).filePath(u"employees.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonArray staff = QJsonDocument::fromJson(file.readAll()).array();
        file.close();
        for (qsizetype i = 0; i < staff.size(); ++i) {
            QJsonObject member = staff.at(i).toObject();
            if (member.value(u"id"_s).toInt() == 3)
                member.insert(u"phone"_s, kHila);
            staff.replace(i, member);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(staff).toJson());
        file.close();
        LocalBackend::Options options;
        options.seedDir = dir.path();
        LocalBackend faulty(options);
        QVERIFY2(faulty.isRunning(), qPrintable(faulty.errorString()));
        for (const QString &path : {u"/auth/request-otp"_s, u"/auth/verify-otp"_s}) {
            const BackendReply reply =
                faulty.send("POST", path,
                            QJsonObject{{u"phone"_s, kHila}, {u"user_type"_s, u"employee"_s}, {u"otp"_s, u"123456"_s}});
            QCOMPARE(reply.status, 409);
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"phone_ambiguous"_s);
        }
        QVERIFY(!faulty.signIn(kYael, u"parent"_s).value(u"token"_s).toString().isEmpty());
    }

    // The audit's reproduction: after the owner ends a staff member's
    // employment her token no longer answers and no refresh renews it.
    void aMemberWhoLeftKeepsNoSession()
    {
        const QJsonObject session = backend.signIn(kSeedDanaPhone, u"employee"_s);
        const QString dana = session.value(u"token"_s).toString();
        const QString owner = signIn(u"0501234567"_s, u"owner"_s);
        QCOMPARE(probe(dana), 200);
        QCOMPARE(put(u"/owner/employees/2"_s, {{u"status"_s, u"terminated"_s}}, owner).status, 200);
        QCOMPARE(probe(dana), 401);
        const BackendReply refreshed = backend.send(
            "POST", u"/auth/refresh"_s, QJsonObject{{u"refresh_token"_s, session.value(u"refresh_token"_s)}});
        QCOMPARE(refreshed.status, 401);
        QCOMPARE(backend
                     .send("POST", u"/auth/request-otp"_s,
                           QJsonObject{{u"phone"_s, kSeedDanaPhone}, {u"user_type"_s, u"employee"_s}})
                     .json()
                     .value(u"code"_s)
                     .toString(),
                 u"account_inactive"_s);
        // Back at work, she signs in again.
        QCOMPARE(put(u"/owner/employees/2"_s, {{u"status"_s, u"active"_s}}, owner).status, 200);
        QVERIFY(!signIn(kSeedDanaPhone, u"employee"_s).isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestPhoneIdentityRoutes)
#include "tst_phone_identity_routes.moc"
