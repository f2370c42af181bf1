#pragma once

// Small pieces that list screens build their rows with.

class QLabel;
class QString;
class QWidget;

namespace nuvela::layouts {

// A word-wrapped label with the theme style `style` (see AppTheme::setStyle).
QLabel *wrappedLabel(const QString &value, const QString &style, QWidget *parent);

} // namespace nuvela::layouts
