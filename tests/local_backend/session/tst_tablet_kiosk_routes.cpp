// The kiosk's routes over HTTP: the staff a tablet offers for marking (its
// own daycare's, tablets only), the notifications the owner or a tablet
// sends (they land in the owner's history), and a child's attendance code
// (the owner of the child's daycare only).

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::LocalBackend;
using nuvela::test::tabletToken;

// Exercises the kiosk's endpoints as each kind of caller: owners, a staff member, a parent and
// three tablets. A single backend and one set of tokens, both made in initTestCase(), serve every
// test with no reset in between, so what one test sends is still there for the next. The
// data-driven tests name a caller by label and look its token up, then compare the status and, on
// success, the body. Counts are therefore compared with each other or with a lower bound, not with
// fixed totals.
class TestTabletKioskRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Session tokens by caller label. The labels must match the "who" column of the data rows
    // exactly: value() gives an empty string for an unknown label, and the request would then go
    // out without a usable token.
    QHash<QString, QString> tokens;

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        tokens.insert(u"owner"_s, backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString());
        tokens.insert(u"owner 2"_s, backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString());
        tokens.insert(u"staff"_s, backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString());
        tokens.insert(u"parent"_s, backend->signIn(u"0541000002"_s, u"parent"_s).value(u"token"_s).toString());
        tokens.insert(u"tablet"_s, tabletToken(*backend, u"DEMO-TABL-0001"_s));
        tokens.insert(u"class tablet"_s, tabletToken(*backend, u"DEMO-CLAS-2000"_s));
        tokens.insert(u"manager tablet"_s, tabletToken(*backend, u"DEMO-MNGR-2001"_s));
        // Checks every token up front and prints the label of the one that is empty; otherwise a
        // failed sign-in would show up later as a puzzling status in some other test.
        for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    }

    // The two seeded tablets connect with their types and class.
    void seededTabletsConnect()
    {
        // The key is written in lower case here but in capitals in initTestCase(), so this also
        // shows that a device key matches whatever its case.
        const QJsonObject cls =
            backend->send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"demo-clas-2000"_s}}).json();
        QCOMPARE(cls.value(u"tablet_type"_s).toString(), u"class"_s);
        QCOMPARE(cls.value(u"class_id"_s).toInt(), 1);
        QCOMPARE(cls.value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
        const QJsonObject manager =
            backend->send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"DEMO-MNGR-2001"_s}}).json();
        QCOMPARE(manager.value(u"tablet_type"_s).toString(), u"manager"_s);
    }

    // Access depends on the kind of session, not on rank: each tablet type gets 200, while even
    // the owner gets 403.
    void tabletEmployees_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("all-classes tablet") << u"tablet"_s << 200;
        QTest::newRow("class tablet") << u"class tablet"_s << 200;
        QTest::newRow("manager tablet") << u"manager tablet"_s << 200;
        QTest::newRow("staff member") << u"staff"_s << 403;
        QTest::newRow("owner") << u"owner"_s << 403;
        QTest::newRow("parent") << u"parent"_s << 403;
    }
    void tabletEmployees()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        const auto reply = backend->send("GET", u"/tablet/employees"_s, {}, tokens.value(who));
        QCOMPARE(reply.status, status);
        // A refusal carries no staff list to inspect, so those rows end here.
        if (status != 200)
            return;
        const QJsonArray staff = reply.json().value(u"employees"_s).toArray();
        // Every staff member of daycare 1, whatever the tablet's class; none of daycare 2.
        QVERIFY(staff.size() >= 4);
        QStringList names;
        for (const QJsonValue &entry : staff) {
            // Qt holds JSON numbers as doubles, so this fails both for an id sent as a string and
            // for a missing one.
            QVERIFY(entry.toObject().value(u"id"_s).isDouble());
            names << entry.toObject().value(u"name"_s).toString();
        }
        QVERIFY(names.contains(u"רונית כהן"_s));
        QVERIFY(names.contains(u"דנה אברהם"_s));
        QVERIFY(!names.contains(u"הילה שמש"_s));
    }

    // The kiosk's alert lands in the owner's history, newest first; a staff
    // member and a parent may not send, nor a tablet of another daycare see it.
    void sentNotificationsReachTheHistory()
    {
        // One body for the staff, parent and tablet requests, so a 403 below is due to the sender
        // and not to the content.
        const QJsonObject alert{{u"title"_s, u"🚨 חירום בקיוסק"_s},
                                {u"message"_s, u"נלחץ כפתור חירום בקיוסק של המעון."_s},
                                {u"target"_s, u"all"_s}};
        QCOMPARE(backend->send("POST", u"/owner/notifications/send"_s, alert, tokens.value(u"staff"_s)).status, 403);
        QCOMPARE(backend->send("POST", u"/owner/notifications/send"_s, alert, tokens.value(u"parent"_s)).status, 403);
        // The owner may send, but a title without a message is refused with 400.
        QCOMPARE(backend
                     ->send("POST", u"/owner/notifications/send"_s, QJsonObject{{u"title"_s, u"x"_s}},
                            tokens.value(u"owner"_s))
                     .status,
                 400);
        const auto sent = backend->send("POST", u"/owner/notifications/send"_s, alert, tokens.value(u"class tablet"_s));
        QCOMPARE(sent.status, 200);
        QVERIFY(sent.json().value(u"success"_s).toBool());
        // A class tablet reaches the daycare's staff only, never every parent;
        // a tablet of all classes reaches everyone it names.
        const qint64 toStaff = sent.json().value(u"total_sent"_s).toInteger();
        const auto fromAllClasses =
            backend->send("POST", u"/owner/notifications/send"_s, alert, tokens.value(u"tablet"_s));
        QCOMPARE(fromAllClasses.status, 200);
        QVERIFY(fromAllClasses.json().value(u"total_sent"_s).toInteger() > toStaff);
        const QJsonArray history = backend->send("GET", u"/owner/notifications/history"_s, {}, tokens.value(u"owner"_s))
                                       .json()
                                       .value(u"notifications"_s)
                                       .toArray();
        // Guards the first() below, which needs a non-empty array.
        QVERIFY(!history.isEmpty());
        const QJsonObject newest = history.first().toObject();
        QCOMPARE(newest.value(u"title"_s).toString(), u"🚨 חירום בקיוסק"_s);
        // The text goes in as "message" and comes back in the history as "body".
        QCOMPARE(newest.value(u"body"_s).toString(), alert.value(u"message"_s).toString());
        QCOMPARE(newest.value(u"status"_s).toString(), u"sent"_s);
        const QJsonArray other = backend->send("GET", u"/owner/notifications/history"_s, {}, tokens.value(u"owner 2"_s))
                                     .json()
                                     .value(u"notifications"_s)
                                     .toArray();
        // The other daycare may have a history of its own, so the rows are searched for this title
        // instead of expecting an empty list.
        for (const QJsonValue &row : other)
            QVERIFY(row.toObject().value(u"title"_s).toString() != u"🚨 חירום בקיוסק"_s);
        // Asked for the parents, a class tablet still reaches the staff only.
        QCOMPARE(backend
                     ->send("POST", u"/owner/notifications/send"_s,
                            QJsonObject{{u"message"_s, u"x"_s}, {u"target"_s, u"parents"_s}},
                            tokens.value(u"class tablet"_s))
                     .json()
                     .value(u"total_sent"_s)
                     .toInteger(),
                 toStaff);
    }

    void childCode_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("status");
        QTest::newRow("owner, own child") << u"owner"_s << 1 << 200;
        // Another daycare's child answers 404, the same as the unknown child 9999, so the status
        // doesn't tell an owner that the child exists. Callers who aren't owners get 403 even for
        // child 1.
        QTest::newRow("owner of another daycare") << u"owner 2"_s << 1 << 404;
        QTest::newRow("unknown child") << u"owner"_s << 9999 << 404;
        QTest::newRow("tablet") << u"tablet"_s << 1 << 403;
        QTest::newRow("manager tablet") << u"manager tablet"_s << 1 << 403;
        QTest::newRow("staff member") << u"staff"_s << 1 << 403;
    }
    void childCode()
    {
        QFETCH(QString, who);
        QFETCH(int, child);
        QFETCH(int, status);
        const auto reply = backend->send("GET", u"/owner/children/%1/qr"_s.arg(child), {}, tokens.value(who));
        QCOMPARE(reply.status, status);
        if (status != 200)
            return;
        const QJsonObject body = reply.json();
        QVERIFY(body.value(u"success"_s).toBool());
        QVERIFY(!body.value(u"child_name"_s).toString().isEmpty());
        // qr_data is a string that itself contains JSON, so it needs a second parse. Malformed
        // text gives an empty object, whose fields read as 0 and fail the comparisons below.
        const QJsonObject code = QJsonDocument::fromJson(body.value(u"qr_data"_s).toString().toUtf8()).object();
        QCOMPARE(code.value(u"v"_s).toInt(), 1);
        QCOMPARE(code.value(u"d"_s).toInt(), 1);
        // Ties the code to the child asked for in the path: the successful row asks for child 1
        // and must get 1 back.
        QCOMPARE(code.value(u"c"_s).toInt(), child);
        // Only the length is fixed, not the content; a missing value would have size 0 and fail.
        QCOMPARE(code.value(u"s"_s).toString().size(), 64);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestTabletKioskRoutes)
#include "tst_tablet_kiosk_routes.moc"
