/*
 * Keeps a daycare's vacation calendars and their events as two kinds of stored documents, joined
 * by the calendar_id on each event. Handlers that act on one calendar or event load it first with
 * the caller's daycare id and answer 404 when there is none. Event bodies, whether typed in,
 * imported or taken from a template, go through one builder that checks them and lays them over
 * the stored event or over defaults, and only then is anything written. Adding, changing or
 * importing events also renews the calendar's updated_at. At the end of the path, publishedDays
 * spreads the events of published calendars into one entry per day, so drafts stay out of that
 * result.
 */
#include "areas/planning/vacation_calendar_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/seed_dates.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::vacation_calendars {

namespace {

const QString kCalendars = u"vacation_calendars"_s;
const QString kEvents = u"vacation_calendar_events"_s;
// Only "published" has an effect on publishedDays, which compares the status with that exact text.
// A new status added here would be accepted by the handlers but its events would stay out of the
// day entries.
const QStringList kStatuses{u"draft"_s, u"published"_s};
const QStringList kKinds{
    u"holiday"_s, u"erev_chag"_s, u"staff_training"_s, u"school_year_marker"_s, u"employee_personal_holiday"_s,
    u"general"_s};
constexpr qsizetype kMaxTitle = 120;
constexpr qsizetype kMaxYearLabel = 60;
constexpr qsizetype kMaxEventTitle = 200;
constexpr qsizetype kMaxNote = 1000;
constexpr qint64 kMaxMinutes = 720;
// Compared with the distance between the first and last day, not with the count of days, so an
// event may cover 366 days counting both ends. From 2024-01-01 the latest end accepted is
// 2024-12-31, a distance of 365.
constexpr qint64 kMaxEventDays = 366;
constexpr qsizetype kMaxImportRows = 200;
constexpr qint64 kMaxShiftYears = 10;

// Builds the error but does not throw it, so callers must write `throw invalid(...)`. The key of
// the refused field travels in params.
ApiError invalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// A text of the body: absent or null is none; anything but a text is refused.
std::optional<QString> optionalText(const QJsonObject &body, const QString &key, qsizetype maxChars,
                                    const QString &tooLong)
{
    // An empty text is a value here, not an absence: callers get an empty string and decide
    // whether it means a default, a refusal or a cleared field. This difference is what lets an
    // update clear a note with "" while leaving it alone when the key is missing.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw invalid(key, u"ערך לא תקין: "_s + key);
    const QString text = value.toString().trimmed();
    // The length is taken after trimming and in UTF-16 units, so spaces around the text cost
    // nothing and a character outside the basic plane counts as two.
    if (text.size() > maxChars)
        throw invalid(key, tooLong);
    return text;
}

// A flag of the body: a boolean, or the number 0 or 1.
std::optional<bool> optionalFlag(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isBool())
        return value.toBool();
    // JSON numbers arrive as doubles, and 0 and 1 are exact in that form, so comparing with == is
    // sound. Texts such as "true" or "1" fall through to the refusal.
    if (value.isDouble() && (value.toDouble() == 0.0 || value.toDouble() == 1.0))
        return value.toDouble() == 1.0;
    throw invalid(key, u"ערך לא תקין: "_s + key);
}

// Wrong length and unknown value share one refusal text, because a text over 60 characters could
// not be a valid choice anyway. An empty text is refused too unless the list holds it, so a stored
// choice is kept by leaving the key out or sending null, not by sending "".
std::optional<QString> optionalChoice(const QJsonObject &body, const QString &key, const QStringList &choices,
                                      const QString &refusal)
{
    const std::optional<QString> text = optionalText(body, key, 60, refusal);
    if (text && !choices.contains(*text))
        throw invalid(key, refusal);
    return text;
}

QDate dateOf(const QString &text, const QString &key, const QString &refusal)
{
    static const QRegularExpression kShape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    // The two tests cover different mistakes: 2025-02-30 has the right shape but is no date, while
    // the pattern insists on padded digits. The padded form matters because stored dates are
    // sorted as text.
    if (!kShape.match(text).hasMatch() || !day.isValid())
        throw invalid(key, refusal);
    return day;
}

