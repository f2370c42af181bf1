#include "widgets/platform/desktop_url_launcher.h"

#include "services/platform/url_launcher.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace nuvela {
namespace {

class DesktopUrlLauncher final : public UrlLauncher {
protected:
    bool isAvailable() const override
    {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    }
    bool launch(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

void installDesktopUrlLauncher()
{
    static DesktopUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
}

} // namespace nuvela
