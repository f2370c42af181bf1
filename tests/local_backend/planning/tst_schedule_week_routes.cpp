// The weekly staff schedule over HTTP: only the owner (or an acting
// administrator) of the daycare, a saved week read back as saved, rows
// naming another daycare's staff member refused, the staffing figures that
// follow the saved week, the copy from the week before, the generator's
// plain fill and the setup check of a daycare without hours.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::DemoBackendFixture;

namespace {

// Modulo 7 is the number of days since Sunday, 0 on a Sunday and 6 on a Saturday. On a Wednesday,
// 3, the current week starts at -3 days and week 1 at +4.
QString sundayText(int weeks)
{
    const QDate today = QDate::currentDate();
    return today.addDays(-(today.dayOfWeek() % 7) + 7 * weeks).toString(u"yyyy-MM-dd"_s);
}

// One shift of the weekly save. The place is text because it holds either a class number, such as
// "1", or a word such as "opening"; the times go out as given, so tests can send loose or wrong
// ones.
QJsonObject row(int employee, const QString &day, const QString &place, const QString &from, const QString &to)
{
    return {{u"employee_id"_s, employee},
            {u"day"_s, day},
            {u"class_id"_s, place},
            {u"shift_start"_s, from},
            {u"shift_end"_s, to}};
}

} // namespace

