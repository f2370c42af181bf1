/*
 * Asks the backend for the newest build and, when it is newer than both the installed and the
 * dismissed one, hands an offer to a presenter installed by other code.
 * checkAndShowDialogIfNeeded() drives the path: fetchVersionReply() gets the JSON, readReply()
 * parses it, updateOffered() decides and offerFor() makes the text and link. Checks share one
 * request and, for a short time, its answer through a static slot without a lock, so they must run
 * on one thread.
 */
#include "services/shell/app_update_service.h"
#include "utils/log_categories.h"

#include "services/api/api_core.h"
#include "services/platform/device_info.h"
#include "services/platform/preferences.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/json_readers.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

AppUpdateService::DialogPresenter &updateDialogPresenter()
{
    static AppUpdateService::DialogPresenter instance;
    return instance;
}

// Trimming makes a field of blanks count as empty, which offerFor() treats as no address.
QString offerText(const QJsonObject &reply, const QString &key)
{
    return safeString(reply.value(key)).value_or(QString()).trimmed();
}

// Only web pages are handed to the system from this dialog.
bool isWebAddress(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Strict parsing rejects malformed text instead of repairing it. A link such as market: or
    // file: fails the scheme test.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// One request to the version endpoint, shared by every check that comes
// while it runs and, once answered, by those within kReplyKept.
struct VersionAsk {
    QUrl url;
    // Declared before the reply so that it is destroyed after it. Both pointers are null once
    // `done` is set.
    std::unique_ptr<QNetworkAccessManager> http;
    std::unique_ptr<QNetworkReply> reply;
    bool done = false;
    std::optional<QJsonObject> body; // none: the request failed
    qint64 answeredAtMs = 0;
};

// Holds the latest request only. Checks still waiting on an older one keep it alive through their
// own shared_ptr.
std::shared_ptr<VersionAsk> &lastVersionAsk()
{
    static std::shared_ptr<VersionAsk> instance;
    return instance;
}

// A running request serves every check for the same address, whatever timeout that check asked
// for. A finished one serves only if it succeeded and is recent, so a failure is asked again by
// the next check.
bool servesNow(const VersionAsk &ask, const QUrl &url)
{
    if (ask.url != url)
        return false;
    if (!ask.done)
        return true;
    // A clock set back counts as stale too.
    const qint64 age = Clock::instance().nowMs() - ask.answeredAtMs;
    return ask.body && age >= 0 && age < AppUpdateService::kReplyKept.count();
}

// The reply's body when it is a 2xx with an object; none otherwise.
std::optional<QJsonObject> readBody(QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status < 200 || status > 299)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(reply.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// Has three outcomes: none when the backend does not report success, an exception when
// latest_build is present but not a number, otherwise the parsed reply.
std::optional<AppUpdateService::VersionReply> AppUpdateService::readReply(const QJsonObject &reply)
{
    if (safeBool(reply.value(u"success"_s)) != true)
        return std::nullopt;
    VersionReply out;
    const QJsonValue build = reply.value(u"latest_build"_s);
    if (!build.isUndefined() && !build.isNull()) {
        if (!build.isDouble())
            throw AppException(u"latest_build is not a number"_s);
        // A number that safeInt cannot read becomes 0, which updateOffered() turns down.
        out.latestBuild = safeInt(build).value_or(0);
    }
    out.latestVersion = offerText(reply, u"latest_version"_s);
    out.iosStoreUrl = offerText(reply, u"ios_store_url"_s);
    out.websiteInfoUrl = offerText(reply, u"website_info_url"_s);
    out.apkDirectUrl = offerText(reply, u"apk_direct_url"_s);
    return out;
}

// With build 42 out and 40 installed, a dismissed 41 still gives an offer, a dismissed 42 does
// not, and build 43 is offered again.
bool AppUpdateService::updateOffered(qint64 latestBuild, qint64 installedBuild, qint64 dismissedBuild)
{
    return latestBuild > 0 && installedBuild < latestBuild && dismissedBuild < latestBuild;
}

// Falls back to 0 when the version has no numeric build part; any positive latest build then
// counts as newer.
qint64 AppUpdateService::installedBuild()
{
    const QString build = DeviceInfo::splitVersion(DeviceInfo::instance().appVersion()).buildNumber.trimmed();
    bool ok = false;
    const qint64 number = build.toLongLong(&ok);
    return ok ? number : 0;
}

// Joins the kept request when servesNow() allows it, else starts one. Throws on a refused address
// or a failed request, and every check waiting on that request gets the same failure.
QCoro::Task<QJsonObject> AppUpdateService::fetchVersionReply(std::chrono::milliseconds timeout)
{
    const QUrl url(ApiCore::baseUrl() + u"/app/version"_s);
    if (!ApiCore::isAllowedAddress(url))
        throw AppException(u"version address refused"_s);
    std::shared_ptr<VersionAsk> &last = lastVersionAsk();
    if (!last || !servesNow(*last, url)) {
        auto ask = std::make_shared<VersionAsk>();
        ask->url = url;
        ask->http = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        // The check that starts the request sets the timeout for those that join it.
        request.setTransferTimeout(int(timeout.count()));
        ask->reply.reset(ask->http->get(request));
        // Stored before the first suspension, so a check arriving meanwhile finds this request and
        // does not send a second one.
        last = ask;
    }
    // Held here: a later check may replace the kept one meanwhile.
    const std::shared_ptr<VersionAsk> ask = last;
    if (!ask->done) {
        co_await qCoro(ask->reply.get()).waitForFinished();
        // The first check to wake reads the reply for all of them.
        if (!ask->done) {
            // The body must be read before the reply is released below. The age counts from this
            // moment, not from when the request was sent.
            ask->body = readBody(*ask->reply);
            ask->answeredAtMs = Clock::instance().nowMs();
            ask->done = true;
            // The client and its reply go once their signal has returned.
            ask->reply.release()->deleteLater();
            ask->http.release()->deleteLater();
        }
    }
    if (!ask->body)
        throw AppException(u"version request failed"_s);
    // A copy: QCoro's return of an lvalue moves from it, and the kept
    // answer serves the checks that come later.
    const QJsonObject body = *ask->body;
    co_return body;
}

void AppUpdateService::resetForTesting()
{
    lastVersionAsk().reset();
}

// The version goes in before the full stop, so the sentence also reads correctly when none is
// known.
QString AppUpdateService::dialogText(const QString &latestVersion)
{
    QString text = u"יש גרסה חדשה של Nuvela"_s;
    if (!latestVersion.isEmpty())
        text += u" ("_s + latestVersion + u")"_s;
    text += u".\nבאנדרואיד: אם «חנות Play» מציגה שגיאה או «הפריט לא נמצא», ייתכן שאינך ברשימת הבודקים "
            u"הפנימיים — פנה למנהל המערכת להוסיף אותך ב-Google Play Console, או הורד מהאתר (APK)."_s;
    return text;
}

// The store address comes first, then the information page, then the APK. The first non-empty one
// decides: if it is no web address, the offer keeps its text but has no link, and the next address
// is not tried.
AppUpdateService::Offer AppUpdateService::offerFor(const VersionReply &reply)
{
    Offer offer;
    offer.latestBuild = reply.latestBuild;
    offer.latestVersion = reply.latestVersion;
    offer.text = dialogText(reply.latestVersion);
    QString label;
    QString address;
    if (!reply.iosStoreUrl.isEmpty()) {
        label = u"מעבר לעדכון (App Store / TestFlight)"_s;
        address = reply.iosStoreUrl;
    } else {
        label = u"דף מידע באתר"_s;
        address = reply.websiteInfoUrl.isEmpty() ? reply.apkDirectUrl : reply.websiteInfoUrl;
    }
    if (isWebAddress(address)) {
        offer.linkLabel = label;
        offer.linkUrl = address;
    } else if (!address.isEmpty()) {
        qCInfo(lcUpdate) << "update link is not a web address; no link button";
    }
    return offer;
}

void AppUpdateService::setDialogPresenter(DialogPresenter dialogPresenter)
{
    updateDialogPresenter() = std::move(dialogPresenter);
}

// Runs the whole check and waits for the dialog. Errors end it quietly, so callers need no
// handling of their own.
QCoro::Task<> AppUpdateService::checkAndShowDialogIfNeeded(QObject *context)
{
    // Becomes null if the object is destroyed while the request runs; a plain pointer would dangle
    // after the co_await.
    const QPointer<QObject> mounted(context);
    if (!mounted)
        co_return;
    std::optional<Offer> offer;
    try {
        const qint64 installed = installedBuild();
        const QJsonObject body = co_await fetchVersionReply(kDialogTimeout);
        const std::optional<VersionReply> reply = readReply(body);
        if (!reply)
            co_return;
        // A missing preference reads as 0, meaning that no build was dismissed.
        const qint64 dismissed = Preferences::instance().value(kDismissedKey).toLongLong();
        if (!updateOffered(reply->latestBuild, installed, dismissed))
            co_return;
        offer = offerFor(*reply);
    } catch (...) {
        // Every failure of the check is silent.
        co_return;
    }
    // Tested again because both the context and the presenter may have changed during the request.
    if (!mounted || !updateDialogPresenter())
        co_return;
    // A copy: the presenter may be replaced while the dialog is open.
    const DialogPresenter show = updateDialogPresenter();
    try {
        co_await show(mounted.data(), *offer);
    } catch (...) {
    }
}

// Stores the build that the next check reads as dismissed; only a higher build is offered after
// that.
void AppUpdateService::setAside(qint64 latestBuild)
{
    Preferences::instance().setValue(kDismissedKey, latestBuild);
}

} // namespace nuvela
