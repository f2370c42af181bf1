#pragma once

// What a test of owner screens against a scripted server keeps for all its
// cases: the recording server the client points at, a recording UI bridge,
// an owner provider holding the token "tok" and a navigator whose first page
// stays while each case's pages come and go. A test class derives from it
// beside QObject:
//
//   class TstSomeScreens : public QObject, OwnerScreenFixture {
//       void initTestCase()
//       {
//           startOwner();
//           QVERIFY(showNavigator(QSize(480, 900)));
//       }
//       void cleanupTestCase() { stopOwner(); }
//       void init() { clearRecords(); }
//       void cleanup() { closePages(); }
//   };

#include "providers/owner_provider.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/fake_clock.h"
#include "support/recorded_requests.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"

#include <QApplication>
#include <QDateTime>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace nuvela::test {

struct OwnerScreenFixture {
    std::unique_ptr<FakeClock> clock; // only when startOwner was given a time
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<Navigator> nav;

    // The bundled fonts, right to left, the fake clock at `now` when given,
    // the server, the bridge and the owner.
    void startOwner(const std::optional<QDateTime> &now = std::nullopt)
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        if (now)
            clock = std::make_unique<FakeClock>(*now); // installs itself as the clock
        server = std::make_unique<RecordingServer>();
        ApiCore::setSiteUrl(server->siteUrl());
        bridge = std::make_unique<RecordingUiBridge>();
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(QStringLiteral("tok"));
    }
    // The navigator with `first` as its first page (a blank page when null),
    // at `size`, shown; false when its window never came up.
    [[nodiscard]] bool showNavigator(QSize size, QWidget *first = nullptr)
    {
        nav = std::make_unique<Navigator>();
        nav->push(first ? first : new QWidget, {QStringLiteral("home")});
        nav->resize(size);
        nav->show();
        return QTest::qWaitForWindowExposed(nav.get());
    }
    // Everything again, in reverse, once the pages' deferred deletions ran.
    void stopOwner()
    {
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        bridge.reset();
        clock.reset();
        server.reset();
    }

    // Forgets what earlier cases recorded and the owner's last error.
    void clearRecords()
    {
        server->clearRequests();
        bridge->clear();
        owner->_setError(std::nullopt);
    }
    // Back to the first page, once what the case started has finished loading.
    void closePages()
    {
        nav->popUntilFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
    }

    QList<RecordedRequest> requestsTo(const QString &path) const { return test::requestsTo(*server, path); }
    QList<RecordedRequest> requestsTo(const QByteArray &verb, const QString &path) const
    {
        return test::requestsTo(*server, verb, path);
    }
};

} // namespace nuvela::test
