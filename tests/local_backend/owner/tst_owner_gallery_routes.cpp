// The owner's gallery routes over HTTP: only the daycare's owner (or a
// support administrator acting for it) and only within the daycare; a
// child's photos page by page; uploads kept under the server's own name
// with their face boxes; the settings; sharing a month; manual matching;
// the parents' wrong-tag reports resolved; deletion; the move to the cloud.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// Exercises the gallery from the owner's side: who may call it, reading by child, uploading,
// settings, sharing, matching, corrections and the cloud move. Each test starts from reset data
// and new sign-ins, so the photo and child ids written in the tests are the seed's own. Uploads
// are built by hand as multipart forms: part() writes one field and upload() closes the form and
// posts it. Most tests follow a change with a second read or a repeated request, to show that it
// was kept and does not apply twice.
const QString kNorthOwner = u"0505678901"_s; // the second daycare
const QString kGolan = u"0541000003"_s; // children 3 and 4
const QString kStaff = u"0503456789"_s;

// Serves as the valid picture in the uploads. The upload test also compares the stored file with
// these bytes, so it has to pass the server's check of the content.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

QList<qint64> ids(const QJsonArray &list)
{
    QList<qint64> out;
    for (const QJsonValue &v : list)
        out.append(v.toObject().value(u"id"_s).toInteger());
    return out;
}

// For plain lists of numbers such as child_ids; ids() above is for lists of objects. A value that
// is no array gives an empty list.
QList<qint64> numbers(const QJsonValue &value)
{
    QList<qint64> out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toInteger());
    return out;
}

// Writes one field of a multipart form: the delimiter line, the headers, an empty line, the value.
// The closing delimiter is not included, so parts can be joined with +. With a file name the part
// becomes a file, declared as plain bytes, so the declared type says nothing about it being a
// picture.
QByteArray part(const QByteArray &name, const QByteArray &value, const QByteArray &fileName = {})
{
    QByteArray out = "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!fileName.isEmpty())
        out += "; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream";
    return out + "\r\n\r\n" + value + "\r\n";
}

} // namespace

class TestOwnerGalleryRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject get(const QString &path, const QString &who)
    {
        const BackendReply reply = backend.send("GET", path, {}, who);
        // Anything but 200 becomes an empty object, so a refused read looks like one without
        // photos. Checks on refusals ask backend.send for the status.
        return reply.status == 200 ? reply.json() : QJsonObject();
    }
    BackendReply upload(const QByteArray &form, const QString &who)
    {
        // The closing delimiter ends in two more hyphens and comes once, after the last part. Its
        // boundary must be the one used in part().
        return nuvela::test::postForm(backend, u"/gallery/upload"_s, form + "--XyZ--\r\n", who);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // The kept tokens are cleared together with the data, so that a test does not go on with a
    // sign-in from before the reset.
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // Parents and staff are refused, no token is 401, an acting support
    // administrator passes; another daycare's owner reaches nothing here.
    void onlyTheDaycaresOwner()
    {
        // The ids in the paths are real photos and children of daycare 1 where that matters, so a
        // 403 is not a 404 in disguise.
        const QList<QPair<QByteArray, QString>> routes{
            {"GET", u"/gallery/child/10"_s},          {"DELETE", u"/owner/gallery/18001"_s},
            {"POST", u"/gallery/upload"_s},           {"GET", u"/owner/gallery/settings"_s},
            {"PUT", u"/owner/gallery/settings"_s},    {"POST", u"/owner/gallery/share"_s},
            {"GET", u"/owner/gallery/unmatched"_s},   {"POST", u"/owner/gallery/match"_s},
            {"GET", u"/owner/gallery/corrections"_s}, {"POST", u"/owner/gallery/corrections/1/resolve"_s},
            {"POST", u"/owner/cloud/migrate"_s}};
        const QString parent = token(kGolan, u"parent"_s);
        const QString staff = token(kStaff, u"employee"_s);
        // The requests have no body, although some of these routes need one. Who is asking is thus
        // decided before the content: 403 and 401, not 400.
        for (const auto &[method, path] : routes) {
            QCOMPARE(backend.send(method, path, {}, parent).status, 403);
            QCOMPARE(backend.send(method, path, {}, staff).status, 403);
            QCOMPARE(backend.send(method, path).status, 401);
        }
        const QString north = token(kNorthOwner, u"owner"_s);
        QCOMPARE(backend.send("GET", u"/gallery/child/10"_s, {}, north).status, 403);
        // Also shows that the DELETE requests of the parent and the staff above removed nothing.
        // Unlike a class of another daycare, which is 404, a photo of another daycare answers 403.
        QCOMPARE(backend.send("DELETE", u"/owner/gallery/18001"_s, {}, north).status, 403);
        // Child 14 is the north owner's own, so it is the photo that causes the refusal.
        QCOMPARE(backend
                     .send("POST", u"/owner/gallery/match"_s,
                           QJsonObject{{u"gallery_id"_s, 18001}, {u"child_id"_s, 14}}, north)
                     .status,
                 403);
        QCOMPARE(get(u"/owner/gallery/unmatched"_s, north).value(u"photos"_s).toArray().size(), 0);
        // The second daycare has no cloud storage connected.
        QCOMPARE(backend.send("POST", u"/owner/cloud/migrate"_s, {}, north).json().value(u"code"_s).toString(),
                 u"no_cloud_storage"_s);

        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        // The hour is daycare 1's seeded setting, read through the daycare the administrator has
        // just taken on.
        QCOMPARE(get(u"/owner/gallery/settings"_s, admin).value(u"digest_hour"_s).toInt(), 18);
    }

    // A child's photos of every month, newest first, 30 at a time.
    void childPhotosPageByPage()
    {
        // Two pages of two, the second starting where the first ends, so the child needs at least
        // four photos.
        const QJsonArray first = get(u"/gallery/child/10?limit=2&offset=0"_s, owner()).value(u"photos"_s).toArray();
        const QJsonArray second = get(u"/gallery/child/10?limit=2&offset=2"_s, owner()).value(u"photos"_s).toArray();
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        // Dates written year first sort as text in the order of time. Equal dates are allowed,
        // since several photos may be from one day.
        QVERIFY(first.last().toObject().value(u"photo_date"_s).toString()
                >= second.first().toObject().value(u"photo_date"_s).toString());
        for (const QJsonArray &page : {first, second}) {
            for (const QJsonValue &v : page)
                QVERIFY(numbers(v.toObject().value(u"child_ids"_s)).contains(10));
        }
        QCOMPARE(backend.send("GET", u"/gallery/child/999999"_s, {}, owner()).status, 404);
    }

    // The picture is checked by its bytes and kept under a new name; the
    // boxes go with it; a bad part refuses the whole upload.
    void uploadKeepsThePictureAndItsFaces()
    {
        const QByteArray faces = R"([{"x":10,"y":20,"w":39,"h":40,"confidence":0.85}])";
        // The file name carries a path on purpose. The server must choose its own name, so nothing
        // of this one may appear in the address.
        const BackendReply reply = upload(part("photo", kPng, "../../etc/passwd.png") + part("title", "בוקר")
                                              + part("photo_date", "2026-12-01") + part("faces", faces),
                                          owner());
        QCOMPARE(reply.status, 201);
        const QJsonObject photo = reply.json().value(u"photo"_s).toObject();
        QCOMPARE(photo.value(u"face_count"_s).toInt(), 1);
        // A box only says where a face is, not whose it is, so the photo starts with one face and
        // no match.
        QCOMPARE(photo.value(u"matched_count"_s).toInt(), 0);
        QCOMPARE(photo.value(u"title"_s).toString(), u"בוקר"_s);
        const QString address = photo.value(u"image_url"_s).toString();
        QVERIFY(!address.contains(u"passwd"_s));
        // The address is complete, while backend.send takes a path below the API's version.
        // Cutting at the first "/v1" turns a path like /api/v1/gallery/media/x into
        // /gallery/media/x.
        const QString media = QUrl(address).path().section(u"/v1"_s, 1);
        // Sent without a token: the address alone is enough to load a picture.
        const BackendReply picture = backend.send("GET", media);
        QCOMPARE(picture.status, 200);
        // The stored file is byte for byte the one sent, not encoded again.
        QCOMPARE(picture.body, kPng);
        // The month comes from the photo_date part, not from the day of the upload.
        const QJsonArray december = get(u"/gallery?month=2026-12"_s, owner()).value(u"photos"_s).toArray();
        QVERIFY(ids(december).contains(reply.json().value(u"gallery_id"_s).toInteger()));

        // Each form has one fault and is otherwise complete, so the error code can be tied to it.
        // The first has a picture's file name but no picture's bytes.
        QList<QPair<QByteArray, QByteArray>> bad{
            {part("photo", "not a picture", "a.png") + part("photo_date", "2026-12-01"), "invalid_image"},
            {part("photo", kPng, "a.png") + part("photo_date", "01/12/2026"), "rest_invalid_param"},
            {part("photo", kPng, "a.png") + part("photo_date", "2026-12-01") + part("faces", "[{\"x\":1}]"),
             "invalid_faces"},
            {part("photo_date", "2026-12-01"), "rest_missing_callback_param"}};
        // Each box needs whole-number edges, a positive size and a
        // confidence from 0 to 1; the part is a list of at most 100 boxes.
        QByteArray hundredAndOne = "[";
        // Runs from 0 to 100 and so writes 101 boxes, one more than allowed. The boxes themselves
        // are valid, so only their number can be refused.
        for (int i = 0; i <= 100; ++i)
            hundredAndOne += R"({"x":1,"y":1,"w":1,"h":1,"confidence":1},)";
        // Each box ends with a comma; turning the last one into the bracket closes the list and
        // keeps it valid JSON.
        hundredAndOne.back() = ']';
        // In order: a fractional edge, a width of 0, a confidence just above 1, a confidence sent
        // as text, a single box without its list, and too many boxes.
        for (const QByteArray &faces : {QByteArray(R"([{"x":1.5,"y":0,"w":3,"h":3,"confidence":0.5}])"),
                                        QByteArray(R"([{"x":1,"y":0,"w":0,"h":3,"confidence":0.5}])"),
                                        QByteArray(R"([{"x":1,"y":0,"w":3,"h":3,"confidence":1.01}])"),
                                        QByteArray(R"([{"x":1,"y":0,"w":3,"h":3,"confidence":"0.5"}])"),
                                        QByteArray(R"({"x":1,"y":0,"w":3,"h":3,"confidence":0.5})"), hundredAndOne})
            bad.append({part("photo", kPng, "a.png") + part("photo_date", "2026-12-01") + part("faces", faces),
                        "invalid_faces"});
        for (const auto &[form, code] : bad) {
            const BackendReply refused = upload(form, owner());
            QCOMPARE(refused.status, 400);
            // The code is checked besides the status, since 400 alone would not tell which rule
            // refused the form.
            QCOMPARE(refused.json().value(u"code"_s).toString(), QString::fromLatin1(code));
        }
    }

    void settingsReadAndChange()
    {
        const QJsonObject before = get(u"/owner/gallery/settings"_s, owner());
        QCOMPARE(before.value(u"face_engine"_s).toString(), u"manual"_s);
        QCOMPARE(before.value(u"digest_day"_s).toInt(), 0);
        QCOMPARE(before.value(u"engines"_s).toArray().size(), 3);
        QVERIFY(before.value(u"total_photos"_s).toInt() >= 40);
        QCOMPARE(backend
                     .send("PUT", u"/owner/gallery/settings"_s,
                           QJsonObject{{u"digest_day"_s, 3}, {u"digest_hour"_s, 7}}, owner())
                     .status,
                 200);
        // Sent on its own after the digest. The read below finds both changes, so each request
        // leaves alone what it does not name.
        QCOMPARE(
            backend.send("PUT", u"/owner/gallery/settings"_s, QJsonObject{{u"face_engine"_s, u"on_device"_s}}, owner())
                .status,
            200);
        const QJsonObject after = get(u"/owner/gallery/settings"_s, owner());
        QCOMPARE(after.value(u"digest_day"_s).toInt(), 3);
        QCOMPARE(after.value(u"digest_hour"_s).toInt(), 7);
        QCOMPARE(after.value(u"face_engine"_s).toString(), u"on_device"_s);
        // The digest's day and hour belong together, so an hour alone is refused. Days start at 0,
        // and 7 is past the last one. An unknown engine and an empty change are refused too.
        for (const QJsonObject &body :
             {QJsonObject{{u"digest_hour"_s, 7}}, QJsonObject{{u"digest_day"_s, 7}, {u"digest_hour"_s, 1}},
              QJsonObject{{u"face_engine"_s, u"magic"_s}}, QJsonObject{}})
            QCOMPARE(backend.send("PUT", u"/owner/gallery/settings"_s, body, owner()).status, 400);
    }

    void shareWithTheChildrensParents()
    {
        const BackendReply sent = backend.send("POST", u"/owner/gallery/share"_s,
                                               QJsonObject{{u"child_ids"_s, QJsonArray{3, 4, 6}},
                                                           {u"send_method"_s, u"email"_s},
                                                           {u"photo_date"_s, u"2026-12"_s}},
                                               owner());
        QCOMPARE(sent.status, 200);
        // Counted by parent, not by child: one for children 3 and 4 together and two for child 6
        // make 3. Counting by child and parent would give 4.
        QCOMPARE(sent.json().value(u"sent_count"_s).toInt(), 3); // 3 and 4 share one parent; 6 has two
        QVERIFY(!sent.json().value(u"message"_s).toString().isEmpty());
        // In order: no children, an unknown way of sending, a child of the other daycare, and a
        // month written the wrong way round.
        const QList<QJsonObject> refused{
            {{u"child_ids"_s, QJsonArray{}}, {u"send_method"_s, u"email"_s}},
            {{u"child_ids"_s, QJsonArray{3}}, {u"send_method"_s, u"sms"_s}},
            {{u"child_ids"_s, QJsonArray{14}}, {u"send_method"_s, u"email"_s}}, // the other daycare's
            {{u"child_ids"_s, QJsonArray{3}}, {u"send_method"_s, u"email"_s}, {u"photo_date"_s, u"12-2026"_s}}};
        for (const QJsonObject &body : refused)
            QCOMPARE(backend.send("POST", u"/owner/gallery/share"_s, body, owner()).status, 400);
    }

    // A photo leaves the unmatched list once its faces are all matched.
    void manualMatching()
    {
        const QJsonObject list = get(u"/owner/gallery/unmatched"_s, owner());
        const QJsonArray photos = list.value(u"photos"_s).toArray();
        QVERIFY(ids(photos).contains(18001));
        // The same reply brings the children to choose from.
        QVERIFY(!list.value(u"children"_s).toArray().isEmpty());
        const QJsonObject body{{u"gallery_id"_s, 18001}, {u"child_id"_s, 5}};
        QCOMPARE(backend.send("POST", u"/owner/gallery/match"_s, body, owner()).status, 200);
        // The same child on the same photo a second time is a conflict, not a silent success.
        QCOMPARE(backend.send("POST", u"/owner/gallery/match"_s, body, owner()).status, 409);
        // One match was enough to take the photo off the list, so it had a single face still
        // without a child.
        QVERIFY(!ids(get(u"/owner/gallery/unmatched"_s, owner()).value(u"photos"_s).toArray()).contains(18001));
        // Here the photo is the owner's own and the child is not: a wrong value in the body, 400,
        // where another daycare's photo was 403.
        QCOMPARE(backend
                     .send("POST", u"/owner/gallery/match"_s,
                           QJsonObject{{u"gallery_id"_s, 18002}, {u"child_id"_s, 14}}, owner())
                     .status,
                 400);
    }

    // A parent's report reaches the queue with the names; dismissing takes
    // the tag off, reassigning moves it; a report is resolved once.
    void corrections()
    {
        const QString parent = token(kGolan, u"parent"_s);
        for (const qint64 photo : {9001, 9007}) {
            // The report names the tag it disputes: child 3 on photo 9001 and child 4 on photo
            // 9007, both children of this parent.
            const QJsonObject report{{u"original_child_id"_s, photo == 9001 ? 3 : 4}, {u"reason"_s, u"זה לא הוא"_s}};
            QCOMPARE(backend.send("POST", u"/gallery/%1/report-mismatch"_s.arg(photo), report, parent).status, 201);
        }
        const QJsonArray queue = get(u"/owner/gallery/corrections"_s, owner()).value(u"corrections"_s).toArray();
        QCOMPARE(queue.size(), 2);
        // The settings show the number of open reports, which must agree with the queue.
        QCOMPARE(get(u"/owner/gallery/settings"_s, owner()).value(u"pending_corrections"_s).toInt(), 2);
        QJsonObject first;
        QJsonObject second;
        for (const QJsonValue &v : queue) {
            (v.toObject().value(u"gallery_id"_s).toInteger() == 9001 ? first : second) = v.toObject();
        }
        QCOMPARE(first.value(u"original_child_name"_s).toString(), u"תמר גולן"_s);
        QVERIFY(!first.value(u"reporter_name"_s).toString().isEmpty());
        QVERIFY(first.value(u"photo_url"_s).toString().contains(u"/gallery/media/"_s));

        // A report is resolved by its own id, not by the photo's.
        const QString resolveFirst = u"/owner/gallery/corrections/%1/resolve"_s.arg(first.value(u"id"_s).toInteger());
        QCOMPARE(backend.send("POST", resolveFirst, QJsonObject{{u"action"_s, u"dismiss"_s}}, owner()).status, 200);
        QCOMPARE(backend.send("POST", resolveFirst, QJsonObject{{u"action"_s, u"dismiss"_s}}, owner()).status, 409);
        const QString resolveSecond = u"/owner/gallery/corrections/%1/resolve"_s.arg(second.value(u"id"_s).toInteger());
        // Reassigning needs the child to move the tag to. The refusal must leave the report open,
        // because the complete request that follows has to succeed.
        QCOMPARE(backend.send("POST", resolveSecond, QJsonObject{{u"action"_s, u"reassign"_s}}, owner()).status, 400);
        QCOMPARE(backend
                     .send("POST", resolveSecond,
                           QJsonObject{{u"action"_s, u"reassign"_s}, {u"corrected_child_id"_s, 5}}, owner())
                     .status,
                 200);
        // Resolved reports leave the queue, dismissed and reassigned alike.
        QCOMPARE(get(u"/owner/gallery/corrections"_s, owner()).value(u"corrections"_s).toArray().size(), 0);
        const QJsonArray tagsOfFirst = get(u"/gallery/child/3"_s, owner()).value(u"photos"_s).toArray();
        // Dismissing takes the disputed tag away, so the photo is gone from child 3's photos.
        QVERIFY(!ids(tagsOfFirst).contains(9001));
        // Reassigning must do both halves, add the tag to child 5 and take it from child 4, or the
        // photo would show under both.
        QVERIFY(ids(get(u"/gallery/child/5"_s, owner()).value(u"photos"_s).toArray()).contains(9007));
        QVERIFY(!ids(get(u"/gallery/child/4"_s, owner()).value(u"photos"_s).toArray()).contains(9007));
    }

    void deleteAndMigrate()
    {
        const BackendReply migrate = backend.send("POST", u"/owner/cloud/migrate"_s, {}, owner());
        QCOMPARE(migrate.status, 200);
        // The number of photos still to be moved to the cloud storage.
        QCOMPARE(migrate.json().value(u"queued"_s).toInt(), 4);
        QCOMPARE(backend.send("DELETE", u"/owner/gallery/18007"_s, {}, owner()).status, 200);
        QCOMPARE(backend.send("DELETE", u"/owner/gallery/18007"_s, {}, owner()).status, 404);
        // One fewer than before, so the deleted photo was among the four. The second request
        // counts the remaining photos again and does not answer 0 because they were queued
        // already.
        QCOMPARE(backend.send("POST", u"/owner/cloud/migrate"_s, {}, owner()).json().value(u"queued"_s).toInt(), 3);
    }
};

// Needs the generated meta-object code included after it, as the class with Q_OBJECT is declared
// in this .cpp file.
NUVELA_TEST_GUILESS_MAIN(TestOwnerGalleryRoutes)
#include "tst_owner_gallery_routes.moc"