// Returns a copy of the stored document, so changing it has no effect until it is handed back to
// the store, for example through touch.
QJsonObject calendarOf(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> doc =
        backend.store().document(kCalendars, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"לוח החופשות לא נמצא במעון."_s);
    return *doc;
}

QJsonObject eventOf(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> doc =
        backend.store().document(kEvents, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"האירוע לא נמצא בלוח החופשות."_s);
    return *doc;
}

QList<QJsonObject> eventsOfCalendar(Backend &backend, qint64 daycareId, qint64 calendarId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &doc : backend.store().documents(kEvents, daycareId))
        if (doc.value(u"calendar_id"_s).toInteger() == calendarId)
            out.append(doc);
    // Dates in the yyyy-MM-dd form sort by time when compared as plain text, so no parsing is
    // needed. The stable sort leaves events that start on the same day in the order the store gave
    // them.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"start_date"_s).toString() < b.value(u"start_date"_s).toString();
    });
    return out;
}

// The calendar as the lists show it, with its number of events.
QJsonObject shownCalendar(Backend &backend, QJsonObject doc)
{
    // Counts by reading the daycare's events and filtering them, once per calendar shown. The
    // document must already carry its id and daycare_id, which is why handlers pass in the stored
    // document and not the one they built.
    doc.insert(
        u"events_count"_s,
        eventsOfCalendar(backend, doc.value(u"daycare_id"_s).toInteger(), doc.value(u"id"_s).toInteger()).size());
    // The slug is internal: applyRecommended uses it to recognise a draft it made earlier, and
    // clients don't receive it in the calendar.
    doc.remove(u"template_slug"_s);
    return doc;
}

// The kind the role calendars show: a training day, a school-year marker or
// a personal holiday as the event names it; otherwise by what it does
// (a closure is a holiday, changed hours the eve of one).
QString kindOf(const QJsonObject &event)
{
    // A stored kind of "holiday", "erev_chag" or "general" is not taken at its word but worked out
    // again from the flags. An event named "general" with skip_schedule set therefore shows as
    // "holiday", and the closure test wins over changed hours when both apply.
    const QString named = event.value(u"event_kind"_s).toString();
    if (named == u"staff_training" || named == u"school_year_marker" || named == u"employee_personal_holiday")
        return named;
    if (event.value(u"skip_schedule"_s).toBool())
        return u"holiday"_s;
    if (event.value(u"affects_opening"_s).toBool() || event.value(u"affects_closing"_s).toBool()
        || event.contains(u"affects_hours_delta"_s))
        return u"erev_chag"_s;
    return u"general"_s;
}

