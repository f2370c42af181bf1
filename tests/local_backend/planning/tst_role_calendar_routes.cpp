// The role calendars and the daycare's events over HTTP: each role's month
// only for that role, the merged sources (daycare events, birthdays, closure
// days, weekend-parent turns), the staff member's schedule context, what a
// parent sees of other families, the event editor's keys as stored, the
// parent's event request left for the managers, and the association's
// public events beside the namespace.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::dayFromToday;
using nuvela::test::DemoBackendFixture;

// The slots share one backend and run in their declared order, so events created here remain for
// later slots. The helpers fetch a role's month and sort its merged list by type; the tests then
// look up known ids among the items, because the number of items in a month depends on today's
// date.
class TestRoleCalendarRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonObject month(const QString &path, const QString &bearer, const QDate &when = QDate::currentDate())
    {
        // The default date is evaluated at each call, so a call without one asks for the current
        // month. The route takes month and year as plain numbers, with no leading zero.
        return backend.send("GET", path + u"?month=%1&year=%2"_s.arg(when.month()).arg(when.year()), {}, bearer).json();
    }
    // Picks one source out of the merged list and keeps its order. No match gives an empty list,
    // so tests that expect an item keep a flag that the loop has to set.
    QList<QJsonObject> itemsOf(const QJsonObject &reply, const QString &type)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &item : reply.value(u"events"_s).toArray())
            if (item[u"type"].toString() == type)
                out.append(item.toObject());
        return out;
    }
    // The parent whose own children are 3 and 4 in the birthday test.
    QString parent() { return token(u"0541000003"_s, u"parent"_s); }
    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void eachRoleReadsOnlyItsOwnCalendar()
    {
        // A valid month, so the refusals below can only be about the role.
        const QString query = u"?month=%1&year=%2"_s.arg(QDate::currentDate().month()).arg(QDate::currentDate().year());
        QCOMPARE(backend.send("GET", u"/owner/calendar/events"_s + query, {}, parent()).status, 403);
        QCOMPARE(backend.send("GET", u"/employee/calendar/events"_s + query, {}, parent()).status, 403);
        QCOMPARE(backend.send("GET", u"/parent/calendar/events"_s + query, {}, plainStaff()).status, 403);
        // Title and date are acceptable, the date three days ahead, so the 403 is about the
        // employee's role and not about the request.
        QCOMPARE(backend
                     .send("POST", u"/parent/event-request"_s,
                           QJsonObject{{u"title"_s, u"x"_s}, {u"preferred_date"_s, dayFromToday(3)}}, plainStaff())
                     .status,
                 403);
        // The right role this time, so it is the month 13 that is refused, with 400.
        QCOMPARE(backend.send("GET", u"/owner/calendar/events?month=13&year=2026"_s, {}, owner()).status, 400);
    }

    // Looks for one known item of each kind in the current month and compares it with dates
    // counted from today.
    void theOwnersMonthMergesEverySource()
    {
        const QJsonObject reply = month(u"/owner/calendar/events"_s, owner());
        bool sports = false;
        for (const QJsonObject &event : itemsOf(reply, u"event"_s))
            if (event.value(u"event_id"_s).toInt() == 4) {
                // Set once event 4 is seen. Without the flag a month lacking the event would run
                // through the loop and pass.
                sports = true;
                QCOMPARE(event.value(u"date"_s).toString(), dayFromToday(0));
                QCOMPARE(event.value(u"event_time"_s).toString(), u"10:00"_s);
            }
        QVERIFY(sports);
        // The staff member's birthday falls today; children's birthdays carry their class.
        bool ownBirthday = false;
        for (const QJsonObject &birthday : itemsOf(reply, u"birthday"_s)) {
            // A child's birthday has no employee_id and reads as 0 here, so only the staff
            // member's item reaches the assignment. The flag becomes true only when that item is
            // dated today.
            if (birthday.value(u"employee_id"_s).toInt() == 2)
                ownBirthday = birthday.value(u"date"_s).toString() == dayFromToday(0);
            // A missing class_id reads as 0 and fails, so each child's birthday must name a class.
            if (birthday.contains(u"child_id"_s))
                QVERIFY(birthday.value(u"class_id"_s).toInt() > 0);
        }
        QVERIFY(ownBirthday);
        // Another daycare's events never show.
        for (const QJsonObject &event : itemsOf(month(u"/owner/calendar/events"_s, northOwner()), u"event"_s))
            QVERIFY(event.value(u"event_id"_s).toInt() != 4);
    }

    void theStaffReplyCarriesTheScheduleContext()
    {
        const QJsonObject reply = month(u"/employee/calendar/events"_s, plainStaff());
        // The context lies beside the events in the same reply. The default class has to be 1, and
        // classes_by_date has to be an object even if it holds no dates.
        const QJsonObject context = reply.value(u"schedule_context"_s).toObject();
        QCOMPARE(context.value(u"default_class_id"_s).toInt(), 1);
        QVERIFY(context.value(u"classes_by_date"_s).isObject());
    }

    void aParentSeesOnlyTheirOwnChildrensBirthdays()
    {
        // Twelve months in a row cover a birthday in whichever month it falls. addMonths shortens
        // the day when needed, so from 31 January the next step is the end of February and no
        // month is skipped.
        for (int offset = 0; offset < 12; ++offset)
            for (const QJsonObject &birthday :
                 itemsOf(month(u"/parent/calendar/events"_s, parent(), QDate::currentDate().addMonths(offset)),
                         u"birthday"_s)) {
                QVERIFY(!birthday.contains(u"employee_id"_s));
                // A birthday without a child_id reads as 0 and fails too; the message prints the
                // id that should not be there.
                const int child = birthday.value(u"child_id"_s).toInt();
                QVERIFY2(child == 3 || child == 4, qPrintable(QString::number(child)));
            }
    }

    // The editor sends date, type, start_time and reminder_enabled, and the stored event answers
    // with event_date, event_type, event_time and send_reminder. Creating, editing and the
    // calendar all have to agree on this translation.
    void theEditorsKeysAreStoredUnderTheListsKeys()
    {
        const QJsonObject body{{u"title"_s, u"מסיבת סוף שנה"_s}, {u"description"_s, u""_s},
                               {u"date"_s, dayFromToday(4)},     {u"type"_s, u"show"_s},
                               {u"reminder_enabled"_s, 0},       {u"start_time"_s, u"17:30"_s}};
        const auto created = backend.send("POST", u"/owner/events"_s, body, owner());
        QCOMPARE(created.status, 201);
        // The id ties the steps together: the stored event is read by it, edited by it and then
        // looked for in the calendar.
        const int id = created.json().value(u"id"_s).toInt();
        QJsonObject stored =
            backend.send("GET", u"/owner/events/%1"_s.arg(id), {}, owner()).json()[u"event"].toObject();
        QCOMPARE(stored.value(u"event_date"_s).toString(), dayFromToday(4));
        QCOMPARE(stored.value(u"event_type"_s).toString(), u"show"_s);
        QCOMPARE(stored.value(u"event_time"_s).toString(), u"17:30"_s);
        QCOMPARE(stored.value(u"send_reminder"_s).toInt(), 0);
        // An edit keeps its day under the list's key; the calendar lists it there.
        QJsonObject edit = body;
        edit.insert(u"date"_s, dayFromToday(5));
        // An empty start time has to be accepted by the edit, which may leave an event without an
        // hour.
        edit.insert(u"start_time"_s, u""_s);
        QCOMPARE(backend.send("PUT", u"/owner/events/%1"_s.arg(id), edit, owner()).status, 200);
        stored = backend.send("GET", u"/owner/events/%1"_s.arg(id), {}, owner()).json()[u"event"].toObject();
        QCOMPARE(stored.value(u"event_date"_s).toString(), dayFromToday(5));
        bool listed = false;
        // Asks for the month of the new day, not of today: five days on may already be the next
        // month. Id and date must match on the same item, so an event still listed on its old day
        // does not count.
        for (const QJsonObject &event :
             itemsOf(month(u"/owner/calendar/events"_s, owner(), QDate::currentDate().addDays(5)), u"event"_s))
            listed = listed
                || (event.value(u"event_id"_s).toInt() == id && event.value(u"date"_s).toString() == dayFromToday(5));
        QVERIFY(listed);
        // The date is valid, so the 400 answers the title made of one space.
        QCOMPARE(backend
                     .send("POST", u"/owner/events"_s, QJsonObject{{u"title"_s, u" "_s}, {u"date"_s, dayFromToday(1)}},
                           owner())
                     .status,
                 400);
    }

    // The request becomes a message, and its message_id is what the owner approves. The request
    // names child 3, one of this parent's own.
    void aParentsRequestWaitsForTheManagers()
    {
        const auto sent = backend.send("POST", u"/parent/event-request"_s,
                                       QJsonObject{{u"title"_s, u"יום הולדת בגן"_s},
                                                   {u"preferred_date"_s, dayFromToday(6)},
                                                   {u"notes"_s, u"עם עוגה"_s},
                                                   {u"child_id"_s, 3}},
                                       parent());
        QCOMPARE(sent.status, 201);
        const int id = sent.json().value(u"message_id"_s).toInt();
        const auto approved =
            backend.send("POST", u"/messages/%1/approve-event-request"_s.arg(id), QJsonObject(), owner());
        QCOMPARE(approved.status, 200);
        // Someone else's child, a day gone by and a blank title are refused.
        const QList<QJsonObject> refused{
            {{u"title"_s, u"x"_s}, {u"preferred_date"_s, dayFromToday(6)}, {u"child_id"_s, 1}},
            {{u"title"_s, u"x"_s}, {u"preferred_date"_s, dayFromToday(-1)}},
            {{u"title"_s, u"  "_s}, {u"preferred_date"_s, dayFromToday(6)}}};
        // The three bodies fail for different reasons, so the test asks for some error status and
        // leaves the exact code open.
        for (const QJsonObject &body : refused)
            QVERIFY(backend.send("POST", u"/parent/event-request"_s, body, parent()).status >= 400);
    }

    void theAssociationsEventsLieBesideTheNamespace()
    {
        // Two days ahead may already be the next year: on 30 December this gives the year that
        // starts on 1 January.
        const int year = QDate::currentDate().addDays(2).year();
        // Sent without a token, as the public has none.
        const auto reply = backend.send("GET", u"/wp-json/quorvel/v1/events/%1"_s.arg(year));
        QCOMPARE(reply.status, 200);
        // The answer is a bare JSON array, not an object with a key, so the body is parsed here
        // directly.
        const QJsonArray entries = QJsonDocument::fromJson(reply.body).array();
        QVERIFY(!entries.isEmpty());
        // Dates start with their year, so a prefix is enough to show that the path's year selects
        // the events.
        for (const QJsonValue &entry : entries)
            QVERIFY(entry[u"date"].toString().startsWith(QString::number(year)));
        // A year with no events has to give a list of zero entries.
        QCOMPARE(QJsonDocument::fromJson(backend.send("GET", u"/wp-json/quorvel/v1/events/1999"_s).body).array().size(),
                 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestRoleCalendarRoutes)

#include "tst_role_calendar_routes.moc"