// Slots that write use weeks of their own, 1 and 2 for saving and copying, 3 for refusals and 4
// for the generator, so they do not disturb each other on the shared backend. The other daycare's
// settings do carry over: the test without hours has to run before the one that stores them.
class TestScheduleWeekRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject week(const QString &sunday, const QString &bearer)
    {
        // The reply holds both the rows under schedule and the setup_check, so the tests of the
        // settings read it as well.
        return backend.send("GET", u"/owner/schedule?week_start="_s + sunday, {}, bearer).json();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void onlyTheOwnersOfTheDaycare()
    {
        QCOMPARE(backend.send("GET", u"/owner/schedule?week_start="_s + sundayText(0), {}, staff()).status, 403);
        QCOMPARE(
            backend.send("POST", u"/owner/schedule"_s, QJsonObject{{u"week_start"_s, sundayText(0)}}, staff()).status,
            403);
        // The owner may ask, so this 400 is about a week_start that is not a date.
        QCOMPARE(backend.send("GET", u"/owner/schedule?week_start=soon"_s, {}, owner()).status, 400);
    }

    void aSavedWeekReadsBackAndDrivesTheStaffingFigures()
    {
        const QString sunday = sundayText(1);
        // The third row is written out because row() has no keys for an override. Member 2 gets
        // two shifts, Sunday's opening and Tuesday's class 1, which matters for the counts below.
        const QJsonArray rows{row(1, u"sunday"_s, u"1"_s, u"07:30"_s, u"16:30"_s),
                              row(2, u"sunday"_s, u"opening"_s, u"7:00"_s, u"12:00"_s),
                              QJsonObject{{u"employee_id"_s, 2},
                                          {u"day"_s, u"tuesday"_s},
                                          {u"class_id"_s, u"1"_s},
                                          {u"shift_start"_s, u"08:00"_s},
                                          {u"shift_end"_s, u"12:00"_s},
                                          {u"override_availability"_s, true},
                                          {u"override_note"_s, u"החלפה"_s}}};
        QCOMPARE(backend
                     .send("POST", u"/owner/schedule"_s, QJsonObject{{u"week_start"_s, sunday}, {u"schedule"_s, rows}},
                           owner())
                     .status,
                 200);
        const QJsonObject read = week(sunday, owner());
        // The reply groups shifts by member, with the days as keys. Keying the groups by member id
        // lets the checks read as member, day, field.
        QJsonObject byMember;
        for (const QJsonValue &entry : read.value(u"schedule"_s).toArray())
            byMember.insert(QString::number(entry[u"employee_id"].toInt()), entry[u"shifts"]);
        // The class went out as the text "1" and has to come back as a number; toInt on a text
        // would give 0.
        QCOMPARE(byMember[u"1"][u"sunday"][u"class_id"].toInt(), 1);
        // The word "opening" is not returned as a class: the shift carries a flag instead.
        QCOMPARE(byMember[u"2"][u"sunday"][u"is_opening_staff"].toInt(), 1);
        // The loose "7:00" comes back with its leading zero and seconds.
        QCOMPARE(byMember[u"2"][u"sunday"][u"shift_start"].toString(), u"07:00:00"_s);
        QVERIFY(byMember[u"2"][u"tuesday"][u"override_availability"].toBool());
        QCOMPARE(byMember[u"2"][u"tuesday"][u"override_note"].toString(), u"החלפה"_s);
        QVERIFY(read.value(u"setup_check"_s)[u"ok"].toBool());

        const QJsonObject staffing =
            backend.send("GET", u"/owner/staffing-status?week="_s + sunday, {}, owner()).json();
        // Member 1 works 07:30 to 16:30 and member 2 opens from 07:00 to 12:00. Both count at
        // class 1's opening, which makes 2, and only member 1 is left at closing, which makes 1.
        const QJsonObject sundayClass1 = staffing[u"days"][u"sunday"][u"per_class"][u"1"].toObject();
        QCOMPARE(sundayClass1.value(u"planned_open"_s).toInt(), 2);
        QCOMPARE(sundayClass1.value(u"planned_close"_s).toInt(), 1);
        // Member 2's Tuesday and both Sunday shifts must not spill over into Monday, which has no
        // rows.
        QCOMPARE(staffing[u"days"][u"monday"][u"per_class"][u"1"][u"planned_open"].toInt(), 0);

        // The week after gets it by the copy, and an empty save empties it again.
        const auto copied = backend.send("POST", u"/owner/schedule/copy-from-week"_s,
                                         QJsonObject{{u"target_week_start"_s, sundayText(2)}}, owner());
        QCOMPARE(copied.status, 200);
        QVERIFY(!copied.json().value(u"message"_s).toString().isEmpty());
        // Two entries for three saved rows, because the list has one entry for each member and
        // member 2's two days share one.
        QCOMPARE(week(sundayText(2), owner()).value(u"schedule"_s).toArray().size(), 2);
        // A save replaces the whole week, so an empty list clears it.
        QCOMPARE(backend
                     .send("POST", u"/owner/schedule"_s,
                           QJsonObject{{u"week_start"_s, sundayText(2)}, {u"schedule"_s, QJsonArray()}}, owner())
                     .status,
                 200);
        QCOMPARE(week(sundayText(2), owner()).value(u"schedule"_s).toArray().size(), 0);
    }

    void rowsOfAnotherDaycareOrMalformedAreRefused()
    {
        const QList<QJsonObject> refused{
            row(5, u"sunday"_s, u"1"_s, u"07:00"_s, u"12:00"_s), row(1, u"sunday"_s, u"3"_s, u"07:00"_s, u"12:00"_s),
            row(1, u"someday"_s, u"1"_s, u"07:00"_s, u"12:00"_s), row(1, u"sunday"_s, u"1"_s, u"12:00"_s, u"07:00"_s)};
        // Sent one at a time, so each has to be refused by itself: member 5, class 3, a day that
        // does not exist, and a shift that ends before it starts.
        for (const QJsonObject &bad : refused)
            QCOMPARE(backend
                         .send("POST", u"/owner/schedule"_s,
                               QJsonObject{{u"week_start"_s, sundayText(3)}, {u"schedule"_s, QJsonArray{bad}}}, owner())
                         .status,
                     400);
        // Nothing of the four attempts may have been stored.
        QCOMPARE(week(sundayText(3), owner()).value(u"schedule"_s).toArray().size(), 0);
    }

    void theGeneratorFillsTheWeek()
    {
        const auto generated =
            backend.send("POST", u"/owner/schedule/generate"_s,
                         QJsonObject{{u"week_start"_s, sundayText(4)}, {u"preferences"_s, QJsonObject()}}, owner());
        QCOMPARE(generated.status, 200);
        QCOMPARE(generated.json().value(u"warnings"_s).toArray().size(), 1);
        QCOMPARE(generated.json().value(u"info_notices"_s).toArray().size(), 1);
        // Reads the week through the ordinary route, so the generator must have saved its rows and
        // not only returned them.
        const QJsonArray schedule = week(sundayText(4), owner()).value(u"schedule"_s).toArray();
        QVERIFY(!schedule.isEmpty());
        // The member whose Tuesday is "Off" is not placed on it.
        for (const QJsonValue &entry : schedule)
            if (entry[u"employee_id"].toInt() == 2)
                QVERIFY(!entry[u"shifts"].toObject().contains(u"tuesday"_s));
    }

    void aDaycareWithoutHoursIsSentToItsSettings()
    {
        // Only the daycare with no hours is asked here; the saved-week test has already seen ok
        // for the first one.
        const QJsonObject check = week(sundayText(0), northOwner()).value(u"setup_check"_s).toObject();
        QVERIFY(!check.value(u"ok"_s).toBool());
        // One item that points to the settings is enough; others may stand beside it.
        bool settings = false;
        for (const QJsonValue &item : check.value(u"items"_s).toArray())
            settings = settings || item[u"target"].toString() == u"settings";
        QVERIFY(settings);
    }

    void aClosedDayNeedsNoHours()
    {
        // Hours from Sunday to Thursday and Friday marked closed: nothing is missing.
        QJsonObject hours{{u"closed_friday"_s, 1}};
        // The keys are built from the day's name, as in open_time_sunday. Friday is covered by
        // closed_friday alone and gets no hours.
        for (const QString &day : {u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s}) {
            hours.insert(u"open_time_"_s + day, u"07:30"_s);
            hours.insert(u"close_time_"_s + day, u"16:00"_s);
        }
        QCOMPARE(backend.send("PUT", u"/owner/settings"_s, hours, northOwner()).status, 200);
        const QJsonObject check = week(sundayText(0), northOwner()).value(u"setup_check"_s).toObject();
        // Prints the whole check on failure, so the item still reported as missing can be read
        // from the log.
        QVERIFY2(check.value(u"ok"_s).toBool(), QJsonDocument(check).toJson().constData());
        // Friday open again without its hours is missing them.
        QCOMPARE(backend.send("PUT", u"/owner/settings"_s, QJsonObject{{u"closed_friday"_s, 0}}, northOwner()).status,
                 200);
        QVERIFY(!week(sundayText(0), northOwner()).value(u"setup_check"_s)[u"ok"].toBool());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestScheduleWeekRoutes)

#include "tst_schedule_week_routes.moc"
