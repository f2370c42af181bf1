#pragma once

// Stands in for the desktop's notification server while it lives: records
// every notification and answers as told (shown, or not shown so the
// caller falls back to its snack bar).
//
//   RecordingDesktopNotifier notifier;
//   notifier.accept = false; // a failing notification server
//   ...
//   QCOMPARE(notifier.shown.size(), 2);

#include "services/platform/desktop_notifier.h"

#include <QList>

namespace nuvela::test {

class RecordingDesktopNotifier final : public DesktopNotifier {
public:
    RecordingDesktopNotifier() { DesktopNotifier::setInstance(this); }
    ~RecordingDesktopNotifier() override { DesktopNotifier::setInstance(nullptr); }
    RecordingDesktopNotifier(const RecordingDesktopNotifier &) = delete;
    RecordingDesktopNotifier &operator=(const RecordingDesktopNotifier &) = delete;

    QCoro::Task<bool> show(DesktopNotification notification) override
    {
        asked.append(notification);
        if (accept)
            shown.append(notification);
        co_return accept;
    }

    bool accept = true; // what show() answers
    QList<DesktopNotification> asked; // every notification, oldest first
    QList<DesktopNotification> shown; // those answered as shown
};

} // namespace nuvela::test
