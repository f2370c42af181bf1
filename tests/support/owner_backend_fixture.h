#pragma once

// What a test of owner screens against the local backend keeps for all its
// cases: in-memory stores, the backend with its demo data (every one-time
// code is "123456") and the demo owner's session. A test class derives from
// it beside QObject:
//
//   class TstSomeScreens : public QObject, OwnerBackendFixture {
//       void initTestCase()
//       {
//           QVERIFY(startBackend());
//           signInOwner();
//       }
//       void cleanupTestCase() { stopBackend(); }
//   };

#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "theme/theme.h"

#include "support/demo_backend.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace nuvela::test {

struct OwnerBackendFixture {
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<AuthProvider> auth;

    // The bundled fonts, right to left, the stores and the backend with the
    // client pointed at it; false (with the failure recorded) when the
    // backend did not start.
    [[nodiscard]] bool startBackend()
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        return startDemoBackend(backend);
    }
    // A fresh provider signed in as the demo owner with the demo code.
    void signInOwner()
    {
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        const QString phone = QStringLiteral("0501234567");
        QVERIFY(runTask(auth->requestOtp(phone, QStringLiteral("owner"))).ok());
        const auto signedIn = runTask(auth->verifyOtp(QStringLiteral("123456"), phone, QStringLiteral("owner")));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(auth->token().has_value());
    }
    // The session, once its deferred deletions ran, then the rest.
    void stopBackend()
    {
        auth.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.reset();
        secure.reset();
        prefs.reset();
    }
};

} // namespace nuvela::test
