#pragma once

// The membership tests sign in as the daycare-2 owner (0505678901), whose
// daycare the seed gives an association account and message packages.

#include "providers/auth_provider.h"

#include "support/owner_backend_fixture.h"
#include "support/task_runner.h"

#include <QtTest>

namespace nuvela::test {

inline void signInNorthOwner(OwnerBackendFixture &fixture)
{
    QVERIFY(fixture.backend->reset());
    fixture.secure->values.clear();
    fixture.auth = std::make_unique<AuthProvider>();
    QTRY_VERIFY(!fixture.auth->isLoading());
    const QString phone = QStringLiteral("0505678901");
    QVERIFY(runTask(fixture.auth->requestOtp(phone, QStringLiteral("owner"))).ok());
    QVERIFY(runTask(fixture.auth->verifyOtp(QStringLiteral("123456"), phone, QStringLiteral("owner"))).ok());
}

} // namespace nuvela::test
