/*
 * Tests the navigator's page stack: who gets a result and when, which pages stay visible, and
 * where the keyboard focus goes. A page is pushed as a plain widget with route settings, and a
 * coroutine awaiting the push resumes when that page leaves the stack, by whatever way it leaves.
 * Pop-ups lie over the page below, either inside the navigator or in a separate host layer, and
 * several tests run once for each place. The last test goes through the window services, where a
 * bridge reaches the navigator and the snack bar without holding either.
 */
#include "navigator_keys.h"
#include "services/shell/app_log_service.h"
#include "services/shell/ui_bridge.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

// Writes each observer call as one line of text, so a test can compare the kind, the routes and
// the order of the events in a single list.
class Recorder : public NavigatorObserver {
public:
    QStringList events;
    void didPush(const RouteInfo *r, const RouteInfo *p) override { add(u"push"_s, r, p); }
    void didPop(const RouteInfo *r, const RouteInfo *p) override { add(u"pop"_s, r, p); }
    void didReplace(const RouteInfo *r, const RouteInfo *p) override { add(u"replace"_s, r, p); }
    void didRemove(const RouteInfo *r, const RouteInfo *p) override { add(u"remove"_s, r, p); }

private:
    void add(const QString &what, const RouteInfo *r, const RouteInfo *p)
    {
        // Gives "push form home" for a form pushed over home. A null route becomes "-", as in
        // "push home -" for the first page, which has nothing below it.
        events << what + u' ' + (r ? r->name : u"-"_s) + u' ' + (p ? p->name : u"-"_s);
    }
};

// Makes a page without a parent; the navigator it is pushed to takes it over.
QWidget *page(const QString &text)
{
    return new QLabel(text);
}

// Counts the events of one type that reach a widget.
class EventWatch : public QObject {
public:
    // The count belongs to the caller and has to outlive the watch, which writes to it through the
    // pointer.
    EventWatch(QObject *watched, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // False lets the event go on to the widget, so watching does not change what is measured.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

} // namespace

// Each test builds its own navigator; the clock is shared by the whole class and stands before any
// of them is made.
class TestNavigator : public QObject {
    Q_OBJECT
    test::FakeClock m_clock;

private Q_SLOTS:
    void pushAwaitsTheResultOfPop()
    {
        Navigator navigator;
        auto recorder = std::make_shared<Recorder>();
        navigator.addObserver(recorder);
        navigator.push(page(u"home"_s), {u"home"_s});

        // The optional tells "not answered yet" apart from an answer that is an invalid QVariant.
        std::optional<QVariant> answer;
        // The coroutine runs up to its co_await as soon as it is called, so the form is already on
        // the stack when caller() returns. It works on the lambda's captures, so the lambda is
        // kept in a named variable until the answer has come.
        auto caller = [&]() -> QCoro::Task<> { answer = co_await navigator.push(page(u"form"_s), {u"form"_s}); };
        auto task = caller();
        QCOMPARE(navigator.depth(), 2);
        QVERIFY(!answer);
        // Pop resumes the waiting coroutine before it returns, so the answer can be checked on the
        // next line without running the event loop.
        QVERIFY(navigator.pop(42));
        QVERIFY(answer);
        QCOMPARE(answer->toInt(), 42);
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(!navigator.pop()); // the first page stays
        // The refused pop of the first page leaves no event behind.
        QCOMPARE(recorder->events, (QStringList{u"push home -"_s, u"push form home"_s, u"pop form home"_s}));
    }

