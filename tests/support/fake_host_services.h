#pragma once

// Host services for tests: the answer each channel's method gives, and the
// calls made, in order. Installs itself as the application's host for its
// lifetime. Answers come later on the event loop, as the host's do.
//
//   FakeHostServices host;
//   host.answers[u"subscribe"_s] = host::MethodResponse::success(QVariantMap{…});

#include "services/platform/host_channel.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QTimer>

namespace nuvela::test {

class FakeHostServices final : public host::HostServices {
public:
    FakeHostServices() { HostChannel::setHostServices(this); }
    ~FakeHostServices() override { HostChannel::setHostServices(nullptr); }
    FakeHostServices(const FakeHostServices &) = delete;
    FakeHostServices &operator=(const FakeHostServices &) = delete;

    void invokeMethod(const QString &channel, const QString &method, const QVariant &,
                      host::MethodResultCallback onResult) override
    {
        calls.append({channel, method});
        const host::MethodResponse answer = answers.value(method, host::MethodResponse::notImplemented());
        QTimer::singleShot(0, [onResult, answer] { onResult(answer); });
    }
    host::ServiceRegistry platformServices() const override { return {}; }

    QHash<QString, host::MethodResponse> answers; // by method; "not implemented" for the rest
    QList<QPair<QString, QString>> calls; // (channel, method)
};

} // namespace nuvela::test
