// Calendar, event, menu and daily-operation endpoints.

#include "services/api/calendar_daily_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_calendar_daily_test {

namespace {

using Api = CalendarDailyEndpoints;
using Row = EndpointRow<Api>;

// The import steps: a reply is required, other kinds fail as typed requests.
QList<Probe> requiredProbes()
{
    // The object must come back whole. An empty body and a literal null both count as a missing
    // reply and give the parse failure, while valid JSON of another kind, the list, gives the
    // communication failure.
    const QJsonObject sample{{u"added"_s, 3}};
    return {{"object reply", CannedReply::json(200, sample), valueOf(sample)},
            {"empty reply", CannedReply::empty(), appError(kParseFailure)},
            {"null reply", CannedReply::text(200, "null", "application/json"), appError(kParseFailure)},
            {"list reply", CannedReply::json(200, QJsonArray{1}), appError(kCommunicationFailure)}};
}

// The new journal entry's id: a number, or a text read as one.
QList<Probe> journalEntryProbes()
{
    // Bodies are written as raw text so that the number 42 and the text "42" reach the parser
    // exactly as shown.
    const auto reply = [](const QByteArray &body) { return CannedReply::text(200, body, "application/json"); };
    // A text that is no number gives id 0 and still succeeds, while a missing or null id is a
    // parse failure. Callers can therefore receive 0 as a result.
    return {
        {"integer", reply(R"({"entry_id":42})"), valueOf(42)},
        {"text", reply(R"({"entry_id":"42"})"), valueOf(42)},
        {"text no number", reply(R"({"entry_id":"x"})"), valueOf(0)},
        {"missing", reply(R"({"success":true})"), appError(kParseFailure)},
        {"null", reply(R"({"entry_id":null})"), appError(kParseFailure)},
        {"list", reply("[1]"), appError(kParseFailure)},
    };
}

// Builds the expected requests for calendars, events, menus and journals. The picture must be the
// path of an existing file named luach.png containing "PNG", because the upload rows expect that
// name and content. The lambdas copy the path, so they stay valid after this function returns.
QList<Row> rows(const QString &picture)
{
    const QString t = kTestToken;
    // Shared by the calls that send the caller's map as it is; the null note shows that empty
    // fields are not stripped on the way.
    const QJsonObject map{{u"title"_s, u"חנוכה"_s}, {u"start_date"_s, u"2026-12-14"_s}, {u"note"_s, QJsonValue::Null}};
    // Served by two rows with different expectations: `getEvents` is checked against a record
    // holding just the id, `getQuorvelEvents` against the whole event.
    const QJsonObject event{{u"id"_s, 5}, {u"date"_s, u"2026-04-01"_s}, {u"title"_s, u"מסיבה"_s}};
    // An event body keeps its order: the title before the dates.
    const OrderedJson eventBody = ordered({{u"title"_s, u"חנוכה"_s},
                                           {u"start_date"_s, u"2026-12-14"_s},
                                           {u"end_date"_s, u"2026-12-14"_s},
                                           {u"skip_schedule"_s, true}});
    ExpectedBody importBody(
        QJsonObject{{u"events"_s, QJsonArray{eventBody.toObject(), eventBody.toObject()}}, {u"replace_all"_s, 1}});
    // QJsonObject sorts its keys, which would put "end_date" before "title", so the exact bytes
    // are joined by hand from the ordered events. The text has to stay compact, without spaces, to
    // match the body sent.
    importBody.bytes = "{\"events\":[" + eventBody.toBytes() + "," + eventBody.toBytes() + "],\"replace_all\":1}";
    // Some rules are easy to miss in the rows. Events are listed and created under their
    // calendar's id, but changed and deleted by event id alone, under the singular
    // "vacation-calendar". The replace switch travels as 1 or 0, not as true or false. The
    // recommended template without choices still sends an empty object. `ownerGetMenus` takes one
    // date and works out the other: 2024-12-29 gives an end of 2025-01-03, five days later.
    return {
        Row("ownerListVacationCalendars", [=](Api &a) { return a.ownerListVacationCalendars(t); })
            .get(u"/owner/vacation-calendars"_s),
        Row("ownerGetVacationCalendar", [=](Api &a) { return a.ownerGetVacationCalendar(t, 4); })
            .get(u"/owner/vacation-calendars/4"_s),
        Row("ownerPostVacationCalendar", [=](Api &a) { return a.ownerPostVacationCalendar(t, map); })
            .post(u"/owner/vacation-calendars"_s)
            .json(map),
        Row("ownerPutVacationCalendar", [=](Api &a) { return a.ownerPutVacationCalendar(t, 4, map); })
            .put(u"/owner/vacation-calendars/4"_s)
            .json(map),
        Row("ownerDuplicateVacationCalendar", [=](Api &a) { return a.ownerDuplicateVacationCalendar(t, 4, map); })
            .post(u"/owner/vacation-calendars/4/duplicate"_s)
            .json(map),
        Row("ownerListVacationCalendarEvents", [=](Api &a) { return a.ownerListVacationCalendarEvents(t, 4); })
            .get(u"/owner/vacation-calendars/4/events"_s),
        Row("ownerPostVacationCalendarEvent", [=](Api &a) { return a.ownerPostVacationCalendarEvent(t, 4, eventBody); })
            .post(u"/owner/vacation-calendars/4/events"_s)
            .json(eventBody),
        Row("ownerPutVacationCalendarEvent", [=](Api &a) { return a.ownerPutVacationCalendarEvent(t, 40, eventBody); })
            .put(u"/owner/vacation-calendar/events/40"_s)
            .json(eventBody),
        Row("ownerDeleteVacationCalendarEvent", [=](Api &a) { return a.ownerDeleteVacationCalendarEvent(t, 40); })
            .del(u"/owner/vacation-calendar/events/40"_s),
        Row("ownerVacationCalendarImportImage",
            [=](Api &a) { return a.ownerVacationCalendarImportImage(t, 4, picture); })
            .post(u"/owner/vacation-calendars/4/import-image"_s)
            .form({{u"file"_s, u"luach.png"_s, "PNG"}})
            .reads(requiredProbes()),
        Row("ownerVacationCalendarImportApply replacing",
            [=](Api &a) {
                // The same event is passed twice and expected twice, so the import does not merge
                // duplicates before sending.
                return a.ownerVacationCalendarImportApply(t, 4, {eventBody, eventBody}, true);
            })
            .post(u"/owner/vacation-calendars/4/import-apply"_s)
            .json(importBody)
            .reads(requiredProbes()),
        Row("ownerVacationCalendarImportApply adding",
            [=](Api &a) { return a.ownerVacationCalendarImportApply(t, 4, {}, false); })
            .post(u"/owner/vacation-calendars/4/import-apply"_s)
            .json(QJsonObject{{u"events"_s, QJsonArray()}, {u"replace_all"_s, 0}})
            .reads(requiredProbes()),
        Row("ownerGetRecommendedVacationTemplate", [=](Api &a) { return a.ownerGetRecommendedVacationTemplate(t); })
            .get(u"/owner/vacation-calendar/recommended-template"_s),
        Row("ownerApplyRecommendedVacationTemplate with nothing",
            [=](Api &a) { return a.ownerApplyRecommendedVacationTemplate(t); })
            .post(u"/owner/vacation-calendar/apply-recommended"_s)
            .json(QJsonObject()),
        Row("ownerApplyRecommendedVacationTemplate with both",
            [=](Api &a) { return a.ownerApplyRecommendedVacationTemplate(t, u"religious"_s, u"toddlers"_s); })
            .post(u"/owner/vacation-calendar/apply-recommended"_s)
            .json(QJsonObject{{u"sector"_s, u"religious"_s}, {u"audience"_s, u"toddlers"_s}}),
        Row("ownerGetEvents", [=](Api &a) { return a.ownerGetEvents(t); }).get(u"/owner/events"_s),
        Row("ownerAddEvent", [=](Api &a) { return a.ownerAddEvent(t, eventBody); })
            .post(u"/owner/events"_s)
            .json(eventBody),
        Row("ownerUpdateEvent", [=](Api &a) { return a.ownerUpdateEvent(t, 8, eventBody); })
            .put(u"/owner/events/8"_s)
            .json(eventBody),
        Row("ownerGetMenus", [=](Api &a) { return a.ownerGetMenus(t, u"2024-12-29"_s); })
            .get(u"/owner/menus"_s, {{u"start_date"_s, u"2024-12-29"_s}, {u"end_date"_s, u"2025-01-03"_s}}),
        Row("ownerAddMenu", [=](Api &a) { return a.ownerAddMenu(t, map); }).post(u"/owner/menus"_s).json(map),
        Row("getMenus", [=](Api &a) { return a.getMenus(t, u"2026-12-15"_s); })
            .get(u"/menus"_s, {{u"date"_s, u"2026-12-15"_s}})
            .reads(listProbes(u"menus"_s, false)),
        Row("journalAiDescribe", [=](Api &a) { return a.journalAiDescribe(t, picture); })
            .post(u"/owner/journal/ai-describe"_s)
            .form({{u"image"_s, u"luach.png"_s, "PNG"}}),
        Row("ownerCreateWorkJournal", [=](Api &a) { return a.ownerCreateWorkJournal(t, map); })
            .post(u"/owner/work-journal"_s)
            .json(map)
            .reads(ReplyRule::lenient),
        Row("ownerMissingItemsTemplatesCreate label only",
            [=](Api &a) { return a.ownerMissingItemsTemplatesCreate(t, u"חיתולים"_s); })
            .post(u"/owner/missing-items/templates"_s)
            .json(QJsonObject{{u"label"_s, u"חיתולים"_s}}),
        Row("ownerMissingItemsTemplatesCreate with icon and category",
            [=](Api &a) { return a.ownerMissingItemsTemplatesCreate(t, u"חיתולים"_s, u"baby"_s, u"hygiene"_s); })
            .post(u"/owner/missing-items/templates"_s)
            .json(QJsonObject{{u"label"_s, u"חיתולים"_s}, {u"icon"_s, u"baby"_s}, {u"category"_s, u"hygiene"_s}}),
        Row("ownerGetShoppingList", [=](Api &a) { return a.ownerGetShoppingList(t); }).get(u"/owner/shopping-list"_s),
        Row("ownerPutShoppingList", [=](Api &a) { return a.ownerPutShoppingList(t, map); })
            .put(u"/owner/shopping-list"_s)
            .json(map),
        Row("getEvents", [=](Api &a) { return a.getEvents(t, u"2026-12-15"_s); })
            .get(u"/events"_s, {{u"from"_s, u"2026-12-15"_s}, {u"limit"_s, u"200"_s}})
            .reads({{"records", CannedReply::json(200, QJsonObject{{u"events"_s, QJsonArray{event}}}),
                     valueOf(QJsonArray{QJsonObject{{u"id"_s, 5}}})}}),
        // The association's events come from its own site, without a token,
        // even on a client that holds one; any failure gives none.
        Row("getQuorvelEvents",
            [](Api &a) {
                // The call takes no token argument, so one is stored on the client first. Without
                // this step the `withoutToken` check would pass even if a stored token were
                // normally attached.
                a.setAuthToken(kTestToken);
                return a.getQuorvelEvents(2026);
            })
            .get(u"/wp-json/quorvel/v1/events/2026"_s)
            .withoutToken()
            .reads(
                {{"events", CannedReply::json(200, QJsonArray{event}), valueOf(QJsonArray{event})},
                 {"an object", CannedReply::json(200, QJsonObject{{u"events"_s, QJsonArray()}}), valueOf(QJsonArray())},
                 {"server error", CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}), valueOf(QJsonArray())}})
            .whenRefused(valueOf(QJsonArray()))
            .waits(10'000),
        // The caller's "content" keeps the place of the given content.
        Row("createJournalEntry",
            [=](Api &a) {
                // The extra fields are merged after the fixed ones: "override" replaces the text
                // passed as content but stays in third place, while "mood" is new and goes to the
                // end.
                return a.createJournalEntry(t, QJsonObject{{u"mood"_s, u"happy"_s}, {u"content"_s, u"override"_s}}, 17,
                                            u"אכל יפה"_s, u"meal"_s);
            })
            .post(u"/journal"_s)
            .json(ordered({{u"child_id"_s, 17},
                           {u"entry_type"_s, u"meal"_s},
                           {u"content"_s, u"override"_s},
                           {u"mood"_s, u"happy"_s}}))
            .reads(journalEntryProbes()),
        // With a photo the fields go as form parts, by name, then the photo.
        Row("createJournalEntry with a photo",
            [=](Api &a) {
                // Form parts are text, so 30 becomes "30", true becomes "true" and null becomes an
                // empty part. The missing content is different from a null field: it produces no
                // part at all.
                return a.createJournalEntry(
                    t, QJsonObject{{u"shared"_s, true}, {u"note"_s, QJsonValue::Null}, {u"minutes"_s, 30}}, 17,
                    std::nullopt, u"sleep"_s, picture);
            })
            .post(u"/journal"_s)
            .form({{u"child_id"_s, none, "17"},
                   {u"entry_type"_s, none, "sleep"},
                   {u"minutes"_s, none, "30"},
                   {u"note"_s, none, ""},
                   {u"shared"_s, none, "true"},
                   {u"photo"_s, u"luach.png"_s, "PNG"}})
            .reads(journalEntryProbes()),
    };
}

} // namespace

