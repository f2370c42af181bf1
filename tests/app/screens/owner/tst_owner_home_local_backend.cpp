// The owner's home signed in to the local backend as the seed owner: the
// start-up loads bring the seed layout (drawer and strip nodes, catalogue),
// and the notifications sheet lists the daycare's own history.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/owner_drawer.h"
#include "screens/owner/owner_drawer_items.h"
#include "screens/owner/owner_home_screen.h"
#include "screens/owner/owner_notifications_sheet.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/navigator.h"

#include "app/screens/owner/owner_screenshots.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/task_runner.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstOwnerHomeLocalBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<OwnerProvider> owner;

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        // As the program runs in Hebrew.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        LocalBackend::Options options;
        options.demoOtp = u"123456"_s;
        backend = std::make_unique<LocalBackend>(options);
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        ApiCore::setSiteUrl(backend->siteUrl());
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        QVERIFY(runTask(auth->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        const auto signedIn = runTask(auth->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(auth->token().has_value());
        owner = std::make_unique<OwnerProvider>();
    }
    void cleanupTestCase()
    {
        owner.reset();
        auth.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.reset();
        secure.reset();
        prefs.reset();
    }

    void homeOfTheSeedOwner()
    {
        Navigator nav;
        auto *home = new OwnerHomeScreen(auth.get(), owner.get());
        nav.push(home, {u"home"_s});
        nav.resize(420, 820);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        // The start-up loads run after the first frame and bring the layout.
        QTRY_VERIFY_WITH_TIMEOUT(owner->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!owner->isLoading());
        QTRY_VERIFY(auth->linkedRoles().has_value());
        // The holders notified at every step of the loads; the drawer was
        // built twice: at the start and for the layout.
        QCOMPARE(home->drawer()->rebuildCount(), 2);
        QCOMPARE(home->tabLabels(),
                 (QStringList{u"בית"_s, u"נוכחות"_s, u"צוות"_s, u"ילדים"_s, u"לוח אירועים"_s, u"דוחות"_s}));
        OwnerDrawer *drawer = home->drawer();
        QVERIFY(!drawer->showsFixedList());
        QCOMPARE(drawer->headerTitle(), u"גן נובלה הדגמה"_s);
        // The hidden excel-import node is left out; the seed's logout node closes the list.
        QVERIFY(!drawer->itemLabelled(u"📥 ייבוא מאקסל"_s));
        QVERIFY(drawer->itemLabelled(u"👶 ילדים"_s));
        QVERIFY(drawer->itemLabelled(u"התנתק"_s));
        saveOwnerHomeShot(&nav, u"seed_1_home"_s);

        home->menuButton()->click();
        QVERIFY(home->isDrawerOpen());
        saveOwnerHomeShot(&nav, u"seed_2_slide_out_drawer"_s);
        // "👶 ילדים" closes the drawer and selects the children tab.
        drawer->itemLabelled(u"👶 ילדים"_s)->click();
        QVERIFY(!home->isDrawerOpen());
        QCOMPARE(home->currentTabId(), u"children"_s);

        nav.resize(1100, 760);
        QTRY_VERIFY(home->isWideLayout());
        saveOwnerHomeShot(&nav, u"seed_3_permanent_drawer"_s);

        home->notificationsButton()->click();
        auto *sheet = qobject_cast<OwnerNotificationsSheet *>(nav.currentPage());
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading(), 10000);
        QVERIFY(!sheet->errorText().has_value());
        // Daycare 1's five entries, newest first; the other daycare's stays out.
        QCOMPARE(sheet->items().size(), 5);
        QCOMPARE(sheet->items().first().value(u"title"_s).toString(), u"תזכורת: אסיפת הורים"_s);
        QTRY_COMPARE(sheet->rows().size(), 5);
        QCOMPARE(sheet->rows().first()->findChild<QLabel *>(u"OwnerNotificationTime"_s)->text(), u"14/12/26 08:00"_s);
        saveOwnerHomeShot(&nav, u"seed_4_notifications"_s);
    }
};

QTEST_MAIN(TstOwnerHomeLocalBackend)
#include "tst_owner_home_local_backend.moc"
