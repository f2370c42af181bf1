// The vacation-calendar cache against a scripted server: the three months
// around a date, what counts as covered and fresh, the items kept once, the
// role and session that empty it, a failed or malformed month, a caller
// that waited for another role's load, and the reset at sign-out.

#include "services/api/api_core.h"
#include "services/calendars/vacation_calendar_cache.h"

#include "support/fake_clock.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Runs the cache's load tasks against a local scripted server, then checks which months were
// requested and what can be read back by date. The cache is one shared instance, so init and
// cleanup both empty it, and init also supplies a new clock and server. A load asks for the month
// before the date, the date's own month and the month after, in that order, and the tests queue
// their replies to match. Requests past the queued replies get the default reply, an empty month.
const QString kOwnerToken = u"owner-session-token-0001-abcdefgh"_s;
// Both tokens are 33 characters long, so their session keys differ only in the last eight
// characters.
const QString kStaffToken = u"staff-session-token-0002-ijklmnop"_s;

// Builds one event of the type the cache keeps. A skip of 1 makes it a closure day; the default 0
// leaves it an ordinary event.
QJsonObject item(const QString &date, qint64 id, const QString &title, int skip = 0)
{
    return {{u"date"_s, date},
            {u"type"_s, u"vacation_calendar"_s},
            {u"title"_s, title},
            {u"vacation_event_id"_s, id},
            {u"vacation_skip_schedule"_s, skip}};
}

// Wraps the entries in a successful reply. The argument is a plain JSON array, so a test can put
// entries in it that are not events.
CannedReply month(QJsonArray events)
{
    return CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"events"_s, events}});
}

// A warning line of the cache, as it was logged.
QStringList g_logged;
// The Qt message handler is a plain function pointer and cannot capture anything, so the lines go
// to the file-level list. The test that installs it clears the list first.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

} // namespace

