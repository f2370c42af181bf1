#pragma once

// Small pieces that list screens build their rows with.

class QLabel;
class QLayout;
class QString;
class QWidget;

namespace nuvela::layouts {

// Takes every item out of `layout`; its widgets are hidden at once and
// deleted once control returns to the event loop.
void clearLayout(QLayout *layout);
// A word-wrapped label with the theme style `style` (see AppTheme::setStyle).
QLabel *wrappedLabel(const QString &value, const QString &style, QWidget *parent);

} // namespace nuvela::layouts
