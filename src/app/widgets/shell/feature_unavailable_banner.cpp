/*
 * Builds a notice that starts out hidden and shows itself only once an asynchronous check has
 * reported that device authentication is missing. The constructor lays out the row and starts the
 * check; the result arrives later, when the widget may already be gone.
 */
#include "widgets/shell/feature_unavailable_banner.h"

#include "services/shell/app_lock_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FeatureUnavailableBanner::FeatureUnavailableBanner(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"FeatureUnavailableBanner"_s);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#FeatureUnavailableBanner { background: @mainTint; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"info"_s, QColor(AppTheme::kSecondaryText)).pixmap(20, 20));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(
        u"טביעת אצבע, זיהוי פנים ונעילת המסך של המערכת אינם זמינים במחשב הזה. אפשר לנעול בקוד PIN של האפליקציה."_s,
        this);
    text->setObjectName(u"FeatureUnavailableText"_s);
    text->setWordWrap(true);
    text->setProperty("textStyle", u"bodySmall"_s);
    row->addWidget(icon);
    row->addWidget(text, 1);
    // Hidden before detect() runs: a check that finishes without waiting may show the banner at
    // once, and a later hide() would undo that.
    hide();
    detect();
}

QCoro::Task<> FeatureUnavailableBanner::detect()
{
    // The banner can be destroyed while the answer is awaited. The guarded pointer is null then,
    // so the resumed coroutine touches nothing of it.
    QPointer<FeatureUnavailableBanner> self(this);
    const bool available = co_await AppLockService::instance().isDeviceAuthAvailable();
    if (self && !available)
        self->show();
}

} // namespace nuvela

#include "moc_feature_unavailable_banner.cpp"