// One event from a body laid over `base` (a stored event, or nothing for a new one).
QJsonObject eventFromBody(const QJsonObject &body, QJsonObject base, const QString &defaultSource)
{
    QJsonObject event = std::move(base);
    // Must be read before the first insert below, since any inserted key would make a new event
    // look like a stored one. When fresh, missing fields get defaults; otherwise missing fields
    // keep their stored values.
    const bool fresh = event.isEmpty();
    if (const auto title = optionalText(body, u"title"_s, kMaxEventTitle, u"כותרת האירוע ארוכה מדי."_s))
        event.insert(u"title"_s, title->isEmpty() ? u"אירוע"_s : *title);
    else if (fresh)
        event.insert(u"title"_s, u"אירוע"_s);

    const QString refusal = u"תאריך ההתחלה אינו תקין (YYYY-MM-DD)."_s;
    const std::optional<QString> startText = optionalText(body, u"start_date"_s, 10, refusal);
    const QString start = startText ? *startText : event.value(u"start_date"_s).toString();
    if (start.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר תאריך התחלה."_s,
                       {{u"params"_s, QJsonArray{u"start_date"_s}}});
    const QDate first = dateOf(start, u"start_date"_s, refusal);
    const std::optional<QString> endText =
        optionalText(body, u"end_date"_s, 10, u"תאריך הסיום אינו תקין (YYYY-MM-DD)."_s);
    // Moving the start without sending an end drops the stored end, so the event becomes a single
    // day. With 2025-04-01 to 2025-04-08 stored, a body holding only start_date 2025-05-01 gives
    // 2025-05-01 for both. Keeping the old end would leave a range that runs backwards. If neither
    // date is sent, the stored end stays.
    QString end = endText ? *endText : (startText ? QString() : event.value(u"end_date"_s).toString());
    if (end.isEmpty())
        end = start;
    const QDate last = dateOf(end, u"end_date"_s, u"תאריך הסיום אינו תקין (YYYY-MM-DD)."_s);
    if (last < first)
        throw invalid(u"end_date"_s, u"תאריך הסיום קודם לתאריך ההתחלה."_s);
    // Bounds how many entries publishedDays can make from one event, as it adds one for each day
    // covered.
    if (first.daysTo(last) >= kMaxEventDays)
        throw invalid(u"end_date"_s, u"אירוע בלוח החופשות נמשך עד שנה."_s);
    event.insert(u"start_date"_s, start);
    event.insert(u"end_date"_s, end);

    for (const QString &key : {u"skip_schedule"_s, u"affects_opening"_s, u"affects_closing"_s}) {
        if (const auto flag = optionalFlag(body, key))
            event.insert(key, *flag);
        else if (fresh)
            event.insert(key, false);
    }
    if (const auto note = optionalText(body, u"public_note"_s, kMaxNote, u"ההערה הציבורית ארוכה מדי."_s))
        event.insert(u"public_note"_s, *note);
    else if (fresh)
        event.insert(u"public_note"_s, QString());

    const QJsonValue minutes = body.value(u"affects_hours_delta"_s);
    // Three cases are kept apart: null removes the stored delta, a missing key leaves it as it is,
    // and a number replaces it.
    if (minutes.isNull()) {
        event.remove(u"affects_hours_delta"_s);
    } else if (!minutes.isUndefined()) {
        // toInteger gives 0 for a number with a fraction, so 1.5 is compared with 0.0 and refused,
        // while 30.0 passes as 30. Both -720 and 720 are allowed.
        if (!minutes.isDouble() || minutes.toDouble() != double(minutes.toInteger())
            || std::abs(minutes.toInteger()) > kMaxMinutes)
            throw invalid(u"affects_hours_delta"_s, u"מספר הדקות אינו תקין (עד 720 לכל כיוון)."_s);
        event.insert(u"affects_hours_delta"_s, minutes.toInteger());
    }

    static const QRegularExpression kSourceShape(u"^[a-z_]{1,40}$"_s);
    if (const auto source = optionalText(body, u"source"_s, 40, u"מקור האירוע אינו תקין."_s)) {
        // The pattern needs at least one character, so an empty source is refused and does not
        // fall back to the default.
        if (!kSourceShape.match(*source).hasMatch())
            throw invalid(u"source"_s, u"מקור האירוע אינו תקין."_s);
        event.insert(u"source"_s, *source);
    } else if (fresh) {
        event.insert(u"source"_s, defaultSource);
    }
    if (const auto kind = optionalChoice(body, u"event_kind"_s, kKinds, u"סוג האירוע אינו מוכר."_s))
        event.insert(u"event_kind"_s, *kind);
    return event;
}

// Sets calendar_id last, over whatever the event carried, so a copied event moves to the new
// calendar. Validation is not repeated here; callers pass events built by eventFromBody or copied
// from the store.
qint64 insertEvent(Backend &backend, qint64 daycareId, qint64 calendarId, QJsonObject event)
{
    event.insert(u"calendar_id"_s, calendarId);
    event.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    return backend.store().insert(kEvents, daycareId, event);
}

