#pragma once

// Pictures of the owner home's tests, saved when NUVELA_SCREENSHOT_DIR is set.

#include "support/screenshot.h"

#include <QTest>

namespace nuvela::test {

inline void saveOwnerHomeShot(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
        return;
    // Rows added to a shown list appear on the next passes of the event loop.
    QTest::qWait(100);
    saveShot(widget, QStringLiteral("owner_home_") + name);
}

} // namespace nuvela::test
