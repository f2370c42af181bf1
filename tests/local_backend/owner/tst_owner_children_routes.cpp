// The owner's child records over HTTP as the child form uses them: one
// child with every form field, a new child, a partial update, the profile
// photo, and who may call them for which daycare.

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

// Builds a multipart body with one "photo" part around the given bytes. The boundary is fixed as
// XyZ, so the request's header has to name the same one. The part claims to be image/png whatever
// the bytes are, and its file name climbs out of its directory; aNewChildWithItsPhoto uses both to
// check that the backend goes by neither.
QByteArray photoForm(const QByteArray &data)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"../../child.png\"\r\n"
           "Content-Type: image/png\r\n\r\n"
        + data + "\r\n--XyZ--\r\n";
}

} // namespace

// The tests go through the same routes as the form and read the result back with child(), as the
// owner. They share one backend, so the changes aPartialUpdateLeavesTheRest makes to child 7 stay
// in place for later tests.
class TestOwnerChildrenRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject child(qint64 id)
    {
        // If the request is refused or the child is not found, this is an empty object, and the
        // comparisons on its fields fail.
        return backend.send("GET", u"/owner/children/%1"_s.arg(id), {}, owner()).json().value(u"child"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void onlyTheOwnerOfTheChildsDaycare_data()
    {
        // Each row is one request that has to be refused. The body column holds a null value for
        // the read, which sends none.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("get") << "GET"_ba << u"/owner/children/7"_s << QJsonValue();
        QTest::newRow("update") << "PUT"_ba << u"/owner/children/7"_s << QJsonValue(QJsonObject{{u"notes"_s, u"x"_s}});
        QTest::newRow("create") << "POST"_ba << u"/owner/children"_s
                                << QJsonValue(QJsonObject{{u"first_name"_s, u"א"_s}, {u"last_name"_s, u"ב"_s}});
    }
    void onlyTheOwnerOfTheChildsDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        // The manager flag does not help here: this is the same staff() caller who may read the
        // expenses.
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        QCOMPARE(upload(u"/owner/children/7/photo"_s, photoForm(samplePng()), staff()).status, 403);
        // Another daycare's owner does not find the child.
        if (method != "POST")
            QCOMPARE(backend.send(method, path, body, northOwner()).status, 404);
        QCOMPARE(upload(u"/owner/children/7/photo"_s, photoForm(samplePng()), northOwner()).status, 404);
    }

    void oneChildCarriesEveryFormField()
    {
        const QJsonObject lia = child(7);
        QCOMPARE(lia.value(u"first_name"_s).toString(), u"ליה"_s);
        const QJsonArray contacts = lia.value(u"contacts"_s).toArray();
        QCOMPARE(contacts.size(), 2);
        // Compared as QJsonValue, so the kind counts as well as the value. The record mixes them:
        // "0" and "true" are strings, while the questionnaire's 1 is a number, and each must come
        // back as it is expected here.
        QCOMPARE(contacts.at(0)[u"can_pickup"], QJsonValue(u"0"_s));
        const QJsonObject checklist = lia.value(u"registration_checklist_json"_s).toObject();
        QCOMPARE(checklist.value(u"entrance_questionnaire_ok"_s), QJsonValue(1));
        QCOMPARE(checklist.value(u"contract_ok"_s), QJsonValue(u"true"_s));
        QCOMPARE(lia.value(u"allergies_json"_s).toArray(), (QJsonArray{u"sesame"_s, u"tree_nuts"_s}));
        // The seed's photo is served where the record says.
        const QString photo = lia.value(u"profile_photo_url"_s).toString();
        QVERIFY(photo.startsWith(backend.apiUrl() + u"/files/30/"_s));
        // send() takes a path below the API root, so the root's own path is cut off the link
        // first: /wp-json/nuvela/v1/files/30/x.png becomes /files/30/x.png.
        const BackendReply picture =
            backend.send("GET", QUrl(photo).path().mid(QStringLiteral("/wp-json/nuvela/v1").size()), {}, owner());
        QCOMPARE(picture.status, 200);
        // The first four bytes of the PNG signature show that the picture itself came back, not an
        // error text.
        QVERIFY(picture.body.startsWith("\x89PNG"));
        // Parents: from the accounts where the record has none, with the accounts listed.
        QCOMPARE(lia.value(u"parent_name"_s).toString(), u"עומר פרידמן"_s);
        QCOMPARE(lia.value(u"parents"_s).toArray().size(), 1);
        // A guardian as the first parent keeps the record's own father keys.
        const QJsonObject uri = child(10);
        QCOMPARE(uri.value(u"parent1_type"_s).toString(), u"guardian"_s);
        QCOMPARE(uri.value(u"father_name"_s).toString(), u"משה רוזן"_s);
        QVERIFY(!uri.contains(u"parent_name"_s));
        // Defaults of what a record lacks.
        const QJsonObject noa = child(1);
        // toArray() would give an empty array for a missing key too. The two defaults after it do
        // need their key in the reply.
        QCOMPARE(noa.value(u"contacts"_s).toArray(), QJsonArray());
        QCOMPARE(noa.value(u"notify_push"_s), QJsonValue(1));
        QCOMPARE(noa.value(u"status"_s).toString(), u"active"_s);
    }

    void aPartialUpdateLeavesTheRest()
    {
        // Kept to compare the fields that the update does not send.
        const QJsonObject before = child(7);
        const BackendReply reply =
            backend.send("PUT", u"/owner/children/7"_s,
                         QJsonObject{{u"class_id"_s, 1}, {u"notes"_s, u"חדש"_s}, {u"id"_s, 99}}, owner());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));
        // Only class_id was sent, so the class name has to follow it. The id 99 in the body has no
        // effect: the child is the one named in the path.
        const QJsonObject after = child(7);
        QCOMPARE(after.value(u"class_id"_s).toInteger(), 1);
        QCOMPARE(after.value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
        QCOMPARE(after.value(u"notes"_s).toString(), u"חדש"_s);
        QCOMPARE(after.value(u"id"_s).toInteger(), 7);
        for (const QString &key : {u"first_name"_s, u"contacts"_s, u"registration_checklist_json"_s,
                                   u"allergies_json"_s, u"hmo"_s, u"profile_photo_url"_s})
            QCOMPARE(after.value(key), before.value(key));
        // Another daycare's class, and an empty name, are refused; nothing changes.
        QCOMPARE(backend.send("PUT", u"/owner/children/7"_s, QJsonObject{{u"class_id"_s, 3}}, owner()).status, 400);
        // The name sent is a single space, so a name of nothing but blanks counts as empty.
        QCOMPARE(backend.send("PUT", u"/owner/children/7"_s, QJsonObject{{u"first_name"_s, u" "_s}}, owner()).status,
                 400);
        // Still class 1 from the accepted update above, not the refused class 3.
        QCOMPARE(child(7).value(u"class_id"_s).toInteger(), 1);
    }

    void aNewChildWithItsPhoto()
    {
        // The last name is missing, and a new child needs both names.
        QCOMPARE(backend.send("POST", u"/owner/children"_s, QJsonObject{{u"first_name"_s, u"גל"_s}}, owner()).status,
                 400);
        // Both names are present this time, so only class 4 can be the cause of the refusal.
        QCOMPARE(backend
                     .send("POST", u"/owner/children"_s,
                           QJsonObject{{u"first_name"_s, u"גל"_s}, {u"last_name"_s, u"ים"_s}, {u"class_id"_s, 4}},
                           owner())
                     .status,
                 400);
        const BackendReply created = backend.send(
            "POST", u"/owner/children"_s,
            QJsonObject{{u"first_name"_s, u"גל"_s},
                        {u"last_name"_s, u"ים"_s},
                        {u"class_id"_s, 2},
                        {u"father_name"_s, u"אבי ים"_s},
                        {u"contacts"_s, QJsonArray{QJsonObject{{u"name"_s, u"סבא"_s}, {u"can_pickup"_s, 1}}}}},
            owner());
        QCOMPARE(created.json().value(u"success"_s), QJsonValue(true));
        // A reply without child_id gives 0, so the check for a positive id also shows that the
        // field was there.
        const qint64 id = created.json().value(u"child_id"_s).toInteger();
        QVERIFY(id > 0);
        const QJsonObject stored = child(id);
        QCOMPARE(stored.value(u"class_name"_s).toString(), u"כיתת הכלניות"_s);
        QCOMPARE(stored.value(u"father_name"_s).toString(), u"אבי ים"_s);
        QCOMPARE(stored.value(u"contacts"_s).toArray().size(), 1);
        // It is in the owner's list.
        bool listed = false;
        for (const QJsonValue &row :
             backend.send("GET", u"/owner/children"_s, {}, owner()).json()[u"children"].toArray())
            listed = listed || row[u"id"].toInteger() == id;
        QVERIFY(listed);

        const QString path = u"/owner/children/%1/photo"_s.arg(id);
        // The part is labelled as a PNG but holds plain text. It is refused as invalid_image, so
        // the content decides and not the label.
        const BackendReply notImage = upload(path, photoForm("just some text, not a picture"), owner());
        QCOMPARE(notImage.status, 400);
        QCOMPARE(notImage.json().value(u"code"_s).toString(), u"invalid_image"_s);
        // A body with nothing but the closing boundary has no photo part at all.
        QCOMPARE(upload(path, "--XyZ--\r\n", owner()).status, 400);
        const BackendReply uploaded = upload(path, photoForm(samplePng()), owner());
        QCOMPARE(uploaded.status, 200);
        const QString url = uploaded.json().value(u"profile_photo_url"_s).toString();
        // The backend names the file itself; the sender's name plays no part.
        QVERIFY(url.startsWith(backend.apiUrl() + u"/files/"_s));
        QVERIFY(!url.contains(u"child.png"_s) && !url.contains(u".."_s));
        QVERIFY(url.endsWith(u".png"_s));
        // The upload also has to update the child's record, with the very link it returned.
        QCOMPARE(child(id).value(u"profile_photo_url"_s).toString(), url);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerChildrenRoutes)
#include "tst_owner_children_routes.moc"
