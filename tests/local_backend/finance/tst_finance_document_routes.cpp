// The local backend's finance documents: the list's filters, counts and
// pages over the seed, the upload kept under a name of the backend's own
// and served to the managers, the maintenance batches over the seeded
// backlog, the mail sync that runs on the backend's clock, the tags and
// the connections, each within the caller's daycare.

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

namespace {

// Month and year as query parameters, without padding: 5 March 2025 gives "month=3&year=2025".
// There is no leading "&", so callers put it after one of their own.
QString docsMonthQuery(const QDate &day)
{
    return u"month=%1&year=%2"_s.arg(day.month()).arg(day.year());
}

// A multipart body with the single field "document". The boundary XyZ is fixed here, so the
// request's Content-Type header has to name the same one, and `data` must not contain it.
// `fileName` goes in unescaped, which lets a test send path parts, but a quote or line break in it
// would break the part's header.
QByteArray docsUploadForm(const QByteArray &fileName, const QByteArray &data)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"document\"; filename=\"" + fileName
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--XyZ--\r\n";
}

} // namespace

// The expected numbers are those of the seed, and `init` restores it before each test, so tests
// may change data freely but must not build on one another. Within a test the order of the
// requests does matter, as later counts include what earlier calls changed. Several counts are per
// month and asked for relative to today, so the seeded documents have to move with the date of the
// run.
class TstFinanceDocumentRoutes : public QObject, nuvela::test::DemoBackendFixture {
    Q_OBJECT

