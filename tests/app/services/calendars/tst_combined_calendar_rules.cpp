// The month calendars' rules without widgets: the built-in holidays and
// their merge, the holiday sectors and their stored choice with its
// migration, the staff member's own scope, the parent's request day, the
// daycare event form, and the events screen's classifier and association
// entries.

#include "services/calendars/combined_calendar_rules.h"

#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::FakePreferences;
namespace cc = nuvela::combined_calendar;

namespace {

// Leaves the ids, the sector and the class unset, so each test sets just the fields its rule
// depends on. The default date matters in the staff scope test, where classes are looked up by
// date.
CalendarEvent item(const QString &type, const QString &title = {}, const QString &date = u"2026-04-02"_s)
{
    CalendarEvent event;
    event.type = type;
    event.title = title;
    event.date = date;
    return event;
}

// Text that does not parse, or that holds an array, gives an empty object.
QJsonObject reply(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Joins type and title so that a comparison shows where a row came from as well as its name. The
// stored order is kept, which lets the merge tests check that built-in rows follow the backend's.
// A day without entries gives an empty list.
QStringList titlesOn(const cc::DayMap &days, const QDate &day)
{
    QStringList out;
    for (const CalendarEvent &event : days.value(day))
        out.append(event.type + u":"_s + event.title);
    return out;
}

} // namespace

class TstCombinedCalendarRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyMonthOfAYearGetsTheWholeYearsHolidays()
    {
        // Both years lie outside the built-in holidays. The merge then adds nothing and does not
        // carry over dates from a neighbouring year.
        for (int year : {2024, 2028}) {
            cc::DayMap days;
            cc::mergeBuiltInHolidays(days, year);
            QVERIFY2(days.isEmpty(), qPrintable(QString::number(year)));
        }
        // One call fills in the whole year, whichever month is on screen, so the rows are counted
        // across all days.
        cc::DayMap days;
        cc::mergeBuiltInHolidays(days, 2026);
        int rows = 0;
        for (const QList<CalendarEvent> &list : days)
            rows += int(list.size());
        // 12 Jewish rows of 2026, 7 civil, 1 Druze.
        QCOMPARE(rows, 20);
        // Compares the day's full list, so a second row on that day would fail here too.
        QCOMPARE(titlesOn(days, QDate(2026, 5, 12)), QStringList{u"holiday:ל״ג בעומר"_s});
        QCOMPARE(days.value(QDate(2026, 6, 22)).first().holidaySector, u"druze"_s);
        QCOMPARE(days.value(QDate(2026, 4, 23)).first().holidaySector, u"civil"_s);
        // The 2027 Pesach rows follow 2026's steps from Purim.
        cc::DayMap next;
        cc::mergeBuiltInHolidays(next, 2027);
        // In 2026 the two rows fall on 2 and 8 April, six days apart; in 2027 they fall on 22 and
        // 28 April, the same step.
        QCOMPARE(titlesOn(next, QDate(2027, 4, 22)), QStringList{u"holiday:פסח"_s});
        QCOMPARE(titlesOn(next, QDate(2027, 4, 28)), QStringList{u"holiday:שביעי של פסח"_s});
    }

