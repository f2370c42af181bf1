// What the parent home's cards read, over HTTP: a child's daily report with
// the day's marks, the messages to the daycare's parents and to the caller,
// the coming week's dates, the payments summary and the missing-item
// reports with their acknowledgement, each for the caller's own children.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::dayFromToday;
using nuvela::test::DemoBackendFixture;
using nuvela::test::kSeedGolanPhone;
using nuvela::test::kSeedPeretzPhone;
using nuvela::test::rowIds;

class TestParentCardsRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"parent"_s) { return tokens.token(phone, role); }
    QJsonObject get(const QString &path, const QString &who) { return backend.send("GET", path, {}, who).json(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // The seeded report of each child, its arrival from today's marks;
    // another parent's child 403, a child of no daycare of the caller's 404.
    void dailyReportsAreTheCallersChildrenOnly()
    {
        const QJsonObject tamar =
            get(u"/parent/children/3/daily-report"_s, token(kSeedGolanPhone)).value(u"report"_s).toObject();
        QCOMPARE(tamar.value(u"caregiver_log_on"_s), QJsonValue(true));
        QVERIFY(tamar.value(u"mirrored_entries"_s).toArray().size() >= 3);
        QVERIFY(tamar.value(u"data"_s).toObject().value(u"arrival"_s).isNull());
        QVERIFY(!tamar.value(u"data"_s).toObject().value(u"meals"_s).toArray().isEmpty());
        const QJsonObject alon =
            get(u"/parent/children/4/daily-report"_s, token(kSeedGolanPhone)).value(u"report"_s).toObject();
        QCOMPARE(alon.value(u"data"_s).toObject().value(u"arrival"_s).toString(), u"07:45"_s);

        // A departure marked now shows in the report.
        const QJsonObject out{{u"person_type"_s, u"child"_s}, {u"person_id"_s, 4}, {u"action"_s, u"check_out"_s}};
        QCOMPARE(backend.send("POST", u"/attendance"_s, out, token(kSeedGolanPhone)).status, 200);
        const QJsonObject after =
            get(u"/parent/children/4/daily-report"_s, token(kSeedGolanPhone)).value(u"report"_s).toObject();
        QVERIFY(!after.value(u"data"_s).toObject().value(u"departure"_s).toString().isEmpty());

        // A child without a stored report: an empty one, the log off.
        const QJsonObject itai =
            get(u"/parent/children/2/daily-report"_s, token(kSeedPeretzPhone)).value(u"report"_s).toObject();
        QCOMPARE(itai.value(u"caregiver_log_on"_s), QJsonValue(false));
        QVERIFY(itai.value(u"mirrored_entries"_s).toArray().isEmpty());

        QCOMPARE(backend.send("GET", u"/parent/children/3/daily-report"_s, {}, token(kSeedPeretzPhone)).status, 403);
        QCOMPARE(backend.send("GET", u"/parent/children/14/daily-report"_s, {}, token(kSeedGolanPhone)).status, 404);
        QCOMPARE(
            backend.send("GET", u"/parent/children/3/daily-report"_s, {}, token(u"0501234567"_s, u"owner"_s)).status,
            403);
    }

    // What was sent to all the daycare's parents and to the caller, newest
    // first; another parent's and the management's own are left out, and
    // the management still reads its list.
    void messagesAreThoseSentToTheCaller()
    {
        const QJsonArray mine = get(u"/messages"_s, token(kSeedGolanPhone)).value(u"messages"_s).toArray();
        QCOMPARE(rowIds(mine), (QList<qint64>{50, 51, 1}));
        QCOMPARE(mine.at(2).toObject().value(u"subject"_s).toString(), u"תזכורת: בגדים להחלפה"_s);
        QCOMPARE(rowIds(get(u"/messages"_s, token(kSeedPeretzPhone)).value(u"messages"_s).toArray()),
                 (QList<qint64>{51, 1}));
        const QJsonArray forOwner =
            get(u"/messages"_s, token(u"0501234567"_s, u"owner"_s)).value(u"messages"_s).toArray();
        QVERIFY(rowIds(forOwner).contains(4));
    }

    // Events of the coming days (class events only of the children's
    // classes), with vacations typed as such, in date order.
    void upcomingDatesOfTheWeek()
    {
        const QJsonObject reply = get(u"/parent/upcoming?days=7"_s, token(kSeedGolanPhone));
        QCOMPARE(reply.value(u"days"_s).toInt(), 7);
        const QJsonArray items = reply.value(u"items"_s).toArray();
        QStringList dates;
        QString vacationType;
        for (const QJsonValue &item : items) {
            if (item.toObject().value(u"type"_s).toString() == u"birthday"_s)
                continue; // the children's birthdays come by the calendar
            dates.append(item.toObject().value(u"date"_s).toString());
            if (item.toObject().value(u"date"_s).toString() == dayFromToday(3))
                vacationType = item.toObject().value(u"type"_s).toString();
        }
        QCOMPARE(dates, (QStringList{dayFromToday(0), dayFromToday(1), dayFromToday(3)}));
        QCOMPARE(vacationType, u"vacation"_s);
        QCOMPARE(get(u"/parent/upcoming?days=40"_s, token(kSeedGolanPhone)).value(u"days"_s).toInt(), 31);
        QCOMPARE(get(u"/parent/upcoming?days=abc"_s, token(kSeedGolanPhone)).value(u"days"_s).toInt(), 7);
        QCOMPARE(backend.send("GET", u"/parent/upcoming"_s, {}, token(u"0503456789"_s, u"employee"_s)).status, 403);
    }

    void paymentsSummaryOfTheOpenRequests()
    {
        const QJsonObject mine = get(u"/parent/payments/summary"_s, token(kSeedGolanPhone));
        QCOMPARE(mine.value(u"open_count"_s).toInt(), 2);
        QCOMPARE(mine.value(u"open_total"_s).toDouble(), 3550.5);
        QCOMPARE(mine.value(u"next"_s).toObject().value(u"id"_s).toInt(), 50);
        QCOMPARE(mine.value(u"next"_s).toObject().value(u"due_date"_s).toString(), dayFromToday(5));
        const QJsonObject none = get(u"/parent/payments/summary"_s, token(u"0541000009"_s));
        QCOMPARE(none.value(u"open_count"_s).toInt(), 0);
        QVERIFY(none.value(u"next"_s).isNull());
    }

    // Every status of the caller's children's reports; "open" becomes
    // "acknowledged" once, a closed one is refused, another's is not found.
    void missingItemsAndTheirAcknowledgement()
    {
        const QJsonArray reports =
            get(u"/parent/missing-items"_s, token(kSeedGolanPhone)).value(u"reports"_s).toArray();
        // 56 is about the whole class of child 4.
        QCOMPARE(rowIds(reports), (QList<qint64>{50, 51, 52, 53, 54, 55, 56}));
        QCOMPARE(reports.at(0).toObject().value(u"child_name"_s).toString(), u"תמר גולן"_s);
        QVERIFY(get(u"/parent/missing-items"_s, token(kSeedPeretzPhone)).value(u"reports"_s).toArray().isEmpty());

        QCOMPARE(backend.send("POST", u"/parent/missing-items/50/acknowledge"_s, {}, token(kSeedPeretzPhone)).status,
                 404);
        const auto acked = backend.send("POST", u"/parent/missing-items/50/acknowledge"_s, {}, token(kSeedGolanPhone));
        QCOMPARE(acked.status, 200);
        QCOMPARE(acked.json().value(u"report"_s).toObject().value(u"status"_s).toString(), u"acknowledged"_s);
        QCOMPARE(backend.send("POST", u"/parent/missing-items/50/acknowledge"_s, {}, token(kSeedGolanPhone)).status,
                 200);
        QCOMPARE(backend.send("POST", u"/parent/missing-items/55/acknowledge"_s, {}, token(kSeedGolanPhone)).status,
                 409);
        const QJsonObject first =
            get(u"/parent/missing-items"_s, token(kSeedGolanPhone)).value(u"reports"_s).toArray().at(0).toObject();
        QCOMPARE(first.value(u"status"_s).toString(), u"acknowledged"_s);
        QCOMPARE(first.value(u"acknowledged_by_parent_id"_s).toInt(), 3);
        QVERIFY(!first.value(u"acknowledged_at"_s).toString().isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestParentCardsRoutes)
#include "tst_parent_cards_routes.moc"