    QString dana() { return token(u"0503456789"_s, u"employee"_s); }
    BackendReply get(const QString &path, const QString &bearer) { return backend.send("GET", path, {}, bearer); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &bearer)
    {
        return backend.send("POST", path, body, bearer);
    }
    // One page of the document list, asked for as the owner when no bearer is given.
    QJsonObject list(const QString &query, const QString &bearer = {})
    {
        const BackendReply reply = get(u"/owner/documents?"_s + query, bearer.isEmpty() ? owner() : bearer);
        // QCOMPARE leaves its function with a plain `return;`, which would not compile in a
        // function that returns a value, hence the lambda. A wrong status is recorded as a
        // failure, but only the lambda ends: the reply's JSON is still returned and the caller
        // goes on.
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Qt Test runs this before every test function. The tokens go after the reset, so that no test
    // carries on with a bearer obtained before it.
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void listFiltersCountsAndPages()
    {
        // Taken once, so that all the queries below name the same months even if midnight passes
        // during the test.
        const QDate today = QDate::currentDate();
        const QJsonObject all = list(u"tab=all&page=1&"_s + docsMonthQuery(today));
        // Pages hold ten documents: 16 make two pages, 10 on the first and 6 on the second.
        QCOMPARE(all[u"total"_s].toInt(), 16);
        QCOMPARE(all[u"total_pages"_s].toInt(), 2);
        QCOMPARE(all[u"documents"_s].toArray().size(), 10);
        const QJsonObject counts = all[u"counts"_s].toObject();
        QCOMPARE(counts[u"credit"_s].toInt(), 2);
        QCOMPARE(counts[u"payroll"_s].toInt(), 3);
        QCOMPARE(counts[u"suspicious"_s].toInt(), 3);
        // The `ai_done` mark must not reach the client.
        QVERIFY(!all[u"documents"_s].toArray().at(0).toObject().contains(u"ai_done"_s));
        const QJsonObject status = all[u"sync_status"_s].toObject();
        QCOMPARE(status[u"connected_accounts"_s].toInt(), 2);
        QCOMPARE(status[u"running"_s].toBool(), false);
        QCOMPARE(list(u"tab=all&page=2&"_s + docsMonthQuery(today))[u"documents"_s].toArray().size(), 6);

        // A sub-tab narrows its tab: one of the 2 credit documents counted above, and below one of
        // the 3 payroll documents.
        const QJsonObject credit =
            list(u"tab=credit&page=1&credit_sub_tab=credit-from-vendors&"_s + docsMonthQuery(today));
        QCOMPARE(credit[u"total"_s].toInt(), 1);
        QCOMPARE(list(u"tab=payroll&page=1&payroll_sub_tab=pension&"_s + docsMonthQuery(today))[u"total"_s].toInt(), 1);
        QCOMPARE(list(u"tab=all&page=1&source=whatsapp&"_s + docsMonthQuery(today))[u"total"_s].toInt(), 2);
        // The search text is percent-encoded UTF-8, so this also covers decoding the query before
        // matching Hebrew text.
        QCOMPARE(list(u"tab=all&page=1&search=%D7%97%D7%A9%D7%9E%D7%9C&"_s + docsMonthQuery(today))[u"total"_s].toInt(),
                 1);
        // `addMonths` also steps over the year, so a run in January asks for December of the year
        // before, and it shortens the day where needed: 31 March becomes the last day of February.
        QCOMPARE(list(u"tab=all&page=1&"_s + docsMonthQuery(today.addMonths(-1)))[u"total"_s].toInt(), 9);

        // Odd filters are refused; another daycare sees only its own.
        QCOMPARE(get(u"/owner/documents?tab=secret&page=1"_s, owner()).status, 400);
        QCOMPARE(get(u"/owner/documents?tab=all&page=1&month=13"_s, owner()).status, 400);
        QCOMPARE(list(u"tab=all&page=1&"_s + docsMonthQuery(today), northOwner())[u"total"_s].toInt(), 2);
        // Staff see the same 16 as the owner, while an employee is refused the list altogether.
        QCOMPARE(list(u"tab=all&page=1&"_s + docsMonthQuery(today), staff())[u"total"_s].toInt(), 16);
        QCOMPARE(get(u"/owner/documents?tab=all&page=1"_s, dana()).status, 403);
    }

    // The sent name tries to climb out of the upload folder. It may survive only as the document's
    // subject, never in the address the file is served from.
    void uploadKeepsTheFileUnderItsOwnName()
    {
        const BackendReply stored = upload(u"/owner/documents/upload"_s,
                                           docsUploadForm("../../etc/passwd.pdf", nuvela::test::samplePdf()), owner());
        QCOMPARE(stored.status, 201);
        // The upload is stored and answered 201 even though no text could be read from it; the
        // failure is only reported.
        QCOMPARE(stored.json()[u"ocr_failed"_s].toBool(), true);
        const QString address = stored.json()[u"file_url"_s].toString();
        QVERIFY(!address.contains(u"passwd"_s));
        QVERIFY(address.endsWith(u".pdf"_s));
        // `file_url` carries the API prefix, while `get` takes paths without it, as in
        // "/owner/documents", so the prefix is cut off first.
        const QString path = QUrl(address).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        const BackendReply served = get(path, staff());
        QCOMPARE(served.status, 200);
        QVERIFY(served.body.startsWith("%PDF-"));
        // The role is refused with 403, but a manager of another daycare gets 404, which does not
        // tell them that the file exists.
        QCOMPARE(get(path, dana()).status, 403);
        QCOMPARE(get(path, northOwner()).status, 404);
        // The upload is found under the current month by its original name, reduced to the last
        // path component: "../../etc/passwd.pdf" becomes "passwd.pdf".
        const QJsonObject manual =
            list(u"tab=all&page=1&source=manual&search=passwd&"_s + docsMonthQuery(QDate::currentDate()));
        QCOMPARE(manual[u"total"_s].toInt(), 1);
        QCOMPARE(manual[u"documents"_s].toArray().at(0)[u"subject"_s].toString(), u"passwd.pdf"_s);

        QCOMPARE(upload(u"/owner/documents/upload"_s, docsUploadForm("a.exe", "MZ\x90\x00"), owner()).status, 400);
        // A little over 11 MiB. The content starts like a PDF and the name ends in .pdf, so it is
        // the size that is refused.
        QCOMPARE(upload(u"/owner/documents/upload"_s,
                        docsUploadForm("big.pdf", "%PDF-" + QByteArray(11 * 1024 * 1024, 'x')), owner())
                     .status,
                 413);
    }

    // The steps run in sequence on the same data, so moving one can change the counts expected of
    // those after it.
    void batchesWorkThroughTheBacklog()
    {
        const QJsonObject count = post(u"/owner/documents/process-ai"_s, {{u"count_only"_s, true}}, owner()).json();
        const int pending = count[u"total_pending"_s].toInt();
        QCOMPARE(pending, 6);
        int offset = 0;
        int errors = 0;
        // With 6 pending and batches of 5, the offset goes from 0 to 5 to 6 and the second reply
        // ends the loop. The limit of five rounds keeps a backend that always reports more from
        // looping forever.
        for (int batch = 0; batch < 5; ++batch) {
            const QJsonObject reply =
                post(u"/owner/documents/process-ai"_s, {{u"batch_size"_s, 5}, {u"offset"_s, offset}}, owner()).json();
            // `total_processed` is a running total, so it is assigned as the next offset, whereas
            // `errors` is per batch and has to be added up.
            offset = reply[u"total_processed"_s].toInt();
            errors += reply[u"errors"_s].toInt();
            if (!reply[u"has_more"_s].toBool())
                break;
        }
        // The document that failed counts as processed too: the offset reaches all 6 with one
        // error, and nothing is left pending below.
        QCOMPARE(offset, pending);
        QCOMPARE(errors, 1);
        QCOMPARE(post(u"/owner/documents/process-ai"_s, {{u"count_only"_s, true}}, owner())
                     .json()[u"total_pending"_s]
                     .toInt(),
                 0);

        const QJsonObject ocr =
            post(u"/owner/documents/reprocess-ocr"_s, {{u"batch_offset"_s, 0}, {u"batch_size"_s, 50}}, owner()).json();
        QCOMPARE(ocr[u"updated_count"_s].toInt(), 3);
        // More than the 16 and 9 the list shows for this month and the last, so the run is not
        // bound to a month. A batch of 50 covers all 30, hence nothing more to do.
        QCOMPARE(ocr[u"total_documents"_s].toInt(), 30);
        QCOMPARE(ocr[u"has_more"_s].toBool(), false);

        // Suspicious: a possible duplicate waits for the owner; offsets keep their place.
        QJsonObject fix =
            post(u"/owner/documents/fix-suspicious"_s, {{u"batch_size"_s, 2}, {u"batch_offset"_s, 0}}, owner()).json();
        QCOMPARE(fix[u"processed"_s].toInt(), 2);
        QCOMPARE(fix[u"fixed"_s].toInt(), 1);
        QCOMPARE(fix[u"has_more"_s].toBool(), true);
        // One of the first two is fixed by now, yet offset 2 still yields two more. If the offset
        // were applied to the three left unfixed, this batch would reach only one and a document
        // would be skipped.
        fix =
            post(u"/owner/documents/fix-suspicious"_s, {{u"batch_size"_s, 2}, {u"batch_offset"_s, 2}}, owner()).json();
        QCOMPARE(fix[u"processed"_s].toInt(), 2);
        QCOMPARE(fix[u"remaining"_s].toInt(), 0);

        QCOMPARE(post(u"/owner/documents/cleanup"_s, {{u"cleanup_action"_s, u"duplicates"_s}}, owner())
                     .json()[u"total_cleaned"_s]
                     .toInt(),
                 1);
        // Counted after the duplicates have been cleaned, so these 3 come from data that the call
        // above already changed.
        QCOMPARE(post(u"/owner/documents/cleanup"_s, {{u"cleanup_action"_s, u"all"_s}}, owner())
                     .json()[u"total_cleaned"_s]
                     .toInt(),
                 3);
        QCOMPARE(post(u"/owner/documents/cleanup"_s, {{u"cleanup_action"_s, u"rm"_s}}, owner()).status, 400);
        // An oversized batch is refused outright, not cut down to a permitted size.
        QCOMPARE(post(u"/owner/documents/process-ai"_s, {{u"batch_size"_s, 500}}, owner()).status, 400);
        // Daycare 2's backlog is its own.
        QCOMPARE(post(u"/owner/documents/process-ai"_s, {{u"count_only"_s, true}}, northOwner())
                     .json()[u"total_pending"_s]
                     .toInt(),
                 1);
    }

    // A run takes one minute of the backend's clock. The test moves that clock instead of waiting,
    // and the same route both starts and stops a run.
    void syncRunsOnTheBackendsClock()
    {
        QJsonObject toggled = post(u"/owner/documents/toggle-sync"_s, {}, owner()).json();
        QCOMPARE(toggled[u"state"_s].toString(), u"running"_s);
        QJsonObject progress = get(u"/owner/documents/sync-progress"_s, owner()).json();
        QCOMPARE(progress[u"is_running"_s].toBool(), true);
        QCOMPARE(progress[u"accounts"_s].toArray().size(), 2);
        QVERIFY(backend.advanceClock(30));
        progress = get(u"/owner/documents/sync-progress"_s, owner()).json();
        // Half of the minute's run, and the real seconds that passed since
        // the start on top of the 30 the clock was moved (a loaded machine
        // can take a few between two requests).
        const int percent = progress[u"progress_percent"_s].toInt();
        // The upper bound leaves room for about three real seconds: 33 of 60 is 55 percent.
        QVERIFY2(percent >= 50 && percent <= 55, QByteArray::number(percent).constData());
        // 30 and 40 seconds make 70, past the end of the minute, so the run must have finished.
        QVERIFY(backend.advanceClock(40));
        progress = get(u"/owner/documents/sync-progress"_s, owner()).json();
        QCOMPARE(progress[u"is_running"_s].toBool(), false);
        QCOMPARE(progress[u"documents_created"_s].toInt(), 2);
        // The 30 seeded documents and the 2 that the run created.
        QCOMPARE(progress[u"total_documents"_s].toInt(), 32);

        // Started again and stopped.
        QCOMPARE(post(u"/owner/documents/toggle-sync"_s, {}, owner()).json()[u"state"_s].toString(), u"running"_s);
        toggled = post(u"/owner/documents/toggle-sync"_s, {}, owner()).json();
        QCOMPARE(toggled[u"state"_s].toString(), u"stopped"_s);
        QCOMPARE(get(u"/owner/documents/sync-progress"_s, owner()).json()[u"is_running"_s].toBool(), false);

        // Without a mail account there is nothing to start.
        for (const QJsonValue &account : get(u"/owner/connections"_s, owner()).json()[u"email_accounts"_s].toArray())
            QCOMPARE(post(u"/owner/connections/%1/disconnect"_s.arg(account[u"id"_s].toInteger()), {}, owner()).status,
                     200);
        // Every account was disconnected in the loop above, so the toggle reports failure with a
        // message for the user instead of starting a run.
        toggled = post(u"/owner/documents/toggle-sync"_s, {}, owner()).json();
        QCOMPARE(toggled[u"success"_s].toBool(), false);
        QVERIFY(!toggled[u"message"_s].toString().isEmpty());
    }

    // Tags are made, changed and deleted within one daycare; the same ids used by another
    // daycare's owner are answered 404.
    void tagsWithinTheDaycare()
    {
        QJsonArray tags = get(u"/owner/document-tags"_s, owner()).json()[u"tags"_s].toArray();
        QCOMPARE(tags.size(), 4);
        QCOMPARE(nuvela::test::byId(tags, 3)[u"usage_count"_s].toInt(), 3);
        const BackendReply made =
            post(u"/owner/document-tags"_s, {{u"name"_s, u" חדש "_s}, {u"color"_s, u"#0097a7"_s}}, staff());
        QCOMPARE(made.status, 201);
        const qint64 id = made.json()[u"tag"_s][u"id"_s].toInteger();
        // Sent in lower case and returned in upper case: the backend normalises the hex digits.
        QCOMPARE(made.json()[u"tag"_s][u"color"_s].toString(), u"#0097A7"_s);
        // Each body has one fault, with the other fields valid, so a 400 can be traced to it: an
        // empty name, a colour that is not hex, a name of 51 letters, a description that is not a
        // string.
        const QJsonObject bad[] = {{{u"name"_s, u""_s}, {u"color"_s, u"#000000"_s}},
                                   {{u"name"_s, u"x"_s}, {u"color"_s, u"red"_s}},
                                   {{u"name"_s, QString(51, u'א')}, {u"color"_s, u"#000000"_s}},
                                   {{u"name"_s, u"y"_s}, {u"color"_s, u"#000000"_s}, {u"description"_s, 5}}};
        for (const QJsonObject &body : bad)
            QCOMPARE(post(u"/owner/document-tags"_s, body, owner()).status, 400);
        // A seeded tag already has this name, so it is a conflict, not a malformed request.
        QCOMPARE(post(u"/owner/document-tags"_s, {{u"name"_s, u"שכר"_s}, {u"color"_s, u"#000000"_s}}, owner()).status,
                 409);
        // Posting to a tag's own address changes it. The colour here has eight hex digits, so that
        // form is accepted beside the six-digit one.
        QCOMPARE(
            post(u"/owner/document-tags/%1"_s.arg(id), {{u"name"_s, u"עודכן"_s}, {u"color"_s, u"#80D32F2F"_s}}, owner())
                .status,
            200);
        QCOMPARE(
            post(u"/owner/document-tags/%1"_s.arg(id), {{u"name"_s, u"ז"_s}, {u"color"_s, u"#000000"_s}}, northOwner())
                .status,
            404);
        // The other daycare tries first: the owner's 200 on the next line shows that the refused
        // call left the tag in place. Its three uses do not prevent the deletion.
        QCOMPARE(backend.send("DELETE", u"/owner/document-tags/3"_s, {}, northOwner()).status, 404);
        QCOMPARE(backend.send("DELETE", u"/owner/document-tags/3"_s, {}, owner()).status, 200);
        tags = get(u"/owner/document-tags"_s, owner()).json()[u"tags"_s].toArray();
        // Four seeded, one made, one deleted. The new tag's name is the owner's, so the refused
        // change from the other daycare left no trace.
        QCOMPARE(tags.size(), 4);
        QCOMPARE(nuvela::test::byId(tags, id)[u"name"_s].toString(), u"עודכן"_s);
    }

    void connectionsAndTheirActions()
    {
        const QJsonObject reply = get(u"/owner/connections"_s, owner()).json();
        QCOMPARE(reply[u"email_accounts"_s].toArray().size(), 2);
        QCOMPARE(reply[u"accountant"_s][u"office_name"_s].toString().isEmpty(), false);
        QCOMPARE(reply[u"cloud_connections"_s].toArray().size(), 1);
        QVERIFY(!reply[u"last_sync"_s].toString().isEmpty());
        // `toObject` gives an empty object for null or a missing key as well, so any of these
        // forms passes for a daycare without an accountant.
        QVERIFY(get(u"/owner/connections"_s, northOwner()).json()[u"accountant"_s].toObject().isEmpty());

        const QJsonObject synced = post(u"/owner/connections/1/sync"_s, {}, owner()).json();
        QVERIFY(synced[u"documents_found"_s].toInt() > 0);
        QCOMPARE(post(u"/owner/connections/3/sync"_s, {}, owner()).status, 404);
        // Tried before the owner's own disconnect, which succeeds only if this refused call left
        // the account connected.
        QCOMPARE(post(u"/owner/connections/1/disconnect"_s, {}, northOwner()).status, 404);
        QCOMPARE(post(u"/owner/connections/1/disconnect"_s, {}, owner()).status, 200);
        QCOMPARE(get(u"/owner/connections"_s, owner()).json()[u"email_accounts"_s].toArray().size(), 1);
        // Account 2 is the owner's remaining one, and the answer is 403, not 404: the role is what
        // is refused.
        QCOMPARE(post(u"/owner/connections/2/sync"_s, {}, dana()).status, 403);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it, or its
// meta-object code would be missing at link time.
NUVELA_TEST_GUILESS_MAIN(TstFinanceDocumentRoutes)
#include "tst_finance_document_routes.moc"
