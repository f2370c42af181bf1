// The owner's vacation calendars over HTTP: who may call them (the owner of
// the calendar's daycare, or an administrator acting for it), events with
// their checks, copying a year on, the picture import and its apply, the
// recommended calendar, and the role calendars that show the published days.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::byId;
using nuvela::test::DemoBackendFixture;

namespace {

// Today plus the offset in ISO form. The seed's vacation days are counted from today too, so tests
// name them by offset, such as 6 for the start of the closure.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s);
}

// Builds a multipart body with one file. Its name says PNG and its type says nothing about the
// content, so the import has to tell pictures, PDFs and other bytes apart by reading them.
QByteArray form(const QByteArray &bytes)
{
    return "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"luach.png\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
        + bytes + "\r\n--XyZ--\r\n";
}

} // namespace

// Calendars 7301 and 7302 belong to the owner's daycare, 7303 and 7304 to the other one, whose
// owner is northOwner. The slots share one backend in their declared order, and one order matters:
// the administrator's test counts exactly two calendars in daycare 2, so it has to run before the
// recommended one is added there.
class TestVacationCalendarRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray calendarEvents(qint64 calendarId, const QString &bearer)
    {
        // Gives only the list. A reply without an events key reads as an empty array too, so
        // refusals are checked by status through backend.send.
        return backend.send("GET", u"/owner/vacation-calendars/%1/events"_s.arg(calendarId), {}, bearer)
            .json()
            .value(u"events"_s)
            .toArray();
    }
    // The month of any role's calendar, for the path given. Without a date it asks for the current
    // month, worked out at each call.
    QJsonArray monthOf(const QString &path, const QString &bearer, const QDate &when = QDate::currentDate())
    {
        return backend.send("GET", path + u"?month=%1&year=%2"_s.arg(when.month()).arg(when.year()), {}, bearer)
            .json()
            .value(u"events"_s)
            .toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // QtTest runs the slot of the same name once for each row here, so a failure is reported under
    // the row's name. A new route of these calendars needs its own row to be covered.
    void onlyTheOwnerOfTheCalendarsDaycare_data()
    {
        // The types have to match the QFETCH lines in the test: the rows use byte array literals
        // for the method and strings for the path.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << "GET"_ba << u"/owner/vacation-calendars"_s;
        QTest::newRow("create") << "POST"_ba << u"/owner/vacation-calendars"_s;
        // Calendar 7303 and event 7318 belong to daycare 2, so the rows that name them also test
        // the owner of daycare 1.
        QTest::newRow("get") << "GET"_ba << u"/owner/vacation-calendars/7303"_s;
        QTest::newRow("update") << "PUT"_ba << u"/owner/vacation-calendars/7303"_s;
        QTest::newRow("duplicate") << "POST"_ba << u"/owner/vacation-calendars/7303/duplicate"_s;
        QTest::newRow("events") << "GET"_ba << u"/owner/vacation-calendars/7303/events"_s;
        QTest::newRow("add event") << "POST"_ba << u"/owner/vacation-calendars/7303/events"_s;
        QTest::newRow("update event") << "PUT"_ba << u"/owner/vacation-calendar/events/7318"_s;
        QTest::newRow("delete event") << "DELETE"_ba << u"/owner/vacation-calendar/events/7318"_s;
        QTest::newRow("import") << "POST"_ba << u"/owner/vacation-calendars/7303/import-image"_s;
        QTest::newRow("apply") << "POST"_ba << u"/owner/vacation-calendars/7303/import-apply"_s;
        QTest::newRow("template") << "GET"_ba << u"/owner/vacation-calendar/recommended-template"_s;
        QTest::newRow("recommended") << "POST"_ba << u"/owner/vacation-calendar/apply-recommended"_s;
    }
    // The three logins that are not owners are refused on each row. The owner's 404 is asked only
    // where the path holds an id, found by "/73", because the owner may use the routes without
    // one, such as the list and the create.
    void onlyTheOwnerOfTheCalendarsDaycare()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // One body serves all the methods. It has a title and a valid start, so a refusal has no
        // cause in the data.
        const QJsonObject body{{u"title"_s, u"x"_s}, {u"start_date"_s, day(1)}};
        QCOMPARE(backend.send(method, path, body, staff()).status, 403);
        QCOMPARE(backend.send(method, path, body, token(u"0541000002"_s, u"parent"_s)).status, 403);
        QCOMPARE(backend.send(method, path, body, token(u"0506789012"_s, u"employee"_s)).status, 403);
        // Daycare 1's owner does not find daycare 2's calendar or its events.
        if (path.contains(u"/73"_s))
            QCOMPARE(backend.send(method, path, body, owner()).status, 404);
    }

    void actingAdministratorWorksInsideTheDaycare()
    {
        // The administrator's role alone opens nothing: the list answers 403 until a daycare has
        // been taken on.
        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        QCOMPARE(backend.send("GET", u"/owner/vacation-calendars"_s, {}, admin).status, 403);
        // Takes on daycare 2, with the acknowledgement in the same request. From here the same
        // token works as that daycare's owner would.
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        const QJsonArray calendars =
            backend.send("GET", u"/owner/vacation-calendars"_s, {}, admin).json().value(u"calendars"_s).toArray();
        QCOMPARE(calendars.size(), 2);
        QVERIFY(!byId(calendars, 7303).isEmpty());
        // Acting for daycare 2 does not reach daycare 1, so calendar 7301 is not found.
        QCOMPARE(backend.send("GET", u"/owner/vacation-calendars/7301"_s, {}, admin).status, 404);
        // Ends the acting state, so it does not last into later slots.
        QCOMPARE(backend.send("POST", u"/admin/support/release-assume"_s, {}, admin).status, 200);
    }

    // Takes a new calendar through its life: made as a draft, given an event that is changed and
    // deleted, then renamed and published. It is empty when it is published, so it adds no days to
    // the role calendars tested later.
    void calendarsAndTheirEvents()
    {
        // A title of spaces is not refused but replaced by the default title, checked below.
        const BackendReply made = backend.send("POST", u"/owner/vacation-calendars"_s,
                                               QJsonObject{{u"title"_s, u"  "_s}, {u"status"_s, u"draft"_s}}, owner());
        QCOMPARE(made.status, 201);
        const qint64 id = made.json().value(u"id"_s).toInteger();
        // The new id comes under two keys, id and calendar_id, and both have to be the same
        // number.
        QCOMPARE(made.json().value(u"calendar_id"_s).toInteger(), id);
        QCOMPARE(made.json()[u"calendar"][u"title"].toString(), u"לוח חופשות"_s);
        // Draft and published are accepted in this test; archived is not a status a new calendar
        // may have.
        QCOMPARE(
            backend.send("POST", u"/owner/vacation-calendars"_s, QJsonObject{{u"status"_s, u"archived"_s}}, owner())
                .status,
            400);
        // The newest first.
        const QJsonArray listed =
            backend.send("GET", u"/owner/vacation-calendars"_s, {}, owner()).json().value(u"calendars"_s).toArray();
        QCOMPARE(listed.first()[u"id"].toInteger(), id);
        // The seeded calendar has five events, the number the duplicate has to reach as well.
        QCOMPARE(byId(listed, 7301).value(u"events_count"_s).toInt(), 5);

        const QString events = u"/owner/vacation-calendars/%1/events"_s.arg(id);
        // The end is sent as an empty text and the hours delta as a negative number; both are read
        // back from the list below.
        const BackendReply added = backend.send("POST", events,
                                                QJsonObject{{u"title"_s, u"חנוכה"_s},
                                                            {u"start_date"_s, day(20)},
                                                            {u"end_date"_s, u""_s},
                                                            {u"skip_schedule"_s, true},
                                                            {u"affects_hours_delta"_s, -30},
                                                            {u"source"_s, u"manual"_s}},
                                                owner());
        QCOMPARE(added.status, 201);
        const qint64 eventId = added.json().value(u"id"_s).toInteger();
        // The calendar is new, so its first event is the one just added.
        QJsonObject event = calendarEvents(id, owner()).first().toObject();
        QCOMPARE(event.value(u"end_date"_s).toString(), day(20)); // a blank end is the start
        QCOMPARE(event.value(u"affects_hours_delta"_s).toInt(), -30);

        // The backend judges the dates.
        const QList<QJsonObject> refused{{{u"start_date"_s, u"2026-02-30"_s}},
                                         {{u"start_date"_s, u"14/05/2026"_s}},
                                         {{u"start_date"_s, day(5)}, {u"end_date"_s, day(4)}},
                                         {{u"start_date"_s, day(5)}, {u"end_date"_s, day(400)}},
                                         {{u"start_date"_s, day(5)}, {u"affects_hours_delta"_s, 2000}},
                                         {{u"start_date"_s, day(5)}, {u"skip_schedule"_s, u"yes"_s}}};
        // Each body has one thing wrong: a day that does not exist, a day-first date, an end
        // before the start, an end 395 days after the start, a delta of 2000, and a text where a
        // boolean belongs. The empty list after the delete further down shows that none of them
        // was stored.
        for (const QJsonObject &body : refused)
            QCOMPARE(backend.send("POST", events, body, owner()).status, 400);

        // The path names the event without its calendar, so the backend has to find the owner
        // through the event itself.
        const QString path = u"/owner/vacation-calendar/events/%1"_s.arg(eventId);
        // Null clears the hours delta, and a cleared delta is left out of the event altogether
        // rather than returned as 0.
        QCOMPARE(backend
                     .send("PUT", path,
                           QJsonObject{{u"title"_s, u"חנוכה מעודכן"_s},
                                       {u"start_date"_s, day(21)},
                                       {u"end_date"_s, day(22)},
                                       {u"affects_hours_delta"_s, QJsonValue::Null}},
                           owner())
                     .status,
                 200);
        event = calendarEvents(id, owner()).first().toObject();
        QCOMPARE(event.value(u"title"_s).toString(), u"חנוכה מעודכן"_s);
        QCOMPARE(event.value(u"end_date"_s).toString(), day(22));
        QVERIFY(!event.contains(u"affects_hours_delta"_s));
        // The other owner's edit and delete come before the real delete, while the event exists;
        // afterwards a 404 would prove nothing about ownership.
        QCOMPARE(backend.send("PUT", path, QJsonObject{{u"title"_s, u"x"_s}}, northOwner()).status, 404);
        QCOMPARE(backend.send("DELETE", path, {}, northOwner()).status, 404);
        QCOMPARE(backend.send("DELETE", path, {}, owner()).status, 200);
        QVERIFY(calendarEvents(id, owner()).isEmpty());

        // An empty year label is accepted, unlike an unknown status.
        QCOMPARE(backend
                     .send("PUT", u"/owner/vacation-calendars/%1"_s.arg(id),
                           QJsonObject{{u"title"_s, u"לוח 2026"_s}, {u"academic_year_label"_s, u""_s}}, owner())
                     .status,
                 200);
        // Sends the status alone, without a title, and reads the result from the calendar in the
        // reply.
        QCOMPARE(backend
                     .send("PUT", u"/owner/vacation-calendars/%1"_s.arg(id), QJsonObject{{u"status"_s, u"published"_s}},
                           owner())
                     .json()[u"calendar"][u"status"]
                     .toString(),
                 u"published"_s);
    }

    void duplicateMovesTheDatesAYearOn()
    {
        // Copies the calendar with its events moved one year on. The copy is a draft, so its days
        // stay out of the role calendars.
        const BackendReply copy = backend.send("POST", u"/owner/vacation-calendars/7301/duplicate"_s,
                                               QJsonObject{{u"shift_years"_s, 1}, {u"status"_s, u"draft"_s}}, owner());
        QCOMPARE(copy.status, 201);
        const qint64 id = copy.json().value(u"id"_s).toInteger();
        const QJsonObject made =
            backend.send("GET", u"/owner/vacation-calendars/%1"_s.arg(id), {}, owner()).json()[u"calendar"].toObject();
        QCOMPARE(made.value(u"status"_s).toString(), u"draft"_s);
        // The copy keeps the original title and adds a suffix that marks it as a copy.
        QCOMPARE(made.value(u"title"_s).toString(), u"לוח חופשות — שנת הלימודים (עותק)"_s);
        const QJsonArray copied = calendarEvents(id, owner());
        QCOMPARE(copied.size(), 5);
        // The six days are added before the year, as the closure starts six days from today and is
        // then moved. addYears keeps month and day, except that 29 February becomes 28 February: a
        // start on 29 February 2028 moves to 28 February 2029.
        const QString closure = QDate::currentDate().addDays(6).addYears(1).toString(u"yyyy-MM-dd"_s);
        bool found = false;
        // Title and date have to match on the same event, so a closure left on its old date does
        // not count.
        for (const QJsonValue &event : copied)
            found = found
                || (event[u"title"].toString() == u"חופשת חנוכה — המעון סגור"_s
                    && event[u"start_date"].toString() == closure);
        QVERIFY(found);
        // A shift of 99 years is refused rather than shortened.
        QCOMPARE(backend
                     .send("POST", u"/owner/vacation-calendars/7301/duplicate"_s, QJsonObject{{u"shift_years"_s, 99}},
                           owner())
                     .status,
                 400);
    }

    // The file's name is the same for each upload through form, so the different answers come from
    // the bytes alone.
    void importTakesPicturesAndPdfsByTheirContent()
    {
        const QString path = u"/owner/vacation-calendars/7302/import-image"_s;
        const BackendReply png = upload(path, form(nuvela::test::samplePng()), owner());
        QCOMPARE(png.status, 200);
        // Four suggestions are expected, dated 40 and 60 days from today for the first two. One is
        // read by start_date and the other by start, so the reply has to offer both spellings.
        const QJsonArray suggestions = png.json().value(u"suggestions"_s).toArray();
        QCOMPARE(suggestions.size(), 4);
        QCOMPARE(suggestions.at(0)[u"start_date"].toString(), day(40));
        QCOMPARE(suggestions.at(1)[u"start"].toString(), day(60));
        // A PDF is accepted on the same route although the form calls it a PNG, and file_kind
        // tells the caller what it was.
        QCOMPARE(upload(path, form(nuvela::test::samplePdf()), owner()).json().value(u"file_kind"_s).toString(),
                 u"pdf"_s);
        QCOMPARE(upload(path, form("<html>not a picture</html>"), owner()).status, 400);
        // The eight bytes of the PNG signature followed by HTML are refused, so a matching start
        // is not enough to pass as a picture.
        QCOMPARE(upload(path, form("\x89PNG\r\n\x1A\n<html>not a picture</html>"), owner()).status, 400);
        // A body with only the closing boundary holds no file at all and answers 400, as
        // unreadable content does.
        QCOMPARE(upload(path, "--XyZ--\r\n", owner()).status, 400);
        // The three opening bytes of a JPEG and 5 MiB of filler make 5,242,883 bytes. The start
        // looks like a picture, and the answer is still 413 for the size.
        QCOMPARE(upload(path, form(QByteArray("\xFF\xD8\xFF") + QByteArray(5 * 1024 * 1024, 'x')), owner()).status,
                 413);
        // The content is a bare signature, yet the answer is 404: whose calendar it is counts
        // before what the file holds.
        QCOMPARE(upload(u"/owner/vacation-calendars/7303/import-image"_s, form("\x89PNG\r\n\x1A\n"), owner()).status,
                 404);
    }

    void importApplyAddsOrReplaces()
    {
        const QString path = u"/owner/vacation-calendars/7304/import-apply"_s;
        // A row as the import hands it back for confirmation. It has no source, which the apply
        // fills in itself.
        const QJsonObject row{{u"title"_s, u"סוכות"_s},   {u"start_date"_s, day(30)},    {u"end_date"_s, day(31)},
                              {u"skip_schedule"_s, true}, {u"affects_opening"_s, false}, {u"affects_closing"_s, false},
                              {u"public_note"_s, u""_s}};
        QJsonObject other = row;
        other.insert(u"title"_s, u"שמחת תורה"_s);
        // Without replace_all the rows join what is there: one seeded event and the two added make
        // three.
        BackendReply reply = backend.send(
            "POST", path, QJsonObject{{u"events"_s, QJsonArray{row, other}}, {u"replace_all"_s, 0}}, northOwner());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"added"_s).toInt(), 2);
        QCOMPARE(calendarEvents(7304, northOwner()).size(), 3);
        // One bad row and nothing is kept.
        QJsonObject bad = row;
        bad.insert(u"start_date"_s, u"1/2/2026"_s);
        // The good row stands first and replace_all is on, so a backend that cleared or inserted
        // before checking everything would be caught: the calendar must still hold its three
        // events.
        reply = backend.send("POST", path, QJsonObject{{u"events"_s, QJsonArray{row, bad}}, {u"replace_all"_s, 1}},
                             northOwner());
        QCOMPARE(reply.status, 400);
        // Rows are counted from one, so the second row is reported as 2.
        QCOMPARE(reply.json()[u"data"][u"row"].toInt(), 2);
        QCOMPARE(calendarEvents(7304, northOwner()).size(), 3);
        // With replace_all on and valid rows the three events give way to one.
        reply = backend.send("POST", path, QJsonObject{{u"events"_s, QJsonArray{row}}, {u"replace_all"_s, 1}},
                             northOwner());
        QCOMPARE(reply.json().value(u"added"_s).toInt(), 1);
        const QJsonArray left = calendarEvents(7304, northOwner());
        QCOMPARE(left.size(), 1);
        // The row sent no source; the event is marked as coming from the import.
        QCOMPARE(left.first()[u"source"].toString(), u"ai_import"_s);
        // A text in place of the list is refused instead of being read as no rows, which would
        // matter together with replace_all.
        QCOMPARE(backend.send("POST", path, QJsonObject{{u"events"_s, u"x"_s}}, northOwner()).status, 400);
    }

    void recommendedCalendarIsMadeOnce()
    {
        // Only looks at what is offered. The eleven events promised here are the number the apply
        // has to add.
        const QJsonObject offered =
            backend.send("GET", u"/owner/vacation-calendar/recommended-template"_s, {}, northOwner()).json();
        QCOMPARE(offered.value(u"success"_s).toBool(), true);
        const QJsonObject chosen = offered.value(u"template"_s).toObject();
        QCOMPARE(chosen.value(u"title"_s).toString(), u"לוח חופשות מומלץ — מעונות יום"_s);
        QCOMPARE(chosen.value(u"events_count"_s).toInt(), 11);
        QCOMPARE(chosen.value(u"audience_label"_s).toString(), u"יהודי כללי"_s);

        const QString apply = u"/owner/vacation-calendar/apply-recommended"_s;
        // An empty body takes the default audience and creates the calendar with its events.
        const QJsonObject first = backend.send("POST", apply, QJsonObject(), northOwner()).json();
        QCOMPARE(first.value(u"created_new"_s).toBool(), true);
        QCOMPARE(first.value(u"events_added"_s).toInt(), 11);
        const qint64 id = first.value(u"calendar_id"_s).toInteger();
        QCOMPARE(calendarEvents(id, northOwner()).size(), 11);
        // The second call finds the first calendar and returns its id with created_new false, so
        // pressing the button twice makes no second one.
        const QJsonObject again = backend.send("POST", apply, QJsonObject(), northOwner()).json();
        QCOMPARE(again.value(u"created_new"_s).toBool(), false);
        QCOMPARE(again.value(u"calendar_id"_s).toInteger(), id);
        // An unknown audience is refused and does not fall back to the default.
        QCOMPARE(backend.send("POST", apply, QJsonObject{{u"audience"_s, u"martian"_s}}, northOwner()).status, 400);
        // Another audience has its own, shorter set of events: three instead of eleven.
        const QJsonObject haredi =
            backend.send("POST", apply, QJsonObject{{u"audience"_s, u"haredi"_s}}, northOwner()).json();
        QCOMPARE(haredi.value(u"events_added"_s).toInt(), 3);
    }

    void roleCalendarsShowThePublishedDays()
    {
        // Today is a marked day, not a closure; the closure follows in six days.
        const QJsonArray ownerMonth = monthOf(u"/owner/calendar/events"_s, owner());
        QJsonObject today;
        // There is no break, so the last item dated today is the one kept. Other kinds of items
        // may share the day, and the checks below then need the vacation day to come after them in
        // the list.
        for (const QJsonValue &item : ownerMonth)
            if (item[u"date"].toString() == day(0))
                today = item.toObject();
        QCOMPARE(today.value(u"type"_s).toString(), u"vacation_calendar"_s);
        QCOMPARE(today.value(u"title"_s).toString(), u"יום השתלמות צוות — פעילות מקוצרת"_s);
        // 0 means that the marked day leaves the schedule running, which is what sets it apart
        // from a closure.
        QCOMPARE(today.value(u"vacation_skip_schedule"_s).toInt(), 0);
        QCOMPARE(today.value(u"vacation_event_kind"_s).toString(), u"staff_training"_s);
        QCOMPARE(today.value(u"vacation_event_id"_s).toInt(), 7311);

        // Three closure days, one item each, dated in order; drafts show nothing.
        const QDate closure = QDate::currentDate().addDays(6);
        // Collects the dates of event 7312 in the month where the closure starts. If it starts on
        // the last day of a month the rest falls into the next one, so the test asks for at least
        // one date and not for three.
        QList<QString> closed;
        for (const QJsonValue &item : monthOf(u"/employee/calendar/events"_s, staff(), closure))
            if (item[u"vacation_event_id"].toInt() == 7312)
                closed.append(item[u"date"].toString());
        QVERIFY(!closed.isEmpty());
        // ISO dates sort as text in the order of time, so comparing the strings is enough.
        QVERIFY(std::is_sorted(closed.begin(), closed.end()));
        // The parent asks for the month 300 days from today, where event 7316 must not appear.
        for (const QJsonValue &item : monthOf(u"/parent/calendar/events"_s, token(u"0541000002"_s, u"parent"_s),
                                              QDate::currentDate().addDays(300)))
            QVERIFY(item[u"vacation_event_id"].toInt() != 7316);
        // Daycare 2's calendar is its own.
        for (const QJsonValue &item : monthOf(u"/owner/calendar/events"_s, northOwner()))
            if (item[u"type"].toString() == u"vacation_calendar")
                QVERIFY(item[u"vacation_event_id"].toInt() >= 7318);

        // Each role's list for that role only, with a month and a year.
        QCOMPARE(backend.send("GET", u"/employee/calendar/events?month=1&year=2026"_s, {}, owner()).status, 403);
        // Month and year are valid in these requests, so the 403 can only be about the role.
        QCOMPARE(backend.send("GET", u"/parent/calendar/events?month=1&year=2026"_s, {}, staff()).status, 403);
        QCOMPARE(
            backend.send("GET", u"/owner/calendar/events?month=1&year=2026"_s, {}, token(u"0541000002"_s, u"parent"_s))
                .status,
            403);
        QCOMPARE(backend.send("GET", u"/owner/calendar/events?month=13&year=2026"_s, {}, owner()).status, 400);
        // A month without its year is refused as well, not completed with the current year.
        QCOMPARE(backend.send("GET", u"/owner/calendar/events?month=1"_s, {}, owner()).status, 400);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestVacationCalendarRoutes)

#include "tst_vacation_calendar_routes.moc"
