#pragma once

// Pictures of the owner home's tests, saved when NUVELA_SCREENSHOT_DIR is set.

#include <QString>
#include <QTest>
#include <QWidget>

namespace nuvela::test {

inline void saveOwnerHomeShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("NUVELA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Rows added to a shown list appear on the next passes of the event loop.
    QTest::qWait(100);
    widget->grab().save(dir + QStringLiteral("/owner_home_") + name + QStringLiteral(".png"));
}

} // namespace nuvela::test
