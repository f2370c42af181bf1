// What the parent's tabs and pages read over HTTP: the day rows with the
// gate hand-over, the daycare's channel messages and the parent's replies,
// the journal of a day, the events, the weekend rota and the monthly
// report with its PDF; each for the parent's own person and children.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;
using nuvela::test::kSeedGolanPhone;
using nuvela::test::kSeedPeretzPhone;
using nuvela::test::rowIds;

namespace {

const QString kDahan = u"0541000007"_s; // מורן, children 8 (received) and 9 (being received)
const QString kShapira = u"0541000004"_s; // הילה שפירא, child 5 (at the gate)

// The ISO form (yyyy-MM-dd) serves both as a query value and as the start of the stored times,
// which continue with a space and the hour.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

// These tests mostly read the seed, so their expected ids, names and times are those of the demo
// data: a change to the seed has to be made here too. Only the gate test writes, with one
// check_in.
class TestParentTabsRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString token(const QString &phone, const QString &role = u"parent"_s) { return tokens.token(phone, role); }
    // Gives only the JSON and drops the status, so the checks of a refusal call backend.send
    // directly.
    QJsonObject get(const QString &path, const QString &who) { return backend.send("GET", path, {}, who).json(); }
    // Returns the child's row of today, or an empty object unless there is exactly one; a doubled
    // row therefore fails a test just as a missing one does.
    QJsonObject dayRow(const QString &who, qint64 child)
    {
        const QJsonArray rows =
            get(u"/attendance?date=%1&child_id=%2"_s.arg(today()).arg(child), who).value(u"attendance"_s).toArray();
        return rows.size() == 1 ? rows.at(0).toObject() : QJsonObject{};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    // Today's rows in each gate state, with who and when; another parent's
    // child gives no row.
    void theDayRowsCarryTheGateHandOver()
    {
        const QJsonObject waiting = dayRow(token(kShapira), 5);
        QCOMPARE(waiting.value(u"status"_s).toString(), u"waiting_at_gate"_s);
        QCOMPARE(waiting.value(u"bell_repeat_count"_s).toInt(), 3);
        // Compared only up to the minute, so the seconds of the seed are left open.
        QVERIFY(waiting.value(u"check_in_1"_s).toString().startsWith(today() + u" 08:20"_s));

        const QJsonObject receiving = dayRow(token(kDahan), 9);
        QCOMPARE(receiving.value(u"status"_s).toString(), u"being_received"_s);
        QCOMPARE(receiving.value(u"acknowledged_by_name"_s).toString(), u"דנה אברהם"_s);
        QVERIFY(receiving.value(u"acknowledged_at"_s).toString().endsWith(u"08:07:10"_s));

        const QJsonObject present = dayRow(token(kDahan), 8);
        QCOMPARE(present.value(u"status"_s).toString(), u"present"_s);
        // Each step has its own name and time: acknowledged_by_name while the child is being
        // received, received_by_name once present.
        QCOMPARE(present.value(u"received_by_name"_s).toString(), u"רונית כהן"_s);
        QVERIFY(!present.value(u"received_at"_s).toString().isEmpty());

        // Child 8 has a row today, as the check above shows, so the list is empty because of who
        // asks. This route leaves the row out instead of answering 403.
        QVERIFY(get(u"/attendance?date=%1&child_id=8"_s.arg(today()), token(kSeedGolanPhone))
                    .value(u"attendance"_s)
                    .toArray()
                    .isEmpty());

        // A combined arrival by the parent puts the child at the gate.
        QVERIFY(dayRow(token(kSeedGolanPhone), 3).isEmpty());
        // The flow_source makes the difference: the same check_in without it, in the day routes
        // test, leaves the day at arrived.
        const QJsonObject in{{u"person_type"_s, u"child"_s},
                             {u"person_id"_s, 3},
                             {u"action"_s, u"check_in"_s},
                             {u"flow_source"_s, u"combined"_s}};
        QCOMPARE(backend.send("POST", u"/attendance"_s, in, token(kSeedGolanPhone)).status, 200);
        const QJsonObject reported = dayRow(token(kSeedGolanPhone), 3);
        QCOMPARE(reported.value(u"status"_s).toString(), u"waiting_at_gate"_s);
        QVERIFY(reported.value(u"check_in_1"_s).toString().startsWith(today()));
    }

    // What the daycare sent the parent on every channel, newest first,
    // paged and by channel; the parent's own replies with what they answered.
    void theParentsChannelMessages()
    {
        const QJsonArray sent =
            get(u"/messages/outbox?limit=100&offset=0"_s, token(kSeedGolanPhone)).value(u"items"_s).toArray();
        // The ids are not in numeric order (22 stands between 7002 and 7003), so sorting by id
        // would fail here. The parentheses keep the commas of the list from splitting the macro's
        // arguments; a list of one id needs none.
        QCOMPARE(rowIds(sent), (QList<qint64>{7001, 7002, 22, 7003, 7004}));
        QCOMPARE(sent.at(0).toObject().value(u"channel"_s).toString(), u"whatsapp"_s);
        QCOMPARE(sent.at(3).toObject().value(u"sender_name"_s).toString(), u"המעון"_s);
        QCOMPARE(rowIds(get(u"/messages/outbox?channel=sms"_s, token(kSeedGolanPhone)).value(u"items"_s).toArray()),
                 QList<qint64>{7002});
        // From the five above, offset 1 skips 7001 and limit 2 takes the next two, 7002 and 22.
        QCOMPARE(
            rowIds(get(u"/messages/outbox?limit=2&offset=1"_s, token(kSeedGolanPhone)).value(u"items"_s).toArray()),
            (QList<qint64>{7002, 22}));

        const QJsonArray replies =
            get(u"/messages/inbox?limit=100&offset=0"_s, token(kSeedGolanPhone)).value(u"items"_s).toArray();
        QCOMPARE(rowIds(replies), (QList<qint64>{7001, 7002, 7003}));
        QCOMPARE(replies.at(0).toObject().value(u"matched_topic"_s).toString(), u"מי אוסף/ת את תמר היום?"_s);
        // The code 0 is a real answer, so the default is -1 to tell it from a missing one.
        QCOMPARE(replies.at(1).toObject().value(u"parsed_code"_s).toInt(-1), 0);
        // A reply that answers no known message has no such key, not an empty one.
        QVERIFY(!replies.at(2).toObject().contains(u"matched_template"_s));
        // Another parent sees none of these.
        QCOMPARE(rowIds(get(u"/messages/inbox"_s, token(kSeedPeretzPhone)).value(u"items"_s).toArray()),
                 QList<qint64>{3});
        QCOMPARE(rowIds(get(u"/messages/outbox"_s, token(kSeedPeretzPhone)).value(u"items"_s).toArray()),
                 QList<qint64>{21});
    }

    void theJournalOfADay()
    {
        const QJsonArray all = get(u"/journal?date="_s + today(), token(kSeedGolanPhone)).value(u"entries"_s).toArray();
        QCOMPARE(rowIds(all), (QList<qint64>{7001, 7002, 7003, 7004, 7005}));
        QCOMPARE(all.at(0).toObject().value(u"type"_s).toString(), u"meal"_s);
        QCOMPARE(all.at(0).toObject().value(u"child_name"_s).toString(), u"תמר גולן"_s);
        // With child_id the day narrows to one child: two of the five entries are child 4's.
        QCOMPARE(rowIds(get(u"/journal?date=%1&child_id=4"_s.arg(today()), token(kSeedGolanPhone))
                            .value(u"entries"_s)
                            .toArray()),
                 (QList<qint64>{7002, 7004}));
        // Unlike the day rows, which come back empty, the journal refuses another family's child
        // outright.
        QCOMPARE(backend.send("GET", u"/journal?date=%1&child_id=2"_s.arg(today()), {}, token(kSeedGolanPhone)).status,
                 403);
        // The date is required; leaving it out does not fall back to today.
        QCOMPARE(backend.send("GET", u"/journal"_s, {}, token(kSeedGolanPhone)).status, 400);
        QVERIFY(get(u"/journal?date="_s + today(), token(kSeedPeretzPhone)).value(u"entries"_s).toArray().isEmpty());
    }

    void theEventsFromADay()
    {
        const QJsonArray events =
            get(u"/events?from=%1&limit=200"_s.arg(today()), token(kSeedGolanPhone)).value(u"events"_s).toArray();
        // The order follows the events' time, not their ids.
        QCOMPARE(rowIds(events), (QList<qint64>{4, 1, 50, 51, 2, 53, 52}));
        QCOMPARE(events.at(0).toObject().value(u"event_time"_s).toString(), u"10:00"_s);
        // Without a from date the list still begins with the same event.
        QCOMPARE(rowIds(get(u"/events?limit=1"_s, token(kSeedGolanPhone)).value(u"events"_s).toArray()),
                 QList<qint64>{4});
        QCOMPARE(backend.send("GET", u"/events"_s, {}, token(u"0501234567"_s, u"owner"_s)).status, 403);
    }

    void theWeekendRotaOfTheParentsChildren()
    {
        const QJsonArray schedule =
            get(u"/parent/shabbat-parents/my-schedule"_s, token(kSeedGolanPhone)).value(u"schedule"_s).toArray();
        // One row covers a whole weekend for two children, a girl and a boy, each with a status of
        // their own: in the first, hers is completed while his is still scheduled.
        QCOMPARE(rowIds(schedule), (QList<qint64>{7001, 5, 2}));
        const QJsonObject done = schedule.at(0).toObject();
        QCOMPARE(done.value(u"girl_name"_s).toString(), u"תמר גולן"_s);
        QCOMPARE(done.value(u"girl_status"_s).toString(), u"completed"_s);
        QCOMPARE(done.value(u"boy_status"_s).toString(), u"scheduled"_s);
        QVERIFY(done.value(u"certificate_girl_url"_s).toString().startsWith(u"https://"_s));
        QCOMPARE(schedule.at(1).toObject().value(u"class_name"_s).toString().isEmpty(), false);
    }

    // Ready for one child, not for the other; the PDF is the backend's own,
    // behind the token; another parent's child is refused.
    void theMonthlyReportAndItsPdf()
    {
        const QJsonObject ready = get(u"/parent/reports/monthly/3"_s, token(kSeedGolanPhone));
        QCOMPARE(ready.value(u"available"_s), QJsonValue(true));
        const QString address = ready.value(u"pdf_url"_s).toString();
        QVERIFY2(address.startsWith(backend.apiUrl()), qPrintable(address));
        // Takes the path out of the full address and cuts the API prefix, since send() is given
        // routes relative to it here.
        const QString path = QUrl(address).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        const auto pdf = backend.send("GET", path, {}, token(kSeedGolanPhone));
        QCOMPARE(pdf.status, 200);
        // A PDF file begins with this signature, so an error page sent with status 200 would fail.
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QCOMPARE(backend.send("GET", path, {}, QString()).status, 401);
        // The parent's own token has just opened the same address, so the 401 and this 403 depend
        // only on who asks.
        QCOMPARE(backend.send("GET", path, {}, token(kSeedPeretzPhone)).status, 403);

        const QJsonObject notYet = get(u"/parent/reports/monthly/4"_s, token(kSeedGolanPhone));
        QCOMPARE(notYet.value(u"available"_s), QJsonValue(false));
        QVERIFY(!notYet.value(u"message"_s).toString().isEmpty());
        // While the report is not available its PDF route answers 404, even to the child's own
        // parent.
        QCOMPARE(backend.send("GET", u"/parent/reports/monthly/4/pdf"_s, {}, token(kSeedGolanPhone)).status, 404);
        QCOMPARE(backend.send("GET", u"/parent/reports/monthly/3"_s, {}, token(kSeedPeretzPhone)).status, 403);
        // Child 14 belongs to another daycare and counts as not found, while a child of another
        // family in the same daycare gives 403.
        QCOMPARE(backend.send("GET", u"/parent/reports/monthly/14"_s, {}, token(kSeedGolanPhone)).status, 404);
    }
};

// The include below brings in the moc output for the class declared in this .cpp.
NUVELA_TEST_GUILESS_MAIN(TestParentTabsRoutes)
#include "tst_parent_tabs_routes.moc"
