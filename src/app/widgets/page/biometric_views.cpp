/*
 * Assembles small Qt widgets for the caller and keeps no state between calls. The centred page and
 * the tinted box are made without a parent, so the caller must put them in a layout or otherwise
 * own them. Both can hand out their inner column for further content.
 */
#include "widgets/page/biometric_views.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::biometric_views {

QWidget *markedState(const QString &objectName, const QString &iconName, const QColor &color, const QString &boldLine,
                     const QString &text, QVBoxLayout **columnOut)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl);
    column->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(page);
    // The parts take their names from the page's: "Foo" gives "FooMark", "FooTitle" and "FooText".
    icon->setObjectName(objectName + u"Mark"_s);
    icon->setPixmap(appIcon(iconName, color).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addStretch();
    column->addWidget(icon);
    if (!boldLine.isEmpty()) {
        auto *bold = new QLabel(boldLine, page);
        bold->setObjectName(objectName + u"Title"_s);
        bold->setAlignment(Qt::AlignCenter);
        bold->setWordWrap(true);
        AppTheme::setStyle(bold, u"color: @text; font-weight: bold; font-size: @fs(18);"_s);
        column->addWidget(bold);
    }
    if (!text.isEmpty()) {
        auto *line = new QLabel(text, page);
        line->setObjectName(objectName + u"Text"_s);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(15);"_s);
        column->addWidget(line);
    }
    // A caller that takes the column gets it without the bottom stretch, so a button it adds lands
    // right under the text. It has to add a stretch last itself to keep the block centred.
    if (columnOut)
        *columnOut = column;
    else
        column->addStretch();
    return page;
}

QFrame *tintedBox(const QString &objectName, const QColor &tint, QVBoxLayout **column)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // The name selector keeps the background off child widgets. name() writes #rrggbb without
    // alpha, so a translucent tint comes out solid.
    AppTheme::setStyle(box, u"#%1 { background: %2; border-radius: 12px; }"_s.arg(objectName, tint.name()));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    inner->setSpacing(AppTheme::Space::s);
    *column = inner;
    return box;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"BiometricSectionTitle"_s);
    AppTheme::setStyle(label, u"color: @text; font-weight: bold; font-size: @fs(16);"_s);
    return label;
}

void alignToStart(QLabel *label)
{
    // AlignAbsolute stops Qt from mirroring left and right in right-to-left layouts, which would
    // undo the choice made here. The direction is read once, so call again if it changes.
    const Qt::Alignment start = label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(start | Qt::AlignAbsolute | Qt::AlignVCenter);
}

// Ignores the colour's own alpha: #E53E3E with 0.12 gives "rgba(229, 62, 62, 0.12)".
QString rgba(const QColor &color, double opacity)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(opacity);
}

} // namespace nuvela::biometric_views
