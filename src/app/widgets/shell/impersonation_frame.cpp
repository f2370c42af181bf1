/*
 * Wraps a page in a frame that marks a borrowed role, with a bar above the page or, when
 * collapsed, a round button that can be dragged. refreshBar() is the centre: it reads the role
 * label and session generation, closes the frame when the session has changed, sets the bar and
 * the page's top margin, and ends in place(), which positions the overlays. Changes in
 * AuthProvider and setCollapsed() lead there. eventFilter() sorts the pointer events on the button
 * into tap, drag and long press, and the long press opens a sheet with the same two ways out.
 */
#include "widgets/shell/impersonation_frame.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/floating_button_area.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kBarHeight = 48;
const QColor kInk(AppTheme::kImpersonationInk);

enum SheetChoice { showBar = 1, goBack = 2 };

// The frame may be destroyed while the sheet is open, so the coroutine holds its own guarded
// pointer and checks it after the wait before acting on the answer.
QCoro::Task<> runRecoverySheet(QPointer<ImpersonationFrame> frame)
{
    auto *sheet = new BottomSheet(0.0);
    setDirection(sheet, Direction::rightToLeft);
    const auto row = [sheet](const QString &text, const QString &icon, QVariant result) {
        auto *button = new QPushButton(appIcon(icon, kInk), text, sheet->panel());
        button->setProperty("buttonStyle", u"light"_s);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(48);
        AppTheme::setStyle(
            button,
            u"QPushButton { text-align: @leading; padding: 0 16px; border: none; background: transparent; }"
            u"QPushButton:hover { background: @hoverGrey; }"_s);
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, result] { sheet->finish(result); });
        sheet->content()->addWidget(button);
    };
    row(u"הצג שוב את הסרגל"_s, u"swap_roles"_s, int(showBar));
    row(u"חזרה לכובע ראשי"_s, u"arrow_forward"_s, int(goBack));
    row(u"ביטול"_s, u"menu"_s, QVariant());
    const QVariant answer = co_await BottomSheet::open(frame, sheet, u"/impersonation-recovery"_s);
    if (!frame)
        co_return;
    // Cancelling gives an empty QVariant, which equals neither choice, so the frame stays as it
    // is.
    if (answer == QVariant(int(showBar)))
        frame->setCollapsed(false);
    else if (answer == QVariant(int(goBack)))
        frame->exitToPrimary();
}

} // namespace

