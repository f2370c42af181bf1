/*
 * Builds a framed card whose header, a plain widget, is made clickable by an event filter on the
 * card itself. A left click or an activating key in the header runs toggle(), which goes through
 * setExpanded(); that stores the state, shows or hides the body, redraws the chevron from the
 * stored state and emits expandedChanged(). The header takes focus so that the keys can reach it.
 */
#include "widgets/base/expansion_card.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ExpansionCard::ExpansionCard(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(u"ExpansionCard"_s);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this,
                       u"#ExpansionCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(u"ExpansionCardHeader"_s);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setAccessibleName(title);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::s);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    m_title = new WrappedLabel(title, m_header);
    m_title->setObjectName(u"ExpansionCardTitle"_s);
    m_title->setProperty("textStyle", u"titleSmall"_s);
    texts->addWidget(m_title);
    m_subtitle = new WrappedLabel(m_header);
    m_subtitle->setObjectName(u"ExpansionCardSubtitle"_s);
    AppTheme::setStyle(m_subtitle, u"color: @secondaryText; font-size: @fs(12);"_s);
    // An empty line would still take up room in the column, so it stays hidden until setSubtitle()
    // gets some text.
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new QLabel(m_header);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // The filter watches the header alone, so the labels on it let the mouse through; otherwise a
    // release over the title would go to the label first.
    for (QLabel *label : {m_title, m_subtitle, m_chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_header);

    m_bodyWidget = new QWidget(this);
    m_bodyWidget->setObjectName(u"ExpansionCardBody"_s);
    m_body = new QVBoxLayout(m_bodyWidget);
    m_body->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
    m_body->setSpacing(AppTheme::Space::s);
    // m_expanded already starts as false, so setExpanded(false) would return at once; the body is
    // hidden and the chevron drawn directly instead.
    m_bodyWidget->hide();
    column->addWidget(m_bodyWidget);
    updateChevron();
}

void ExpansionCard::setTitle(const QString &title)
{
    m_title->setText(title);
    m_header->setAccessibleName(title);
}

void ExpansionCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ExpansionCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    // Stored before the redraw, as updateChevron() reads it, and before the signal, so that
    // listeners see the new state in isExpanded().
    m_expanded = expanded;
    m_bodyWidget->setVisible(expanded);
    updateChevron();
    Q_EMIT expandedChanged(expanded);
}

void ExpansionCard::updateChevron()
{
    // The glyph points to the end; turned down while closed, up while open.
    const int size = AppTheme::scaledPx(18);
    m_chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kSecondaryText))
                             .pixmap(size, size)
                             .transformed(QTransform().rotate(m_expanded ? -90 : 90)));
}

bool ExpansionCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The position is relative to the header, so a press that is dragged off it and
            // released outside does not toggle.
            if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()))
                toggle();
            // Releases of other buttons, and those outside the header, end here too, without a
            // change.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                toggle();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_expansion_card.cpp"
