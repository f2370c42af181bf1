/*
 * Keeps uploads as base64 text inside `uploaded_files` documents and serves them back by id and
 * name. storeFile() makes the name and the address, and the two photo handlers write that address
 * into a person's record. files::serve() finds the file within the caller's daycare, compares the
 * name, then asks mayView(). The stored `file_name` is part of each address, so changing it breaks
 * the addresses already handed out.
 */
#include "core/files/file_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

const QString kFiles = u"uploaded_files"_s;

// Extensions are matched exactly in lower case; anything else, "JPG" included, is served as plain
// bytes.
QByteArray contentTypeOf(const QString &extension)
{
    if (extension == u"jpg")
        return "image/jpeg";
    if (extension == u"png" || extension == u"gif" || extension == u"webp")
        return "image/" + extension.toLatin1();
    if (extension == u"pdf")
        return "application/pdf";
    return "application/octet-stream";
}

// Twelve hex digits, so an address cannot be guessed from another.
QString randomPart()
{
    // The mask keeps the low 48 bits, which is 12 hex digits, and the padding restores leading
    // zeros.
    return QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFULL, 16).rightJustified(12, u'0');
}

// Whether the file is the upload of one of the daycare's medical documents.
bool isMedicalUpload(Backend &backend, const QJsonObject &file, qint64 daycareId)
{
    // Only the end of `file_url` is compared, so the base in front of it does not matter. The
    // slashes around the id keep file 2 from matching "/files/12/".
    const QString address =
        u"/files/%1/"_s.arg(file.value(u"id"_s).toInteger()) + file.value(u"file_name"_s).toString();
    const QList<QJsonObject> documents = backend.store().documents(u"medical_documents"_s, daycareId);
    return std::any_of(documents.begin(), documents.end(), [&address](const QJsonObject &doc) {
        return doc.value(u"file_url"_s).toString().endsWith(address);
    });
}

bool mayView(Backend &backend, const QJsonObject &file, const Caller &who)
{
    // Only documents are restricted; every other kind is open to any caller who got this far.
    if (file.value(u"kind"_s).toString() != u"document")
        return true;
    if (who.type == UserType::Owner || who.actingForDaycare)
        return true;
    // The type is compared as well as the id, so a parent whose number equals an employee's is not
    // taken for that employee.
    if (file.value(u"subject_type"_s).toString() == userTypeText(who.type)
        && file.value(u"subject_id"_s).toInteger() == who.userId)
        return true;
    // A supplier's papers and the daycare's finance documents are the
    // daycare's managers' too.
    if (file.value(u"subject_type"_s).toString() == u"supplier"_s
        || file.value(u"subject_type"_s).toString() == u"finance"_s)
        return who.type == UserType::Employee && isManagerRecord(who.record);
    // A parent's medical clearance goes to the staff member who verifies it.
    return isMedicalVerifier(who) && isMedicalUpload(backend, file, who.daycareId);
}

} // namespace

QString storeFile(Backend &backend, const Caller &uploader, const NewFile &file)
{
    // Employee 7 with a png gets a name like "employee_7_00ab12cd34ef.png".
    const QString name = u"%1_%2_%3.%4"_s.arg(file.subjectType).arg(file.subjectId).arg(randomPart(), file.extension);
    // Stored before the address is built, because the address needs the new id.
    const qint64 id = insertCallerDocument(backend, kFiles, uploader,
                                           {{u"kind"_s, file.kind},
                                            {u"subject_type"_s, file.subjectType},
                                            {u"subject_id"_s, file.subjectId},
                                            {u"file_name"_s, name},
                                            {u"content_type"_s, QString::fromLatin1(contentTypeOf(file.extension))},
                                            {u"size"_s, file.data.size()},
                                            {u"data"_s, QString::fromLatin1(file.data.toBase64())}});
    return backend.apiBase() + u"/files/%1/"_s.arg(id) + name;
}

QString fileAddress(Backend &backend, const QJsonObject &file)
{
    return backend.apiBase() + u"/files/%1/"_s.arg(file.value(u"id"_s).toInteger())
        + file.value(u"file_name"_s).toString();
}

QString fileAddress(Backend &backend, qint64 fileId, qint64 daycareId)
{
    // The daycare is part of the lookup, so a file of another daycare gives an empty address.
    const std::optional<QJsonObject> file = backend.store().document(kFiles, fileId, daycareId);
    return file ? fileAddress(backend, *file) : QString();
}

RouteReply replaceOwnProfilePhoto(RouteRequest &request, Backend &backend, const ApiError &missing)
{
    const UploadedImage image = requireImage(request, "photo");
    const Caller &caller = request.who();
    const QString collection = backend.settings().collectionFor(caller.type);
    // Looked up before storeFile(), so a caller without a record leaves no stray file behind.
    std::optional<QJsonObject> person = backend.store().document(collection, caller.userId);
    if (!person)
        throw missing;
    const QString url =
        storeFile(backend, caller, {u"photo"_s, userTypeText(caller.type), caller.userId, image.data, image.kind});
    person->insert(u"profile_photo_url"_s, url);
    person->insert(u"photo"_s, url);
    backend.store().update(collection, caller.userId, *person);
    return RouteReply::ok({{u"success"_s, true}, {u"profile_photo_url"_s, url}});
}

// `doc` must be the record at the path's id: it is written back whole under that id, along with
// any change the caller already made to it.
RouteReply replaceRecordPhoto(RouteRequest &request, Backend &backend, const QString &collection,
                              const QString &subjectType, QJsonObject doc)
{
    const UploadedImage image = requireImage(request, "photo");
    const qint64 id = request.idParam();
    const QString url = storeFile(backend, request.who(), {u"photo"_s, subjectType, id, image.data, image.kind});
    doc.insert(u"profile_photo_url"_s, url);
    doc.insert(u"photo"_s, url);
    doc.remove(u"photo_file_id"_s);
    backend.store().update(collection, id, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"profile_photo_url"_s, url}});
}

namespace files {

RouteReply serve(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const std::optional<QJsonObject> file = backend.store().document(kFiles, request.idParam(), who.daycareId);
    // The name is checked before the rights, so a caller with a wrong name gets 404 and never
    // learns from a 403 that the id exists.
    if (!file || file->value(u"file_name"_s).toString() != request.params.value(u"name"_s))
        throw ApiError(404, u"not_found"_s, u"הקובץ לא נמצא."_s);
    if (!mayView(backend, *file, who))
        throw ApiError(403, u"rest_forbidden"_s, u"אין לך הרשאה לצפות בקובץ זה."_s);
    // The content type is the one storeFile() derived from the extension at upload.
    return RouteReply::file(QByteArray::fromBase64(file->value(u"data"_s).toString().toLatin1()),
                            file->value(u"content_type"_s).toString().toLatin1());
}

} // namespace files

} // namespace nuvela::backend
