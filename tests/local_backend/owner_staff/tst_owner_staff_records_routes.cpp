// The owner's files on one staff member over HTTP: who may call them, the
// documents and their upload, the work log from the day rows and a day's
// correction by its times, the staff member's deactivation, a partial
// update of a child and the month's children export.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::samplePng;

namespace {

// Builds the multipart body by hand, with XyZ as its fixed boundary, so the request's content type
// has to name the same one. A null file or expiry leaves that part out, while an empty but
// non-null value still writes the part with nothing in it.
QByteArray documentForm(const QByteArray &file, const QByteArray &type, const QByteArray &expiry = {})
{
    QByteArray form;
    // The part claims image/png whatever the bytes are, so a refusal of "not a picture" has to
    // come from the content. The file name holds a path so that documentsListAndUpload can look
    // for it in the stored URL.
    if (!file.isNull())
        form += "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../etc/passwd.png\"\r\n"
                "Content-Type: image/png\r\n\r\n"
            + file + "\r\n";
    // Written without a null check: an empty type gives a part that is present but blank, which is
    // the "no type" case below.
    form += "--XyZ\r\nContent-Disposition: form-data; name=\"document_type\"\r\n\r\n" + type + "\r\n";
    if (!expiry.isNull())
        form += "--XyZ\r\nContent-Disposition: form-data; name=\"expiry_date\"\r\n\r\n" + expiry + "\r\n";
    return form + "--XyZ--\r\n";
}

} // namespace

// QObject has to stay the first base, because moc requires it there. Qt Test runs the slots in the
// order they are declared, and none of them puts its changes back, so a new slot should not count
// on untouched seed rows for staff members 2, 3 and 5 or child 1.
class TestOwnerStaffRecordRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QDate today() { return QDate::currentDate(); }
    // Gives the entries of the reply and drops its status. A reply without an entries array comes
    // back as an empty array, so callers check the size before they rely on a row.
    QJsonArray workLog(const QString &bearer, const QDate &from, const QDate &to, qint64 employee)
    {
        return backend
            .send("GET",
                  u"/owner/work-log?start_date=%1&end_date=%2&employee_id=%3"_s
                      .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                      .arg(employee),
                  {}, bearer)
            .json()
            .value(u"entries"_s)
            .toArray();
    }

