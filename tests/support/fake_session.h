#pragma once

// A session the window layer reads, set by hand: the identity it reports,
// the role-swap listeners registered on it and the push retries asked of it.
//
//   FakeSession session;
//   session.set(identity);   // reports the new identity and says so

#include "providers/session_view.h"

#include <QStringList>

#include <functional>

namespace nuvela::test {

class FakeSession final : public SessionView {
public:
    OverlayIdentity id;
    QStringList registered;
    int retries = 0;

    OverlayIdentity identity() const override { return id; }
    void retryPushRegistration() override { ++retries; }
    void addRoleSwapListener(const QString &name, std::function<void()>) override
    {
        if (!registered.contains(name))
            registered << name;
    }
    void set(OverlayIdentity identity)
    {
        id = std::move(identity);
        Q_EMIT changed();
    }
};

} // namespace nuvela::test
