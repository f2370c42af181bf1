#pragma once

// What a screen test with a signed-in session builds for each case: the
// fakes of AuthTestFixture (clock, stores, recording server), a recording
// UI bridge, the session's AuthProvider, an owner provider when the screens
// want one, and a right-to-left navigator window. A test class derives from
// it beside QObject:
//
//   class TstSomeScreens : public QObject, SessionScreenFixture {
//       void initTestCase() { prepareScreens(); }
//       void init()
//       {
//           startSession();
//           QVERIFY(showWindow());
//           signIn(u"owner"_s);
//       }
//       void cleanup() { endSession(); }
//   };

#include "models/user_type.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "theme/theme.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recorded_requests.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <memory>

namespace nuvela::test {

struct SessionScreenFixture {
    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<OwnerProvider> owner; // only after addOwner()
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;

    // Once for the test case: the bundled fonts, right to left and, when
    // asked, the house theme.
    static void prepareScreens(bool theme = false)
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        if (theme)
            AppTheme::apply(qApp, 1.0);
    }

    // The fakes and the bridge of one case.
    void startSession()
    {
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
    }
    // A window at `size` whose first page is `first` (a blank page when
    // null), shown; false when it never came up.
    [[nodiscard]] bool showWindow(QSize size = QSize(480, 860), QWidget *first = nullptr)
    {
        window = std::make_unique<NavigatorWindow>(first, size);
        return QTest::qWaitForWindowExposed(window->root.get());
    }
    // A stored session of `userType` with the token "tok" (and the user id
    // when given) restored, its probe answered.
    void restoreSession(const QString &userType, const QString &userId = {})
    {
        fx->storeSession(userType, QStringLiteral("tok"), QStringLiteral("ref"));
        if (!userId.isEmpty())
            fx->secure.values.insert(AuthProvider::kUserIdKey, userId);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
    }
    // The same, once the requests the restore started have ended; they are
    // forgotten.
    void signIn(const QString &userType, const QString &userId = {})
    {
        restoreSession(userType, userId);
        int seen = -1;
        while (seen != server().count()) {
            seen = server().count();
            QTest::qWait(150);
        }
        server().clearRequests();
    }
    // A provider that restored nothing, then told it is `userType` with the
    // token "tok" (no request is made).
    void assumeIdentity(UserType userType)
    {
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        AuthProvider::Identity id;
        id.token = QStringLiteral("tok");
        id.userType = userType;
        auth->setIdentity(id);
    }
    // An owner provider holding the token "tok".
    void addOwner()
    {
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(QStringLiteral("tok"));
    }
    // Everything of the case, the window first.
    void endSession()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        auth.reset();
        bridge.reset();
        fx.reset();
    }

    RecordingServer &server() { return fx->server; }
    QList<RecordedRequest> requestsTo(const QByteArray &verb, const QString &path) const
    {
        return test::requestsTo(fx->server, verb, path);
    }
    const RecordedRequest *lastTo(const QString &path) const { return test::lastTo(fx->server, path); }
    QString lastSnack() const { return bridge->snacks.isEmpty() ? QString() : bridge->snacks.constLast(); }
};

} // namespace nuvela::test
