/*
 * Works out what one day of the week strip and its detail sheet show, from a weekly schedule
 * indexed by weekday (Sunday is 0) and attendance rows keyed by date text. Both cellState and
 * dayDetails ask hasShift about the planned slot first, then look the date up in the history.
 * Colours are a separate step, so cellColor needs only the state. Nothing is kept between calls.
 */
#include "services/staff/week_schedule_strip.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::weekstrip {

namespace {

constexpr quint32 kGreen = 0xFFA8D5BA;
constexpr quint32 kAmber = 0xFFF5D89A;
constexpr quint32 kSoftRed = 0xFFE8A8A8;

// Any alpha byte in `rgb` is masked off and replaced by the rounded opacity: 0.48 gives 122.4 +
// 0.5, cut to 122 (0x7A), so kGreen becomes 0x7AA8D5BA.
constexpr quint32 withAlpha(quint32 rgb, double opacity)
{
    return (quint32(opacity * 255.0 + 0.5) << 24) | (rgb & 0x00FFFFFFu);
}

QString textOf(const QJsonObject &row, const QString &key)
{
    return safeString(row.value(key)).value_or(QString());
}

// The planned hours of the day as the sheet names them.
QString hoursDisplay(const QList<QJsonObject> &weekly, int dow)
{
    if (dow < 0 || dow >= weekly.size() || !weekly.at(dow).contains(u"hours_display"_s))
        return u"—"_s;
    return textOf(weekly.at(dow), u"hours_display"_s);
}

} // namespace

QString weekdayLetter(int dow)
{
    static const QStringList kLetters{u"א׳"_s, u"ב׳"_s, u"ג׳"_s, u"ד׳"_s, u"ה׳"_s, u"ו׳"_s, u"ש׳"_s};
    return dow >= 0 && dow < 7 ? kLetters.at(dow) : QString();
}

int dowFromSunday(const QDate &day)
{
    // The remainder moves only Sunday, from 7 to 0; Monday to Saturday keep 1 to 6.
    return day.dayOfWeek() % 7; // Qt: Monday 1 … Sunday 7
}

QDate sundayOfWeekContaining(const QDate &day)
{
    // Thursday 17.12.2026 has position 4 and goes back to Sunday 13.12.2026; a Sunday goes back 0
    // days and stays itself.
    return day.addDays(-dowFromSunday(day));
}

bool hasShift(const QList<QJsonObject> &weekly, int dow)
{
    // A schedule with fewer than seven elements is allowed: the weekdays beyond its end count as
    // having no slot.
    if (dow < 0 || dow >= weekly.size())
        return false;
    return strictFlag(weekly.at(dow).value(u"has_shift"_s));
}

QString hoursSnippet(const QList<QJsonObject> &weekly, int dow)
{
    const QString text = hoursDisplay(weekly, dow);
    // A text of 13 or 14 characters stays whole; one of 15 shrinks to 13, the ellipsis included.
    return text.size() > 14 ? text.left(12) + u"…"_s : text;
}

CellState cellState(const QList<QJsonObject> &weekly, const QMap<QString, QJsonObject> &history,
                    const QString &dateText, int dow, const QString &todayText)
{
    if (!hasShift(weekly, dow))
        return CellState::noSlot;
    // This is a text comparison, so it follows the calendar only while both dates use the same
    // zero-padded, year-first form.
    if (dateText > todayText)
        return CellState::future;
    const auto row = history.constFind(dateText);
    if (row != history.constEnd()) {
        static const QStringList kReported{u"sick"_s, u"vacation"_s, u"absent"_s, u"not_coming"_s};
        // Checked before the check-in, so a day with both a reported status and an arrival counts
        // as reported.
        if (kReported.contains(textOf(*row, u"status"_s).toLower()))
            return CellState::reported;
        if (!textOf(*row, u"check_in_1"_s).trimmed().isEmpty())
            return CellState::attended;
    }
    return CellState::missing;
}

quint32 cellColor(CellState state)
{
    switch (state) {
    case CellState::noSlot:
        return withAlpha(0xFFEDF2F7, 0.65);
    case CellState::future:
        return withAlpha(kAmber, 0.55);
    case CellState::reported:
        return withAlpha(kGreen, 0.48);
    case CellState::attended:
        return withAlpha(kGreen, 0.52);
    case CellState::missing:
        break;
    }
    return withAlpha(kSoftRed, 0.48);
}

QList<DetailLine> dayDetails(const QList<QJsonObject> &weekly, const QMap<QString, QJsonObject> &history,
                             const QString &dateText, int dow)
{
    QList<DetailLine> lines;
    const bool slot = hasShift(weekly, dow);
    lines.append({u"משבצת מתוכננת"_s, slot ? hoursDisplay(weekly, dow) : u"אין משבצת ביום זה"_s, 0});
    // A date without a row yields an empty object, so the status and both times below read as
    // empty texts.
    const QJsonObject row = history.value(dateText);
    const QString status = textOf(row, u"status"_s);
    bool statusLine = true;
    if (status == u"sick")
        lines.append({u"סטטוס"_s, u"מחלה"_s, kAmber});
    else if (status == u"vacation")
        lines.append({u"סטטוס"_s, u"חופשה"_s, kGreen});
    else if (status == u"absent" || status == u"not_coming")
        lines.append({u"סטטוס"_s, u"לא הגעתי"_s, kSoftRed});
    else if (status == u"present")
        lines.append({u"סטטוס"_s, u"נוכח/ת"_s, kGreen});
    else
        statusLine = false;
    const QString checkIn = textOf(row, u"check_in_1"_s).trimmed();
    const QString checkOut = textOf(row, u"check_out_1"_s).trimmed();
    if (!checkIn.isEmpty())
        lines.append({u"כניסה בפועל"_s, checkIn, kGreen});
    if (!checkOut.isEmpty())
        lines.append({u"יציאה בפועל"_s, checkOut, kGreen});
    // A recognised status already explains the day, so this line appears only for a planned slot
    // with neither a check-in nor a status line.
    if (slot && checkIn.isEmpty() && !statusLine)
        lines.append({u"דיווח"_s, u"לא דווחה כניסה"_s, kSoftRed});
    return lines;
}

QString dayTitle(const QDate &day)
{
    return weekdayLetter(dowFromSunday(day)) + u" · "_s + day.toString(u"d.M.yyyy"_s);
}

} // namespace nuvela::weekstrip
