// The linked-role offers (app-bar buttons, dashboard card), the open
// operations and the borrowed-session frame with its way back.

#include "models/linked_roles.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/linked_role_components.h"
#include "screens/linked_role_modes.h"
#include "services/api/api_core.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/impersonation_frame.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"

#include "support/test_main.h"
#include "widgets/shell/floating_button_area.h"
#include <QPushButton>
#include <QToolButton>

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

LinkedRoleChild child(qint64 id, const QString &first, const QString &last = {})
{
    LinkedRoleChild c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    c.daycareId = 12;
    return c;
}

// Staff member 21 and a parent of `children`, with tokens.
LinkedRoles staffAndParent(QList<LinkedRoleChild> children)
{
    LinkedRoles roles;
    LinkedRoleEmployee staff;
    staff.id = 21;
    staff.firstName = u"דנה"_s;
    staff.lastName = u"לוי"_s;
    staff.daycareId = 12;
    staff.token = u"t-staff"_s;
    roles.alsoEmployee = staff;
    LinkedRoleParent parent;
    parent.id = 41;
    parent.daycareId = 12;
    parent.children = std::move(children);
    parent.token = u"t-parent"_s;
    roles.alsoParent = parent;
    return roles;
}

// What the backend answers for staffAndParent() with one child.
QJsonObject staffAndParentReply()
{
    return {
        {u"also_employee"_s,
         QJsonObject{{u"id"_s, 21},
                     {u"first_name"_s, u"דנה"_s},
                     {u"last_name"_s, u"לוי"_s},
                     {u"daycare_id"_s, 12},
                     {u"token"_s, u"t-staff-2"_s}}},
        {u"also_parent"_s,
         QJsonObject{{u"id"_s, 41},
                     {u"daycare_id"_s, 12},
                     {u"token"_s, u"t-parent-2"_s},
                     {u"children"_s,
                      QJsonArray{QJsonObject{{u"id"_s, 31}, {u"first_name"_s, u"נועה"_s}, {u"daycare_id"_s, 12}}}}}}};
}

QStringList tooltipsOf(const LinkedRoleAppBarActions &bar)
{
    // Buttons of an earlier state go on the next pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    for (QToolButton *b : bar.findChildren<QToolButton *>())
        out.append(b->toolTip());
    return out;
}

} // namespace

class TstLinkedRoleComponents : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AppScope> scope;

    AuthProvider *auth() { return scope->auth(); }

    // The owner of daycare 12, signed in, with the linked roles loaded.
    void signInOwner(LinkedRoles roles)
    {
        AuthProvider::Identity id;
        id.token = u"t-owner"_s;
        id.refreshToken = u"r-owner"_s;
        id.userType = UserType::owner;
        id.daycareId = 12;
        id.daycareName = u"גן נובלה"_s;
        auth()->setIdentity(id);
        auth()->setAuthenticated(true);
        auth()->setLinkedRoles(std::move(roles));
        auth()->notifyListeners();
        // Opening a role asks the backend for the list again.
        fx->server.setDefaultReply(CannedReply::json(200, staffAndParentReply()));
    }

    // The owner signed in, `navigator` shown on `home`, the parent page
    // opened from it: the page's frame, or null.
    ImpersonationFrame *openParentPage(Navigator &navigator, QWidget *home)
    {
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        navigator.resize(480, 700);
        navigator.push(home);
        navigator.show();
        openLinkedParentMode(home);
        if (!QTest::qWaitFor([&] { return navigator.depth() == 2; }))
            return nullptr;
        return qobject_cast<ImpersonationFrame *>(navigator.currentPage());
    }

