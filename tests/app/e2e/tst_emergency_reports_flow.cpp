// The emergency and safety reports end to end, the whole root against the
// local backend: the demo owner opens "דיווחי חירום ובטיחות" from the
// drawer, settles on the accident tab with the insurance agency's forms,
// sends a report about two children and finds it first among the past
// reports, fetches the emergency dossier and opens the report screen again
// from the link nuvela://incident/new; the north daycare's owner, whose
// daycare has no insurance preset, finds the notice in place of the forms.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/auth_wrapper.h"
#include "screens/deep_link_navigation.h"
#include "screens/link_pages.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/safety/emergency_report_screen.h"
#include "services/shell/deep_link_service.h"
#include "widgets/frame/navigator.h"

#include "support/app_program.h"
#include "support/fake_url_launcher.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstEmergencyReportsFlow : public QObject, AppProgram {
    Q_OBJECT

    std::unique_ptr<FakeUrlLauncher> launcher;

    void shoot(const QString &name)
    {
        QTest::qWait(200);
        saveShot(app.get(), u"emergency_reports_e2e_"_s + name);
    }
    void signOut()
    {
        while (navigator()->depth() > 1)
            navigator()->pop();
        runTask(auth()->logout());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }
    EmergencyReportScreen *fromTheDrawer(OwnerHomeScreen *home)
    {
        const QString label = u"⚠️ דיווחי חירום ובטיחות"_s;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(label), 10000); }();
        home->drawer()->itemLabelled(label)->click();
        EmergencyReportScreen *screen = nullptr;
        [&] {
            QTRY_VERIFY((screen = qobject_cast<EmergencyReportScreen *>(navigator()->currentPage())));
            QTRY_VERIFY_WITH_TIMEOUT(!screen->draft().loading, 10000);
        }();
        return screen;
    }
    // A tap on the tab itself, as a person settles on it.
    void tapTab(EmergencyReportScreen *screen, int tab)
    {
        QTabBar *tabs = screen->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QTRY_COMPARE(screen->currentTab(), tab);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        // The pages the links open, as the program registers them at start.
        registerLinkPages();
        launcher = std::make_unique<FakeUrlLauncher>();
        QVERIFY(startProgram(QSize(1400, 900)));
    }
    void cleanupTestCase()
    {
        stopProgram();
        launcher.reset();
    }

    void ownerReportsAndFetchesTheDossier()
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        EmergencyReportScreen *screen = fromTheDrawer(home);
        QVERIFY(screen);
        QCOMPARE(screen->subtypeBox()->currentText(), u"רפואי"_s);
        shoot(u"1_report_1400"_s);

        tapTab(screen, 2);
        QCOMPARE(screen->subtypeBox()->currentText(), u"נפילה / חבלה"_s);
        QTRY_VERIFY(screen->insuranceBlock()->isVisible());
        QCOMPARE(screen->insuranceButtons().size(), 3);
        QVERIFY(screen->insuranceButtons().constFirst()->isVisible());
        saveShotShowing(app.get(), screen->insuranceBlock(), u"emergency_reports_e2e_2_tab2_1400"_s);

        // Two children, a description, sent.
        const QList<QPushButton *> chips = screen->childChips();
        QVERIFY(chips.size() >= 2);
        chips.at(1)->click();
        chips.at(0)->click();
        // The chips are made anew by the reload after the send.
        const qint64 firstChosen = chips.at(1)->property("childId").toLongLong();
        const QString described = u"נפל מהנדנדה בחצר, מכה קלה במצח; קירור ומעקב"_s;
        screen->descriptionField()->setPlainText(described);
        screen->sendButton()->click();
        QVERIFY(sawSnack(u"הדיווח נשמר בהצלחה"_s));
        const QJsonObject sent =
            backend->requestsTo(u"POST"_s, u"/owner/work-log"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(sent.value(u"child_id"_s).toInteger(), firstChosen);
        QCOMPARE(sent.value(u"title"_s).toString(), u"דוח תאונה — נפילה / חבלה"_s);
        QTRY_VERIFY(!screen->draft().loading && !screen->draft().submitting);
        QWidget *newest = screen->pastReportCards().constFirst();
        QCOMPARE(newest->findChild<QLabel *>(u"EmergencyPastHeading"_s)->text().left(10),
                 QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        QCOMPARE(newest->findChild<QLabel *>(u"EmergencyPastBody"_s)->text(),
                 sent.value(u"content"_s).toString().size() > 120
                     ? sent.value(u"content"_s).toString().left(120) + u"…"_s
                     : sent.value(u"content"_s).toString());
        saveShotShowing(app.get(), newest, u"emergency_reports_e2e_3_sent_1400"_s);

        // The narrow window.
        app->resize(500, 900);
        QTest::qWait(200);
        shoot(u"4_tab2_500"_s);
        tapTab(screen, 0);
        shoot(u"5_report_500"_s);
        app->resize(1400, 900);

        // The dossier opens outside the program, at an address that needs no session.
        screen->dossierButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(launcher->opened.size(), 1, 15000);
        const QUrl dossier = launcher->opened.constFirst();
        QVERIFY2(dossier.path().contains(u"/emergency-dossier/"_s), qPrintable(dossier.toString()));
        QVERIFY(backend->sendRaw("GET", dossier.path(), {}).body.startsWith("%PDF-"));
        QTRY_VERIFY(screen->dossierButton()->isEnabled());

        // The link opens the report screen again.
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        const std::optional<DeepLinkResult> link = DeepLinkService::parse(u"nuvela://incident/new"_s);
        QVERIFY(link);
        QCOMPARE(link->kind, u"owner_incident_new"_s);
        DeepLinkNavigation::navigate(navigator(), *link);
        EmergencyReportScreen *linked = nullptr;
        QTRY_VERIFY((linked = qobject_cast<EmergencyReportScreen *>(navigator()->currentPage())));
        QTRY_VERIFY_WITH_TIMEOUT(!linked->draft().loading, 10000);
        QCOMPARE(linked->pastReportCards().size(), 5);
        signOut();
    }

    void northOwnerHasNoInsuranceForms()
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        EmergencyReportScreen *screen = fromTheDrawer(home);
        QVERIFY(screen);
        tapTab(screen, 2);
        QTRY_VERIFY(screen->insuranceNotice()->isVisible());
        for (QPushButton *button : screen->insuranceButtons())
            QVERIFY(!button->isVisible());
        saveShotShowing(app.get(), screen->insuranceNotice(), u"emergency_reports_e2e_6_north_tab2"_s);
        signOut();
    }
};

NUVELA_TEST_MAIN(TstEmergencyReportsFlow)
#include "tst_emergency_reports_flow.moc"