    void replaceAndRemoveAllCompleteOldPages()
    {
        Navigator navigator;
        auto recorder = std::make_shared<Recorder>();
        navigator.addObserver(recorder);
        navigator.push(page(u"a"_s), {u"a"_s});
        std::optional<QVariant> bResult;
        auto waitB = [&]() -> QCoro::Task<> { bResult = co_await navigator.push(page(u"b"_s), {u"b"_s}); };
        auto task = waitB();
        // The last argument is the answer for the page being replaced: whoever awaited b gets
        // "replaced". The depth stays 2, now a and c.
        navigator.pushReplacement(page(u"c"_s), {u"c"_s}, u"replaced"_s);
        QCOMPARE(bResult->toString(), u"replaced"_s);
        QCOMPARE(navigator.depth(), 2);

        navigator.pushAndRemoveAll(page(u"login"_s), {u"login"_s});
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.routeOf(navigator.currentPage())->name, u"login"_s);
        // The first two events, the pushes of a and b, are skipped. The new page is announced
        // before the old ones go, and these are then removed from the top down, each with the page
        // below it: c over a, then a over nothing.
        QCOMPARE(recorder->events.mid(2),
                 (QStringList{u"replace c b"_s, u"push login c"_s, u"remove c a"_s, u"remove a -"_s}));
    }

    void popupLiesOverThePageBelow()
    {
        Navigator navigator;
        navigator.resize(400, 300);
        // Shown first, because isVisible() is false for any child of a hidden window.
        navigator.show();
        QWidget *home = page(u"home"_s);
        navigator.push(home, {u"home"_s});
        QWidget *dialog = page(u"dialog"_s);
        navigator.push(dialog, RouteSettings::popup(u"confirm"_s));
        QVERIFY(home->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), navigator.rect());

