// The month calendars against the local backend with its demo data: the
// owner's combined calendar with the daycare event sheet (add, edit,
// delete), the staff member's own scope, the parent's event request, the
// owner's events screen with the association's entries, and the texts of a
// signed-out calendar.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/common/calendars/daycare_event_editor_sheet.h"
#include "screens/common/calendars/parent_event_request_dialog.h"
#include "screens/owner/calendars/events_screen.h"
#include "services/calendars/combined_calendar_rules.h"
#include "widgets/calendars/calendar_month_view.h"
#include "widgets/frame/confirm_dialog.h"

#include "support/backend_screen_fixture.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Keeps the order and any duplicates, so a test can look for an event by its title without knowing
// its id.
QStringList titles(const QList<CalendarEvent> &items)
{
    QStringList out;
    for (const CalendarEvent &item : items)
        out.append(item.title);
    return out;
}

// A request without an object as its body gives an empty object, so the value checks that follow
// fail instead of crashing.
QJsonObject bodyOf(const QJsonObject &request)
{
    return request.value(u"body"_s).toObject();
}

} // namespace

// Runs the calendar screens against one backend process state: the backend starts once for the
// class, while startCase() and endCase() frame each test. A test signs in by phone number, opens a
// window and pushes its screen, then checks both what the screen shows and the requests the
// backend received. Dates are mostly relative to today, since the demo data is too. QObject has to
// stay the first base, as moc requires.
class TstCombinedCalendarScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    template <typename T>
    T *open(T *screen)
    {
        nav()->push(screen, {QString::fromUtf8(T::staticMetaObject.className())});
        return screen;
    }
    // Returns only once the load is over and at least one day has entries. A calendar that stays
    // empty would run into the 10 seconds, so the signed-out test uses open() instead.
    CombinedCalendarScreen *calendar(CombinedCalendarScreen::Flags flags = {})
    {
        auto *screen = open(new CombinedCalendarScreen(auth(), flags));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !screen->dayMap().isEmpty(), 10000); }();
        return screen;
    }
    // Looks the sheet up anew at each call and gives null when none is shown. Tests therefore wait
    // for it to open and to close with the same call, and keep no pointer to a closed sheet.
    DaycareEventEditorSheet *sheet() { return shown<DaycareEventEditorSheet>(nav()); }
    // Waits for the question before pressing its button, since it may not be up yet when the click
    // that asks for it returns.
    void confirm()
    {
        [&] { QTRY_VERIFY(shown<ConfirmDialog>(nav())); }();
        shown<ConfirmDialog>(nav())->confirmButton()->click();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // Opens the screen without signIn(), so there is no account to load for: the day area says so
    // and no button for adding is built.
    void signedOutTheDayAreaSaysSo()
    {
        showWindow();
        auto *screen = open(new CombinedCalendarScreen(auth()));
        QTRY_COMPARE(screen->errorText(), u"לא מחובר"_s);
        QVERIFY(!screen->addButton());
    }

    void theOwnerAddsEditsAndDeletesADaycareEvent()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow(nullptr, QSize(1400, 900));
        CombinedCalendarScreen *screen = calendar();
        QVERIFY(screen->isManagerMode());
        QVERIFY(screen->importAction());
        // The demo data has a sports morning today. It proves that the load reached the day list
        // before the test adds anything of its own.
        QVERIFY(titles(screen->eventsForDay(QDate::currentDate())).contains(u"בוקר ספורט בחצר"_s));
        QVERIFY(!screen->monthView()->dotsOf(QDate::currentDate()).isEmpty());
        shot(u"combined_calendar_owner_1400"_s);

        // A new event on the 20th of the shown month, listed there after the reload.
        const QDate twentieth(QDate::currentDate().year(), QDate::currentDate().month(), 20);
        // Every month has a 20th, so the date is valid whenever the test runs. The sheet must take
        // over this day, not today.
        screen->selectDay(twentieth);
        screen->addButton()->click();
        QTRY_VERIFY(sheet());
        QCOMPARE(sheet()->heading()->text(), u"אירוע מעון חדש"_s);
        QCOMPARE(sheet()->dateButton()->text(), u"תאריך: "_s + twentieth.toString(u"yyyy-MM-dd"_s));
        // Saving without a title shows the error in the sheet and sends no POST; the sheet stays
        // open for the next steps.
        sheet()->saveButton()->click();
        QTRY_VERIFY(sheet()->titleError()->isVisible());
        QVERIFY(requestsTo(u"POST"_s, u"/owner/events"_s).isEmpty());
        sheet()->titleField()->setText(u"  ערב הורים  "_s);
        // Chosen by its data value, so the test does not depend on the order of the types or on
        // their labels.
        sheet()->typeBox()->setCurrentIndex(sheet()->typeBox()->findData(u"meeting"_s));
        shot(u"daycare_event_sheet_1400"_s);
        sheet()->saveButton()->click();
        QTRY_VERIFY(!sheet());
        const QList<QJsonObject> posted = requestsTo(u"POST"_s, u"/owner/events"_s);
        QCOMPARE(posted.size(), 1);
        const QJsonObject body = bodyOf(posted.first());
        // The count makes a field that is added or lost show up, even one not compared by name
        // here.
        QCOMPARE(body.keys().size(), 6);
        QCOMPARE(body.value(u"title"_s).toString(), u"ערב הורים"_s);
        // The reminder goes out as the number 1. A JSON true would fail here, as toInt() gives 0
        // for a boolean.
        QCOMPARE(body.value(u"reminder_enabled"_s).toInt(), 1);
        QTRY_VERIFY(titles(screen->eventsForDay(twentieth)).contains(u"ערב הורים"_s));

        // Its card edits it with PUT under its id, keeping the day.
        const auto cardTitled = [&](const QString &title) -> QWidget * {
            // Cards carry their event's title as a dynamic property. Null means there is no such
            // card yet, which lets the callers retry until the list has been rebuilt.
            for (QWidget *c : screen->dayCards())
                if (c->property("eventTitle").toString() == title)
                    return c;
            return nullptr;
        };
        QWidget *card = nullptr;
        // The assignment inside the check is intended: each retry searches again, and the pointer
        // found is kept. The extra parentheses keep the macro's argument in one piece.
        QTRY_VERIFY((card = cardTitled(u"ערב הורים"_s)));
        // The cards are built again after the save: keep the id, not the card.
        const qint64 eventId = card->property("eventId").toLongLong();
        card->findChild<QToolButton *>(u"CalendarDayCardEdit"_s)->click();
        QTRY_VERIFY(sheet());
        QCOMPARE(sheet()->heading()->text(), u"עריכת אירוע מעון"_s);
        QCOMPARE(sheet()->titleField()->text(), u"ערב הורים"_s);
        sheet()->titleField()->setText(u"ערב הורים מעודכן"_s);
        sheet()->saveButton()->click();
        QTRY_VERIFY(!sheet());
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/events/%1"_s.arg(eventId)).size(), 1);
        QTRY_VERIFY(titles(screen->eventsForDay(twentieth)).contains(u"ערב הורים מעודכן"_s));

        // And deletes it after the question.
        QTRY_VERIFY((card = cardTitled(u"ערב הורים מעודכן"_s)));
        card->findChild<QToolButton *>(u"CalendarDayCardDelete"_s)->click();
        confirm();
        QTRY_COMPARE(lastSnack(), u"האירוע נמחק"_s);
        // The snack may come before the reload is done, so the day's list is given time to drop
        // the event.
        QTRY_VERIFY(!titles(screen->eventsForDay(twentieth)).contains(u"ערב הורים מעודכן"_s));
    }

    void theDayListFollowsTheMonthTheArrowsTurnTo()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow(nullptr, QSize(500, 900));
        CombinedCalendarScreen *screen = calendar();
        const QDate today = QDate::currentDate();
        screen->selectDay(today);
        QVERIFY(!screen->dayCards().isEmpty());
        auto *header = screen->findChild<CalendarMonthHeader *>();
        QVERIFY(header);
        // True when the selected day lies in the shown month and the list belongs to that day:
        // either the empty text names its date, or there are as many cards as events.
        const auto dayListMatchesTheSelectedDay = [&] {
            const QDate selected = screen->selectedDay();
            if (selected.year() != screen->focusedDay().year() || selected.month() != screen->focusedDay().month())
                return false;
            const QLabel *empty = screen->findChild<QLabel *>(u"CalendarDayEmptyText"_s);
            if (screen->eventsForDay(selected).isEmpty())
                return empty && empty->text() == u"אין אירועים ב-"_s + selected.toString(u"dd/MM/yyyy"_s);
            return screen->dayCards().size() == screen->eventsForDay(selected).size();
        };
        // One month ahead, back to this month, then one before it, so both directions and the
        // return are covered.
        for (QToolButton *arrow : {header->nextButton(), header->previousButton(), header->previousButton()}) {
            // A new spy for each turn, made before the click, so the end of an earlier load cannot
            // be taken for this one.
            QSignalSpy loaded(screen, &CombinedCalendarScreen::loadEnded);
            arrow->click();
            QTRY_VERIFY(loaded.size() >= 1);
            QTRY_VERIFY(!screen->isLoading());
            QVERIFY(dayListMatchesTheSelectedDay());
            QCOMPARE(screen->monthView()->selectedDate(), screen->selectedDay());
        }
        header->nextButton()->click();
        QTRY_VERIFY(!screen->isLoading() && screen->focusedDay().month() == today.month());
        // Days up to the 28th exist in every month, so turning away and back must restore them. A
        // 31st has no counterpart in a month of 30 days, so nothing is claimed for later days.
        if (today.day() <= 28) {
            QCOMPARE(screen->selectedDay(), today);
            QTRY_VERIFY(!screen->dayCards().isEmpty());
        }
        shot(u"combined_calendar_after_turning_500"_s);
    }

    void theSheetOpensAnEventWithItsTime()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow();
        CalendarEvent existing;
        existing.date = u"2026-05-04"_s;
        existing.title = u"טיול"_s;
        existing.eventId = 12;
        existing.eventTime = u"09:30:00"_s;
        existing.eventType = u"trip"_s;
        // The date passed along differs from the event's own on purpose; the sheet is opened
        // directly, without a calendar behind it.
        showOwnerDaycareEventEditorSheet(nav(), existing, QDate(2026, 1, 1), {});
        QTRY_VERIFY(sheet());
        // The seconds are cut for display: 09:30:00 reads 09:30. With a time set, the button to
        // clear it is shown too.
        QCOMPARE(sheet()->timeButton()->text(), u"09:30"_s);
        QVERIFY(sheet()->clearTimeButton()->isVisibleTo(sheet()));
        QCOMPARE(sheet()->typeBox()->currentData().toString(), u"trip"_s);
        shot(u"daycare_event_sheet_500"_s);
        sheet()->saveButton()->click();
        // The seed has no event 12: the failure is said and the sheet stays.
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QVERIFY(sheet());
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/events/12"_s).size(), 1);
        existing.eventTime = u"00:00:00"_s;
        sheet()->finish();
        QTRY_VERIFY(!sheet());
        showOwnerDaycareEventEditorSheet(nav(), existing, QDate(2026, 1, 1), {});
        QTRY_VERIFY(sheet());
        // Midnight, 00:00:00, counts as no time at all, so the button shows its prompt instead of
        // 00:00.
        QCOMPARE(sheet()->timeButton()->text(), u"שעה (אופציונלי)"_s);
        sheet()->finish();
    }

    void theStaffMemberSeesTheirOwnScope()
    {
        signIn(u"0503456789"_s);
        showWindow();
        // The employee flag takes away the manager's tools: neither manager mode nor a button for
        // adding.
        CombinedCalendarScreen *screen = calendar({.isEmployeeView = true});
        QVERIFY(!screen->isManagerMode());
        QVERIFY(!screen->addButton());
        const QDate today = QDate::currentDate();
        QTRY_VERIFY(titles(screen->eventsForDay(today)).contains(u"יום הולדת — דנה אברהם"_s));
        shot(u"combined_calendar_staff_500"_s);
        // Another member's birthday this month goes in "mine", the own one stays.
        QString other;
        QDate otherDay;
        // Searches the loaded days for a colleague's birthday; 2 is the employee id left out as
        // the member's own. If there are several, the last one found is used.
        for (auto it = screen->dayMap().cbegin(); it != screen->dayMap().cend(); ++it)
            for (const CalendarEvent &item : it.value())
                if (item.type == u"birthday" && item.employeeId && *item.employeeId != 2) {
                    other = item.title;
                    otherDay = it.key();
                }
        screen->setPersonalScope(combined_calendar::PersonalScope::mine);
        QVERIFY(titles(screen->eventsForDay(today)).contains(u"יום הולדת — דנה אברהם"_s));
        // The loaded month may hold no other birthday, and then there is nothing to compare. The
        // own birthday is checked in either case.
        if (!other.isEmpty())
            QVERIFY(!titles(screen->eventsForDay(otherDay)).contains(other));
    }

    void theParentAsksForAnEvent()
    {
        signIn(u"0541000003"_s, u"parent"_s);
        showWindow();
        CombinedCalendarScreen *screen = calendar({.isParentView = true});
        // The children load apart from the calendar, so calendar() returning does not mean they
        // are there.
        QTRY_VERIFY(!screen->isLoadingChildren());
        QCOMPARE(screen->parentChildren().size(), 2);
        // A day that has passed offers no request.
        screen->selectDay(QDate::currentDate().addDays(-1));
        QVERIFY(!screen->requestButton()->isVisibleTo(screen));
        // The seed's sports morning makes today a day with a daycare event.
        screen->selectDay(QDate::currentDate());
        // On a day that already has a daycare event, a notice takes the place of the button.
        QVERIFY(screen->requestNotice()->isVisibleTo(screen));
        QVERIFY(!screen->requestButton()->isVisibleTo(screen));
        // Starts two days ahead and moves on to the first day without a daycare event, so the test
        // does not depend on where the demo data puts them.
        QDate free = QDate::currentDate().addDays(2);
        while (combined_calendar::dayHasManagedDaycareEvent(screen->dayMap(), free))
            free = free.addDays(1);
        screen->selectDay(free);
        QVERIFY(screen->requestButton()->isVisibleTo(screen));
        screen->requestButton()->click();
        ParentEventRequestDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<ParentEventRequestDialog>(nav())));
        QVERIFY(dialog->childBox());
        // A title of spaces counts as empty: the dialog stays open after the click.
        dialog->titleField()->setText(u"   "_s);
        dialog->sendButton()->click();
        QVERIFY(shown<ParentEventRequestDialog>(nav()));
        dialog->titleField()->setText(u"בוקר אבות"_s);
        dialog->notesField()->setPlainText(u"  "_s);
        shot(u"parent_event_request_500"_s);
        dialog->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"הבקשה נשלחה למנהל/ת לאישור"_s);
        const QJsonObject body = bodyOf(requestsTo(u"POST"_s, u"/parent/event-request"_s).constLast());
        QCOMPARE(body.value(u"title"_s).toString(), u"בוקר אבות"_s);
        QCOMPARE(body.value(u"preferred_date"_s).toString(), free.toString(u"yyyy-MM-dd"_s));
        // Notes of spaces only are left out of the request instead of being sent empty. The same
        // goes for the child, as none was chosen in the box.
        QVERIFY(!body.contains(u"notes"_s));
        QVERIFY(!body.contains(u"child_id"_s));
    }

    void todayBringsTheTitleBackToThisMonth()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow(nullptr, QSize(500, 900));
        // The owner provider keeps a token of its own, so it is given the signed-in one before the
        // screen uses it. signIn() has to come first, as the token is dereferenced.
        scope->owner()->setToken(*auth()->token());
        auto *screen = open(new EventsScreen(scope->owner(), auth(), false));
        QLabel *title = nullptr;
        QTRY_VERIFY((title = screen->findChild<QLabel *>(u"CalendarMonthTitle"_s)));
        const QDate today = QDate::currentDate();
        QTRY_COMPARE(screen->monthView()->selectedDate(), today);
        auto *next = screen->findChild<QToolButton *>(u"CalendarNextMonth"_s);
        QVERIFY(next);
        // Two months on, so that coming back takes more than one step. The title, the shown month
        // and the selected day must all return together.
        next->click();
        next->click();
        QCOMPARE(title->text(), combined_calendar::monthTitle(today.addMonths(2)));
        screen->todayButton()->click();
        // The shown month is held as its first day, whatever day is selected.
        QCOMPARE(screen->monthView()->shownMonth(), QDate(today.year(), today.month(), 1));
        QCOMPARE(title->text(), combined_calendar::monthTitle(today));
        QCOMPARE(screen->monthView()->selectedDate(), today);
        shot(u"events_today_500"_s);
    }

    void theEventsScreenShowsTheAssociationsTrainingDays()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow(nullptr, QSize(500, 900));
        scope->owner()->setToken(*auth()->token());
        auto *screen = open(new EventsScreen(scope->owner(), auth(), false));
        const QDate training = QDate::currentDate().addDays(2);
        // Read from the screen at each call, so it can be retried while the month loads. The
        // training is recognised by its description, since its type is the general "event".
        const auto trainingItems = [&] {
            QList<CalendarEvent> out;
            for (const CalendarEvent &item : screen->monthIndex().value(training))
                if (item.description == u"השתלמות — Quorvel")
                    out.append(item);
            return out;
        };
        // On the last days of a month, two days ahead is already the next one: 30 April leads to 2
        // May. The screen shows the current month, so the test is skipped then.
        if (training.month() != QDate::currentDate().month())
            QSKIP("the association's training day of the seed falls in the next month");
        QTRY_VERIFY_WITH_TIMEOUT(!trainingItems().isEmpty(), 10000);
        QCOMPARE(trainingItems().first().type, u"event"_s);
        QTRY_VERIFY(!screen->eventCards().isEmpty());
        shot(u"events_screen_500"_s);
        // Hiding training days hides it; the choice is kept on the device.
        screen->setTypeShown(u"training"_s, false);
        // The day may hold other events, so it need not be empty; it is enough that the training's
        // title is gone.
        QVERIFY(titles(screen->eventsForDay(training)).isEmpty()
                || !titles(screen->eventsForDay(training)).contains(trainingItems().first().title));
        // The hidden types are stored as a list under this key, which is how the choice outlasts
        // the screen.
        QCOMPARE(prefs->value(u"nuvela_owner_events_hidden_types"_s).toStringList(), QStringList{u"training"_s});
        // A failed month keeps the dots it had.
        const int before = int(screen->monthIndex().size());
        // From here on the backend answers this path with status 500. The fault is set before
        // goToToday() starts the next load, which then has to fail.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/calendar/events"_s, .status = 500}));
        QSignalSpy ended(screen, &EventsScreen::monthLoadEnded);
        screen->goToToday();
        QTRY_COMPARE(ended.size(), 1);
        // The same number of days as before shows that the failed load did not empty the index.
        QCOMPARE(int(screen->monthIndex().size()), before);
    }
};

// Makes the program's main function for this class; the .moc include below brings in the
// meta-object code for it.
NUVELA_TEST_MAIN(TstCombinedCalendarScreens)

#include "tst_combined_calendar_screens.moc"
