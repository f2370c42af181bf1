#pragma once

// The day-by-day timesheet of a staff member's month, without any widget:
// the day statuses, the texts of the editor's card and its day cards, the
// time rule and the body row a day is stored with, and the chips of a
// day's save state.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::timesheet {

struct StatusOption {
    QString value;
    QString label;
};
// "arrived" "הגיע", "late" "איחור", "vacation" "חופש", "sick" "מחלה",
// "holiday" "חג", "unmarked" "לא סומן".
const QList<StatusOption> &dayStatuses();
// The status's label; another status as it is; "—" for an empty one.
QString statusLabel(const QString &status);
// The row's status when it is one of the six, else "unmarked".
QString choiceOf(const QJsonObject &row);

// `check_in_1`, `check_out_1`, … `check_out_3`.
const QStringList &timeKeys();
// A time as the field shows and the body sends it: absent → empty; the text
// trimmed; 5 or more characters with a ":" cut to 5 ("08:00:00" → "08:00");
// anything else unchanged ("0830", "8:30").
QString normTimeField(const QJsonValue &value);
// The body row of a day: exactly `date`, `status` ("unmarked" when empty),
// `notes` and the six times.
QJsonObject rowForApi(const QJsonObject &row);
// The row's date as text; empty when absent.
QString dateOf(const QJsonObject &row);

// The editor card's subtitle from the loaded summary.
QString cardSubtitle(const std::optional<QJsonObject> &summary);
// "<date> · <day name>" and "סטטוס: <label> · <minutes> דקות".
QString dayTitle(const QJsonObject &row);
QString daySubtitle(const QJsonObject &row);
bool isWeekend(const QJsonObject &row);

enum class SaveState { pending, saving, saved, error };

struct SaveChip {
    QString text;
    QString textColor; // theme token
    QString boxColor; // theme token
    QString icon; // bundled glyph
};
// "ממתין…", "שומר…", "נשמר", "שגיאה" with their colours and glyphs.
SaveChip saveChip(SaveState state);

} // namespace nuvela::timesheet