// Hands the whole document to the store, not just the time. The update handler relies on this to
// save its edits, and other callers must pass a calendar that is still current or they would write
// old values back.
void touch(Backend &backend, QJsonObject calendar)
{
    calendar.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kCalendars, calendar.value(u"id"_s).toInteger(), calendar);
}

qint64 insertCalendar(Backend &backend, qint64 daycareId, QJsonObject calendar)
{
    const QString now = Backend::formatTime(backend.now());
    calendar.insert(u"created_at"_s, now);
    calendar.insert(u"updated_at"_s, now);
    return backend.store().insert(kCalendars, daycareId, calendar);
}

// Four-digit years in a text, moved by `years`.
QString shiftedYears(const QString &text, int years)
{
    // Takes 1900 to 2099 only, and the look-arounds skip four digits that sit inside a longer
    // number, such as 12025.
    static const QRegularExpression kYear(u"(?<!\\d)(19|20)\\d{2}(?!\\d)"_s);
    QString out;
    qsizetype at = 0;
    // Matches are found in the original text while the result is built separately, so a shifted
    // year is not shifted again. With one year added, "2024-2025" becomes "2025-2026".
    for (QRegularExpressionMatchIterator it = kYear.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(at, match.capturedStart() - at) + QString::number(match.captured().toInt() + years);
        at = match.capturedEnd();
    }
    return out + text.mid(at);
}

// ---- The recommended calendar ----

struct Recommended {
    QJsonObject templateDoc;
    QString sector;
    QString audience;
};

QJsonObject templatesFixture(Backend &backend)
{
    return backend.fixture(u"vacation_calendar_templates"_s).toObject();
}

// A sector or audience passed in wins over the daycare's own setting, and a value the fixture
// doesn't know falls back to the fixed default. The template is then picked by audience alone,
// first match first, or the first template when none matches. The sector is only reported back.
// The document can be empty when the fixture has no templates, so callers test for that.
Recommended recommendedFor(Backend &backend, qint64 daycareId, std::optional<QString> sector,
                           std::optional<QString> audience)
{
    const QJsonObject fixture = templatesFixture(backend);
    const QJsonObject daycare = daycareOf(backend, daycareId);
    Recommended out;
    out.sector = sector.value_or(daycare.value(u"vacation_calendar_sector"_s).toString());
    out.audience = audience.value_or(daycare.value(u"vacation_calendar_audience"_s).toString());
    if (!fixture.value(u"sectors"_s).toObject().contains(out.sector))
        out.sector = u"private_daycare_no_funding"_s;
    if (!fixture.value(u"audiences"_s).toObject().contains(out.audience))
        out.audience = u"jewish_general"_s;
    const QJsonArray templates = fixture.value(u"templates"_s).toArray();
    for (const QJsonValue &value : templates) {
        if (value.toObject().value(u"audience"_s).toString() == out.audience) {
            out.templateDoc = value.toObject();
            break;
        }
    }
    if (out.templateDoc.isEmpty() && !templates.isEmpty())
        out.templateDoc = templates.first().toObject();
    out.templateDoc = datedFor(out.templateDoc, backend.today());
    return out;
}

QStringList fixtureKeys(Backend &backend, const QString &table)
{
    return templatesFixture(backend).value(table).toObject().keys();
}

} // namespace

RouteReply list(RouteRequest &request, Backend &backend)
{
    QList<QJsonObject> docs = backend.store().documents(kCalendars, request.who().daycareId);
    // The newest first: a copy or a new draft shows on top.
    std::sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    QJsonArray calendars;
    for (const QJsonObject &doc : docs)
        calendars.append(shownCalendar(backend, doc));
    return RouteReply::ok({{u"success"_s, true}, {u"calendars"_s, calendars}});
}

