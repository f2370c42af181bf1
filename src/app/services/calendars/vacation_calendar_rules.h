#pragma once

// What the owner's vacation-calendar screens derive from the backend's
// replies without widgets: the lines and spoken labels of the calendar and
// event cards, the recommended calendar's card and question, where an
// import goes, and the texts that report an apply.

#include "services/calendars/vacation_calendar_document.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::vacation_calendar {

// ---- The list ----

// The `calendars` of a list reply: its objects in order; anything but a list is empty.
QList<QJsonObject> calendarsOf(const QJsonObject &reply);
// The recommended template of its reply: only when `success` is the
// boolean true and `template` an object.
std::optional<QJsonObject> recommendedTemplateOf(const QJsonObject &reply);

// A calendar card's first line: the title, else "לוח #" and the id.
QString calendarTitle(const QJsonObject &calendar);
// Its second line: the status, then " · " and the school year when there is one.
QString calendarSubtitle(const QJsonObject &calendar);
// What a screen reader says for the card.
QString calendarSpoken(const QJsonObject &calendar);

// The recommended card: the sector and audience line ("סוג מעון: …",
// "קהל יעד: …" joined by " · ", empty when neither is given), the count
// line ("כ־N אירועים בלוח", empty for none) and the spoken label.
QString recommendedMeta(const QJsonObject &recommended);
QString recommendedCountLine(const QJsonObject &recommended);
QString recommendedSpoken(const QJsonObject &recommended);
// The question before the recommended calendar is applied.
QString applyRecommendedQuestion(const QJsonObject &recommended);
// What the apply reply says: a new calendar (only when `created_new` is the
// boolean true) or the draft that already existed.
QString applyRecommendedOutcome(const QJsonObject &reply);

// Where an import from the list goes: a new calendar (with or without the
// note that one is being made), the one calendar there is, or the owner's
// choice among several.
struct ImportTarget {
    enum class Kind { createAnnounced, existing, ask } kind = Kind::ask;
    qint64 calendarId = 0;
};
ImportTarget importTargetFor(const QList<QJsonObject> &calendars);
// The id of a calendar the backend just made: `id`, else (missing or null) `calendar_id`.
qint64 createdCalendarId(const QJsonObject &reply);

// ---- One calendar ----

// The app bar's title: the calendar's `title`, "לוח" without a calendar or a title.
QString detailTitle(const std::optional<QJsonObject> &calendar);
// "סטטוס: " and the status as it came (empty without a calendar).
QString statusLine(const std::optional<QJsonObject> &calendar);
// Only a calendar whose `status` is exactly "draft" can be published.
bool isDraft(const std::optional<QJsonObject> &calendar);
// The body that saves the title and the school year: the title trimmed
// ("לוח חופשות" when empty), the year trimmed (empty clears it).
QJsonObject metaBody(const QString &title, const QString &year);

// An event card: "title", "start — end" and the spoken label.
QString eventDates(const QJsonObject &event);
QString eventSpoken(const QJsonObject &event);
// The form's heading while adding (no id) or editing, and its spoken label.
QString formHeading(std::optional<qint64> editedId);
QString formHeadingSpoken(std::optional<qint64> editedId);

// ---- The import ----

// The objects of the analysis reply's `suggestions`, in order.
QList<QJsonObject> suggestionsOf(const QJsonObject &reply);
// The preview's header ("N הצעות — עריכה, סימון ואישור") and its spoken form.
QString importHeader(qsizetype suggestions);
QString importHeaderSpoken(qsizetype suggestions);
// A row's heading: the start trimmed, " · ", the title.
QString importRowHeading(const EventFields &row);
// How many the apply reply says it added: `added`, else (missing or null) how many were sent.
qint64 addedCount(const QJsonObject &reply, qsizetype sent);
// The snack bar after an apply.
QString appliedText(qint64 added, bool replaced);
// The question before every event of the calendar is replaced.
QString replaceAllQuestion(qsizetype valid, qsizetype selected);

} // namespace nuvela::vacation_calendar
