// A new user's walk through the built screens, the whole root at 500
// pixels wide against the local backend: every tab of the owner's, a staff
// member's and a parent's home fits the window; the owner approves pending
// marks (a long note, leaving at once, the list again), closes the
// notifications sheet with Escape, opens the linked staff and parent roles
// and comes back to the same home, and sends the emergency message, which
// reaches a parent's messages; a parent of two daycares switches to the second and
// sees the child there.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_notifications_sheet.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "screens/owner/people/pending_attendance_screen.h"
#include "screens/parent/home/parent_daycare_switcher.h"
#include "screens/parent/home/parent_home_screen.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/impersonation_frame.h"
#include "widgets/shell/owner_global_distress_fab.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Whether a label or button showing now under `root` reads `text` (part of it).
bool showsText(const QWidget *root, const QString &text)
{
    if (!root)
        return false;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root->window()) && label->text().contains(text))
            return true;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root->window()) && button->text().contains(text))
            return true;
    return false;
}

// What does not fit the window sideways under `root`, each as a line: a
// scroll area that scrolls sideways, a widget standing past the window's
// edges, a bottom-strip title cut short.
QStringList sidewaysOverflow(QWidget *root)
{
    QStringList found;
    QWidget *window = root->window();
    const int width = window->width();
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        if (!area->isVisibleTo(window))
            continue;
        // A strip meant to scroll sideways (chips, a wide table) may; a page may not.
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        if (area->horizontalScrollBar()->maximum() > 0)
            found << u"%1 scrolls sideways by %2"_s.arg(area->objectName()).arg(area->horizontalScrollBar()->maximum());
    }
    if (root->width() > width)
        found << u"%1 is %2 wide in a window of %3"_s.arg(root->objectName()).arg(root->width()).arg(width);
    for (QToolButton *button : root->findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(window) || button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon
            || button->text().isEmpty())
            continue;
        if (button->fontMetrics().horizontalAdvance(button->text()) > button->width())
            found << u"the title \"%1\" is cut (%2 of %3)"_s.arg(button->text())
                         .arg(button->width())
                         .arg(button->fontMetrics().horizontalAdvance(button->text()));
    }
    return found;
}

// Every tab of a staff or parent home fits the window: the overflow of each
// tab, named by the role and the tab's number.
template <typename Home>
QStringList overflowOfEveryTab(Home *home, const QString &role)
{
    QStringList found;
    for (int i = 0; i < home->tabCount(); ++i) {
        home->setCurrentIndex(i);
        QTest::qWait(600);
        const QStringList overflow = sidewaysOverflow(home);
        if (!overflow.isEmpty())
            found << u"%1 tab %2: "_s.arg(role).arg(i) + overflow.join(u"; "_s);
    }
    return found;
}

} // namespace

class TstNewUserWalkFlow : public QObject, AppProgram {
    Q_OBJECT

    QString signedIn; // the owner's phone the home was opened for

