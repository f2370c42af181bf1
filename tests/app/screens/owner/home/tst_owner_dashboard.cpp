// The owner's dashboard tab as shown: end to end against the local backend
// as the seed owner (figures, the key-figure period, edit mode and its save
// kept over a restart, the reports tab, the export sheets and the share
// sheet), then the export and key-figure replies a scripted server gives.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_report_export.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "services/api/api_core.h"
#include "services/shell/private_export_file.h"
#include "theme/theme.h"
#include "widgets/base/kpi_cards.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/share_dialog.h"
#include "widgets/shell/push_permission_dialog.h"

#include "app/screens/owner/owner_screenshots.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/owner_backend_fixture.h"
#include "support/recording_server.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

QStringList tileValues(QWidget *dashboard)
{
    QStringList out;
    for (auto *label : dashboard->findChildren<QLabel *>(u"DashTileValue"_s))
        if (label->isVisible())
            out.append(label->text());
    return out;
}

QString greetingText(QWidget *dashboard)
{
    auto *label = dashboard->findChild<QLabel *>(u"DashboardGreetingText"_s);
    return label ? label->text() : QString();
}

} // namespace

class TstOwnerDashboard : public QObject, OwnerBackendFixture {
    Q_OBJECT

    RecordingUiBridge bridge;
    RecordingShareSink shares;

