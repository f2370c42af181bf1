#pragma once

// Starts the local backend with its demo data, every one-time code
// "123456", and points the client at it; false (with the failure recorded
// in the running test function) when it did not start.

#include "services/api/api_core.h"

#include "support/local_backend_fixture.h"

#include <QTest>

#include <memory>

namespace nuvela::test {

[[nodiscard]] inline bool startDemoBackend(std::unique_ptr<LocalBackend> &backend)
{
    LocalBackend::Options options;
    options.demoOtp = QStringLiteral("123456");
    backend = std::make_unique<LocalBackend>(options);
    [&] { QVERIFY2(backend->isRunning(), qPrintable(backend->errorString())); }();
    if (QTest::currentTestFailed())
        return false;
    ApiCore::setSiteUrl(backend->siteUrl());
    return true;
}

} // namespace nuvela::test
