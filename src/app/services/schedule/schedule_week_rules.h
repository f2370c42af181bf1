#pragma once

// What the weekly staff schedule derives without widgets: the week counted
// by calendar days from its Sunday, a week read from the backend as cells
// of staff members by days, the daycare's hours of a day, the rows a save
// sends, the staffing figures, the setup check, the availability check of
// the shift editor, and the generator's preferences and messages.

#include "models/daycare_settings.h"
#include "models/employee.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace nuvela::schedule_week {

// "sunday" … "saturday" and their Hebrew labels.
const QStringList &dayKeys();
// The label of a day key; any other text unchanged.
QString dayLabel(const QString &key);
// The day keys shown: Sunday to Friday, and Saturday for a daycare open on Saturday.
QStringList visibleDayKeys(const std::optional<DaycareSettings> &settings);

// The Sunday on or before the day.
QDate sundayOf(const QDate &day);
// The day `index` days after the Sunday, counted by calendar days.
QDate dayOfWeek(const QDate &sunday, int index);
// "dd/MM - dd/MM/yyyy" (the Sunday to the Friday).
QString weekRangeText(const QDate &sunday);

// An integer read leniently: an integer, a text of one, a real truncated; anything else 0.
qint64 intFromJson(const QJsonValue &value);

// One cell of the grid: a class id in decimal or "opening", "closing",
// "floating"; empty for none.
struct Cell {
    QString classId;
    QString start;
    QString end;
    std::optional<bool> overrideAvailability; // only on cells the editor wrote
    std::optional<QString> overrideNote;
    bool operator==(const Cell &) const = default;
};
// Staff member id to day key to cell.
using Cells = QMap<qint64, QMap<QString, Cell>>;

std::optional<QJsonObject> coerceShift(const QJsonValue &value);
std::optional<Cell> cellFromShift(const QJsonObject &shift);
Cells cellsOf(const QJsonObject &reply);
QList<QJsonObject> annotationsOf(const QJsonObject &reply);
qsizetype cellCount(const Cells &cells);

struct SetupCheck {
    bool ok = true;
    QList<QJsonObject> items;
};
SetupCheck setupCheckOf(const QJsonObject &reply);
QString setupActionLabel(const QString &target);
std::optional<qint64> setupEmployeeId(const QJsonValue &value);

struct ClassStaffing {
    qint64 classId = 0;
    qint64 required = 0;
    qint64 plannedOpen = 0;
    qint64 plannedClose = 0;
};
using StaffingByDay = QMap<QString, QList<ClassStaffing>>;
StaffingByDay staffingOf(const QJsonObject &reply);
struct DaySummary {
    qint64 reqOpen = 0;
    qint64 reqClose = 0;
    qint64 plannedOpen = 0;
    qint64 plannedClose = 0;
};
std::optional<DaySummary> daySummary(const StaffingByDay &staffing, const QString &day);

struct DayHours {
    bool closed = false;
    QString start;
    QString end;
};
DayHours daycareHoursForDay(const std::optional<DaycareSettings> &settings, const QString &day);

// The rows of a save: every assigned cell, in the order of the maps; an
// approved exception also carries `override_availability` and its note.
QJsonArray saveRows(const Cells &cells);

bool isManagerEmployee(const Employee &employee);
QList<Employee> sortedForSchedule(QList<Employee> employees);
QString statusLabel(const QString &status);
QString specialLabel(const QString &classId);
std::optional<QString> availabilityText(const Employee &employee, const QString &day);

struct AvailabilityCheck {
    bool fits = true;
    QString message;
};
AvailabilityCheck checkAvailability(const Employee &employee, const QString &day, const QString &start,
                                    const QString &end);
// "07:30" of a cell's time for the picker: the hour before the first colon
// (7 when unreadable) and the minute after it (0).
QTime pickerTime(const QString &text);

// The generator's preferences of one staff member.
struct EmpPref {
    double weeklyHours = 42;
    int daysPerWeek = 5;
    QString dayOff;
    bool canOpen = false;
    bool canClose = false;
    bool prefersMorning = false;
    bool prefersAfternoon = false;
    bool canSubstitute = true;
};
EmpPref empPrefFor(const Employee &employee);
// weekly_hours / 42 × 100, to the nearest integer.
int scopePercent(double weeklyHours);
QJsonObject preferencesJson(const QMap<qint64, EmpPref> &prefs);
QString scheduleHint(const Employee &employee);
QString staffingStandardLabel(const std::optional<QString> &standard);

// The generator's messages.
QString messagesBarText(qsizetype warnings, qsizetype notices);
QString messagesSheetTitle(qsizetype warnings, qsizetype notices);
QString messagesClipboardText(const QStringList &warnings, const QStringList &notices);
// A reply's list as texts; raises when present but not a list.
QStringList messageList(const QJsonObject &reply, const QString &key);

} // namespace nuvela::schedule_week
