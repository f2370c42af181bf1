/*
 * Lays out a screen's top bar as a column: a row with the leading box, the title and the actions
 * box, then an optional bottom widget. Both constructors go through build(), which must have
 * created the layouts and the back button before any other method uses them. Whether the back
 * button shows is worked out in updateLeading(), on every show and whenever the leading widget or
 * the imply flag is set, from the bar's place in the Navigator. Colours travel two ways: a style
 * sheet for the bar, and a direct call for the arrow, whose icon is drawn in a colour of its own.
 */
#include "widgets/frame/nuvela_app_bar.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString rgbaOf(const QColor &color)
{
    // QColor::name() drops the alpha, so translucent colours are spelled out here. The alpha is
    // written on the 0 to 255 scale: an alphaF of 0.18 becomes about 46.
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Keeps the back arrow's icon pointing towards the start side.
class BackArrowIcon final : public QObject {
public:
    // Being a child of the button, the filter dies with it, so m_button needs no guard. It is also
    // how setColors() finds the filter again.
    explicit BackArrowIcon(QToolButton *button) : QObject(button), m_button(button) { }

    void apply()
    {
        const bool rightToLeft = m_button->layoutDirection() == Qt::RightToLeft;
        m_button->setIcon(appIcon(rightToLeft ? u"arrow_forward"_s : u"arrow_back"_s, m_color));
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the button handle the event itself as well.
        if (watched == m_button && event->type() == QEvent::LayoutDirectionChange)
            apply();
        return false;
    }

private:
    QToolButton *m_button;
    QColor m_color{AppTheme::kText};
};

} // namespace

NuvelaAppBar::NuvelaAppBar(const QString &title, QWidget *parent) : QFrame(parent)
{
    m_titleLabel = new QLabel(title);
    // The colour rule in setColors() selects the title by this object name.
    m_titleLabel->setObjectName(u"NuvelaAppBarTitle"_s);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    build(m_titleLabel);
}

NuvelaAppBar::NuvelaAppBar(QWidget *titleWidget, QWidget *parent) : QFrame(parent)
{
    // m_titleLabel stays null in this form, so titleLabel() returns null.
    build(titleWidget);
}

