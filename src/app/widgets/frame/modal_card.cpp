#include "widgets/frame/modal_card.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ModalCard::ModalCard(const QString &title, const QString &iconName, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    m_box = new QFrame(this);
    m_box->setObjectName(u"ModalCardBox"_s);
    AppTheme::setStyle(m_box, u"#ModalCardBox { background: white; border-radius: 16px; }"_s);
    m_box->setMaximumWidth(400);
    m_box->setMinimumWidth(300);
    // Centred between stretches rather than by alignment: an aligned item
    // would be given the height its wrapped texts need at the full width of
    // the window, not at the box's own width, and lose its last lines.
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addStretch();
    middle->addWidget(m_box);
    middle->addStretch();
    outer->addStretch();
    outer->addLayout(middle);
    outer->addStretch();

    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    if (!iconName.isEmpty()) {
        auto *icon = new QLabel(m_box);
        icon->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kMain)).pixmap(24, 24));
        titleRow->addWidget(icon);
    }
    auto *titleLabel = new WrappedLabel(title, m_box);
    titleLabel->setObjectName(u"ModalCardTitle"_s);
    titleLabel->setProperty("textStyle", u"headlineSmall"_s);
    // A card without a title has no empty line above its text.
    titleLabel->setVisible(!title.isEmpty());
    titleRow->addWidget(titleLabel, 1);
    column->addLayout(titleRow);
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    column->addLayout(m_body);
    m_actions = new QHBoxLayout;
    m_actions->addStretch();
    column->addLayout(m_actions);
}

void ModalCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void ModalCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box takes its full width (400, or what the window leaves), so
    // wrapped texts are laid out at the width they are shown at and no
    // line is cut off at the box's edge.
    const int available = width() - 48;
    const int boxWidth = std::clamp(available, std::min(300, std::max(available, 0)), 400);
    m_box->setFixedWidth(boxWidth);
    stackActionsWhenNarrow(boxWidth);
}

void ModalCard::stackActionsWhenNarrow(int boxWidth)
{
    // The actions side by side when they fit the box, else one under the
    // other at its full width, the last one (the main action) on top, so no
    // button is cut at the box's edge.
    int needed = 0;
    int shown = 0;
    for (int i = 0; i < m_actions->count(); ++i) {
        const QWidget *action = m_actions->itemAt(i)->widget();
        if (!action || action->isHidden())
            continue;
        needed += action->sizeHint().width();
        ++shown;
    }
    needed += std::max(0, shown - 1) * m_actions->spacing();
    const QMargins margins = m_box->layout()->contentsMargins();
    const int room = boxWidth - margins.left() - margins.right();
    m_actions->setDirection(needed > room ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
}

void ModalCard::mousePressEvent(QMouseEvent *event)
{
    // The barrier keeps taps from the page below and does not close the card.
    event->accept();
}

} // namespace nuvela

#include "moc_modal_card.cpp"