private Q_SLOTS:
    // Qt Test runs this first and skips the other slots if it fails, so a backend that did not
    // start gives one clear error.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // Each row is one request that the test sends twice, with a staff bearer and with none. The
    // cell types must match the addColumn and QFETCH types exactly, hence the _ba and _s literals
    // and the explicit QJsonValue.
    void onlyTheOwnerOfTheDaycare_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        const QString month = u"year=2026&month=3"_s;
        QTest::newRow("documents") << "GET"_ba << u"/owner/employees/3/documents"_s << QJsonValue();
        // An empty JSON object and not a form: the expected 403 means the role is judged before
        // the body is.
        QTest::newRow("upload") << "POST"_ba << u"/owner/employees/3/documents"_s << QJsonValue(QJsonObject{});
        QTest::newRow("work log") << "GET"_ba << u"/owner/work-log?start_date=2026-03-01&end_date=2026-03-31"_s
                                  << QJsonValue();
        // There is no date in this body, so here too the caller has to be refused before the
        // fields are looked at.
        QTest::newRow("correction") << "PUT"_ba << u"/owner/employees/3/attendance"_s
                                    << QJsonValue(QJsonObject{{u"clock_in"_s, u"08:00"_s}});
        QTest::newRow("staff member") << "PUT"_ba << u"/owner/employees/3"_s
                                      << QJsonValue(QJsonObject{{u"status"_s, u"inactive"_s}});
        QTest::newRow("child") << "PUT"_ba << u"/owner/children/1"_s << QJsonValue(QJsonObject{{u"city"_s, u"x"_s}});
        // The + binds tighter than <<, so the month is joined to the path before the cell is
        // streamed into the row.
        QTest::newRow("children export") << "GET"_ba << u"/owner/reports/children/export?"_s + month << QJsonValue();
        QTest::newRow("employees export")
            << "GET"_ba << u"/owner/reports/employees/export?format=json&"_s + month << QJsonValue();
    }
    void onlyTheOwnerOfTheDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        // A known caller with the wrong role gets 403; the next line leaves the bearer out and
        // gets 401.
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        QCOMPARE(backend.send(method, path, body).status, 401);
    }

    void documentsListAndUpload()
    {
        // The seed's documents of דנה אברהם, dated around today.
        const QJsonArray seeded =
            backend.send("GET", u"/owner/employees/2/documents"_s, {}, owner()).json().value(u"documents"_s).toArray();
        // The number of seeded rows is left open, but there must be some before at(0) is read. The
        // checks on that first row also fix the list's order, with the certificate that expires
        // tomorrow on top.
        QVERIFY(seeded.size() >= 4);
        QCOMPARE(seeded.at(0).toObject().value(u"document_type"_s).toString(), u"first_aid_certificate"_s);
        QCOMPARE(seeded.at(0).toObject().value(u"expiry_date"_s).toString(), today().addDays(1).toString(Qt::ISODate));

        // With an expiry; the stored name is the backend's own.
        BackendReply reply =
            upload(u"/owner/employees/2/documents"_s, documentForm(samplePng(), "diploma", "2030-05-01"), owner());
        QCOMPARE(reply.status, 201);
        const QJsonObject document = reply.json().value(u"document"_s).toObject();
        QCOMPARE(document.value(u"document_type"_s).toString(), u"diploma"_s);
        QCOMPARE(document.value(u"expiry_date"_s).toString(), u"2030-05-01"_s);
        QVERIFY(!document.value(u"file_url"_s).toString().contains(u"passwd"_s));
        // Without one.
        reply = upload(u"/owner/employees/2/documents"_s, documentForm(samplePng(), "other"), owner());
        QCOMPARE(reply.status, 201);
        // isNull() is true for an explicit JSON null and false for a missing key, so the reply has
        // to carry expiry_date even when none was sent.
        QVERIFY(reply.json().value(u"document"_s).toObject().value(u"expiry_date"_s).isNull());
        const QJsonArray after =
            backend.send("GET", u"/owner/employees/2/documents"_s, {}, owner()).json().value(u"documents"_s).toArray();
        // Compared with the count taken before the two uploads, so 4 seeded documents would now be
        // 6.
        QCOMPARE(after.size(), seeded.size() + 2);

        // Refusals: another daycare's member, no picture, no type, a bad date.
        QCOMPARE(upload(u"/owner/employees/5/documents"_s, documentForm(samplePng(), "other"), owner()).status, 404);
        QCOMPARE(backend.send("GET", u"/owner/employees/5/documents"_s, {}, owner()).status, 404);
        QCOMPARE(upload(u"/owner/employees/2/documents"_s, documentForm("not a picture", "other"), owner()).status,
                 400);
        // QByteArray() is null, so documentForm leaves the file part out altogether; the line
        // above sends a part with the wrong bytes instead.
        QCOMPARE(upload(u"/owner/employees/2/documents"_s, documentForm(QByteArray(), "other"), owner()).status, 400);
        QCOMPARE(upload(u"/owner/employees/2/documents"_s, documentForm(samplePng(), ""), owner()).status, 400);
        QCOMPARE(
            upload(u"/owner/employees/2/documents"_s, documentForm(samplePng(), "other", "31/12/2030"), owner()).status,
            400);
    }

    void workLogFromTheDayRowsAndACorrection()
    {
        // Five months back שירה מזרחי has 7.5 and 8 hours and a day whose hours cannot be read.
        const QDate first = QDate(today().year(), today().month(), 1).addMonths(-5);
        // The range is one whole calendar month. On 14 March 2026 first is 1 October 2025, and
        // adding a month and taking a day off gives 31 October. Starting from day 1 keeps
        // addMonths from clamping to a shorter month.
        const QJsonArray old = workLog(owner(), first, first.addMonths(1).addDays(-1), 3);
        QCOMPARE(old.size(), 3);
        // The seeded rows start on the third of that month, two days after first.
        QCOMPARE(old.at(0).toObject().value(u"work_date"_s).toString(), first.addDays(2).toString(Qt::ISODate));
        QCOMPARE(old.at(0).toObject().value(u"clock_in"_s).toString(), u"07:30"_s);
        QCOMPARE(old.at(0).toObject().value(u"total_hours"_s).toDouble(), 7.5);
        QCOMPARE(old.at(1).toObject().value(u"total_hours"_s).toDouble(), 8.0);
        // Hours that cannot be read are passed on as their text, so total_hours may be a number, a
        // string or null, and a reader has to check which.
        QCOMPARE(old.at(2).toObject().value(u"total_hours"_s).toString(), u"abc"_s);
        QVERIFY(old.at(2).toObject().value(u"clock_out"_s).isNull());
        // Another daycare's member, or dates that are not dates.
        QCOMPARE(
            backend
                .send("GET", u"/owner/work-log?start_date=2026-03-01&end_date=2026-03-31&employee_id=5"_s, {}, owner())
                .status,
            404);
        QCOMPARE(backend.send("GET", u"/owner/work-log?start_date=03/2026&end_date=2026-03-31"_s, {}, owner()).status,
                 400);

        // A day corrected by its times alone.
        const QString day = today().addDays(-1).toString(Qt::ISODate);
        BackendReply reply = backend.send(
            "PUT", u"/owner/employees/3/attendance"_s,
            QJsonObject{{u"date"_s, day}, {u"clock_in"_s, u"07:00"_s}, {u"clock_out"_s, u"15:30"_s}}, owner());
        QCOMPARE(reply.status, 200);
        // The request names no status; with both times set the backend answers "left", and with
        // the clock-out cleared below it answers "arrived".
        QCOMPARE(reply.json().value(u"status"_s).toString(), u"left"_s);
        QJsonArray entries = workLog(owner(), today().addDays(-1), today().addDays(-1), 3);
        // The correction must leave one row for the day, whether or not there was one before it.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).toObject().value(u"clock_out"_s).toString(), u"15:30"_s);
        // From 07:00 to 15:30 is 8.5 hours, worked out by the backend since the body sends no
        // total.
        QCOMPARE(entries.at(0).toObject().value(u"total_hours"_s).toDouble(), 8.5);
        // An empty time clears it; a time that is not one, or out before in, is refused.
        reply =
            backend.send("PUT", u"/owner/employees/3/attendance"_s,
                         QJsonObject{{u"date"_s, day}, {u"clock_in"_s, u"07:00"_s}, {u"clock_out"_s, u""_s}}, owner());
        QCOMPARE(reply.json().value(u"status"_s).toString(), u"arrived"_s);
        entries = workLog(owner(), today().addDays(-1), today().addDays(-1), 3);
        QVERIFY(entries.at(0).toObject().value(u"total_hours"_s).isNull());
        // A dash is not empty, so it does not clear the time the way the empty string above does.
        QCOMPARE(backend
                     .send("PUT", u"/owner/employees/3/attendance"_s,
                           QJsonObject{{u"date"_s, day}, {u"clock_in"_s, u"—"_s}}, owner())
                     .status,
                 400);
        QCOMPARE(backend
                     .send("PUT", u"/owner/employees/3/attendance"_s,
                           QJsonObject{{u"date"_s, day}, {u"clock_in"_s, u"12:00"_s}, {u"clock_out"_s, u"08:00"_s}},
                           owner())
                     .status,
                 400);
    }

    void deactivationListsTheMemberAsInactive()
    {
        // The field is written as status but read back, and filtered on, as employment_status.
        QCOMPARE(backend.send("PUT", u"/owner/employees/5"_s, QJsonObject{{u"status"_s, u"inactive"_s}}, northOwner())
                     .status,
                 200);
        const QJsonArray inactive =
            backend.send("GET", u"/owner/employees?employment_status=inactive"_s, {}, northOwner())
                .json()
                .value(u"employees"_s)
                .toArray();
        // Exactly one: the filter must leave out the active members, and the seed has no other
        // inactive one in this daycare.
        QCOMPARE(inactive.size(), 1);
        QCOMPARE(inactive.at(0).toObject().value(u"id"_s).toInteger(), 5);
        // Deactivation is not deletion, so the member can still be fetched by id.
        QCOMPARE(backend.send("GET", u"/owner/employees/5"_s, {}, northOwner())
                     .json()
                     .value(u"employee"_s)
                     .toObject()
                     .value(u"employment_status"_s)
                     .toString(),
                 u"inactive"_s);
    }

    void partialChildUpdateAndChildrenExport()
    {
        const QJsonObject before =
            backend.send("GET", u"/owner/children/1"_s, {}, owner()).json().value(u"child"_s).toObject();
        // Without this an empty reply would pass, as the loop below would have no keys to compare.
        QVERIFY(!before.isEmpty());
        QCOMPARE(backend.send("PUT", u"/owner/children/1"_s, QJsonObject{{u"city"_s, u"חיפה"_s}}, owner()).status, 200);
        QJsonObject after =
            backend.send("GET", u"/owner/children/1"_s, {}, owner()).json().value(u"child"_s).toObject();
        QCOMPARE(after.value(u"city"_s).toString(), u"חיפה"_s);
        // Walks the keys from before the update, so a lost or altered field fails, but a newly
        // added one goes unseen. The city was changed on purpose, and updated_at may move with any
        // write.
        for (const QString &key : before.keys())
            if (key != u"city" && key != u"updated_at")
                QCOMPARE(after.value(key), before.value(key));

        // Read once, so that month and year come from the same day.
        const QDate now = today();
        const BackendReply reply = backend.send(
            "GET", u"/owner/reports/children/export?month=%1&year=%2"_s.arg(now.month()).arg(now.year()), {}, owner());
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json().value(u"filename"_s).toString().startsWith(u"children_"_s));
        QVERIFY(reply.json().value(u"export_csv"_s).toString().contains(u"כיתה"_s));
        QCOMPARE(backend.send("GET", u"/owner/reports/children/export?month=13&year=2026"_s, {}, owner()).status, 400);
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same unit.
NUVELA_TEST_GUILESS_MAIN(TestOwnerStaffRecordRoutes)
#include "tst_owner_staff_records_routes.moc"
