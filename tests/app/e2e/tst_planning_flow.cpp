// The annual work plan and the weekly menu end to end: the role router
// against the local backend. The demo owner opens "📘 תכנית עבודה שנתית"
// from the drawer, creates a plan from a template, edits its title and a
// cell, publishes it and exports it through the share dialog; opens
// "🍽️ תפריט מזון", applies a recommended week, edits today's lunch and lets
// it save itself, and sends the week to the parents. Both screens, opened
// again, show the changes, and a parent reads the new lunch on the home
// tab's menu card.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/planning/annual_work_plan_screen.h"
#include "screens/owner/planning/menu_presets_sheet.h"
#include "screens/owner/planning/menu_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_menu_card.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include "support/recording_share_sink.h"
#include "support/router_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Runs the owner's side and then the parent's through one router and one local backend, started
// once for the class. Qt Test calls the slots in the order they are declared, and the second needs
// the lunch that the first stored, so the order matters. In the owner's slot openFromDrawer moves
// between the screens, signal spies and loading flags tell when a backend step is over, and the id
// of the created plan ties the later steps together. The slot ends signed out, as the next begins
// with its own sign-in.
class TstPlanningFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Does nothing unless the directory variable is set. The width ends the file name, so 1_plan
    // gives planning_flow_1_plan_500 and planning_flow_1_plan_1400. The size found on entry is put
    // back, so the steps that follow run at the same window size with or without the shots.
    void shoot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QWidget *root = window->root.get();
        const QSize narrow = root->size();
        for (const int width : {500, 1400}) {
            root->resize(width, 900);
            QTest::qWait(200);
            saveShot(root, u"planning_flow_%1_%2"_s.arg(name).arg(width));
        }
        root->resize(narrow);
        QTest::qWait(50);
    }
    // Returns to the home page first, so a screen left by an earlier step is popped and the caller
    // works on one opened afresh. The entry is looked up repeatedly, since it may not be in the
    // drawer at once.
    template <typename Screen>
    Screen *openFromDrawer(OwnerHomeScreen *home, const QString &label)
    {
        navigator->popUntilFirst();
        home->openDrawer();
        OwnerDrawerItem *item = nullptr;
        // On failure a QTRY macro leaves its function with a bare return, which a function
        // returning a pointer can't have. The lambda, called on the spot, gives the macro a void
        // function.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((item = home->drawer()->itemLabelled(label)), 10000); }();
        item->click();
        Screen *screen = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((screen = top<Screen>()), 10000); }();
        return screen;
    }
    static QString today() { return Clock::instance().now().date().toString(u"yyyy-MM-dd"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void theOwnerPlansAndFeeds()
    {
        RecordingShareSink shares;
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY(!home->drawer()->showsFixedList());

        // The plan: create from a template, edit, publish, export.
        auto *plans = openFromDrawer<AnnualWorkPlanScreen>(home, u"📘 תכנית עבודה שנתית"_s);
        // Both loads must be over, and a plan selected, before the list is counted. Starting from
        // 2 plans, the one created below makes the 3 expected when the screen is opened again.
        QTRY_VERIFY_WITH_TIMEOUT(!plans->isLoadingList() && !plans->isLoadingPlan() && plans->selectedPlanId(), 10000);
        QCOMPARE(plans->plans().size(), 2);
        shoot(u"1_plan"_s);
        // One spy serves the whole plan part, so its count adds up: 1 after the creation, 2 after
        // publishing, 3 after the export. It exists before createPlan so that the first signal is
        // counted.
        QSignalSpy ended(plans, &AnnualWorkPlanScreen::actionEnded);
        plans->createPlan();
        DismissibleModalCard *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<DismissibleModalCard>(u"AnnualPlanCreateDialog"_s)));
        dialog->findChild<QLineEdit *>(u"AnnualPlanCreateTitle"_s)->setText(u"תכנית הבדיקה"_s);
        QVERIFY(!dialog->findChild<QComboBox *>(u"AnnualPlanCreateTemplate"_s)->currentData().toString().isEmpty());
        dialog->findChild<QPushButton *>(u"AnnualPlanCreateOk"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QTRY_VERIFY(!plans->isLoadingPlan() && !plans->isLoadingList());
        QCOMPARE(plans->titleField()->text(), u"תכנית הבדיקה"_s);
        const qint64 created = *plans->selectedPlanId();
        plans->titleField()->setText(u"תכנית הבדיקה — מפורסמת"_s);
        plans->addRow();
        QPlainTextEdit *cell = nullptr;
        // The loop has no break, so the last visible cell in the order of findChildren is the one
        // edited. Its text is the marker looked for in the exported file.
        for (QPlainTextEdit *field : plans->findChildren<QPlainTextEdit *>(u"AnnualPlanCell"_s))
            if (field->isVisible())
                cell = field;
        QVERIFY(cell);
        cell->setPlainText(u"טיול לגן החיות"_s);
        shoot(u"2_plan_edited"_s);
        plans->publish();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
        QVERIFY(bridge->snacks.contains(u"פורסם"_s));
        QTRY_VERIFY(!plans->isLoadingPlan() && !plans->isLoadingList());
        // No separate save is called. With the plan loaded again by its id before the export, the
        // text found in the file has been through the publish and not only through the editor.
        plans->loadPlan(created);
        QTRY_VERIFY(!plans->isLoadingPlan());
        plans->handleExportImport(u"export_json"_s);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 3, 10000);
        QCOMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().fileName, u"annual-work-plan-%1.json"_s.arg(created));
        QFile exported(shares.payloads.first().filePath);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(exported.readAll()).contains(u"טיול לגן החיות"_s));

        // The menu: a recommended week, today's lunch, the parents.
        auto *menu = openFromDrawer<MenuScreen>(home, u"🍽️ תפריט מזון"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isLoading(), 10000);
        shoot(u"3_menu"_s);
        // This signal marks the end of the copy, while saveEnded further down marks the save. In
        // between hasChanges must hold: the copied week is on the screen but not yet stored.
        QSignalSpy menuEnded(menu, &MenuScreen::actionEnded);
        menu->showPresetsSheet();
        MenuPresetsSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = shown<MenuPresetsSheet>()));
        sheet->chooseVariant(u"vegetarian"_s);
        sheet->chooseWeek(2);
        shoot(u"4_presets"_s);
        sheet->copyButton()->click();
        QTRY_COMPARE(menuEnded.count(), 1);
        QVERIFY(menu->hasChanges());
        QSignalSpy saved(menu, &MenuScreen::saveEnded);
        menu->editCell(today(), u"lunch"_s);
        DismissibleModalCard *cellDialog = nullptr;
        QTRY_VERIFY((cellDialog = shown<DismissibleModalCard>(u"MenuCellDialog"_s)));
        cellDialog->findChild<QPlainTextEdit *>(u"MenuCellField"_s)->setPlainText(u"פשטידת בטטה ואורז"_s);
        cellDialog->findChild<QPushButton *>(u"MenuCellSave"_s)->click();
        // Checked right after the click, because it holds only until the automatic save has run.
        // The long limit on the next wait covers the delay before that save as well as the
        // request.
        QVERIFY(menu->isAutosavePending());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 15000);
        QTRY_VERIFY(!menu->isLoading());
        QVERIFY(!menu->hasChanges());
        QCOMPARE(menu->cellContent(today(), u"lunch"_s), u"פשטידת בטטה ואורז"_s);
        shoot(u"5_menu_saved"_s);
        menu->sendToParents();
        QTRY_VERIFY(shown<ConfirmDialog>());
        shown<ConfirmDialog>()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"התפריט נשלח להורים"_s), 10000);

        // Opened again, both keep the changes.
        plans = openFromDrawer<AnnualWorkPlanScreen>(home, u"📘 תכנית עבודה שנתית"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!plans->isLoadingList() && !plans->isLoadingPlan(), 10000);
        QCOMPARE(plans->plans().size(), 3);
        // The plan is asked for by its id, so the check doesn't depend on which plan the screen
        // selects by itself.
        plans->loadPlan(created);
        QTRY_VERIFY(!plans->isLoadingPlan());
        QCOMPARE(plans->titleField()->text(), u"תכנית הבדיקה — מפורסמת"_s);
        QVERIFY(plans->picker()->currentText().contains(u"published"_s));
        menu = openFromDrawer<MenuScreen>(home, u"🍽️ תפריט מזון"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isLoading(), 10000);
        QCOMPARE(menu->cellContent(today(), u"lunch"_s), u"פשטידת בטטה ואורז"_s);
        navigator->popUntilFirst();
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    void theParentReadsTheNewLunch()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(home);
        ParentMenuCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = home->findChild<ParentMenuCard *>()) && !card->isLoading(), 15000);
        bool found = false;
        for (const auto &row : card->rows())
            found = found || row.description == u"פשטידת בטטה ואורז"_s;
        QVERIFY(found);
        // Scrolls each scroll area around the card, nested ones included, until the card is in
        // view. This serves only the shot, as the lunch has been checked by now.
        for (QWidget *at = card->parentWidget(); at; at = at->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(at))
                area->ensureWidgetVisible(card, 0, 0);
        shoot(u"6_parent_menu"_s);
    }
};

NUVELA_TEST_MAIN(TstPlanningFlow)

#include "tst_planning_flow.moc"
