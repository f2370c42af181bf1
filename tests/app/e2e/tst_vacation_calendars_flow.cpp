// Vacation calendars end to end: the role router against the local
// backend. The owner of the second daycare opens "🏖️ לוח חופשות (משרד)"
// from the fixed drawer, applies the recommended calendar, edits one of its
// events, publishes it, copies it to the next year and imports a picture
// into it, applying two of the suggested rows; each change shows when the
// list is opened again. Then a staff member of the first daycare, whose
// calendar marks today, sees the violet banner over her work journal, and a
// parent of that daycare sees it over the journal's shown day; each
// sign-out leaves the day cache empty for whoever signs in next.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/common/calendars/vacation_calendar_detail_screen.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "screens/common/calendars/vacation_import_sheet.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/self_service/employee_work_journal_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/services/parent_journal_screen.h"
#include "services/calendars/vacation_calendar_cache.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/router_program.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Follows vacation calendars from the owner who edits them to the staff member and the parent who
// see a marked day. The functions share one backend, window and router and run in the order they
// are declared. Pages are driven through their own buttons and dialogs, and results are read from
// the reopened pages and, for the owner, from the backend directly. Each function ends signed out
// at the login view, where the next begins. The two banner functions also check that the shared
// day cache is empty by then.
class TstVacationCalendarsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        // Without the folder the window is not resized at all, which also saves the waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // Each view at a phone's width and at a desktop's.
        QWidget *root = window->root.get();
        // The size is kept and put back after the loop, so the steps that follow run at the width
        // the program was started with.
        const QSize narrow = root->size();
        for (const int width : {500, 1400}) {
            root->resize(width, 900);
            QTest::qWait(150);
            // The name "1_list" gives vacation_flow_1_list_500 and vacation_flow_1_list_1400.
            saveShot(root, u"vacation_flow_%1_%2"_s.arg(name).arg(width));
        }
        root->resize(narrow);
        QTest::qWait(50);
    }
    // Applying the recommended calendar, publishing and copying each ask through the same kind of
    // dialog, so the three share this helper.
    void confirm()
    {
        [&] { QTRY_VERIFY(shown<ConfirmDialog>()); }();
        shown<ConfirmDialog>()->confirmButton()->click();
    }
    // Asks the backend directly with the token of whoever is signed in, past the screens and what
    // they hold. It therefore has to run before the owner signs out. An answer without the array
    // gives an empty one.
    QJsonArray storedCalendars() const
    {
        return backend->send("GET", u"/owner/vacation-calendars"_s, {}, auth()->token().value_or(QString()))
            .json()
            .value(u"calendars"_s)
            .toArray();
    }
    // Closes the pushed pages and enters the list anew from the drawer, so the caller sees what
    // was stored and not what an old page still shows. Callers must go on with the returned
    // pointer, as the former list page has been popped.
    VacationCalendarsScreen *reopenList(OwnerHomeScreen *home)
    {
        navigator->popUntilFirst();
        // The QTRY macros contain a plain return, which does not compile in a function that
        // returns a pointer. The lambda gives that return a void function to leave.
        [&] { QTRY_COMPARE(navigator->depth(), 1); }();
        home->drawer()->itemLabelled(u"🏖️ לוח חופשות (משרד)"_s)->click();
        VacationCalendarsScreen *list = nullptr;
        // The pointer is set first and tested by the left side, so isLoading() is not called on
        // null while another page is still on top.
        [&] { QTRY_VERIFY((list = top<VacationCalendarsScreen>()) && !list->isLoading()); }();
        return list;
    }
    // The titles come in the order findChildren() yields them, and the tests compare that with the
    // expected order of the list.
    QStringList titles(VacationCalendarsScreen *list) const
    {
        QStringList out;
        for (QLabel *label : list->findChildren<QLabel *>(u"VacationCalendarTitle"_s))
            out.append(label->text());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // The pages are registered before the router starts, so they are known by the time a user
        // signs in.
        registerAttendanceRoutePages();
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerKeepsTheCalendarsOfTheNorthDaycare()
    {
        OwnerHomeScreen *home = signInHome<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->showsFixedList());
        // The row is polled for with a longer limit, as it may appear some time after the drawer
        // has switched to its fixed list.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"🏖️ לוח חופשות (משרד)"_s), 15000);
        home->drawer()->itemLabelled(u"🏖️ לוח חופשות (משרד)"_s)->click();
        VacationCalendarsScreen *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = top<VacationCalendarsScreen>()) && !list->isLoading(), 10000);
        // These two calendars are there before the test changes anything. They are the base for
        // the count of 4 further down.
        QCOMPARE(titles(list), (QStringList{u"טיוטת לוח חופשות"_s, u"לוח חופשות — גן נובלה צפון"_s}));
        QVERIFY(list->recommended());
        shoot(u"1_list"_s);

        // The recommended calendar: a new draft, opened at once.
        list->applyButton()->click();
        confirm();
        VacationCalendarDetailScreen *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = top<VacationCalendarDetailScreen>()) && !detail->isLoading(), 10000);
        // The whole record of messages is searched, so a later message does not hide this one.
        QVERIFY(bridge->snacks.contains(u"נוצר לוח חדש לפי המומלץ — נוספו 11 אירועים. ניתן לעריכה."_s));
        QCOMPARE(detail->appBar()->titleLabel()->text(), u"לוח חופשות מומלץ — מעונות יום"_s);
        QCOMPARE(detail->events().size(), 11);
        // The id is kept because the title cannot tell the calendars apart for certain once a copy
        // exists; the stored entry and the card to click are both found by it later.
        const qint64 recommendedId = detail->calendarId();
        shoot(u"2_detail"_s);

        // Edit the first event: a new title and shorter hours.
        QWidget *card = detail->findChildren<QWidget *>(u"VacationEventCard"_s).first();
        // The click lands near the top left corner of the card itself, and the check below shows
        // that it loaded this event into the edit fields.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 12));
        QCOMPARE(detail->eventTitleField()->text(), u"ראש השנה"_s);
        detail->eventTitleField()->setText(u"ראש השנה — המעון סגור"_s);
        detail->saveEventButton()->click();
        // The message is awaited before the loading state: right after the click the screen may
        // not have begun to load, and the second check alone could pass too early.
        QTRY_VERIFY(bridge->snacks.contains(u"עודכן"_s));
        QTRY_VERIFY(!detail->isLoading());
        QCOMPARE(detail->events().first().value(u"title"_s).toString(), u"ראש השנה — המעון סגור"_s);

        // Publish: the action goes once the calendar is published.
        detail->publishAction()->click();
        confirm();
        QTRY_COMPARE(detail->statusLabel()->text(), u"סטטוס: published"_s);
        // isVisibleTo() asks whether the action is hidden within the screen itself, so the answer
        // does not depend on the window being on display.
        QVERIFY(!detail->publishAction()->isVisibleTo(detail));

        // Import a picture and add two of its rows.
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"luach.png"_s);
        QImage(64, 48, QImage::Format_RGB32).save(picture);
        // The fake picker is in place before the import starts and answers with the path of the
        // picture, so no system file dialog holds up the run. Both it and the temporary directory
        // last until the end of the function.
        FakeFilePicker files;
        files.answer = picture;
        detail->importAction()->click();
        QTRY_VERIFY(shown<VacationImportSourceSheet>());
        shown<QPushButton>(u"VacationImportFromFile"_s)->click();
        VacationImportPreviewSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shown<VacationImportPreviewSheet>()), 10000);
        QCOMPARE(sheet->rows().size(), 4);
        shoot(u"3_import_preview"_s);
        sheet->rows().at(3).selected->setChecked(false); // the fourth row stays out; the third has no date
        sheet->addButton()->click();
        QTRY_VERIFY(bridge->snacks.contains(u"נוספו 2 אירועים ללוח"_s));
        QTRY_VERIFY(!shown<VacationImportPreviewSheet>());
        QTRY_VERIFY(!detail->isLoading());
        // Of the 4 suggested rows one has no date and one was unticked, which leaves 2; the
        // calendar grows from 11 events to 13.
        QCOMPARE(detail->events().size(), 13);

        // Copy it to the next year: back on the list, the copy on top.
        detail->duplicateAction()->click();
        confirm();
        // Copying leaves the detail page, so the list coming to the top is the sign that it has
        // finished. The pointer is taken anew from the page now shown.
        QTRY_VERIFY((list = top<VacationCalendarsScreen>()) && !list->isLoading());
        QVERIFY(bridge->snacks.contains(u"נוצר עותק"_s));

        // Each change shows when the list is opened again.
        list = reopenList(home);
        // Two calendars from the start, the recommended one and its copy make 4. The copy stands
        // first, directly above its source.
        QCOMPARE(titles(list).size(), 4);
        QCOMPARE(titles(list).at(0), u"לוח חופשות מומלץ — מעונות יום (עותק)"_s);
        QCOMPARE(titles(list).at(1), u"לוח חופשות מומלץ — מעונות יום"_s);
        shoot(u"4_list_again"_s);
        QJsonObject published;
        // If no entry has the id, the object stays empty and the status check below fails.
        for (const QJsonValue &value : storedCalendars())
            if (value[u"id"].toInteger() == recommendedId)
                published = value.toObject();
        QCOMPARE(published.value(u"status"_s).toString(), u"published"_s);
        QCOMPARE(published.value(u"events_count"_s).toInt(), 13);
        // The first stored entry is the copy. Its 13 events show that the copy took the two
        // imported rows along with the original 11.
        QCOMPARE(storedCalendars().first()[u"events_count"].toInt(), 13);
        // The card is picked by its id property, and the click again goes to the card's upper left
        // part.
        for (QWidget *tile : list->findChildren<QWidget *>(u"VacationCalendarCard"_s))
            if (tile->property("calendarId").toLongLong() == recommendedId)
                QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 12));
        QTRY_VERIFY((detail = top<VacationCalendarDetailScreen>()) && !detail->isLoading());
        // This page was built after the edit, so the new title has to come from the stored
        // calendar.
        QCOMPARE(detail->events().first().value(u"title"_s).toString(), u"ראש השנה — המעון סגור"_s);

        navigator->popUntilFirst();
        runTask(auth()->logout());
        QTRY_COMPARE(router->view(), View::login);
    }

    void staffMemberSeesTodayMarkedOverHerJournal()
    {
        EmployeeHomeScreen *home = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QPushButton *entry = nullptr;
        // The drawer must be open before its row can be reached, and the row is polled for until
        // it is there.
        QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_work_journal"_s)));
        entry->click();
        EmployeeWorkJournalScreen *journal = nullptr;
        QTRY_VERIFY((journal = top<EmployeeWorkJournalScreen>()));
        VacationDayBanner *banner = journal->findChild<VacationDayBanner *>();
        QVERIFY(banner);
        // The expected day comes from the program's own clock, the same one the cache is asked
        // with below.
        QCOMPARE(banner->date(), Clock::instance().now().date());
        // The banner exists at once but shows later, when the marked days have arrived, hence the
        // long limit.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isShowing(), 10000);
        // The day is marked but the daycare stays open, so the banner must use the headline for a
        // marked day and not treat it as a closure.
        QVERIFY(!banner->showsClosure());
        QCOMPARE(banner->headline()->text(), u"יום מסומן בלוח חופשות המעון"_s);
        QCOMPARE(banner->titleLine()->text(), u"יום השתלמות צוות — פעילות מקוצרת"_s);
        QCOMPARE(banner->kindLine()->text(), u"הדרכת צוות"_s);
        QCOMPARE(banner->hintLine()->text(), u"רישום חדש יישמר לתאריך היום."_s);
        shoot(u"5_staff_journal_banner"_s);
        // The cache must be seen filled before the sign-out; otherwise finding it empty afterwards
        // would prove nothing.
        QVERIFY(!VacationCalendarCache::instance().eventsForDate(Clock::instance().now().date()).isEmpty());
        navigator->popUntilFirst();
        runTask(auth()->logout());
        QTRY_COMPARE(router->view(), View::login);
        // The staff member's days do not outlive her session.
        QVERIFY(VacationCalendarCache::instance().eventsForDate(Clock::instance().now().date()).isEmpty());
        // The record of which span of days was loaded has to go as well, not just the days in it.
        QVERIFY(!VacationCalendarCache::instance().recordedWindow());
    }

    void parentSeesTheShownDayMarkedOverTheJournal()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000003"_s, u"parent"_s);
        QVERIFY(home);
        home->setCurrentIndex(4);
        // The tab is chosen by its index, so the cast checks that position 4 really holds the
        // journal. A change in the order of the tabs fails at the next line.
        auto *journal = qobject_cast<ParentJournalScreen *>(home->currentTab());
        QVERIFY(journal);
        VacationDayBanner *banner = journal->dayBanner();
        QVERIFY(banner);
        // The role goes with the wording: title and headline match the staff member's banner,
        // while the hint below speaks to parents.
        QCOMPARE(banner->role(), CalendarRole::parent);
        QCOMPARE(banner->date(), Clock::instance().now().date());
        QTRY_VERIFY_WITH_TIMEOUT(banner->isShowing(), 10000);
        QVERIFY(!banner->showsClosure());
        QCOMPARE(banner->headline()->text(), u"יום מסומן בלוח חופשות המעון"_s);
        QCOMPARE(banner->titleLine()->text(), u"יום השתלמות צוות — פעילות מקוצרת"_s);
        QCOMPARE(banner->hintLine()->text(), u"בדקו עם המעון לפני תכנון פגישות."_s);
        shoot(u"6_parent_journal_banner"_s);
        // The journal is a tab of the home page and nothing was pushed over it, so there are no
        // pages to close before the logout.
        runTask(auth()->logout());
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(VacationCalendarCache::instance().eventsForDate(Clock::instance().now().date()).isEmpty());
    }
};

// The moc output has to be included after the class, since it is declared in this source file and
// not in a header.
NUVELA_TEST_MAIN(TstVacationCalendarsFlow)

#include "tst_vacation_calendars_flow.moc"
