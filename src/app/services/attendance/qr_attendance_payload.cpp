/*
 * Turns the text of a scanned door code into a mark to send, and the backend's reply into the
 * texts to show. A scan goes through readPayload and then markFor, which compares the code's
 * daycare with the signed-in one. For the reply, unsavedReason has to be asked before outcomeOf,
 * because outcomeOf never looks at `success` and would present a refusal as recorded. Nothing here
 * keeps state, so the results depend on the arguments alone.
 */
#include "services/attendance/qr_attendance_payload.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::qr_attendance {

namespace {

bool flag(const QJsonObject &reply, QStringView key)
{
    // A missing flag, or one that safeBool cannot read, counts as false.
    return safeBool(reply.value(key)).value_or(false);
}

} // namespace

std::optional<QJsonObject> readPayload(QStringView text, Reader reader, QString *decodeError)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (decodeError)
            *decodeError = error.errorString();
        return std::nullopt;
    }
    // `decodeError` is filled only by a parse error. Valid JSON that is no object, such as [1], or
    // a wrong version returns none and leaves it untouched.
    if (!document.isObject())
        return std::nullopt;
    QJsonObject payload = document.object();
    // An empty optional is unequal to 1, so a missing `v` is refused for staff as well.
    if (reader == Reader::staff && safeInt(payload.value(u"v")) != 1)
        return std::nullopt;
    return payload;
}

MarkCheck markFor(const QJsonObject &payload, std::optional<qint64> signedInDaycare)
{
    const std::optional<qint64> daycare = safeInt(payload.value(u"d"));
    std::optional<QString> direction = safeString(payload.value(u"a"));
    std::optional<QString> signature = safeString(payload.value(u"s"));
    if (!daycare || !direction || !signature)
        return {std::nullopt, kDamaged};
    // The missing sign-in is tested first because the comparison after it dereferences the
    // optional.
    if (!signedInDaycare || *daycare != *signedInDaycare)
        return {std::nullopt, kOtherDaycare};
    return {DoorMark{*daycare, std::move(*direction), std::move(*signature)}, QString()};
}

MarkOutcome outcomeOf(const QJsonObject &reply, Reader reader)
{
    const bool staff = reader == Reader::staff;
    const QString word = safeString(reply.value(u"direction")) == u"out"_s ? u"יציאה"_s : u"כניסה"_s;
    MarkOutcome outcome;
    const bool queued = flag(reply, u"queued");
    const bool pending = flag(reply, u"pending");
    // Queued goes before pending for the kind and title. The notes below test their own flags, so
    // a staff reply with both set has a queued title and both boxes.
    if (queued) {
        outcome.kind = MarkOutcome::Kind::queued;
        outcome.title = word + u" נשמרה — אופליין"_s;
    } else if (pending) {
        outcome.kind = MarkOutcome::Kind::pending;
        outcome.title = word + u" נרשמה — ממתין לאישור"_s;
    } else {
        outcome.title = word + u" נרשמה!"_s;
    }
    outcome.message = safeString(reply.value(u"message")).value_or(QString());
    // An empty message is replaced like a missing one, so the view always has a text.
    if (outcome.message.isEmpty())
        outcome.message = staff ? u"הסימון נשמר בהצלחה"_s : u"הסימון נשמר"_s;
    if (pending && staff)
        outcome.pendingNote = u"השעות שלך נרשמו במערכת. המנהל יראה את הסימון ויאשר."_s;
    if (queued) {
        outcome.queuedNote = staff ? u"הסריקה נשמרה מקומית במכשיר. ברגע שתחזור הקליטה — היא תסונכרן עם השרת אוטומטית."_s
                                   : u"הסריקה נשמרה מקומית. ברגע שתחזור הקליטה — היא תסונכרן."_s;
    }
    return outcome;
}

std::optional<QString> unsavedReason(const QJsonObject &reply)
{
    // Only the JSON value true counts as success; 1 or "true" reads as unsaved. A reply without
    // the key counts as saved, and a queued one does too, whatever its `success` says.
    if (flag(reply, u"queued") || !reply.contains(u"success") || reply.value(u"success") == QJsonValue(true))
        return std::nullopt;
    const QString message = safeString(reply.value(u"message")).value_or(QString());
    return message.isEmpty() ? u"הסימון לא נשמר. נסה/י שוב."_s : message;
}

QList<ChildChoice> childChoices(const std::optional<QJsonObject> &refusalData)
{
    QList<ChildChoice> choices;
    if (!refusalData)
        return choices;
    // toArray() gives an empty array for a missing or differently typed value, so the loop needs
    // no check of its own.
    const QJsonArray children = refusalData->value(u"children").toArray();
    for (const QJsonValue &element : children) {
        if (!element.isObject())
            continue;
        const QJsonObject child = element.toObject();
        const QString first = safeString(child.value(u"first_name")).value_or(QString());
        const QString last = safeString(child.value(u"last_name")).value_or(QString());
        // Trimming after the join removes the blank left by a missing name: "" and "Levi" give
        // "Levi". A child with no name or no readable id still gets its row.
        choices.append({QString(first + u' ' + last).trimmed(), safeInt(child.value(u"id"))});
    }
    return choices;
}

} // namespace nuvela::qr_attendance
