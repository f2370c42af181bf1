// The owner's missing-items routes over HTTP: who may call them, the open
// reports with their child's name, a report sent and sent again (a
// reminder of the open one), closed, deleted and given a photo; the
// catalogue with the daycare's own templates; the recurring reminders; and
// a whole-class report reaching the parents of that class.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// The same bytes serve as the uploaded photo and as the expected body when the stored photo is
// fetched again, so a replacement must still be an image that the backend accepts and hands back
// byte for byte.
const QByteArray kMissingPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Builds a multipart/form-data body by hand with one part named photo. The CRLFs belong to the
// format: the empty line ends the part's headers, and the closing delimiter needs its own line
// start and trailing dashes. The boundary XyZ has to match the one in the request's Content-Type
// header, and the data must not contain the delimiter.
QByteArray photoPart(const QByteArray &data)
{
    // The file name tries to climb a directory on purpose; closedDeletedAndAPhoto checks that it
    // does not turn up in the stored photo's address.
    return "--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"../x.png\"\r\n"
           "Content-Type: image/png\r\n\r\n"
        + data + "\r\n--XyZ--\r\n";
}

// Keeps the rows' order, so comparing the result with a list of ids checks the sorting as well as
// the content. A row without a numeric id counts as 0.
QList<qint64> missingIdsOf(const QJsonArray &rows)
{
    QList<qint64> out;
    for (const QJsonValue &row : rows)
        out.append(row[u"id"_s].toInteger());
    return out;
}

// Makes the smallest items array the routes accept: one entry with the key free and the given
// label.
QJsonArray missingItems(const QString &label, int qty = 1)
{
    QJsonObject item{{u"key"_s, u"free"_s}, {u"label"_s, label}};
    // A quantity of 1 is left out, so most requests here also show that the backend manages
    // without the field; only the recurring reminder sends one, with 3.
    if (qty > 1)
        item.insert(u"qty"_s, qty);
    return QJsonArray{item};
}

} // namespace

// Every test starts from freshly reset demo data, so the ids written out here (reports 50 to 56,
// template 20, reminders 1 and 2, child 3) hold whatever an earlier test closed or deleted.
// QObject has to stay the first base class, because moc requires it.
class TestMissingItemsRoutes : public QObject, DemoBackendFixture {
    Q_OBJECT

    QString golan() { return token(u"0541000003"_s, u"parent"_s); } // children 3 and 4
    QString peretz() { return token(u"0541000002"_s, u"parent"_s); } // child 2, class 1
    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }

    // The query is appended as it stands, so the caller supplies the leading question mark. A
    // reply without a reports array yields an empty array, as the JSON conversions fall back to
    // empty values instead of failing.
    QJsonArray list(const QString &query, const QString &bearer)
    {
        return backend.send("GET", u"/owner/missing-items"_s + query, QJsonValue(), bearer)
            .json()
            .value(u"reports"_s)
            .toArray();
    }