ImpersonationFrame::ImpersonationFrame(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(u"ImpersonationFrame"_s);
    // Later uses of m_auth check it for null; without it the label is empty and the bar stays
    // hidden.
    if (AppScope *scope = AppScope::of(parent ? parent : this))
        m_auth = scope->auth();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_page) {
        m_page->setParent(this);
        layout->addWidget(m_page);
    }

    // The bar is not part of the layout. place() sets its geometry, and refreshBar() reserves the
    // room above the page through the layout's top margin.
    m_bar = new QWidget(this);
    m_bar->setObjectName(u"impersonationBar"_s);
    m_bar->setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(m_bar, u"#impersonationBar { background: %1; }"_s.arg(QColor(kBarColor).name()));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(8);
    auto *icon = new QLabel(m_bar);
    icon->setPixmap(appIcon(u"swap_roles"_s, kInk).pixmap(20, 20));
    row->addWidget(icon);
    auto *text = new ShadowedText(QString(), 1, true, kInk, 14, m_bar);
    text->setShadowColor(Qt::transparent);
    text->setObjectName(u"impersonationBarText"_s);
    row->addWidget(text, 1);
    m_exit = new QToolButton(m_bar);
    m_exit->setObjectName(u"impersonationExit"_s);
    m_exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exit->setIcon(appIcon(u"arrow_forward"_s, kInk)); // "back" in a right-to-left layout
    m_exit->setText(u"חזרה לכובע ראשי"_s);
    m_exit->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_exit,
                       u"QToolButton { border: none; padding: 6px 8px; color: %1; font-weight: 600; }"
                       u"QToolButton:hover { background: rgba(0,0,0,0.06); border-radius: 6px; }"_s.arg(kInk.name()));
    connect(m_exit, &QToolButton::clicked, this, &ImpersonationFrame::exitToPrimary);
    row->addWidget(m_exit);
    m_hide = new QToolButton(m_bar);
    m_hide->setObjectName(u"impersonationHide"_s);
    m_hide->setIcon(appIcon(u"visibility_off"_s, kInk));
    m_hide->setToolTip(u"הסתר את הסרגל"_s);
    m_hide->setAccessibleName(u"הסתר את הסרגל"_s);
    m_hide->setAutoRaise(true);
    m_hide->setCursor(Qt::PointingHandCursor);
    connect(m_hide, &QToolButton::clicked, this, [this] { setCollapsed(true); });
    row->addWidget(m_hide);

    m_fab = new QToolButton(this);
    m_fab->setObjectName(u"impersonationFab"_s);
    m_fab->setFixedSize(kButtonSide, kButtonSide);
    m_fab->setIcon(appIcon(u"swap_roles"_s, kInk));
    m_fab->setIconSize(QSize(22, 22));
    const QString tip = u"מצב מושאל פעיל — לחץ להציג שוב, גרור להזזה, לחיצה ארוכה לתפריט"_s;
    m_fab->setToolTip(tip);
    m_fab->setAccessibleName(tip);
    AppTheme::setStyle(
        m_fab,
        u"QToolButton { background: %1; border: none; border-radius: %2px; }"_s.arg(QColor(kButtonColor).name())
            .arg(kButtonSide / 2));
    // The button's clicked signal is not used; its taps, drags and keys are handled in
    // eventFilter().
    m_fab->installEventFilter(this);
    m_fab->hide();

    m_longPress = Clock::instance().createTimer(this);
    connect(m_longPress, &ClockTimer::timeout, this, [this] {
        m_longPress->stop();
        if (!m_pressAt || m_dragged)
            return;
        // The button is still held when this fires. The flag keeps the release that follows from
        // counting as a tap too, which would show the bar under the open sheet.
        m_longPressed = true;
        openRecoverySheet();
    });

    // Remembers which session the frame was opened in. Created outside a borrowed role, the frame
    // has no generation to compare and refreshBar() does not close it.
    if (m_auth && m_auth->isInImpersonation())
        m_borrowedGeneration = m_auth->sessionGeneration();
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ImpersonationFrame::refreshBar);
    // Queued, so the button is placed after the work that raised the signal has finished.
    connect(&FloatingButtonArea::instance(), &FloatingButtonArea::changed, this, &ImpersonationFrame::place,
            Qt::QueuedConnection);
    refreshBar();
}

QString ImpersonationFrame::barText() const
{
    const auto *text = m_bar->findChild<ShadowedText *>(u"impersonationBarText"_s);
    return text ? text->text() : QString();
}

void ImpersonationFrame::refreshBar()
{
    // A frame opened in generation 7 closes as soon as the session reports 8, or when there is no
    // provider any more. The stored value is cleared before the pages are popped, so another
    // change signal during the closing cannot pop a second time.
    if (m_borrowedGeneration && (!m_auth || m_auth->sessionGeneration() != *m_borrowedGeneration)) {
        // The role ended: what it showed must not stay on screen as the
        // identity now in use.
        m_borrowedGeneration.reset();
        closeWithPagesAbove();
    }
    const QString label = m_auth ? m_auth->primaryRoleLabel() : QString();
    if (auto *text = m_bar->findChild<ShadowedText *>(u"impersonationBarText"_s))
        text->setText(label.isEmpty() ? QString() : QString(u"מצב מושאל — "_s + label));
    // Outside a linked role the bar has nothing to say. While shown, the
    // page starts below it, so the page's own app bar stays in sight.
    const bool shown = !m_collapsed && !label.isEmpty();
    m_bar->setVisible(shown);
    layout()->setContentsMargins(0, shown ? kBarHeight : 0, 0, 0);
    place();
}

void ImpersonationFrame::setCollapsed(bool collapsed)
{
    // Set before refreshBar(), as both it and place() read the flag. m_fabOffset is kept, so a
    // button that was dragged comes back where it was left.
    m_collapsed = collapsed;
    m_fab->setVisible(collapsed);
    refreshBar();
}

void ImpersonationFrame::exitToPrimary()
{
    // Leaving means popping the frame's page; this makes no call to the auth provider.
    closeWithPagesAbove();
}

