// The staff member's personal routes over HTTP: the profile's own contact
// details (and nothing else), the weekend rota of the member's class, and
// the medical documents for the owner and the entrusted staff members of
// the caller's daycare only.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

namespace {

// The ids become text so that they compare directly with the QStringList columns of the data
// tables. Order is kept, and a reply without documents gives an empty list, which is what the
// refused rows expect.
QStringList ids(const QJsonArray &documents)
{
    QStringList out;
    for (const QJsonValue &doc : documents)
        out << QString::number(doc.toObject().value(u"document_id"_s).toInteger());
    return out;
}

} // namespace

// Callers are named by plain words such as "dana" or "north", so a data row can hold one as text
// and byName() turns it into a token when the row runs. init() also runs before each row of a
// data-driven test, so a row never sees what the previous one changed.
class TestStaffPersonalRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"employee"_s) { return tokens.token(phone, role); }
    QString byName(const QString &who)
    {
        // The table is built once and holds only phones and roles. Tokens are left out of it
        // because they do not outlive a reset.
        static const QHash<QString, std::pair<QString, QString>> people{
            {u"dana"_s, {u"0503456789"_s, u"employee"_s}}, {u"ronit"_s, {u"0502345678"_s, u"employee"_s}},
            {u"hila"_s, {u"0506789012"_s, u"employee"_s}}, {u"owner"_s, {u"0501234567"_s, u"owner"_s}},
            {u"north"_s, {u"0505678901"_s, u"owner"_s}},   {u"parent"_s, {u"0541000002"_s, u"parent"_s}},
        };
        // A name missing from the table gives an empty phone and role and is not reported here, so
        // a new caller in a data row has to be added above first.
        const auto [phone, role] = people.value(who);
        return token(phone, role);
    }
    // Taken before and after a request, this profile shows what was really stored. A failed
    // request gives an empty object, so a test comparing two of them should also check a known
    // value.
    QJsonObject personal(const QString &who)
    {
        return backend.send("GET", u"/employee/my-data"_s, {}, byName(who)).json().value(u"personal_info"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear(); // a reset ends every session
    }

    // ---- Profile ----

    void profileChangesOnlyTheContactDetails()
    {
        const QJsonObject before = personal(u"dana"_s);
        // The seeded salary is pinned first, so that finding 9000 again after the request shows
        // the 99999 was ignored.
        QCOMPARE(before.value(u"salary_amount"_s).toInteger(), 9000);
        // One body mixes fields a member may change with fields they may not. The reply is still
        // 200: the salary, the manager flag and the first name are passed over without spoiling
        // the rest. The blanks around the email and the city are there to be trimmed.
        const auto reply = backend.send("PUT", u"/employee/profile"_s,
                                        QJsonObject{{u"email"_s, u"  dana.a@nuvela.example "_s},
                                                    {u"city"_s, u" רמת גן"_s},
                                                    {u"phone_secondary"_s, u""_s},
                                                    {u"salary_amount"_s, 99999},
                                                    {u"is_manager"_s, 1},
                                                    {u"first_name"_s, u"מישהי"_s}},
                                        byName(u"dana"_s));
        QCOMPARE(reply.status, 200);
        const QJsonObject after = personal(u"dana"_s);
        QCOMPARE(after.value(u"email"_s).toString(), u"dana.a@nuvela.example"_s);
        QCOMPARE(after.value(u"city"_s).toString(), u"רמת גן"_s);
        QCOMPARE(after.value(u"salary_amount"_s).toInteger(), 9000);
        // The name is not among the contact details, so the seeded one stays.
        QCOMPARE(after.value(u"first_name"_s).toString(), u"דנה"_s);
        // Still no manager: the management routes stay closed.
        QCOMPARE(backend.send("GET", u"/messages"_s, {}, byName(u"dana"_s)).status, 403);
    }

    // Each row gives the caller, the body, the expected status and the expected error code. An
    // empty code means that only the status is compared.
    void profileRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("short phone") << "dana" << QJsonObject{{u"phone"_s, u"050-12"_s}} << 400 << u"invalid_phone"_s;
        // The main phone cannot be blanked, unlike the second phone, which the test above sends
        // empty and has accepted.
        QTest::newRow("emptied phone") << "dana" << QJsonObject{{u"phone"_s, u"  "_s}} << 400 << u"invalid_phone"_s;
        // The second phone may be empty but not just anything: these seventeen digits are too long
        // for a number.
        QTest::newRow("bad second phone")
            << "dana" << QJsonObject{{u"phone_secondary"_s, u"12345678901234567"_s}} << 400 << u"invalid_phone"_s;
        // A number where text belongs is refused and not converted to "5".
        QTest::newRow("not text") << "dana" << QJsonObject{{u"email"_s, 5}} << 400 << u"rest_invalid_param"_s;
        QTest::newRow("no at sign") << "dana" << QJsonObject{{u"email"_s, u"dana.nuvela.example"_s}} << 400
                                    << u"rest_invalid_param"_s;
        QTest::newRow("no domain dot") << "dana" << QJsonObject{{u"email"_s, u"dana@nuvela"_s}} << 400
                                       << u"rest_invalid_param"_s;
        // The city in this body is valid. It is there to show that one bad field refuses the whole
        // body, since a partial save would change the profile compared afterwards.
        QTest::newRow("blank inside") << "dana"
                                      << QJsonObject{{u"email"_s, u"dana a@nuvela.example"_s}, {u"city"_s, u"חיפה"_s}}
                                      << 400 << u"rest_invalid_param"_s;
        // The body is acceptable in itself, so the refusal comes from the caller's role.
        QTest::newRow("owner") << "owner" << QJsonObject{{u"city"_s, u"x"_s}} << 403 << QString();
    }
    void profileRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Dana's profile is the one watched in every row, including the one where the owner sends
        // the request.
        const QJsonObject before = personal(u"dana"_s);
        const auto reply = backend.send("PUT", u"/employee/profile"_s, body, byName(who));
        QCOMPARE(reply.status, status);
        if (!code.isEmpty())
            QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        // Nothing of a refused body is kept.
        QCOMPARE(personal(u"dana"_s), before);
        // Two failed reads would both be empty and so compare equal. Finding the seeded phone
        // proves that the comparison above was made on a real profile, and that the phone itself
        // was kept.
        QCOMPARE(before.value(u"phone"_s).toString(), u"0503456789"_s);
    }

    // A changed phone is the one the next sign-in takes.
    void aNewPhoneSignsIn()
    {
        // A new phone sent without its code is answered with 409, not saved. The same request with
        // the code then goes through.
        QCOMPARE(
            backend.send("PUT", u"/employee/profile"_s, QJsonObject{{u"phone"_s, u"052-7654321"_s}}, byName(u"dana"_s))
                .status,
            409);
        // The code is asked for under the digits alone, 0527654321, while the profile sends
        // 052-7654321. Both have to mean the same number for this to succeed.
        QCOMPARE(
            backend
                .send("PUT", u"/employee/profile"_s,
                      QJsonObject{{u"phone"_s, u"052-7654321"_s}, {u"phone_code"_s, backend.otpFor(u"0527654321"_s)}},
                      byName(u"dana"_s))
                .status,
            200);
        // Signing in with the new number shows that the change reached the sign-in and not only
        // the profile's display.
        QVERIFY(!backend.signIn(u"0527654321"_s, u"employee"_s).value(u"token"_s).toString().isEmpty());
    }

    // ---- Weekend rota ----

    void rotaOfTheCallersClassFromThisWeek()
    {
        const QDate today = QDate::currentDate();
        // Qt numbers Monday 1 to Sunday 7, and the remainder by 7 turns Sunday into 0, so the
        // subtraction lands on the Sunday that opens the week and 5 more days give its Friday. On
        // a Wednesday that is -3 + 5, two days ahead; on a Saturday -6 + 5, the day before.
        const QDate friday = today.addDays(-(today.dayOfWeek() % 7) + 5);
        const auto reply = backend.send("GET", u"/employee/shabbat-parents/upcoming?weeks=4"_s, {}, byName(u"dana"_s));
        QCOMPARE(reply.status, 200);
        const QJsonArray schedule = reply.json().value(u"schedule"_s).toArray();
        QCOMPARE(schedule.size(), 4);
        // The weeks must follow one another without a gap: index 0 is this week's Friday, even
        // when it has just passed, and index 3 is 21 days later.
        for (int i = 0; i < schedule.size(); ++i) {
            const QJsonObject week = schedule.at(i).toObject();
            QCOMPARE(week.value(u"ceremony_date"_s).toString(), friday.addDays(7 * i).toString(Qt::ISODate));
            QCOMPARE(week.value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
        }
        const QJsonObject first = schedule.at(0).toObject();
        QCOMPARE(first.value(u"boy_name"_s).toString(), u"איתי פרץ"_s);
        // The first two weeks are seeded with different states, so a route that gave every week
        // the same status would fail one of these checks.
        QCOMPARE(first.value(u"boy_status"_s).toString(), u"completed"_s);
        QCOMPARE(schedule.at(1).toObject().value(u"girl_status"_s).toString(), u"scheduled"_s);

        // The number of weeks asked for is honoured, and the request after this one leaves it out
        // and gets four, the default.
        QCOMPARE(backend.send("GET", u"/employee/shabbat-parents/upcoming?weeks=2"_s, {}, byName(u"dana"_s))
                     .json()
                     .value(u"schedule"_s)
                     .toArray()
                     .size(),
                 2);
        const QJsonArray north = backend.send("GET", u"/employee/shabbat-parents/upcoming"_s, {}, byName(u"hila"_s))
                                     .json()
                                     .value(u"schedule"_s)
                                     .toArray();
        QCOMPARE(north.size(), 4);
        // Hila's rota starts with other children than Dana's, so the schedule follows the caller's
        // class and is not shared.
        QCOMPARE(north.at(0).toObject().value(u"boy_name"_s).toString(), u"עומרי ביטון"_s);
        QCOMPARE(north.at(0).toObject().value(u"girl_name"_s).toString(), u"שירה אלון"_s);
    }

    void rotaRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        // Zero and 9 lie outside the accepted range, while the test above has 2 and 4 accepted.
        QTest::newRow("no weeks") << "dana"
                                  << "?weeks=0" << 400;
        QTest::newRow("too many weeks") << "dana"
                                        << "?weeks=9" << 400;
        QTest::newRow("not a number") << "dana"
                                      << "?weeks=x" << 400;
        // The owner and the parent send no query, which is a valid request for staff, so their 403
        // can come only from who they are.
        QTest::newRow("owner") << "owner"
                               << "" << 403;
        QTest::newRow("parent") << "parent"
                                << "" << 403;
    }
    void rotaRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QString, query);
        QFETCH(int, status);
        // The query is appended as it stands, so a row has to bring its own question mark.
        QCOMPARE(backend.send("GET", u"/employee/shabbat-parents/upcoming"_s + query, {}, byName(who)).status, status);
    }

    // ---- Medical documents ----

    void pendingDocumentsByCaller_data()
    {
        // The expected ids are compared in order, so the rows also fix the sorting: document 2
        // comes before document 1.
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("owner") << "owner" << 200 << QStringList{u"2"_s, u"1"_s, u"8001"_s};
        // Ronit sees exactly what the owner sees, while Dana, with the same role, is refused
        // below. The difference is the flag on the member's record.
        QTest::newRow("entrusted staff") << "ronit" << 200 << QStringList{u"2"_s, u"1"_s, u"8001"_s};
        QTest::newRow("other daycare's staff") << "hila" << 200 << QStringList{u"3"_s, u"4"_s};
        QTest::newRow("staff without the flag") << "dana" << 403 << QStringList();
        QTest::newRow("parent") << "parent" << 403 << QStringList();
    }
    void pendingDocumentsByCaller()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QStringList, documents);
        const auto reply = backend.send("GET", u"/owner/medical-documents/pending"_s, {}, byName(who));
        QCOMPARE(reply.status, status);
        QCOMPARE(ids(reply.json().value(u"documents"_s).toArray()), documents);
        // The fields are looked at in the owner's row only; the other rows check who gets which
        // documents.
        if (who == u"owner"_s) {
            const QJsonArray docs = reply.json().value(u"documents"_s).toArray();
            // Index 1 is document 1, by the order 2, 1, 8001 compared above.
            const QJsonObject itai = docs.at(1).toObject();
            QCOMPARE(itai.value(u"child_name"_s).toString(), u"איתי פרץ"_s);
            QCOMPARE(itai.value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
            QCOMPARE(itai.value(u"uploaded_by"_s).toString(), u"אורית פרץ"_s);
            QVERIFY(itai.value(u"file_url"_s).toString().startsWith(u"https://"_s));
            // Document 2 comes without the key altogether, not with an empty address, so a reader
            // of this list has to test for its presence.
            QVERIFY(!docs.at(0).toObject().contains(u"file_url"_s));
        }
    }

    void verifyingADocument()
    {
        // Not entrusted, or another daycare's: refused, nothing changes.
        QCOMPARE(backend
                     .send("POST", u"/owner/medical-documents/1/verify"_s, QJsonObject{{u"approve"_s, true}},
                           byName(u"dana"_s))
                     .status,
                 403);
        // Ronit may verify documents, but number 3 is on the other daycare's list, so she gets 404
        // and not the 403 Dana got for lacking the right.
        QCOMPARE(backend
                     .send("POST", u"/owner/medical-documents/3/verify"_s, QJsonObject{{u"approve"_s, true}},
                           byName(u"ronit"_s))
                     .status,
                 404);
        // The decision must be a JSON boolean. The text "yes" is refused and not read as true.
        QCOMPARE(backend
                     .send("POST", u"/owner/medical-documents/1/verify"_s, QJsonObject{{u"approve"_s, u"yes"_s}},
                           byName(u"ronit"_s))
                     .status,
                 400);

        // This approval also proves the refusals before it: had any of them settled document 1, it
        // would be answered as already verified.
        const auto approved = backend.send("POST", u"/owner/medical-documents/1/verify"_s,
                                           QJsonObject{{u"approve"_s, true}}, byName(u"ronit"_s));
        QCOMPARE(approved.status, 200);
        QCOMPARE(approved.json().value(u"status"_s).toString(), u"approved"_s);
        // A decision is final, even for the owner and even when the second one is the opposite of
        // the first.
        QCOMPARE(backend
                     .send("POST", u"/owner/medical-documents/1/verify"_s, QJsonObject{{u"approve"_s, false}},
                           byName(u"owner"_s))
                     .json()
                     .value(u"code"_s)
                     .toString(),
                 u"already_verified"_s);
        // A rejection settles a document just as an approval does, so number 2 is gone from the
        // pending list read next.
        QCOMPARE(backend
                     .send("POST", u"/owner/medical-documents/2/verify"_s, QJsonObject{{u"approve"_s, false}},
                           byName(u"owner"_s))
                     .json()
                     .value(u"status"_s)
                     .toString(),
                 u"rejected"_s);
        // What is left waits: the document אלון's parent sent.
        QCOMPARE(ids(backend.send("GET", u"/owner/medical-documents/pending"_s, {}, byName(u"owner"_s))
                         .json()
                         .value(u"documents"_s)
                         .toArray()),
                 QStringList{u"8001"_s});
        // The approved child no longer needs a clearance at the gate.
        for (const QJsonValue &child : backend.send("GET", u"/employee/waiting-at-gate"_s, {}, byName(u"ronit"_s))
                                           .json()
                                           .value(u"children"_s)
                                           .toArray()) {
            // Only child 2 is checked, whose document was approved above. Other children at the
            // gate may still need a clearance.
            if (child.toObject().value(u"child_id"_s).toInteger() == 2)
                QCOMPARE(child.toObject().value(u"requires_medical_clearance"_s).toBool(), false);
        }
        // Daycare 2's documents are untouched.
        QCOMPARE(ids(backend.send("GET", u"/owner/medical-documents/pending"_s, {}, byName(u"north"_s))
                         .json()
                         .value(u"documents"_s)
                         .toArray()),
                 (QStringList{u"3"_s, u"4"_s}));
    }
};

// The macro supplies the main function, so this file builds into a test program of its own and can
// hold only one such line.
NUVELA_TEST_GUILESS_MAIN(TestStaffPersonalRoutes)
#include "tst_staff_personal_routes.moc"