    template <typename T>
    T *page() const
    {
        return qobject_cast<T *>(navigator()->currentPage());
    }
    void backHome()
    {
        while (navigator()->depth() > 1)
            navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void signOut()
    {
        if (!auth()->isAuthenticated())
            return;
        backHome();
        runTask(auth()->logout());
        signedIn.clear();
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
    }
    OwnerHomeScreen *ownerHome(const QString &phone = u"0501234567"_s)
    {
        if (auto *home = qobject_cast<OwnerHomeScreen *>(router()->currentPage());
            home && auth()->isAuthenticated() && signedIn == phone)
            return home;
        signOut();
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(phone, u"owner"_s);
        signedIn = phone;
        if (home)
            (void)QTest::qWaitFor(
                [this] { return !app->scope()->owner()->isLoading() && app->scope()->owner()->dashboard(); }, 15000);
        return home;
    }
    QWidget *tab(OwnerHomeScreen *home, const QString &id) const
    {
        home->selectModuleTab(id);
        return home->findChild<QWidget *>(u"OwnerTab_"_s + id);
    }
    void shoot(const QString &name)
    {
        QTest::qWait(200);
        saveShot(app.get(), u"new_user_walk_"_s + name);
    }
    // Through the dashboard's quick action "ממתינים לאישור".
    PendingAttendanceScreen *openPending(OwnerHomeScreen *home)
    {
        auto *action = home->findChild<QToolButton *>(u"QuickAction_pending_attendance"_s);
        if (action && action->isVisibleTo(home))
            action->click();
        else
            home->openPage(u"PendingAttendanceScreen"_s, u"ממתינים לאישור"_s);
        (void)QTest::qWaitFor([this] { return page<PendingAttendanceScreen>() != nullptr; }, 5000);
        return page<PendingAttendanceScreen>();
    }
    OwnerNoteDialog *noteDialog() const { return navigator()->popupHost()->findChild<OwnerNoteDialog *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(500, 900)));
    }
    void cleanupTestCase() { stopProgram(); }
    // A walk that stopped half-way leaves no page over the next walk's home.
    void cleanup() { backHome(); }

    void notificationsSheetClosesOnEscape()
    {
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        home->notificationsButton()->click();
        QTRY_VERIFY(page<OwnerNotificationsSheet>());
        QTest::keyClick(page<OwnerNotificationsSheet>(), Qt::Key_Escape);
        QTRY_VERIFY(!page<OwnerNotificationsSheet>());
        QCOMPARE(navigator()->depth(), 1);
    }

    // The pending marks, as a new user approves them: the first with a note
    // past what the backend keeps, refused in words with the mark left
    // pending; then with a long note (an emoji in it) within the bound,
    // leaving the screen at once while its reload is on the way, then the
    // screen again and two approvals one after the other, the second note
    // dialog closed with Escape first. Every load ends (no spinner is left
    // turning) and the marks approved are gone.
    // Under the test build's sanitizers a card, reply or dialog used after
    // it went ends the run.
    void pendingMarksApproveLeaveAndAgain()
    {
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        const auto settled = [](PendingAttendanceScreen *screen) {
            const auto *views = screen ? screen->findChild<QStackedWidget *>() : nullptr;
            return views && !screen->isLoading() && views->currentIndex() != 0;
        };
        QPointer<PendingAttendanceScreen> screen = openPending(home);
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(settled(screen) && screen->card(1), 10000);
        const qsizetype pending = screen->items().size();
        QVERIFY(pending >= 3);
        const QString line = u"הגיעה עם סבתא, אישור טלפוני 📞 "_s;
        const QString tooLong = line.repeated(120).trimmed();
        screen->card(1)->findChild<QPushButton *>(u"PendingApprove"_s)->click();
        QTRY_VERIFY(noteDialog());
        noteDialog()->field()->setPlainText(tooLong);
        noteDialog()->confirmButton()->click();
        QVERIFY2(sawSnack(u"הטקסט ארוך מדי (%1 תווים). אפשר לשמור עד 2000 תווים."_s.arg(tooLong.size())),
                 qPrintable(snacksShown.join(u" | "_s)));
        QVERIFY(settled(screen) && screen->card(1));
        // The note opens again with what was typed, to be shortened.
        QTRY_VERIFY(noteDialog() && noteDialog()->isVisible());
        QCOMPARE(noteDialog()->field()->toPlainText(), tooLong);
        noteDialog()->field()->setPlainText(line.repeated(2000 / line.size()).trimmed());
        noteDialog()->confirmButton()->click();
        // Leave at once, then let every late reply land.
        QTRY_VERIFY(!noteDialog());
        backHome();
        QTest::qWait(1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);

        screen = openPending(home);
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(settled(screen) && screen->items().size() == pending - 1, 10000);
        QVERIFY(!screen->card(1));
        const QList<qint64> ids{2, 3};
        for (const qint64 id : ids) {
            QTRY_VERIFY_WITH_TIMEOUT(screen->card(id), 10000);
            screen->card(id)->findChild<QPushButton *>(u"PendingApprove"_s)->click();
            QTRY_VERIFY(noteDialog());
            if (id == ids.last()) {
                // Escape closes the dialog and approves nothing; the button again.
                QTest::keyClick(noteDialog(), Qt::Key_Escape);
                QTRY_VERIFY(!noteDialog());
                QVERIFY(screen->card(id));
                screen->card(id)->findChild<QPushButton *>(u"PendingApprove"_s)->click();
                QTRY_VERIFY(noteDialog());
            }
            noteDialog()->confirmButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(settled(screen) && !screen->card(id), 10000);
        }
        QCOMPARE(screen->items().size(), pending - 3);
        shoot(u"1_pending_after_approvals"_s);
        backHome();
        QTest::qWait(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // At 500 pixels every tab of the owner's home fits the window: nothing
    // scrolls sideways, nothing stands past its edges, no title of the
    // bottom strip is cut; the staff member's and the parent's homes too.
    void everyHomeFitsTheNarrowWindow()
    {
        QCOMPARE(app->width(), 500);
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        QVERIFY(home->navModuleIds().size() >= 4);
        for (const QString &id : home->navModuleIds()) {
            home->selectModuleTab(id);
            QTest::qWait(600);
            const QStringList overflow = sidewaysOverflow(home);
            QVERIFY2(overflow.isEmpty(), qPrintable(id + u": "_s + overflow.join(u"; "_s)));
            if (id == home->navModuleIds().first())
                shoot(u"0_owner_home_500"_s);
        }
        // The dashboard's last line scrolls clear of every floating button.
        home->selectModuleTab(home->navModuleIds().first());
        QTest::qWait(300);
        auto *scroll = home->dashboard()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(200);
        const QLabel *last = nullptr;
        const auto bottomOf = [&](const QWidget *w) { return w->mapTo(app.get(), QPoint(0, w->height())).y(); };
        for (const QLabel *label : scroll->widget()->findChildren<QLabel *>())
            if (label->isVisibleTo(app.get()) && !label->text().trimmed().isEmpty()
                && (!last || bottomOf(label) > bottomOf(last)))
                last = label;
        QVERIFY(last);
        const QRect lastRect(last->mapTo(app.get(), QPoint(0, 0)), last->size());
        for (const QWidget *fab : app->findChildren<QWidget *>()) {
            const QString kind = QString::fromLatin1(fab->metaObject()->className());
            if (!fab->isVisible() || !(kind.endsWith(u"Fab"_s)))
                continue;
            const QRect fabRect(fab->mapTo(app.get(), QPoint(0, 0)), fab->size());
            QVERIFY2(!fabRect.intersects(lastRect),
                     qPrintable(kind + u" covers \""_s + last->text().left(40) + u"\""_s));
        }
        shoot(u"0_owner_dashboard_end_500"_s);
        scroll->verticalScrollBar()->setValue(0);
        home->selectModuleTab(home->navModuleIds().first());
        signOut();

        auto *staff = signIn<EmployeeHomeScreen>(u"0502345678"_s, u"employee"_s);
        QVERIFY(staff);
        const QStringList staffOverflow = overflowOfEveryTab(staff, u"staff"_s);
        QVERIFY2(staffOverflow.isEmpty(), qPrintable(staffOverflow.join(u"\n"_s)));
        shoot(u"0_staff_home_500"_s);
        staff->setCurrentIndex(0);
        signOut();

        auto *parent = signIn<ParentHomeScreen>(u"0541000002"_s, u"parent"_s);
        QVERIFY(parent);
        const QStringList parentOverflow = overflowOfEveryTab(parent, u"parent"_s);
        QVERIFY2(parentOverflow.isEmpty(), qPrintable(parentOverflow.join(u"\n"_s)));
        shoot(u"0_parent_home_500"_s);
        parent->setCurrentIndex(0);
        signOut();
    }

    // The form comparison is a support administrator's: the owner's drawer has no row for it.
    void noFormComparisonRowForTheOwner()
    {
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->drawer()->showsFixedList(), 10000);
        QVERIFY(home->drawer()->itemLabelled(u"✅ אישור שעות חודשי"_s) || home->drawer()->moduleEntries().size() > 10);
        QVERIFY(!home->drawer()->itemLabelled(u"📋 השוואת שדות טפסים (פיתוח)"_s));
    }

    // To the staff role and back, then to the parent role and back: the
    // home shows the owner's lists and drawer again.
    void linkedRolesComeBackToTheSameHome_data()
    {
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("name");
        QTest::newRow("staff") << u"מצב עובד/ת — הפרופיל שלי כעובד/ת"_s << u"staff"_s;
        QTest::newRow("parent") << u"מצב הורה — הילד שלי"_s << u"parent"_s;
    }
    void linkedRolesComeBackToTheSameHome()
    {
        QFETCH(QString, tooltip);
        QFETCH(QString, name);
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(auth()->linkedRoles().has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(tab(home, u"children"_s), u"נועה ביטון"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(tab(home, u"employees"_s), u"דנה אברהם"_s), 10000);
        QVERIFY(!home->drawer()->showsFixedList());

        QToolButton *role = nullptr;
        for (QToolButton *button : home->appBar()->findChildren<QToolButton *>())
            if (button->toolTip().startsWith(tooltip.left(8)) && button->isVisibleTo(home))
                role = button;
        QVERIFY2(role, qPrintable(tooltip));
        role->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<ImpersonationFrame>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(auth()->primarySnapshot().has_value(), 10000);
        QTest::qWait(500);
        shoot(u"2_linked_"_s + name);
        page<ImpersonationFrame>()->exitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page<ImpersonationFrame>() && !auth()->primarySnapshot(), 10000);
        QCOMPARE(qobject_cast<OwnerHomeScreen *>(router()->currentPage()), home);

        // The owner's lists, as before the swap, and the drawer of the layout.
        QTRY_VERIFY_WITH_TIMEOUT(showsText(tab(home, u"children"_s), u"נועה ביטון"_s), 15000);
        QVERIFY(!showsText(tab(home, u"children"_s), u"אין ילדים"_s));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(tab(home, u"employees"_s), u"דנה אברהם"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(tab(home, u"attendance_detail"_s), u"נועה ביטון"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!home->drawer()->showsFixedList(), 15000);
        QCOMPARE(app->scope()->owner()->token(), auth()->token());
        shoot(u"3_back_from_"_s + name);
        home->selectModuleTab(u"attendance_today"_s);
    }

    // The owner's emergency message reaches a parent's messages.
    void emergencyMessageReachesTheParents()
    {
        OwnerHomeScreen *home = ownerHome();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(app->distressFab() && app->distressFab()->isVisible(), 10000);
        app->distressFab()->dialButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BottomSheet *>(navigator()->currentPage()), 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"OwnerDistressMessage"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentPage()->objectName(), u"EmergencyMessageConfirm"_s, 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"EmergencyMessageSend"_s)->click();
        QVERIFY2(sawSnack(u"הודעת חירום נשלחה להורים ולצוות!"_s, 30000), qPrintable(snacksShown.join(u" | "_s)));

        signOut();
        auto *parent = signIn<ParentHomeScreen>(u"0541000002"_s, u"parent"_s);
        QVERIFY(parent);
        // The parent's messages hold it.
        bool delivered = false;
        const QJsonArray messages =
            backend->send("GET", u"/messages"_s, {}, auth()->token().value_or(QString())).json()[u"messages"].toArray();
        for (const QJsonValue &message : messages)
            delivered = delivered || message[u"subject"].toString().contains(u"הודעת חירום מהמעון"_s);
        QVERIFY(delivered);
        parent->openScreen(u"ParentMessagesScreen"_s);
        shoot(u"4_parent_reads_the_emergency"_s);
        signOut();
    }

    // A parent with a child at each of two daycares switches to the second one.
    void parentSwitchesToTheSecondDaycare()
    {
        signOut();
        auto *parent = signIn<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(parent);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(parent, u"נועה"_s), 10000);
        ParentDaycareSwitcherAppBarAction *switcher = parent->daycareSwitcher();
        QTRY_VERIFY_WITH_TIMEOUT(switcher->daycares() && switcher->button()->isVisible(), 10000);
        switcher->button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BottomSheet *>(navigator()->currentPage()), 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"ParentDaycare_2"_s)->click();
        QVERIFY2(sawSnack(u"עברת לגן גן נובלה צפון"_s), qPrintable(snacksShown.join(u" | "_s)));
        QCOMPARE(auth()->daycareId(), std::optional<qint64>(2));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(parent, u"עומרי"_s), 10000);
        QVERIFY(!showsText(parent, u"אין ילדים רשומים"_s));
        shoot(u"5_parent_second_daycare"_s);
        signOut();
    }
};

NUVELA_TEST_MAIN(TstNewUserWalkFlow)
#include "tst_new_user_walk_flow.moc"
