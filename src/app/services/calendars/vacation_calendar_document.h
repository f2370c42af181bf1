#pragma once

// The daycare's vacation calendars as the owner's screens read and write
// them: calendars, their events and the suggestions of a picture import are
// kept as the backend sent them (string-keyed JSON objects) and read through
// the small readers here; an event goes back as the body built here, keys
// in a fixed order. Also the two fixed vocabularies the backend's
// calendars are made for: the daycare sectors and the audiences.

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

namespace nuvela {

// Fresh on every call: the eight sector keys and the six audience keys of
// the shared tables (utils/labels/vacation_calendar_options.h), in their order.
QStringList kVacationCalendarSectorKeys();
QStringList kVacationCalendarAudienceKeys();

namespace vacation_calendar {

// An integer unchanged; anything else as text, parsed as a decimal integer
// (a sign and blanks around allowed); what does not parse, missing
// included, is 0.
qint64 intOf(const QJsonValue &value);
// Missing or null: an empty text; anything else its text form.
QString textOf(const QJsonValue &value);
// The recommended template's name: its `title` when present and not null,
// else its `slug`, else "מומלץ".
QString templateName(const QJsonObject &recommended);

// One event as the owner's form or an import row holds it: five texts as
// typed and three switches.
struct EventFields {
    QString title;
    QString start;
    QString end;
    QString note;
    QString minutes;
    bool skipSchedule = false;
    bool affectsOpening = false;
    bool affectsClosing = false;

    // The form's fields filled from a stored event.
    static EventFields fromEvent(const QJsonObject &event);
    // A row of the import preview from one suggestion: `start` and `end`
    // stand in for a missing or null `start_date` and `end_date`.
    static EventFields fromSuggestion(const QJsonObject &suggestion);
};

// The body sent for an event: `title` (trimmed; "אירוע" when empty),
// `start_date` (trimmed), `end_date` (the trimmed end, else the start),
// the three switches as booleans, `public_note` (trimmed), `source`
// "manual" only for the owner's form, and `affects_hours_delta` only when
// the minutes read as a whole number.
OrderedJson eventBody(const EventFields &fields, bool manual);

// Whether an import row's start date is written YYYY-MM-DD (digits only;
// the month and day are not checked).
bool isImportDate(const QString &text);
// The bodies of the selected rows whose start date is written YYYY-MM-DD,
// in row order (import bodies carry no `source`).
QList<OrderedJson> importBodies(const QList<EventFields> &rows, const QList<bool> &selected);

} // namespace vacation_calendar

} // namespace nuvela
