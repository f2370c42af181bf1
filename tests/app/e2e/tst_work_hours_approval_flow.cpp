// End to end against the local backend: the owner of daycare 2 opens
// "✅ אישור שעות חודשי" from the home's fixed drawer, picks the staff member
// and a month that has no report yet, sends it over Push, edits a day of the
// timesheet, and after the staff member's own signature (through the
// member's route of the same store) ticks and signs as manager.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "screens/owner/work_hours/work_hours_send_sheet.h"
#include "screens/owner/work_hours/work_hours_timesheet_card.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/expansion_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/month_year_picker.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/form_input.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

QStringList labelTexts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(objectName))
        out.append(label->text());
    return out;
}

} // namespace

class TstWorkHoursApprovalFlow : public QObject, public RouterProgram {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        scopeOptions.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(scopeOptions));
        QTRY_VERIFY(!auth()->isLoading());
        const QString refused = signIn(u"0505678901"_s, u"owner"_s);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        // The home's notifications prompt was put off just now; these flows
        // are about the screens it opens.
        prefs->setValue(PushPermissionDialog::kSnoozeKey, Clock::instance().nowMs());
    }
    void cleanupTestCase() { stopAll(); }

    void ownerAndStaffMemberSignAMonth()
    {
        Navigator nav;
        auto *home = new OwnerHomeScreen(scope->auth(), scope->owner());
        nav.push(home, {u"home"_s});
        nav.resize(1400, 900);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTRY_VERIFY_WITH_TIMEOUT(scope->owner()->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!scope->owner()->isLoading());

        // Daycare 2's layout has no drawer nodes: the fixed drawer opens the screen.
        QVERIFY(home->drawer()->showsFixedList());
        OwnerDrawerItem *entry = home->drawer()->itemLabelled(u"✅ אישור שעות חודשי"_s);
        QVERIFY(entry);
        entry->click();
        QPointer<WorkHoursApprovalScreen> screen;
        QTRY_VERIFY((screen = qobject_cast<WorkHoursApprovalScreen *>(nav.currentPage())));
        QVERIFY(screen->refreshButton()->isHidden());

        // הילה שמש, three months back: a month without a report.
        const QDate month = Clock::instance().now().date().addMonths(-3);
        QTRY_VERIFY(screen->staffBox()->findText(u"הילה שמש"_s) >= 0);
        chooseData(screen->staffBox(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(screen->approvalData().has_value() && !screen->isLoading(), 10000);
        chooseData(screen->periodPicker()->yearBox(), month.year());
        chooseData(screen->periodPicker()->monthBox(), month.month());
        QTRY_VERIFY(!screen->isLoading());
        screen->refreshButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->approvalData().has_value() && !screen->isLoading(), 10000);
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"לא נשלח"_s});
        saveShotShowing(&nav, screen->recordArea(), u"work_hours_e2e_1_record_1400"_s);

        // The daycare sends over Push and mail (SMS is off for reports): Push only.
        screen->actionButton(u"שלח לאישור עובד"_s)->click();
        WorkHoursSendSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = nav.findChild<WorkHoursSendSheet *>()));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isOn(u"sms"_s), 10000);
        QVERIFY(sheet->isOn(u"push"_s) && sheet->isOn(u"email"_s) && !sheet->isOn(u"whatsapp"_s));
        sheet->chip(u"email"_s)->click();
        saveShot(&nav, u"work_hours_e2e_2_sending_sheet_1400"_s);
        sheet->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(labelTexts(screen->recordArea(), u"WorkHoursNoticeText"_s),
                                  QStringList{u"ממתין לחתימת עובד"_s}, 10000);
        const QList<QJsonObject> sends =
            backend->requestsTo(u"POST"_s, u"/owner/employees/5/work-hours-approval/send"_s);
        QCOMPARE(sends.size(), 1);

        // A day of the timesheet: one save, "נשמר".
        WorkHoursTimesheetCard *card = screen->timesheetCard();
        card->setExpanded(true);
        card->loadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!card->rows().isEmpty() && !card->isLoading(), 10000);
        const QString day = card->rows().first().value(u"date"_s).toString();
        card->dayCard(day)->setExpanded(true);
        QLineEdit *in = card->timeField(day, u"check_in_1"_s);
        in->setFocus();
        in->selectAll();
        QTest::keyClicks(in, u"08:15"_s);
        QTRY_VERIFY_WITH_TIMEOUT(card->saveChip(day) && card->saveChip(day)->text() == u"נשמר"_s, 10000);
        saveShot(&nav, u"work_hours_e2e_3_timesheet_1400"_s);
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/employees/5/timesheet"_s).size(), 1);

        // The staff member signs the report the owner sent.
        const QString staffToken = backend->signIn(u"0506789012"_s, u"employee"_s).value(u"token"_s).toString();
        QVERIFY(!staffToken.isEmpty());
        const QJsonObject period{{u"year"_s, month.year()}, {u"month"_s, month.month()}};
        QCOMPARE(backend->send("POST", u"/employee/work-hours-approval/sign"_s, period, staffToken).status, 200);

        screen->refreshButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->approvalData().has_value() && !screen->isLoading(), 10000);
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"העובד חתם"_s});
        QVERIFY(!screen->actionButton(u"חתימת מנהל"_s)->isEnabled());
        screen->confirmBox()->click();
        screen->actionButton(u"חתימת מנהל"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->actionButton(u"שלח לרואה חשבון"_s), 10000);
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"המנהל חתם"_s});
        saveShotShowing(&nav, screen->actionButton(u"שלח לרואה חשבון"_s), u"work_hours_e2e_4_signed_1400"_s);
    }
};

NUVELA_TEST_MAIN(TstWorkHoursApprovalFlow)
#include "tst_work_hours_approval_flow.moc"
