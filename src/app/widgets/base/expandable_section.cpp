/*
 * Builds a card with a clickable header over a body column that can be shown or hidden. A click on
 * the header calls setExpanded() with the opposite of the stored state, and that method shows or
 * hides the body, redraws the chevron and emits expandedChanged(). The constructor ends with a
 * forced close, so the first chevron picture comes from the same path. Owners fill the body
 * through its layout, which exists once the constructor has run.
 */
#include "widgets/base/expandable_section.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ExpandableSection::ExpandableSection(const QString &title, const QString &iconName, QWidget *parent) : CardFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QToolButton(this);
    m_header->setObjectName(u"ExpandableSectionHeader"_s);
    m_header->setAccessibleName(title);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setMinimumHeight(AppTheme::scaledPx(52));
    AppTheme::setStyle(m_header, u"QToolButton { border-radius: 16px; padding: 0; }"_s);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::m);
    if (!iconName.isEmpty()) {
        auto *icon = new QLabel(m_header);
        icon->setPixmap(appIcon(iconName, QColor::fromRgb(AppTheme::kMain)).pixmap(22, 22));
        // The labels lie over the button and would be first to get the clicks meant for it;
        // letting the mouse through keeps the whole header one click target.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
    }
    m_title = new WrappedLabel(title, m_header);
    m_title->setProperty("textStyle", u"titleMedium"_s);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    m_chevron = new QLabel(m_header);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
    m_bodyLayout->setSpacing(AppTheme::Space::s);
    column->addWidget(m_body);

    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    // setExpanded() returns early when nothing changes, so the state is first set to open; without
    // this the body would not be hidden and the chevron would have no picture. The signal sent
    // here comes before an owner can connect to it.
    m_expanded = true;
    setExpanded(false);
}

void ExpandableSection::setTitle(const QString &title)
{
    m_title->setText(title);
    m_header->setAccessibleName(title);
}

QString ExpandableSection::title() const
{
    return m_title->text();
}

void ExpandableSection::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    // The chevron points down while closed and up while open.
    const QPixmap forward = appIcon(u"chevron"_s, QColor::fromRgb(AppTheme::kSecondaryText)).pixmap(20, 20);
    m_chevron->setPixmap(forward.transformed(QTransform().rotate(expanded ? -90 : 90)));
    Q_EMIT expandedChanged(expanded);
}

} // namespace nuvela

#include "moc_expandable_section.cpp"