// An absent or empty title gets the default one, unlike in update, where an empty title is
// refused. The document is read back after the insert because shownCalendar needs the stored id
// and daycare_id.
RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString title = optionalText(body, u"title"_s, kMaxTitle, u"כותרת הלוח ארוכה מדי."_s).value_or(QString());
    QJsonObject doc{
        {u"title"_s, title.isEmpty() ? u"לוח חופשות"_s : title},
        {u"status"_s, optionalChoice(body, u"status"_s, kStatuses, u"סטטוס הלוח אינו תקין."_s).value_or(u"draft"_s)},
        {u"academic_year_label"_s,
         optionalText(body, u"academic_year_label"_s, kMaxYearLabel, u"תווית שנת הלימודים ארוכה מדי."_s)
             .value_or(QString())}};
    const qint64 id = insertCalendar(backend, request.who().daycareId, doc);
    const QJsonObject stored = *backend.store().document(kCalendars, id);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"id"_s, id}, {u"calendar_id"_s, id}, {u"calendar"_s, shownCalendar(backend, stored)}},
        201);
}

RouteReply calendar(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok(
        {{u"success"_s, true}, {u"calendar"_s, shownCalendar(backend, calendarOf(backend, request))}});
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = calendarOf(backend, request);
    const QJsonObject body = request.bodyObject();
    // Fields are changed on the local copy and saved together by touch further down, so a refusal
    // at a later field leaves the stored calendar as it was.
    if (const auto title = optionalText(body, u"title"_s, kMaxTitle, u"כותרת הלוח ארוכה מדי."_s)) {
        if (title->isEmpty())
            throw invalid(u"title"_s, u"יש להזין כותרת ללוח."_s);
        doc.insert(u"title"_s, *title);
    }
    if (const auto year =
            optionalText(body, u"academic_year_label"_s, kMaxYearLabel, u"תווית שנת הלימודים ארוכה מדי."_s))
        doc.insert(u"academic_year_label"_s, *year);
    if (const auto status = optionalChoice(body, u"status"_s, kStatuses, u"סטטוס הלוח אינו תקין."_s)) {
        doc.insert(u"status"_s, *status);
        // The time is renewed whenever "published" is sent, even if the calendar already has that
        // status. Going back to draft leaves the earlier time in place.
        if (*status == u"published")
            doc.insert(u"published_at"_s, Backend::formatTime(backend.now()));
    }
    touch(backend, doc);
    const QJsonObject stored = *backend.store().document(kCalendars, doc.value(u"id"_s).toInteger());
    return RouteReply::ok({{u"success"_s, true}, {u"calendar"_s, shownCalendar(backend, stored)}});
}

// Copies a calendar and its events, moved by shift_years, which is 1 when absent and may be 0. The
// copy records its origin in copied_from but carries no template_slug, so applyRecommended doesn't
// mistake it for its own draft.
RouteReply duplicate(RouteRequest &request, Backend &backend)
{
    const QJsonObject source = calendarOf(backend, request);
    const QJsonObject body = request.bodyObject();
    qint64 years = 1;
    const QJsonValue shift = body.value(u"shift_years"_s);
    if (!shift.isUndefined() && !shift.isNull()) {
        if (!shift.isDouble() || shift.toDouble() != double(shift.toInteger()) || shift.toInteger() < 0
            || shift.toInteger() > kMaxShiftYears)
            throw invalid(u"shift_years"_s, u"מספר השנים להזזה אינו תקין (0 עד 10)."_s);
        years = shift.toInteger();
    }
    const QString status =
        optionalChoice(body, u"status"_s, kStatuses, u"סטטוס הלוח אינו תקין."_s).value_or(u"draft"_s);
    const qint64 daycare = request.who().daycareId;
    QString title = shiftedYears(source.value(u"title"_s).toString(), int(years));
    // Marks the copy when shifting changed nothing, either because the title has no year or
    // because the shift is 0. Otherwise "2024" turning into "2025" already tells the two apart.
    if (title == source.value(u"title"_s).toString())
        title += u" (עותק)"_s;
    const qint64 id = insertCalendar(
        backend, daycare,
        {{u"title"_s, storedText(title).left(kMaxTitle)},
         {u"status"_s, status},
         {u"academic_year_label"_s, shiftedYears(source.value(u"academic_year_label"_s).toString(), int(years))},
         {u"copied_from"_s, source.value(u"id"_s).toInteger()}});
    int copied = 0;
    for (QJsonObject event : eventsOfCalendar(backend, daycare, source.value(u"id"_s).toInteger())) {
        for (const QString &key : {u"start_date"_s, u"end_date"_s}) {
            const QDate day = QDate::fromString(event.value(key).toString(), u"yyyy-MM-dd"_s);
            // Dates that can't be parsed are copied unchanged. addYears moves 29 February to the
            // 28th when the target year has no such day, so 2024-02-29 plus one year is
            // 2025-02-28.
            if (day.isValid())
                event.insert(key, day.addYears(int(years)).toString(u"yyyy-MM-dd"_s));
        }
        // These fields belong to the original's record and must not travel with the copy;
        // created_at is set anew by insertEvent. The other fields, such as source and event_kind,
        // are carried over.
        for (const QString &key : {u"id"_s, u"daycare_id"_s, u"created_at"_s})
            event.remove(key);
        insertEvent(backend, daycare, id, event);
        ++copied;
    }
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}, {u"calendar_id"_s, id}, {u"events_copied"_s, copied}},
                          201);
}

