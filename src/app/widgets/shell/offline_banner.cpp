/*
 * Shows a strip with the number of locally kept actions while the attached ConnectivityService
 * reports no connection. The count comes from OfflineQueueService and the online state from the
 * connectivity service; a change of either leads to refresh, which sets text, visibility and
 * height together. attach swaps the connectivity service and refreshes at once.
 */
#include "widgets/shell/offline_banner.h"

#include "providers/app_scope.h"
#include "services/shell/connectivity_service.h"
#include "services/shell/offline_queue_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OfflineBanner::OfflineBanner(QWidget *parent, ConnectivityService *connectivity) : QFrame(parent)
{
    setObjectName(u"OfflineBanner"_s);
    setDirection(this, Direction::rightToLeft);
    AppTheme::setStyle(this, u"QFrame#OfflineBanner { background: @offlineBanner; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon(u"wifi_off"_s, Qt::white).pixmap(18, 18));
    m_text = new QLabel;
    AppTheme::setStyle(m_text, u"color: white; font-size: @fs(13); font-weight: 500;"_s);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    // The signal reports only later changes, so the count at construction has to be read here.
    m_pending = OfflineQueueService::instance().pendingCount();
    connect(&OfflineQueueService::instance(), &OfflineQueueService::pendingCountChanged, this, [this](int count) {
        m_pending = count;
        refresh();
    });
    // A service passed in wins over that of the current scope; with neither, null is attached and
    // the strip stays hidden.
    attach(connectivity ? connectivity : (AppScope::current() ? AppScope::current()->connectivity() : nullptr));
}

QString OfflineBanner::textFor(int pendingCount)
{
    if (pendingCount < 1)
        return u"אין חיבור לאינטרנט — פעולות נשמרות מקומית"_s;
    return u"אין חיבור לאינטרנט — "_s + QString::number(pendingCount) + u" פעולות נשמרות מקומית"_s;
}

QString OfflineBanner::text() const
{
    return m_text->text();
}

void OfflineBanner::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Placed in a tree of its own root: follow that root's connectivity.
    if (AppScope *scope = AppScope::of(this); scope && scope->connectivity() != m_connectivity)
        attach(scope->connectivity());
}

void OfflineBanner::attach(ConnectivityService *connectivity)
{
    // Without this, a replaced service that is still alive would go on triggering refresh.
    if (m_connectivity)
        disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = connectivity;
    if (connectivity)
        connect(connectivity, &ConnectivityService::changed, this, &OfflineBanner::refresh);
    refresh();
}

void OfflineBanner::refresh()
{
    m_text->setText(textFor(m_pending));
    // A missing or destroyed service counts as online, so the strip is not shown on a guess.
    const bool offline = m_connectivity && !m_connectivity->isOnline();
    setVisible(offline);
    setMaximumHeight(offline ? QWIDGETSIZE_MAX : 0);
}

} // namespace nuvela

#include "moc_offline_banner.cpp"