void ImpersonationFrame::closeWithPagesAbove()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    int index = -1;
    // Searches from the top for the navigator page that is this frame or contains it.
    for (int i = navigator->depth() - 1; i >= 0 && index < 0; --i) {
        const QWidget *page = navigator->pageAt(i);
        if (page && (page == this || page->isAncestorOf(this)))
            index = i;
    }
    // The first page is the navigator's own home and stays.
    if (index < 1)
        return;
    // Pops the frame's page and whatever lies over it: with a depth of 4 and the frame at index 2,
    // two pages go. A pop that is refused ends the loop, so the remaining pages stay.
    for (int above = navigator->depth() - index; above > 0 && navigator->pop(); --above) { }
}

void ImpersonationFrame::openRecoverySheet()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runRecoverySheet(QPointer<ImpersonationFrame>(this));
}

// Gives the button's top-left corner: the dragged position if there is one, otherwise the lower
// left corner in a right-to-left layout and the lower right in the other. `bottomInset` raises
// only this default. Either is then kept inside the area, so a held (-20, 30) becomes (0, 30)
// where the height allows; in an area smaller than the button the limit is 0.
QPoint ImpersonationFrame::clampedButtonPosition(std::optional<QPoint> held, QSize area, bool rightToLeft,
                                                 int bottomInset)
{
    const int topInset = 0;
    QPoint at = held.value_or(QPoint(rightToLeft ? kButtonMargin : area.width() - kButtonMargin - kButtonSide,
                                     area.height() - kButtonMargin - kButtonSide - bottomInset));
    const int maxX = qMax(0, area.width() - kButtonSide);
    const int maxY = qMax(0, area.height() - kButtonSide);
    at.setX(qBound(0, at.x(), maxX));
    at.setY(qMax(topInset, qMin(at.y(), maxY)));
    return at;
}

void ImpersonationFrame::place()
{
    m_bar->setGeometry(0, 0, width(), kBarHeight);
    m_bar->raise();
    if (m_collapsed) {
        // Above the page's bottom strip and the row of the window's floating
        // buttons, when the page names them.
        const std::optional<FloatingButtonArea::Found> found = FloatingButtonArea::instance().within(this);
        // A page that names a strip of 56 lifts the resting button by 56 + 88 = 144; without a
        // followed page there is no inset.
        const int bottomInset = found ? found->clearance.bottom + FloatingButtonArea::kListRoom : 0;
        m_fab->move(clampedButtonPosition(m_fabOffset, size(), layoutDirection() == Qt::RightToLeft, bottomInset));
        m_fab->raise();
    }
}

void ImpersonationFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Brings a dragged button back into view when the window shrinks. Only the drawn position is
    // clamped, not m_fabOffset, so the button returns to its old place when the window grows
    // again.
    place();
}

bool ImpersonationFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_fab)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // Global coordinates, because the button moves along with the pointer and local ones would
        // shift under it.
        m_pressAt = e->globalPosition().toPoint();
        m_pressButtonAt = m_fab->pos();
        m_dragged = false;
        m_longPressed = false;
        m_longPress->start(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()),
                           false);
        // Consumed, so the tool button does not start a press of its own.
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressAt)
            break;
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint delta = e->globalPosition().toPoint() - *m_pressAt;
        // Small movements do not count as a drag: with a drag distance of 10, a shift of (4, 3)
        // sums to 7 and is swallowed. Once a drag has begun the threshold no longer applies, so
        // the button can also be moved back to where it started.
        if (!m_dragged && delta.manhattanLength() < QApplication::startDragDistance())
            return true;
        m_dragged = true;
        m_longPress->stop();
        // Counted from the position at the press, not from the last move: a button at (100, 200)
        // with the pointer shifted by (30, -10) goes to (130, 190). The stored value may lie
        // outside the frame; place() clamps it.
        m_fabOffset = m_pressButtonAt + delta;
        place();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Without a recorded left press the release belongs to another button and goes on to the
        // default handling.
        if (!m_pressAt)
            break;
        m_longPress->stop();
        const bool tap = !m_dragged && !m_longPressed;
        m_pressAt.reset();
        if (tap)
            setCollapsed(false);
        return true;
    }
    case QEvent::KeyPress: {
        // From the keyboard the button shows the bar again.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            setCollapsed(false);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_impersonation_frame.cpp"
