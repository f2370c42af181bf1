/*
 * Keeps one counter for the process; the value is raised before the signal goes out, so a listener
 * calling value() already sees the new number.
 */
#include "services/attendance/attendance_marked_tick.h"

namespace nuvela {

AttendanceMarkedTick &AttendanceMarkedTick::instance()
{
    static AttendanceMarkedTick tick;
    return tick;
}

void AttendanceMarkedTick::signalAttendanceMarked()
{
    AttendanceMarkedTick &tick = instance();
    ++tick.m_value;
    Q_EMIT tick.changed(tick.m_value);
}

} // namespace nuvela

#include "moc_attendance_marked_tick.cpp"
