// The quick search and the emergency button end to end: the whole root
// (search bar, emergency button, pages) against the local backend, with no
// position source and no dialler on the machine. The demo owner meets the
// emergency app's install banner once and answers "אחר כך", searches
// "דוח" and a child's name and opens them, and from the emergency button
// sends the emergency message (no position: {}) and the location (no fix:
// the error text) and dials 101 (no dialler: the number in a dialog). The
// manager staff member רונית כהן gets the button; דנה אברהם does not.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/app_wrapper.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/smart_search_delegate.h"
#include "services/api/api_core.h"
#include "services/attendance/attendance_gps.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/shell/emergency_quick_dial.h"
#include "widgets/shell/global_search_fab.h"
#include "widgets/shell/mda_install_banner.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include "support/app_program.h"
#include "support/fake_device_authentication.h"
#include "support/fake_position_source.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/local_backend_fixture.h"
#include "support/role_router_walk.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstEmergencySearchFlow : public QObject, AppProgram {
    Q_OBJECT

    std::unique_ptr<FakeDeviceAuthentication> deviceAuth;
    std::unique_ptr<FakeUrlLauncher> launcher;

    void signOut()
    {
        runTask(app->scope()->auth()->logout());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }
    void shoot(const QString &name)
    {
        QTest::qWait(200); // the bar's fade, the sheet's placing
        saveShot(app.get(), u"emergency_search_"_s + name);
    }
    QString snackText() const
    {
        SnackBar *snack = app->messenger()->currentSnackBar();
        return snack ? snack->text() : QString();
    }
    SmartSearchDelegate *openSearch()
    {
        app->searchBar()->field()->click();
        return qobject_cast<SmartSearchDelegate *>(navigator()->currentPage());
    }
    QPushButton *row(SmartSearchDelegate *search, const QString &id)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QPushButton *button : search->results()->findChildren<QPushButton *>(u"SmartSearchRow"_s))
            if (button->property("resultId").toString() == id)
                return button;
        return nullptr;
    }
    BottomSheet *openEmergencySheet()
    {
        app->distressFab()->dialButton()->click();
        return qobject_cast<BottomSheet *>(navigator()->currentPage());
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        deviceAuth = std::make_unique<FakeDeviceAuthentication>();
        launcher = std::make_unique<FakeUrlLauncher>();
        launcher->unhandledSchemes = {u"tel"_s}; // no dialler here
        // No position: the platform refuses every request.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(std::nullopt, QGeoPositionInfoSource::AccessError);
        });
        QVERIFY(startProgram());
    }
    void cleanupTestCase()
    {
        stopProgram();
        setAttendancePositionSourceFactory({});
        launcher.reset();
        deviceAuth.reset();
    }

    void ownerSearchesAndRaisesTheAlarm()
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        OwnerProvider *owner = app->scope()->owner();
        QTRY_VERIFY_WITH_TIMEOUT(!owner->children().isEmpty(), 15000);

        // The install banner, once; "אחר כך" silences it for the month.
        QTRY_VERIFY(home->findChild<MdaInstallBanner *>());
        MdaInstallBanner *banner = home->findChild<MdaInstallBanner *>();
        QVERIFY(banner->isVisible());
        shoot(u"1_banner"_s);
        banner->laterButton()->click();
        QCOMPARE(prefs->string(QString::fromLatin1(MdaInstallBanner::kMonthKey)),
                 QDate::currentDate().toString(u"yyyy-MM"_s));
        QTRY_VERIFY(!home->findChild<MdaInstallBanner *>());

        // The bar and the button; in this wide window the drawer is docked
        // and the button keeps clear of it and of the bottom strip.
        QTRY_VERIFY(app->searchBar()->isVisible());
        QVERIFY(app->distressFab()->isVisible());
        QVERIFY(home->isWideLayout());
        QWidget *drawer = home->findChild<QWidget *>(u"OwnerPermanentDrawer"_s);
        const QRect drawerAt(drawer->mapTo(app.get(), QPoint()), drawer->size());
        const QRect fabAt(app->distressFab()->mapTo(app.get(), QPoint()), app->distressFab()->size());
        QVERIFY(!drawerAt.intersects(fabAt));
        QWidget *strip = home->findChild<QWidget *>(u"OwnerBottomNav"_s);
        QVERIFY(fabAt.bottom() < strip->mapTo(app.get(), QPoint()).y());
        shoot(u"2_bar_and_button"_s);

        // "דוח": the three reports first, seven in all (the menu's "דוחות" among them).
        SmartSearchDelegate *search = openSearch();
        QVERIFY(search);
        QCOMPARE(search->userRole(), u"owner"_s);
        QCOMPARE(search->dynamicEntries().size(), owner->children().size() + owner->employees().size());
        QCOMPARE(search->results()->findChild<QPushButton *>(u"SmartSearchShowAll"_s)->text(),
                 u"הצג הכל (32 תוצאות)"_s);
        QCOMPARE(search->results()->findChild<QPushButton *>(u"SmartSearchMore"_s)->text(), u"הצג עוד תוצאות (27)"_s);
        search->field()->insert(u"דוח"_s); // typed (the test keyboard has no Hebrew keys)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of the empty query
        QCOMPARE(search->shownIds().mid(0, 3),
                 (QStringList{u"report_attendance"_s, u"report_employees"_s, u"accountant_report"_s}));
        QCOMPARE(search->results()->findChild<QPushButton *>(u"SmartSearchShowAll"_s)->text(), u"הצג הכל (7 תוצאות)"_s);
        shoot(u"3_results_report"_s);
        row(search, u"report_attendance"_s)->click();
        QTRY_COMPARE(navigator()->currentPage(), static_cast<QWidget *>(navigator()->pageAt(0)));
        QTRY_COMPARE(snackText(), u"פתיחת \"report_attendance\" דורשת חזרה למסך הבית"_s);

        // A child by name opens the child's page.
        const Child child = owner->children().first();
        search = openSearch();
        QVERIFY(search);
        search->field()->insert(child.firstName);
        const QString childId = u"child:"_s + QString::number(child.id);
        QCOMPARE(search->shownIds().value(0), childId);
        shoot(u"4_results_child"_s);
        row(search, childId)->click();
        QTRY_COMPARE(navigator()->currentPage()->objectName(), u"ChildDetailScreen"_s);
        QCOMPARE(navigator()->routeOf(navigator()->currentPage())->name, u"ChildDetailScreen"_s);
        shoot(u"5_child_page"_s);
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);

        // The emergency message: no position here, so the body is {}.
        BottomSheet *sheet = openEmergencySheet();
        QVERIFY(sheet);
        shoot(u"6_sheet"_s);
        sheet->findChild<QPushButton *>(u"OwnerDistressMessage"_s)->click();
        QTRY_COMPARE(navigator()->currentPage()->objectName(), u"EmergencyMessageConfirm"_s);
        shoot(u"7_confirm"_s);
        navigator()->currentPage()->findChild<QPushButton *>(u"EmergencyMessageSend"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(backend->requestsTo(u"POST"_s, u"/owner/emergency/broadcast"_s).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), u"הודעת חירום נשלחה להורים ולצוות!"_s, 10000);
        const QJsonObject broadcast = backend->requestsTo(u"POST"_s, u"/owner/emergency/broadcast"_s).first();
        QCOMPARE(broadcast.value(u"body"_s).toObject(), QJsonObject());

        // The location: no fix, the error text, nothing sent.
        sheet = openEmergencySheet();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"OwnerDistressLocation"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(snackText().startsWith(u"שגיאה בקבלת מיקום: "_s), 15000);
        shoot(u"8_location_error"_s);
        QVERIFY(backend->requestsTo(u"POST"_s, u"/owner/emergency/incidents"_s).isEmpty());

        // 101 without a dialler: the number in a dialog.
        sheet = openEmergencySheet();
        QVERIFY(sheet);
        sheet->findChild<EmergencyDialCell *>(u"EmergencyDial_101"_s)->click();
        QTRY_COMPARE(navigator()->currentPage()->objectName(), u"EmergencyNumberDialog"_s);
        QCOMPARE(navigator()->currentPage()->findChild<QLabel *>(u"EmergencyNumberText"_s)->text(), u"101"_s);
        shoot(u"9_tel_dialog"_s);
        navigator()->currentPage()->findChild<QPushButton *>(u"EmergencyNumberClose"_s)->click();
        QTRY_COMPARE(navigator()->depth(), 1);

        // Folded into the tab and back; in a narrow window it sits above
        // the bottom strip at the left.
        app->distressFab()->collapseButton()->click();
        shoot(u"10_minimised"_s);
        app->distressFab()->expandButton()->click();
        QVERIFY(app->distressFab()->isPulsing());
        app->resize(500, 820);
        QTRY_VERIFY(!home->isWideLayout());
        shoot(u"11_narrow"_s);
        signOut();
    }

    void onlyTheManagerStaffMemberGetsTheButton()
    {
        EmployeeHomeScreen *manager = signIn<EmployeeHomeScreen>(u"0502345678"_s, u"employee"_s);
        QVERIFY(manager);
        QTRY_VERIFY(app->distressFab()->isVisible());
        shoot(u"12_manager_staff"_s);
        signOut();
        EmployeeHomeScreen *staff = signIn<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(staff);
        QTest::qWait(300);
        QVERIFY(!app->distressFab()->isVisible());
        shoot(u"13_plain_staff"_s);
        signOut();
    }
};

NUVELA_TEST_MAIN(TstEmergencySearchFlow)
#include "tst_emergency_search_flow.moc"