        QWidget *full = page(u"full"_s);
        navigator.push(full, {u"full"_s});
        // A full page hides everything below it, pop-ups too, while a pop-up leaves the page under
        // it visible. Popping the full page brings the dialog back.
        QVERIFY(!dialog->isVisible());
        navigator.pop();
        QVERIFY(dialog->isVisible());
        QVERIFY(navigator.popPage(dialog, true));
        QCOMPARE(navigator.currentPage(), home);
    }

    // With a host, pop-ups lie in it (covering it), the host shows only while
    // one is open, a pop-up's widgets still find their navigator, and the
    // pop-ups go with the navigator.
    void popupsInAHostCoverIt()
    {
        QWidget window;
        window.resize(400, 360);
        auto *navigator = new Navigator(&window);
        // The navigator starts 60 pixels down and is 300 high, while the host covers all 360. The
        // dialog's expected height of 360 thus proves that it was measured by the host.
        navigator->setGeometry(0, 60, 400, 300);
        auto *host = new PopupLayer(&window);
        host->setGeometry(window.rect());
        navigator->setPopupHost(host);
        window.show();
        navigator->push(page(u"home"_s), {u"home"_s});
        QVERIFY(!host->isVisible());

        auto *dialog = new QWidget;
        auto *inside = new QLabel(u"שאלה"_s, dialog);
        navigator->push(dialog, RouteSettings::popup(u"confirm"_s));
        QCOMPARE(dialog->parentWidget(), host);
        QVERIFY(host->isVisible() && dialog->isVisible());
        QCOMPARE(dialog->geometry(), QRect(0, 0, 400, 360));
        // The label's chain of parents leads to the host and the window, not through the
        // navigator, so a search of the parents alone would miss it.
        QCOMPARE(Navigator::of(inside), navigator);
        host->resize(420, 380);
        QCOMPARE(dialog->size(), QSize(420, 380));

        QVERIFY(navigator->popPage(dialog));
        QVERIFY(!host->isVisible());

        // The pop-up is a child of the host, so Qt's deletion of children does not reach it when
        // the navigator is deleted; the navigator has to take it along itself. QPointer turns null
        // once that has happened.
        QPointer<QWidget> open(page(u"open"_s));
        navigator->push(open, RouteSettings::popup(u"open"_s));
        delete navigator;
        QVERIFY(!open);
    }

    // A pop-up made where pop-ups lie (over the navigator, or in its host) is
    // laid there as it is: shown over the area, and not styled a second time.
    void popupMadeInItsAreaIsNotStyledAgain_data()
    {
        QTest::addColumn<bool>("withHost");
        QTest::newRow("over the navigator") << false;
        QTest::newRow("in a host") << true;
    }
    void popupMadeInItsAreaIsNotStyledAgain()
    {
        QFETCH(bool, withHost);
        QWidget window;
        // With a style sheet on the window, moving a widget to another parent styles it again, and
        // that is what the watch below would count.
        window.setStyleSheet(u"QLabel { color: #4a5568; }"_s);
        window.resize(400, 360);
        auto *navigator = new Navigator(&window);
        navigator->setGeometry(0, 60, 400, 300);
        if (withHost) {
            auto *host = new PopupLayer(&window);
            host->setGeometry(window.rect());
            navigator->setPopupHost(host);
        }
        window.show();
        navigator->push(page(u"home"_s), {u"home"_s});
        QWidget *area = navigator->popupArea();
        // The area is the host where there is one, otherwise the navigator itself.
        QCOMPARE(area, withHost ? navigator->popupHost() : navigator);

        auto *dialog = new QWidget(area);
        auto *inside = new QLabel(u"שאלה"_s, dialog);
        // The first styling is done here, before the watch exists, so only a second one could
        // raise the count.
        dialog->ensurePolished();
        int restyled = 0;
        EventWatch watch(inside, QEvent::StyleChange, &restyled);
        navigator->push(dialog, RouteSettings::popup(u"confirm"_s));
        QCOMPARE(dialog->parentWidget(), area);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->geometry(), area->rect());
        QCOMPARE(restyled, 0);
    }

    // A pop-up on top hands the keyboard to its first field that takes
    // typing (a PIN can be typed at once), skipping labels, buttons and
    // read-only fields; one without such a field takes it itself. A page
    // hands it only to its PIN boxes.
    void popupHandsTheKeyboardToItsFirstTypingField()
    {
        Navigator navigator;
        navigator.resize(400, 300);
        navigator.show();
        // The page can take the focus itself and also holds a line edit, which shows that an
        // ordinary field on a page is not focused by a push.
        auto *home = new QWidget;
        home->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(home))->addWidget(new QLineEdit);
        navigator.push(home, {u"home"_s});
        // QWidget::focusWidget() tells which descendant last asked for the focus, so this test
        // needs no active window.
        QCOMPARE(navigator.focusWidget(), home);
        auto *setup = new QWidget;
        auto *pin = new QWidget;
        pin->setFocusPolicy(Qt::StrongFocus);
        // The property marks a widget that takes typing without being a line edit, as PIN boxes
        // do.
        pin->setProperty(Navigator::kTakesTypingProperty, true);
        (new QVBoxLayout(setup))->addWidget(pin);
        navigator.push(setup, {u"pin-setup"_s});
        QCOMPARE(navigator.focusWidget(), pin);
        navigator.pop();
        QCOMPARE(navigator.focusWidget(), home);

        auto *dialog = new QWidget;
        dialog->setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(dialog);
        column->addWidget(new QLabel(u"אימות"_s));
        column->addWidget(new QPushButton(u"ביטול"_s));
        // The label, the button and this read-only field come before the boxes on purpose: each
        // has to be skipped.
        auto *shown = new QLineEdit(u"קוד"_s);
        shown->setReadOnly(true);
        column->addWidget(shown);
        auto *boxes = new QWidget;
        boxes->setFocusPolicy(Qt::StrongFocus);
        boxes->setProperty(Navigator::kTakesTypingProperty, true);
        column->addWidget(boxes);
        // A second field that would qualify, placed after the boxes, shows that the first one in
        // order wins.
        column->addWidget(new QLineEdit);
        navigator.push(dialog, RouteSettings::popup(u"pin"_s));
        QCOMPARE(navigator.focusWidget(), boxes);

        auto *question = new QWidget;
        question->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(question))->addWidget(new QPushButton(u"אישור"_s));
        navigator.push(question, RouteSettings::popup(u"confirm"_s));
        QCOMPARE(navigator.focusWidget(), question);

        // With the question gone, the pop-up under it is on top again and the boxes have the
        // keyboard back.
        QVERIFY(navigator.popPage(question));
        QCOMPARE(navigator.focusWidget(), boxes);
    }

    // Tab and Shift+Tab go round the pop-up on top, whether it lies over the
    // navigator or in a host; the fields of the page under its barrier are
    // not reached until it has gone.
    void tabGoesRoundThePopupOnTop_data()
    {
        QTest::addColumn<bool>("withHost");
        QTest::newRow("over the navigator") << false;
        QTest::newRow("in a host") << true;
    }
    void tabGoesRoundThePopupOnTop()
    {
        QFETCH(bool, withHost);
        QWidget window;
        window.resize(400, 360);
        auto *navigator = new Navigator(&window);
        navigator->setGeometry(window.rect());
        if (withHost) {
            auto *host = new PopupLayer(&window);
            host->setGeometry(window.rect());
            navigator->setPopupHost(host);
        }
        window.show();
        // QApplication::focusWidget() is null unless a window of the program is active, so the
        // window is activated and waited for.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A long page: its last field lies far below the fold.
        auto *home = new QScrollArea;
        // The content grows to its minimum height, so the spacing of 2000 pushes the button far
        // out of view. Any attempt to focus that button would scroll the page, which the scroll
        // bar checks below would notice.
        home->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *homeColumn = new QVBoxLayout(content);
        auto *behindFirst = new QLineEdit;
        auto *behindLast = new QPushButton(u"שמירה"_s);
        homeColumn->addWidget(behindFirst);
        homeColumn->addSpacing(2000);
        homeColumn->addWidget(behindLast);
        home->setWidget(content);
        navigator->push(home, {u"home"_s});

        auto *dialog = new QWidget;
        auto *column = new QVBoxLayout(dialog);
        auto *note = new QLineEdit;
        auto *cancel = new QPushButton(u"ביטול"_s);
        auto *confirm = new QPushButton(u"אישור"_s);
        // The casts give the list one element type; three different pointer types would not
        // compile here.
        for (QWidget *w :
             {static_cast<QWidget *>(note), static_cast<QWidget *>(cancel), static_cast<QWidget *>(confirm)})
            column->addWidget(w);
        navigator->push(dialog, RouteSettings::popup(u"confirm"_s));
        QTRY_COMPARE(QApplication::focusWidget(), note);

        // Seven presses over three stops make more than two rounds, so going past the last stop
        // and back to the first is covered. Each key goes to whatever has the focus at that
        // moment, and the stops reached are returned in order.
        const auto walk = [](Qt::Key key) {
            QList<QWidget *> reached;
            for (int i = 0; i < 7; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QCoreApplication::processEvents();
                reached.append(QApplication::focusWidget());
            }
            return reached;
        };
        // Backtab is the key that Qt reports for Shift+Tab.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            const QList<QWidget *> reached = walk(key);
            // On failure the message names the class of the widget that got the focus, or says
            // that none did.
            for (QWidget *w : reached)
                QVERIFY2(w && dialog->isAncestorOf(w), w ? w->metaObject()->className() : "no focus");
            for (QWidget *w :
                 {static_cast<QWidget *>(note), static_cast<QWidget *>(cancel), static_cast<QWidget *>(confirm)})
                QVERIFY(reached.contains(w));
        }
        // Nothing under the barrier moved to show a field.
        QCOMPARE(home->verticalScrollBar()->value(), 0);

        // A sheet over it: its text box takes Tab as text, and its own
        // scroll area brings the stop Tab reaches into view.
        auto *sheet = new QWidget;
        auto *sheetColumn = new QVBoxLayout(sheet);
        auto *text = new QPlainTextEdit;
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *list = new QWidget;
        auto *listColumn = new QVBoxLayout(list);
        auto *nearStop = new QPushButton(u"ראשון"_s);
        auto *farStop = new QPushButton(u"אחרון"_s);
        listColumn->addWidget(nearStop);
        listColumn->addSpacing(2000);
        listColumn->addWidget(farStop);
        scroll->setWidget(list);
        sheetColumn->addWidget(text);
        sheetColumn->addWidget(scroll);
        navigator->push(sheet, RouteSettings::popup(u"sheet"_s));
        QTRY_COMPARE(QApplication::focusWidget(), text);
        // A QPlainTextEdit keeps Tab for itself by default, and the round of the pop-up must leave
        // that alone.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(text->toPlainText(), u"\t"_s);
        // The focus is moved by hand, since Tab cannot leave the text box.
        nearStop->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(nearStop, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), farStop);
        // The far button lies 2000 pixels below the near one, so a value above 0 means that the
        // area scrolled to show it.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QVERIFY(navigator->popPage(sheet));
        QCOMPARE(home->verticalScrollBar()->value(), 0);

        QVERIFY(navigator->popPage(dialog));
        // With both pop-ups closed, Tab works on the page again and reaches even the button out of
        // view.
        behindFirst->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(behindFirst, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), behindLast);
    }

    // A page may be deleted by someone other than the navigator. Its entry must go and its
    // awaiting caller must resume, or that coroutine would stay suspended for good.
    void pageDeletedElsewhereLeavesTheStack()
    {
        Navigator navigator;
        navigator.push(page(u"home"_s), {u"home"_s});
        QWidget *doomed = page(u"doomed"_s);
        bool finished = false;
        auto caller = [&]() -> QCoro::Task<> {
            co_await navigator.push(doomed, {u"doomed"_s});
            finished = true;
        };
        auto task = caller();
        delete doomed;
        QVERIFY(finished);
        QCOMPARE(navigator.depth(), 1);
    }

    void openPagesCompleteWhenNavigatorGoes()
    {
        auto navigator = std::make_unique<Navigator>();
        navigator->push(page(u"home"_s), {u"home"_s});
        std::optional<QVariant> answer;
        auto caller = [&]() -> QCoro::Task<> { answer = co_await navigator->push(page(u"x"_s), {u"x"_s}); };
        auto task = caller();
        // The form is still open and its caller still suspended when the navigator is destroyed.
        // The caller has to be resumed then, with an invalid QVariant, as nobody gave an answer.
        navigator.reset();
        QVERIFY(answer);
        QVERIFY(!answer->isValid());
    }

    void servicesReachTheWindowThroughTheBridge()
    {
        // The log is one instance for the whole program, so it is emptied before its breadcrumbs
        // are read. No window is attached yet, so the snack below finds no listener and returns
        // false.
        AppLogService::instance().resetForTesting();
        QVERIFY(!UiBridge::snack(u"nobody listens"_s));

        QWidget window;
        window.resize(500, 400);
        auto *navigator = new Navigator(&window);
        auto *messenger = new SnackBarMessenger(&window);
        // From here on the global keys and the bridge lead to this window's navigator and
        // messenger.
        attachWindowServices(&window, navigator, messenger);
        QCOMPARE(nuvelaNavigatorKey().currentState(), navigator);
        QCOMPARE(nuvelaMessengerKey().currentState(), messenger);

        navigator->push(page(u"home"_s), {u"/home"_s});
        // The builder makes a page from the arguments of the call, here a label with the title as
        // its text.
        Navigator::registerPage(u"/pin"_s,
                                [](const QVariantMap &args) { return page(args.value(u"title"_s).toString()); });
        QVERIFY(UiBridge::instance()->pushNamed(u"/pin"_s, {{u"title"_s, u"PIN"_s}, {u"pin"_s, u"1234"_s}}));
        // An unregistered name is refused and changes nothing: the depth is 2 from /pin alone, and
        // the log below still has /pin as its newest page.
        QVERIFY(!UiBridge::instance()->pushNamed(u"/nowhere"_s));
        QCOMPARE(navigator->depth(), 2);
        // The navigation log saw the page, without the PIN.
        const QVariantMap crumb = AppLogService::instance().breadcrumbs().constLast().value(u"data"_s).toMap();
        QCOMPARE(crumb.value(u"to"_s).toString(), u"/pin"_s);
        QCOMPARE(crumb.value(u"args"_s).toMap().value(u"pin"_s).toString(), u"[REDACTED]"_s);
        QCOMPARE(AppLogService::instance().currentScreen(), std::optional<QString>(u"/pin"_s));

        QVERIFY(UiBridge::snack(u"נשמר"_s, SnackKind::success));
        QCOMPARE(messenger->currentSnackBar()->text(), u"נשמר"_s);
        // Goes back to the first page however many lie above it; here that is only /pin.
        QVERIFY(UiBridge::instance()->popToFirst());
        QCOMPARE(navigator->depth(), 1);
    }
};

NUVELA_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
