// The shopping list's routes over HTTP: one list per daycare that the owner
// and the daycare's staff members share, the daycare taken from the token
// only, a PUT that sends `items` alone and replaces the list, and the
// limits on what an item may hold.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

// Exercises the shopping list's GET and PUT as both roles of two daycares and compares what each
// one reads. init() resets the backend before each test function and each data row, so a test may
// overwrite a list without the next one noticing. A typical check writes through one role's path
// with backend.send() and reads back through the other role's with itemsFor(), which shows that
// both paths reach the same stored list. The refused bodies are checked twice, by their status and
// by the list staying as it was.
class TestShoppingListRoutes : public QObject, DemoBackendFixture {
    Q_OBJECT

    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }
    // A staff member of daycare 2, the counterpart of northOwner(); the two have to read the same
    // list.
    QString northStaff() { return token(u"0506789012"_s, u"employee"_s); }

    QJsonArray itemsFor(const QString &path, const QString &bearer)
    {
        const BackendReply reply = backend.send("GET", path, QJsonValue(), bearer);
        // On a failure QCOMPARE runs a bare return, which does not compile in a function that
        // returns a QJsonArray, so it sits in a lambda of its own. A wrong status marks the test
        // as failed, but by default itemsFor() still goes on and returns what the reply holds, an
        // empty array if there are no items.
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json().value(u"items"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        // Tokens gathered by the test before belong to the state just reset, so they are dropped
        // here before the next test asks for one.
        tokens.clear();
    }

    void oneListPerDaycare()
    {
        const BackendReply reply = backend.send("GET", u"/owner/shopping-list"_s, QJsonValue(), owner());
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json().value(u"success"_s).toBool());
        QCOMPARE(reply.json().value(u"category_labels"_s).toObject().value(u"dry_food"_s).toString(), u"מזון יבש"_s);
        const QJsonArray items = reply.json().value(u"items"_s).toArray();
        // The seed is checked with lower bounds, here and for the categories, so it can gain items
        // without breaking the test.
        QVERIFY(items.size() >= 5);
        QSet<QString> categories;
        for (const QJsonValue &item : items) {
            categories.insert(item[u"category"_s].toString());
            // toInteger() gives 0 for a missing key, so an item without its daycare fails here
            // too.
            QCOMPARE(item[u"daycare_id"_s].toInteger(), 1);
        }
        QVERIFY(categories.size() >= 4);
        // A staff member of the daycare sees the same list; daycare 2 its own.
        QCOMPARE(itemsFor(u"/employee/shopping-list"_s, plainStaff()), items);
        const QJsonArray north = itemsFor(u"/owner/shopping-list"_s, northOwner());
        // Has to come before first(), which may not be called on an empty array.
        QVERIFY(!north.isEmpty());
        QCOMPARE(north.first()[u"daycare_id"_s].toInteger(), 2);
        QCOMPARE(itemsFor(u"/employee/shopping-list"_s, northStaff()), north);

        // Parents and the other side's path are refused.
        const QString parent = token(u"0541000002"_s, u"parent"_s);
        QCOMPARE(backend.send("GET", u"/owner/shopping-list"_s, QJsonValue(), parent).status, 403);
        QCOMPARE(backend.send("GET", u"/employee/shopping-list"_s, QJsonValue(), parent).status, 403);
        QCOMPARE(backend.send("GET", u"/employee/shopping-list"_s, QJsonValue(), owner()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/shopping-list"_s, QJsonValue(), plainStaff()).status, 403);
    }

    void aSaveReplacesTheListOfTheCallersDaycare()
    {
        // The first item carries what the backend must clean up: spaces around the label, the id
        // of another daycare and an unknown key. The second has no category, to show the default
        // it gets.
        const QJsonArray sent{QJsonObject{{u"category"_s, u"dairy"_s},
                                          {u"label"_s, u" חלב "_s},
                                          {u"sort_order"_s, 1},
                                          {u"qty"_s, 2.5},
                                          {u"price"_s, 6.0},
                                          {u"daycare_id"_s, 2},
                                          {u"extra"_s, u"x"_s}},
                              QJsonObject{{u"label"_s, u"בלונים"_s}, {u"sort_order"_s, 2}, {u"vendor"_s, u"חנות"_s}}};
        const BackendReply saved =
            backend.send("PUT", u"/employee/shopping-list"_s, QJsonObject{{u"items"_s, sent}}, plainStaff());
        QCOMPARE(saved.status, 200);
        QVERIFY(saved.json().value(u"success"_s).toBool());
        const QJsonArray items = itemsFor(u"/owner/shopping-list"_s, owner());
        // The seed's list has at least five items, so a save that added to it would give seven or
        // more; exactly two means it was replaced.
        QCOMPARE(items.size(), 2);
        const QJsonObject milk = items.at(0).toObject();
        QCOMPARE(milk.value(u"label"_s).toString(), u"חלב"_s);
        QCOMPARE(milk.value(u"qty"_s).toDouble(), 2.5);
        // The body said 2, but the caller's token belongs to daycare 1, and the token decides.
        QCOMPARE(milk.value(u"daycare_id"_s).toInteger(), 1);
        // An unknown key inside an item is dropped and the save goes through, while an unknown key
        // beside `items` refuses the whole body (see the row "another key").
        QVERIFY(!milk.contains(u"extra"_s));
        QCOMPARE(items.at(1)[u"category"_s].toString(), u"custom"_s);
        // The other daycare's list is untouched; its labels too.
        QVERIFY(itemsFor(u"/owner/shopping-list"_s, northOwner()).size() > 2);
        // An empty list is a list.
        QCOMPARE(
            backend.send("PUT", u"/owner/shopping-list"_s, QJsonObject{{u"items"_s, QJsonArray()}}, owner()).status,
            200);
        QVERIFY(itemsFor(u"/employee/shopping-list"_s, plainStaff()).isEmpty());
    }

    void refusedBodies_data()
    {
        // A QJsonValue and not a QJsonObject, because the last row sends a bare array as the body.
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        const QJsonObject item{{u"label"_s, u"a"_s}};
        QTest::newRow("no items") << QJsonValue(QJsonObject{}) << 400;
        QTest::newRow("items not a list") << QJsonValue(QJsonObject{{u"items"_s, item}}) << 400;
        // The GET reply has this key, so a client cannot send a reply back as it came; it has to
        // pick out `items`.
        QTest::newRow("another key") << QJsonValue(
            QJsonObject{{u"items"_s, QJsonArray{item}}, {u"category_labels"_s, QJsonObject{}}})
                                     << 400;
        QTest::newRow("an item not an object") << QJsonValue(QJsonObject{{u"items"_s, QJsonArray{u"a"_s}}}) << 400;
        // Labels are trimmed, so two spaces count as no label.
        QTest::newRow("no label") << QJsonValue(
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"  "_s}}}}})
                                  << 400;
        QTest::newRow("label too long") << QJsonValue(
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"label"_s, QString(201, u'x')}}}}})
                                        << 400;
        // A quantity has to be a JSON number: 2.5 is saved in the test above, the text "2" is
        // refused and not converted.
        QTest::newRow("qty a text") << QJsonValue(
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"a"_s}, {u"qty"_s, u"2"_s}}}}})
                                    << 400;
        QJsonArray many;
        for (int i = 0; i < 301; ++i)
            many.append(item);
        QTest::newRow("too many items") << QJsonValue(QJsonObject{{u"items"_s, many}}) << 400;
        QTest::newRow("a list for a body") << QJsonValue(QJsonArray{item}) << 400;
    }
    void refusedBodies()
    {
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        // Read anew for each row, so the comparison after the PUT does not rest on what the seed
        // holds.
        const QJsonArray before = itemsFor(u"/owner/shopping-list"_s, owner());
        QCOMPARE(backend.send("PUT", u"/owner/shopping-list"_s, body, owner()).status, status);
        QCOMPARE(itemsFor(u"/owner/shopping-list"_s, owner()), before);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp;
// without it the class's meta-object code would be missing at link time.
NUVELA_TEST_GUILESS_MAIN(TestShoppingListRoutes)
#include "tst_shopping_list_routes.moc"
