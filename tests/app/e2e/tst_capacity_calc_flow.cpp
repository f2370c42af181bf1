// The capacity calculator end to end: the role router against the local
// backend. The demo owner opens "🔢 מחשבון תקינה" from the drawer, loads
// the daycare's classes and staff, checks them and saves a scenario; after
// a restart of the program (the same preferences and keyring, a new root)
// she opens the calculator from the home's module and loads the scenario
// back. The single-room and shelter calculators run on the way.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/classes/capacity_calc_screen.h"
#include "screens/owner/classes/capacity_calc_sections.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Drives the calculator in a running router window through two slots that must run in their
// declared order, because the second reads what the first stored. The owner signs in once; the
// second slot builds the window again and gets home without a new sign-in. The first slot leaves a
// scenario in the preferences and its class count in savedClassrooms. Each step is judged by the
// screen's own model and texts, by the snack bars that bridge collects and, for the second load,
// by the backend's request log.
class TstCapacityCalcFlow : public QObject, public RouterProgram {
    Q_OBJECT

    // A new root over the same preferences, keyring and backend: what a
    // restart of the program keeps.

    OwnerHomeScreen *walkHome() { return nuvela::test::walkHome<OwnerHomeScreen>(navigator, router); }

    // Taken from the model when the scenario is saved, so the slot after the restart compares with
    // what was really stored and not with a fixed number.
    qsizetype savedClassrooms = 0;

    // The first exact match wins and nullptr means no such class. The result points into the list
    // of `model`, so it holds only while that list lives unchanged; callers check it before they
    // read from it.
    static const capacity::Classroom *classroomNamed(const capacity::CapacityModel &model, const QString &name)
    {
        for (const capacity::Classroom &room : model.classrooms) {
            if (room.name == name)
                return &room;
        }
        return nullptr;
    }

    // Asks the navigator anew at each call. The cast gives nullptr while another page is on top,
    // so waiting on this call is also waiting for the calculator to open.
    CapacityCalcScreen *calculator() const { return qobject_cast<CapacityCalcScreen *>(navigator->currentPage()); }

    static void scrollTo(CapacityCalcScreen *calc, QWidget *part)
    {
        // New sections reach their place over a few passes of the loop.
        QWidget *page = calc->scrollArea()->widget();
        QPoint at;
        // Goes on until two readings in a row agree, for at most 20 passes of 30 ms, about 600 ms.
        // A part still moving after that is scrolled to where it is then.
        for (int pass = 0; pass < 20 && at != part->mapTo(page, QPoint()); ++pass) {
            at = part->mapTo(page, QPoint());
            QTest::qWait(30);
        }
        calc->scrollArea()->ensureWidgetVisible(part, 0, 0);
    }

