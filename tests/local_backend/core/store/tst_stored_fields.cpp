// What the local backend stores holds its type and its bound over HTTP:
// every sum of money is a finite number from 0 to the finance routes'
// largest amount, the fields of staff and child records have their kinds
// and no others, and a text over its length is refused with a Hebrew
// message, never cut.

#include "local_backend/seed_helpers.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

class TstStoredFields : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject record(const QString &path, const QString &key)
    {
        return backend.send("GET", path, {}, owner()).json().value(key).toObject();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The audit's reproductions: 1e308 as a quick expense (the cash flow
    // then read "-inf"), any JSON type as a fee or a salary, and a new key
    // kept on a staff record. Each is refused with a Hebrew message and
    // leaves the record as it was; sound values go in.
    void amountsAndKindsHoldTheirBounds_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonObject expense{{u"description"_s, u"חלב"_s}, {u"expense_date"_s, u"2026-01-05"_s}};
        const auto with = [](QJsonObject body, const QString &key, const QJsonValue &value) {
            body.insert(key, value);
            return body;
        };
        const QString child = u"/owner/children/1"_s;
        const QString member = u"/owner/employees/2"_s;
        QTest::newRow("expense of 1e308")
            << "POST"_ba << u"/expense/quick"_s << with(expense, u"amount"_s, 1e308) << 400;
        QTest::newRow("expense of text 1e308")
            << "POST"_ba << u"/expense/quick"_s << with(expense, u"amount"_s, u"1e308"_s) << 400;
        QTest::newRow("expense above the largest")
            << "POST"_ba << u"/expense/quick"_s << with(expense, u"amount"_s, 10'000'000.01) << 400;
        QTest::newRow("expense of VAT below 0")
            << "POST"_ba << u"/expense/quick"_s << with(with(expense, u"amount"_s, 10), u"vat_amount"_s, -1) << 400;
        QTest::newRow("expense of 120.50")
            << "POST"_ba << u"/expense/quick"_s << with(expense, u"amount"_s, 120.5) << 201;
        QTest::newRow("fee as an object")
            << "PUT"_ba << child << QJsonObject{{u"monthly_payment"_s, QJsonObject{{u"a"_s, 1}}}} << 400;
        QTest::newRow("fee of a billion") << "PUT"_ba << child << QJsonObject{{u"monthly_payment"_s, 1e9}} << 400;
        QTest::newRow("an unknown child key") << "PUT"_ba << child << QJsonObject{{u"monthly_fee"_s, 5}} << 400;
        QTest::newRow("fee with a decimal comma")
            << "PUT"_ba << child << QJsonObject{{u"monthly_payment"_s, u"1250,5"_s}} << 200;
        QTest::newRow("salary as an object")
            << "PUT"_ba << member << QJsonObject{{u"salary_amount"_s, QJsonObject{{u"a"_s, 1}}}} << 400;
        QTest::newRow("a new key on a staff record")
            << "PUT"_ba << member << QJsonObject{{u"my_new_key"_s, QJsonArray{1, 2}}} << 400;
        QTest::newRow("hourly rate of words") << "PUT"_ba << member << QJsonObject{{u"hourly_rate"_s, u"abc"_s}} << 400;
        QTest::newRow("hourly rate of 1e300") << "PUT"_ba << member << QJsonObject{{u"hourly_rate"_s, 1e300}} << 400;
        QTest::newRow("work days as a text") << "PUT"_ba << member << QJsonObject{{u"work_days"_s, u"sunday"_s}} << 400;
        QTest::newRow("salary and hourly rate")
            << "PUT"_ba << member << QJsonObject{{u"salary_amount"_s, 9000}, {u"hourly_rate"_s, u"45.5"_s}} << 200;
    }
    void amountsAndKindsHoldTheirBounds()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const qsizetype expensesBefore =
            backend.send("GET", u"/expense/quick"_s, {}, owner()).json().value(u"expenses"_s).toArray().size();
        const QJsonObject childBefore = record(u"/owner/children/1"_s, u"child"_s);
        const QJsonObject memberBefore = record(u"/owner/employees/2"_s, u"employee"_s);
        const BackendReply reply = backend.send(method, path, body, owner());
        QCOMPARE(reply.status, status);
        if (status != 400)
            return;
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        QVERIFY(!reply.json()[u"data"_s][u"params"_s].toArray().isEmpty());
        QCOMPARE(backend.send("GET", u"/expense/quick"_s, {}, owner()).json().value(u"expenses"_s).toArray().size(),
                 expensesBefore);
        QCOMPARE(record(u"/owner/children/1"_s, u"child"_s), childBefore);
        QCOMPARE(record(u"/owner/employees/2"_s, u"employee"_s), memberBefore);
    }

    // A text over its length is refused, never cut, on the routes people
    // write long texts on: what a person saw saved is what is kept. Its
    // full length goes in.
    void aLongTextIsRefusedNotCut_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("key");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("work journal") << u"owner"_s << "POST"_ba << u"/owner/work-journal"_s
                                      << QJsonObject{{u"entry_type"_s, u"note"_s},
                                                     {u"title"_s, u"סיכום"_s},
                                                     {u"entry_date"_s, today}}
                                      << u"content"_s;
        QTest::newRow("manager's note") << u"owner"_s << "POST"_ba << u"/owner/employee-manager-notes"_s
                                        << QJsonObject{{u"employee_id"_s, 2}} << u"body"_s;
        QTest::newRow("staff work log") << u"owner"_s << "POST"_ba << u"/owner/work-log"_s
                                        << QJsonObject{{u"employee_id"_s, 2}} << u"content"_s;
        QTest::newRow("staff record notes")
            << u"owner"_s << "PUT"_ba << u"/owner/employees/2"_s << QJsonObject{} << u"notes"_s;
        QTest::newRow("child record notes")
            << u"owner"_s << "PUT"_ba << u"/owner/children/1"_s << QJsonObject{} << u"notes"_s;
        QTest::newRow("message to the managers")
            << u"staff"_s << "POST"_ba << u"/employee/messages"_s << QJsonObject{} << u"content"_s;
    }
    void aLongTextIsRefusedNotCut()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, key);
        const QString token = who == u"owner" ? owner() : staff();
        QJsonObject tooLong = body;
        tooLong.insert(key, QString(2001, u'א'));
        const BackendReply refused = backend.send(method, path, tooLong, token);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"text_too_long"_s);
        QVERIFY(refused.json().value(u"message"_s).toString().contains(u"2000"_s));
        QCOMPARE(refused.json()[u"data"_s][u"params"_s].toArray(), QJsonArray{key});
        QJsonObject full = body;
        full.insert(key, QString(2000, u'ב'));
        QVERIFY(backend.send(method, path, full, token).status < 300);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstStoredFields)
#include "tst_stored_fields.moc"
