// The owner home's update strip against the local backend announcing a
// newer build: when it shows, its text, and that its set-aside build and the
// dialog's are kept apart.

#include "services/api/api_core.h"
#include "services/shell/app_update_service.h"
#include "widgets/shell/app_update_banner.h"

#include "support/fake_device_info.h"
#include "support/fake_preferences.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Runs the update strip against two local backends, which are started once and shared by the
// tests. Before each test the preferences and the device info are replaced, the installed build is
// set to 6 and the API is pointed at the announcing backend; a test that needs another case
// changes these before it calls shownBanner(). That helper shows a banner and waits for its check,
// so the assertions look at a settled strip.
class TstAppUpdateBanner : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> announcing; // announces build 7
    std::unique_ptr<LocalBackend> plain; // the demo's default: announces none
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeDeviceInfo> device;

    // A banner on a shown page, once its check ended.
    std::unique_ptr<QWidget> shownBanner(AppUpdateBanner *&banner)
    {
        auto page = std::make_unique<QWidget>();
        banner = new AppUpdateBanner(page.get());
        QSignalSpy checked(banner, &AppUpdateBanner::checked);
        page->show();
        // A check that does not end within five seconds only logs a warning here; the assertions
        // on isChecking() turn it into a failure.
        if (!checked.wait(5000))
            qWarning("the banner's check did not end");
        // The page owns the banner, so the caller must keep the returned page for as long as it
        // uses the banner pointer.
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        LocalBackend::Options options;
        options.extraArguments = {u"--latest-build"_s, u"7"_s};
        announcing = std::make_unique<LocalBackend>(options);
        QVERIFY2(announcing->isRunning(), qPrintable(announcing->errorString()));
        plain = std::make_unique<LocalBackend>();
        QVERIFY2(plain->isRunning(), qPrintable(plain->errorString()));
    }
    void init()
    {
        // New preferences for each test, so a build set aside in one does not hide the strip in
        // the next.
        prefs = std::make_unique<FakePreferences>();
        device = std::make_unique<FakeDeviceInfo>();
        // The number after the plus is the build: 6 is below the announced 7, so there is
        // something to offer unless a test changes this.
        device->versionAndBuild = u"1.0.1+6"_s;
        ApiCore::setSiteUrl(announcing->siteUrl());
    }
    void cleanup()
    {
        device.reset();
        prefs.reset();
    }
    void cleanupTestCase()
    {
        announcing.reset();
        plain.reset();
    }

    void showsANewerBuild()
    {
        AppUpdateBanner *banner = nullptr;
        const auto page = shownBanner(banner);
        QVERIFY(!banner->isChecking());
        QVERIFY(banner->isOffered());
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), u"עדכון אפליקציה זמין 1.0.1 (מקומי: build 6 · אחרון: 7)"_s);
        QCOMPARE(AppUpdateBanner::textFor(QString(), 57, 58), u"עדכון אפליקציה זמין (מקומי: build 57 · אחרון: 58)"_s);
        QCOMPARE(banner->findChild<QAbstractButton *>(u"AppUpdateBannerClose"_s)->toolTip(), u"הסתר עד גרסה הבאה"_s);
    }

    void hiddenWhenNothingNewer_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("announcingBackend");
        // 7 against 7: an equal build is not newer, so the strip stays hidden.
        QTest::newRow("same build") << u"1.0.1+7"_s << true;
        QTest::newRow("none announced") << u"1.0.1+6"_s << false;
    }
    void hiddenWhenNothingNewer()
    {
        QFETCH(QString, installed);
        QFETCH(bool, announcingBackend);
        device->versionAndBuild = installed;
        ApiCore::setSiteUrl((announcingBackend ? announcing : plain)->siteUrl());
        AppUpdateBanner *banner = nullptr;
        const auto page = shownBanner(banner);
        QVERIFY(!banner->isChecking());
        QVERIFY(!banner->isVisible());
    }

    void noBackendIsSilent()
    {
        // Nothing is expected to listen on this port, so the check gets no answer. It must still
        // end and leave the strip hidden.
        ApiCore::setSiteUrl(u"http://127.0.0.1:1"_s);
        AppUpdateBanner *banner = nullptr;
        const auto page = shownBanner(banner);
        QVERIFY(!banner->isChecking());
        QVERIFY(!banner->isVisible());
    }

    void closingSetsAsideItsOwnBuildOnly()
    {
        AppUpdateBanner *banner = nullptr;
        // Not const, because a second page replaces this one below. The new banner is made and
        // checked before the assignment destroys the first page, and the pointer then names the
        // new banner.
        auto page = shownBanner(banner);
        QVERIFY(banner->isVisible());
        banner->findChild<QAbstractButton *>(u"AppUpdateBannerClose"_s)->click();
        QVERIFY(!banner->isVisible());
        QCOMPARE(prefs->value(AppUpdateBanner::kDismissedKey).toLongLong(), 7);
        QVERIFY(!prefs->contains(AppUpdateService::kDismissedKey));
        // A new strip stays away for build 7.
        page = shownBanner(banner);
        QVERIFY(!banner->isVisible());
    }

    void theDialogsSetAsideLeavesTheStrip()
    {
        // Sets aside the very build the backend announces, but through the service. The strip must
        // still show and its own key stay unset.
        AppUpdateService::setAside(7);
        AppUpdateBanner *banner = nullptr;
        const auto page = shownBanner(banner);
        QVERIFY(banner->isVisible());
        QVERIFY(!prefs->contains(AppUpdateBanner::kDismissedKey));
    }
};

NUVELA_TEST_MAIN(TstAppUpdateBanner)
#include "tst_app_update_banner.moc"
