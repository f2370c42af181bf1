#pragma once

// Saves what a widget shows as NUVELA_SCREENSHOT_DIR/<name>.png when that
// variable is set (for looking at screens a test has built); else nothing.

#include <QCoreApplication>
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

} // namespace nuvela::test
