#pragma once

// What a test of the signed-in session needs around it: a fake clock, an
// in-memory preferences store, a fake secure store (where the session is
// kept) and a recording server the client points at.
//
//   std::unique_ptr<test::AuthTestFixture> fx;
//   void init() { fx = std::make_unique<test::AuthTestFixture>(); }
//   void cleanup() { fx.reset(); }
//   ...
//   auto auth = fx->signedIn(u"owner"_s);       // a restored session
//   auto none = fx->restore();                  // nothing stored: signed out

#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "services/push/windows_push_service.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/recording_server.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace nuvela::test {

struct AuthTestFixture {
    // Destroyed in reverse: the server first, the clock last.
    FakeClock clock;
    FakePreferences prefs;
    FakeSecureStorage secure;
    RecordingServer server;

    // The device binding a stored session carries.
    static QString installBinding() { return QStringLiteral("0123456789abcdef0123456789abcdef"); }

    // The desktop notification poll that a sign-in or a restore starts is
    // answered apart, so it takes no scripted reply and is not recorded,
    // unless a test of the poll itself asks to see it.
    explicit AuthTestFixture(bool recordPolls = false)
    {
        ApiCore::setSiteUrl(server.siteUrl());
        if (!recordPolls)
            server.setApart(QStringLiteral("/push/poll-windows"), CannedReply::json(200, QJsonObject{}));
    }
    ~AuthTestFixture()
    {
        WindowsPushService::instance().shutdown();
        // Let deferred deletions run while the fakes live.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AuthTestFixture(const AuthTestFixture &) = delete;
    AuthTestFixture &operator=(const AuthTestFixture &) = delete;

    // Puts a session of `userType` in the secure store, bound to this
    // install; an empty `daycareName` stores none.
    void storeSession(const QString &userType, const QString &token, const QString &refreshToken,
                      const QString &daycareId = QStringLiteral("12"), const QString &daycareName = {})
    {
        secure.values = {{AuthProvider::kTokenKey, token},
                         {AuthProvider::kRefreshTokenKey, refreshToken},
                         {AuthProvider::kUserTypeKey, userType},
                         {AuthProvider::kDaycareIdKey, daycareId},
                         {AuthProvider::kInstallBindingKey, installBinding()}};
        if (!daycareName.isEmpty())
            secure.values.insert(AuthProvider::kDaycareNameKey, daycareName);
        prefs.setValue(AuthProvider::kInstallBindingKey, installBinding());
    }

    // A provider that has finished restoring what is stored; the requests
    // of the restore are forgotten.
    std::unique_ptr<AuthProvider> restore()
    {
        auto auth = std::make_unique<AuthProvider>();
        [&] { QTRY_VERIFY(!auth->isLoading()); }();
        server.clearRequests();
        return auth;
    }

    // The stored session restored with its probe answered.
    std::unique_ptr<AuthProvider> restoreWithProbe()
    {
        server.enqueue(CannedReply::json(200, QJsonObject{{QStringLiteral("id"), 12}}));
        return restore();
    }
};

} // namespace nuvela::test
