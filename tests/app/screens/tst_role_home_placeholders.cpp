// The home that is still a titled page (the support administrator's) is
// no dead end: it offers the sign-out question of the other homes, whose
// "ביטול" keeps the session and whose "התנתק" ends it.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/role_homes.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using HomeFactory = QWidget *(*)(QWidget *);
// Lets the function pointer travel in a QVariant, which addColumn and QFETCH need. The macro has
// to stand at global scope.
Q_DECLARE_METATYPE(HomeFactory)

class TstRoleHomePlaceholders : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AppScope> scope;

    // Asks the scope on every call, so no pointer to a provider is kept beyond the scope that
    // cleanup destroys.
    AuthProvider *auth() { return scope->auth(); }

private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // The identity is set by the test itself, which must not happen while the provider is
        // still starting.
        QTRY_VERIFY(!auth()->isLoading());
    }
    void cleanup()
    {
        // Pages waiting for deletion go while the scope and its provider still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        fx.reset();
    }

    void signOutFromTheHome_data()
    {
        QTest::addColumn<HomeFactory>("create");
        QTest::addColumn<UserType>("type");
        QTest::addColumn<QString>("title");
        // The cast gives the value exactly the type of the column, which QtTest insists on. A
        // further home of this kind needs only another row.
        QTest::newRow("support administrator")
            << HomeFactory(&createSupportAdminHome) << UserType::supportAdmin << u"אדמין תמיכה"_s;
    }
    void signOutFromTheHome()
    {
        QFETCH(HomeFactory, create);
        QFETCH(UserType, type);
        QFETCH(QString, title);
        AuthProvider::Identity id;
        id.token = u"tok"_s;
        id.refreshToken = u"ref"_s;
        id.userType = type;
        id.daycareId = 12;
        auth()->setIdentity(id);
        auth()->setAuthenticated(true);

        NavigatorWindow window(create(nullptr));
        auto *home = qobject_cast<PlaceholderPage *>(window.navigator->currentPage());
        QVERIFY(home);
        QCOMPARE(home->appBar()->titleLabel()->text(), title);
        auto *signOut = home->findChild<QToolButton *>(u"HomeSignOutButton"_s);
        QVERIFY(signOut && signOut->isVisible());
        QCOMPARE(signOut->text(), u"התנתקות"_s);

        // "ביטול" closes the question and keeps the session.
        signOut->click();
        // The question is a page on the same navigator, so it becomes the current page, and
        // closing it brings the depth back to 1.
        QWidget *question = window.navigator->currentPage();
        QCOMPARE(question->objectName(), u"StaffLogoutDialog"_s);
        QVERIFY(question->findChild<QLabel *>(u"ModalCardTitle"_s)->text() == u"התנתקות"_s);
        // The row's tag is part of the name, so the pictures of different rows do not overwrite
        // each other.
        saveShot(window.root.get(), u"placeholder_home_sign_out_"_s + QString::fromLatin1(QTest::currentDataTag()));
        question->findChild<QPushButton *>(u"StaffLogoutCancel"_s)->click();
        // Closing may take a few turns of the event loop, so the depth is polled. The session is
        // checked after that, when a wrong sign-out could already have happened.
        QTRY_COMPARE(window.navigator->depth(), 1);
        QVERIFY(auth()->isAuthenticated());

        // "התנתק" ends it.
        signOut->click();
        window.navigator->currentPage()->findChild<QPushButton *>(u"StaffLogoutConfirm"_s)->click();
        QTRY_VERIFY(!auth()->isAuthenticated());
        QCOMPARE(window.navigator->depth(), 1);
        // The session can end locally before the server hears of it, so the request is waited for
        // separately. More than one is accepted.
        QTRY_VERIFY(fx->server.countFor(u"/auth/logout"_s) >= 1);
    }
};

NUVELA_TEST_MAIN(TstRoleHomePlaceholders)
#include "tst_role_home_placeholders.moc"
