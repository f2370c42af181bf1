// The journals over HTTP: a child's recent days for the owner and the
// daycare's staff, an entry with a photo as a multipart form, the AI
// description, and the manager's work journal with its filters, pins and
// checks, for the owner and a staff member with the manager flag only.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// Kept as one constant so that the photo uploaded and the bytes served back can be compared in
// full.
const QByteArray kJournalPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Builds one part and leaves the form open: the caller joins the parts and adds the closing
// "--XyZ--" itself. A file name turns the part into a file, typed as plain octets, so nothing but
// the name and the bytes hints at a picture.
QByteArray formPart(const QByteArray &name, const QByteArray &value, const QByteArray &fileName = {})
{
    QByteArray out = "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!fileName.isEmpty())
        out += "; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream";
    return out + "\r\n\r\n" + value + "\r\n";
}

// Gives a day relative to today, -1 being yesterday. Year, month and day have fixed widths, so two
// results compare as text in the same order as the dates.
QString journalDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s);
}

QList<qint64> journalIdsOf(const QJsonArray &rows)
{
    QList<qint64> out;
    for (const QJsonValue &row : rows)
        out.append(row[u"id"_s].toInteger());
    return out;
}

} // namespace

// The class has no init slot that resets the backend, so what one test writes is still there for
// the next. QtTest runs the slots in the order they are declared: the filter test expects exact
// ids from the demo data and therefore stands before the test that adds a pinned record.
class TestJournalRoutes : public QObject, DemoBackendFixture {
    Q_OBJECT

