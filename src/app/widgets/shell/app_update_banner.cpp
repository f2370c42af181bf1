/*
 * Builds a strip that stays hidden until a version check finds a build to offer. The constructor
 * lays out the widgets and queues check(), which awaits the version reply, compares it with the
 * installed build and the one set aside in the preferences, and fills the fields and the text when
 * there is an offer. Those fields then feed the two buttons: dismiss() stores the offered build,
 * and openUpdate() picks a web address from them.
 */
#include "widgets/shell/app_update_banner.h"

#include "services/platform/preferences.h"
#include "services/platform/url_launcher.h"
#include "services/shell/app_update_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr std::chrono::milliseconds kBannerTimeout{10'000};

} // namespace

AppUpdateBanner::AppUpdateBanner(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"AppUpdateBanner"_s);
    setAttribute(Qt::WA_StyledBackground);
    setDirection(this, Direction::rightToLeft);
    // The selector names this object, so it must match the object name set above. A bare QFrame
    // rule would also reach the labels inside, since QLabel is itself a QFrame.
    AppTheme::setStyle(this, u"QFrame#AppUpdateBanner { background: #FFF8E1; border-bottom: 1px solid #FFE082; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::xs);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"cloud_download"_s, QColor::fromRgb(AppTheme::kWarningInk)).pixmap(22, 22));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    m_text = new QLabel(this);
    m_text->setObjectName(u"AppUpdateBannerText"_s);
    m_text->setWordWrap(true);
    AppTheme::setStyle(m_text, u"color: @heading; font-size: @fs(13); font-weight: 600;"_s);
    row->addWidget(m_text, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"AppUpdateBannerClose"_s);
    m_close->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kWarningInk)));
    m_close->setToolTip(u"הסתר עד גרסה הבאה"_s);
    m_close->setAccessibleName(u"הסתר עד גרסה הבאה"_s);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    m_update = new QPushButton(u"עדכון (App Store / TestFlight)"_s, this);
    m_update->setObjectName(u"AppUpdateBannerUpdate"_s);
    m_update->setProperty("buttonStyle", u"text"_s);
    m_update->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_update);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(m_close, &QToolButton::clicked, this, &AppUpdateBanner::dismiss);
    connect(m_update, &QPushButton::clicked, this, &AppUpdateBanner::openUpdate);
    // Nothing shows while the check runs or when nothing is offered.
    setVisible(false);
    // The check starts once the strip is in place.
    QTimer::singleShot(0, this, [this] { check(); });
}

QString AppUpdateBanner::textFor(const QString &latestVersion, qint64 installedBuild, qint64 latestBuild)
{
    QString text = u"עדכון אפליקציה זמין"_s;
    if (!latestVersion.isEmpty())
        text += u" "_s + latestVersion;
    text += u" (מקומי: build "_s + QString::number(installedBuild) + u" · אחרון: "_s + QString::number(latestBuild)
        + u")"_s;
    return text;
}

// Empty until a check has made an offer, since the label is created without text.
QString AppUpdateBanner::text() const
{
    return m_text->text();
}

// Runs detached from the timer, with nobody awaiting the task, so failures are handled here
// instead of being passed on.
QCoro::Task<> AppUpdateBanner::check()
{
    // The strip may be destroyed while the reply is awaited; after the co_await, members may be
    // touched only once this pointer has proved non-null.
    QPointer<AppUpdateBanner> self(this);
    try {
        const qint64 installed = AppUpdateService::installedBuild();
        const QJsonObject body = co_await AppUpdateService::fetchVersionReply(kBannerTimeout);
        if (!self)
            co_return;
        const std::optional<AppUpdateService::VersionReply> reply = AppUpdateService::readReply(body);
        m_checking = false;
        // An unreadable reply leaves m_visible false, so it ends like a check with no offer.
        if (reply) {
            const qint64 dismissed = Preferences::instance().value(kDismissedKey).toLongLong();
            m_visible = AppUpdateService::updateOffered(reply->latestBuild, installed, dismissed);
            if (m_visible) {
                m_installedBuild = installed;
                m_latestBuild = reply->latestBuild;
                m_latestVersion = reply->latestVersion;
                m_iosStoreUrl = reply->iosStoreUrl;
                m_websiteInfoUrl = reply->websiteInfoUrl;
                m_text->setText(textFor(m_latestVersion, m_installedBuild, m_latestBuild));
            }
        }
    } catch (...) {
        // Every failure of the check is silent: the strip stays hidden.
        if (self)
            m_checking = false;
    }
    // Tested again because the catch block also falls through to here when the strip is already
    // gone.
    if (!self)
        co_return;
    // Reached after success and failure alike, so checked() is emitted in both cases as long as
    // the strip lives.
    setVisible(m_visible);
    Q_EMIT checked();
}

void AppUpdateBanner::dismiss()
{
    // The build stays 0 until an offer is stored, and a 0 must not overwrite a build set aside
    // earlier.
    if (m_latestBuild > 0)
        Preferences::instance().setValue(kDismissedKey, m_latestBuild);
    m_visible = false;
    hide();
}

void AppUpdateBanner::openUpdate()
{
    // The store address wins and the website page is the fallback; with neither, the click does
    // nothing.
    const QString address = m_iosStoreUrl.isEmpty() ? m_websiteInfoUrl : m_iosStoreUrl;
    if (address.isEmpty())
        return;
    // Strict parsing makes a malformed address invalid instead of repairing it, so the check below
    // can reject it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web pages are handed to the system; anything else does nothing.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return;
    UrlLauncher &launcher = UrlLauncher::instance();
    if (launcher.canOpen(url))
        launcher.open(url);
}

} // namespace nuvela

#include "moc_app_update_banner.cpp"
