// Cloud storage and the start-up wizard end to end, the whole root against
// the local backend: the second daycare's owner, who has no storage, meets
// the prompt after sign-in, links Google Drive through the backend's consent
// page and goes on, walks two wizard steps and ends the wizard, and goes
// straight home at the next sign-in; the seed owner opens the integrations
// from the drawer and the cloud storage screen from there; a staff member
// links a storage of her own from the drawer's "אחסון ענן" with the code the
// page shows; a parent sees his own.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/cloud_provider.h"
#include "screens/auth_wrapper.h"
#include "screens/common/cloud/cloud_parts.h"
#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/integrations/integrations_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/app_program.h"
#include "support/fake_url_launcher.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Runs the storage prompt, the wizard and the cloud screens in one app against one backend, with a
// fake launcher in place of the browser. Linking goes round through the test: the app opens an
// address, the launcher records it, approveInTheBrowser() replays its path to the backend, and the
// app then either asks for the result or is given the code from the page. Each slot signs in as
// another user and ends signed out, so the next one starts at the login.
class TstCloudFlow : public QObject, AppProgram {
    Q_OBJECT

    std::unique_ptr<FakeUrlLauncher> launcher;

    template <typename T>
    T *top()
    {
        // Waits up to ten seconds and gives null when no such page comes, so callers check the
        // pointer and the wait's own result is dropped.
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    template <typename T>
    T *popup(const QString &name)
    {
        // Being found by name is not enough: the widget may exist before it is shown, so the wait
        // goes on until it is visible as well.
        T *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = app->findChild<T *>(name)) && found->isVisible(); }, 10000);
        return found;
    }
    void shoot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            app->resize(width, 860);
            QTest::qWait(400);
            saveShot(app.get(), u"cloud_flow_"_s + name + u'_' + QString::number(width));
        }
        // Back to one common size, so that the steps after a picture don't depend on whether it
        // was taken.
        app->resize(1100, 800);
        QTest::qWait(100);
    }
    bool signInOnly(const QString &phone, const QString &role)
    {
        // The code is only verified when asking for it succeeded. Nothing here waits for a home
        // page, as this owner is first led to the prompt.
        return runTask(auth()->requestOtp(phone, role)).ok()
            && runTask(auth()->verifyOtp(u"123456"_s, phone, role)).ok();
    }
    // Passes the push and lock offers until the router shows `view`.
    bool reach(View view, int timeoutMs = 15000)
    {
        // The lambda runs again and again while events are handled in between, so an offer that
        // appears at any moment before the timeout is clicked away and the view is looked at once
        // more.
        return QTest::qWaitFor(
            [&] {
                if (auto *prompt = qobject_cast<PushPermissionDialog *>(navigator()->currentPage()))
                    prompt->snoozeButton()->click();
                else if (auto *offer = qobject_cast<AppLockSetupScreen *>(navigator()->currentPage());
                         offer && offer->skipButton())
                    offer->skipButton()->click();
                return router()->view() == view;
            },
            timeoutMs);
    }
    // The consent page as a browser shows and approves it; the page after.
    QString approveInTheBrowser()
    {
        // An empty text stands for failure here and below, so a caller that looks for words in the
        // page fails as well.
        if (launcher->opened.isEmpty())
            return {};
        // The last address opened is the one of the link just begun. Only its path is used, first
        // to show the page and then to approve it.
        const QString path = launcher->opened.last().path();
        if (backend->send("GET", path).status != 200)
            return {};
        return QString::fromUtf8(backend->send("POST", path).body);
    }
    static QString shownValue(const QString &page, const QString &id)
    {
        // For the id "code" and a page with id="code">AB12</b> the text searched is id="code">;
        // the value starts right behind it and runs to the next "<", giving AB12.
        const QString open = u"id=\""_s + id + u"\">"_s;
        const qsizetype start = page.indexOf(open) + open.size();
        // Without the id indexOf() gives -1 and the answer is an empty string; the start computed
        // above is then not used.
        return page.indexOf(open) < 0 ? QString() : page.mid(start, page.indexOf(u'<', start) - start);
    }
    void signOut()
    {
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), View::login, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram());
        launcher = std::make_unique<FakeUrlLauncher>();
    }
    void cleanupTestCase()
    {
        stopProgram();
        // The launcher outlives the program, which may open addresses until it has stopped.
        launcher.reset();
    }

    void northOwnerConnectsAndWalksTheWizard()
    {
        QVERIFY(signInOnly(u"0505678901"_s, u"owner"_s));
        // An owner without storage is held at this view before the wizard and the home.
        QVERIFY(reach(View::cloudPrompt));
        // The prompt is the router's own page, not one pushed on the navigator.
        auto *prompt = qobject_cast<CloudConnectScreen *>(router()->currentPage());
        QVERIFY(prompt);
        QTRY_VERIFY(prompt->connectButton(u"google_drive"_s)->isVisible());
        QVERIFY(prompt->continueButton()->isDisabledFlag());
        shoot(u"1_prompt"_s);

        prompt->connectButton(u"google_drive"_s)->click();
        auto *confirm = popup<DismissibleModalCard>(u"CloudConnectConfirm"_s);
        QVERIFY(confirm);
        // Approved before "done" is pressed, so the connection already exists on the backend when
        // the app goes on from the card.
        QVERIFY(approveInTheBrowser().contains(u"הגישה אושרה"_s));
        confirm->findChild<QPushButton *>(u"CloudConnectConfirmDone"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->connectButton(u"google_drive"_s)->isVisible(), 10000);
        QVERIFY(prompt->moreNote()->isVisible());
        // A linked storage alone doesn't open the way on; the box has to be ticked too.
        QVERIFY(prompt->continueButton()->isDisabledFlag());
        prompt->acknowledgeBox()->setChecked(true);
        QVERIFY(!prompt->continueButton()->isDisabledFlag());
        shoot(u"2_prompt_connected"_s);
        prompt->continueButton()->click();

        QVERIFY(reach(View::ownerWizard));
        auto *wizard = qobject_cast<OwnerSettingsScreen *>(router()->currentPage());
        QVERIFY(wizard && wizard->wizardMode());
        QTRY_VERIFY_WITH_TIMEOUT(wizard->wizardSection().has_value(), 10000);
        // Starts with the section shown first and gains one after each of the two steps, hence
        // three below.
        QStringList visited{*wizard->wizardSection()};
        for (int i = 0; i < 2; ++i) {
            SettingsSectionCard *card = wizard->keyFor(*wizard->wizardSection());
            QVERIFY(card);
            // The card is opened first, as its step button belongs to the opened content.
            card->setExpanded(true);
            card->findChild<QPushButton *>(u"WizardStepDone"_s)->click();
            // The wizard still has a section after each step, so it is left early with "later" and
            // not by finishing it.
            QVERIFY(wizard->wizardSection());
            visited.append(*wizard->wizardSection());
        }
        QCOMPARE(visited.size(), 3);
        // The number is also the end of the preference's name checked below; a new wizard version
        // changes both.
        QCOMPARE(wizard->wizardVersion(), 2);
        QTest::qWait(600);
        shoot(u"3_wizard_step"_s);
        wizard->laterButton()->click();
        QVERIFY(reach(View::home));
        // This stored flag is what is to keep the wizard away at the next sign-in.
        QVERIFY(prefs->flag(u"nuvela_owner_wizard_dismissed_2"_s));
        signOut();

        // Next time: straight home.
        QVERIFY(signInOnly(u"0505678901"_s, u"owner"_s));
        // reach() would not tell whether another view came on the way. This flag stays set once a
        // poll has seen the prompt or the wizard, even when the home follows.
        bool detour = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                detour = detour || router()->view() == View::cloudPrompt || router()->view() == View::ownerWizard;
                if (auto *offer = qobject_cast<AppLockSetupScreen *>(navigator()->currentPage());
                    offer && offer->skipButton())
                    offer->skipButton()->click();
                if (auto *push = qobject_cast<PushPermissionDialog *>(navigator()->currentPage()))
                    push->snoozeButton()->click();
                // Both have to hold: the router's view is the home, and the page in it is already
                // the owner's.
                return router()->view() == View::home && qobject_cast<OwnerHomeScreen *>(router()->currentPage());
            },
            15000));
        QVERIFY(!detour);
        signOut();
    }

    void seedOwnerOpensTheIntegrations()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        OwnerDrawerItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = home->drawer()->itemLabelled(u"🔗 חיבורים ואינטגרציות"_s)), 10000);
        entry->click();
        auto *screen = top<IntegrationsScreen>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        // A card without this property reads as false, so a missing one fails here too.
        QVERIFY(screen->card(u"Google Drive"_s)->property("connected").toBool());
        QVERIFY(screen->card(u"Gmail"_s)->property("connected").toBool());
        shoot(u"4_integrations"_s);
        screen->findChild<QPushButton *>(u"IntegrationsManageCloud"_s)->click();
        auto *cloud = top<CloudSettingsScreen>();
        QVERIFY(cloud);
        QTRY_COMPARE_WITH_TIMEOUT(cloud->connectionCards().size(), 1, 10000);
        shoot(u"5_cloud_settings"_s);
        // The pages opened over the home are closed before the session ends.
        navigator()->popUntilFirst();
        signOut();
    }

    void staffMemberLinksHerOwnStorage()
    {
        auto *home = signIn<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_cloud_storage"_s)), 10000);
        entry->click();
        auto *screen = top<CloudSettingsScreen>();
        QVERIFY(screen);
        // She starts with no connection, so the single card counted later is the one linked here.
        QTRY_VERIFY_WITH_TIMEOUT(screen->emptyState()->isVisible(), 10000);
        shoot(u"6_staff_cloud_empty"_s);
        screen->addButton()->click();
        auto *sheet = popup<BottomSheet>(u"CloudAddSheet"_s);
        QVERIFY(sheet);
        // The second row of the sheet is Dropbox, as the provider key below confirms; a change in
        // the rows' order breaks this step.
        sheet->findChildren<QPushButton *>(u"CloudAddRow"_s).at(1)->click();
        auto *dialog = popup<DismissibleModalCard>(u"CloudCodeDialog"_s);
        QVERIFY(dialog);
        // Here the approval alone doesn't finish the link: the page returned shows a code and a
        // state, and both are carried by hand into the dialog.
        const QString page = approveInTheBrowser();
        const QString code = shownValue(page, u"code"_s);
        QVERIFY(!code.isEmpty());
        dialog->findChild<QLineEdit *>(u"CloudCodeField"_s)->setText(code);
        dialog->findChild<QLineEdit *>(u"CloudStateField"_s)->setText(shownValue(page, u"state"_s));
        dialog->findChild<QPushButton *>(u"CloudCodeOk"_s)->click();
        QVERIFY(sawSnack(u"הענן חובר בהצלחה!"_s));
        QTRY_COMPARE_WITH_TIMEOUT(screen->connectionCards().size(), 1, 10000);
        QCOMPARE(screen->connectionCards().first()->property("providerKey").toString(), u"dropbox"_s);
        navigator()->popUntilFirst();
        signOut();
    }

    void parentSeesHisOwn()
    {
        auto *home = signIn<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(home);
        home->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = test::reached<QPushButton>(home->drawerWidget(), u"par_drawer_cloud_storage"_s)), 10000);
        entry->click();
        auto *screen = top<CloudSettingsScreen>();
        QVERIFY(screen);
        // He links nothing in this slot; the connection is there when he signs in.
        QTRY_COMPARE_WITH_TIMEOUT(screen->connectionCards().size(), 1, 10000);
        QCOMPARE(screen->connectionCards().first()->property("providerKey").toString(), u"dropbox"_s);
        shoot(u"7_parent_cloud"_s);
        navigator()->popUntilFirst();
        signOut();
    }
};

NUVELA_TEST_MAIN(TstCloudFlow)
#include "tst_cloud_flow.moc"
