#pragma once

// Saves what a widget shows as NUVELA_SCREENSHOT_DIR/<name>.png when that
// variable is set (for looking at screens a test has built); else nothing.

#include <QCoreApplication>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace nuvela::test {

inline void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("NUVELA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QCoreApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Scrolls the page that holds `shown` so that it is in view, then saves
// what `widget` shows as above.
inline void saveShotShowing(QWidget *widget, QWidget *shown, const QString &name)
{
    for (QWidget *up = shown ? shown->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->ensureWidgetVisible(shown, 0, 0);
            break;
        }
    }
    saveShot(widget, name);
}

} // namespace nuvela::test