    QString parent() { return token(u"0541000003"_s, u"parent"_s); }
    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }

    // Asks for the current month, so records dated in another month do not appear. The extra
    // filter is appended as it stands and must begin with "&": in June 2025 "&entry_type=task"
    // gives month=6&year=2025&entry_type=task.
    QJsonArray workJournal(const QString &query, const QString &bearer)
    {
        const QDate today = QDate::currentDate();
        const BackendReply reply = backend.send(
            "GET", u"/owner/work-journal?month=%1&year=%2%3"_s.arg(today.month()).arg(today.year()).arg(query),
            QJsonValue(), bearer);
        return reply.json().value(u"entries"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void whoMayCall()
    {
        // The same address is used for every caller, so the differing statuses below come from who
        // asks.
        const QString child = u"/journal/child/3?from="_s + journalDay(-7);
        QCOMPARE(backend.send("GET", child, QJsonValue(), parent()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/work-journal"_s, QJsonValue(), parent()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/work-journal"_s, QJsonValue(), plainStaff()).status, 403);
        // Writing is refused as reading is, before it matters that the body holds nothing but a
        // title.
        QCOMPARE(backend.send("POST", u"/owner/work-journal"_s, QJsonObject{{u"title"_s, u"x"_s}}, plainStaff()).status,
                 403);
        QCOMPARE(backend.send("GET", u"/owner/work-journal"_s, QJsonValue(), staff()).status, 200);
        // The flag guards the work journal alone: the same staff member may read a child's
        // journal.
        QCOMPARE(backend.send("GET", child, QJsonValue(), plainStaff()).status, 200);
        // Another daycare's child is not found; a day that is not one is refused.
        QCOMPARE(backend.send("GET", child, QJsonValue(), northOwner()).status, 404);
        QCOMPARE(backend.send("GET", u"/journal/child/3?from=yesterday"_s, QJsonValue(), owner()).status, 400);
    }

    // From the day asked on, newest first, with who recorded each.
    void aChildsRecentDays()
    {
        const BackendReply reply =
            backend.send("GET", u"/journal/child/3?from="_s + journalDay(-1), QJsonValue(), owner());
        QCOMPARE(reply.status, 200);
        const QJsonArray entries = reply.json().value(u"entries"_s).toArray();
        QVERIFY(entries.size() >= 5);
        QList<QString> keys;
        for (const QJsonValue &entry : entries) {
            QCOMPARE(entry[u"child_id"_s].toInteger(), 3);
            // Comparing the dates as text is enough, because both are written as yyyy-MM-dd.
            QVERIFY(entry[u"entry_date"_s].toString() >= journalDay(-1));
            QVERIFY(!entry[u"recorded_by_name"_s].toString().isEmpty());
            // The reader gets the name of whoever recorded the entry, while the raw author id
            // stays out of the reply.
            QVERIFY(!entry.toObject().contains(u"author_id"_s));
            keys.append(entry[u"entry_date"_s].toString() + entry[u"entry_time"_s].toString());
        }
        // Date and time joined make one sortable key per entry. Walking the list backwards must
        // give rising keys, which means newest first, and entries of the same minute may stand in
        // either order.
        QVERIFY(std::is_sorted(keys.rbegin(), keys.rend()));
        // The oldest entry is from yesterday itself, so the day given as "from" is included.
        QCOMPARE(entries.last()[u"entry_date"_s].toString(), journalDay(-1));
        const QJsonArray today = backend.send("GET", u"/journal/child/3?from="_s + journalDay(0), QJsonValue(), owner())
                                     .json()
                                     .value(u"entries"_s)
                                     .toArray();
        // Asking from today on must drop yesterday's entries. Equal sizes would mean that the
        // parameter is ignored.
        QVERIFY(today.size() < entries.size());
    }

    // An entry with a photo comes as a multipart form: its texts as the
    // JSON body's, the picture checked and served back.
    void anEntryWithAPhoto()
    {
        // These parts are shared by three uploads: with a photo, with a file that is none, and
        // with no file at all. The closing boundary is left to each of them.
        const QByteArray fields = formPart("child_id", "3") + formPart("entry_type", "sleep")
            + formPart("content", "שינה מ-12:30 עד 14:00 — טובה") + formPart("share_with_parents", "true")
            + formPart("follow_up_required", "false") + formPart("severity", "info") + formPart("sleep_start", "12:30");
        // The file name climbs out of its directory on purpose. The address checked below must
        // begin with the backend's own files path and hold no trace of x.png, so the stored name
        // cannot be the one sent.
        const BackendReply made =
            upload(u"/journal"_s, fields + formPart("photo", kJournalPng, "../../x.png") + "--XyZ--\r\n", owner());
        QCOMPARE(made.status, 201);
        const qint64 id = made.json().value(u"entry_id"_s).toInteger();
        QVERIFY(id > 0);
        const QJsonArray entries =
            backend.send("GET", u"/journal/child/3?from="_s + journalDay(0), QJsonValue(), owner())
                .json()
                .value(u"entries"_s)
                .toArray();
        const QJsonObject entry = nuvela::test::byId(entries, id);
        QCOMPARE(entry[u"content"_s].toString(), u"שינה מ-12:30 עד 14:00 — טובה"_s);
        // The form carries the words "true" and "false", and the entry must hold real booleans.
        // Comparing as QJsonValue checks the type too, so the text "true" or the number 1 would
        // fail.
        QCOMPARE(entry[u"share_with_parents"_s], QJsonValue(true));
        QCOMPARE(entry[u"follow_up_required"_s], QJsonValue(false));
        // The form sends a sleep_start but no entry_time, so the time seen here was filled in by
        // the backend.
        QVERIFY(!entry[u"entry_time"_s].toString().isEmpty());
        const QString photo = entry[u"photo_url"_s].toString();
        QVERIFY2(photo.startsWith(backend.apiUrl() + u"/files/"_s) && !photo.contains(u"x.png"_s), qPrintable(photo));
        // The entry holds a full address and send takes a path, so the leading API address is cut
        // off by its length.
        const BackendReply served = backend.send("GET", photo.mid(backend.apiUrl().size()), QJsonValue(), owner());
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, kJournalPng);

        // Not a picture, or another daycare's child: refused, nothing kept.
        QCOMPARE(
            upload(u"/journal"_s, fields + formPart("photo", "not a picture", "a.png") + "--XyZ--\r\n", owner()).status,
            400);
        // There is no photo in this one, so the 404 comes from the child, who belongs to another
        // daycare than the caller.
        QCOMPARE(upload(u"/journal"_s, fields + "--XyZ--\r\n", northOwner()).status, 404);
    }

    void aiDescription()
    {
        // Only the outcome is checked, success with some description, because the wording is not
        // fixed.
        const BackendReply described =
            upload(u"/owner/journal/ai-describe"_s, formPart("image", kJournalPng, "a.png") + "--XyZ--\r\n", owner());
        QCOMPARE(described.status, 200);
        QCOMPARE(described.json().value(u"success"_s), QJsonValue(true));
        QVERIFY(!described.json().value(u"description"_s).toString().isEmpty());
        // The name still ends in .png while the content is plain text, so the bytes decide here as
        // well.
        QCOMPARE(
            upload(u"/owner/journal/ai-describe"_s, formPart("image", "text", "a.png") + "--XyZ--\r\n", owner()).status,
            400);
    }

    // The month's records of the caller's daycare, pinned first; the type
    // and the staff member narrow them.
    void theWorkJournalAndItsFilters()
    {
        const QJsonArray all = workJournal(QString(), owner());
        // The order matters for this record alone, since a pinned one must lead the list. The
        // others are checked for presence.
        QCOMPARE(journalIdsOf(all).first(), 1); // the pinned one
        QVERIFY(!journalIdsOf(all).contains(4)); // daycare 2's
        QVERIFY(journalIdsOf(all).contains(2) && journalIdsOf(all).contains(3));
        QCOMPARE(journalIdsOf(workJournal(u"&entry_type=task"_s, owner())), QList<qint64>{2});
        QCOMPARE(journalIdsOf(workJournal(u"&employee_id=1"_s, owner())), QList<qint64>{1});
        // The filter narrows the caller's own daycare and does not reach into another: record 2 is
        // a task this month, yet the other owner gets an empty list.
        QVERIFY(workJournal(u"&entry_type=task"_s, northOwner()).isEmpty());
        const QDate today = QDate::currentDate();
        // Sent directly, because workJournal always asks for the current month and drops the
        // status. An impossible month is an error and not a month without records.
        QCOMPARE(backend.send("GET", u"/owner/work-journal?month=13&year=%1"_s.arg(today.year()), QJsonValue(), owner())
                     .status,
                 400);
    }

    void aNewWorkRecord()
    {
        // The values carry small irregularities for the checks below: spaces around the content, a
        // trailing one after the tags, and is_pinned as text. No status is given.
        const QJsonObject body{{u"entry_type"_s, u"idea"_s},        {u"title"_s, u"פינת קריאה"_s},
                               {u"content"_s, u"  ספרים חדשים "_s}, {u"entry_date"_s, journalDay(0)},
                               {u"priority"_s, u"high"_s},          {u"tags"_s, u"ספרייה, הורים "_s},
                               {u"related_employee_id"_s, 3},       {u"is_pinned"_s, u"1"_s}};
        const BackendReply made = backend.send("POST", u"/owner/work-journal"_s, body, staff());
        QCOMPARE(made.status, 201);
        QCOMPARE(made.json().value(u"success"_s), QJsonValue(true));
        const qint64 id = made.json().value(u"entry_id"_s).toInteger();
        // Written by the staff member with the manager flag and read by the owner, which shows
        // that both work in the same journal.
        const QJsonObject stored = nuvela::test::byId(workJournal(u"&entry_type=idea"_s, owner()), id);
        // The text comes back with its spaces, so it is stored as typed. The title is different in
        // that spaces alone are refused below.
        QCOMPARE(stored[u"content"_s].toString(), u"  ספרים חדשים "_s);
        QCOMPARE(stored[u"tags"_s].toString(), u"ספרייה, הורים "_s);
        QCOMPARE(stored[u"priority"_s].toString(), u"high"_s);
        // The request had no status, so a new record starts as pending.
        QCOMPARE(stored[u"status"_s].toString(), u"pending"_s);
        // Sent as the text "1" and returned as a number. The text would read as 0 through toInt
        // and fail.
        QCOMPARE(stored[u"is_pinned"_s].toInt(), 1);
        // Just the id 3 was sent, and the name is looked up when the journal is read or written.
        QCOMPARE(stored[u"related_employee_name"_s].toString(), u"שירה מזרחי"_s);

        // Copies the valid body and replaces one key, so a refusal can be put down to that key.
        // The shared body stays as it was for the next call.
        const auto refused = [&](const QString &key, const QJsonValue &value) {
            QJsonObject wrong = body;
            wrong.insert(key, value);
            return backend.send("POST", u"/owner/work-journal"_s, wrong, owner()).status;
        };
        QCOMPARE(refused(u"title"_s, u"   "_s), 400);
        // "all" is refused as the type of a record, so a word that suggests no filter cannot be
        // stored as one.
        QCOMPARE(refused(u"entry_type"_s, u"all"_s), 400);
        QCOMPARE(refused(u"priority"_s, u"now"_s), 400);
        QCOMPARE(refused(u"entry_date"_s, u"15/06/2025"_s), 400);
        // An array in place of text must give 400 and not be taken as empty content.
        QCOMPARE(refused(u"content"_s, QJsonArray{1}), 400);
        // A staff member of daycare 2 is not one of this daycare's.
        QCOMPARE(refused(u"related_employee_id"_s, 5), 404);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestJournalRoutes)

#include "tst_journal_routes.moc"
