// Calendar, event, menu and daily-operation endpoints.

#include "services/api/calendar_daily_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = CalendarDailyEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

// The import steps: a reply is required, other kinds fail as typed requests.
QList<Probe> requiredProbes()
{
    const QJsonObject sample{{u"added"_s, 3}};
    return {{"object reply", CannedReply::json(200, sample), valueOf(sample)},
            {"empty reply", CannedReply::empty(), appError(kParseFailure)},
            {"null reply", CannedReply::text(200, "null", "application/json"), appError(kParseFailure)},
            {"list reply", CannedReply::json(200, QJsonArray{1}), appError(kCommunicationFailure)}};
}

QList<FamilyCase<Api>> cases(const QString &picture)
{
    const QString t = kTestToken;
    const QJsonObject map{{u"title"_s, u"חנוכה"_s}, {u"start_date"_s, u"2026-12-14"_s}, {u"note"_s, QJsonValue::Null}};
    return {
        row<Api>("ownerListVacationCalendars", invoking<Api>([=](Api &a) { return a.ownerListVacationCalendars(t); }),
                 "GET", u"/owner/vacation-calendars"_s),
        row<Api>("ownerGetVacationCalendar", invoking<Api>([=](Api &a) { return a.ownerGetVacationCalendar(t, 4); }),
                 "GET", u"/owner/vacation-calendars/4"_s),
        row<Api>("ownerPostVacationCalendar",
                 invoking<Api>([=](Api &a) { return a.ownerPostVacationCalendar(t, map); }), "POST",
                 u"/owner/vacation-calendars"_s, {}, map),
        row<Api>("ownerPutVacationCalendar",
                 invoking<Api>([=](Api &a) { return a.ownerPutVacationCalendar(t, 4, map); }), "PUT",
                 u"/owner/vacation-calendars/4"_s, {}, map),
        row<Api>("ownerDuplicateVacationCalendar",
                 invoking<Api>([=](Api &a) { return a.ownerDuplicateVacationCalendar(t, 4, map); }), "POST",
                 u"/owner/vacation-calendars/4/duplicate"_s, {}, map),
        row<Api>("ownerListVacationCalendarEvents",
                 invoking<Api>([=](Api &a) { return a.ownerListVacationCalendarEvents(t, 4); }), "GET",
                 u"/owner/vacation-calendars/4/events"_s),
        row<Api>("ownerPostVacationCalendarEvent",
                 invoking<Api>([=](Api &a) { return a.ownerPostVacationCalendarEvent(t, 4, map); }), "POST",
                 u"/owner/vacation-calendars/4/events"_s, {}, map),
        row<Api>("ownerPutVacationCalendarEvent",
                 invoking<Api>([=](Api &a) { return a.ownerPutVacationCalendarEvent(t, 40, map); }), "PUT",
                 u"/owner/vacation-calendar/events/40"_s, {}, map),
        row<Api>("ownerDeleteVacationCalendarEvent",
                 invoking<Api>([=](Api &a) { return a.ownerDeleteVacationCalendarEvent(t, 40); }), "DELETE",
                 u"/owner/vacation-calendar/events/40"_s),
        formRow<Api>("ownerVacationCalendarImportImage",
                     invoking<Api>([=](Api &a) { return a.ownerVacationCalendarImportImage(t, 4, picture); }), "POST",
                     u"/owner/vacation-calendars/4/import-image"_s, {{u"file"_s, u"luach.png"_s, "PNG"}},
                     ReplyRule::custom, {}, requiredProbes()),
        row<Api>("ownerVacationCalendarImportApply replacing",
                 invoking<Api>([=](Api &a) { return a.ownerVacationCalendarImportApply(t, 4, {map}, true); }), "POST",
                 u"/owner/vacation-calendars/4/import-apply"_s, {},
                 QJsonObject{{u"events"_s, QJsonArray{map}}, {u"replace_all"_s, 1}}, ReplyRule::custom,
                 requiredProbes()),
        row<Api>("ownerVacationCalendarImportApply adding",
                 invoking<Api>([=](Api &a) { return a.ownerVacationCalendarImportApply(t, 4, {}, false); }), "POST",
                 u"/owner/vacation-calendars/4/import-apply"_s, {},
                 QJsonObject{{u"events"_s, QJsonArray()}, {u"replace_all"_s, 0}}, ReplyRule::custom,
                 requiredProbes()),
        row<Api>("ownerGetRecommendedVacationTemplate",
                 invoking<Api>([=](Api &a) { return a.ownerGetRecommendedVacationTemplate(t); }), "GET",
                 u"/owner/vacation-calendar/recommended-template"_s),
        row<Api>("ownerApplyRecommendedVacationTemplate with nothing",
                 invoking<Api>([=](Api &a) { return a.ownerApplyRecommendedVacationTemplate(t); }), "POST",
                 u"/owner/vacation-calendar/apply-recommended"_s, {}, QJsonObject()),
        row<Api>("ownerApplyRecommendedVacationTemplate with both",
                 invoking<Api>([=](Api &a) {
                     return a.ownerApplyRecommendedVacationTemplate(t, u"religious"_s, u"toddlers"_s);
                 }),
                 "POST", u"/owner/vacation-calendar/apply-recommended"_s, {},
                 QJsonObject{{u"sector"_s, u"religious"_s}, {u"audience"_s, u"toddlers"_s}}),
        row<Api>("ownerGetEvents", invoking<Api>([=](Api &a) { return a.ownerGetEvents(t); }), "GET",
                 u"/owner/events"_s),
        row<Api>("ownerAddEvent", invoking<Api>([=](Api &a) { return a.ownerAddEvent(t, map); }), "POST",
                 u"/owner/events"_s, {}, map),
        row<Api>("ownerUpdateEvent", invoking<Api>([=](Api &a) { return a.ownerUpdateEvent(t, 8, map); }), "PUT",
                 u"/owner/events/8"_s, {}, map),
        row<Api>("ownerGetMenus", invoking<Api>([=](Api &a) { return a.ownerGetMenus(t, u"2024-12-29"_s); }), "GET",
                 u"/owner/menus"_s, Query{{u"start_date"_s, u"2024-12-29"_s}, {u"end_date"_s, u"2025-01-03"_s}}),
        row<Api>("ownerAddMenu", invoking<Api>([=](Api &a) { return a.ownerAddMenu(t, map); }), "POST",
                 u"/owner/menus"_s, {}, map),
        row<Api>("getMenus", invoking<Api>([=](Api &a) { return a.getMenus(t, u"2026-12-15"_s); }), "GET",
                 u"/menus"_s, Query{{u"date"_s, u"2026-12-15"_s}}, none, ReplyRule::custom,
                 listProbes(u"menus"_s, false)),
        formRow<Api>("journalAiDescribe", invoking<Api>([=](Api &a) { return a.journalAiDescribe(t, picture); }),
                     "POST", u"/owner/journal/ai-describe"_s, {{u"image"_s, u"luach.png"_s, "PNG"}}),
        row<Api>("ownerCreateWorkJournal", invoking<Api>([=](Api &a) { return a.ownerCreateWorkJournal(t, map); }),
                 "POST", u"/owner/work-journal"_s, {}, map, ReplyRule::lenient),
        row<Api>("ownerMissingItemsTemplatesCreate label only",
                 invoking<Api>([=](Api &a) { return a.ownerMissingItemsTemplatesCreate(t, u"חיתולים"_s); }), "POST",
                 u"/owner/missing-items/templates"_s, {}, QJsonObject{{u"label"_s, u"חיתולים"_s}}),
        row<Api>("ownerMissingItemsTemplatesCreate with icon and category",
                 invoking<Api>([=](Api &a) {
                     return a.ownerMissingItemsTemplatesCreate(t, u"חיתולים"_s, u"baby"_s, u"hygiene"_s);
                 }),
                 "POST", u"/owner/missing-items/templates"_s, {},
                 QJsonObject{{u"label"_s, u"חיתולים"_s}, {u"icon"_s, u"baby"_s}, {u"category"_s, u"hygiene"_s}}),
        row<Api>("ownerGetShoppingList", invoking<Api>([=](Api &a) { return a.ownerGetShoppingList(t); }), "GET",
                 u"/owner/shopping-list"_s),
        row<Api>("ownerPutShoppingList", invoking<Api>([=](Api &a) { return a.ownerPutShoppingList(t, map); }), "PUT",
                 u"/owner/shopping-list"_s, {}, map),
    };
}

} // namespace

