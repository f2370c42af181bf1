/*
 * Lays a hidden child over its host and shows it on demand, with a replaceable panel at the start
 * edge. Visibility is the one record of the open state: open() and close() return early when
 * nothing would change, so openChanged is emitted just for real changes. Geometry comes from the
 * host, whose resizes arrive through eventFilter. They are ignored while the drawer is closed,
 * which is why open() places it before showing it.
 */
#include "screens/owner/home/owner_slide_out_drawer.h"
#include "theme/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvela {

namespace {
// The strip of barrier that stays visible beside the panel in a very narrow window.
constexpr int kMinBarrier = 56;
} // namespace

OwnerSlideOutDrawer::OwnerSlideOutDrawer(int panelWidth, QWidget *host)
    : QWidget(host),
      m_host(host),
      m_panelWidth(panelWidth)
{
    setObjectName(QStringLiteral("OwnerSlideOutDrawer"));
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("OwnerSlideOutDrawerPanel"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_frame, QStringLiteral("#OwnerSlideOutDrawerPanel { background: white; }"));
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without an explicit hide, a child appears together with its host when the host is first
    // shown.
    hide();
    if (host)
        host->installEventFilter(this);
}

void OwnerSlideOutDrawer::setPanel(QWidget *panel)
{
    if (m_panel == panel)
        return;
    // The parent test leaves alone a panel that has since been moved elsewhere. removeWidget only
    // takes the panel out of the layout: it stays a child of m_frame and is not deleted.
    if (m_panel && m_panel->parentWidget() == m_frame)
        m_frame->layout()->removeWidget(m_panel);
    m_panel = panel;
    if (panel) {
        panel->setParent(m_frame);
        m_frame->layout()->addWidget(panel);
        // setParent hides a widget, so a panel put in again has to be shown explicitly.
        panel->show();
    }
}

void OwnerSlideOutDrawer::open()
{
    if (isVisible())
        return;
    place();
    show();
    raise();
    Q_EMIT openChanged(true);
}

void OwnerSlideOutDrawer::close()
{
    if (!isVisible())
        return;
    hide();
    Q_EMIT openChanged(false);
}

void OwnerSlideOutDrawer::place()
{
    if (m_host)
        setGeometry(m_host->rect());
    placePanel();
}

void OwnerSlideOutDrawer::placePanel()
{
    // With a panel width of 300, a window of 800 gives 300, one of 320 gives 264 (320 - 56), and
    // one of 40 gives 0 instead of a negative width.
    const int width = std::max(0, std::min(m_panelWidth, this->width() - kMinBarrier));
    // The start side: the right in a right-to-left window.
    const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
    m_frame->setGeometry(x, 0, width, height());
}

bool OwnerSlideOutDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && isVisible())
        place();
    // The filter just watches; the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void OwnerSlideOutDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void OwnerSlideOutDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x73));
}

void OwnerSlideOutDrawer::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's own widgets leave unhandled arrive here too, and the geometry test
    // keeps them from closing the drawer.
    if (!m_frame->geometry().contains(event->position().toPoint()))
        close();
}

} // namespace nuvela

#include "moc_owner_slide_out_drawer.cpp"