RouteReply events(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = calendarOf(backend, request);
    QJsonArray list;
    for (const QJsonObject &event : eventsOfCalendar(backend, request.who().daycareId, doc.value(u"id"_s).toInteger()))
        list.append(event);
    return RouteReply::ok({{u"success"_s, true}, {u"events"_s, list}});
}

RouteReply addEvent(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = calendarOf(backend, request);
    const QJsonObject event = eventFromBody(request.bodyObject(), {}, u"manual"_s);
    const qint64 id = insertEvent(backend, request.who().daycareId, doc.value(u"id"_s).toInteger(), event);
    touch(backend, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}, {u"event"_s, *backend.store().document(kEvents, id)}},
                          201);
}

// The stored event is the base, so fields the body leaves out are kept, and so are id and
// calendar_id, which eventFromBody doesn't take from a body. A client can't move an event to
// another calendar this way. The "manual" source applies only to fresh events and has no effect
// here.
RouteReply updateEvent(RouteRequest &request, Backend &backend)
{
    const QJsonObject stored = eventOf(backend, request);
    const QJsonObject event = eventFromBody(request.bodyObject(), stored, u"manual"_s);
    const qint64 id = stored.value(u"id"_s).toInteger();
    backend.store().update(kEvents, id, event);
    // The calendar may be absent, and then the event is still updated and only the renewed time is
    // skipped.
    if (const auto doc =
            backend.store().document(kCalendars, stored.value(u"calendar_id"_s).toInteger(), request.who().daycareId))
        touch(backend, *doc);
    return RouteReply::ok({{u"success"_s, true}, {u"event"_s, *backend.store().document(kEvents, id)}});
}

RouteReply deleteEvent(RouteRequest &request, Backend &backend)
{
    const QJsonObject stored = eventOf(backend, request);
    backend.store().remove(kEvents, stored.value(u"id"_s).toInteger());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}});
}

RouteReply importImage(RouteRequest &request, Backend &backend)
{
    // Called only for its 404; the returned calendar isn't needed. Nothing is stored here: the
    // client gets suggestions and sends the rows it wants to importApply.
    calendarOf(backend, request);
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    if (file->data.size() > kMaxImageBytes)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד 5MB)."_s);
    // The kind by the file's content, never by its name.
    const QString kind = imageOrPdfKind(file->data);
    // GIF is a kind the detector can report, but it is not accepted for import, so it needs its
    // own test beside the empty result for unknown content.
    if (kind.isEmpty() || kind == u"gif")
        throw ApiError(400, u"invalid_file"_s, u"הקובץ אינו תמונה או PDF נתמכים (JPG, PNG, WEBP, PDF)."_s);
    // The suggestions come from a fixture and don't depend on what the uploaded file shows.
    const QJsonObject canned = datedFor(backend.fixture(u"vacation_calendar_import"_s).toObject(), backend.today());
    return RouteReply::ok(
        {{u"success"_s, true}, {u"file_kind"_s, kind}, {u"suggestions"_s, canned.value(u"suggestions"_s).toArray()}});
}

