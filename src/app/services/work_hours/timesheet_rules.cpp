/*
 * Turns the JSON day rows of a month into the texts the timesheet editor shows and the body row a
 * save sends. Texts are read through textOf(), so an absent field and an empty one look the same
 * to the functions here. dayStatuses() is the one list of known statuses: statusLabel() and
 * choiceOf() both search it, the first for words and the second for a valid choice. No state is
 * kept besides constant lists built on first use.
 */
#include "services/work_hours/timesheet_rules.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::timesheet {

namespace {

// Absent, null and a value safeString() gives no text for all become an empty string, so callers
// need only test isEmpty().
QString textOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    return safeString(value).value_or(QString());
}

} // namespace

const QList<StatusOption> &dayStatuses()
{
    static const QList<StatusOption> statuses{
        {u"arrived"_s, u"הגיע"_s}, {u"late"_s, u"איחור"_s}, {u"vacation"_s, u"חופש"_s},
        {u"sick"_s, u"מחלה"_s},    {u"holiday"_s, u"חג"_s}, {u"unmarked"_s, u"לא סומן"_s},
    };
    return statuses;
}

QString statusLabel(const QString &status)
{
    if (status.isEmpty())
        return u"—"_s;
    for (const StatusOption &option : dayStatuses()) {
        if (option.value == status)
            return option.label;
    }
    return status;
}

QString choiceOf(const QJsonObject &row)
{
    const QString status = textOf(row.value(u"status"_s));
    // An unknown status becomes "unmarked" here, while statusLabel() keeps it readable, because a
    // choice must match one of the options.
    for (const StatusOption &option : dayStatuses()) {
        if (option.value == status)
            return status;
    }
    return u"unmarked"_s;
}

const QStringList &timeKeys()
{
    static const QStringList keys{u"check_in_1"_s,  u"check_out_1"_s, u"check_in_2"_s,
                                  u"check_out_2"_s, u"check_in_3"_s,  u"check_out_3"_s};
    return keys;
}

QString normTimeField(const QJsonValue &value)
{
    // Trimming comes before the length test, so spaces around a time never count towards the 5
    // characters.
    const QString text = textOf(value).trimmed();
    if (text.size() >= 5 && text.contains(u':'))
        return text.left(5);
    return text;
}

QJsonObject rowForApi(const QJsonObject &row)
{
    // The raw status is sent, not choiceOf(): one outside the list survives a save unchanged.
    const QString status = textOf(row.value(u"status"_s));
    QJsonObject body{{u"date"_s, dateOf(row)},
                     {u"status"_s, status.isEmpty() ? u"unmarked"_s : status},
                     {u"notes"_s, textOf(row.value(u"notes"_s))}};
    // Each time key is inserted even when its text is empty, so a cleared time is sent as "" and
    // not left out.
    for (const QString &key : timeKeys())
        body.insert(key, normTimeField(row.value(key)));
    return body;
}

QString dateOf(const QJsonObject &row)
{
    return textOf(row.value(u"date"_s));
}

QString cardSubtitle(const std::optional<QJsonObject> &summary)
{
    // No summary yields a null value, so one test covers both that and a missing total. Past it
    // `summary` is known to be set and can be dereferenced.
    const QJsonValue hours = summary ? summary->value(u"total_hours"_s) : QJsonValue();
    if (hours.isUndefined() || hours.isNull())
        return u"טעינת גיליון לפי העובד והחודש למעלה"_s;
    const QJsonValue days = summary->value(u"work_days"_s);
    return u"סה\"כ שעות מהנוכחות: "_s + textOf(hours) + u" ("_s
        + (days.isUndefined() || days.isNull() ? u"0"_s : textOf(days)) + u" ימים עם שעות)"_s;
}

QString dayTitle(const QJsonObject &row)
{
    return dateOf(row) + u" · "_s + textOf(row.value(u"day_name"_s));
}

QString daySubtitle(const QJsonObject &row)
{
    const QString status = textOf(row.value(u"status"_s));
    const QJsonValue minutes = row.value(u"total_minutes"_s);
    // The empty status is replaced before the lookup, so the "—" of statusLabel() does not appear
    // here.
    return u"סטטוס: "_s + statusLabel(status.isEmpty() ? u"unmarked"_s : status) + u" · "_s
        + (minutes.isUndefined() || minutes.isNull() ? u"0"_s : textOf(minutes)) + u" דקות"_s;
}

bool isWeekend(const QJsonObject &row)
{
    return safeBool(row.value(u"is_weekend"_s)).value_or(false);
}

SaveChip saveChip(SaveState state)
{
    switch (state) {
    case SaveState::pending:
        return {u"ממתין…"_s, u"savePendingText"_s, u"savePendingBox"_s, u"clock"_s};
    case SaveState::saving:
        return {u"שומר…"_s, u"saveSavingText"_s, u"saveSavingBox"_s, u"cloud_upload"_s};
    case SaveState::saved:
        return {u"נשמר"_s, u"saveDoneText"_s, u"saveDoneBox"_s, u"tick_circle"_s};
    case SaveState::error:
        // Leaves the switch so that the return below also covers a value outside the enum.
        break;
    }
    return {u"שגיאה"_s, u"saveErrorText"_s, u"saveErrorBox"_s, u"error"_s};
}

} // namespace nuvela::timesheet
