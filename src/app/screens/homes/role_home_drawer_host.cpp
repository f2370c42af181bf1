/*
 * Shows a home's drawer in one of two places: a fixed side panel when the window is wide, or a
 * slide-out when it is narrow. The drawer widget comes from the builder and is made anew by
 * rebuild(), which runs when the width crosses the limit, when the slide-out opens or closes, or
 * on request. A narrow home with a closed slide-out holds no drawer at all. Resizes of the home
 * reach place() through the event filter.
 */
#include "screens/homes/role_home_drawer_host.h"

#include "theme/theme.h"
#include "widgets/shell/floating_button_area.h"

#include "screens/owner/home/owner_slide_out_drawer.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

RoleHomeDrawerHost::RoleHomeDrawerHost(QWidget *home, const QString &namePrefix, Builder builder)
    : QObject(home),
      m_home(home),
      m_builder(std::move(builder))
{
    m_sidePanel = new QWidget(home);
    m_sidePanel->setObjectName(namePrefix + QStringLiteral("SideDrawer"));
    m_sidePanel->setFixedWidth(kSideDrawerWidth);
    auto *sideLayout = new QVBoxLayout(m_sidePanel);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // A line on the side that faces the body (a shadow effect would be
    // painted over the dialogs that lie on the page).
    m_sidePanel->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the line is not drawn on the widgets inside the
    // panel.
    AppTheme::setStyle(m_sidePanel, u"#"_s + m_sidePanel->objectName() + u" { border-left: 1px solid @border; }"_s);
    m_sidePanel->hide();

    m_slideOut = new OwnerSlideOutDrawer(kSlideDrawerWidth, home);
    m_slideOut->setObjectName(namePrefix + QStringLiteral("SlideOutDrawer"));
    connect(m_slideOut, &OwnerSlideOutDrawer::openChanged, this, [this](bool open) {
        SearchBarVisibility::instance().setVisible(!open);
        // Opening builds the drawer and closing discards it, as rebuild() looks at isOpen().
        rebuild();
        FloatingButtonArea::instance().notifyChanged();
        Q_EMIT openChanged(open);
    });
    home->installEventFilter(this);
}

bool RoleHomeDrawerHost::isWide() const
{
    if (!m_home)
        return false;
    const QWidget *top = m_home->window();
    // The window's width decides, not the home's; a home not yet put in a window is its own window
    // and uses its own width.
    return (top && top != m_home ? top->width() : m_home->width()) >= kWideLayoutWidth;
}

bool RoleHomeDrawerHost::isOpen() const
{
    return m_slideOut->isOpen();
}

void RoleHomeDrawerHost::open()
{
    if (isWide() || isOpen())
        return;
    m_slideOut->open();
}

void RoleHomeDrawerHost::close()
{
    if (isOpen())
        m_slideOut->close();
}

QWidget *RoleHomeDrawerHost::drawer()
{
    // Runs a queued build now, so the caller does not get a drawer about to be replaced.
    if (m_rebuildQueued)
        rebuild();
    return m_drawer;
}

void RoleHomeDrawerHost::rebuildSoon()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild() in the meantime clears the flag, and this turn then has nothing to
        // do.
        if (m_rebuildQueued)
            rebuild();
    });
}

void RoleHomeDrawerHost::holdForLayout()
{
    // Holds back just the wide drawer; the slide-out is still built when opened.
    m_held = true;
}

void RoleHomeDrawerHost::release()
{
    if (!m_held)
        return;
    m_held = false;
    rebuildSoon();
}

void RoleHomeDrawerHost::rebuild()
{
    m_rebuildQueued = false;
    // Building a drawer can make the session notify (its header and the
    // linked-role pieces read it), which asks for another build: that one
    // runs after this one instead of inside it.
    if (m_rebuilding) {
        m_rebuildPending = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_rebuildPending = false;
        if (QWidget *old = m_drawer) {
            if (m_slideOut->panel() == old)
                m_slideOut->setPanel(nullptr);
            old->hide();
            // Deleted later, since a handler of the old drawer may still be running further up the
            // stack.
            old->deleteLater();
        }
        m_drawer = nullptr;
        const bool wide = isWide();
        // In a do-while, continue goes to the condition, so a build asked for meanwhile still
        // runs.
        if (!m_builder || (!wide && !isOpen()) || (wide && m_held))
            continue;
        QWidget *drawer = m_builder(wide ? m_sidePanel : nullptr);
        if (!drawer)
            continue;
        if (wide) {
            m_sidePanel->layout()->addWidget(drawer);
            drawer->show();
        } else {
            m_slideOut->setPanel(drawer);
        }
        m_drawer = drawer;
    } while (m_rebuildPending);
    m_rebuilding = false;
}

int RoleHomeDrawerHost::heightAboveSidePanel(const QWidget *drawer, int fallback)
{
    const QWidget *panel = drawer ? drawer->parentWidget() : nullptr;
    if (!panel || !panel->isVisible() || panel->height() <= 0 || !panel->objectName().endsWith(u"SideDrawer"_s))
        return fallback;
    // A panel starting 64 pixels below the window's top gives 64; one above it gives 0.
    return std::max(0, panel->mapTo(panel->window(), QPoint(0, 0)).y());
}

void RoleHomeDrawerHost::place()
{
    const bool wide = isWide();
    if (wide && isOpen())
        close();
    // Asks relative to the home: isVisible() would be false until the home itself is shown, and
    // each early resize would look like a change.
    const bool wasWide = m_sidePanel->isVisibleTo(m_home);
    m_sidePanel->setVisible(wide);
    if (wide != wasWide || (wide && !m_drawer))
        rebuild();
    FloatingButtonArea::instance().notifyChanged();
}

void RoleHomeDrawerHost::keepFloatingButtonsClear(QWidget *bottomStrip)
{
    // Guarded, because the strip may go before the home; it then counts as height 0.
    QPointer<QWidget> strip(bottomStrip);
    FloatingButtonArea::instance().follow(m_home, [this, strip] {
        FloatingButtonArea::Clearance clearance;
        clearance.bottom = strip && strip->isVisible() ? strip->height() : 0;
        clearance.start = m_sidePanel->isVisible() ? m_sidePanel->width() : 0;
        clearance.hidden = isOpen();
        return clearance;
    });
}

bool RoleHomeDrawerHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_home && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, and the home still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_role_home_drawer_host.cpp"
