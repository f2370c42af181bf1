/*
 * Checks how reachability reports turn into an online flag and two signals. Each test builds a
 * service with Source::none and hands it states itself: applyInitial sets the starting state
 * silently, while apply emits changed when the flag flips and backOnline when it flips to online.
 */
#include "services/shell/connectivity_service.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

using namespace nuvela;
using R = QNetworkInformation::Reachability;

class TestConnectivityService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlineUntilToldOtherwise()
    {
        ConnectivityService service(nullptr, ConnectivityService::Source::none);
        QVERIFY(service.isOnline());
        // Unknown counts as online; of these three values Disconnected alone means offline.
        QVERIFY(ConnectivityService::isOnlineFor(R::Unknown));
        QVERIFY(ConnectivityService::isOnlineFor(R::Site));
        QVERIFY(!ConnectivityService::isOnlineFor(R::Disconnected));
    }

    void startsOfflineWithoutNotifyingThenComesBack()
    {
        ConnectivityService service(nullptr, ConnectivityService::Source::none);
        QSignalSpy changed(&service, &ConnectivityService::changed);
        QSignalSpy backOnline(&service, &ConnectivityService::backOnline);
        // Starting offline is silent, yet it must be remembered, or the next report would not
        // count as a return.
        service.applyInitial(R::Disconnected);
        QVERIFY(!service.isOnline());
        QCOMPARE(changed.count(), 0);
        service.apply(R::Online);
        QVERIFY(service.isOnline());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backOnline.count(), 1);
    }

    void repeatedStateNotifiesOnce()
    {
        ConnectivityService service(nullptr, ConnectivityService::Source::none);
        QSignalSpy changed(&service, &ConnectivityService::changed);
        QSignalSpy backOnline(&service, &ConnectivityService::backOnline);
        service.apply(R::Disconnected);
        service.apply(R::Disconnected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backOnline.count(), 0);
        // Two reports add one change and one backOnline: the signals follow the flag, not each new
        // reachability value.
        service.apply(R::Local);
        service.apply(R::Online);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(backOnline.count(), 1);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