class TstVacationCalendarCache : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<RecordingServer> m_server;

    // The same object serves every test in this process, so anything a test leaves in it would be
    // seen by the next one.
    VacationCalendarCache &cache() { return VacationCalendarCache::instance(); }
    // Lists the requests in order of arrival as path, year and month. The month stands as it was
    // sent, so January reads "2026-1".
    QStringList monthsAsked() const
    {
        QStringList out;
        for (const RecordedRequest &request : m_server->requests())
            out.append(request.apiPath() + u" "_s + request.queryValue(u"year"_s) + u"-"_s
                       + request.queryValue(u"month"_s));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // Freshness is measured on this clock, so the tests can age the cache without waiting.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        m_server = std::make_unique<RecordingServer>();
        // The server is new for each test, so the API has to be pointed at it before a load
        // starts.
        ApiCore::setSiteUrl(m_server->siteUrl());
        m_server->setDefaultReply(month({}));
        cache().clear();
    }
    // Empties the cache while the server and clock still exist, then drops the server before the
    // clock.
    void cleanup()
    {
        cache().clear();
        m_server.reset();
        m_clock.reset();
    }

    void sessionKeyAndWindow()
    {
        // The key is the token's length followed by its last eight characters; an eight-character
        // token therefore appears whole after its length.
        QCOMPARE(VacationCalendarCache::sessionKey(u"abcdefgh"_s), u"8abcdefgh"_s);
        // 112 filler characters and 8 digits make 120, so the key is "120" followed by "12345678".
        const QString longToken = QString(112, u'x') + u"12345678"_s;
        QCOMPARE(VacationCalendarCache::sessionKey(longToken), u"12012345678"_s);
        // The window runs from the first day of the previous month to the last day of the next.
        // From January it reaches back into the previous year, and February 2026 ends on the 28th.
        QCOMPARE(VacationCalendarCache::windowAround(QDate(2026, 1, 15)),
                 (VacationCalendarCache::Window{u"2025-12-01"_s, u"2026-02-28"_s}));
        // The 31st is the awkward day, as November has only 30; the window must still start on 1
        // November and end on 31 January of the next year.
        QCOMPARE(VacationCalendarCache::windowAround(QDate(2026, 12, 31)),
                 (VacationCalendarCache::Window{u"2026-11-01"_s, u"2027-01-31"_s}));
        QCOMPARE(VacationCalendarCache::isoDate(987, 3, 4), u"0987-03-04"_s);
    }

    void loadsThreeMonthsAndKeepsWhatItCovers()
    {
        m_server->enqueue(month({item(u"2025-12-24"_s, 1, u"חנוכה"_s, 1)}));
        // Three entries of which one is kept: the birthday has another type and the last entry is
        // bare text. Neither makes the load fail.
        m_server->enqueue(
            month({item(u"2026-01-15"_s, 2, u"השתלמות"_s),
                   QJsonObject{{u"date"_s, u"2026-01-15"_s}, {u"type"_s, u"birthday"_s}}, u"not an item"_s}));
        m_server->enqueue(month({}));
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(monthsAsked(),
                 (QStringList{u"/owner/calendar/events 2025-12"_s, u"/owner/calendar/events 2026-1"_s,
                              u"/owner/calendar/events 2026-2"_s}));
        QCOMPARE(cache().eventsForDate(QDate(2026, 1, 15)).size(), 1); // the birthday is not the cache's
        QVERIFY(cache().eventsForDate(QDate(2025, 12, 24)).first().isClosureDay());
        QVERIFY(cache().eventsForDate(QDate(2026, 1, 16)).isEmpty());

        // Covered and fresh: nothing is asked.
        m_server->clearRequests();
        // 28 January has the same three-month window as 15 January, so the earlier load covers it.
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 1, 28), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(m_server->count(), 0);

        // February's window runs to the end of March: January to March again,
        // December's day stays.
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 2, 10), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(monthsAsked(),
                 (QStringList{u"/owner/calendar/events 2026-1"_s, u"/owner/calendar/events 2026-2"_s,
                              u"/owner/calendar/events 2026-3"_s}));
        // The recorded window is the latest one, not the union of both loads: it starts in January
        // although December's items can still be read.
        QCOMPARE(*cache().recordedWindow(), (VacationCalendarCache::Window{u"2026-01-01"_s, u"2026-03-31"_s}));
        QCOMPARE(cache().eventsForDate(QDate(2025, 12, 24)).size(), 1);

        // Stale at exactly 300 seconds.
        m_server->clearRequests();
        // The clock moves in milliseconds: 299,999 is one short of 300 seconds, so the load still
        // counts as fresh.
        m_clock->advance(299'999);
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 2, 10), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(m_server->count(), 0);
        m_clock->advance(1);
        // At 300,000 milliseconds the same covered window is stale, and all three months are asked
        // for again.
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 2, 10), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(m_server->count(), 3);
    }

    void keepsAnItemOnce()
    {
        const QJsonObject chanukah = item(u"2026-01-05"_s, 7, u"חנוכה"_s);
        m_server->enqueue(month({}));
        // January holds the same item twice plus one with the same date and id but another title,
        // and February's reply repeats the first item. The repeats collapse within a reply and
        // across replies, while the other title counts as a separate item, which leaves two in the
        // order they arrived.
        m_server->enqueue(month({chanukah, chanukah, item(u"2026-01-05"_s, 7, u"חנוכה — יום שני"_s)}));
        m_server->enqueue(month({chanukah}));
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken)).ok());
        const QList<CalendarEvent> day = cache().eventsForDate(QDate(2026, 1, 5));
        QCOMPARE(day.size(), 2);
        QCOMPARE(day.at(1).title, u"חנוכה — יום שני"_s);
    }

    // The owner's item must not be visible to the employee, even though the window is covered and
    // fresh. The second load gets empty default replies, so an item found afterwards could only be
    // left over from the owner.
    void anotherRoleOrSessionEmptiesIt()
    {
        m_server->enqueue(month({}));
        m_server->enqueue(month({item(u"2026-01-15"_s, 1, u"של הבעלים"_s)}));
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken)).ok());
        QCOMPARE(cache().eventsForDate(QDate(2026, 1, 15)).size(), 1);
        m_server->clearRequests();
        QVERIFY(runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::employee, kStaffToken)).ok());
        QVERIFY(cache().eventsForDate(QDate(2026, 1, 15)).isEmpty());
        // The role picks the path, and the token passed to the load goes out as the bearer header.
        QCOMPARE(m_server->requests().first().apiPath(), u"/employee/calendar/events"_s);
        QCOMPARE(m_server->requests().first().header("Authorization"), "Bearer " + kStaffToken.toLatin1());
    }

    void aFailedMonthAddsNothingAndALoggedLineHoldsNoKey()
    {
        g_logged.clear();
        // The handler is in place only for the load. It is restored before the first check because
        // a failing QVERIFY returns from the test at once and would leave it installed.
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        // An error status for December is tolerated: the task still succeeds and January's item is
        // kept.
        m_server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        m_server->enqueue(month({item(u"2026-01-15"_s, 1, u"יום"_s)}));
        m_server->enqueue(month({}));
        const auto done = runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken));
        qInstallMessageHandler(previous);
        QVERIFY(done.ok());
        QCOMPARE(cache().eventsForDate(QDate(2026, 1, 15)).size(), 1);
        QVERIFY(cache().recordedWindow()); // recorded although a month failed
        const QString lines = g_logged.join(u'\n');
        QVERIFY2(lines.contains(u"VacationCalendarCache: load failed: "_s), qPrintable(lines));
        // Neither the session key nor the token's last eight characters, which are part of that
        // key, may reach the log.
        QVERIFY(!lines.contains(VacationCalendarCache::sessionKey(kOwnerToken)));
        QVERIFY(!lines.contains(kOwnerToken.right(8)));
    }

    void aMalformedMonthFailsTheLoad()
    {
        m_server->enqueue(month({item(u"2025-12-02"_s, 1, u"יום"_s)}));
        // The status is 200 but "events" is an object instead of an array. Unlike the 500 above,
        // this ends the whole load with an error, records no window and leaves the cache not
        // loading.
        m_server->enqueue(CannedReply::json(200, QJsonObject{{u"events"_s, QJsonObject{{u"a"_s, 1}}}}));
        const auto failed = runTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken));
        QVERIFY(failed.finished && failed.error);
        QVERIFY(!cache().recordedWindow());
        QVERIFY(!cache().isLoading());
    }

    // A caller that waited for the owner's load then loads its own window.
    void aWaiterForAnotherRoleLoadsItsOwn()
    {
        // The delay keeps the owner's load running while the employee's call starts. The first
        // three replies are for the owner and the next three for the employee.
        m_server->enqueue(month({}).delayed(150));
        m_server->enqueue(month({item(u"2026-01-15"_s, 1, u"של הבעלים"_s)}));
        m_server->enqueue(month({}));
        m_server->enqueue(month({}));
        m_server->enqueue(month({item(u"2026-01-15"_s, 2, u"של העובדת"_s)}));
        m_server->enqueue(month({}));
        auto owner = startTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken));
        auto staff = startTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::employee, kStaffToken));
        QTRY_VERIFY(owner->finished && staff->finished);
        QVERIFY(owner->ok() && staff->ok());
        // Three months for each role. The waiting call cannot settle for the owner's result, so
        // the fourth request, at index 3, is the employee's first.
        QCOMPARE(m_server->count(), 6);
        QCOMPARE(m_server->at(3).apiPath(), u"/employee/calendar/events"_s);
        const QList<CalendarEvent> day = cache().eventsForDate(QDate(2026, 1, 15));
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.first().title, u"של העובדת"_s);
    }

    // Sign-out empties it, and a load still running then adds nothing.
    void clearingDropsTheRunningLoad()
    {
        m_server->enqueue(month({}).delayed(150));
        m_server->enqueue(month({item(u"2026-01-15"_s, 1, u"של הבעלים"_s)}));
        m_server->enqueue(month({}));
        auto owner = startTask(cache().ensureLoadedAround(QDate(2026, 1, 15), CalendarRole::owner, kOwnerToken));
        // Waits until the first month has been requested, so that the clear falls in the middle of
        // the load while its reply is still held back.
        QTRY_COMPARE(m_server->count(), 1);
        cache().clear();
        // Clearing ends the loading state at once, although the owner's task has yet to finish;
        // that task must still complete so its caller is not left waiting.
        QVERIFY(!cache().isLoading());
        QTRY_VERIFY(owner->finished);
        QVERIFY(cache().eventsForDate(QDate(2026, 1, 15)).isEmpty());
        QVERIFY(!cache().recordedWindow());
        QCOMPARE(m_server->count(), 1); // the rest of that load was never asked
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
NUVELA_TEST_GUILESS_MAIN(TstVacationCalendarCache)

#include "tst_vacation_calendar_cache.moc"