    struct Shown {
        std::unique_ptr<OwnerProvider> owner;
        std::unique_ptr<Navigator> nav;
        OwnerHomeScreen *home = nullptr;
    };
    Shown show(int width)
    {
        Shown s;
        s.owner = std::make_unique<OwnerProvider>();
        s.nav = std::make_unique<Navigator>();
        s.home = new OwnerHomeScreen(auth.get(), s.owner.get());
        s.nav->push(s.home, {u"home"_s});
        s.nav->resize(width, 860);
        s.nav->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(s.nav.get())); }();
        return s;
    }
    void close(Shown &s)
    {
        s.nav.reset();
        s.owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(startBackend());
        signInOwner();
        // The home's notifications prompt was put off just now; these cases
        // are about the dashboard.
        prefs->setValue(PushPermissionDialog::kSnoozeKey, Clock::instance().nowMs());
    }
    void cleanupTestCase() { stopBackend(); }

    void seedOwnersDashboard()
    {
        Shown s = show(460);
        OwnerHomeScreen *home = s.home;
        OwnerDashboardTab *dash = home->dashboard();
        QCOMPARE(home->currentTabId(), u"attendance_today"_s);
        QCOMPARE(home->tabLabels().first(), u"בית"_s);
        QTRY_VERIFY_WITH_TIMEOUT(s.owner->dashboard().has_value() && !s.owner->isLoading(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dash->kpis().has_value(), 10000);
        QTRY_COMPARE(dash->findChildren<KpiCard *>().size(), 5);
        // Today's marks: one staff member of six, three children came in.
        const QStringList values = tileValues(dash);
        QCOMPARE(values.size(), 7);
        QVERIFY2(values.at(0).startsWith(u"1/"_s), qPrintable(values.join(u' ')));
        QVERIFY2(values.at(1).startsWith(u"3/"_s), qPrintable(values.join(u' ')));
        QVERIFY(dash->findChild<QWidget *>(u"DashboardPendingItems"_s));
        QVERIFY(dash->findChild<QWidget *>(u"DashboardTodayAttendance"_s));
        QVERIFY(!greetingText(dash).isEmpty());
        saveOwnerHomeShot(s.nav.get(), u"dashboard_narrow"_s);
        if (auto *scroll = dash->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s)) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
            saveOwnerHomeShot(s.nav.get(), u"dashboard_narrow_actions"_s);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            saveOwnerHomeShot(s.nav.get(), u"dashboard_narrow_end"_s);
            scroll->verticalScrollBar()->setValue(0);
        }

        // The chip moves to the month: one more request, for that period.
        backend->reset(true);
        dash->findChild<QPushButton *>(u"KpiPeriodChip"_s)->click();
        QCOMPARE(dash->kpiPeriod(), u"month"_s);
        QTRY_COMPARE(dash->findChild<QPushButton *>(u"KpiPeriodChip"_s)->text(), u"חודש"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dash->kpis()->value(u"avg_attendance_pct"_s).toDouble(), 79.6, 10000);
        const QList<QJsonObject> kpiRequests = backend->requestsTo(u"GET"_s, u"/owner/kpis"_s);
        QCOMPARE(kpiRequests.size(), 1);
        QCOMPARE(kpiRequests.first()[u"query"][u"period"].toString(), u"month"_s);

        s.nav->resize(1400, 900);
        QTRY_VERIFY(home->isWideLayout());
        saveOwnerHomeShot(s.nav.get(), u"dashboard_wide"_s);
        s.nav->resize(460, 860);
        QTRY_VERIFY(!home->isWideLayout());

        // Hiding the figures is remembered on the device.
        dash->findChild<QToolButton *>(u"KpiToggleButton"_s)->click();
        QVERIFY(!dash->kpiVisible());
        QTRY_VERIFY(dash->findChildren<KpiCard *>().isEmpty());

        // A long press on a tile opens the edit view.
        QWidget *tile = dash->findChild<QWidget *>(u"DashTile"_s);
        QTest::mousePress(tile, Qt::LeftButton);
        QTest::qWait(OwnerDashboardTab::kLongPressMs + 200);
        // The edit view replaced the tile under the finger.
        QVERIFY(dash->isEditMode());
        QTest::mouseRelease(dash, Qt::LeftButton);
        QTRY_VERIFY(dash->findChild<QListWidget *>(u"DashboardTabOrderList"_s));
        saveOwnerHomeShot(s.nav.get(), u"dashboard_edit_mode"_s);

        // "ביטול" sends nothing and leaves the order alone.
        dash->moveEditTab(5, 0);
        dash->findChild<QPushButton *>(u"DashboardEditCancel"_s)->click();
        QVERIFY(!dash->isEditMode());
        QVERIFY(backend->requestsTo(u"PUT"_s, u"/owner/ui-layout"_s).isEmpty());
        QCOMPARE(home->navModuleIds().first(), u"attendance_today"_s);

        // Each entry starts afresh; the staff tab moves to the front and is saved.
        dash->enterEditMode();
        QCOMPARE(dash->editTabOrder(), home->navModuleIds());
        dash->moveEditTab(2, 0);
        QTRY_VERIFY(dash->findChild<QPushButton *>(u"DashboardEditDone"_s));
        dash->findChild<QPushButton *>(u"DashboardEditDone"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dash->isEditMode(), 10000);
        QCOMPARE(bridge.snacks.last(), u"הסדר נשמר בהצלחה"_s);
        QTRY_COMPARE(home->tabLabels().first(), u"צוות"_s);
        const QList<QJsonObject> puts = backend->requestsTo(u"PUT"_s, u"/owner/ui-layout"_s);
        QCOMPARE(puts.size(), 1);
        // The seed's drawer nodes are kept in what the backend now holds.
        const QJsonObject kept = *s.owner->ownerUiLayoutEffective();
        QVERIFY(kept[u"surfaces"][u"owner_drawer"][u"nodes"].toArray().size() > 5);
        QVERIFY(kept.value(u"meta"_s).isObject());
        QCOMPARE(kept[u"surfaces"][u"owner_global_module_grid"][u"nodes"].toArray().size(), 7);
        close(s);

        // A restart: the new order and the hidden figures stay.
        Shown again = show(460);
        QTRY_VERIFY_WITH_TIMEOUT(again.owner->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_COMPARE(again.home->tabLabels().first(), u"צוות"_s);
        QCOMPARE(again.home->currentTabId(), u"attendance_today"_s);
        QTRY_VERIFY(!again.home->dashboard()->kpiVisible());
        // Loaded in the background all the same: showing needs no request.
        QTRY_VERIFY_WITH_TIMEOUT(again.home->dashboard()->kpis().has_value(), 10000);
        backend->reset(true);
        again.home->dashboard()->toggleKpiVisibility();
        QTRY_COMPARE(again.home->dashboard()->findChildren<KpiCard *>().size(), 5);
        QVERIFY(backend->requestsTo(u"GET"_s, u"/owner/kpis"_s).isEmpty());

        // The reports tab: the seven cards, wherever the tab stands.
        again.home->selectModuleTab(u"reports"_s);
        QWidget *reports = again.home->findChild<QWidget *>(u"OwnerReportsTab"_s);
        QVERIFY(reports && reports->isVisible());
        QCOMPARE(reports->findChildren<ReportLinkCard *>().size(), 7);
        saveOwnerHomeShot(again.nav.get(), u"reports_tab"_s);

        // Export from the dashboard: the report sheet, the formats, the share sheet.
        again.home->selectModuleTab(u"attendance_today"_s);
        again.home->dashboard()->findChild<QToolButton *>(u"QuickAction_export_report"_s)->click();
        QTRY_VERIFY(qobject_cast<BottomSheet *>(again.nav->currentPage()));
        saveOwnerHomeShot(again.nav.get(), u"export_sheet"_s);
        again.nav->currentPage()->findChild<SheetListRow *>(u"ExportAttendance"_s)->click();
        QTRY_COMPARE(again.nav->currentPage()->objectName(), u"ExportFormatSheet"_s);
        QCOMPARE(again.nav->currentPage()->findChildren<SheetListRow *>().size(), 4);
        saveOwnerHomeShot(again.nav.get(), u"export_formats_attendance"_s);
        shares.clear();
        again.nav->currentPage()->findChild<SheetListRow *>(u"ExportFormat_csv"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 1, 10000);
        const SharePayload shared = shares.payloads.first();
        QCOMPARE(shared.mimeType, u"text/csv; charset=utf-8"_s);
        QVERIFY(shared.filePath.startsWith(privateExportFolder()));
        // The byte-order mark lets a spreadsheet read the Hebrew as UTF-8.
        QVERIFY(shares.bytes.first().startsWith(QByteArray(QByteArray("\xEF\xBB\xBF") + u"תאריך,סוג,שם"_s.toUtf8())));
        const QJsonObject exportQuery =
            backend->requestsTo(u"GET"_s, u"/owner/reports/attendance/export"_s).first()[u"query"].toObject();
        QCOMPARE(exportQuery[u"start_date"].toString(), QDate::currentDate().toString(u"yyyy-MM-01"_s));
        QCOMPARE(exportQuery[u"format"].toString(), u"csv"_s);

        // The employees' sheet offers the two spreadsheet formats only.
        owner_report_export::pickExportFormat(again.home, u"employees"_s);
        QTRY_COMPARE(again.nav->currentPage()->objectName(), u"ExportFormatSheet"_s);
        QCOMPARE(again.nav->currentPage()->findChildren<SheetListRow *>().size(), 2);
        saveOwnerHomeShot(again.nav.get(), u"export_formats_employees"_s);
        qobject_cast<BottomSheet *>(again.nav->currentPage())->finish();

        // The share sheet itself, as it shows the written file.
        auto *dialog = new ShareDialog(shared);
        BottomSheet::open(again.home, dialog, u"/share"_s);
        QTRY_COMPARE(again.nav->currentPage(), dialog);
        QCOMPARE(dialog->findChildren<SheetListRow *>().size(), 3);
        saveOwnerHomeShot(again.nav.get(), u"share_dialog"_s);
        dialog->finish();
        close(again);

        // Put the seed's layout back for the tests that follow.
        backend->reset();
        QVERIFY(runTask(auth->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
    }

    // Against a scripted server: the export replies and the key-figure race.
    // What comes after the column is on screen changes only its own part:
    // the figures fill their row, and the person's other roles arriving
    // (their card follows by itself) leave the column as it is.
    void lateRepliesKeepTheColumn()
    {
        Shown s = show(460);
        OwnerDashboardTab *dash = s.home->dashboard();
        auto *scroll = dash->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s);
        QTRY_VERIFY_WITH_TIMEOUT(s.home->firstDataShown() && dash->kpis().has_value(), 10000);
        QTRY_COMPARE(dash->findChildren<KpiCard *>().size(), 5);
        const auto settled = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        settled();
        const QPointer<QWidget> column = scroll->widget();
        QCOMPARE(column->objectName(), u"OwnerDashboardPage"_s);
        const QPointer<KpiCardsRow> row = dash->findChild<KpiCardsRow *>();

        QVERIFY(runTask(dash->loadKpis(*auth->token())).ok());
        QVERIFY(runTask(auth->reloadLinkedRoles()).ok());
        settled();
        QCOMPARE(scroll->widget(), column.data());
        QVERIFY(!row); // the row itself is made again with the new figures
        QCOMPARE(dash->findChildren<KpiCard *>().size(), 5);
        QVERIFY(dash->findChild<KpiCardsRow *>()->isVisible());
        close(s);
    }

    void exportReplies()
    {
        RecordingServer server;
        // The home's update strip asks on its own; these replies are the export's.
        server.setApart(u"/app/version"_s, CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // So are the home tiles' snapshot and day.
        server.setApart(u"/owner/widget/snapshot"_s, CannedReply::json(200, QJsonObject{}));
        server.setApart(u"/schedule/daily"_s, CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        FakeClock clock;
        clock.setNow(QDateTime(QDate(2027, 3, 31), QTime(10, 0)));
        Clock::setInstance(&clock);
        prefs->setValue(PushPermissionDialog::kSnoozeKey, clock.nowMs());
        ApiCore::setSiteUrl(server.siteUrl());
        OwnerProvider owner;
        owner.setToken(u"tok"_s);
        Navigator nav;
        auto *home = new OwnerHomeScreen(nullptr, &owner);
        nav.push(home, {u"home"_s});
        bridge.clear();
        shares.clear();

        // No file name and three ASCII letters: "report.txt" of exactly those bytes.
        server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"export_csv"_s, u"abc"_s}}));
        QVERIFY(runTask(owner_report_export::exportReport(home, u"attendance"_s, u"csv"_s)).ok());
        QCOMPARE(server.last().queryValue(u"start_date"_s), u"2027-03-01"_s);
        QCOMPARE(server.last().queryValue(u"end_date"_s), u"2027-03-31"_s);
        QCOMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().fileName, u"report.txt"_s);
        QCOMPARE(shares.payloads.first().mimeType, u"text/csv; charset=utf-8"_s);
        QCOMPARE(shares.bytes.first(), QByteArray("abc"));
        QCOMPARE(QFileInfo(shares.payloads.first().filePath).dir().path(), privateExportFolder());
        QCOMPARE(bridge.snacks, QStringList{u"מכין את הדוח…"_s});
        QCOMPARE(bridge.removed, 1);

        // Refused, failed and empty replies each end in their text.
        const struct {
            CannedReply reply;
            QString snack;
        } cases[] = {
            {CannedReply::json(200, QJsonObject{{u"success"_s, false}}), u"הדוח לא נוצר. נסה שוב."_s},
            {CannedReply::json(200, QJsonObject{{u"success"_s, true}}), u"הקובץ ריק או לא נתמך"_s},
            {CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"חודש לא תקין"_s}}),
             u"שגיאה בייצוא הדוח: "_s},
        };
        for (const auto &c : cases) {
            bridge.clear();
            server.enqueue(c.reply);
            QVERIFY(runTask(owner_report_export::exportReport(home, u"employees"_s, u"xlsx"_s)).ok());
            QCOMPARE(server.last().queryValue(u"month"_s), u"3"_s);
            QCOMPARE(server.last().queryValue(u"year"_s), u"2027"_s);
            QCOMPARE(bridge.snacks.size(), 2);
            QVERIFY2(bridge.snacks.last().startsWith(c.snack), qPrintable(bridge.snacks.last()));
            QCOMPARE(bridge.removed, 1);
        }
        QCOMPARE(shares.payloads.size(), 1);

        // Two quick taps on the chip: the month's late reply is dropped.
        AuthProvider signedIn;
        QTRY_VERIFY(!signedIn.isLoading());
        AuthProvider::Identity id;
        id.userType = UserType::owner;
        id.token = u"tok"_s;
        signedIn.setIdentity(id);
        auto *withAuth = new OwnerHomeScreen(&signedIn, &owner);
        nav.push(withAuth, {u"home2"_s});
        OwnerDashboardTab *dash = withAuth->dashboard();
        // The smart alerts card asks for its rows once the event loop turns;
        // let it, so that the replies queued below go to the key figures.
        QTRY_VERIFY(server.countFor(u"/owner/smart-alerts"_s) >= 1);
        server.clearRequests();
        server.enqueue(
            CannedReply::json(200, QJsonObject{{u"kpis"_s, QJsonObject{{u"occupancy_pct"_s, 11}}}}).delayed(400));
        server.enqueue(CannedReply::json(200, QJsonObject{{u"kpis"_s, QJsonObject{{u"occupancy_pct"_s, 22}}}}));
        dash->cycleKpiPeriod();
        QTRY_COMPARE(server.count(), 1);
        dash->cycleKpiPeriod();
        QTRY_COMPARE(server.count(), 2);
        QCOMPARE(server.at(0).queryValue(u"period"_s), u"month"_s);
        QCOMPARE(server.at(1).queryValue(u"period"_s), u"year"_s);
        QTRY_VERIFY(dash->kpis().has_value());
        QTest::qWait(600);
        QCOMPARE(dash->kpis()->value(u"occupancy_pct"_s).toInt(), 22);

        // Saving without a layout writes the two surfaces from scratch.
        server.clearRequests();
        server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"effective"_s, QJsonObject()}}));
        server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        bridge.clear();
        dash->enterEditMode();
        QVERIFY(runTask(dash->saveEditMode()).ok());
        const QJsonObject sent = server.at(0).json.toObject();
        QCOMPARE(server.at(0).verb, QByteArray("PUT"));
        QCOMPARE(sent.value(u"layout_version"_s).toInt(), 2);
        QVERIFY(!sent.contains(u"meta"_s));
        QVERIFY(!sent[u"surfaces"].toObject().contains(u"owner_drawer"_s));
        QCOMPARE(sent[u"surfaces"][u"owner_bottom_nav_strip"][u"nodes"].toArray().size(), 6);
        QCOMPARE(sent[u"surfaces"][u"owner_global_module_grid"][u"nodes"].toArray().size(), 7);
        QCOMPARE(bridge.snacks, QStringList{u"הסדר נשמר בהצלחה"_s});
        QVERIFY(!dash->isEditMode());

        Clock::setInstance(nullptr);
        ApiCore::setSiteUrl(backend->siteUrl());
    }

    // Tiles and quick actions move the home between its tabs.
    void tilesLeadToTheirTabs()
    {
        OwnerProvider owner;
        Navigator nav;
        auto *home = new OwnerHomeScreen(nullptr, &owner);
        nav.push(home, {u"home"_s});
        const auto tap = [&](const QString &tileId) {
            for (QWidget *tile : home->dashboard()->findChildren<QWidget *>(u"DashTile"_s))
                if (tile->property("tileId") == tileId)
                    QTest::mouseClick(tile, Qt::LeftButton);
        };
        home->showAttendanceTab(1);
        home->selectModuleTab(u"attendance_today"_s);
        tap(u"dash_tile_sick"_s);
        QCOMPARE(home->currentTabId(), u"attendance_detail"_s);
        QCOMPARE(home->attendancePage(), 0);
        QCOMPARE(home->attendanceFilter().value_or(QString()), u"sick"_s);
        home->selectModuleTab(u"attendance_today"_s);
        tap(u"dash_tile_employees"_s);
        QCOMPARE(home->attendancePage(), 1);
        home->selectModuleTab(u"attendance_today"_s);
        home->dashboard()->findChild<QToolButton *>(u"QuickAction_child_journal"_s)->click();
        QCOMPARE(home->currentTabId(), u"children"_s);
        QCOMPARE(home->childrenTabSegment(), 1);
        // Without a record the box of items that need attention stays away.
        QVERIFY(!home->dashboard()->findChild<QWidget *>(u"DashboardPendingItems"_s));
    }

    // "הוסף עובד" and "הוסף ילד" open the empty staff and child forms, as
    // the tabs' "חדש" does.
    void quickActionsOpenTheForms()
    {
        Shown s = show(460);
        QCOMPARE(s.home->currentTabId(), u"attendance_today"_s);
        s.home->dashboard()->findChild<QToolButton *>(u"QuickAction_add_child"_s)->click();
        QTRY_VERIFY(qobject_cast<ChildFormScreen *>(s.nav->currentPage()));
        QVERIFY(!qobject_cast<ChildFormScreen *>(s.nav->currentPage())->isEdit());
        saveOwnerHomeShot(s.nav.get(), u"quick_action_add_child"_s);
        s.nav->pop();
        QTRY_COMPARE(s.nav->currentPage(), s.home);
        QToolButton *addEmployee = nullptr;
        QTRY_VERIFY((addEmployee = s.home->dashboard()->findChild<QToolButton *>(u"QuickAction_add_employee"_s)));
        addEmployee->click();
        QTRY_VERIFY(qobject_cast<EmployeeFormScreen *>(s.nav->currentPage()));
        QVERIFY(!qobject_cast<EmployeeFormScreen *>(s.nav->currentPage())->isEdit());
        s.nav->pop();
        QTRY_COMPARE(s.nav->currentPage(), s.home);
        close(s);
    }

    // The greeting follows the clock at each build.
    void greetingByTheHour()
    {
        FakeClock clock;
        Clock::setInstance(&clock);
        OwnerDashboardTab dash(nullptr);
        for (const auto &[time, text] :
             {std::pair{QTime(11, 59), u"בוקר טוב!"_s}, std::pair{QTime(16, 59), u"צהריים טובים!"_s},
              std::pair{QTime(17, 0), u"ערב טוב!"_s}}) {
            clock.setNow(QDateTime(QDate(2026, 12, 15), time));
            dash.rebuild();
            QCOMPARE(greetingText(&dash), text);
        }
        Clock::setInstance(nullptr);
    }
};

NUVELA_TEST_MAIN(TstOwnerDashboard)
#include "tst_owner_dashboard.moc"