RouteReply importApply(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = calendarOf(backend, request);
    const QJsonObject body = request.bodyObject();
    const QJsonValue rows = body.value(u"events"_s);
    if (!rows.isArray())
        throw invalid(u"events"_s, u"רשימת האירועים אינה תקינה."_s);
    if (rows.toArray().isEmpty())
        throw invalid(u"events"_s, u"אין אירועים ליישום."_s);
    if (rows.toArray().size() > kMaxImportRows)
        throw invalid(u"events"_s, u"אפשר ליישם עד 200 אירועים בבת אחת."_s);
    const std::optional<bool> replace = optionalFlag(body, u"replace_all"_s);
    // Every row is checked before anything is kept.
    QList<QJsonObject> events;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            throw invalid(u"events"_s, u"רשימת האירועים אינה תקינה."_s);
        try {
            events.append(eventFromBody(row.toObject(), {}, u"ai_import"_s));
        } catch (const ApiError &e) {
            // Keeps the status and code of the row's own error but puts the row number in front of
            // the message. Accepted rows are already in the list, so with two accepted the failing
            // one is row 3, counted from 1.
            throw ApiError(e.status(), e.code(), u"שורה %1: "_s.arg(events.size() + 1) + e.message(),
                           {{u"row"_s, events.size() + 1}});
        }
    }
    const qint64 daycare = request.who().daycareId;
    const qint64 calendarId = doc.value(u"id"_s).toInteger();
    // Runs only after the whole list has passed, so a refused import leaves the old events in
    // place. It must also come before the inserts, or the new events would be removed with the
    // old.
    if (replace.value_or(false))
        for (const QJsonObject &old : eventsOfCalendar(backend, daycare, calendarId))
            backend.store().remove(kEvents, old.value(u"id"_s).toInteger());
    for (const QJsonObject &event : events)
        insertEvent(backend, daycare, calendarId, event);
    touch(backend, doc);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"added"_s, events.size()}, {u"replaced"_s, replace.value_or(false)}});
}

RouteReply recommendedTemplate(RouteRequest &request, Backend &backend)
{
    const Recommended found = recommendedFor(backend, request.who().daycareId, std::nullopt, std::nullopt);
    // Having no template is a normal answer here, success false with a null template, whereas
    // applyRecommended turns the same case into a 404.
    if (found.templateDoc.isEmpty())
        return RouteReply::ok({{u"success"_s, false}, {u"template"_s, QJsonValue::Null}});
    const QJsonObject fixture = templatesFixture(backend);
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"template"_s,
          QJsonObject{{u"slug"_s, found.templateDoc.value(u"slug"_s)},
                      {u"title"_s, found.templateDoc.value(u"title"_s)},
                      {u"academic_year_label"_s, found.templateDoc.value(u"academic_year_label"_s)},
                      {u"events_count"_s, found.templateDoc.value(u"events"_s).toArray().size()},
                      {u"sector"_s, found.sector},
                      {u"sector_label"_s, fixture.value(u"sectors"_s).toObject().value(found.sector)},
                      {u"audience"_s, found.audience},
                      {u"audience_label"_s, fixture.value(u"audiences"_s).toObject().value(found.audience)}}}});
}

