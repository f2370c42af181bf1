// The staff home's children screens against the local backend: the
// attendance tab's marks, the children tab, the quick attendance sheet,
// the child card, the quick care log and the gate list, and how the home
// reaches them. Replies the seed does not give come from the backend's
// fault switches. With NUVELA_SCREENSHOT_DIR set it saves pictures of each.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/employee/attendance/employee_attendance_tab.h"
#include "screens/employee/attendance/mark_attendance_sheet.h"
#include "screens/employee/attendance/waiting_at_gate_screen.h"
#include "screens/employee/children/child_details_sheet.h"
#include "screens/employee/children/employee_children_tab.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "screens/link_pages.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/journal/journal_screen.h"
#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/attendance/attendance_marked_tick.h"
#include "theme/attendance_status_palette.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/custom_button.h"
#include "widgets/employee/caregiver_quick_log_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/daycare_allergies_summary_card.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/shell/home_nav_item.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGeoPositionInfoSource>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kStaff = u"0503456789"_s; // דנה אברהם: no parents' phones
const QString kManager = u"0502345678"_s; // רונית כהן
const QString kNorthStaff = u"0506789012"_s; // הילה שמש, daycare 2

// The local day in the form that the request bodies and the day query carry.
QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// The status goes in twice, as the reply's own and inside the body's data. Other fields of the
// fault keep their defaults; quickSheetMarksInChoiceOrder relies on the refusal ending after one
// reply, since its next marks must reach the backend.
BackendFault refuseOnce(const QString &method, const QString &path, int status, const QString &code,
                        const QString &message)
{
    BackendFault fault;
    fault.method = method;
    fault.pathPrefix = path;
    fault.status = status;
    fault.body =
        QJsonObject{{u"code"_s, code}, {u"message"_s, message}, {u"data"_s, QJsonObject{{u"status"_s, status}}}};
    return fault;
}

// A position source that answers every request with one fix.
class FixedSource final : public QGeoPositionInfoSource {
public:
    FixedSource() : QGeoPositionInfoSource(nullptr) { }
    void setUpdateInterval(int) override { }
    // An invalid position, so a fix can come through requestUpdate alone and not from a remembered
    // one.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { }
    void stopUpdates() override { }
    void requestUpdate(int) override
    {
        // The answer comes from the event loop, after requestUpdate has returned, so a caller that
        // starts to listen after asking still hears it. With this as the context the timer is
        // dropped if the source is deleted first.
        QTimer::singleShot(1, this, [this] {
            // QGeoPositionInfo counts as valid only with both a coordinate and a time.
            QGeoPositionInfo info(QGeoCoordinate(32.5, 34.9), QDateTime::currentDateTime());
            info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 8);
            Q_EMIT positionUpdated(info);
        });
    }
};

} // namespace

