// The demo seed and the uploaded files over HTTP: the second daycare's
// people and their layouts without drawer nodes, seed records dated for the
// day the backend starts (and moved on at a later start), uploads taken by
// their whole content, and files served back under the backend's own base
// to the callers who may see them, as the type they are.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDate>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::kSeedPeretzPhone;
using nuvela::test::LocalBackend;
using nuvela::test::samplePng;

namespace {

// The owner and a staff member of daycare 2. They serve as the outsiders when files of daycare 1
// are asked for.
const QString kNorthOwnerPhone = u"0505678901"_s;
const QString kNorthStaffPhone = u"0506789012"_s;
const QString kDanaPhone = u"0503456789"_s;
// Another employee of daycare 1, a manager, who is refused both the owner's photo route and a
// colleague's document.
const QString kRonitPhone = u"0502345678"_s;
// The seed's document of דנה (staff member 2 of daycare 1).
const QString kDanaDocument = u"/files/1/employee_2_3f9a41c07d52.pdf"_s;

// The local date moved by whole days, in ISO form: on 2026-03-01 day(-1) is "2026-02-28". Negative
// offsets lie in the past.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Signs in anew on each call, so a test can act as several people side by side. A refused sign-in
// gives an empty string, not a failure of its own.
QString tokenOf(LocalBackend &backend, const QString &phone, const QString &type)
{
    return backend.signIn(phone, type).value(u"token"_s).toString();
}

// A multipart form with one file part named `field`.
QByteArray fileForm(const QByteArray &field, const QByteArray &data)
{
    // The file name climbs directories and claims a .png, and the declared type says nothing about
    // the content. A backend that relied on either would store or serve the file wrongly, which
    // the tests on names and types below would show.
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + field
        + "\"; filename=\"../../me.png\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n"
        + data + "\r\n--XyZ--\r\n";
}

QByteArray photoForm(const QByteArray &data)
{
    return fileForm("photo", data);
}

// The path defaults to the staff photo route; the callers for parents, owners, logos and documents
// pass their own. The form's field name has to suit the route, as the logo route takes "logo" and
// not "photo".
BackendReply upload(LocalBackend &backend, const QByteArray &form, const QString &token,
                    const QString &path = u"/employee/profile/photo"_s)
{
    return nuvela::test::postForm(backend, path, form, token);
}

// Gives the same bytes on each call, so a test can compare what is served with a fresh copy.
QByteArray png()
{
    return nuvela::test::samplePng();
}

// Looks the event up by its id and so doesn't depend on the order of the list. An event that is
// missing gives an empty string, which equals no day().
QString eventDate(const BackendReply &events, int id)
{
    for (const QJsonValue &event : events.json().value(u"events"_s).toArray()) {
        if (event.toObject().value(u"id"_s).toInt() == id)
            return event.toObject().value(u"event_date"_s).toString();
    }
    return {};
}

} // namespace

// One backend process serves all the tests and is put back to the seed before each of them, so a
// test may change records freely. Only aLaterStartMovesTheSeedDay() starts backends of its own,
// because it needs two starts on one data file.
class TestSeedAndFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;