RouteReply applyRecommended(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // The allowed values are the keys of the fixture's own tables, so an unknown choice is refused
    // here and doesn't slip into recommendedFor's silent fallback. The choices serve this request
    // only and are not saved on the daycare.
    const auto sector =
        optionalChoice(body, u"sector"_s, fixtureKeys(backend, u"sectors"_s), u"סוג המעון אינו מוכר."_s);
    const auto audience =
        optionalChoice(body, u"audience"_s, fixtureKeys(backend, u"audiences"_s), u"קהל היעד אינו מוכר."_s);
    const qint64 daycare = request.who().daycareId;
    const Recommended found = recommendedFor(backend, daycare, sector, audience);
    if (found.templateDoc.isEmpty())
        throw ApiError(404, u"no_template"_s, u"אין לוח מומלץ למעון זה."_s);
    const QString slug = found.templateDoc.value(u"slug"_s).toString();
    // A draft made from the same template is kept as the owner left it.
    for (const QJsonObject &doc : backend.store().documents(kCalendars, daycare)) {
        // Only a draft stops a new copy. Once that calendar is published, applying the same
        // template again makes a fresh draft beside it.
        if (doc.value(u"template_slug"_s).toString() == slug && doc.value(u"status"_s).toString() == u"draft")
            return RouteReply::ok({{u"success"_s, true},
                                   {u"created_new"_s, false},
                                   {u"calendar_id"_s, doc.value(u"id"_s).toInteger()},
                                   {u"events_added"_s, 0}});
    }
    const qint64 id = insertCalendar(backend, daycare,
                                     {{u"title"_s, found.templateDoc.value(u"title"_s).toString()},
                                      {u"status"_s, u"draft"_s},
                                      {u"academic_year_label"_s, found.templateDoc.value(u"academic_year_label"_s)},
                                      {u"template_slug"_s, slug}});
    int added = 0;
    for (const QJsonValue &value : found.templateDoc.value(u"events"_s).toArray()) {
        // Template events pass the same checks as a client's, and get the source "template" unless
        // they name their own.
        insertEvent(backend, daycare, id, eventFromBody(value.toObject(), {}, u"template"_s));
        ++added;
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"created_new"_s, true}, {u"calendar_id"_s, id}, {u"events_added"_s, added}});
}

// Gives one entry for each day of each event, both ends included, cut to the range asked for. An
// event from 2025-04-10 to 2025-04-15 asked for 2025-04-13 to 2025-04-19 gives the 13th, 14th and
// 15th. Two events on one day give two entries; they are not merged.
QJsonArray publishedDays(Backend &backend, qint64 daycareId, const QDate &first, const QDate &last)
{
    QList<qint64> published;
    for (const QJsonObject &doc : backend.store().documents(kCalendars, daycareId))
        if (doc.value(u"status"_s).toString() == u"published")
            published.append(doc.value(u"id"_s).toInteger());
    QList<QJsonObject> items;
    for (const QJsonObject &event : backend.store().documents(kEvents, daycareId)) {
        if (!published.contains(event.value(u"calendar_id"_s).toInteger()))
            continue;
        const QDate start = QDate::fromString(event.value(u"start_date"_s).toString(), u"yyyy-MM-dd"_s);
        const QDate end = QDate::fromString(event.value(u"end_date"_s).toString(), u"yyyy-MM-dd"_s);
        // Skips events with unreadable dates as well as those outside the range. Validity is
        // tested first because the loop below compares and steps through these dates.
        if (!start.isValid() || !end.isValid() || end < first || start > last)
            continue;
        const QString note = event.value(u"public_note"_s).toString();
        for (QDate day = std::max(start, first); day <= std::min(end, last); day = day.addDays(1)) {
            items.append({{u"date"_s, day.toString(u"yyyy-MM-dd"_s)},
                          {u"type"_s, u"vacation_calendar"_s},
                          {u"title"_s, event.value(u"title"_s).toString()},
                          {u"description"_s, note.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(note)},
                          {u"vacation_event_id"_s, event.value(u"id"_s).toInteger()},
                          {u"vacation_calendar_id"_s, event.value(u"calendar_id"_s).toInteger()},
                          {u"vacation_skip_schedule"_s, event.value(u"skip_schedule"_s).toBool() ? 1 : 0},
                          {u"vacation_event_kind"_s, kindOf(event)},
                          {u"vacation_is_all_day"_s, 1},
                          {u"color"_s, u"#7C4DFF"_s}});
        }
    }
    return ascendingBy(items, u"date"_s);
}

} // namespace nuvela::backend::vacation_calendars
