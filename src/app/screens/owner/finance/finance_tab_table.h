#pragma once

// The fourteen tabs of the finance screen, in order: each its exact title,
// the object name of its body and the factory that makes the body for the
// screen. A tab that is not built yet is a titled tab body; building it
// replaces its factory here with its own (one file per tab, a FinanceTab
// when it follows the screen's month).

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace nuvela {

class FinanceScreen;

struct FinanceTabEntry {
    QString title;
    QString name;
    std::function<QWidget *(FinanceScreen *screen)> make;
};

const QList<FinanceTabEntry> &financeTabEntries();

} // namespace nuvela