// Runs the table through one shared fixture and tests the menu week calculation on its own. The
// table holds one ordinary week, while `menuWeekEnd` also has to cope with odd dates, which are
// easier to list without a request around them.
class TstEndpointsCalendarDaily : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Initialised from `fx`, so it must stay declared after it: members are built in the order of
    // declaration.
    QString m_picture = fx.writeFile(u"luach.png"_s, "PNG");

private Q_SLOTS:
    // Both table methods pass the same path, which keeps the registered rows and the rows being
    // run identical.
    void table_data() { addRows(rows(m_picture)); }
    void table() { runRow(fx, rows(m_picture)); }

    void menuWeekEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The end is five days after the start, so a Sunday gives the Friday of that week: day 1
        // becomes day 6.
        QTest::newRow("september") << u"2024-09-01"_s << u"2024-09-06"_s;
        QTest::newRow("over the year's end") << u"2024-12-29"_s << u"2025-01-03"_s;
        // The days are counted on the calendar, so a change of clock between the two dates must
        // not shift the result: 25 plus 5 is 30.
        QTest::newRow("over the clock change") << u"2026-03-25"_s << u"2026-03-30"_s;
        // A month that cannot be read counts as January instead of failing: day 5 of month 1 plus
        // five days is 2024-01-10.
        QTest::newRow("month not a number") << u"2024-xx-05"_s << u"2024-01-10"_s;
        // A month past 12 carries into the next year: month 13 of 2024 is January 2025, and day 1
        // becomes day 6.
        QTest::newRow("month 13 rolls over") << u"2024-13-01"_s << u"2025-01-06"_s;
        // Text that does not split into three parts at the dashes is returned unchanged, whether
        // it has too few parts, as here, or too many, as in the next row.
        QTest::newRow("no dashes") << u"20240901"_s << u"20240901"_s;
        QTest::newRow("too many dashes") << u"2024-09-01-1"_s << u"2024-09-01-1"_s;
        // The year is written with four digits, so 999 comes back as "0999".
        QTest::newRow("short year padded") << u"999-01-01"_s << u"0999-01-06"_s;
    }

    void menuWeekEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QCOMPARE(Api::menuWeekEnd(start), end);
    }
};

// The class name is unqualified, so this line belongs inside the namespace, before its closing
// brace.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsCalendarDaily)
} // namespace endpoints_calendar_daily_test
#include "tst_endpoints_calendar_daily.moc"
