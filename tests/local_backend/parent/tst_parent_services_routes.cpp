// The parent's self-service over HTTP: the parent's own details and the
// phone change that ends the session, a child's details and photo, the
// pickup people with their expiry, and the medical clearance with its
// documents, guidance and upload; each for the caller's own record and
// children only.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::dayFromToday;
using nuvela::test::DemoBackendFixture;

namespace {

// The two children play different parts. Child 3 has two pickup people in the seed and needs no
// clearance; child 4 has no pickup people and does need one, so the tests that add a person or
// upload a document use child 4.
const QString kParent = u"0541000003"_s; // רונן גולן, children 3 and 4
const QString kOtherParent = u"0541000002"_s; // אורית פרץ, child 2

// Builds a multipart body by hand, with one file part and an optional notes part. The file name
// carries a path on purpose: the tests check that it does not come back in the stored address. The
// type is image/png whatever the data, so a refusal of "not a picture" cannot come from the
// header.
QByteArray form(const QByteArray &field, const QByteArray &data, const QByteArray &notes = {})
{
    // The empty line (\r\n\r\n) ends the headers of a part, and the \r\n after the data belongs to
    // the next delimiter, not to the file.
    QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"" + field
        + "\"; filename=\"../../note.png\"\r\nContent-Type: image/png\r\n\r\n" + data + "\r\n";
    // Empty notes leave the whole part out instead of sending an empty one.
    if (!notes.isEmpty())
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"notes\"\r\n\r\n" + notes + "\r\n";
    // The two dashes after the boundary close the body; without them a parser would wait for
    // another part.
    return body + "--XyZ--\r\n";
}

QByteArray png()
{
    return nuvela::test::samplePng();
}

} // namespace

