// The owner's classes over HTTP: the list with its counts, a class kept as
// the form sends it, deletion, and who may call them for which daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

// Drives the class routes with real requests as a daycare's owner, its staff and another daycare's
// owner, and compares statuses and JSON with the seeded data. The tests share one backend and its
// data, and Qt Test runs the slots in the order they are declared. The tests that change data
// therefore put it back: the created class is deleted again and child 4 returns to class 2. Only
// the last test leaves a lasting change, the deletion of class 2, which the tests before it still
// read.
class TestOwnerClassesRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray classes()
    {
        // A refused or malformed reply turns into an empty array here, so a failed request shows
        // up as a wrong size or a class that is not found, not as a status.
        return backend.send("GET", u"/owner/classes"_s, {}, owner()).json().value(u"classes"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void onlyTheOwnerOfTheDaycare_data()
    {
        // Qt Test runs the test of the same name once per row and pairs the two by the _data
        // suffix. The columns must be fetched with the same names and types. A null QJsonValue
        // stands for a request without a body.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("list") << "GET"_ba << u"/owner/classes"_s << QJsonValue();
        QTest::newRow("create") << "POST"_ba << u"/owner/classes"_s << QJsonValue(QJsonObject{{u"name"_s, u"x"_s}});
        QTest::newRow("get") << "GET"_ba << u"/owner/classes/1"_s << QJsonValue();
        QTest::newRow("update") << "PUT"_ba << u"/owner/classes/1"_s << QJsonValue(QJsonObject{{u"name"_s, u"x"_s}});
        // The refusals must change nothing: had this row deleted class 1, the next test would miss
        // its six children.
        QTest::newRow("delete") << "DELETE"_ba << u"/owner/classes/1"_s << QJsonValue();
    }
    void onlyTheOwnerOfTheDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        // The list and create rows name no class, so there is nothing of another daycare to ask
        // for, and the north owner may use that path for their own classes.
        if (path != u"/owner/classes") {
            // Another daycare's owner does not find a class of daycare 1.
            QCOMPARE(backend.send(method, path, body, northOwner()).status, 404);
        }
    }

    void theListCountsChildrenAndStaff()
    {
        const QJsonArray list = classes();
        QCOMPARE(list.size(), 4);
        // Classes are looked up by id, since the four ids have gaps (1, 2, 5 and 6) and a position
        // in the list would say nothing certain.
        const QJsonObject infants = byId(list, 1);
        QCOMPARE(infants.value(u"age_group_type"_s).toString(), u"0_15"_s);
        QCOMPARE(infants.value(u"children_count"_s).toInt(), 6);
        // דנה and רונית by the class, נועה by her record; אורנה left.
        QCOMPARE(infants.value(u"staff_count"_s).toInt(), 3);
        const QJsonObject over = byId(list, 2);
        // A class may hold more children than its capacity. The relation is checked, not two
        // numbers, so the list has to report the excess instead of cutting the count at the
        // capacity.
        QVERIFY(over.value(u"children_count"_s).toInt() > over.value(u"capacity"_s).toInt());
        const QJsonObject mixed = byId(list, 6);
        QCOMPARE(mixed.value(u"age_group_type"_s).toString(), u"mixed"_s);
        // The mixed counts are figures kept with the class, while children_count is counted from
        // the children: 4 planned here and 0 enrolled.
        QCOMPARE(mixed.value(u"mixed_count_0_15"_s).toInt(), 4);
        QCOMPARE(mixed.value(u"children_count"_s).toInt(), 0);
        QCOMPARE(mixed.value(u"staff_count"_s).toInt(), 0);
        QCOMPARE(byId(list, 5).value(u"age_group_type"_s).toString(), u"24_plus"_s);
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, northOwner()).json().value(u"classes"_s).toArray().size(),
                 2);
    }

    void aClassIsKeptAsSent()
    {
        const QJsonObject body{
            {u"name"_s, u"פרפרים"_s},
            {u"age_group_type"_s, u"mixed"_s},
            {u"regulation_type"_s, u"standard"_s},
            {u"min_age"_s, 0},
            {u"max_age"_s, 72},
            {u"capacity"_s, 10},
            {u"room_size_sqm"_s, u"45,5"_s},
            {u"licensed_staff"_s, 2},
            {u"min_staff"_s, 1},
            {u"children_per_staff"_s, 7},
            {u"notes"_s, u"ליד החצר"_s},
            {u"override_compliance"_s, false},
            {u"mixed_count_0_15"_s, 5},
            {u"mixed_count_15_24"_s, 5},
            {u"mixed_count_24_plus"_s, 0},
        };
        const auto created = backend.send("POST", u"/owner/classes"_s, body, owner());
        QCOMPARE(created.status, 201);
        const qint64 id = created.json().value(u"id"_s).toInteger();
        const QJsonObject stored =
            backend.send("GET", u"/owner/classes/%1"_s.arg(id), {}, owner()).json().value(u"class"_s).toObject();
        // Comparing key by key lets the reply hold more than was sent, such as the id. QJsonValue
        // compares the type too, so 10 must not come back as "10", and the false and the 0 must be
        // present, because a missing key is undefined and equals neither.
        for (auto it = body.begin(); it != body.end(); ++it)
            QCOMPARE(stored.value(it.key()), it.value());
        // A name of blanks alone counts as no name.
        QCOMPARE(backend.send("POST", u"/owner/classes"_s, QJsonObject{{u"name"_s, u"  "_s}}, owner()).status, 400);

        // An update may carry a single field. The room size is a text with a decimal comma and
        // must come back exactly so, not as a number.
        const auto updated =
            backend.send("PUT", u"/owner/classes/%1"_s.arg(id), QJsonObject{{u"room_size_sqm"_s, u"38,25"_s}}, owner());
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.json().value(u"class"_s)[u"room_size_sqm"].toString(), u"38,25"_s);
        QCOMPARE(backend.send("DELETE", u"/owner/classes/%1"_s.arg(id), {}, owner()).status, 200);
    }

    // The lists read just before a change count it at once: a child moved
    // to another class, then left.
    void theCountsFollowAChildsChanges()
    {
        // Asks for the list anew at each call, so every comparison sees the state after the latest
        // change.
        const auto count = [this](qint64 classId) {
            return byId(classes(), classId).value(u"children_count"_s).toInt();
        };
        const auto totalChildren = [this] {
            return backend.send("GET", u"/owner/dashboard"_s, {}, owner()).json().value(u"total_children"_s).toInt();
        };
        // The expected values are differences from these readings. With six children in class 1 at
        // the start, the count goes 6, 7 after the move, then 6 once the child is inactive; the
        // total stays for the move and drops by one only at the end of the stay.
        const int infants = count(1), second = count(2), total = totalChildren();
        QCOMPARE(backend.send("PUT", u"/owner/children/4"_s, QJsonObject{{u"class_id"_s, 1}}, owner()).status, 200);
        QCOMPARE(count(1), infants + 1);
        QCOMPARE(count(2), second - 1);
        QCOMPARE(totalChildren(), total);
        QCOMPARE(backend.send("PUT", u"/owner/children/4"_s, QJsonObject{{u"status"_s, u"inactive"_s}}, owner()).status,
                 200);
        QCOMPARE(count(1), infants);
        QCOMPARE(totalChildren(), total - 1);
        // Class and status go back in one request, which also gives the next test its child 4 in
        // class 2.
        QCOMPARE(backend
                     .send("PUT", u"/owner/children/4"_s, QJsonObject{{u"class_id"_s, 2}, {u"status"_s, u"active"_s}},
                           owner())
                     .status,
                 200);
        QCOMPARE(count(2), second);
        QCOMPARE(totalChildren(), total);
    }

    void deletingAClassLeavesItsChildrenWithoutOne()
    {
        const auto deleted = backend.send("DELETE", u"/owner/classes/2"_s, {}, owner());
        QCOMPARE(deleted.status, 200);
        // Relies on byId answering an empty object for an id that is not in the list.
        QVERIFY(byId(classes(), 2).isEmpty());
        const QJsonObject child =
            byId(backend.send("GET", u"/owner/children"_s, {}, owner()).json().value(u"children"_s).toArray(), 4);
        QVERIFY2(!child.isEmpty(), "the child is kept");
        // Both ways of saying "no class" are accepted, a missing key and a null, but not the id of
        // the deleted class.
        QVERIFY(!child.contains(u"class_id"_s) || child.value(u"class_id"_s).isNull());
        QCOMPARE(backend.send("DELETE", u"/owner/classes/2"_s, {}, owner()).status, 404);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it; without that the Q_OBJECT class does not link.
NUVELA_TEST_GUILESS_MAIN(TestOwnerClassesRoutes)
#include "tst_owner_classes_routes.moc"