// The cases share one pattern: sign in, put a widget or screen into the navigator window, act on
// it, wait with the QTRY macros, then compare three records: the requests the backend received,
// the messages the bridge caught and the state of the widgets. The backend lives for the whole
// run, while startCase and endCase enclose each case. QObject has to stay the first base, as moc
// requires.
class TstStaffChildrenScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    QList<qint64> markedIds() const
    {
        // Collects the ids in the order of sending and includes refused marks. A run over 3, 4 and
        // 5 that is refused at 4 therefore adds 3 and 4, which lets the cases tell a refused child
        // from one that was not tried.
        QList<qint64> ids;
        for (const QJsonObject &r : requestsTo(u"POST"_s, u"/attendance"_s))
            ids.append(r.value(u"body"_s).toObject().value(u"person_id"_s).toInteger());
        return ids;
    }
    // Tiles are told apart by their markKind property, not by their text; the result is nullptr
    // when the card has no tile of that kind.
    static StaffTile *markTile(QWidget *card, const QString &kind)
    {
        for (StaffTile *tile : card->findChildren<StaffTile *>()) {
            if (tile->property("markKind").toString() == kind)
                return tile;
        }
        return nullptr;
    }
    // Looks the sheet up anew on each call and gives nullptr when none is visible, so the same
    // call can wait for it to open and to close.
    GpsFailureRecoverySheet *recoverySheet() const { return test::visibleChild<GpsFailureRecoverySheet>(nav()); }
    // Hides the base method of the same name, so the call has to be qualified.
    void shot(const QString &name) { BackendScreenFixture::shot(name, 100); }
    static void scrollToEnd(QWidget *sheet)
    {
        // Lets pending layout run first: the bar's maximum is right only once the content has its
        // size.
        QCoreApplication::processEvents();
        QScrollBar *bar = sheet->findChild<QScrollArea *>(u"ChildDetailsScroll"_s)->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
    // Reads visible rows only. A missing or hidden row gives an empty string, which differs from
    // both dashes that the card uses for a phone it does not show.
    static QString detailValue(QWidget *sheet, const QString &row)
    {
        QWidget *w = test::visibleChild<QWidget>(sheet, row);
        return w ? w->findChild<QLabel *>(u"DetailValue"_s)->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startBackend());
        // Lets pages be opened by name, as ownerOpensTheGateLink does with waiting_at_gate. Once
        // for the whole run is enough.
        registerLinkPages();
    }
    // The cases count on the seed being fresh again: attendanceTabMarksAndReports marks child 1 as
    // present, and aQuickMarkShowsInTheAttendanceTab later expects the same child unmarked.
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    // The backend serves all the cases, so it is released after the last one and not in cleanup.
    void cleanupTestCase() { backend.reset(); }

    void attendanceTabMarksAndReports()
    {
        signIn(kStaff);
        auto *tab = new EmployeeAttendanceTab(auth(), nullptr);
        showWindow(tab);
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(tab->selectedClass(), std::optional<qint64>(1));
        QCOMPARE(tab->children().size(), 6);
        QCOMPARE(tab->classPicker()->count(), 4);
        // The tick is one counter for the whole process and goes on from case to case, so the
        // checks compare with this starting value and not with fixed numbers.
        const int tick = AttendanceMarkedTick::instance().value();

        // "הגיע": an arrival mark for the day, without a location when there is no fix.
        markTile(tab->cardOf(1), u"in"_s)->click();
        QTRY_COMPARE(tab->statusOf(1), u"present"_s);
        // Comparing the whole body also proves that no gps field was sent, not even an empty one.
        QCOMPARE(requestsTo(u"POST"_s, u"/attendance"_s).constLast().value(u"body"_s).toObject(),
                 (QJsonObject{{u"person_type"_s, u"child"_s},
                              {u"person_id"_s, 1},
                              {u"action"_s, u"check_in"_s},
                              {u"date"_s, today()}}));
        QCOMPARE(bridge->snacks.constLast(), u"נוכחות נרשמה"_s);
        QCOMPARE(bridge->durations.constLast(), std::chrono::milliseconds(1000));
        QCOMPARE(AttendanceMarkedTick::instance().value(), tick + 1);

        // With a fix the mark carries it.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * { return new FixedSource; });
        markTile(tab->cardOf(6), u"in"_s)->click();
        QTRY_COMPARE(tab->statusOf(6), u"present"_s);
        // The factory is shared state. It is taken out only after the mark has shown, when the
        // position has been used; left in, it would give a location to the later marks as well.
        setAttendancePositionSourceFactory({});
        const QJsonObject withFix = requestsTo(u"POST"_s, u"/attendance"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(withFix.value(u"gps_lat"_s).toDouble(), 32.5);
        QCOMPARE(withFix.value(u"gps_lng"_s).toDouble(), 34.9);
        QCOMPARE(withFix.value(u"gps_accuracy"_s).toDouble(), 8.0);

        // "לא מגיע" and "מאחר" go to the absence report.
        markTile(tab->cardOf(2), u"absent"_s)->click();
        QTRY_COMPARE(tab->statusOf(2), u"absent"_s);
        markTile(tab->cardOf(3), u"late"_s)->click();
        QTRY_COMPARE(tab->statusOf(3), u"late"_s);
        // The card's word and the request's word differ for one of the two: absent is sent as
        // not_coming, while late stays late.
        const QList<QJsonObject> reports = requestsTo(u"POST"_s, u"/attendance/report-absence"_s);
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0).value(u"body"_s).toObject(),
                 (QJsonObject{{u"child_id"_s, 2}, {u"status"_s, u"not_coming"_s}, {u"date"_s, today()}}));
        QCOMPARE(reports.at(1).value(u"body"_s).toObject().value(u"status"_s), QJsonValue(u"late"_s));
        // One tick for each successful mark so far: children 1, 6, 2 and 3. Reports of absence
        // count just as arrivals do.
        QCOMPARE(AttendanceMarkedTick::instance().value(), tick + 4);
        shot(u"staff_attendance_tab"_s);

        // A departure refused for its location opens the recovery sheet for that child.
        QVERIFY(backend->setFault(
            refuseOnce(u"POST"_s, u"/attendance"_s, 403, u"gps_out_of_range"_s, u"את/ה מחוץ לטווח המעון"_s)));
        // Kept to show that a refusal for the location speaks through the recovery sheet alone and
        // adds no message of its own, neither on opening nor after cancelling.
        const int snacks = bridge->snacks.size();
        markTile(tab->cardOf(5), u"out"_s)->click();
        QTRY_VERIFY(recoverySheet());
        QCOMPARE(recoverySheet()->request().action, u"check_out"_s);
        QCOMPARE(recoverySheet()->request().personId, std::optional<qint64>(5));
        QCOMPARE(recoverySheet()->request().personType, u"child"_s);
        QCOMPARE(recoverySheet()->request().personName, u"דנה אברהם"_s);
        QCOMPARE(recoverySheet()->request().message, u"את/ה מחוץ לטווח המעון"_s);
        recoverySheet()->cancelButton()->click();
        QTRY_VERIFY(!recoverySheet());
        // Cancelling gives the mark up, so the card must not show a departure that the backend
        // refused.
        QCOMPARE(tab->statusOf(5), u"unmarked"_s);
        QCOMPARE(bridge->snacks.size(), snacks);

        // The picker offers the last 30 days up to today; yesterday shows only yesterday's rows.
        tab->dateButton()->click();
        QTRY_VERIFY(shownDatePicker(tab));
        QCOMPARE(shownDatePicker(tab)->maximumDate(), QDate::currentDate());
        QCOMPARE(shownDatePicker(tab)->minimumDate(), QDate::currentDate().addDays(-30));
        shownDatePicker(tab)->setSelectedDate(QDate::currentDate().addDays(-1));
        test::visibleChild<QAbstractButton>(nav(), u"DatePickerConfirm"_s)->click();
        QTRY_COMPARE(tab->selectedDate(), QDate::currentDate().addDays(-1));
        QTRY_VERIFY(!tab->isLoading());
        // Child 1 was marked present today, so unmarked here proves that the rows of the other day
        // replaced today's and were not merged with them.
        QCOMPARE(tab->statusOf(1), u"unmarked"_s);
        QCOMPARE(requestsTo(u"GET"_s, u"/attendance"_s).constLast().value(u"query"_s).toObject(),
                 (QJsonObject{{u"date"_s, QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s)}}));
    }

    void childrenTabCardAndQuickLog()
    {
        signIn(kStaff);
        auto *tab = new EmployeeChildrenTab(auth(), nullptr);
        showWindow(tab);
        QTRY_VERIFY(!tab->isLoading());
        QTRY_COMPARE(tab->childCards().size(), 18);
        QStringList chips;
        for (QWidget *chip : tab->classChips())
            chips.append(static_cast<StaffTile *>(chip)->label());
        // The first chip adds up the classes, 6 + 7 + 0 + 0 = 13. The other 5 of the 18 cards
        // belong to children without a class, who have a heading below but no chip.
        QCOMPARE(chips,
                 (QStringList{u"הכל (13)"_s, u"כיתת החצבים (6)"_s, u"כיתת הכלניות (7)"_s, u"כיתת הדקלים (0)"_s,
                              u"כיתת השקדים (0)"_s}));
        // Classes without children get a chip but no heading.
        QCOMPARE(tab->groupHeadings(), (QStringList{u"כיתת החצבים"_s, u"כיתת הכלניות"_s, u"ללא כיתה"_s}));
        QVERIFY(tab->allergiesCard()->isVisible());
        QVERIFY(!tab->allergiesCard()->chips().isEmpty());
        shot(u"staff_children_tab"_s);

        // A chip lists its children; a name closes the list and opens that child's card.
        QAbstractButton *peanuts = nullptr;
        // The chip is matched with its count, so a wrong number of children leaves the pointer
        // null and stops the case before the click.
        for (QAbstractButton *chip : tab->allergiesCard()->chips()) {
            if (chip->text() == u"בוטנים (1)"_s)
                peanuts = chip;
        }
        QVERIFY(peanuts);
        peanuts->click();
        QTRY_VERIFY(test::visibleChild<QWidget>(nav(), u"AllergyChildrenDialog"_s));
        shot(u"staff_allergy_dialog"_s);
        test::visibleChild<QAbstractButton>(nav(), u"AllergyChildRow"_s)->click();
        QTRY_VERIFY(test::visibleChild<ChildDetailsSheet>(nav()));
        QVERIFY(!test::visibleChild<QWidget>(nav(), u"AllergyChildrenDialog"_s));
        QCOMPARE(test::visibleChild<ChildDetailsSheet>(nav())->child().id, 1);
        nav()->pop();
        QTRY_VERIFY(!test::visibleChild<ChildDetailsSheet>(nav()));

        // The filter works at once, with no request to wait for. The allergies card goes too when
        // no child is left to sum up, and clearing the field brings back the list that the later
        // steps need.
        tab->searchField()->setText(u"zzz"_s);
        QVERIFY(tab->childCards().isEmpty());
        QVERIFY(!tab->allergiesCard()->isVisible());
        tab->searchField()->clear();

        // The card: דנה may not see the parents' phones.
        Child noa;
        for (const Child &c : tab->children()) {
            if (c.id == 1)
                noa = c;
        }
        // The phone is already absent from the record the tab holds, so the card has no number
        // that it could reveal by mistake.
        QVERIFY(!noa.fatherPhone);
        tab->showChildDetails(noa);
        QTRY_VERIFY(test::visibleChild<ChildDetailsSheet>(nav()));
        auto *sheet = test::visibleChild<ChildDetailsSheet>(nav());
        // The long dash stands for a phone hidden by the daycare's permissions. A phone that may
        // be seen but is not there shows a short hyphen, as managerSeesPhonesAndDials checks.
        QCOMPARE(detailValue(sheet, u"DetailParentPhone"_s), u"—"_s);
        QCOMPARE(detailValue(sheet, u"DetailParentPhone2"_s), u"—"_s);
        // The dash alone says little to a screen reader, so the row's accessible name gives the
        // reason in words.
        QCOMPARE(sheet->findChild<QWidget *>(u"DetailParentPhone"_s)->accessibleName(),
                 u"טלפון הורה: מוסתר לפי הרשאות המעון"_s);
        QVERIFY(!sheet->findChild<QWidget *>(u"CallFatherButton"_s));
        QVERIFY(!sheet->findChild<QWidget *>(u"ChildEditButton"_s));
        QVERIFY(sheet->findChild<QLabel *>(u"ChildAllergyWarningText"_s)->text().contains(u"בוטנים"_s));
        shot(u"staff_child_card_no_phones"_s);
        scrollToEnd(sheet);
        shot(u"staff_child_card_no_phones_end"_s);
        sheet->findChild<QAbstractButton *>(u"ChildDetailsClose"_s)->click();
        QTRY_VERIFY(!test::visibleChild<ChildDetailsSheet>(nav()));

        // The corner button of the first card: a drink.
        tab->childCards().constFirst()->findChild<QAbstractButton *>(u"ChildQuickLogButton"_s)->click();
        QTRY_VERIFY(test::visibleChild<CaregiverQuickLogSheet>(nav()));
        auto *log = test::visibleChild<CaregiverQuickLogSheet>(nav());
        QCOMPARE(log->titleLabel()->text(), u"לוג יומי — נועה"_s);
        shot(u"staff_quick_log_grid"_s);
        log->findChild<QAbstractButton *>(u"QuickLogType_drink"_s)->click();
        // Choosing a type switches the same sheet from the grid to that type's form, and its title
        // from the general log to the drink. The chips clicked next belong to this form.
        QCOMPARE(log->titleLabel()->text(), u"שתייה — נועה"_s);
        test::visibleChild<QAbstractButton>(log, u"QuickLogChip_water"_s)->click();
        test::visibleChild<QAbstractButton>(log, u"QuickLogChip_half_cup"_s)->click();
        shot(u"staff_quick_log_drink"_s);
        log->saveButton()->click();
        QTRY_VERIFY(!test::visibleChild<CaregiverQuickLogSheet>(nav()));
        // The body holds the child, the type and the two drink choices only; fields of the other
        // entry types must not be sent along.
        QCOMPARE(requestsTo(u"POST"_s, u"/journal"_s).constLast().value(u"body"_s).toObject(),
                 (QJsonObject{{u"child_id"_s, 1},
                              {u"entry_type"_s, u"drink"_s},
                              {u"drink_type"_s, u"water"_s},
                              {u"drink_amount"_s, u"half_cup"_s}}));
        QCOMPARE(bridge->snacks.constLast(), u"נשמר: שתייה"_s);
        QCOMPARE(bridge->durations.constLast(), std::chrono::milliseconds(2000));

        // One class: its children without headings.
        static_cast<StaffTile *>(tab->classChips().at(1))->click();
        QTRY_VERIFY(!tab->isLoading());
        // Chip 0 stands for all children, so chip 1 is the first class, the one with 6 children.
        // One class needs no headings to divide it.
        QCOMPARE(tab->selectedClass(), std::optional<qint64>(1));
        QCOMPARE(tab->childCards().size(), 6);
        QVERIFY(tab->groupHeadings().isEmpty());
    }

    void quickLogChecksItsForm()
    {
        signIn(kStaff);
        showWindow(new QWidget);
        CaregiverQuickLogSheet::show(nav(), 1, u"נועה"_s, auth());
        QTRY_VERIFY(test::visibleChild<CaregiverQuickLogSheet>(nav()));
        auto *log = test::visibleChild<CaregiverQuickLogSheet>(nav());
        log->selectType(u"meal"_s);
        // Only the kind of meal is chosen and not its rating, so the form is incomplete: saving
        // must answer with a message at once, keep the sheet open and send nothing.
        test::visibleChild<QAbstractButton>(log, u"QuickLogChip_lunch"_s)->click();
        log->saveButton()->click();
        QCOMPARE(bridge->snacks.constLast(), u"בחר סוג ארוחה ודירוג"_s);
        QVERIFY(requestsTo(u"POST"_s, u"/journal"_s).isEmpty());

        // Back to the grid clears every choice; an empty diaper sends 0 and 0.
        log->findChild<QAbstractButton *>(u"QuickLogBack"_s)->click();
        // A meal choice that survived the way back could end up in the next entry, so the type is
        // checked before the diaper is chosen.
        QVERIFY(!log->choices().mealType);
        log->selectType(u"diaper"_s);
        log->saveButton()->click();
        QTRY_VERIFY(!test::visibleChild<CaregiverQuickLogSheet>(nav()));
        // A diaper entry is complete without any choice: both fields go out as the number 0 and
        // are not left out, unlike the meal, which is refused when unfinished.
        QCOMPARE(requestsTo(u"POST"_s, u"/journal"_s).constLast().value(u"body"_s).toObject(),
                 (QJsonObject{
                     {u"child_id"_s, 1}, {u"entry_type"_s, u"diaper"_s}, {u"has_urine"_s, 0}, {u"has_stool"_s, 0}}));
        QCOMPARE(bridge->snacks.constLast(), u"נשמר: חיתול"_s);
    }

    void managerSeesPhonesAndDials()
    {
        signIn(kManager);
        // Catches the links the card opens, so that a tel: address can be compared and nothing is
        // dialled.
        FakeUrlLauncher launcher;
        showWindow(new QWidget);
        ApiService api;
        const auto rows = runTask(api.getChildren(*auth()->token(), 1));
        QVERIFY(rows.ok());
        const Child noa = Child::fromJson(rows.value->constFirst());
        QCOMPARE(noa.fatherPhone, std::optional<QString>(u"0541000001"_s));
        ChildDetailsSheet::show(nav(), noa, auth());
        QTRY_VERIFY(test::visibleChild<ChildDetailsSheet>(nav()));
        auto *sheet = test::visibleChild<ChildDetailsSheet>(nav());
        QCOMPARE(detailValue(sheet, u"DetailParentPhone"_s), u"0541000001"_s);
        // A short hyphen, not the long dash of a hidden phone: this user may see the number, but
        // there is none to show.
        QCOMPARE(detailValue(sheet, u"DetailParentPhone2"_s), u"-"_s);
        QVERIFY(sheet->findChild<QWidget *>(u"ChildEditButton"_s));
        shot(u"staff_child_card_manager"_s);
        scrollToEnd(sheet);
        shot(u"staff_child_card_manager_end"_s);

        // The card follows the session: without the manager flag and the
        // phones' right, at once.
        const QJsonObject manager = *auth()->user();
        QJsonObject user = manager;
        // QJsonObject hands out nested objects as copies, so a change inside does not reach the
        // user by itself. The features, the permissions and the employee are each put back into
        // their parent, from the innermost outwards.
        QJsonObject employee = user.value(u"employee"_s).toObject();
        employee.insert(u"is_manager"_s, 0);
        employee.insert(u"role"_s, u"caregiver"_s);
        QJsonObject permissions = employee.value(u"permissions"_s).toObject();
        QJsonObject features = permissions.value(u"features"_s).toObject();
        features.insert(u"can_view_parent_phones"_s, false);
        permissions.insert(u"features"_s, features);
        employee.insert(u"permissions"_s, permissions);
        user.insert(u"employee"_s, employee);
        // The manager flag stands both in the employee and at the top of the user. Both have to
        // go, or the user could still pass for a manager.
        user.remove(u"is_manager"_s);
        auth()->setUser(user);
        // The card is still open here: it must change in place when the session announces the new
        // user, without being shown again.
        auth()->notifyListeners();
        QTRY_COMPARE(detailValue(sheet, u"DetailParentPhone"_s), u"—"_s);
        // Asks for a visible button, since what counts is that it no longer shows, even if the
        // object still exists.
        QVERIFY(!test::visibleChild<QWidget>(sheet, u"ChildEditButton"_s));
        QVERIFY(!test::visibleChild<QWidget>(sheet, u"CallFatherButton"_s));
        // The manager comes back before the next card is opened, because the edit button used at
        // the end depends on those rights.
        auth()->setUser(manager);
        auth()->notifyListeners();
        nav()->pop();
        QTRY_VERIFY(!test::visibleChild<ChildDetailsSheet>(nav()));

        // Takes the first child's real row and replaces the two phones, so the rest of the card
        // stays as the backend sent it.
        QJsonObject json = rows.value->constFirst();
        json.insert(u"father_phone"_s, u" +972-50 123 "_s);
        json.insert(u"mother_phone"_s, u"  "_s);
        ChildDetailsSheet::show(nav(), Child::fromJson(json), auth());
        QTRY_VERIFY(test::visibleChild<ChildDetailsSheet>(nav()));
        // The pointer has to be fetched again, because the card it named was closed by the pop
        // above.
        sheet = test::visibleChild<ChildDetailsSheet>(nav());
        sheet->findChild<QAbstractButton *>(u"CallFatherButton"_s)->click();
        // Spaces and the hyphen are dropped and the leading plus is kept: " +972-50 123 " becomes
        // tel:+97250123.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"tel:+97250123"_s)});
        sheet->findChild<QAbstractButton *>(u"CallMotherButton"_s)->click();
        // A phone made of spaces alone still gets its button, but pressing it gives the message
        // and opens no link, so the launcher's count stays at 1.
        QCOMPARE(bridge->snacks.constLast(), u"לא רשום מספר טלפון."_s);
        QCOMPARE(launcher.opened.size(), 1);
        // "ערוך פרטי ילד" closes the card and opens the child's form.
        sheet->findChild<QAbstractButton *>(u"ChildEditButton"_s)->click();
        QTRY_COMPARE(nav()->currentPage()->objectName(), u"ChildFormScreen"_s);
    }

    void cardOpensTheOwnersScreensForItsChild()
    {
        // The journal and the child's form are the owner's screens; the card
        // opens them by name, and each shows the card's child, not the first
        // one the owner's lists hold.
        signIn(kManager);
        showWindow(new QWidget);
        ApiService api;
        const auto rows = runTask(api.getChildren(*auth()->token(), 1));
        QVERIFY(rows.ok());
        QVERIFY(rows.value->size() > 1);
        const Child second = Child::fromJson(rows.value->at(1));
        // Waits up to five seconds and returns nullptr if no card shows. The callers do the
        // checking, because QVERIFY leaves its function with a bare return, which a lambda with a
        // result cannot have.
        const auto openCard = [&] {
            ChildDetailsSheet::show(nav(), second, auth());
            ChildDetailsSheet *card = nullptr;
            (void)QTest::qWaitFor([&] { return (card = test::visibleChild<ChildDetailsSheet>(nav())) != nullptr; },
                                  5000);
            return card;
        };

        ChildDetailsSheet *card = openCard();
        QVERIFY(card);
        card->findChild<QAbstractButton *>(u"ChildJournalButton"_s)->click();
        JournalScreen *journal = nullptr;
        // The assignment sits inside the macro so that each new attempt casts the page that is
        // current then; the second pair of parentheses keeps it one argument and marks the
        // assignment as meant.
        QTRY_VERIFY((journal = qobject_cast<JournalScreen *>(nav()->currentPage())));
        // The page is there before its children are loaded, so the selection has to be waited for
        // before its id is read.
        QTRY_VERIFY(journal->childTab()->selectedChild());
        QCOMPARE(journal->childTab()->selectedChild()->id, second.id);
        nav()->pop();
        // The journal must have left the top before the card is opened again, or the next look at
        // the current page could still find it.
        QTRY_VERIFY(!qobject_cast<JournalScreen *>(nav()->currentPage()));

        QVERIFY((card = openCard()));
        card->findChild<QAbstractButton *>(u"ChildEditButton"_s)->click();
        ChildFormScreen *form = nullptr;
        QTRY_VERIFY((form = qobject_cast<ChildFormScreen *>(nav()->currentPage())));
        auto *firstName = form->findChild<QLineEdit *>(u"ChildForm_first_name"_s);
        QVERIFY(firstName);
        QTRY_COMPARE(firstName->text(), second.firstName);
    }

    void quickSheetMarksInChoiceOrder()
    {
        signIn(kStaff);
        showWindow(new QWidget);
        MarkAttendanceSheet::show(nav(), auth());
        QTRY_VERIFY(test::visibleChild<MarkAttendanceSheet>(nav()));
        auto *sheet = test::visibleChild<MarkAttendanceSheet>(nav());
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->children().size(), 18);
        // With nothing chosen there is nothing to mark, so the button starts disabled.
        QVERIFY(!sheet->markButton()->isEnabled());
        const int tick = AttendanceMarkedTick::instance().value();

        // A, B, A dropped and taken again: B then A; a location refusal hands B over.
        for (qint64 id : {1, 2, 1, 1})
            sheet->toggleChild(id);
        QCOMPARE(sheet->selection().ids(), (QList<qint64>{2, 1}));
        // Changing the direction keeps the choice: the counter still says 2. It is set back to in
        // before marking, which the check_in of the recovery request confirms.
        sheet->setDirection(u"out"_s);
        QCOMPARE(sheet->counter()->text(), u"2 נבחרו"_s);
        shot(u"staff_quick_attendance_sheet"_s);
        sheet->setDirection(u"in"_s);
        QVERIFY(backend->setFault(refuseOnce(u"POST"_s, u"/attendance"_s, 403, u"gps_required"_s, u"נדרש מיקום"_s)));
        sheet->markButton()->click();
        QTRY_VERIFY(recoverySheet());
        QCOMPARE(recoverySheet()->request().personId, std::optional<qint64>(2));
        QCOMPARE(recoverySheet()->request().action, u"check_in"_s);
        // Two children were chosen, so the backend's message gets a second paragraph: the recovery
        // sheet can take one child, here number 2, and the others have to be marked in the main
        // tab.
        QCOMPARE(recoverySheet()->request().message,
                 u"נדרש מיקום\n\nניתן לסמן ילד אחד בגיבוי. ילדים נוספים: דרך הטאב הראשי."_s);
        recoverySheet()->cancelButton()->click();
        QTRY_VERIFY(!sheet->isSaving());
        QVERIFY(test::visibleChild<MarkAttendanceSheet>(nav()));
        // Nothing was marked, so both children stay chosen in their order. The single request
        // shows that the run stopped at child 2 and did not go on to child 1 after the cancel.
        QCOMPARE(sheet->selection().ids(), (QList<qint64>{2, 1}));
        QCOMPARE(markedIds(), QList<qint64>{2});

        // One after the other, stopping at the first failure (child 4 is in
        // already); the children marked leave the selection, so a second
        // tap does not mark them again.
        sheet->toggleAll(); // all 18
        sheet->toggleAll(); // none
        for (qint64 id : {3, 4, 5})
            sheet->toggleChild(id);
        sheet->markButton()->click();
        QTRY_VERIFY(!sheet->isSaving());
        // The 2 is from the refused run before. This run marks 3, is refused at 4 and does not
        // send 5, which is why 4 and 5 remain chosen below.
        QCOMPARE(markedIds(), (QList<qint64>{2, 3, 4}));
        QCOMPARE(bridge->snacks.constLast(), u"כבר נרשמה כניסה היום."_s);
        QCOMPARE(sheet->selection().ids(), (QList<qint64>{4, 5}));
        // A run gives one tick when it has marked at least one child, even if it then fails: here
        // child 3. The earlier run, refused at its first child, gave none.
        QCOMPARE(AttendanceMarkedTick::instance().value(), tick + 1);
        sheet->markButton()->click();
        QTRY_VERIFY(!sheet->isSaving());
        // The second tap starts at 4, is refused there again and still does not reach 5. It marks
        // no one, so the tick stays where it was.
        QCOMPARE(markedIds(), (QList<qint64>{2, 3, 4, 4}));

        // Three marked: the sheet closes with the count.
        sheet->toggleChild(4);
        sheet->toggleChild(5);
        for (qint64 id : {6, 9, 1})
            sheet->toggleChild(id);
        sheet->markButton()->click();
        QTRY_VERIFY(!test::visibleChild<MarkAttendanceSheet>(nav()));
        QCOMPARE(bridge->snacks.constLast(), u"נוכחות נרשמה ל-3 ילדים"_s);
        // Three children marked in one run add one tick, not three: the first came from the run
        // that marked child 3, the second from this one.
        QCOMPARE(AttendanceMarkedTick::instance().value(), tick + 2);
        // Skips the four requests already checked, 2, 3, 4 and 4. What is left shows the order of
        // choosing, not that of the ids.
        QCOMPARE(markedIds().mid(4), (QList<qint64>{6, 9, 1}));
    }

    // The window closes while the recovery sheet lies over the quick sheet:
    // the waiting mark ends without touching either, or the window.
    void closingTheWindowOverTheRecoverySheet()
    {
        signIn(kStaff);
        showWindow(new QWidget);
        MarkAttendanceSheet::show(nav(), auth());
        QTRY_VERIFY(test::visibleChild<MarkAttendanceSheet>(nav()));
        // A QPointer turns null when its object is destroyed, so the sheet can be asked about
        // after the window is gone without touching freed memory.
        QPointer<MarkAttendanceSheet> sheet = test::visibleChild<MarkAttendanceSheet>(nav());
        QTRY_VERIFY(!sheet->isLoading());
        sheet->toggleChild(2);
        QVERIFY(backend->setFault(refuseOnce(u"POST"_s, u"/attendance"_s, 403, u"gps_required"_s, u"נדרש מיקום"_s)));
        sheet->markButton()->click();
        QTRY_VERIFY(recoverySheet());
        // The mark is not over while the recovery sheet is open; it waits for the answer. Closing
        // the window now hits it in that state.
        QVERIFY(sheet->isSaving());
        const qsizetype snacks = bridge->snacks.size();
        window.reset();
        // Runs the deletions that were put off until the event loop, so that the sheet is really
        // gone when it is checked and any late reaction of the waiting mark happens inside this
        // case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QCOMPARE(bridge->snacks.size(), snacks);
        // The same for the window of a page that opened the sheet itself.
        auto *tab = new EmployeeAttendanceTab(auth(), nullptr);
        showWindow(tab);
        QTRY_VERIFY(!tab->isLoading());
        QVERIFY(backend->setFault(
            refuseOnce(u"POST"_s, u"/attendance"_s, 403, u"gps_out_of_range"_s, u"את/ה מחוץ לטווח המעון"_s)));
        markTile(tab->cardOf(5), u"out"_s)->click();
        QTRY_VERIFY(recoverySheet());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The count is still the one taken before the first window closed: neither of the two
        // interrupted marks may leave a message behind.
        QCOMPARE(bridge->snacks.size(), snacks);
    }

    // A mark keeps the list where it was: the marked card stays under the
    // pointer, the next card below the list's edge is not scrolled to.
    void attendanceMarkKeepsTheListInPlace()
    {
        signIn(kStaff);
        auto *tab = new EmployeeAttendanceTab(auth(), nullptr);
        showWindow(tab, QSize(500, 480)); // a few cards show, more lie below
        // Keyboard focus works only in an active window, and a QScrollArea may scroll when focus
        // moves to another widget in it. Without this wait the unwanted scrolling might not occur
        // here and the case would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(window->root.get()));
        QTRY_VERIFY(!tab->isLoading());
        auto *scroll = tab->findChild<QScrollArea *>(u"AttendanceList"_s);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The bar has a range only once the cards are there and are taller than the viewport.
        QTRY_VERIFY(tab->cardOf(3) && bar->maximum() > 0);
        QWidget *card = tab->cardOf(3);
        QTRY_VERIFY(card->height() > 100); // laid out
        // Puts the bottom of the card 4 pixels above the viewport's lower edge. With the card's
        // bottom at 600 in the content and a viewport 400 high the value is 204, and the card then
        // ends at 396.
        bar->setValue(card->mapTo(scroll->widget(), QPoint(0, card->height())).y() - scroll->viewport()->height() + 4);
        // Read back instead of computed, since the bar limits a value to its range. It must be
        // above 0, or a jump to the top of the list would go unnoticed.
        const int value = bar->value();
        QVERIFY(value > 0);
        const QPoint at = card->mapTo(scroll->viewport(), QPoint(0, 0));

        // A real press and release at the tile, not click(), so that the focus moves as it does
        // under a user's pointer.
        QTest::mouseClick(markTile(card, u"late"_s), Qt::LeftButton);
        QTRY_COMPARE(tab->statusOf(3), u"late"_s);
        // Lets late layout and scrolling happen before the positions are compared; otherwise a
        // jump could come just after the check.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), value);
        // The card is asked for again, because the mark may have replaced the widget that was
        // measured before. Its place in the viewport is what must be the same.
        QCOMPARE(tab->cardOf(3)->mapTo(scroll->viewport(), QPoint(0, 0)), at);
    }

    // A mark of the quick sheet shows at once in the attendance tab that
    // lists the child, so a second mark there is not needed (nor refused).
    void aQuickMarkShowsInTheAttendanceTab()
    {
        signIn(kManager);
        auto *tab = new EmployeeAttendanceTab(auth(), nullptr);
        showWindow(tab);
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(tab->statusOf(1), u"unmarked"_s);
        MarkAttendanceSheet::show(nav(), auth());
        QTRY_VERIFY(test::visibleChild<MarkAttendanceSheet>(nav()));
        auto *sheet = test::visibleChild<MarkAttendanceSheet>(nav());
        QTRY_VERIFY(!sheet->isLoading());
        sheet->toggleChild(1);
        sheet->markButton()->click();
        QTRY_VERIFY(!test::visibleChild<MarkAttendanceSheet>(nav()));
        // Nothing here reloads the tab, which lay under the sheet all the time, so the new status
        // has to reach it through the mark itself.
        QTRY_COMPARE(tab->statusOf(1), u"present"_s);
        // The status must also be part of what a screen reader hears, in the same words as the
        // palette's label.
        QVERIFY(tab->cardOf(1)->accessibleName().endsWith(AttendanceStatusPalette::forStatus(u"present"_s).label));
        // One request in all: the tab took over the status and did not send a mark of its own.
        QCOMPARE(markedIds(), QList<qint64>{1});
    }

    void gateListActions()
    {
        // Someone on the way without a name, and an id sent as text.
        signIn(kStaff);
        // A fault need not be an error: with status 200 it serves as a made-up reply for cases the
        // seed does not hold.
        BackendFault fault;
        fault.method = u"GET"_s;
        fault.pathPrefix = u"/employee/waiting-at-gate"_s;
        fault.status = 200;
        fault.body = QJsonObject{{u"children"_s,
                                  QJsonArray{QJsonObject{{u"child_id"_s, u"2"_s},
                                                         {u"first_name"_s, u"איתי"_s},
                                                         {u"last_name"_s, u"פרץ"_s},
                                                         {u"status"_s, u"being_received"_s},
                                                         {u"acknowledged_by_name"_s, u" "_s}}}}};
        QVERIFY(backend->setFault(fault));
        auto *screen = new WaitingAtGateScreen(auth(), nullptr);
        showWindow(screen);
        QTRY_COMPARE(screen->cards().size(), 1);
        QWidget *card = screen->cards().constFirst();
        // The name consists of a space and counts as missing, so the card falls back to the
        // general wording for a caregiver on the way.
        QCOMPARE(card->findChild<QLabel *>(u"GateOnTheWay"_s)->text(), u"מטפל/ת בדרך לקבל את הילד/ה"_s);
        auto *onMyWay = card->findChild<CustomButton *>(u"GateOnMyWay"_s);
        QCOMPARE(onMyWay->label(), u"מישהו בדרך"_s);
        // Someone is already coming, so the offer to go is closed, and its label says so too.
        QVERIFY(!onMyWay->isEnabled());
        card->findChild<QAbstractButton *>(u"GateReceived"_s)->click();
        QTRY_VERIFY(!bridge->snacks.isEmpty());
        QVERIFY(bridge->snacks.constLast().startsWith(u"שגיאה: "_s));
        // The id "2" sent as text is not taken for the number 2: the tap ends in an error message
        // and no request leaves for the child.
        QVERIFY(requestsTo(u"POST"_s, u"/employee/children/2/mark-received"_s).isEmpty());
    }

    void northStaffReachesTheGateFromTheFixedDrawer()
    {
        signIn(kNorthStaff);
        auto *home = new EmployeeHomeScreen(false, 0, nullptr);
        // Connected before the window is shown, so that a layout which loads quickly cannot be
        // missed by the wait below.
        QSignalSpy loaded(home, &EmployeeHomeScreen::layoutLoaded);
        showWindow(home, QSize(1400, 900));
        QVERIFY(loaded.wait(10000));
        auto *drawer = qobject_cast<EmployeeDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        test::reached<QPushButton>(drawer, u"emp_drawer_waiting_at_gate"_s)->click();
        auto *screen = qobject_cast<WaitingAtGateScreen *>(nav()->currentPage());
        QVERIFY(screen);
        QTRY_COMPARE(screen->cards().size(), 1);
        auto *onMyWay = screen->cards().constFirst()->findChild<CustomButton *>(u"GateOnMyWay"_s);
        QCOMPARE(onMyWay->label(), u"אני בדרך"_s);
        shot(u"staff_gate_list_wide"_s);
        onMyWay->click();
        // value(0) gives an empty string while the list has no message yet, so the macro can keep
        // asking; first() would not be allowed on an empty list.
        QTRY_COMPARE(bridge->snacks.value(0), u"הצליל נעצר אצל כולם. סמן/י קבלה כשתגיע/י"_s);
        // The answer reloads the list, so all parts have to hold together: loading is over, one
        // card is there and it names someone. The order matters, as the size is checked before
        // constFirst is called.
        QTRY_VERIFY(!screen->isLoading() && screen->cards().size() == 1
                    && screen->cards().constFirst()->findChild<QLabel *>(u"GateOnTheWay"_s));
        // The reload may have built new cards, so the card is fetched again and the earlier
        // onMyWay pointer is not used any more.
        QWidget *card = screen->cards().constFirst();
        QCOMPARE(card->findChild<QLabel *>(u"GateOnTheWay"_s)->text(), u"הילה שמש בדרך לקבל את הילד/ה"_s);
        QVERIFY(!card->findChild<CustomButton *>(u"GateOnMyWay"_s)->isEnabled());
        window->root->resize(500, 900);
        shot(u"staff_gate_list_on_the_way"_s);

        card->findChild<QAbstractButton *>(u"GateReceived"_s)->click();
        QTRY_COMPARE(bridge->snacks.value(1), u"הילד סומן כהתקבל ✓"_s);
        // Receiving the child takes the card off the list. Waiting for the end of loading as well
        // keeps a list that is empty only during the reload from passing.
        QTRY_VERIFY(!screen->isLoading() && screen->cards().isEmpty());
        QVERIFY(test::visibleChild<QLabel>(screen, u"GateEmptyTitle"_s));
        shot(u"staff_gate_list_empty"_s);
    }

    void ownerOpensTheGateLink()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow(new QWidget);
        // Opens the gate list by its registered name, without the staff home around it, to show
        // that an owner reaches the same screen that way.
        QVERIFY(nav()->pushNamed(u"waiting_at_gate"_s));
        auto *screen = qobject_cast<WaitingAtGateScreen *>(nav()->currentPage());
        QVERIFY(screen);
        QTRY_COMPARE(screen->cards().size(), 1);
        QCOMPARE(screen->entries().constFirst().value(u"first_name"_s).toString(), u"מאיה"_s);
        QVERIFY(screen->cards().constFirst()->findChild<QWidget *>(u"GateMedicalBadge"_s));
        shot(u"owner_gate_list"_s);
    }

    void homeReachesTheTabsAndTheSheet()
    {
        signIn(kStaff);
        auto *home = new EmployeeHomeScreen(false, 0, nullptr);
        QSignalSpy loaded(home, &EmployeeHomeScreen::layoutLoaded);
        // A narrow window: here the tabs are reached through the navigation items, while the wide
        // window above has the fixed drawer.
        showWindow(home, QSize(500, 900));
        QVERIFY(loaded.wait(10000));
        home->findChild<HomeNavItem *>(u"EmployeeNav_employee_attendance"_s)->tapped();
        auto *attendance = qobject_cast<EmployeeAttendanceTab *>(home->currentTab());
        QVERIFY(attendance);
        QTRY_VERIFY(!attendance->isLoading());
        shot(u"staff_home_attendance"_s);
        home->findChild<HomeNavItem *>(u"EmployeeNav_children"_s)->tapped();
        QVERIFY(qobject_cast<EmployeeChildrenTab *>(home->currentTab()));
        // Index 0 is the dashboard, whose first action chip opens the quick attendance sheet over
        // the home.
        home->setCurrentIndex(0);
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        QVERIFY(dashboard);
        dashboard->actionChips().constFirst()->click();
        QTRY_VERIFY(test::visibleChild<MarkAttendanceSheet>(nav()));
    }
};

NUVELA_TEST_MAIN(TstStaffChildrenScreens)
#include "tst_staff_children_screens.moc"