// The tests write through one route and then judge the result through another read, such as the
// children list, the pickup list or the clearance documents. A request that must fail usually
// differs from an accepted one in a single field or in the child, so the status has one possible
// cause.
class TestParentServicesRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"parent"_s) { return tokens.token(phone, role); }
    QString parent() { return token(kParent); }
    // Reads the list anew on each call, always as the parent of children 3 and 4, so a test sees
    // what was stored and not what a reply claimed. A reply without authorizations gives an empty
    // array.
    QJsonArray pickups(qint64 child)
    {
        return backend.send("GET", u"/parent/children/%1/pickup"_s.arg(child), {}, parent())
            .json()
            .value(u"authorizations"_s)
            .toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        // Needed above all after the phone test, which moves this parent's account to another
        // number: without the reset, parent() could no longer sign in with kParent.
        QVERIFY(backend.reset());
        // The same test ends a session, so the tokens held from before must go too.
        tokens.clear();
    }

    // Someone else's child is refused, whatever the route.
    void onlyTheParentsOwnChildren_data()
    {
        // The column "who" holds a word and not a token: Qt Test calls this function before
        // init(), which resets the backend and clears the tokens.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("child details") << "PUT"_ba << u"/parent/children/2"_s << u"parent"_s << 403;
        QTest::newRow("pickup list") << "GET"_ba << u"/parent/children/2/pickup"_s << u"parent"_s << 403;
        // The body sent is an empty object, which lacks the identity number that adding a person
        // requires. The 403 in place of a 400 shows that the child is checked before the fields.
        QTest::newRow("pickup add") << "POST"_ba << u"/parent/children/2/pickup"_s << u"parent"_s << 403;
        // Child 4 is the caller's own, so this passes the check of the child and fails on the
        // record, which is not one of child 4's.
        QTest::newRow("another child's record")
            << "DELETE"_ba << u"/parent/children/4/pickup/8000"_s << u"parent"_s << 404;
        QTest::newRow("clearance") << "GET"_ba << u"/children/2/medical-clearance"_s << u"parent"_s << 403;
        // A child that does not exist gives 404, while one that exists in another family gives
        // 403.
        QTest::newRow("no such child") << "GET"_ba << u"/children/999/medical-clearance"_s << u"parent"_s << 404;
        QTest::newRow("staff") << "GET"_ba << u"/parent/profile"_s << u"staff"_s << 403;
    }
    void onlyTheParentsOwnChildren()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        // The word from the row becomes a token only here, after init() has run.
        const QString bearer = who == u"staff"_s ? token(u"0502345678"_s, u"employee"_s) : parent();
        QCOMPARE(backend.send(method, path, method == "GET" ? QJsonValue() : QJsonValue(QJsonObject()), bearer).status,
                 status);
    }

    void profileReadAndSave()
    {
        const QJsonObject read = backend.send("GET", u"/parent/profile"_s, {}, parent()).json();
        QCOMPARE(read.value(u"first_name"_s).toString(), u"רונן"_s);
        QCOMPARE(read.value(u"phone"_s).toString(), kParent);
        const auto saved = backend.send("PUT", u"/parent/profile"_s,
                                        QJsonObject{{u"first_name"_s, u"רונן"_s},
                                                    {u"last_name"_s, u"גולן"_s},
                                                    {u"email"_s, u"ronen@nuvela.example"_s}},
                                        parent());
        QCOMPARE(saved.status, 200);
        // The default of true makes a missing key fail here; a plain toBool() would take it for
        // false.
        QCOMPARE(saved.json().value(u"phone_changed"_s).toBool(true), false);
        // Read back through a new request, since the reply to the save does not prove that the
        // address was stored.
        QCOMPARE(backend.send("GET", u"/parent/profile"_s, {}, parent()).json().value(u"email"_s).toString(),
                 u"ronen@nuvela.example"_s);
        QCOMPARE(backend.send("PUT", u"/parent/profile"_s, QJsonObject{{u"email"_s, u"a@b"_s}}, parent()).status, 400);
        // The same phone written differently is no change.
        QCOMPARE(backend.send("PUT", u"/parent/profile"_s, QJsonObject{{u"phone"_s, u"054-100-0003"_s}}, parent())
                     .json()
                     .value(u"phone_changed"_s)
                     .toBool(),
                 false);
    }
    void aNewPhoneEndsTheSession()
    {
        // Kept in a variable because the same token has to be used before and after the change;
        // that it stops working is the point of the test.
        const QString bearer = parent();
        // The new number takes the code sent to it.
        QCOMPARE(backend.send("PUT", u"/parent/profile"_s, QJsonObject{{u"phone"_s, u"0541000099"_s}}, bearer).status,
                 409);
        // Repeats the refused request with the code added. The same token still passes here, so
        // the 409 neither changed the number nor ended the session.
        const auto changed = backend.send(
            "PUT", u"/parent/profile"_s,
            QJsonObject{{u"phone"_s, u"0541000099"_s}, {u"phone_code"_s, backend.otpFor(u"0541000099"_s)}}, bearer);
        QCOMPARE(changed.json().value(u"phone_changed"_s).toBool(), true);
        // 401 and not 403: the token itself no longer counts, whatever the route.
        QCOMPARE(backend.send("GET", u"/parent/profile"_s, {}, bearer).status, 401);
        // The new number signs in.
        QVERIFY(!backend.signIn(u"0541000099"_s, u"parent"_s).value(u"token"_s).toString().isEmpty());
    }

    void childDetailsAndPhoto()
    {
        // The free text and the list of codes are separate fields, saved side by side. The codes
        // are sent as an array but read back below as a string of JSON text.
        const auto saved = backend.send("PUT", u"/parent/children/4"_s,
                                        QJsonObject{{u"address"_s, u"הגפן 3"_s},
                                                    {u"allergies"_s, u"חלב · ביצים"_s},
                                                    {u"allergies_json"_s, QJsonArray{u"milk"_s, u"eggs"_s}}},
                                        parent());
        QCOMPARE(saved.status, 200);
        // Stays empty if child 4 is not in the list, so the comparisons below then fail on empty
        // strings. The child is found by id, so the order of the list does not matter.
        QJsonObject alon;
        for (const QJsonValue &child :
             backend.send("GET", u"/children"_s, {}, parent()).json().value(u"children"_s).toArray()) {
            if (child.toObject().value(u"id"_s).toInteger() == 4)
                alon = child.toObject();
        }
        QCOMPARE(alon.value(u"address"_s).toString(), u"הגפן 3"_s);
        QCOMPARE(alon.value(u"allergies_json"_s).toString(), u"[\"milk\",\"eggs\"]"_s);
        QCOMPARE(
            backend.send("PUT", u"/parent/children/4"_s, QJsonObject{{u"allergies_json"_s, QJsonArray{3}}}, parent())
                .status,
            400);

        // The form is correct and names an image type, so only the content can lead to this 400.
        QCOMPARE(upload(u"/parent/children/4/photo"_s, form("photo", "not a picture"), parent()).status, 400);
        const auto photo = upload(u"/parent/children/4/photo"_s, form("photo", png()), parent());
        QCOMPARE(photo.status, 200);
        const QString url = photo.json().value(u"profile_photo_url"_s).toString();
        // The address is absolute and lies under the backend's own API, so the client can load it
        // as it stands.
        QVERIFY(url.startsWith(backend.apiUrl()));
        QVERIFY(!url.contains(u"note.png"_s));
        // The picture is the one accepted above, so the refusal is about the child.
        QCOMPARE(upload(u"/parent/children/2/photo"_s, form("photo", png()), parent()).status, 403);
    }

    // Relies on the order of the seed list: the permanent person first, the temporary one second.
    void pickupSeedAndExpiry()
    {
        const QJsonArray list = pickups(3);
        QCOMPARE(list.size(), 2);
        const QJsonObject permanent = list.at(0).toObject();
        QCOMPARE(permanent.value(u"authorization_type"_s).toString(), u"permanent"_s);
        QCOMPARE(permanent.value(u"is_expiring_soon"_s).toBool(true), false);
        // The key must be there and hold null; a missing key would be undefined, for which
        // isNull() is false.
        QVERIFY(permanent.value(u"days_until_expiry"_s).isNull());
        const QJsonObject temporary = list.at(1).toObject();
        QCOMPARE(temporary.value(u"valid_until"_s).toString(), dayFromToday(3));
        QCOMPARE(temporary.value(u"days_until_expiry"_s).toInteger(), 3);
        // Three days ahead counts as soon, while the ten days in the next test do not, so the
        // limit lies somewhere between them.
        QCOMPARE(temporary.value(u"is_expiring_soon"_s).toBool(), true);
        QVERIFY(pickups(4).isEmpty());
    }
    void pickupAddEditRemove()
    {
        const QJsonObject person{{u"name"_s, u"חנה לוי"_s},
                                 {u"phone"_s, u"0527000803"_s},
                                 {u"id_number"_s, u"034567894"_s},
                                 {u"relationship"_s, u"דוד/דודה"_s},
                                 {u"authorization_type"_s, u"temporary"_s},
                                 {u"valid_from"_s, dayFromToday(0)},
                                 {u"valid_until"_s, dayFromToday(10)}};
        // Each refused body lacks one field of the valid one: here the identity number, below the
        // end date that a temporary permission needs.
        QJsonObject withoutId = person;
        withoutId.remove(u"id_number"_s);
        QCOMPARE(backend.send("POST", u"/parent/children/4/pickup"_s, withoutId, parent()).status, 400);
        QJsonObject noEnd = person;
        noEnd.remove(u"valid_until"_s);
        QCOMPARE(backend.send("POST", u"/parent/children/4/pickup"_s, noEnd, parent()).status, 400);
        const auto added = backend.send("POST", u"/parent/children/4/pickup"_s, person, parent());
        QCOMPARE(added.status, 201);
        const qint64 id = added.json().value(u"id"_s).toInteger();
        // One and not three: the two refused requests stored nothing.
        QCOMPARE(pickups(4).size(), 1);
        QCOMPARE(pickups(4).at(0).toObject().value(u"is_expiring_soon"_s).toBool(true), false);

        // An edit may clear the identity number; permanent drops the dates.
        QJsonObject edit = person;
        edit.insert(u"id_number"_s, QString());
        // The edit still carries both dates from the temporary person, so the empty valid_from
        // below shows that the backend drops them itself.
        edit.insert(u"authorization_type"_s, u"permanent"_s);
        edit.insert(u"notes"_s, QString());
        QCOMPARE(backend.send("PUT", u"/parent/children/4/pickup/%1"_s.arg(id), edit, parent()).status, 200);
        const QJsonObject stored = pickups(4).at(0).toObject();
        QCOMPARE(stored.value(u"id_number"_s).toString(), QString());
        QCOMPARE(stored.value(u"valid_from"_s).toString(), QString());
        QCOMPARE(backend.send("DELETE", u"/parent/children/4/pickup/%1"_s.arg(id), {}, parent()).status, 200);
        QVERIFY(pickups(4).isEmpty());
        // The same body was accepted a moment ago, so the 404 comes from the removed record alone.
        QCOMPARE(backend.send("PUT", u"/parent/children/4/pickup/%1"_s.arg(id), edit, parent()).status, 404);
    }

    void clearanceStatusAndUpload()
    {
        const QJsonObject none = backend.send("GET", u"/children/3/medical-clearance"_s, {}, parent()).json();
        // Compared as a JSON value, so a missing key or a number fails, where toBool() would give
        // false for both.
        QCOMPARE(none.value(u"requires_medical_clearance"_s), QJsonValue(false));
        const QJsonObject status = backend.send("GET", u"/children/4/medical-clearance"_s, {}, parent()).json();
        QCOMPARE(status.value(u"requires_medical_clearance"_s), QJsonValue(true));
        QCOMPARE(status.value(u"reason"_s).toString(), u"אבעבועות רוח"_s);
        const QJsonArray docs = status.value(u"documents"_s).toArray();
        QCOMPARE(docs.size(), 2);
        QCOMPARE(docs.at(0).toObject().value(u"is_verified"_s), QJsonValue(false));
        QCOMPARE(docs.at(1).toObject().value(u"is_verified"_s), QJsonValue(true));
        QCOMPARE(docs.at(0).toObject().value(u"uploaded_by_name"_s).toString(), u"רונן גולן"_s);

        const QJsonArray matches =
            backend
                .send(
                    "GET",
                    u"/illness-matrix/lookup?text=%D7%90%D7%91%D7%A2%D7%91%D7%95%D7%A2%D7%95%D7%AA%20%D7%A8%D7%95%D7%97"_s,
                    {}, parent())
                .json()
                .value(u"matches"_s)
                .toArray();
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.at(0).toObject().value(u"illness"_s).toObject().value(u"quarantine_min_days"_s).toInt(), 5);
        // An empty search finds nothing instead of matching every illness.
        QVERIFY(backend.send("GET", u"/illness-matrix/lookup?text="_s, {}, parent())
                    .json()
                    .value(u"matches"_s)
                    .toArray()
                    .isEmpty());

        QCOMPARE(upload(u"/parent/children/2/medical-clearance/upload"_s, form("file", png()), parent()).status, 403);
        const auto sent =
            upload(u"/parent/children/4/medical-clearance/upload"_s, form("file", png(), "אחרי החלמה"), parent());
        QCOMPARE(sent.status, 201);
        const QJsonArray after = backend.send("GET", u"/children/4/medical-clearance"_s, {}, parent())
                                     .json()
                                     .value(u"documents"_s)
                                     .toArray();
        // The two documents of the seed and the one just sent.
        QCOMPARE(after.size(), 3);
        QVERIFY(!after.at(0).toObject().value(u"file_url"_s).toString().contains(u"note.png"_s));
        // The staff see it among the documents to verify.
        bool pending = false;
        // The notes sent with the upload come back as the document's description, which is how the
        // loop knows it in the owner's list.
        for (const QJsonValue &doc :
             backend.send("GET", u"/owner/medical-documents/pending"_s, {}, token(u"0501234567"_s, u"owner"_s))
                 .json()
                 .value(u"documents"_s)
                 .toArray())
            pending = pending || doc.toObject().value(u"description"_s).toString() == u"אחרי החלמה"_s;
        QVERIFY(pending);
        // The staff member who verifies the documents opens the uploaded
        // file; another staff member may not.
        // The upload is the document with the highest id (the seed's may be
        // dated later today than the moment the test runs).
        QJsonObject uploaded;
        // The search starts from an empty object, whose id reads as 0, so the first document with
        // a positive id is taken and then only a higher one replaces it.
        for (const QJsonValue &doc : after)
            if (doc[u"id"_s].toInteger() > uploaded.value(u"id"_s).toInteger())
                uploaded = doc.toObject();
        // Drops the scheme and host, leaving the path that send() gets. Checking the prefix first
        // makes a wrong address fail with its own text and not as an odd status.
        const QString file = QUrl(uploaded.value(u"file_url"_s).toString()).path();
        QVERIFY2(file.startsWith(u"/wp-json/"_s), qPrintable(file));
        QCOMPARE(backend.send("GET", file, {}, token(u"0502345678"_s, u"employee"_s)).status, 200);
        QCOMPARE(backend.send("GET", file, {}, token(u"0503456789"_s, u"employee"_s)).status, 403);
        // The parent who uploaded the file can open it too.
        QCOMPARE(backend.send("GET", file, {}, parent()).status, 200);
    }
};

// As the class is declared in this .cpp, its moc output has to be included below.
NUVELA_TEST_GUILESS_MAIN(TestParentServicesRoutes)
#include "tst_parent_services_routes.moc"
