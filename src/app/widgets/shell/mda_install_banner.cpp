/*
 * Builds a dismissible strip for the head of a home's layout and decides whether it is due.
 * maybeShowOnOwnerHome compares the current local month with the one kept in Preferences and
 * inserts a banner only when they differ. Both buttons end in dismissForMonth, which stores the
 * month the banner was built with, so later checks in that month stop early.
 */
#include "widgets/shell/mda_install_banner.h"

#include "services/owner/mda_emergency.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

MdaInstallBanner::MdaInstallBanner(QString month, QWidget *parent) : QFrame(parent), m_month(std::move(month))
{
    setObjectName(u"MdaInstallBanner"_s);
    setAttribute(Qt::WA_StyledBackground);
    setDirection(this, Direction::rightToLeft);
    AppTheme::setStyle(this, u"QFrame#MdaInstallBanner { background: white; border-bottom: 1px solid @border; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::xs);
    column->setSpacing(AppTheme::Space::xs);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(appIcon(u"videocam"_s, QColor::fromRgb(AppTheme::kAlarm)).pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text =
        new WrappedLabel(u"מומלץ להתקין את אפליקציית מד״א «מד״א שלי» לשיחת וידאו עם מוקד החירום. חיוג 101 נשאר "
                         u"זמין מהמסך הקודם."_s,
                         this);
    text->setObjectName(u"MdaInstallBannerText"_s);
    AppTheme::setStyle(text, u"color: @heading; font-size: @fs(14);"_s);
    row->addWidget(text, 1);
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_download = new QPushButton(u"הורדה"_s, this);
    m_download->setObjectName(u"MdaInstallDownload"_s);
    m_later = new QPushButton(u"אחר כך"_s, this);
    m_later->setObjectName(u"MdaInstallLater"_s);
    for (QPushButton *button : {m_download, m_later}) {
        button->setProperty("buttonStyle", u"text"_s);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(m_download, &QPushButton::clicked, this, [this] { downloadThenDismiss(); });
    connect(m_later, &QPushButton::clicked, this, &MdaInstallBanner::dismissForMonth);
}

// The banner may be destroyed while the install page is being opened, so a QPointer made before
// the wait decides whether there is still anything to dismiss.
QCoro::Task<> MdaInstallBanner::downloadThenDismiss()
{
    QPointer<MdaInstallBanner> self(this);
    co_await MdaEmergency::openInstallPage();
    if (self)
        dismissForMonth();
}

// Stores the month given at construction, not the current one: a banner built in "2025-01" and
// answered on 1 February stores "2025-01", so February's check still finds the banner due.
// deleteLater is used because this runs inside a click signal of the banner's own button.
void MdaInstallBanner::dismissForMonth()
{
    hide();
    deleteLater();
    Preferences::instance().setValue(QString::fromLatin1(kMonthKey), m_month);
}

QCoro::Task<> MdaInstallBanner::maybeShowOnOwnerHome(QWidget *context, QBoxLayout *slot)
{
    try {
        const QString month = Clock::instance().now().toLocalTime().toString(u"yyyy-MM"_s);
        // Only equality silences the banner, so an older month, or one ahead of the clock, counts
        // as unanswered.
        if (Preferences::instance().string(QString::fromLatin1(kMonthKey)) == month)
            co_return;
        if (!context || !slot || !UiBridge::instance())
            co_return;
        // One banner at a time.
        if (context->findChild<MdaInstallBanner *>())
            co_return;
        // As a descendant of the context, the banner is found by the recursive search above when
        // the home loads again.
        auto *banner = new MdaInstallBanner(month, context);
        slot->insertWidget(0, banner);
        banner->show();
    } catch (...) {
        // The banner is a suggestion: without it the home is whole.
    }
    co_return;
}

} // namespace nuvela

#include "moc_mda_install_banner.cpp"
