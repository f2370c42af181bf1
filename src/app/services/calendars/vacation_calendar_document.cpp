/*
 * Converts vacation events from the backend's JSON into plain form fields and from those fields
 * into request bodies. Stored events and import suggestions both become EventFields,
 * fromSuggestion building on fromEvent. eventBody serves the form and the import alike, and
 * importBodies filters the selected rows through it. The fields keep texts untrimmed; trimming and
 * default values are applied only in eventBody.
 */
#include "services/calendars/vacation_calendar_document.h"

#include "utils/json_readers.h"
#include "utils/labels/vacation_calendar_options.h"
#include "utils/number_text.h"

#include <QCborValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QStringList labelKeyList(std::span<const LabelRow> table)
{
    QStringList keys;
    keys.reserve(qsizetype(table.size()));
    for (const LabelRow &entry : table)
        keys.append(entry.key.toString());
    return keys;
}

// A suggestion's date: the key itself, or the short key when the long one is missing or null.
QString dateOf(const QJsonObject &suggestion, const QString &key, const QString &shortKey)
{
    const QJsonValue value = suggestion.value(key);
    return vacation_calendar::textOf(value.isUndefined() || value.isNull() ? suggestion.value(shortKey) : value);
}

QString minutesText(const QJsonValue &value)
{
    // Only a missing or null delta leaves the field blank; a 0 is kept as text.
    return value.isUndefined() || value.isNull() ? QString() : vacation_calendar::textOf(value);
}

} // namespace

QStringList kVacationCalendarSectorKeys()
{
    return labelKeyList(vacationCalendarSectorOptions());
}

QStringList kVacationCalendarAudienceKeys()
{
    return labelKeyList(vacationCalendarAudiences());
}

namespace vacation_calendar {

qint64 intOf(const QJsonValue &value)
{
    // A whole number is kept by Qt as a 64-bit integer; a fraction is not one.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    // The detour through CBOR is needed because QJsonValue has a single number type. The number 12
    // returns here, the text "12" is parsed below, and 1.5 ends as 0.
    if (cbor.isInteger())
        return cbor.toInteger();
    return strictWholeNumber(textOf(value)).value_or(0);
}

QString textOf(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}

QString templateName(const QJsonObject &recommended)
{
    for (const QString &key : {u"title"_s, u"slug"_s}) {
        const QJsonValue value = recommended.value(key);
        // An empty title still counts as present and wins over the slug.
        if (!value.isUndefined() && !value.isNull())
            return textOf(value);
    }
    return u"מומלץ"_s;
}

EventFields EventFields::fromEvent(const QJsonObject &event)
{
    EventFields fields;
    fields.title = textOf(event.value(u"title"_s));
    fields.start = textOf(event.value(u"start_date"_s));
    fields.end = textOf(event.value(u"end_date"_s));
    fields.note = textOf(event.value(u"public_note"_s));
    fields.minutes = minutesText(event.value(u"affects_hours_delta"_s));
    fields.skipSchedule = strictFlag(event.value(u"skip_schedule"_s));
    fields.affectsOpening = strictFlag(event.value(u"affects_opening"_s));
    fields.affectsClosing = strictFlag(event.value(u"affects_closing"_s));
    return fields;
}

EventFields EventFields::fromSuggestion(const QJsonObject &suggestion)
{
    // fromEvent has read the long date keys only, so both dates are read again with the short keys
    // as a fallback. An empty long date does not fall back.
    EventFields fields = fromEvent(suggestion);
    fields.start = dateOf(suggestion, u"start_date"_s, u"start"_s);
    fields.end = dateOf(suggestion, u"end_date"_s, u"end"_s);
    return fields;
}

OrderedJson eventBody(const EventFields &fields, bool manual)
{
    // The order of the inserts is the order of the keys in the body, so a new key's place matters.
    OrderedJson body;
    const QString title = fields.title.trimmed();
    const QString start = fields.start.trimmed();
    const QString end = fields.end.trimmed();
    body.insert(u"title"_s, title.isEmpty() ? u"אירוע"_s : title);
    body.insert(u"start_date"_s, start);
    // A blank end makes a one-day event: start "2025-03-07" with end " " sends 2025-03-07 twice.
    body.insert(u"end_date"_s, end.isEmpty() ? start : end);
    body.insert(u"skip_schedule"_s, fields.skipSchedule);
    body.insert(u"affects_opening"_s, fields.affectsOpening);
    body.insert(u"affects_closing"_s, fields.affectsClosing);
    body.insert(u"public_note"_s, fields.note.trimmed());
    if (manual)
        body.insert(u"source"_s, u"manual"_s);
    // Blank or unreadable minutes leave the key out altogether instead of sending 0.
    if (const std::optional<qint64> minutes = strictWholeNumber(fields.minutes))
        body.insert(u"affects_hours_delta"_s, *minutes);
    return body;
}

bool isImportDate(const QString &text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Positions 4 and 7 hold the dashes. The plain range test for the rest refuses digits of
        // other scripts, while "2025-13-40" passes.
        if (i == 4 || i == 7) {
            if (c != u'-')
                return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

QList<OrderedJson> importBodies(const QList<EventFields> &rows, const QList<bool> &selected)
{
    QList<OrderedJson> bodies;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row beyond the end of the selection list counts as not selected.
        if (i >= selected.size() || !selected.at(i))
            continue;
        OrderedJson body = eventBody(rows.at(i), false);
        // The date is taken from the finished body, where it is already trimmed, so " 2025-03-07 "
        // is accepted.
        if (isImportDate(body.value(u"start_date"_s).toString()))
            bodies.append(std::move(body));
    }
    return bodies;
}

} // namespace vacation_calendar

} // namespace nuvela
