#pragma once

// Stands in for the window's bridge while it lives: records the snack bars
// instead of showing them and opens no pages.
//
//   RecordingUiBridge bridge;
//   ...
//   QCOMPARE(bridge.snacks, QStringList{u"…"_s});

#include "services/shell/ui_bridge.h"

#include <QList>
#include <QStringList>

#include <chrono>

namespace nuvela::test {

class RecordingUiBridge final : public UiBridge {
public:
    RecordingUiBridge() { UiBridge::setInstance(this); }
    ~RecordingUiBridge() override
    {
        if (UiBridge::instance() == this)
            UiBridge::setInstance(nullptr);
    }
    RecordingUiBridge(const RecordingUiBridge &) = delete;
    RecordingUiBridge &operator=(const RecordingUiBridge &) = delete;

    bool showSnackBar(const QString &text, SnackKind kind, std::chrono::milliseconds duration) override
    {
        snacks.append(text);
        kinds.append(kind);
        durations.append(duration);
        return true;
    }
    void removeCurrentSnackBar() override { ++removed; }
    bool hasNavigator() const override { return navigatorPresent; }
    bool pushNamed(const QString &, const QVariantMap &) override { return false; }
    bool popToFirst() override { return false; }

    void clear()
    {
        snacks.clear();
        kinds.clear();
        durations.clear();
        removed = 0;
    }

    QStringList snacks; // texts, oldest first
    QList<SnackKind> kinds; // of the same snack bars
    QList<std::chrono::milliseconds> durations; // of the same snack bars
    int removed = 0; // removeCurrentSnackBar() calls
    bool navigatorPresent = false; // what hasNavigator() answers
};

} // namespace nuvela::test
