#pragma once

// Labels, icons and dot colours of the combined calendar's item types.
// Icons are icon keys of the interface's icon set (Material Design names);
// colours are ARGB values.

#include <QString>

#include <optional>

namespace nuvela {

// Whose calendar a component loads: the owner's, a staff member's or a parent's.
enum class CalendarRole { owner, employee, parent };

namespace calendar_icons {
inline constexpr char16_t birthday[] = u"cake";
inline constexpr char16_t weekendParents[] = u"people";
inline constexpr char16_t daycareEvent[] = u"event"; // calendar, first glyph
inline constexpr char16_t closure[] = u"cancel"; // circle with a cross
inline constexpr char16_t otherType[] = u"calendar_today"; // calendar, second glyph
inline constexpr char16_t shortHours[] = u"schedule"; // clock
inline constexpr char16_t staffTraining[] = u"co_present"; // teacher
inline constexpr char16_t yearMarker[] = u"flag";
inline constexpr char16_t personalHoliday[] = u"person";
inline constexpr char16_t vacationCalendar[] = u"event_busy"; // calendar with a cross
} // namespace calendar_icons

namespace calendar_colors {
inline constexpr quint32 birthday = 0xFF4CAF50; // green
inline constexpr quint32 weekendParents = 0xFFFF9800; // orange
inline constexpr quint32 daycareEvent = 0xFF2196F3; // blue
inline constexpr quint32 holiday = 0xFFF44336; // red
inline constexpr quint32 vacationCalendar = 0xFF7C4DFF; // violet
inline constexpr quint32 other = 0xFF9E9E9E; // grey
} // namespace calendar_colors

struct CalendarTypeStyle {
    QString label;
    QString icon;
    quint32 color = calendar_colors::other;
};

// By item type ("birthday", "shabbat_parent", "event", "holiday",
// "vacation_calendar"), compared exactly; a vacation-calendar item follows
// its vacation event kind. Any other type shows its own text in grey.
CalendarTypeStyle calendarTypeStyle(const QString &type,
                                    const std::optional<QString> &vacationEventKind = std::nullopt);

} // namespace nuvela
