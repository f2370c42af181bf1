/*
 * Opens the page from appPageUrl() outside the program through UrlLauncher, either for a video
 * call or to install the app. The call path awaits logToServer before launching, and again if
 * nothing opened; the install path only launches. Both end in showExternalLaunchBlockedHint when
 * the launch fails. No state is kept between calls: the token travels as a parameter.
 */
#include "services/owner/mda_emergency.h"

#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "utils/log_categories.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QUrl MdaEmergency::appPageUrl()
{
    return QUrl(QStringLiteral(NUVELA_MDA_APP_URL));
}

QString MdaEmergency::appPackageId()
{
    return QStringLiteral(NUVELA_MDA_APP_PACKAGE);
}

QString MdaEmergency::blockedLaunchHint(const QString &actionLabel)
{
    return u"לא נפתחה אפליקציה חיצונית — "_s + actionLabel + u"."_s
        + u" במכשיר מנוהל ייתכן שמדיניות MDM חוסמת יציאה מ-Nuvela. יש לאשר פתיחת אפליקציות חיצוניות ואת חבילת מד״א שלי ("_s
        + appPackageId() + u")."_s;
}

QCoro::Task<> MdaEmergency::launchVideoOrFallback(std::optional<QString> token)
{
    // The launch waits for this record to finish, including a position lookup limited to 4000 ms.
    // Without a token it returns at once.
    co_await logToServer(token, u"mda_video_launch_attempt"_s);
    bool opened = false;
    try {
        const QUrl page = appPageUrl();
        UrlLauncher &launcher = UrlLauncher::instance();
        // open() runs only after canOpen() agrees. If either throws, `opened` stays false, so an
        // exception takes the same fallback as a refusal.
        opened = launcher.canOpen(page) && launcher.open(page);
    } catch (const std::exception &error) {
        qCWarning(lcEmergency).noquote() << u"MdaEmergency.launchVideoOrFallback: "_s + errorText(error);
    }
    if (opened)
        co_return;
    co_await logToServer(token, u"mda_external_launch_all_failed"_s);
    showExternalLaunchBlockedHint(u"שיחת וידאו מד״א"_s);
}

QCoro::Task<> MdaEmergency::openInstallPage()
{
    bool opened = false;
    try {
        const QUrl page = appPageUrl();
        UrlLauncher &launcher = UrlLauncher::instance();
        opened = launcher.canOpen(page) && launcher.open(page);
    } catch (const std::exception &error) {
        qCWarning(lcEmergency).noquote() << u"MdaEmergency.openInstallPage: "_s + errorText(error);
    }
    if (!opened)
        showExternalLaunchBlockedHint(u"הורדת אפליקציית מד״א"_s);
    // Nothing is awaited in this function, so this statement is what makes it a coroutine, as its
    // return type requires.
    co_return;
}

QCoro::Task<> MdaEmergency::logToServer(std::optional<QString> token, QString event)
{
    if (!token || token->isEmpty())
        co_return;
    const std::optional<AttendanceGpsFix> fix = co_await tryGetDevicePosition(true, kPositionLimitMs);
    if (!fix) {
        qCInfo(lcEmergency).noquote()
            << u"[mdaEmergency] position lookup failed or timed out - the incident goes without coordinates"_s;
    }
    // Both stay empty without a fix, and the incident is still sent.
    std::optional<double> lat;
    std::optional<double> lng;
    if (fix) {
        lat = fix->lat;
        lng = fix->lng;
    }
    try {
        const std::shared_ptr<ApiService> api = ApiService::shared();
        co_await api->logEmergencyIncident(*token, event, u"critical"_s, u"mda_app"_s, lat, lng);
    } catch (...) {
        // Everything is caught because launchVideoOrFallback awaits this function outside its own
        // try block: an exception leaving here would stop the launch or the hint.
        qCWarning(lcEmergency).noquote() << u"MdaEmergency._logToServer failed (non-blocking): "_s
                + errorText(std::current_exception());
    }
}

void MdaEmergency::showExternalLaunchBlockedHint(const QString &actionLabel)
{
    if (UiBridge *bridge = UiBridge::instance())
        bridge->showSnackBar(blockedLaunchHint(actionLabel), SnackKind::info, kHintDuration);
}

} // namespace nuvela
