// A staff member's personal pages end to end: the role router against the
// local backend. דנה אברהם corrects her city on "עריכת פרטים אישיים" of the
// profile tab, replaces her photo there and finds both in the drawer's
// header, then reads "פרטי המעון" from the drawer. הילה שמש of the second
// daycare (built-in drawer) saves a drawer order, verifies a medical
// document and opens the weekend rota. With NUVELA_SCREENSHOT_DIR set it
// saves a picture of each page.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_drawer_reorder_view.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/self_service/employee_daycare_info_screen.h"
#include "screens/employee/self_service/employee_edit_profile_screen.h"
#include "screens/employee/self_service/employee_medical_verification_screen.h"
#include "screens/employee/self_service/employee_shabbat_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Walks two staff members of different daycares through their personal pages, each signing in on
// the same running router and backend. Changes are made in the UI and then looked for elsewhere:
// in the backend's answer, in the session and in the drawer's header. The first test logs out at
// its end, because the second one signs in from the login view. Pages are recognised by their type
// on top of the navigator, and a return to depth 1 marks the end of each detour.
class TstStaffPersonalFlow : public QObject, public RouterProgram {
    Q_OBJECT

    QTemporaryDir dir;

    void signIn(const QString &phone)
    {
        // Requesting the code comes first; verifying it then starts the employee session. A
        // failure here ends the helper, not the test that called it.
        QVERIFY(runTask(auth()->requestOtp(phone, u"employee"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"employee"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
    }
    EmployeeHomeScreen *walkHome() { return nuvela::test::walkHome<EmployeeHomeScreen>(navigator, router); }

    // Null as long as a page of another type is on top, which lets the callers poll it until their
    // page has opened.
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Opens the drawer and returns the entry for a module id, waiting until it can be reached.
    QPushButton *drawerEntry(EmployeeHomeScreen *home, const QString &moduleId)
    {
        home->openDrawer();
        QPushButton *entry = nullptr;
        // QTRY_VERIFY leaves with a bare return, which a function returning a pointer can't
        // contain, so it runs in a lambda of its own. After a timeout the test counts as failed
        // and entry is null.
        [&] { QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_"_s + moduleId))); }();
        return entry;
    }
    // Looks the header up by type alone, again inside a lambda for the macro's bare return.
    DrawerBrandedHeader *drawerHeader(EmployeeHomeScreen *home)
    {
        home->openDrawer();
        DrawerBrandedHeader *header = nullptr;
        [&] { QTRY_VERIFY((header = home->drawerWidget()->findChild<DrawerBrandedHeader *>())); }();
        return header;
    }
    void shot(const QString &name)
    {
        // Leaves before the wait, so runs without pictures aren't slowed down.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(250);
        saveShot(window->root.get(), name);
    }
    // Writes a small one-coloured PNG into the temporary folder. The folder belongs to the test
    // object, so the file outlasts the test that uploads it.
    QString writePhoto()
    {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(AppTheme::kSecond));
        const QString path = dir.filePath(u"new_photo.png"_s);
        image.save(path, "PNG");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // The attendance pages are registered before the router starts.
        registerAttendanceRoutePages();
        recordUi();
        startRouter(QSize(500, 860));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        // The chooser is set through a free function and not on a page, so it would outlive the
        // test that replaced it. An empty one is put back.
        setProfilePhotoChooserForTests({});
        stopAll();
    }

    void staffMemberEditsHerDetailsAndReadsTheDaycare()
    {
        signIn(u"0503456789"_s);
        EmployeeHomeScreen *home = walkHome();
        QVERIFY(home);

        // The profile tab's "עריכת פרטים אישיים": a new city, saved.
        home->handleModuleTap(u"employee_my_data"_s);
        QPushButton *edit = nullptr;
        // The button's object name contains its visible label, so a change of wording breaks this
        // lookup too.
        QTRY_VERIFY((edit = home->findChild<QPushButton *>(u"ProfileMenu_עריכת פרטים אישיים"_s)));
        edit->click();
        EmployeeEditProfileScreen *page = nullptr;
        QTRY_VERIFY((page = top<EmployeeEditProfileScreen>()));
        // The fields are compared and edited after loading; a late answer could otherwise
        // overwrite the new city.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->emailField()->text(), u"dana.avraham@nuvela.example"_s);
        QVERIFY(page->details().salary == u"₪9000 לחודש"_s);
        // The spaces are deliberate: "  רמת גן " must be stored as "רמת גן", which the backend's
        // answer below confirms.
        page->cityField()->setText(u"  רמת גן "_s);
        shot(u"i38_flow_1_edit_profile"_s);
        page->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"הפרטים נשמרו"_s);
        // The page closes itself after saving, with no pop from the test.
        QTRY_COMPARE(navigator->depth(), 1);
        // Asks the backend directly, so a city that changed on the screen alone would not pass.
        QCOMPARE(backend->send("GET", u"/employee/my-data"_s, {}, *auth()->token())
                     .json()
                     .value(u"personal_info"_s)
                     .toObject()
                     .value(u"city"_s)
                     .toString(),
                 u"רמת גן"_s);

        // A new photo from the same page: it answers the address and the session takes it.
        const QString photo = writePhoto();
        // Replaces the file dialog, which a test can't operate. The coroutine awaits nothing and
        // finishes at once with the path.
        setProfilePhotoChooserForTests([photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return photo; });
        // Looked up again and not reused, since the profile tab may have been rebuilt after the
        // save.
        QTRY_VERIFY((edit = home->findChild<QPushButton *>(u"ProfileMenu_עריכת פרטים אישיים"_s)));
        edit->click();
        QTRY_VERIFY((page = top<EmployeeEditProfileScreen>()));
        QTRY_VERIFY(!page->isLoading());
        // A new page instance, so the trimmed city comes from stored data and not from the old
        // field.
        QCOMPARE(page->cityField()->text(), u"רמת גן"_s);
        page->photoButton()->click();
        QTRY_COMPARE(lastSnack(), u"תמונת הפרופיל עודכנה"_s);
        // Choosing a photo uploads it and closes the page as well; the save button isn't pressed
        // this time.
        QTRY_COMPARE(navigator->depth(), 1);
        // The address must lie under the backend's own "/files/". value_or covers polls made while
        // the session has no photo address.
        QTRY_VERIFY(auth()->employeeProfilePhotoUrl().value_or(QString()).startsWith(backend->apiUrl() + u"/files/"_s));

        // The drawer's header: her name and the new picture, fetched from the backend.
        DrawerBrandedHeader *header = drawerHeader(home);
        QCOMPARE(header->titleText()->text(), u"דנה אברהם"_s);
        QCOMPARE(header->avatar()->resolvedUrl(), *auth()->employeeProfilePhotoUrl());
        // The address is known at once, but the picture is fetched separately, so this check has
        // to wait.
        QTRY_VERIFY(header->avatar()->hasPhoto());
        shot(u"i38_flow_2_drawer_header"_s);

        // "פרטי המעון" from the drawer.
        drawerEntry(home, u"employee_daycare_info"_s)->click();
        EmployeeDaycareInfoScreen *info = nullptr;
        QTRY_VERIFY((info = top<EmployeeDaycareInfoScreen>()));
        QTRY_VERIFY(!info->isLoading());
        // Loading also ends when the request fails, so the error text is checked before the
        // contents.
        QVERIFY(info->errorText().isEmpty());
        QCOMPARE(info->daycare()->value(u"name"_s).toString(), u"גן נובלה הדגמה"_s);
        QVERIFY(info->detailLabels().contains(u"מנהל/ת המעון"_s));
        QCOMPARE(info->classes().size(), 4);
        shot(u"i38_flow_3_daycare_info"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);
        // Ends the session, so that the next test finds the login view.
        runTask(auth()->logout());
        QTRY_COMPARE(router->view(), View::login);
    }

    void northStaffMemberVerifiesAndReadsTheRota()
    {
        signIn(u"0506789012"_s);
        EmployeeHomeScreen *home = walkHome();
        QVERIFY(home);

        // The built-in drawer shows the rota once an order is saved.
        home->openDrawer();
        auto *drawer = qobject_cast<EmployeeDrawer *>(home->drawerWidget());
        // The cast is repeated while polling, because the drawer's widget may not be an
        // EmployeeDrawer at the first look.
        QTRY_VERIFY((drawer = qobject_cast<EmployeeDrawer *>(home->drawerWidget())));
        // The starting point: the rota's entry is absent until an order has been saved, and the
        // last part of this test needs it.
        QVERIFY(!drawer->entryIds().contains(u"shabbat_parents"_s));
        // Sends the signal itself instead of holding the mouse down for the length of a long
        // press.
        Q_EMIT drawer->longPressed();
        QCoreApplication::processEvents();
        // The reorder view has taken the drawer's place as the drawer widget, so the pointer to
        // the old drawer isn't used from here on.
        auto *reorder = qobject_cast<EmployeeDrawerReorderView *>(home->drawerWidget());
        QVERIFY(reorder);
        // Nothing was moved. Saving the order as it stands is enough to bring in the rota.
        reorder->findChild<QPushButton *>(u"ReorderSave"_s)->click();
        QTRY_VERIFY(bridge->snacks.contains(u"סדר התפריט נשמר"_s));
        home->closeDrawer();

        // "🩺 אישורים רפואיים לאימות": approve the first document.
        drawerEntry(home, u"medical_verification"_s)->click();
        EmployeeMedicalVerificationScreen *medical = nullptr;
        QTRY_VERIFY((medical = top<EmployeeMedicalVerificationScreen>()));
        QTRY_VERIFY(!medical->isLoading());
        QCOMPARE(medical->documents().size(), 2);
        shot(u"i38_flow_4_medical"_s);
        // Looks the card up by the document's id, 3, not by its position in the list.
        MedicalDocCard *card = medical->cardOf(3);
        QVERIFY(card);
        QVERIFY(card->viewButton());
        card->approveButton()->click();
        QTRY_COMPARE(lastSnack(), u"האישור אומת. הילד/ה יכול/ה לחזור לגן."_s);
        // Approving removes the document from the waiting list, from 2 to 1, and the check below
        // makes sure that it was number 3 that went.
        QTRY_COMPARE(medical->documents().size(), 1);
        QVERIFY(!medical->cardOf(3));
        shot(u"i38_flow_5_medical_after"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);

        // "⭐ אבא ואמא של שבת".
        drawerEntry(home, u"shabbat_parents"_s)->click();
        // This entry can be reached because the order was saved earlier in the test.
        EmployeeShabbatScreen *rota = nullptr;
        QTRY_VERIFY((rota = top<EmployeeShabbatScreen>()));
        QTRY_VERIFY(!rota->isLoading());
        QCOMPARE(rota->weeks().size(), 4);
        // findChild gives the first matching label, and the rota has to begin with the current
        // week.
        QVERIFY(rota->findChild<QLabel *>(u"ShabbatWeekDate"_s)->text().startsWith(u"השבוע · "_s));
        shot(u"i38_flow_6_shabbat"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);
    }
};

NUVELA_TEST_MAIN(TstStaffPersonalFlow)
#include "tst_staff_personal_flow.moc"