    void shoot(const QString &name)
    {
        QTest::qWait(50);
        saveShot(window->root.get(), u"capacity_flow_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend comes up before the router, whose sign-in and loading need it; its own error
        // text is printed if it fails.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerLoadsTheDaycareChecksAndSaves()
    {
        // The code is requested before it is verified, and both calls carry the same phone and
        // role.
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = walkHome();
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->itemLabelled(u"🔢 מחשבון תקינה"_s));
        home->drawer()->itemLabelled(u"🔢 מחשבון תקינה"_s)->click();
        QTRY_VERIFY(calculator());
        CapacityCalcScreen *calc = calculator();
        QCOMPARE(calc->appBar()->titleLabel()->text(), u"מחשבון תקינה"_s);

        // Drops the messages from the steps before, so the comparison below sees the whole list
        // and finds only the load's own.
        bridge->clear();
        // Made before the click, so even a load that ends at once is counted. The same spy counts
        // on to 2 for the second load.
        QSignalSpy ended(calc, &CapacityCalcScreen::daycareLoadEnded);
        calc->loadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 15000);
        // The snack bar counts what the daycare holds: its classes and staff.
        OwnerProvider *owner = scope->owner();
        // The number of classes has only a lower bound, so the expected message is built from the
        // live count, while the staff are fixed at five.
        QVERIFY(owner->classes().size() >= 2);
        QCOMPARE(owner->employees().size(), 5);
        const QString loaded = u"נטענו %1 כיתות ו-%2 עובדים"_s.arg(owner->classes().size()).arg(5);
        QCOMPARE(bridge->snacks, QStringList{loaded});
        const capacity::CapacityModel &model = calc->model();
        QCOMPARE(model.classrooms.size(), owner->classes().size());
        const capacity::Classroom *infants = classroomNamed(model, u"כיתת החצבים"_s);
        QVERIFY(infants);
        QCOMPARE(infants->ageGroup, capacity::kInfants);
        QCOMPARE(infants->children, 6);
        QCOMPARE(infants->roomSqm, 32.0);
        const capacity::Classroom *toddlers = classroomNamed(model, u"כיתת הכלניות"_s);
        QVERIFY(toddlers);
        QCOMPARE(toddlers->ageGroup, capacity::kToddlers);
        QCOMPARE(toddlers->children, 7);
        // English role keys beside Hebrew role texts ("סייעת", "מנהלת").
        QStringList roles;
        for (const capacity::StaffMember &member : model.staff)
            roles << member.role;
        // Compared in order, which also fixes who stands at index 2: the caregiver whose class is
        // checked next.
        QCOMPARE(roles, (QStringList{u"manager"_s, u"assistant"_s, u"caregiver"_s, u"manager"_s, u"caregiver"_s}));
        // With an optional on the expected side, a member without a class shows up as a mismatch.
        QCOMPARE(model.staff.at(2).assignedClassId, std::optional<qint64>(toddlers->id));
        QCOMPARE(calc->openTimeText(), u"07:30"_s);
        QCOMPARE(calc->closeTimeText(), u"16:30"_s);

        // Everything is held now: a second load asks the backend nothing.
        // (The home's own polls may still come in meanwhile.)
        const auto loads = [this](qsizetype from) {
            // Collects the logged paths from index `from` on that name one of the four lists. A
            // path with two of the words is added twice, which does not matter where the expected
            // list is empty.
            QStringList paths;
            const QJsonArray all = backend->requests();
            for (qsizetype i = from; i < all.size(); ++i) {
                const QString path = all.at(i).toObject().value(u"path"_s).toString();
                for (const QString &list : {u"classes"_s, u"children"_s, u"employees"_s, u"settings"_s})
                    if (path.contains(list))
                        paths << path;
            }
            return paths;
        };
        // The log still holds the first load's requests, so its length now marks where the second
        // load begins.
        const qsizetype before = backend->requests().size();
        bridge->clear();
        calc->loadButton()->click();
        // The log may be read only once the second load has ended; before that an empty list would
        // prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 15000);
        QCOMPARE(loads(before), QStringList());
        QCOMPARE(bridge->snacks, QStringList{loaded});

        calc->checkButton()->click();
        QCOMPARE(calc->bannerText(), u"לא עומד בתקנות — יש חריגות!"_s);
        // The toddlers lack a carer; the palms' registered children have none yet.
        QStringList issues;
        for (const auto &issue : calc->lastCheck().issues)
            issues << issue.message;
        // The whole list is compared, so an extra issue fails as surely as a missing one. For the
        // toddlers' 7 children two carers are required and one is assigned.
        QCOMPARE(issues,
                 (QStringList{u"כיתת הכלניות: חסר צוות! נדרשות 2, משובצות 1"_s,
                              u"כיתת הדקלים: חסר צוות! נדרשות 1, משובצות 0"_s}));
        scrollTo(calc, calc->resultsSection());
        shoot(u"1_results_500"_s);

        bridge->clear();
        calc->saveScenarioButton()->click();
        QTRY_VERIFY(navigator->findChild<QLineEdit *>(u"ScenarioNameField"_s));
        navigator->findChild<QLineEdit *>(u"ScenarioNameField"_s)->setText(u"מצב נוכחי"_s);
        shoot(u"2_save_dialog_500"_s);
        navigator->findChild<QPushButton *>(u"ScenarioNameSave"_s)->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"תרחיש \"מצב נוכחי\" נשמר"_s});
        savedClassrooms = calc->model().classrooms.size();

        // Setting the text is enough to recount: the result is read on the next line without
        // waiting, and an area of 56 gives 20 children.
        calc->singleClassCalculator()->areaField()->setText(u"56"_s);
        QCOMPARE(calc->singleClassCalculator()->resultLabel()->text(), u"מקסימום ילדים: 20"_s);
        calc->shelterCalculator()->areaField()->setText(u"3"_s);
        QCOMPARE(calc->shelterCalculator()->mixLabel()->text(), u"11 ילדים + 2 מבוגרים"_s);
        scrollTo(calc, calc->shelterCalculator());
        shoot(u"3_shelter_500"_s);
        window->root->resize(1400, 900);
        // The wider window lays the sections out again, so each one is scrolled to anew.
        scrollTo(calc, calc->resultsSection());
        shoot(u"4_results_1400"_s);
        scrollTo(calc, calc->shelterCalculator());
        shoot(u"5_shelter_1400"_s);
    }

    void theScenarioOutlivesARestart()
    {
        // Window, router and navigator are replaced here while the backend runs on. Home and
        // calculator are therefore looked up again below.
        stopRouter();
        startRouter(QSize(500, 900));
        OwnerHomeScreen *home = walkHome();
        QVERIFY2(home, "the stored session did not bring the owner home");
        home->handleOwnerModuleTap(u"capacity_calc"_s);
        QTRY_VERIFY(calculator());
        CapacityCalcScreen *calc = calculator();
        QCOMPARE(calc->scenarios().size(), 1);
        QVERIFY(calc->scenariosSection()->isVisibleTo(calc));
        QCOMPARE(calc->scenariosSection()->title(), u"תרחישים שמורים (1)"_s);
        calc->scenariosSection()->setExpanded(true);
        shoot(u"6_scenarios_500"_s);
        window->root->resize(1400, 900);
        shoot(u"6_scenarios_1400"_s);

        bridge->clear();
        // With one scenario saved, the first load button found is the one that belongs to it.
        calc->scenariosSection()->findChild<QToolButton *>(u"ScenarioLoad"_s)->click();
        QCOMPARE(bridge->snacks, QStringList{u"תרחיש \"מצב נוכחי\" נטען"_s});
        QCOMPARE(calc->model().classrooms.size(), savedClassrooms);
        // The id comes from the loaded model itself, so what is checked is that the staff member
        // and the class still refer to each other.
        const capacity::Classroom *toddlers = classroomNamed(calc->model(), u"כיתת הכלניות"_s);
        QVERIFY(toddlers);
        QCOMPARE(calc->model().staff.size(), 5);
        QCOMPARE(calc->model().staff.at(2).assignedClassId, std::optional<qint64>(toddlers->id));
        QCOMPARE(calc->openTimeText(), u"07:30"_s);
        // Loading brings back the inputs without results, so the check has to be pressed again
        // before the banner is compared.
        QVERIFY(!calc->showsResults());
        calc->checkButton()->click();
        QCOMPARE(calc->bannerText(), u"לא עומד בתקנות — יש חריגות!"_s);
    }
};

NUVELA_TEST_MAIN(TstCapacityCalcFlow)
#include "tst_capacity_calc_flow.moc"