private Q_SLOTS:
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The borrowed homes' notifications prompt was put off just now.
        fx->prefs.setValue(PushPermissionDialog::kSnoozeKey, fx->clock.nowMs());
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        QTRY_VERIFY(!auth()->isLoading());
    }
    void cleanup()
    {
        scope.reset();
        fx.reset(); // runs the deferred deletions first
    }

    void parentTexts()
    {
        QCOMPARE(LinkedRoleLook::parentTooltip(1), u"מצב הורה — הילד שלי"_s);
        QCOMPARE(LinkedRoleLook::parentTooltip(2), u"מצב הורה — 2 ילדים"_s);
        QCOMPARE(LinkedRoleLook::parentSubtitle({QString(), QString()}), u"2 ילד/ים רשומים"_s);
        QCOMPARE(LinkedRoleLook::parentSubtitle({u"נועה לוי"_s, QString(), u"איתי"_s}), u"נועה לוי, איתי"_s);
    }

    void appBarButtons()
    {
        LinkedRoleAppBarActions bar;
        QVERIFY(bar.roles().isEmpty());
        QVERIFY(bar.isHidden());

        signInOwner(staffAndParent({child(31, u"נועה"_s), child(32, u"איתי"_s)}));
        QCOMPARE(bar.roles(), (QList<UserType>{UserType::parent, UserType::employee}));
        QCOMPARE(tooltipsOf(bar), (QStringList{u"מצב הורה — 2 ילדים"_s, u"מצב עובד/ת — הפרופיל שלי כעובד/ת"_s}));

        auth()->setLinkedRoles(staffAndParent({child(31, u"נועה"_s)}));
        auth()->notifyListeners();
        QCOMPARE(tooltipsOf(bar).first(), u"מצב הורה — הילד שלי"_s);

        // Inside a linked role the buttons go.
        QVERIFY(runTask(auth()->swapToLinkedRole(UserType::employee)).value.value_or(false));
        QVERIFY(bar.roles().isEmpty());
        QVERIFY(bar.isHidden());
    }

    void dashboardCard()
    {
        LinkedRolesDashboardCard card;
        QVERIFY(card.isHidden()); // nothing loaded
        // Its heading is made only once it has a tile to show.
        QVERIFY(card.findChildren<QWidget *>().isEmpty());
        QVERIFY(!card.layout());
        signInOwner(staffAndParent({child(31, QString()), child(32, QString())}));
        card.resize(420, 300);
        card.show();
        QList<LinkedRoleTile *> tiles = card.tiles();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0)->title(), u"מצב הורה — הילד שלי במעון"_s);
        QCOMPARE(tiles.at(0)->subtitle(), u"2 ילד/ים רשומים"_s);
        QCOMPARE(tiles.at(1)->title(), u"מצב עובד/ת — אני כעובד/ת במעון"_s);
        QCOMPARE(tiles.at(1)->subtitle(), u"דנה לוי"_s);
        QVERIFY(card.findChild<QLabel *>(u"linkedRolesCardTitle"_s));
        QCOMPARE(card.findChild<QLabel *>(u"linkedRolesCardTitle"_s)->text(), u"הכובעים שלך במעון"_s);
        saveShot(&card, u"linked_roles_card"_s);

        // Inside the linked staff page: the parent tile only.
        QVERIFY(runTask(auth()->swapToLinkedRole(UserType::employee)).value.value_or(false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tiles = card.tiles();
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles.first()->role(), UserType::parent);
    }

    // Open, exit and back navigation all end in the primary identity.
    void openAndReturn()
    {
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        int resets = 0;
        auth()->registerResetOperation(u"count"_s, [&] { ++resets; });
        Navigator navigator;
        navigator.resize(480, 700);
        auto *home = new QWidget;
        navigator.push(home);
        navigator.show();

        openLinkedParentMode(home);
        QTRY_COMPARE(navigator.depth(), 2);
        QCOMPARE(fx->server.countFor(u"/auth/linked-roles"_s), 1);
        auto *frame = qobject_cast<ImpersonationFrame *>(navigator.currentPage());
        QVERIFY(frame);
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::parent));
        // The fresh token of the reload, not the one kept since sign-in.
        QCOMPARE(auth()->token(), std::optional<QString>(u"t-parent-2"_s));
        QCOMPARE(frame->barText(), u"מצב מושאל — חזרה למסך מנהל מעון"_s);
        QVERIFY(frame->bar()->isVisible());
        saveShot(&navigator, u"impersonation_frame"_s);
        frame->exitButton()->click();
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(auth()->token(), std::optional<QString>(u"t-owner"_s));
        QCOMPARE(resets, 2);

        openLinkedParentMode(home);
        QTRY_COMPARE(navigator.depth(), 2);
        navigator.pop(); // back navigation
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
        QVERIFY(!auth()->isInImpersonation());
    }

    // With the staff mode active, the parent mode starts from the primary
    // identity and closing it returns there, not to the staff identity.
    void openFromAnotherLinkedRole()
    {
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        Navigator navigator;
        auto *home = new QWidget;
        navigator.push(home);
        QVERIFY(runTask(auth()->swapToLinkedRole(UserType::employee)).value.value_or(false));
        int resets = 0;
        auth()->registerResetOperation(u"count"_s, [&] { ++resets; });
        openLinkedParentMode(home);
        QTRY_COMPARE(resets, 2); // the return, then the swap
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::parent));
        QCOMPARE(auth()->primarySnapshot()->userType, std::optional<UserType>(UserType::owner));
        navigator.pop();
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
        QVERIFY(!auth()->isInImpersonation());
    }

    void swapThatCannotBeMadeOpensNothing()
    {
        signInOwner(LinkedRoles());
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject()));
        Navigator navigator;
        auto *home = new QWidget;
        navigator.push(home);
        openLinkedParentMode(home);
        QTRY_COMPARE(fx->server.countFor(u"/auth/linked-roles"_s), 1);
        QCoreApplication::processEvents();
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(!auth()->isInImpersonation());
    }

    // Without an answer from the backend the role does not open on the
    // roles kept since sign-in: the user is told, and stays where they were.
    void roleWithoutTheBackendSaysSo()
    {
        RecordingUiBridge bridge;
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        fx->server.setDefaultReply(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        Navigator navigator;
        auto *home = new QWidget;
        navigator.push(home);
        openLinkedEmployeeMode(home);
        QTRY_COMPARE(bridge.snacks.size(), 1);
        QVERIFY(bridge.snacks.first().startsWith(u"לא ניתן לעבור לכובע כעת"_s));
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
        QVERIFY(auth()->linkedRoles().has_value()); // the list is kept for the buttons
    }

    void buttonPosition_data()
    {
        QTest::addColumn<std::optional<QPoint>>("held");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("default, right to left") << std::optional<QPoint>() << true << QPoint(16, 640);
        QTest::newRow("default, left to right") << std::optional<QPoint>() << false << QPoint(420, 640);
        QTest::newRow("dragged past the top left") << std::optional<QPoint>(QPoint(-50, -30)) << true << QPoint(0, 0);
        QTest::newRow("dragged past the bottom right")
            << std::optional<QPoint>(QPoint(900, 900)) << true << QPoint(436, 656);
    }
    void buttonPosition()
    {
        QFETCH(std::optional<QPoint>, held);
        QFETCH(bool, rtl);
        QFETCH(QPoint, expected);
        QCOMPARE(ImpersonationFrame::clampedButtonPosition(held, QSize(480, 700), rtl), expected);
        QCOMPARE(ImpersonationFrame::clampedButtonPosition(held, QSize(30, 30), rtl), QPoint(0, 0));
        // Over a page with a bottom strip and floating buttons the default
        // corner stands above them.
        if (!held)
            QCOMPARE(ImpersonationFrame::clampedButtonPosition(held, QSize(480, 700), rtl, 150),
                     expected - QPoint(0, 150));
    }

    // Hide, drag past an edge, tap to show again; the long press offers the way back.
    void collapsedButton()
    {
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        Navigator navigator;
        navigator.resize(480, 700);
        auto *home = new QWidget;
        navigator.push(home);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        openLinkedParentMode(home);
        QTRY_COMPARE(navigator.depth(), 2);
        auto *frame = qobject_cast<ImpersonationFrame *>(navigator.currentPage());
        QVERIFY(frame);

        frame->hideButton()->click();
        QVERIFY(frame->isCollapsed());
        QVERIFY(!frame->bar()->isVisible());
        QToolButton *fab = frame->collapsedButton();
        QVERIFY(fab->isVisible());
        // Lower left in right to left, above the borrowed home's bottom strip.
        const auto found = FloatingButtonArea::instance().within(frame);
        QVERIFY(found && found->clearance.bottom > 0);
        const int inset = found->clearance.bottom + FloatingButtonArea::kListRoom;
        QCOMPARE(fab->pos(), QPoint(16, frame->height() - 60 - inset));
        saveShot(&navigator, u"impersonation_frame_collapsed"_s);

        QTest::mousePress(fab, Qt::LeftButton, {}, QPoint(22, 22));
        QTest::mouseMove(fab, QPoint(-300, 200));
        QTest::mouseRelease(fab, Qt::LeftButton, {}, QPoint(-300, 200));
        QVERIFY(frame->isCollapsed()); // a drag is not a tap
        QCOMPARE(fab->pos(), QPoint(0, frame->height() - 44));

        QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(22, 22));
        QVERIFY(!frame->isCollapsed());
        QVERIFY(frame->bar()->isVisible());

        frame->hideButton()->click();
        QTest::mousePress(fab, Qt::LeftButton, {}, QPoint(22, 22));
        fx->clock.advance(2000);
        QTest::mouseRelease(fab, Qt::LeftButton, {}, QPoint(22, 22));
        QVERIFY(frame->isCollapsed()); // the long press is not a tap either
        auto *sheet = qobject_cast<BottomSheet *>(navigator.currentPage());
        QVERIFY(sheet);
        QPushButton *back = nullptr;
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            if (b->text() == u"חזרה לכובע ראשי"_s)
                back = b;
        QVERIFY(back);
        back->click();
        QTRY_COMPARE(navigator.depth(), 1);
        QVERIFY(!auth()->isInImpersonation());
    }

    // A forced return while the page is open closes it, and whatever the
    // borrowed role opened above it: the primary role's home shows, and
    // nothing runs as the wrong identity.
    void forcedReturnClosesThePage()
    {
        Navigator navigator;
        auto *home = new QWidget;
        QVERIFY(openParentPage(navigator, home));
        navigator.push(new QWidget(), RouteSettings(u"/parent-page"_s));
        QCOMPARE(navigator.depth(), 3);
        int resets = 0;
        auth()->registerResetOperation(u"count"_s, [&] { ++resets; });
        runTask(auth()->restorePrimaryRole());
        QCOMPARE(resets, 1);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), home);
        QCOMPARE(auth()->token(), std::optional<QString>(u"t-owner"_s));
    }

    // Owner, then the parent page, then from its card the staff page, then
    // back: the parent page went when the staff page opened, and the return
    // shows the owner's home, with the owner's session.
    void roleOpenedFromABorrowedPage()
    {
        Navigator navigator;
        auto *home = new QWidget;
        ImpersonationFrame *parentFrame = openParentPage(navigator, home);
        QVERIFY(parentFrame);
        auto *tile = new QWidget(parentFrame->page());
        openLinkedEmployeeMode(tile);
        QTRY_COMPARE(auth()->userType(), std::optional<UserType>(UserType::employee));
        QTRY_VERIFY(qobject_cast<ImpersonationFrame *>(navigator.currentPage()) != nullptr
                    && navigator.currentPage() != parentFrame);
        QCOMPARE(navigator.depth(), 2);
        auto *staffFrame = qobject_cast<ImpersonationFrame *>(navigator.currentPage());
        QCOMPARE(staffFrame->barText(), u"מצב מושאל — חזרה למסך מנהל מעון"_s);
        staffFrame->exitButton()->click();
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), home);
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
        QCOMPARE(auth()->token(), std::optional<QString>(u"t-owner"_s));
        QVERIFY(!auth()->isInImpersonation());
    }

    // The staff page's own back arrow closes the borrowed page too.
    void staffPageBackArrowReturns()
    {
        signInOwner(staffAndParent({child(31, u"נועה"_s)}));
        Navigator navigator;
        auto *home = new QWidget;
        navigator.push(home);
        navigator.show();
        openLinkedEmployeeMode(home);
        QTRY_COMPARE(navigator.depth(), 2);
        auto *frame = qobject_cast<ImpersonationFrame *>(navigator.currentPage());
        QVERIFY(frame);
        auto *back = frame->findChild<QToolButton *>(u"BackToOwnerButton"_s);
        QVERIFY(back);
        back->click();
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(auth()->token(), std::optional<QString>(u"t-owner"_s));
    }
};

NUVELA_TEST_MAIN(TstLinkedRoleComponents)
#include "tst_linked_role_components.moc"
