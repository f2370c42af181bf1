#pragma once

// What the dashboard's week strip shows for each day of the current week:
// whether the staff member has a planned slot, the short hours text, the
// cell's state and the lines of the day sheet. Read from the weekly
// schedule of the work-hours frame and this month's attendance days.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace nuvela::weekstrip {

// "א׳" … "ש׳", by weekday position from Sunday (0) to Saturday (6).
QString weekdayLetter(int dow);
// The Sunday on or before `day`.
QDate sundayOfWeekContaining(const QDate &day);
// Position of `day` counted from Sunday (0 … 6).
int dowFromSunday(const QDate &day);

// Whether weekday `dow` has a planned slot: `has_shift` true, 1 or "1".
bool hasShift(const QList<QJsonObject> &weekly, int dow);
// "—" without an element, else `hours_display` ("—" when absent); a text
// longer than 14 characters becomes its first 12 and "…".
QString hoursSnippet(const QList<QJsonObject> &weekly, int dow);

enum class CellState {
    noSlot, // light grey
    future, // amber: a slot still ahead
    reported, // green: sick, vacation, absent or not coming reported
    attended, // green: a check-in was recorded
    missing, // soft red: a slot today or earlier without an arrival
};
CellState cellState(const QList<QJsonObject> &weekly, const QMap<QString, QJsonObject> &history,
                    const QString &dateText, int dow, const QString &todayText);
// The cell colour as 0xAARRGGBB.
quint32 cellColor(CellState state);

// One line of the day sheet.
struct DetailLine {
    QString label;
    QString value;
    quint32 color = 0; // 0xAARRGGBB; 0: the default dark grey
};
QList<DetailLine> dayDetails(const QList<QJsonObject> &weekly, const QMap<QString, QJsonObject> &history,
                             const QString &dateText, int dow);
// "ה׳ · 17.12.2026".
QString dayTitle(const QDate &day);

} // namespace nuvela::weekstrip
