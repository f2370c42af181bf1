#pragma once

#include "services/platform/url_launcher.h"

#include <QList>
#include <QStringList>

namespace nuvela::test {

// A launcher that records what it was asked to open instead of opening it;
// installs itself for its lifetime. The scheme rule of UrlLauncher applies
// as in the real one. Set `systemOpens` false to make the system fail.
class FakeUrlLauncher final : public UrlLauncher {
public:
    FakeUrlLauncher() { UrlLauncher::setInstance(this); }
    ~FakeUrlLauncher() override { UrlLauncher::setInstance(nullptr); }

    // Every address handed to the system, in order.
    QList<QUrl> opened;
    bool systemOpens = true;
    // Schemes no application takes (no dialler: {"tel"}).
    QStringList unhandledSchemes;

protected:
    bool isAvailable() const override { return true; }
    bool hasHandler(const QUrl &url) const override { return !unhandledSchemes.contains(url.scheme().toLower()); }
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return systemOpens;
    }
};

} // namespace nuvela::test
