// A parent's morning end to end: the role router against the local
// backend. אורית פרץ (one child at the demo daycare, whose model is
// "combined") lands on the home tab, reports her child's arrival, then an
// absence and a health declaration, and sees each confirmation.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/parent/attendance/parent_attendance_sheet.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_menu_card.h"
#include "screens/parent/home/parent_report_sheets.h"
#include "services/api/api_core.h"
#include "services/attendance/attendance_gps.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/fake_position_source.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Signs a parent in through the auth provider and then drives the home tab by its own widgets. The
// one test slot runs as a chain on a single session, so later steps lean on earlier ones: the exit
// caption checked at the end comes from the arrival reported at the start. Confirmations are read
// from the recorded snacks, and sheets are found once they are shown and waited out before the
// next step.
class TstParentHomeFlow : public QObject, public RouterProgram {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // Done before startRouter, so that the pages the router opens find the position setup and
        // the attendance routes already in place.
        withoutPosition();
        registerAttendanceRoutePages();
        recordUi();
        startRouter(QSize(500, 900));
        // QTRY_COMPARE runs the event loop and asks again for up to five seconds. The sign-in
        // below has to start from a settled login view.
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void parentReportsArrivalAbsenceAndHealth()
    {
        const QString phone = u"0541000002"_s;
        QVERIFY(runTask(auth()->requestOtp(phone, u"parent"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"parent"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        auto *home = walkHome<ParentHomeScreen>(navigator, router);
        QVERIFY(home);
        QCOMPARE(home->currentIndex(), 0);
        auto *tab = qobject_cast<ParentHomeTab *>(home->currentTab());
        QVERIFY(tab);
        // The caption names the report that would come next. It is polled because the child's
        // state arrives from the backend after the tab is built.
        QTRY_COMPARE(tab->callToActionText(), u"דיווח כניסה ופעמון"_s);
        QCOMPARE(scope->children()->children().size(), 1);
        QVERIFY(tab->findChild<QLabel *>(u"ParentStatusAllergyText"_s));
        // The row count below is compared once without polling, so loading has to be over first.
        QTRY_VERIFY(!tab->menuCard()->isLoading());
        QCOMPARE(tab->menuCard()->rows().size(), 4);
        shot(u"parent_home_tab_before"_s);

        // The arrival: one child, so the sheet reports by itself.
        tab->callToAction()->click();
        QTRY_COMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentAttendanceSheet>());
        QTRY_COMPARE(tab->callToActionText(), u"דיווח יציאה"_s);
        // Read once, since the caption has already changed to the exit report by now.
        QCOMPARE(tab->findChild<QLabel *>(u"ParentChildLiveStatus"_s)->text(), u"הגיע/ה"_s);
        shot(u"parent_home_tab_after"_s);

        // An absence from today: one day.
        bridge->snacks.clear();
        tab->quickAction(u"דיווח היעדרות"_s)->click();
        ParentAbsenceSheet *absence = nullptr;
        // The assignment is repeated at each poll, so the pointer is set as soon as the sheet is
        // up.
        QTRY_VERIFY((absence = shown<ParentAbsenceSheet>()));
        absence->childChips().at(0)->click();
        shot(u"parent_home_absence_sheet"_s);
        absence->sendButton()->click();
        // The arrival gave this same text. Clearing the snacks beforehand is what ties this one to
        // the absence.
        QTRY_COMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentAbsenceSheet>());

        // The health declaration.
        tab->quickAction(u"הצהרת בריאות"_s)->click();
        ParentHealthDeclarationSheet *health = nullptr;
        QTRY_VERIFY((health = shown<ParentHealthDeclarationSheet>()));
        // Sending stays disabled until a child is chosen. click() does nothing on a disabled
        // button, so the chip has to come first.
        QVERIFY(!health->sendButton()->isEnabled());
        health->childChips().at(0)->click();
        shot(u"parent_home_health_sheet"_s);
        health->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"הצהרת הבריאות נשלחה בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentHealthDeclarationSheet>());
        // The arrival stays the child's day.
        QTRY_COMPARE(tab->callToActionText(), u"דיווח יציאה"_s);
    }
};

NUVELA_TEST_MAIN(TstParentHomeFlow)
#include "tst_parent_home_flow.moc"
