// A child's records over HTTP: its parents and a parent's photo, health
// declarations, documents, the milestones of staff and parents and the
// owner's development record, and who may call them for which daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;
using nuvela::test::samplePng;

namespace {

// The seed's child with two parents (the father with a photo) and records of every kind.
constexpr qint64 kChild = 6;

// Builds a multipart/form-data body by hand: one part for each text, then the file part, then the
// closing line. The boundary XyZ is fixed here, so the request's Content-Type header has to name
// the same one. The line breaks must be CRLF, and the empty line between a part's headers and its
// value may not be dropped.
QByteArray recordForm(const QList<std::pair<QByteArray, QByteArray>> &texts, const QByteArray &fileField,
                      const QByteArray &data)
{
    QByteArray out;
    for (const auto &[name, value] : texts)
        out += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // An empty field name leaves the file part out, which is how the documents test sends a form
    // without a file. The file name climbs out of its folder on purpose, so the tests can check
    // that it does not turn up in the stored file's URL. The type is image/png whatever the data
    // is.
    if (!fileField.isEmpty())
        out += "--XyZ\r\nContent-Disposition: form-data; name=\"" + fileField
            + "\"; filename=\"../../x.png\"\r\nContent-Type: image/png\r\n\r\n" + data + "\r\n";
    return out + "--XyZ--\r\n";
}

} // namespace