    void aBackendHolidayOfTheSameTitleSuppressesTheRowButAnEventDoesNot()
    {
        // Four cases in one reply: an event and a holiday that share a built-in title, an event
        // whose date carries a time, and an entry whose date cannot be read. The last is dropped
        // without failing the rest.
        cc::DayMap days = cc::dayMapOf(reply(R"({"events": [
            {"date": "2026-04-02", "type": "event", "title": "פסח", "event_id": 4},
            {"date": "2026-04-02", "type": "holiday", "title": "פסח"},
            {"date": "2026-04-08T00:00:00", "type": "event", "title": "שביעי של פסח"},
            {"date": "not a date", "type": "event", "title": "dropped"}]})"));
        cc::mergeBuiltInHolidays(days, 2026);
        // The backend's holiday is there once: the built-in row of the same title was left out.
        // The event of that title played no part in this, as the next day shows.
        QCOMPARE(titlesOn(days, QDate(2026, 4, 2)), (QStringList{u"event:פסח"_s, u"holiday:פסח"_s}));
        // Here just an event has the title, so the built-in holiday is added after it. The date
        // with a time part landed on its plain day.
        QCOMPARE(titlesOn(days, QDate(2026, 4, 8)), (QStringList{u"event:שביעי של פסח"_s, u"holiday:שביעי של פסח"_s}));
        QCOMPARE(cc::dayMapOf(QJsonObject()).size(), 0);
        // A missing list means no events, but a list of the wrong kind throws. A caller has to be
        // ready for the exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, cc::dayMapOf(reply(R"({"events": {"a": 1}})")));
    }

    void sectorsOfHolidaysAndVacationDays()
    {
        // A holiday without a sector counts as jewish, so it follows that switch instead of
        // escaping the filter.
        CalendarEvent noSector = item(u"holiday"_s, u"חג"_s);
        QCOMPARE(cc::eventSectorKey(noSector), u"jewish"_s);
        noSector.holidaySector = u"closure"_s;
        QCOMPARE(cc::eventSectorKey(noSector), u"closure"_s);
        CalendarEvent closed = item(u"vacation_calendar"_s);
        // This flag alone moves a vacation day from vacationCalendar to closure.
        closed.vacationSkipSchedule = 1;
        QCOMPARE(cc::eventSectorKey(closed), u"closure"_s);
        QCOMPARE(cc::eventSectorKey(item(u"vacation_calendar"_s)), u"vacationCalendar"_s);
        // No value means that the event belongs to no sector, which is what lets it through the
        // sector filter whatever is chosen.
        QVERIFY(!cc::eventSectorKey(item(u"birthday"_s)));
        // Turning "closure" off hides the closure day, the marked day stays.
        const QStringList withoutClosure{u"jewish"_s, u"vacationCalendar"_s};
        QVERIFY(!cc::passesSectorFilter(closed, withoutClosure));
        QVERIFY(cc::passesSectorFilter(item(u"vacation_calendar"_s), withoutClosure));
        // With no sector chosen the birthday still shows, while the holiday goes: it resolves to
        // jewish, which is not in the empty list.
        QVERIFY(cc::passesSectorFilter(item(u"birthday"_s), {}));
        QVERIFY(!cc::passesSectorFilter(item(u"holiday"_s), {}));
    }

    void theStoredSectorsAndTheirMigration_data()
    {
        // Each row gives the preferences as they stand before loading and the sectors that loading
        // must return.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = cc::sectorKeys();
        QTest::newRow("nothing stored") << QVariantMap() << all;
        // The older single choice turns into a list with that one sector.
        QTest::newRow("legacy civil") << QVariantMap{{u"combined_calendar_holiday_filter"_s, u"civil"_s}}
                                      << QStringList{u"civil"_s};
        // This older value leads to every sector, not to an empty calendar.
        QTest::newRow("legacy muslim") << QVariantMap{{u"combined_calendar_holiday_filter"_s, u"muslim"_s}} << all;
        // Removing from a copy keeps the order of sectorKeys(). QCOMPARE on lists is
        // order-sensitive, so the loaded sectors must come in that order too.
        QStringList six = all;
        six.removeAll(u"druze"_s);
        six.removeAll(u"closure"_s);
        QTest::newRow("all less hidden") << QVariantMap{{u"combined_calendar_holiday_filter"_s, u"all"_s},
                                                        {u"combined_calendar_hidden_sectors"_s,
                                                         QStringList{u"druze"_s, u"closure"_s}}}
                                         << six;
        // Subtracting every hidden key would leave nothing, and an empty result is replaced by the
        // full list.
        QTest::newRow("every key hidden") << QVariantMap{{u"combined_calendar_hidden_sectors"_s, all}} << all;
        // The newer key wins: the older filter says jewish and is ignored. The unknown name is
        // dropped from the stored list and the others keep their order.
        QTest::newRow("stored list") << QVariantMap{{u"combined_calendar_active_sectors_v2"_s,
                                                     QStringList{u"civil"_s, u"bogus"_s, u"druze"_s}},
                                                    {u"combined_calendar_holiday_filter"_s, u"jewish"_s}}
                                     << QStringList{u"civil"_s, u"druze"_s};
        // An empty list under the newer key does not count as a choice to hide everything; it
        // loads as all sectors.
        QTest::newRow("empty stored list")
            << QVariantMap{{u"combined_calendar_active_sectors_v2"_s, QStringList()}} << all;
    }
    void theStoredSectorsAndTheirMigration()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, expected);
        // A new store for each data row, so that what one row's migration writes cannot reach the
        // next.
        FakePreferences preferences;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            preferences.setValue(it.key(), it.value());
        // Loading also writes when the newer key is missing, so this call has to come before the
        // checks on the store.
        QCOMPARE(cc::loadActiveSectors(preferences), expected);
        // The migration writes its answer; the older keys stay.
        if (!stored.contains(u"combined_calendar_active_sectors_v2"_s))
            QCOMPARE(preferences.value(u"combined_calendar_active_sectors_v2"_s).toStringList(), expected);
        // With the newer key in place the older one no longer decides anything, but loading does
        // not delete it.
        if (stored.contains(u"combined_calendar_holiday_filter"_s))
            QVERIFY(preferences.contains(u"combined_calendar_holiday_filter"_s));
    }

    void theOldFormatKeyIsRemoved()
    {
        FakePreferences preferences;
        preferences.setValue(u"combined_calendar_format_v1"_s, 2);
        cc::removeFormatPreference(preferences);
        QVERIFY(!preferences.contains(u"combined_calendar_format_v1"_s));
    }

    void birthdayFilter()
    {
        // What tells the two kinds of birthday apart is which id is set: childId for a child,
        // employeeId for staff.
        CalendarEvent child = item(u"birthday"_s);
        child.childId = 3;
        CalendarEvent staff = item(u"birthday"_s);
        staff.employeeId = 2;
        QVERIFY(cc::passesBirthdayFilter(child, cc::BirthdayFilter::children));
        QVERIFY(!cc::passesBirthdayFilter(staff, cc::BirthdayFilter::children));
        QVERIFY(!cc::passesBirthdayFilter(child, cc::BirthdayFilter::staff));
        QVERIFY(!cc::passesBirthdayFilter(staff, cc::BirthdayFilter::none));
        // The filter judges birthdays alone, so another type passes even when it is set to none.
        QVERIFY(cc::passesBirthdayFilter(item(u"event"_s), cc::BirthdayFilter::none));
    }

    void theStaffMembersOwnScope()
    {
        // Ids may be numbers or numeric text, and only those above zero count: [1, "0", "x"]
        // leaves 1. A date whose list ends up empty gets no entry, and a value that is not a list
        // is skipped.
        const cc::ScheduleContext context = cc::scheduleContextOf(reply(R"({"schedule_context": {
            "default_class_id": "2", "classes_by_date": {"2026-04-02": [1, "0", "x"], "2026-04-03": [0], "bad": 4}}})"));
        QCOMPARE(context.defaultClassId, 2);
        QCOMPARE(context.classesByDate.value(u"2026-04-02"_s), QList<qint64>{1});
        QVERIFY(!context.classesByDate.contains(u"2026-04-03"_s));
        // A date without an entry falls back to the default class. Had the empty list been stored
        // for 3 April, this fallback would not be reached.
        QCOMPARE(cc::classesForEmployeeOnDate(context, u"2026-04-03"_s), QList<qint64>{2});
        QVERIFY(cc::scheduleContextOf(reply(R"({"schedule_context": [1]})")).classesByDate.isEmpty());

        // The view holds a pointer to the context, so the context must outlive it. The 2 is the
        // employee's id, compared with employeeId below.
        cc::PersonalScopeView mine{cc::PersonalScope::mine, false, 2, &context};
        CalendarEvent own = item(u"birthday"_s);
        own.employeeId = 2;
        CalendarEvent other = item(u"birthday"_s);
        other.employeeId = 5;
        // A staff birthday is matched by employee id; the classes of the day do not come into it.
        QVERIFY(cc::passesPersonalScope(own, mine));
        QVERIFY(!cc::passesPersonalScope(other, mine));
        // The item's date is 2 April, where the schedule lists class 1. The default class 2 is
        // therefore not used, and class 3 is outside the scope.
        CalendarEvent childOfClass3 = item(u"birthday"_s);
        childOfClass3.childId = 9;
        childOfClass3.classId = 3;
        QVERIFY(!cc::passesPersonalScope(childOfClass3, mine));
        CalendarEvent childOfClass1 = childOfClass3;
        childOfClass1.classId = 1;
        QVERIFY(cc::passesPersonalScope(childOfClass1, mine));
        // Class 0 means that no class is known. Such a child is shown, since nothing proves that
        // it belongs elsewhere.
        CalendarEvent noClass = childOfClass3;
        noClass.classId = 0;
        QVERIFY(cc::passesPersonalScope(noClass, mine));
        // Weekend parents are limited by class in the same way as children's birthdays.
        CalendarEvent turn = item(u"shabbat_parent"_s);
        turn.classId = 3;
        QVERIFY(!cc::passesPersonalScope(turn, mine));
        // allChildren lifts the class limit for children while the scope itself stays on mine.
        cc::PersonalScopeView expanded = mine;
        expanded.allChildren = true;
        QVERIFY(cc::passesPersonalScope(childOfClass3, expanded));
        // The scope "all" lets through even the colleague's birthday that "mine" refused above.
        QVERIFY(cc::passesPersonalScope(other, cc::PersonalScopeView{cc::PersonalScope::all, false, 2, &context}));
        // With no schedule and no default class everything shows.
        const cc::ScheduleContext empty;
        QVERIFY(
            cc::passesPersonalScope(childOfClass3, cc::PersonalScopeView{cc::PersonalScope::mine, false, 2, &empty}));
    }

    void theParentsRequestDay()
    {
        const QDate today(2026, 4, 10);
        cc::DayMap days;
        CalendarEvent managed = item(u"event"_s, u"טיול"_s, u"2026-04-12"_s);
        // The event id is what makes this a managed event; the plain event on the 13th has none.
        managed.eventId = 4;
        days[QDate(2026, 4, 12)] = {managed};
        days[QDate(2026, 4, 13)] = {item(u"birthday"_s), item(u"holiday"_s), item(u"event"_s)};
        // Days before today are refused, and today itself is still open.
        QVERIFY(!cc::canRequestEventOn(days, today.addDays(-1), today));
        QVERIFY(cc::canRequestEventOn(days, today, today));
        QVERIFY(!cc::canRequestEventOn(days, QDate(2026, 4, 12), today));
        QVERIFY(cc::dayHasManagedDaycareEvent(days, QDate(2026, 4, 12)));
        // A birthday, a holiday and an event without an id do not block the day, so the rule is
        // not simply that the day must be empty.
        QVERIFY(cc::canRequestEventOn(days, QDate(2026, 4, 13), today));
    }

    void theEventFormsValuesAndBody()
    {
        // The values are chosen to need work: blanks around the title, an event type that comes
        // out as other, a time with seconds and a reminder stored as 0.
        CalendarEvent existing = item(u"event"_s, u"  טיול  "_s, u"2026-04-20"_s);
        existing.eventId = 12;
        existing.eventType = u"party"_s;
        existing.eventTime = u"09:30:00"_s;
        existing.sendReminder = 0;
        // The second argument is used only when the event's own date cannot be read, as the
        // garbage date further down shows.
        const QDate start = cc::editorStartDate(existing, QDate(2026, 1, 1));
        QCOMPARE(start, QDate(2026, 4, 20));
        cc::DaycareEventForm form = cc::initialEventForm(existing, start);
        QCOMPARE(cc::editedEventId(existing), 12);
        // A type that is not kept as it stands becomes other, and that is also what the body then
        // sends.
        QCOMPARE(form.type, u"other"_s);
        QCOMPARE(form.time, QTime(9, 30));
        QVERIFY(!form.sendReminder);
        // Comparing bytes fixes the order of the keys as well as their values. The title is
        // trimmed, and the reminder goes out as the number 0, not as false.
        QCOMPARE(
            cc::eventBody(form).toBytes(),
            QByteArray(R"({"title":"טיול","description":"","date":"2026-04-20","type":"other","reminder_enabled":0,)"
                       R"("start_time":"09:30"})"));
        form.time.reset();
        // Clearing the time still sends start_time, with an empty text, so the request states that
        // there is no time instead of leaving the key out.
        QCOMPARE(cc::eventBody(form).value(u"start_time"_s), QJsonValue(u""_s));

        // An id of 0 counts as no id, so the form treats the event as new.
        existing.eventId = 0;
        existing.date = u"garbage"_s;
        // An unset reminder differs from a stored 0: the form starts with the reminder on.
        existing.sendReminder.reset();
        QVERIFY(!cc::editedEventId(existing));
        QCOMPARE(cc::editorStartDate(existing, QDate(2026, 1, 1)), QDate(2026, 1, 1));
        QVERIFY(cc::initialEventForm(existing, QDate()).sendReminder);
        QVERIFY(!cc::editedEventId(std::nullopt));

        // Midnight stands for "no time given", so an event at 00:00 cannot be told from one
        // without a time. A lone "9" has no minutes and is refused as well.
        for (const char *none : {"00:00:00", "", "9", "  "})
            QVERIFY2(!cc::eventTimeOf(QString::fromUtf8(none)), none);
        // An hour that cannot be read counts as 0 while the minutes are kept, giving 00:15. It is
        // a time because it is not exactly midnight.
        QCOMPARE(cc::eventTimeOf(u"ab:15"_s), QTime(0, 15));
    }

    void theEventsScreensClassifier_data()
    {
        // An empty sector means that the event has none, and an empty expected value means that no
        // class applies.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sector");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // The title names a Jewish holiday, yet the stored civil sector decides, because it is
        // looked at before the title.
        QTest::newRow("sector before pattern") << u"ראש השנה"_s << u"civil"_s << u"holiday"_s << u"civil"_s;
        // A jewish sector does not settle the class by itself: this title ends up with none even
        // though the sector is set.
        QTest::newRow("hanukkah matches nothing") << u"חנוכה (נר ראשון)"_s << u"jewish"_s << u"holiday"_s << QString();
        QTest::newRow("druze title") << u"זיארת נבי שועייב (משוער)"_s << QString() << u"holiday"_s << u"druze"_s;
        QTest::newRow("rabin") << u"יום רבין"_s << QString() << u"holiday"_s << u"civil"_s;
        // The type says event, so here it is the title that leads to the class.
        QTest::newRow("training") << u"השתלמות עזרה ראשונה"_s << QString() << u"event"_s << u"training"_s;
        QTest::newRow("birthday by type") << u"דנה"_s << QString() << u"birthday"_s << u"birthday"_s;
        // The class key is plural while the event type is singular; the two texts are not
        // interchangeable when hiding types.
        QTest::newRow("weekend parents by title")
            << u"הורי שבת: נועה"_s << QString() << u"shabbat_parent"_s << u"shabbat_parents"_s;
    }
    void theEventsScreensClassifier()
    {
        QFETCH(QString, title);
        QFETCH(QString, sector);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        CalendarEvent event = item(type, title);
        // The sector is set only when there is one, so that the optional stays unset instead of
        // holding an empty text.
        if (!sector.isEmpty())
            event.holidaySector = sector;
        QCOMPARE(cc::classifyEvent(event), expected);
        // Hidden types hide their class only; the empty class stays.
        const QSet<QString> hidden{u"jewish"_s,   u"civil"_s,    u"druze"_s,
                                   u"training"_s, u"birthday"_s, u"shabbat_parents"_s};
        // All six classes are hidden, so the event must vanish exactly when it has a class. The
        // event without one remains, and no switch can hide it.
        QCOMPARE(cc::filterEvents({event}, hidden).isEmpty(), !expected.isEmpty());
        QCOMPARE(cc::filterEvents({event}, {}).size(), 1);
    }

    void associationEntriesOfTheFocusedMonth()
    {
        cc::DayMap days;
        // Two entries belong to April. The others are dropped for another month, an unreadable
        // date or not being an object.
        const QJsonArray entries = QJsonDocument::fromJson(R"([
            {"date": "2026-04-14", "title": "השתלמות מנהלות", "category": ["השתלמויות"]},
            {"date": "2026-04-15", "title": "כנס", "category": ["כנסים"]},
            {"date": "2026-05-01", "title": "אחר", "category": ["השתלמויות"]},
            {"date": "bad", "title": "x"},
            "not an object"])")
                                       .array();
        // The 4 is the month in focus. The entry of 1 May is left out by it although its date is
        // valid.
        cc::addAssociationEvents(days, entries, 4);
        QCOMPARE(days.size(), 2);
        const CalendarEvent training = days.value(QDate(2026, 4, 14)).first();
        // The training category makes the entry an ordinary event with a description; the
        // conference below becomes a holiday without one.
        QCOMPARE(training.type, u"event"_s);
        QCOMPARE(training.description, u"השתלמות — Quorvel"_s);
        QCOMPARE(training.dotColor(), 0xFF2196F3u);
        QCOMPARE(days.value(QDate(2026, 4, 15)).first().type, u"holiday"_s);
        QVERIFY(!days.value(QDate(2026, 4, 15)).first().description);
        // Bad entries are skipped, but a category that is a text instead of a list throws, so one
        // such entry ends the whole call.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            cc::addAssociationEvents(
                days, QJsonDocument::fromJson(R"([{"date": "2026-04-14", "category": "x"}])").array(), 4));
    }

    void theOwnersListOrderAndItsItems()
    {
        Event dated;
        dated.id = 1;
        dated.eventDate = u"2026-05-01"_s;
        // Starts as a copy of dated, so every field that matters for the order has to be set
        // again.
        Event early = dated;
        early.id = 2;
        early.eventDate = u"2026-04-01"_s;
        early.sendReminder = true;
        early.eventTime = u"10:00"_s;
        Event undated;
        undated.id = 3;
        // Passed in as 3, 1, 2 and returned as 2, 1, 3: earlier dates come first and the event
        // without a date goes last.
        const QList<Event> sorted = cc::sortedEvents({undated, dated, early});
        QCOMPARE(sorted.at(0).id, 2);
        QCOMPARE(sorted.at(1).id, 1);
        QCOMPARE(sorted.at(2).id, 3);
        const CalendarEvent asItem = cc::ownerEventToCalendarEvent(early);
        // The item keeps its event id, so it counts as managed and would block a parent's request
        // on that day.
        QVERIFY(asItem.isDaycareManagedEvent());
        // The owner's event has a true or false reminder, while the calendar item holds a number;
        // true becomes 1.
        QCOMPARE(asItem.sendReminder, 1);
        QCOMPARE(asItem.date, u"2026-04-01"_s);
        QCOMPARE(cc::ownerEventToCalendarEvent(undated).date, QString());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstCombinedCalendarRules)

#include "tst_combined_calendar_rules.moc"
