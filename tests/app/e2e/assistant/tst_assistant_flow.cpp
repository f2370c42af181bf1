// The writing assistant end to end against the local backend: the owner
// opens it from the floating button, picks a tool and a class, gets a
// draft, copies it and keeps it in the journal; the button dragged away is
// found in its place after a restart; a staff member opens it from the
// drawer; a parent has no button. With NUVELA_SCREENSHOT_DIR set the home,
// the tool page with its draft and the button are saved at 500 and 1400
// pixels wide.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/assistant/ai_assistant_screen.h"
#include "screens/common/assistant/ai_tool_screen.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/ai_assistant_fab.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives the whole app as an owner, a staff member and a parent, and checks the assistant's
// screens against what the backend counts. The app and the backend start once in initTestCase and
// the slots run in their written order, so state carries over: the owner signed in by the first
// slot is still signed in when the button is dragged and the app restarted. The staff slot then
// signs her out, and the parent slot signs the staff member out. A slot moved or run on other data
// meets other quotas and sessions.
class TstAssistantFlow : public QObject, AppProgram {
    Q_OBJECT

    void shoot(const QString &name)
    {
        // Without the directory nothing is resized and no time is spent waiting.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        app->resize(500, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"assistant_"_s + name + u"_500"_s);
        app->resize(1400, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"assistant_"_s + name + u"_1400"_s);
        // Back to the size the program starts with, so that the steps after a picture meet the
        // same layout whether or not pictures are taken.
        app->resize(1100, 800);
        QTest::qWait(100);
    }
    template <typename T>
    T *top() const
    {
        // Null while a page of another type is on top, which lets the callers poll it until the
        // page they wait for has opened.
        return qobject_cast<T *>(navigator()->currentPage());
    }
    void signOut()
    {
        // Pages opened above the first are closed before the logout; the first one stays, as the
        // loop ends at depth 1.
        while (navigator()->depth() > 1)
            navigator()->pop();
        runTask(auth()->logout());
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
    }
    // The window closed and opened again on the same stores and backend.
    void restart()
    {
        // The old root is destroyed before a new one is built, so two never work on the same
        // stores at once.
        app.reset();
        // Objects released with deleteLater() go only when this event is delivered. Sending it
        // here ends the old window's leftovers before the new root exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        scopeOptions.loadSettings = false;
        NuvelaApp::Options appOptions;
        // The scope passes into the options and with them into the app, which owns it from then
        // on; neither options object is to be used after its move.
        appOptions.scope = std::make_unique<AppScope>(std::move(scopeOptions));
        app = std::make_unique<NuvelaApp>(std::move(appOptions));
        app->scope()->registerRoleSwapResets();
        // The new app has a messenger of its own, so the recording of snack bars has to be
        // connected again. With the app as context the connection ends together with it.
        QObject::connect(app->messenger(), &SnackBarMessenger::snackBarShown, app.get(),
                         [this](const QString &text) { snacksShown.append(text); });
        app->resize(1100, 800);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(1100, 800)));
    }
    void cleanupTestCase() { stopProgram(); }

    void ownerDraftsFromTheButton()
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        AiAssistantFab *fab = app->aiFab();
        QTRY_VERIFY_WITH_TIMEOUT(fab->isVisible(), 10000);
        shoot(u"0_button"_s);
        // The click is sent to the floating widget at its button's centre, not through click(), so
        // it takes the path of a real mouse press.
        QTest::mouseClick(fab, Qt::LeftButton, {}, fab->button()->geometry().center());
        AiAssistantScreen *assistant = nullptr;
        // The condition assigns on each poll, so the pointer holds the page found by the last one.
        QTRY_VERIFY_WITH_TIMEOUT((assistant = top<AiAssistantScreen>()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(assistant->phase(), AiAssistantScreen::Phase::content, 10000);
        QCOMPARE(assistant->findChild<QLabel *>(u"AiAssistantQuota"_s)->text(), u"השתמשת 12 פעמים החודש (נותרו 38)"_s);
        QVERIFY(assistant->sessions().size() >= 3);
        shoot(u"1_home"_s);

        assistant->findChild<QAbstractButton *>(u"AiToolCard_weekly_plan"_s)->click();
        AiToolScreen *tool = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tool = top<AiToolScreen>()), 10000);
        // The classes arrive after the page has opened; more than one entry means that they are
        // in.
        QTRY_VERIFY_WITH_TIMEOUT(tool->classChoice()->count() > 1, 10000);
        const int hatsavim = tool->classChoice()->findText(u"כיתת החצבים"_s);
        // findText() gives -1 for a missing text, and index 0 is refused too, so the class has to
        // be an entry after the first.
        QVERIFY(hatsavim > 0);
        tool->classChoice()->setCurrentIndex(hatsavim);
        tool->promptField()->setPlainText(u"חיות המשק"_s);
        tool->generateButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tool->draftCard(), 10000);
        // Kept as a copy, to be compared with the clipboard after the copy button.
        const QString draft = tool->result()->responseText;
        // The draft repeats both the prompt and the class name, which shows that both choices went
        // into the request.
        QVERIFY(draft.contains(u"חיות המשק"_s));
        QVERIFY(draft.contains(u"כיתת החצבים"_s));
        shoot(u"2_tool_draft"_s);

        tool->draftCard()->findChild<QPushButton *>(u"AiAction_copy"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), draft);
        tool->draftCard()->findChild<QPushButton *>(u"AiAction_save-to-journal"_s)->click();
        QVERIFY(sawSnack(u"נשמר ליומן."_s));
        // The call is counted: the allowance reads one more.
        const QJsonObject quota = backend->send("GET", u"/ai/quota"_s, {}, *auth()->token()).json();
        QCOMPARE(quota[u"quota"_s][u"calls_made"_s].toInt(), 13);

        // The drawer's row opens the same home, now with the new draft.
        while (navigator()->depth() > 1)
            navigator()->pop();
        home->openPage(u"AiAssistantScreen"_s, u"תמריל — עוזרת AI"_s);
        // The pointer still names the page closed above; it is assigned anew by the first poll
        // before anything reads it.
        QTRY_VERIFY_WITH_TIMEOUT((assistant = top<AiAssistantScreen>()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(assistant->phase(), AiAssistantScreen::Phase::content, 10000);
        // The three sessions seen at the first visit and the new draft.
        QCOMPARE(assistant->sessions().size(), 4);
        QCOMPARE(assistant->findChild<QLabel *>(u"AiAssistantQuota"_s)->text(), u"השתמשת 13 פעמים החודש (נותרו 37)"_s);
        navigator()->pop();
    }

    void theButtonKeepsItsPlaceAfterARestart()
    {
        AiAssistantFab *fab = app->aiFab();
        QVERIFY(fab->isVisible());
        fab->dragBy(QPointF(-300, -100));
        fab->endDrag();
        const QPointF moved = fab->position();
        // The place is kept as a pair of fractions, not in pixels. It must differ from where the
        // button stands before a drag, or the comparison after the restart would prove nothing.
        QVERIFY(moved != QPointF(0.92, 0.55));
        QVERIFY(prefs->value(u"ai_fab_position"_s).toString().contains(u"\"x\""_s));
        restart();
        QTRY_VERIFY_WITH_TIMEOUT(app->aiFab()->isVisible(), 15000);
        // The new root has only the stored preference to take this place from.
        QCOMPARE(app->aiFab()->position(), moved);
        shoot(u"3_button_moved"_s);
    }

    void staffOpensItFromTheDrawer()
    {
        QTRY_VERIFY_WITH_TIMEOUT(router(), 10000);
        // The slot before leaves the owner signed in, while a run of this slot alone starts at the
        // login; both ways lead on from here.
        if (router()->view() != AuthWrapper::View::login)
            signOut();
        auto *staff = signIn<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(staff);
        staff->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = test::reached<QPushButton>(staff->drawerWidget(), u"emp_drawer_ai_assistant"_s)), 10000);
        entry->click();
        AiAssistantScreen *assistant = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((assistant = top<AiAssistantScreen>()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(assistant->phase(), AiAssistantScreen::Phase::content, 10000);
        // Her count is separate from the owner's: 3 used and 47 left, out of the same 50 as the
        // owner's 12 and 38.
        QCOMPARE(assistant->findChild<QLabel *>(u"AiAssistantQuota"_s)->text(), u"השתמשת 3 פעמים החודש (נותרו 47)"_s);
        shoot(u"4_staff_home"_s);
    }

    void parentHasNoButton()
    {
        // Ends the staff member's session, which the slot before leaves open.
        signOut();
        auto *parent = signIn<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(parent);
        // An absence can't be polled for, as the first look would already pass. The fixed wait
        // gives a button that comes late the time to show.
        QTest::qWait(200);
        QVERIFY(!app->aiButton()->isVisible());
    }
};

NUVELA_TEST_MAIN(TstAssistantFlow)
#include "tst_assistant_flow.moc"