void NuvelaAppBar::build(QWidget *titleWidget)
{
    setObjectName(u"NuvelaAppBar"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // 56 pixels, or what a title of several lines needs: no line is cut.
    auto *bar = new QWidget;
    bar->setMinimumHeight(kBarHeight);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_barRow = bar;
    m_row = new QHBoxLayout(bar);
    m_row->setContentsMargins(8, 2, 8, 2);
    m_leadingBox = new QHBoxLayout;
    m_actionsBox = new QHBoxLayout;
    // Equal side boxes keep the title centred.
    auto *leadingHolder = new QWidget;
    leadingHolder->setLayout(m_leadingBox);
    leadingHolder->setMinimumWidth(48);
    auto *actionsHolder = new QWidget;
    actionsHolder->setLayout(m_actionsBox);
    actionsHolder->setMinimumWidth(48);
    m_leadingBox->setContentsMargins(0, 0, 0, 0);
    m_actionsBox->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(leadingHolder, 0, Qt::AlignLeading | Qt::AlignVCenter);
    // Only the title stretches, so it takes the width the two side boxes leave.
    m_row->addWidget(titleWidget, 1);
    m_row->addWidget(actionsHolder, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    outer->addWidget(bar);

    m_back = new QToolButton;
    // The arrow points towards the start side in either direction: right
    // to left it points right. The direction is known only once the bar
    // sits in its screen, so the icon follows every change of it.
    auto *arrow = new BackArrowIcon(m_back);
    m_back->installEventFilter(arrow);
    // The filter reacts to later changes only, so the first icon is set by hand.
    arrow->apply();
    m_back->setIconSize(QSize(24, 24));
    m_back->setToolTip(u"חזרה"_s);
    m_back->setAccessibleName(u"חזרה"_s);
    // Stays hidden until updateLeading() finds a page below this one.
    m_back->hide();
    m_leadingBox->addWidget(m_back);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Looked up at click time, since the bar can be built before it is placed in a page.
        // Without a navigator the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
}

// The bar takes over `leading`. Null removes the current one and lets the back arrow return if
// updateLeading() allows it.
void NuvelaAppBar::setLeading(QWidget *leading)
{
    if (m_leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading)
        m_leadingBox->addWidget(leading);
    updateLeading();
}

void NuvelaAppBar::addAction(QWidget *action)
{
    m_actionsBox->addWidget(action);
}

QToolButton *NuvelaAppBar::addRefreshAction(const QString &objectName, const QString &label,
                                            std::function<void()> onTap)
{
    // The bar is only the first parent: addAction() moves the button into the holder of the
    // actions box.
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    addAction(button);
    return button;
}

void NuvelaAppBar::setBottom(QWidget *bottom)
{
    if (m_bottom)
        m_bottom->deleteLater();
    m_bottom = bottom;
    // The cast relies on build() having installed a QVBoxLayout. Appending puts the widget below
    // the row.
    if (bottom)
        static_cast<QVBoxLayout *>(layout())->addWidget(bottom);
    updateGeometry();
}

void NuvelaAppBar::setColors(const QColor &background, const QColor &foreground)
{
    // The bar's buttons light up in their own ink, faintly: the theme's
    // light hover would put white text on a near-white box.
    QColor hover = foreground;
    hover.setAlphaF(0.18);
    QColor pressed = foreground;
    pressed.setAlphaF(0.3);
    AppTheme::setStyle(this,
                       u"QFrame#NuvelaAppBar { background: %1; } QLabel#NuvelaAppBarTitle { color: %2; }"
                       u" QToolButton:hover { background: %3; } QToolButton:pressed { background: %4; }"_s.arg(
                           background.name(), foreground.name(), rgbaOf(hover), rgbaOf(pressed)));
    // The style sheet cannot recolour an icon, so the arrow gets the colour directly.
    // BackArrowIcon has no Q_OBJECT, hence dynamic_cast instead of qobject_cast.
    for (QObject *child : m_back->children()) {
        if (auto *arrow = dynamic_cast<BackArrowIcon *>(child))
            arrow->setColor(foreground);
    }
}

void NuvelaAppBar::setAutomaticallyImplyLeading(bool on)
{
    m_implyLeading = on;
    updateLeading();
}

int NuvelaAppBar::preferredHeight() const
{
    // With a row hint of 40 and a bottom hint of 48 the result is 56 + 48 = 104; a row hint of 72
    // gives 120.
    const int row = std::max(kBarHeight, m_barRow ? m_barRow->sizeHint().height() : 0);
    return row + (m_bottom ? m_bottom->sizeHint().height() : 0);
}

QSize NuvelaAppBar::sizeHint() const
{
    return {QFrame::sizeHint().width(), preferredHeight()};
}

void NuvelaAppBar::showEvent(QShowEvent *event)
{
    // The ancestors that updateLeading() searches may not exist at construction, so the arrow is
    // decided again here.
    QFrame::showEvent(event);
    updateLeading();
}

void NuvelaAppBar::updateLeading()
{
    bool showBack = false;
    if (!m_leading && m_implyLeading) {
        // A back arrow only while this page is not the navigator's first.
        if (Navigator *navigator = Navigator::of(this)) {
            // Starts at 1 because page 0 has nothing below it: at depth 1 the loop never runs and
            // the arrow stays hidden.
            for (int i = 1; i < navigator->depth(); ++i) {
                QWidget *page = navigator->pageAt(i);
                if (page && (page == this || page->isAncestorOf(this)))
                    showBack = true;
            }
        }
    }
    m_back->setVisible(showBack);
}

} // namespace nuvela

#include "moc_nuvela_app_bar.cpp"
