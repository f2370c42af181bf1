/*
 * Lists and stores a staff member's documents and builds the work-log days from the attendance
 * rows. Both handlers call staffMember first, so an id outside the caller's daycare ends in a 404
 * before any document is read or stored. An upload passes all its checks, then stores the file,
 * then inserts the row that carries the file's URL. workDays stands apart from them: it checks no
 * staff member and shapes each matching attendance row with the small time helpers.
 */
#include "areas/owner_staff/owner_staff_records_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_staff_records {

namespace {

const QString kDocuments = u"employee_documents"_s;

// "HH:MM" of a stored "yyyy-MM-dd HH:MM:SS" (or a bare time); empty for none.
QString clockOf(const QJsonValue &value)
{
    QString text = value.toString().trimmed();
    // "2024-03-05 08:15:00" is cut to "08:15:00" and then to "08:15"; a bare time has no space and
    // goes straight to the cut at five characters.
    if (const qsizetype space = text.indexOf(u' '); space >= 0)
        text = text.mid(space + 1);
    return text.left(5);
}

QJsonValue hoursOf(const QJsonObject &row, const QString &clockIn, const QString &clockOut)
{
    // A stored total wins over the clock times, and the test is for the key, so a stored null is
    // passed on as null.
    if (row.contains(u"total_hours"_s))
        return row.value(u"total_hours"_s);
    const QTime in = QTime::fromString(clockIn, u"HH:mm"_s);
    const QTime out = QTime::fromString(clockOut, u"HH:mm"_s);
    // A checkout earlier than the check-in gives null, so a shift past midnight gets no computed
    // hours; equal times give 0.
    if (!in.isValid() || !out.isValid() || out < in)
        return QJsonValue::Null;
    // Rounds to hundredths of an hour: 08:00 to 16:20 is 30000 seconds, 30000 / 36 rounds to 833,
    // and the result is 8.33.
    return std::round(in.secsTo(out) / 36.0) / 100.0;
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QJsonObject staffMember(Backend &backend, qint64 id, qint64 daycareId)
{
    const std::optional<QJsonObject> doc = backend.store().document(u"employees"_s, id, daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"העובד לא נמצא במעון."_s);
    return *doc;
}

RouteReply documents(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    staffMember(backend, id, request.who().daycareId);
    QJsonArray list;
    // The loop works on a copy, so a `created_at` added below goes into the reply and not into the
    // store.
    for (QJsonObject doc : backend.store().documents(kDocuments, request.who().daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() != id)
            continue;
        // The upload time under both of the names readers use.
        if (!doc.contains(u"created_at"_s))
            doc.insert(u"created_at"_s, doc.value(u"upload_date"_s));
        list.append(doc);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"documents"_s, list}});
}

RouteReply uploadDocument(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    staffMember(backend, id, request.who().daycareId);
    const std::optional<FormFile> type = formFile(request, "document_type");
    const QString documentType = type ? QString::fromUtf8(type->data).trimmed() : QString();
    // A missing, blank or overlong type gets the same refusal; the length is taken after trimming.
    if (documentType.isEmpty() || documentType.size() > 64)
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר סוג מסמך."_s,
                       {{u"params"_s, QJsonArray{u"document_type"_s}}});
    QJsonValue expiry = QJsonValue::Null;
    if (const std::optional<FormFile> given = formFile(request, "expiry_date")) {
        const QString text = QString::fromUtf8(given->data).trimmed();
        if (!text.isEmpty()) {
            // The length test is needed beside the parse, because Qt's ISO date parsing also
            // accepts a date followed by a time.
            if (text.size() != 10 || !QDate::fromString(text, Qt::ISODate).isValid())
                throw ApiError(400, u"rest_invalid_param"_s, u"תאריך תפוגה לא תקין."_s,
                               {{u"params"_s, QJsonArray{u"expiry_date"_s}}});
            expiry = text;
        }
    }
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    if (file->data.size() > kMaxImageBytes)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד %1MB)."_s.arg(kMaxImageBytes / (1024 * 1024)));
    // The kind is worked out from the bytes alone; the name and content type the client sent play
    // no part.
    const QString kind = imageOrPdfKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_file"_s, u"הקובץ אינו תמונה או PDF נתמכים."_s);
    // Stored only after every check, so a refused upload leaves no file behind, and before the
    // insert, because the row needs the URL.
    const QString url = storeFile(backend, request.who(), {u"document"_s, u"employee"_s, id, file->data, kind});
    QJsonObject doc{{u"employee_id"_s, id},
                    {u"document_type"_s, documentType},
                    {u"file_url"_s, url},
                    {u"upload_date"_s, Backend::formatTime(backend.now())},
                    {u"created_at"_s, Backend::formatTime(backend.now())},
                    {u"expiry_date"_s, expiry},
                    {u"status"_s, u"uploaded"_s}};
    const qint64 docId = backend.store().insert(kDocuments, request.who().daycareId, doc);
    // The id exists only once the row is inserted, so it is added afterwards for the reply.
    doc.insert(u"id"_s, docId);
    doc.insert(u"daycare_id"_s, request.who().daycareId);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"המסמך הועלה"_s}, {u"document"_s, doc}}, 201);
}

QJsonArray workDays(Backend &backend, qint64 daycare, const QDate &start, const QDate &end, qint64 staffId)
{
    QList<QJsonObject> entries;
    for (const QJsonObject &row : backend.store().documents(u"attendance"_s, daycare)) {
        if (row.value(u"person_type"_s).toString() != u"employee")
            continue;
        const qint64 person = row.value(u"person_id"_s).toInteger();
        const QDate day = QDate::fromString(row.value(u"date"_s).toString(), Qt::ISODate);
        // Both ends of the range count, and a row whose date can't be read is skipped.
        if (!day.isValid() || day < start || day > end || (staffId > 0 && person != staffId))
            continue;
        const QString clockIn = clockOf(row.value(u"check_in_time"_s));
        const QString clockOut = clockOf(row.value(u"check_out_time"_s));
        entries.append({{u"id"_s, row.value(u"id"_s)},
                        {u"employee_id"_s, person},
                        {u"work_date"_s, day.toString(Qt::ISODate)},
                        {u"status"_s, row.value(u"status"_s)},
                        {u"clock_in"_s, textOrNull(clockIn)},
                        {u"clock_out"_s, textOrNull(clockOut)},
                        {u"total_hours"_s, hoursOf(row, clockIn, clockOut)}});
    }
    // Dates written as "yyyy-MM-dd" sort by text in calendar order.
    return ascendingBy(std::move(entries), u"work_date"_s);
}

} // namespace nuvela::backend::owner_staff_records
