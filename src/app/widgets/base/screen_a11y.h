#pragma once

#include <QString>

class QWidget;

namespace nuvela {

// Labels for screen readers on a screen's body and its loading indicators.
class ScreenA11y {
public:
    // Gives `child` the label as its own accessible name (screens pass their
    // Hebrew title or purpose) and returns it.
    static QWidget *body(QWidget *child, const QString &label);
    // Labels a progress indicator ("טוען" by default) and returns it.
    static QWidget *loading(QWidget *child, const QString &label = QStringLiteral("טוען"));
};

} // namespace nuvela