// Almost all requests are about kChild, seen by its owner, its mother, a staff member, a parent of
// another child and the owner of daycare 2. The backend is not reset between tests, so the counts
// build on the seed and on the order of the slots. The staff() defined here hides the fixture's
// helper of the same name.
class TestChildRecordsRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString staff() { return token(u"0503456789"_s, u"employee"_s); } // דנה, without the manager flag
    // The mother of kChild; she may read the child's milestones but not change them.
    QString mother() { return token(u"0541000005"_s, u"parent"_s); }
    // A parent with no tie to kChild, for whom the child has to look as if it did not exist.
    QString otherParent() { return token(u"0541000002"_s, u"parent"_s); }
    // An empty tail gives the child's own record.
    QString path(const QString &tail) const { return u"/owner/children/%1"_s.arg(kChild) + tail; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void ownerRoutesAreTheOwnersOfTheChildsDaycare_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        // Only the method and the route vary; the expected statuses are the same for all rows and
        // are written in the test itself.
        QTest::newRow("parents") << "GET"_ba << path(u"/parents"_s);
        QTest::newRow("declarations") << "GET"_ba << path(u"/health-declarations"_s);
        QTest::newRow("new declaration") << "POST"_ba << path(u"/health-declarations"_s);
        QTest::newRow("documents") << "GET"_ba << path(u"/documents"_s);
        QTest::newRow("development") << "GET"_ba << u"/owner/development/%1"_s.arg(kChild);
        QTest::newRow("development save") << "POST"_ba << u"/owner/development/%1"_s.arg(kChild);
    }
    void ownerRoutesAreTheOwnersOfTheChildsDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        // Sent with every row, the GETs too. The fields are ones the development save needs, so
        // its refusals come from the caller.
        const QJsonObject body{{u"milestone_id"_s, 13000}, {u"status"_s, u"achieved"_s}};
        // Two kinds of refusal: a caller who is not an owner gets 403, while an owner of another
        // daycare gets 404, as if the child were not there.
        QCOMPARE(backend.send(method, route, body, staff()).status, 403);
        QCOMPARE(backend.send(method, route, body, mother()).status, 403);
        QCOMPARE(backend.send(method, route, body, northOwner()).status, 404);
        // The uploads do not depend on the row and are simply repeated with each one. Their forms
        // are complete, and as they are all refused they add nothing to the counts checked later.
        QCOMPARE(upload(u"/owner/parents/13000/photo"_s, recordForm({}, "image", samplePng()), staff()).status, 403);
        QCOMPARE(upload(u"/owner/parents/13000/photo"_s, recordForm({}, "image", samplePng()), northOwner()).status,
                 404);
        QCOMPARE(upload(path(u"/documents"_s), recordForm({{"document_type", "other"}}, "file", samplePng()), staff())
                     .status,
                 403);
    }

    void parentsWithTheirPhotos()
    {
        const BackendReply reply = backend.send("GET", path(u"/parents"_s), {}, owner());
        QCOMPARE(reply.status, 200);
        const QJsonArray parents = reply.json().value(u"parents"_s).toArray();
        QCOMPARE(parents.size(), 2);
        QCOMPARE(parents.at(0)[u"parent_type"].toString(), u"mother"_s);
        // Holds only before the upload further down gives the mother a photo.
        QCOMPARE(parents.at(0)[u"profile_photo_url"].toString(), QString());
        const QString photo = parents.at(1)[u"profile_photo_url"].toString();
        QVERIFY(photo.startsWith(backend.apiUrl() + u"/files/13000/"_s));
        // The child's record lists the same parents with the photo.
        const QJsonObject child = backend.send("GET", path(QString()), {}, owner()).json().value(u"child"_s).toObject();
        // The two replies have to carry exactly the same link, so it may not contain a part that
        // changes with each request.
        QCOMPARE(child.value(u"parents"_s).toArray().at(1)[u"profile_photo_url"].toString(), photo);

        // A new photo of the mother, stored under the backend's own name.
        const BackendReply uploaded =
            upload(u"/owner/parents/5/photo"_s, recordForm({}, "image", samplePng()), owner());
        QCOMPARE(uploaded.status, 200);
        const QString url = uploaded.json().value(u"profile_photo_url"_s).toString();
        QVERIFY(url.startsWith(backend.apiUrl() + u"/files/"_s));
        // The form's file name was ../../x.png; no trace of it may reach the link.
        QVERIFY(!url.contains(u"x.png"_s));
        QVERIFY(uploaded.json().value(u"photo_id"_s).toInteger() > 0);
        // send() takes a path below the API root, so the root is cut off the link's path:
        // /wp-json/nuvela/v1/files/... becomes /files/... . QUrl::path() also leaves out the host.
        const BackendReply served =
            backend.send("GET", QUrl(url).path().mid(QStringLiteral("/wp-json/nuvela/v1").size()), {}, owner());
        QCOMPARE(served.status, 200);
        // These are the first four bytes of a PNG file, so the image itself was served. The escape
        // ends at the P, which is no hex digit.
        QVERIFY(served.body.startsWith("\x89PNG"));
        // The form still claims a .png name and image/png, so the refusal has to come from looking
        // at the data.
        QCOMPARE(upload(u"/owner/parents/5/photo"_s, recordForm({}, "image", "not an image"), owner()).status, 400);
    }

    void healthDeclarations()
    {
        const QJsonArray seeded =
            backend.send("GET", path(u"/health-declarations"_s), {}, owner()).json().value(u"declarations"_s).toArray();
        QCOMPARE(seeded.size(), 2);
        // Newest first. The times are compared as text, which works as long as they share one
        // fixed-width format starting with the year.
        QVERIFY(seeded.at(0)[u"created_at"].toString() > seeded.at(1)[u"created_at"].toString());
        // The temperature has to be a JSON number: the text "37.8" is refused, the number 38.1
        // below is taken.
        QCOMPARE(backend
                     .send("POST", path(u"/health-declarations"_s),
                           QJsonObject{{u"temperature"_s, u"37.8"_s}, {u"symptoms"_s, u"x"_s}}, owner())
                     .status,
                 400);
        const BackendReply added = backend.send(
            "POST", path(u"/health-declarations"_s),
            QJsonObject{{u"symptoms"_s, u"חום"_s}, {u"notes"_s, QString()}, {u"temperature"_s, 38.1}}, owner());
        QCOMPARE(added.status, 201);
        const QJsonArray now =
            backend.send("GET", path(u"/health-declarations"_s), {}, owner()).json().value(u"declarations"_s).toArray();
        // Two from the seed and the one just added; the refused declaration left nothing behind.
        QCOMPARE(now.size(), 3);
        QCOMPARE(now.at(0)[u"temperature"].toDouble(), 38.1);
        // The body names nobody, so the backend fills in the caller.
        QCOMPARE(now.at(0)[u"declared_by"].toString(), u"מיכל לוי"_s);
    }

    void documents()
    {
        const QJsonArray seeded =
            backend.send("GET", path(u"/documents"_s), {}, owner()).json().value(u"documents"_s).toArray();
        QCOMPARE(seeded.size(), 4);
        QCOMPARE(seeded.at(1)[u"type"].toString(), u"id_copy"_s);
        QVERIFY(seeded.at(1)[u"file_url"].toString().startsWith(backend.apiUrl() + u"/files/13001/"_s));
        // The file is fine here and only the document type is unknown.
        QCOMPARE(
            upload(path(u"/documents"_s), recordForm({{"document_type", "passport"}}, "file", samplePng()), owner())
                .status,
            400);
        // Now the type is known and the file is missing.
        QCOMPARE(
            upload(path(u"/documents"_s), recordForm({{"document_type", "photo"}}, QByteArray(), {}), owner()).status,
            400);
        const BackendReply added =
            upload(path(u"/documents"_s), recordForm({{"document_type", "photo"}}, "file", samplePng()), owner());
        QCOMPARE(added.status, 201);
        QVERIFY(!added.json().value(u"file_url"_s).toString().contains(u"x.png"_s));
        const QJsonArray now =
            backend.send("GET", path(u"/documents"_s), {}, owner()).json().value(u"documents"_s).toArray();
        // Four from the seed and one upload; the two refused forms stored nothing.
        QCOMPARE(now.size(), 5);
        // A new document goes to the end of its list, unlike a new health declaration, which comes
        // first.
        QCOMPARE(now.last()[u"type"].toString(), u"photo"_s);
    }

    void milestonesForStaffAndTheChildsParents()
    {
        const QString route = u"/milestones/child/%1"_s.arg(kChild);
        const BackendReply forStaff = backend.send("GET", route, {}, staff());
        QCOMPARE(forStaff.status, 200);
        const QJsonObject stats = forStaff.json().value(u"stats"_s).toObject();
        QCOMPARE(stats.value(u"total"_s).toInt(), 5);
        QCOMPARE(stats.value(u"needs_support"_s).toInt(), 1);
        QCOMPARE(forStaff.json().value(u"categories"_s).toArray().size(), 4);
        // The filter leaves one of the four category groups.
        QCOMPARE(backend.send("GET", route + u"?category=language"_s, {}, owner())
                     .json()
                     .value(u"categories"_s)
                     .toArray()
                     .size(),
                 1);
        QCOMPARE(backend.send("GET", route, {}, mother()).status, 200);
        // A parent of another child does not find it; another daycare neither.
        QCOMPARE(backend.send("GET", route, {}, otherParent()).status, 404);
        QCOMPARE(backend.send("GET", route, {}, northOwner()).status, 404);

        const QJsonObject change{{u"status"_s, u"achieved"_s}};
        // For the mother a change is 403 and not 404: she can see the milestone, so only the right
        // to change it is denied.
        QCOMPARE(backend.send("PUT", route + u"/13002"_s, change, mother()).status, 403);
        QCOMPARE(backend.send("PUT", route + u"/13002"_s, change, northOwner()).status, 404);
        // "done" is none of the statuses the backend knows.
        QCOMPARE(backend.send("PUT", route + u"/13002"_s, QJsonObject{{u"status"_s, u"done"_s}}, staff()).status, 400);
        // A milestone of another child is not this child's.
        QCOMPARE(backend.send("PUT", u"/milestones/child/1/13002"_s, change, staff()).status, 404);
        QCOMPARE(backend.send("PUT", route + u"/13002"_s, change, staff()).status, 200);
        // The figures are worked out from the stored rows, so the milestone just changed is one of
        // the two counted.
        QCOMPARE(backend.send("GET", route, {}, staff()).json().value(u"stats"_s)[u"achieved"].toInt(), 2);
    }

    void developmentRecord()
    {
        const QString route = u"/owner/development/%1"_s.arg(kChild);
        const QJsonArray items = backend.send("GET", route, {}, owner()).json().value(u"milestones"_s).toArray();
        QStringList statuses;
        for (const QJsonValue &item : items)
            statuses.append(item[u"status"].toString());
        QVERIFY(statuses.contains(u"needs_support"_s));
        QVERIFY(statuses.contains(u"not_started"_s));
        QVERIFY(statuses.contains(u"in_progress"_s));
        QVERIFY(statuses.contains(u"achieved"_s));
        QCOMPARE(items.at(0)[u"category"].toString(), u"motor"_s);
        // A status without a milestone_id says nothing about which milestone to change.
        QCOMPARE(backend.send("POST", route, QJsonObject{{u"status"_s, u"achieved"_s}}, owner()).status, 400);
        QCOMPARE(backend
                     .send("POST", route,
                           QJsonObject{{u"milestone_id"_s, 13002},
                                       {u"status"_s, u"needs_support"_s},
                                       {u"notes"_s, u"שיחה עם ההורים"_s}},
                           owner())
                     .status,
                 200);
        const QJsonArray after = backend.send("GET", route, {}, owner()).json().value(u"milestones"_s).toArray();
        // Milestone 13002 is found by its place, the third, so this also relies on the list
        // keeping its order after a save.
        QCOMPARE(after.at(2)[u"notes"].toString(), u"שיחה עם ההורים"_s);
        QCOMPARE(after.at(2)[u"status"].toString(), u"needs_support"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestChildRecordsRoutes)
#include "tst_child_records_routes.moc"