private Q_SLOTS:
    // Qt Test calls this once before the other tests and runs none of them if it fails, so a
    // backend that did not start is reported once with its own error text.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Runs before each test function. The tokens go together with the data, so that no sign-in
    // from before the reset is carried into the next test.
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // Separates two refusals: a caller with the wrong role gets 403, while an owner of another
    // daycare passes the role check and gets 404 for ids that are not theirs.
    void onlyTheOwnerSide()
    {
        // The ids exist in the demo data and belong to the first daycare, so the 403 comes from
        // the caller's role and not from a missing row. The body sent is an empty object, which
        // means the role has to be checked before the fields; otherwise POST would answer 400.
        const QList<std::pair<QByteArray, QString>> routes{
            {"GET", u"/owner/missing-items"_s},           {"POST", u"/owner/missing-items"_s},
            {"PUT", u"/owner/missing-items/50"_s},        {"DELETE", u"/owner/missing-items/50"_s},
            {"GET", u"/owner/missing-items/templates"_s}, {"DELETE", u"/owner/missing-items/templates/20"_s},
            {"GET", u"/owner/missing-items/recurring"_s}, {"DELETE", u"/owner/missing-items/recurring/1"_s}};
        // Three callers times eight routes make 24 requests. QCOMPARE returns from the test
        // function at the first mismatch, so the remaining combinations are not tried after a
        // failure.
        for (const QString &bearer : {staff(), plainStaff(), golan()})
            for (const auto &[method, path] : routes)
                QCOMPARE(backend.send(method, path, QJsonObject(), bearer).status, 403);
        // The photo route takes a multipart body instead of JSON, so it is called through upload
        // and stands outside the table above.
        QCOMPARE(upload(u"/owner/missing-items/50/photo"_s, photoPart(kMissingPng), golan()).status, 403);
        // Another daycare's report, template or reminder is not found.
        QCOMPARE(
            backend.send("PUT", u"/owner/missing-items/50"_s, QJsonObject{{u"status"_s, u"closed"_s}}, northOwner())
                .status,
            404);
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/50"_s, QJsonValue(), northOwner()).status, 404);
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/templates/20"_s, QJsonValue(), northOwner()).status,
                 404);
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/recurring/1"_s, QJsonValue(), northOwner()).status, 404);
        QCOMPARE(upload(u"/owner/missing-items/50/photo"_s, photoPart(kMissingPng), northOwner()).status, 404);
        QVERIFY(list(QString(), northOwner()).isEmpty());
        // The body is valid for the first daycare's owner, who reports on child 3 in
        // sentAndSentAgain, so the 404 comes from the child belonging to another daycare.
        const QJsonObject body{{u"child_id"_s, 3}, {u"items"_s, missingItems(u"כובע"_s)}};
        QCOMPARE(backend.send("POST", u"/owner/missing-items"_s, body, northOwner()).status, 404);
    }

    void theOpenReports()
    {
        const QJsonArray open = list(u"?status=open&limit=100"_s, owner());
        // Report 56 stands between 50 and 51, so the list is not sorted by id, and this comparison
        // pins the order the backend chose. The lines below rely on it: position 0 is report 50
        // and position 1 is report 56.
        QCOMPARE(missingIdsOf(open), (QList<qint64>{50, 56, 51, 52, 53}));
        QCOMPARE(open.at(0)[u"child_name"_s].toString(), u"תמר גולן"_s);
        // Report 56 is about a whole class. The field must be present and null: a missing key
        // would read as Undefined, which does not equal Null.
        QCOMPARE(open.at(1)[u"child_id"_s], QJsonValue(QJsonValue::Null));
        // The summary joins the labels with a comma and adds a count only to the second item, here
        // x3.
        QCOMPARE(open.at(0)[u"items_summary"_s].toString(), u"חיתולים, מגבונים x3"_s);
        QCOMPARE(list(u"?limit=2"_s, owner()).size(), 2);
        // Five reports are open, so two of the seven have another status and show only when all
        // are asked for.
        QCOMPARE(list(u"?status=all"_s, owner()).size(), 7);
        // An unknown status is an error and is not treated as if no filter had been given.
        QCOMPARE(backend.send("GET", u"/owner/missing-items?status=lost"_s, QJsonValue(), owner()).status, 400);
    }

    // A new report, then the same again: a reminder of the open one.
    void sentAndSentAgain()
    {
        // The notes are two blanks on purpose; they come back unchanged below, unlike a template's
        // label, which is trimmed.
        const QJsonObject body{{u"child_id"_s, 3},
                               {u"items"_s, missingItems(u"נעלי בית"_s)},
                               {u"notes"_s, u"  "_s},
                               {u"channels"_s, QJsonArray{u"inapp"_s, u"push"_s}}};
        const BackendReply made = backend.send("POST", u"/owner/missing-items"_s, body, owner());
        QCOMPARE(made.status, 201);
        const QJsonObject report = made.json().value(u"report"_s).toObject();
        const qint64 id = report[u"id"_s].toInteger();
        QCOMPARE(report[u"child_name"_s].toString(), u"תמר גולן"_s);
        // The request named only the child, so the backend has to find the class itself.
        QCOMPARE(report[u"class_id"_s].toInteger(), 1);
        QCOMPARE(report[u"status"_s].toString(), u"open"_s);
        QCOMPARE(report[u"notes"_s].toString(), u"  "_s);
        // (The seed's reports of today may lie later in the day than now.)
        QVERIFY(missingIdsOf(list(QString(), owner())).contains(id));

        // The repeat leaves out the channels, which shows that a report is recognised as the same
        // one without them.
        QJsonObject again = body;
        again.remove(u"channels"_s);
        const BackendReply reminded = backend.send("POST", u"/owner/missing-items"_s, again, owner());
        // The status tells the two outcomes apart: 201 for a new report, 200 for a reminder. The
        // reminder keeps the first report's id, and its count goes to 1, so the first sending is
        // not counted.
        QCOMPARE(reminded.status, 200);
        QCOMPARE(reminded.json().value(u"reminder"_s), QJsonValue(true));
        QCOMPARE(reminded.json().value(u"report"_s)[u"id"_s].toInteger(), id);
        QCOMPARE(reminded.json().value(u"report"_s)[u"reminder_count"_s].toInteger(), 1);

        // A whole class: its class, no child.
        const BackendReply forClass =
            backend.send("POST", u"/owner/missing-items"_s,
                         QJsonObject{{u"class_id"_s, 1}, {u"items"_s, missingItems(u"כובע"_s)}}, owner());
        QCOMPARE(forClass.status, 201);
        QCOMPARE(forClass.json().value(u"report"_s)[u"child_id"_s], QJsonValue(QJsonValue::Null));

        // Each body passed to this helper is meant to be wrong in one respect, so that the status
        // can be traced to that respect.
        const auto refused = [&](const QJsonObject &wrong) {
            return backend.send("POST", u"/owner/missing-items"_s, wrong, owner()).status;
        };
        QCOMPARE(refused({{u"child_id"_s, 3}, {u"items"_s, QJsonArray()}}), 400);
        // The items array is not empty here, but its entry is a bare text where an object is
        // needed.
        QCOMPARE(refused({{u"child_id"_s, 3}, {u"items"_s, QJsonArray{u"כובע"_s}}}), 400);
        QCOMPARE(
            refused({{u"child_id"_s, 3}, {u"items"_s, missingItems(u"כובע"_s)}, {u"channels"_s, QJsonArray{u"fax"_s}}}),
            400);
        // Neither a child nor a class is named, so the report would have no addressee.
        QCOMPARE(refused({{u"items"_s, missingItems(u"כובע"_s)}}), 400);
        QCOMPARE(refused({{u"class_id"_s, 3}, {u"items"_s, missingItems(u"כובע"_s)}}), 404); // daycare 2's class
        // The label is fine; it is the key with its path characters that is refused.
        QCOMPARE(refused({{u"child_id"_s, 3},
                          {u"items"_s, QJsonArray{QJsonObject{{u"key"_s, u"../x"_s}, {u"label"_s, u"x"_s}}}}}),
                 400);
    }

    void closedDeletedAndAPhoto()
    {
        // Report 50 is still open at this point, and open is not accepted as a new status; the
        // same request with closed succeeds next.
        QCOMPARE(
            backend.send("PUT", u"/owner/missing-items/50"_s, QJsonObject{{u"status"_s, u"open"_s}}, owner()).status,
            400);
        const BackendReply closed =
            backend.send("PUT", u"/owner/missing-items/50"_s, QJsonObject{{u"status"_s, u"closed"_s}}, owner());
        QCOMPARE(closed.status, 200);
        QVERIFY(!missingIdsOf(list(u"?status=open"_s, owner())).contains(50));
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/51"_s, QJsonValue(), owner()).status, 200);
        // Looks through all statuses, since a report that had merely been closed would be gone
        // from the open list too.
        QVERIFY(!missingIdsOf(list(u"?status=all"_s, owner())).contains(51));

        // The part still declares image/png, so the refusal has to come from looking at the bytes
        // and not at the declared type.
        QCOMPARE(upload(u"/owner/missing-items/52/photo"_s, photoPart("not an image"), owner()).status, 400);
        const BackendReply stored = upload(u"/owner/missing-items/52/photo"_s, photoPart(kMissingPng), owner());
        QCOMPARE(stored.status, 200);
        const QString address = stored.json().value(u"photo_url"_s).toString();
        QVERIFY2(address.startsWith(backend.apiUrl() + u"/files/"_s) && !address.contains(u"x.png"_s),
                 qPrintable(address));
        // The request helper takes a path below the API address, so that prefix is cut off. The
        // check above has made sure that the address begins with it.
        const BackendReply served = backend.send("GET", address.mid(backend.apiUrl().size()), QJsonValue(), owner());
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, kMissingPng);
        // The list must give the same address as the upload's reply, so a client can use either.
        QCOMPARE(nuvela::test::byId(list(QString(), owner()), 52)[u"photo_url"_s].toString(), address);
    }

    void theCatalogue()
    {
        // Fetches the catalogue anew on each call; a copy taken earlier would not show the
        // additions and deletions made in between.
        const auto catalogue = [&] {
            return backend.send("GET", u"/owner/missing-items/templates"_s, QJsonValue(), owner())
                .json()
                .value(u"templates"_s)
                .toArray();
        };
        QJsonArray templates = catalogue();
        QCOMPARE(templates.at(0)[u"is_custom"_s], QJsonValue(false));
        // The global templates come first and the daycare's own last, so the last row is the demo
        // data's own template, number 20.
        const QJsonObject own = templates.last().toObject();
        QCOMPARE(own[u"is_custom"_s], QJsonValue(true));
        QCOMPARE(own[u"custom_id"_s].toInteger(), 20);
        // A global template is no daycare's to delete.
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/templates/1"_s, QJsonValue(), owner()).status, 404);

        const BackendReply added =
            backend.send("POST", u"/owner/missing-items/templates"_s, QJsonObject{{u"label"_s, u" סינר "_s}}, owner());
        QCOMPARE(added.status, 201);
        const QJsonObject made = added.json().value(u"template"_s).toObject();
        // The label was sent with a blank on each side and is stored without them. The optional
        // icon and category are left out of the reply when not given, instead of being null.
        QCOMPARE(made[u"label"_s].toString(), u"סינר"_s);
        QVERIFY(!made.contains(u"icon"_s) && !made.contains(u"category"_s));
        // A label of blanks only has nothing left once trimmed, so it is refused.
        QCOMPARE(backend.send("POST", u"/owner/missing-items/templates"_s, QJsonObject{{u"label"_s, u"  "_s}}, owner())
                     .status,
                 400);
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/templates/20"_s, QJsonValue(), owner()).status, 200);
        templates = catalogue();
        // With template 20 deleted, the one added above has moved to the end of the list.
        QCOMPARE(templates.last()[u"label"_s].toString(), u"סינר"_s);
        QVERIFY(nuvela::test::byId(templates, 20).isEmpty());
        // Another daycare sees only the global ones.
        const QJsonArray north = backend.send("GET", u"/owner/missing-items/templates"_s, QJsonValue(), northOwner())
                                     .json()
                                     .value(u"templates"_s)
                                     .toArray();
        for (const QJsonValue &row : north)
            QCOMPARE(row[u"is_custom"_s], QJsonValue(false));
    }

    void theReminders()
    {
        const auto reminders = [&] {
            return backend.send("GET", u"/owner/missing-items/recurring"_s, QJsonValue(), owner())
                .json()
                .value(u"recurring"_s)
                .toArray();
        };
        QCOMPARE(missingIdsOf(reminders()), (QList<qint64>{1, 2}));
        // Day 6 is the highest day the route takes, as 7 is refused further down. The reminder is
        // for a class, so its child must read back as null.
        const BackendReply made = backend.send("POST", u"/owner/missing-items/recurring"_s,
                                               QJsonObject{{u"class_id"_s, 1},
                                                           {u"items"_s, missingItems(u"מגבונים"_s, 3)},
                                                           {u"day_of_week"_s, 6},
                                                           {u"schedule_time"_s, u"18:30:00"_s}},
                                               owner());
        QCOMPARE(made.status, 201);
        const QJsonObject reminder = made.json().value(u"recurring"_s).toObject();
        QCOMPARE(reminder[u"day_of_week"_s].toInteger(), 6);
        QCOMPARE(reminder[u"child_id"_s], QJsonValue(QJsonValue::Null));
        QCOMPARE(reminder[u"items"_s][0][u"qty"_s].toInteger(), 3);
        // Adds one field to a body with a child and an item, so each call tries a single bad
        // value.
        const auto refused = [&](const QString &key, const QJsonValue &value) {
            QJsonObject body{{u"child_id"_s, 3}, {u"items"_s, missingItems(u"x"_s)}};
            body.insert(key, value);
            return backend.send("POST", u"/owner/missing-items/recurring"_s, body, owner()).status;
        };
        QCOMPARE(refused(u"day_of_week"_s, 7), 400);
        QCOMPARE(refused(u"schedule_time"_s, u"25:00"_s), 400);
        QCOMPARE(backend.send("DELETE", u"/owner/missing-items/recurring/1"_s, QJsonValue(), owner()).status, 200);
        // Two reminders at the start, one created and one deleted leave two, so the refused
        // requests stored nothing.
        QCOMPARE(reminders().size(), 2);
    }

    // A report about a whole class reaches the parents of that class's children.
    void aWholeClassReachesItsParents()
    {
        // Reads the reports as the parent's own route shows them, so the test follows a report
        // from the owner's side to the parent's.
        const auto parentIds = [&](const QString &bearer) {
            return missingIdsOf(backend.send("GET", u"/parent/missing-items"_s, QJsonValue(), bearer)
                                    .json()
                                    .value(u"reports"_s)
                                    .toArray());
        };
        QVERIFY(parentIds(golan()).contains(56)); // child 4 is in class 2
        QVERIFY(!parentIds(peretz()).contains(56));
        // Only the class is given, no child. The parent of child 2 must still see the report,
        // through that child's class, and be able to acknowledge it.
        const qint64 id = backend
                              .send("POST", u"/owner/missing-items"_s,
                                    QJsonObject{{u"class_id"_s, 1}, {u"items"_s, missingItems(u"כובע"_s)}}, owner())
                              .json()
                              .value(u"report"_s)[u"id"_s]
                              .toInteger();
        QVERIFY(parentIds(peretz()).contains(id));
        QCOMPARE(
            backend.send("POST", u"/parent/missing-items/%1/acknowledge"_s.arg(id), QJsonObject(), peretz()).status,
            200);
    }
};

// The .moc include below has to stay: a Q_OBJECT class declared in a source file gets its
// meta-object code that way, and the program would not link without it.
NUVELA_TEST_GUILESS_MAIN(TestMissingItemsRoutes)

#include "tst_missing_items_routes.moc"
