/*
 * Puts an address through the same checks in canOpen() and open(): the scheme rule, then a present
 * desktop, then an application for the scheme; only open() goes on to launch(). The virtual steps
 * come from whichever launcher instance() returns, the installed one or a static fallback that has
 * no desktop. A refusal in open() ends in a log line and false.
 */
#include "services/platform/url_launcher.h"

#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

// The stand-in while no desktop launcher is installed.
class NoDesktopUrlLauncher final : public UrlLauncher {
protected:
    bool isAvailable() const override { return false; }
    bool launch(const QUrl &) override { return false; }
};

UrlLauncher *g_urlLauncherOverride = nullptr;

// The address as it may appear in a log line: no query, fragment or user
// details, and never long.
QString loggable(const QUrl &url)
{
    // The cut comes after the parts are removed: a remaining text of 81 characters becomes the
    // first 80 and an ellipsis.
    QString text = url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (text.size() > 80)
        text = text.left(80) + u'…';
    return text;
}

} // namespace

bool UrlLauncher::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"tel")
        return !url.path().trimmed().isEmpty();
    // Schemes such as file: and custom ones also arrive here and yield false.
    return scheme == u"mailto";
}

bool UrlLauncher::canOpen(const QUrl &url) const
{
    return isAllowed(url) && isAvailable() && hasHandler(url);
}

bool UrlLauncher::open(const QUrl &url)
{
    // The scheme rule comes first, so hasHandler() and launch() see only allowed addresses from
    // here.
    if (!isAllowed(url)) {
        qCWarning(lcPlatform).noquote() << u"[url/open] refused an address of scheme \"%1\" (%2) - not opened"_s.arg(
            url.scheme(), loggable(url));
        return false;
    }
    if (!isAvailable()) {
        qCWarning(lcPlatform).noquote() << u"[url/open] no desktop to open a %1 address - not opened"_s.arg(
            url.scheme());
        return false;
    }
    if (!hasHandler(url)) {
        qCWarning(lcPlatform).noquote() << u"[url/open] no application takes %1 addresses here - not opened"_s.arg(
            url.scheme());
        return false;
    }
    if (!launch(url)) {
        qCWarning(lcPlatform).noquote() << u"[url/open] the system did not open a %1 address - not opened"_s.arg(
            url.scheme());
        return false;
    }
    return true;
}

UrlLauncher &UrlLauncher::instance()
{
    static NoDesktopUrlLauncher noDesktop;
    return g_urlLauncherOverride ? *g_urlLauncherOverride : noDesktop;
}

void UrlLauncher::setInstance(UrlLauncher *launcher)
{
    g_urlLauncherOverride = launcher;
}

} // namespace nuvela
