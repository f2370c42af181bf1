#pragma once

// The rules behind the settings sections of opening hours, Friday, leave,
// staffing and reminders: the time field's picker start and text, copying
// Sunday's hours to the other weekdays, the Friday modes, and the range
// checks that "שמירה" runs on the number fields.

#include "services/settings/settings_document.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

namespace nuvela::settings_hours {

// The days as the sections show them, Sunday to Saturday.
const QStringList &dayNames();

// Where the time picker opens for a field's text: the hour before ":" (7
// when it does not read), the minute after it (0 when absent or not read),
// each held within the clock.
QTime pickerStart(const QString &text);
// "HH:MM", both zero-padded.
QString timeText(const QTime &time);

// Copies Sunday's trimmed hours to Monday … Thursday and opens those days;
// Friday and Saturday are never touched. Answers the message to show:
// "הוחל 07:00–16:00 על שני׳–חמישי", or, when either of Sunday's times is
// blank, "הזן שעות פתיחה וסגירה ביום ראשון תחילה" with nothing changed.
struct CopyResult {
    bool applied = false;
    QString message;
};
CopyResult applyWeekdayHoursFromSunday(std::array<SettingsDayHours, 7> &days);

// The Friday modes in the drop-down's order, and the line under it.
const QList<QPair<QString, QString>> &fridayModes();
const QList<QPair<QString, QString>> &fridayMonthlyWeeks();
QString fridayModeSubtitle(const QString &mode);
// The first and last day the Friday start date may be.
QDate fridayStartFirst();
QDate fridayStartLast();

// ---- Range checks of "שמירה" ----
// Empty (blank) text passes; text that is not a whole number is "מספר שלם
// בלבד"; a whole number outside the range gets the range's text.
std::optional<QString> wholeInRange(const QString &text, qint64 low, qint64 high, const QString &rangeText);
std::optional<QString> validateLeaveDays(const QString &text); // 0 … 50
std::optional<QString> validateMinVacNotice(const QString &text); // 0 … 365
std::optional<QString> validateStaffCount(const QString &text); // 1 … 10
std::optional<QString> validateReminderDelay(const QString &text); // 1 … 60

} // namespace nuvela::settings_hours