private Q_SLOTS:
    // Starts the shared backend once. If it isn't running, QtTest skips the tests, and the message
    // carries the backend's own error.
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    // QtTest calls this before each test function and again before each data row, so rows don't
    // see each other's uploads. The arrow matters: this is the backend's reset(), which restores
    // the data.
    void init() { QVERIFY(backend->reset()); }
    // With the dot it is the pointer's reset(), which destroys the backend.
    void cleanupTestCase() { backend.reset(); }

    // Daycare 2's own layouts have a strip but no drawer nodes, so its homes
    // show the fixed drawers; daycare 1 keeps the default with drawer nodes.
    void layoutsByDaycare_data()
    {
        // The column names and types have to match the QFETCH lines of the test function exactly,
        // or QtTest aborts the fetch.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<bool>("hasDrawer");
        QTest::newRow("north owner") << kNorthOwnerPhone << u"owner"_s << u"/owner/ui-layout"_s << u"owner_drawer"_s
                                     << u"owner_bottom_nav_strip"_s << false;
        QTest::newRow("north staff") << kNorthStaffPhone << u"employee"_s << u"/employee/ui-layout"_s
                                     << u"employee_drawer"_s << u"employee_bottom_nav_strip"_s << false;
        // Daycare 1 asks the same routes as daycare 2 above, so only the daycare can account for
        // the different drawer.
        QTest::newRow("demo owner") << kSeedOwnerPhone << u"owner"_s << u"/owner/ui-layout"_s << u"owner_drawer"_s
                                    << u"owner_bottom_nav_strip"_s << true;
        QTest::newRow("demo staff") << kDanaPhone << u"employee"_s << u"/employee/ui-layout"_s << u"employee_drawer"_s
                                    << u"employee_bottom_nav_strip"_s << true;
    }
    void layoutsByDaycare()
    {
        QFETCH(QString, phone);
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, drawer);
        QFETCH(QString, strip);
        QFETCH(bool, hasDrawer);
        const QJsonObject session = backend->signIn(phone, type);
        const QString token = session.value(u"token"_s).toString();
        QVERIFY(!token.isEmpty());
        // hasDrawer also tells the daycares apart: the rows with true belong to daycare 1, those
        // with false to daycare 2. A new row has to keep to this or the name compared is the wrong
        // one.
        QCOMPARE(session.value(u"daycare_name"_s).toString(), hasDrawer ? u"גן נובלה הדגמה"_s : u"גן נובלה צפון"_s);
        // Each missing level reads as an empty object, so a failed reply ends as no surfaces at
        // all. The drawer check would then pass for daycare 2, and it is the strip check below
        // that catches it.
        const QJsonObject surfaces = backend->send("GET", path, {}, token)
                                         .json()
                                         .value(u"effective"_s)
                                         .toObject()
                                         .value(u"surfaces"_s)
                                         .toObject();
        QCOMPARE(surfaces.contains(drawer), hasDrawer);
        QVERIFY(!surfaces.value(strip).toObject().value(u"nodes"_s).toArray().isEmpty());
    }

    // The parent layout: daycare 1 has none of its own (the default, without
    // drawer nodes), daycare 2 stores drawer nodes; the catalogue comes with
    // both. Parents only.
    void parentLayoutByDaycare()
    {
        // This parent belongs to both daycares, which the switch further down depends on.
        const QString parent = tokenOf(*backend, u"0541000001"_s, u"parent"_s);
        const QJsonObject atDemo = backend->send("GET", u"/parent/ui-layout"_s, {}, parent).json();
        // Comes before the check that no drawer is there, since an error reply has no drawer
        // either.
        QCOMPARE(atDemo.value(u"success"_s), QJsonValue(true));
        QVERIFY(!atDemo.value(u"effective"_s).toObject().value(u"surfaces"_s).toObject().contains(u"parent_drawer"_s));
        const QJsonObject modules = atDemo.value(u"catalog"_s).toObject().value(u"modules"_s).toObject();
        QCOMPARE(modules.value(u"attendance"_s).toObject().value(u"label_he"_s).toString(), u"נוכחות"_s);

        // The switch applies to the session behind the token: the same token is used for the next
        // request and gets the layout of daycare 2.
        QCOMPARE(backend->send("POST", u"/auth/switch-daycare"_s, QJsonObject{{u"daycare_id"_s, 2}}, parent).status,
                 200);
        const QJsonArray nodes = backend->send("GET", u"/parent/ui-layout"_s, {}, parent)
                                     .json()
                                     .value(u"effective"_s)
                                     .toObject()
                                     .value(u"surfaces"_s)
                                     .toObject()
                                     .value(u"parent_drawer"_s)
                                     .toObject()
                                     .value(u"nodes"_s)
                                     .toArray();
        QStringList kinds;
        bool hidden = false;
        for (const QJsonValue &node : nodes) {
            kinds.append(node.toObject().value(u"node_type"_s).toString());
            // Only a stored false counts. A node without "visible" gives an undefined value, which
            // is not equal to false.
            hidden = hidden || node.toObject().value(u"visible"_s) == QJsonValue(false);
        }
        // The three kinds show that the nodes reach the client with their types, and the hidden
        // one that it is sent with its flag rather than left out.
        QVERIFY(kinds.contains(u"heading"_s) && kinds.contains(u"divider"_s) && kinds.contains(u"logout"_s));
        QVERIFY(hidden);

        const QString owner = tokenOf(*backend, kSeedOwnerPhone, u"owner"_s);
        // The owner's token is valid, so the answer is 403 and not 401; the upload below is
        // refused alike although its picture is a good one.
        QCOMPARE(backend->send("GET", u"/parent/ui-layout"_s, {}, owner).status, 403);
        QCOMPARE(upload(*backend, photoForm(png()), owner, u"/parent/profile/photo"_s).status, 403);
    }

    // A parent's photo is checked like a staff member's and written to the
    // parent's own record.
    void parentPhotoGoesToTheParentsRecord()
    {
        const QString parent = tokenOf(*backend, kSeedPeretzPhone, u"parent"_s);
        // The text is sent under the right field name, so the refusal is about the content:
        // invalid_image, not a missing parameter.
        const BackendReply refused = upload(*backend, photoForm("just text"), parent, u"/parent/profile/photo"_s);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"invalid_image"_s);
        const BackendReply uploaded = upload(*backend, photoForm(png()), parent, u"/parent/profile/photo"_s);
        QCOMPARE(uploaded.status, 200);
        const QString url = uploaded.json().value(u"profile_photo_url"_s).toString();
        QVERIFY2(url.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(url));
        // The stored name starts with the kind of person and the record's id, here parent 2, and
        // not with anything the sender chose.
        QVERIFY(url.contains(u"/parent_2_"_s));
        // Asked for in a separate request, so the address must have been saved with the parent and
        // not just returned by the upload.
        QCOMPARE(backend->send("GET", u"/app/session-refresh"_s, {}, parent)
                     .json()
                     .value(u"parent"_s)
                     .toObject()
                     .value(u"profile_photo_url"_s)
                     .toString(),
                 url);
    }

    void seedRecordsCarryTheDayTheBackendStarted()
    {
        const QString owner = tokenOf(*backend, kSeedOwnerPhone, u"owner"_s);
        const BackendReply events = backend->send("GET", u"/owner/events"_s, {}, owner);
        // The seed sets event 4 on the day it is loaded and event 1 on the day after.
        // aLaterStartMovesTheSeedDay() builds on the same two offsets.
        QCOMPARE(eventDate(events, 4), day(0));
        QCOMPARE(eventDate(events, 1), day(1));

        const QJsonArray marks =
            backend->send("GET", u"/attendance?date="_s + day(0), {}, owner).json().value(u"attendance"_s).toArray();
        // Guards the loop below, which would pass without checking anything on an empty list.
        QVERIFY2(marks.size() >= 4, qPrintable(QString::number(marks.size())));
        for (const QJsonValue &mark : marks)
            QVERIFY(mark.toObject().value(u"check_in_time"_s).toString().startsWith(day(0)));

        // History entries are dated back from the seed day: the first in the list was sent the day
        // before it, at a fixed hour.
        const QJsonArray sent = backend->send("GET", u"/owner/notifications/history"_s, {}, owner)
                                    .json()
                                    .value(u"notifications"_s)
                                    .toArray();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().toObject().value(u"sent_at"_s).toString(), day(-1) + u" 08:00:00"_s);
    }

    // A data file loaded on an earlier day moves its untouched seed records
    // to today at the next start; a record changed since keeps its day.
    void aLaterStartMovesTheSeedDay()
    {
        // Declared before both backends and so destroyed after them; the directory with the data
        // file has to outlive each process that uses it.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"backend.sqlite"_s);
        {
            // The inner scope ends the first backend before the second one opens the same file, as
            // in a real restart.
            LocalBackend first(LocalBackend::Options{.demoOtp = u"123456"_s, .dataFile = file});
            QVERIFY2(first.isRunning(), qPrintable(first.errorString()));
            // Load the seed as it was loaded yesterday.
            QVERIFY(first.advanceClock(-24 * 3600));
            // The order counts. The clock goes back by 24 * 3600 = 86400 seconds, one day, and
            // only then does reset() load the seed, so its records are dated from yesterday.
            QVERIFY(first.reset());
            const QString owner = tokenOf(first, kSeedOwnerPhone, u"owner"_s);
            // Confirms the starting point: event 4, on the seed day itself, now lies on yesterday.
            // Without this the check after the restart could pass although nothing had moved.
            QCOMPARE(eventDate(first.send("GET", u"/owner/events"_s, {}, owner), 4), day(-1));
            // Only the title changes, yet that makes event 1 a changed record, whose date the next
            // start must leave alone.
            QCOMPARE(
                first.send("PUT", u"/owner/events/1"_s, QJsonObject{{u"title"_s, u"מסיבה שהוזזה"_s}}, owner).status,
                200);
        }
        // A new process runs on the real clock, so for it the seed in the file is one day old.
        LocalBackend second(LocalBackend::Options{.demoOtp = u"123456"_s, .dataFile = file});
        QVERIFY2(second.isRunning(), qPrintable(second.errorString()));
        const QString owner = tokenOf(second, kSeedOwnerPhone, u"owner"_s);
        const BackendReply events = second.send("GET", u"/owner/events"_s, {}, owner);
        // Untouched, so it moves from day(-1) to day(0).
        QCOMPARE(eventDate(events, 4), day(0));
        // An event well ahead of the seed day keeps its distance from it; setting every date to
        // today would fail here.
        QCOMPARE(eventDate(events, 2), day(22));
        QCOMPARE(eventDate(events, 1), day(0)); // changed yesterday: still yesterday's "tomorrow"
    }

    void uploadsAreRefusedUnlessAPicture_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Nothing but the closing boundary, so the form has no parts at all.
        QTest::newRow("no file part") << QByteArray("--XyZ--\r\n") << 400 << u"rest_missing_callback_param"_s;
        // A part with the right name but no bytes counts as no file: the code is that of a missing
        // parameter, not invalid_image.
        QTest::newRow("empty file") << photoForm({}) << 400 << u"rest_missing_callback_param"_s;
        QTest::newRow("not a picture") << photoForm("just text") << 400 << u"invalid_image"_s;
        // 5 * 1024 * 1024 = 5242880 filler bytes behind a real picture put the file over the limit
        // by the size of that picture. It starts as a good PNG, and the answer has to name the
        // size and not the content.
        QTest::newRow("above 5 MB") << photoForm(png() + QByteArray(5 * 1024 * 1024, 'x')) << 413
                                    << u"file_too_large"_s;
    }
    void uploadsAreRefusedUnlessAPicture()
    {
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Sent by a staff member who may use this route, so the form alone decides the outcome.
        const BackendReply reply = upload(*backend, form, tokenOf(*backend, kDanaPhone, u"employee"_s));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    }

    // The picture is the part whose own name parameter is "photo", wherever
    // the form has it: not a file name, not another parameter ending in
    // "name", and found behind other parts and headers that are no UTF-8.
    void thePictureIsThePartNamedPhoto_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("its name") << QByteArray("Content-Disposition: form-data; name=\"photo\"") << 200;
        // A tab is white space between parameters just as a blank is.
        QTest::newRow("after a tab") << QByteArray("Content-Disposition: form-data;\tname=\"photo\"") << 200;
        // C3 opens a two-byte UTF-8 sequence that FF can't complete, and FE never occurs in UTF-8.
        // The header with them stands before the one that matters, in the same part, so the name
        // must still be found behind them.
        QTest::newRow("behind bytes that are no UTF-8")
            << QByteArray("X-Note: \xC3\xFF\xFE\r\nContent-Disposition: form-data; name=\"photo\"") << 200;
        // "xname" ends in "name", so a plain text search would find the picture here. The part's
        // real name is "other".
        QTest::newRow("in another parameter")
            << QByteArray("Content-Disposition: form-data; xname=\"photo\"; name=\"other\"") << 400;
        // filename="photo" contains name="photo" letter for letter, so the parameter name has to
        // be matched from its start.
        QTest::newRow("as its file name only")
            << QByteArray("Content-Disposition: form-data; filename=\"photo\"") << 400;
        // The value has to match to its end: "photos" only begins with "photo".
        QTest::newRow("another name") << QByteArray("Content-Disposition: form-data; name=\"photos\"") << 400;
    }
    void thePictureIsThePartNamedPhoto()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        // A text field goes first, so the picture is the second part in each row and taking the
        // first part would fail. The row's headers are put in unchanged, and the content is a
        // valid PNG throughout.
        const QByteArray form = "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n--XyZ\r\n"
            + headers + "\r\n\r\n" + png() + "\r\n--XyZ--\r\n";
        const BackendReply reply = upload(*backend, form, tokenOf(*backend, kDanaPhone, u"employee"_s));
        QCOMPARE(reply.status, status);
        // With a valid picture in each row, a refusal must say that the parameter is missing;
        // invalid_image would mean that the wrong part had been taken.
        if (status == 400)
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"rest_missing_callback_param"_s);
    }

    // The audit's reproduction and its kin: a file that only begins like a
    // picture or a PDF is none, whichever route takes it; a file that is
    // one is taken.
    void uploadsAreReadWhole_data()
    {
        using namespace nuvela::test;
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        // What a browser would run if it took the served file for a web page.
        const QByteArray page = "<html><script>alert(document.domain)</script></html>";
        const QString photo = u"/employee/profile/photo"_s;
        const QString document = u"/owner/employees/2/documents"_s;
        // Puts the text field document_type in front of the file part. Its line break at the end
        // lets the boundary that fileForm() starts with stand on a line of its own. The return
        // type is spelled out so that the lambda gives a finished QByteArray even where Qt builds
        // such sums lazily.
        const auto documentForm = [](const QByteArray &data) -> QByteArray {
            return "--XyZ\r\nContent-Disposition: form-data; name=\"document_type\"\r\n\r\nother\r\n"
                + fileForm("file", data);
        };
        // Eight bytes are the whole PNG signature, so a check of the signature alone would accept
        // this file.
        QTest::newRow("PNG signature, then a page") << photo << photoForm(samplePng().left(8) + page) << 400;
        // Four bytes take in the start-of-image marker, FF D8, and the marker that follows it.
        QTest::newRow("JPEG signature, then a page") << photo << photoForm(sampleJpeg().left(4) + page) << 400;
        QTest::newRow("GIF signature, then a page") << photo << photoForm("GIF89a" + page) << 400;
        // Sixteen bytes cover "RIFF", the size, "WEBP" and the name of the first chunk, four bytes
        // each. The page stands where the chunk's size and data belong.
        QTest::newRow("WEBP head, then a page") << photo << photoForm(sampleWebp().left(16) + page) << 400;
        // The closing IEND chunk of a PNG takes 12 bytes, so cutting 20 removes it and 8 bytes of
        // what comes before. Everything up to there is a real picture.
        QTest::newRow("PNG cut short") << photo << photoForm(samplePng().chopped(20)) << 400;
        QTest::newRow("PDF head, then a page") << document << documentForm("%PDF-1.4\n" + page) << 400;
        // The document route takes more kinds than the photo routes, so a false picture is tried
        // there as well.
        QTest::newRow("PNG as a document, then a page") << document << documentForm(samplePng().left(8) + page) << 400;
        // From here on the rows are whole files of each kind, to show that the strict reading
        // doesn't turn good ones away.
        QTest::newRow("a PNG") << photo << photoForm(samplePng()) << 200;
        QTest::newRow("a JPEG") << photo << photoForm(sampleJpeg()) << 200;
        QTest::newRow("a GIF") << photo << photoForm(sampleGif()) << 200;
        QTest::newRow("a WEBP") << photo << photoForm(sampleWebp()) << 200;
        // A document is added as a record of its own and answered with 201; a photo sets a field
        // of an existing record and gets 200.
        QTest::newRow("a PDF document") << document << documentForm(samplePdf()) << 201;
    }
    void uploadsAreReadWhole()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        // The caller follows from the path: the owner for routes under /owner/, the staff member
        // for the photo route. The same token fetches the file afterwards.
        const QString bearer = path.startsWith(u"/owner/"_s) ? tokenOf(*backend, kSeedOwnerPhone, u"owner"_s)
                                                             : tokenOf(*backend, kDanaPhone, u"employee"_s);
        const BackendReply reply = upload(*backend, form, bearer, path);
        QCOMPARE(reply.status, status);
        if (status >= 400) {
            // A refusal has to carry a text for the user, whatever it says.
            QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
            return;
        }
        // Served back as the kind it is, never to be sniffed as another.
        QString address = reply.json().value(u"profile_photo_url"_s).toString();
        if (address.isEmpty())
            address = reply.json().value(u"document"_s)[u"file_url"_s].toString();
        // Cuts the namespace off, as send() is given paths below it:
        // "/wp-json/nuvela/v1/files/1/x.png" becomes "/files/1/x.png".
        const QString served = QUrl(address).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        const BackendReply file = backend->send("GET", served, {}, bearer);
        QCOMPARE(file.status, 200);
        QCOMPARE(file.header("x-content-type-options"), QByteArray("nosniff"));
    }

    // A staff photo comes back at an absolute address under the backend's
    // base, to the people of its daycare and to nobody else.
    void uploadedPhotoIsServedWithinItsDaycare()
    {
        const QString dana = tokenOf(*backend, kDanaPhone, u"employee"_s);
        const BackendReply uploaded = upload(*backend, photoForm(png()), dana);
        QCOMPARE(uploaded.status, 200);
        const QString url = uploaded.json().value(u"profile_photo_url"_s).toString();
        QVERIFY2(url.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(url));
        QVERIFY(!url.contains(u"me.png"_s)); // never the sender's file name
        // The address has to be in the staff member's own data too, letter for letter as the
        // upload returned it.
        QCOMPARE(backend->send("GET", u"/employee/my-data"_s, {}, dana)
                     .json()
                     .value(u"personal_info"_s)
                     .toObject()
                     .value(u"profile_photo_url"_s)
                     .toString(),
                 url);

        const QString path = QUrl(url).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        // A parent of the same daycare, neither the sender nor staff, may fetch the picture.
        const BackendReply picture = backend->send("GET", path, {}, tokenOf(*backend, kSeedPeretzPhone, u"parent"_s));
        QCOMPARE(picture.status, 200);
        // Byte for byte what was sent, so the picture is neither re-encoded nor cut.
        QCOMPARE(picture.body, png());
        // The form declared application/octet-stream, so this type must come from the content.
        QCOMPARE(picture.header("content-type"), QByteArray("image/png"));
        QCOMPARE(picture.header("x-content-type-options"), QByteArray("nosniff"));
        // The picture is only for signed-in people, so no cache may keep a copy that outlasts the
        // session.
        QVERIFY(picture.header("cache-control").contains("no-store"));

        // Three ways to miss: without a token the answer is 401. An owner of another daycare gets
        // 404, the same as for a file that doesn't exist, and so doesn't learn that it does.
        QCOMPARE(backend->send("GET", path).status, 401);
        QCOMPARE(backend->send("GET", path, {}, tokenOf(*backend, kNorthOwnerPhone, u"owner"_s)).status, 404);
        // chopped(4) takes off ".png", so only the ending is wrong. The sender may see the real
        // file, which leaves the name as the reason for the 404.
        QCOMPARE(backend->send("GET", path.chopped(4) + u".jpg"_s, {}, dana).status, 404);
    }

    // The owner's drawer pictures: the photo goes to the owner's record and
    // the logo to the daycare's, and both come back with the next session
    // refresh; the logo is served to the daycare's people.
    void ownerPhotoAndDaycareLogo()
    {
        const QString owner = tokenOf(*backend, kSeedOwnerPhone, u"owner"_s);
        const BackendReply photo = upload(*backend, photoForm(png()), owner, u"/owner/profile/photo"_s);
        QCOMPARE(photo.status, 200);
        const QString photoUrl = photo.json().value(u"profile_photo_url"_s).toString();
        QVERIFY2(photoUrl.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(photoUrl));
        // Named after owner 1, while the logo below is named after daycare 1: the two uploads
        // belong to different records.
        QVERIFY(photoUrl.contains(u"/owner_1_"_s));

        // A JPEG here and a PNG for the photo, so that a mix-up of the two would show in the
        // ending, the type and the bytes.
        const QByteArray jpeg = nuvela::test::sampleJpeg();
        const BackendReply logo = upload(*backend, fileForm("logo", jpeg), owner, u"/owner/daycare/logo"_s);
        QCOMPARE(logo.status, 200);
        const QString logoUrl = logo.json().value(u"logo_url"_s).toString();
        QVERIFY2(logoUrl.startsWith(backend->apiUrl() + u"/files/"_s), qPrintable(logoUrl));
        // The ending follows the content: the form calls the file "me.png", yet it is stored as
        // .jpg.
        QVERIFY(logoUrl.contains(u"/daycare_1_"_s) && logoUrl.endsWith(u".jpg"_s));
        QCOMPARE(logo.json().value(u"wpsl_featured_image_updated"_s), QJsonValue(false));

        // A single refresh has to bring both addresses, the photo inside "owner" and the logo at
        // the top level.
        const QJsonObject refresh = backend->send("GET", u"/app/session-refresh"_s, {}, owner).json();
        QCOMPARE(refresh.value(u"owner"_s).toObject().value(u"profile_photo_url"_s).toString(), photoUrl);
        QCOMPARE(refresh.value(u"daycare_logo_url"_s).toString(), logoUrl);
        QCOMPARE(backend->send("GET", u"/owner/settings"_s, {}, owner).json().value(u"logo_url"_s).toString(), logoUrl);
        // Signed in after the upload, so that the new session itself must carry the new logo, for
        // a staff member as well as for the owner.
        const QJsonObject signIn = backend->signIn(kDanaPhone, u"employee"_s);
        QCOMPARE(signIn.value(u"daycare_logo_url"_s).toString(), logoUrl);

        const QString path = QUrl(logoUrl).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        const BackendReply served = backend->send("GET", path, {}, tokenOf(*backend, kSeedPeretzPhone, u"parent"_s));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, jpeg);
        QCOMPARE(served.header("content-type"), QByteArray("image/jpeg"));
        // The other daycare keeps its own logo.
        QVERIFY(backend->send("GET", u"/app/session-refresh"_s, {}, tokenOf(*backend, kNorthOwnerPhone, u"owner"_s))
                    .json()
                    .value(u"daycare_logo_url"_s)
                    .toString()
                != logoUrl);
    }

    void ownerPicturesRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QString photo = u"/owner/profile/photo"_s;
        const QString logo = u"/owner/daycare/logo"_s;
        // The rows refused for the person's role send a good picture in the right field, so that
        // nothing but the role can be the reason.
        QTest::newRow("photo by a manager")
            << photo << kRonitPhone << u"employee"_s << photoForm(png()) << 403 << u"rest_forbidden"_s;
        QTest::newRow("logo by a staff member")
            << logo << kDanaPhone << u"employee"_s << fileForm("logo", png()) << 403 << u"rest_forbidden"_s;
        QTest::newRow("logo by a parent")
            << logo << kSeedPeretzPhone << u"parent"_s << fileForm("logo", png()) << 403 << u"rest_forbidden"_s;
        QTest::newRow("photo not a picture")
            << photo << kSeedOwnerPhone << u"owner"_s << photoForm("just text") << 400 << u"invalid_image"_s;
        // The head of a PDF, which is a kind the document route takes but no picture route does.
        QTest::newRow("logo not a picture")
            << logo << kSeedOwnerPhone << u"owner"_s << fileForm("logo", "%PDF-1.4") << 400 << u"invalid_image"_s;
        // The picture is good and the sender may set the logo, but the part is called "photo".
        // Each route looks only for its own field.
        QTest::newRow("logo in the photo field")
            << logo << kSeedOwnerPhone << u"owner"_s << photoForm(png()) << 400 << u"rest_missing_callback_param"_s;
    }
    void ownerPicturesRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, phone);
        QFETCH(QString, type);
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Always the owner's session, whoever uploads in the row, so the logo is read the same way
        // before and after.
        const QString owner = tokenOf(*backend, kSeedOwnerPhone, u"owner"_s);
        const QString before =
            backend->send("GET", u"/app/session-refresh"_s, {}, owner).json().value(u"daycare_logo_url"_s).toString();
        const BackendReply reply = upload(*backend, form, tokenOf(*backend, phone, type), path);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        // A refused upload must leave the daycare's logo as it was; a backend that stored first
        // and checked later would fail here.
        QCOMPARE(
            backend->send("GET", u"/app/session-refresh"_s, {}, owner).json().value(u"daycare_logo_url"_s).toString(),
            before);
    }

    // An administrator acting for a daycare replaces its logo; without
    // acting, the owner's routes stay closed.
    void supportActingForTheDaycareReplacesItsLogo()
    {
        // The admin's token stays the same throughout. Only the request to act for daycare 2 lies
        // between the refusal and the success, so it must be what opens the route.
        const QString admin = tokenOf(*backend, u"0509876543"_s, u"support_admin"_s);
        QCOMPARE(upload(*backend, fileForm("logo", png()), admin, u"/owner/daycare/logo"_s).status, 403);
        QCOMPARE(backend
                     ->send("POST", u"/admin/support/assume-daycare"_s,
                            QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        const BackendReply logo = upload(*backend, fileForm("logo", png()), admin, u"/owner/daycare/logo"_s);
        QCOMPARE(logo.status, 200);
        // The logo goes to the daycare acted for, number 2, and its owner sees it on the next
        // refresh.
        QVERIFY(logo.json().value(u"logo_url"_s).toString().contains(u"/daycare_2_"_s));
        QCOMPARE(backend->send("GET", u"/app/session-refresh"_s, {}, tokenOf(*backend, kNorthOwnerPhone, u"owner"_s))
                     .json()
                     .value(u"daycare_logo_url"_s)
                     .toString(),
                 logo.json().value(u"logo_url"_s).toString());
        // Acting for the daycare opens the owner's photo route as well as the logo's.
        QCOMPARE(upload(*backend, photoForm(png()), admin, u"/owner/profile/photo"_s).status, 200);
    }

    void documentsOnlyToTheOwnerAndTheirPerson_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("the staff member") << kDanaPhone << u"employee"_s << 200;
        QTest::newRow("the owner") << kSeedOwnerPhone << u"owner"_s << 200;
        // Within the daycare a caller without the right gets 403. From the other daycare the same
        // file gives 404, as if it weren't there.
        QTest::newRow("a parent") << kSeedPeretzPhone << u"parent"_s << 403;
        QTest::newRow("another staff member") << kRonitPhone << u"employee"_s << 403;
        QTest::newRow("the other daycare's owner") << kNorthOwnerPhone << u"owner"_s << 404;
    }
    void documentsOnlyToTheOwnerAndTheirPerson()
    {
        QFETCH(QString, phone);
        QFETCH(QString, type);
        QFETCH(int, status);
        const BackendReply reply = backend->send("GET", kDanaDocument, {}, tokenOf(*backend, phone, type));
        QCOMPARE(reply.status, status);
        // Only a granted request has the document as its body; a refusal is checked by its status
        // alone.
        if (status == 200) {
            QCOMPARE(reply.header("content-type"), QByteArray("application/pdf"));
            QVERIFY(reply.body.startsWith("%PDF-"));
        }
    }

    void supportActingForTheDaycareSeesItsDocuments()
    {
        const QString admin = tokenOf(*backend, u"0509876543"_s, u"support_admin"_s);
        // The same request before and after acting for daycare 1, with the same token: 403 first,
        // 200 afterwards.
        QCOMPARE(backend->send("GET", kDanaDocument, {}, admin).status, 403);
        QCOMPARE(backend
                     ->send("POST", u"/admin/support/assume-daycare"_s,
                            QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        QCOMPARE(backend->send("GET", kDanaDocument, {}, admin).status, 200);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestSeedAndFiles)
#include "tst_seed_and_files.moc"
