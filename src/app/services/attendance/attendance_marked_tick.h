#pragma once

// The staff home's process-wide "a child's attendance was marked" counter:
// it starts at 0 and every successful child mark adds 1. A shown dashboard
// reloads its figures on every change.
//
//   AttendanceMarkedTick::signalAttendanceMarked();   // after a mark
//   connect(&AttendanceMarkedTick::instance(), &AttendanceMarkedTick::changed, ...);

#include <QObject>

namespace nuvela {

class AttendanceMarkedTick : public QObject {
    Q_OBJECT
public:
    // Created on first use with the value 0.
    static AttendanceMarkedTick &instance();
    // Adds 1 and notifies every listener.
    static void signalAttendanceMarked();

    int value() const { return m_value; }

Q_SIGNALS:
    void changed(int value);

private:
    AttendanceMarkedTick() = default;
    int m_value = 0;
};

} // namespace nuvela