class TstEndpointsCalendarDaily : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_picture = f.writeFile(u"luach.png"_s, "PNG");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_picture))

    void menuWeekEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("september") << u"2024-09-01"_s << u"2024-09-06"_s;
        QTest::newRow("over the year's end") << u"2024-12-29"_s << u"2025-01-03"_s;
        QTest::newRow("over the clock change") << u"2026-03-25"_s << u"2026-03-30"_s;
        QTest::newRow("month not a number") << u"2024-xx-05"_s << u"2024-01-10"_s;
        QTest::newRow("month 13 rolls over") << u"2024-13-01"_s << u"2025-01-06"_s;
        QTest::newRow("no dashes") << u"20240901"_s << u"20240901"_s;
        QTest::newRow("too many dashes") << u"2024-09-01-1"_s << u"2024-09-01-1"_s;
        QTest::newRow("short year padded") << u"999-01-01"_s << u"0999-01-06"_s;
    }

    void menuWeekEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QCOMPARE(Api::menuWeekEnd(start), end);
    }

    void getEventsBuildsRecords()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(
            200, QJsonObject{{u"events"_s, QJsonArray{QJsonObject{{u"id"_s, 5}, {u"title"_s, u"מסיבה"_s}}}}}));
        const QList<Event> events = QCoro::waitFor(api.getEvents(kTestToken, u"2026-12-15"_s));
        QCOMPARE(m_server.last().apiPath(), u"/events"_s);
        QCOMPARE(m_server.last().query, (Query{{u"from"_s, u"2026-12-15"_s}, {u"limit"_s, u"200"_s}}));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).id, 5);
        QCOMPARE(events.at(0).title, u"מסיבה"_s);
    }

    // The association's events come from its own site, without a token,
    // even on a client that holds one.
    void quorvelEventsWithoutToken()
    {
        Api api;
        m_server.clearRequests();
        (void)outcomeOf(api.ownerGetEvents(kTestToken));
        const QJsonArray events{QJsonObject{{u"date"_s, u"2026-04-01"_s}, {u"title"_s, u"כנס"_s}}};
        m_server.enqueue(CannedReply::json(200, events));
        const QJsonArray got = QCoro::waitFor(api.getQuorvelEvents(2026));
        QCOMPARE(got, events);
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.verb, QByteArray("GET"));
        QCOMPARE(r.path, u"/wp-json/quorvel/v1/events/2026"_s);
        QVERIFY(!r.hasHeader("Authorization"));
    }

    void quorvelEventsFailQuietly()
    {
        Api api;
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"events"_s, QJsonArray()}}));
        QVERIFY(QCoro::waitFor(api.getQuorvelEvents(2026)).isEmpty());
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}));
        QVERIFY(QCoro::waitFor(api.getQuorvelEvents(2026)).isEmpty());
    }

    void quorvelEventsWaitTenSeconds()
    {
        checkOwnLimit<Api>(m_server, 10'000, [](Api &a) { return outcomeAsync(asObjectTask(a.getQuorvelEvents(2026))); });
    }

    void journalEntry_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("id"); // -1: the parse failure
        QTest::newRow("integer") << QByteArray("{\"entry_id\":42}") << qint64(42);
        QTest::newRow("text") << QByteArray("{\"entry_id\":\"42\"}") << qint64(42);
        QTest::newRow("text no number") << QByteArray("{\"entry_id\":\"x\"}") << qint64(0);
        QTest::newRow("missing") << QByteArray("{\"success\":true}") << qint64(-1);
        QTest::newRow("null") << QByteArray("{\"entry_id\":null}") << qint64(-1);
        QTest::newRow("list") << QByteArray("[1]") << qint64(-1);
    }

    void journalEntry()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, id);
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::text(200, reply, "application/json"));
        const QJsonObject fields{{u"mood"_s, u"happy"_s}, {u"content"_s, u"override"_s}};
        const Outcome got =
            outcomeOf(api.createJournalEntry(kTestToken, fields, 17, u"אכל יפה"_s, u"meal"_s));
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.apiPath(), u"/journal"_s);
        // The caller's "content" keeps the place of the given content.
        QCOMPARE(r.body, ordered({{u"child_id"_s, 17}, {u"entry_type"_s, u"meal"_s},
                                  {u"content"_s, u"override"_s}, {u"mood"_s, u"happy"_s}})
                             .toBytes());
        if (id < 0)
            QVERIFY2(matches(got, appError(kParseFailure)), qPrintable(describe(got)));
        else
            QVERIFY2(matches(got, valueOf(id)), qPrintable(describe(got)));
    }

    void journalEntryWithPhotoIsAForm()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"entry_id"_s, 9}}));
        const QJsonObject fields{{u"shared"_s, true}, {u"note"_s, QJsonValue::Null}, {u"minutes"_s, 30}};
        const Outcome got =
            outcomeOf(api.createJournalEntry(kTestToken, fields, 17, std::nullopt, u"sleep"_s, m_picture));
        QVERIFY(matches(got, valueOf(qint64(9))));
        const RecordedRequest &r = m_server.last();
        QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(r.part(u"child_id"_s)->text(), u"17"_s);
        QCOMPARE(r.part(u"entry_type"_s)->text(), u"sleep"_s);
        QCOMPARE(r.part(u"shared"_s)->text(), u"true"_s);
        QCOMPARE(r.part(u"note"_s)->text(), QString());
        QCOMPARE(r.part(u"minutes"_s)->text(), u"30"_s);
        QVERIFY(!r.part(u"content"_s));
        QCOMPARE(r.part(u"photo"_s)->fileName, std::optional<QString>(u"luach.png"_s));
        QStringList names;
        for (const RecordedPart &part : r.parts)
            names.append(part.name);
        QCOMPARE(names, (QStringList{u"child_id"_s, u"entry_type"_s, u"minutes"_s, u"note"_s, u"shared"_s,
                                     u"photo"_s}));
    }
};

QTEST_GUILESS_MAIN(TstEndpointsCalendarDaily)
#include "tst_endpoints_calendar_daily.moc"
