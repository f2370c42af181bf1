/*
 * Small factories for the widgets the record pages have in common. Each one creates, names and
 * styles a widget and returns it; placing it in a bar or layout, and connecting it, is left to the
 * caller.
 */
#include "screens/owner/parts/owner_card_parts.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_card {

NuvelaAppBar *appBar(const QString &title, QWidget *parent)
{
    auto *bar = new NuvelaAppBar(title, parent);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    return bar;
}

// The bar is the parent and so owns the button, but that alone does not place it among the bar's
// actions.
QToolButton *editButton(NuvelaAppBar *bar, const QString &name)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(u"ערוך"_s);
    button->setAccessibleName(u"ערוך"_s);
    // White, to stand out on the accent colour appBar() sets.
    button->setIcon(appIcon(u"edit"_s, Qt::white));
    button->setAutoRaise(true);
    return button;
}

QToolButton *menuButton(NuvelaAppBar *bar, const QString &name, const QString &accessibleName)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setIcon(appIcon(u"menu"_s, Qt::white));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QLabel *errorLabel(const QString &name, const QString &text, const QString &extraStyle)
{
    // Created without a parent: the caller must put it in a layout or give it one.
    auto *label = new WrappedLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // The extra declarations come last, so a font-size among them overrides the one here.
    AppTheme::setStyle(label, u"color: @destructive; font-size: @fs(15);"_s + extraStyle);
    return label;
}

QFrame *outlinedCard(const QString &name, int radius, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The selector names this one frame because QLabel is a QFrame too, and a bare QFrame rule
    // would draw the border around labels inside the card.
    AppTheme::setStyle(
        card,
        u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: %2px; }"_s.arg(name).arg(radius));
    return card;
}

} // namespace nuvela::owner_card
