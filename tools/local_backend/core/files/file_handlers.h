#pragma once

// Uploaded files (photos of staff members, parents and owners, logos,
// documents): kept in the `uploaded_files` collection and served back at
// addresses under the backend's own base, to the callers who may see them.

#include "core/route_table.h"

#include <QByteArray>
#include <QString>

namespace nuvela::backend {

class Backend;

struct NewFile {
    QString kind; // "photo", "logo" or "document"
    QString subjectType; // whose it is: a user type ("employee", "parent", "owner") or "daycare"
    qint64 subjectId = 0;
    QByteArray data;
    QString extension; // "jpg", "png", "gif", "webp", "pdf"
};
// Keeps the file in the uploader's daycare and answers its absolute address.
// The address is made here, never from the name the sender gave the file.
QString storeFile(Backend &backend, const Caller &uploader, const NewFile &file);

// The address at which a stored file (a document of `uploaded_files`) is served.
QString fileAddress(Backend &backend, const QJsonObject &file);
// The address of the stored file `fileId` of the daycare; empty when there is none.
QString fileAddress(Backend &backend, qint64 fileId, qint64 daycareId);

class ApiError;

// The picture of the form's `photo` part becomes the caller's own profile
// photo: kept as an uploaded file whose address is written to the caller's
// record as `profile_photo_url` and `photo`, and answered as
// `profile_photo_url`. A caller without a record is refused with `missing`.
RouteReply replaceOwnProfilePhoto(RouteRequest &request, Backend &backend, const ApiError &missing);

// The picture of the form's `photo` part becomes the profile photo of `doc`,
// the record of `collection` at the path's `id` (a person of `subjectType`):
// written to it as `profile_photo_url` and `photo` (in place of any
// `photo_file_id`) and answered as `profile_photo_url`.
RouteReply replaceRecordPhoto(RouteRequest &request, Backend &backend, const QString &collection,
                              const QString &subjectType, QJsonObject doc);

namespace files {

// GET /files/{id}/{name}: photos and logos to everyone of the file's
// daycare; documents to its owner (or an administrator acting for it) and
// to the person they belong to. 404 outside the caller's daycare or for a
// name that is not the file's; 403 for a document of someone else.
RouteReply serve(RouteRequest &request, Backend &backend);

} // namespace files

} // namespace nuvela::backend
