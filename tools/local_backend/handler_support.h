#pragma once

#include "user_types.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::backend {

class Backend;
struct Caller;
struct RouteRequest;

// Small readers and lookups the handlers with logic share.

// A body field as text: a text trimmed, a number in decimal, anything else empty.
QString textField(const QJsonObject &body, const QString &key);
// The same, refused with 400 `rest_missing_callback_param` when empty.
QString requiredText(const QJsonObject &body, const QString &key);
// A positive integer body field (a JSON number or a text of digits); refused
// with 400 `rest_missing_callback_param` when absent, `rest_invalid_param` when not such a number.
qint64 requiredId(const QJsonObject &body, const QString &key);
// A name to show: `display_name`, else first and last name, else a tablet's `device_name`.
QString displayName(const QJsonObject &doc);
// The id, or JSON null for none (0 or less).
QJsonValue idOrNull(qint64 id);
// The daycare's document as callers may see it (without its QR secret); empty for none.
QJsonObject daycareOf(Backend &backend, qint64 daycareId);
// The documents of one collection that belong to the caller (`user_type` and `user_id`).
QList<QJsonObject> callerDocuments(Backend &backend, const QString &collection, const Caller &caller);
// A new document of the caller's in the collection, stamped with who and when; returns its id.
qint64 insertCallerDocument(Backend &backend, const QString &collection, const Caller &caller, QJsonObject doc);
// The caller's one document of the collection, made empty on first use.
QJsonObject ownDocument(Backend &backend, const QString &collection, const Caller &caller);
// The documents of one role whose phone (digits only) is the given one, in id order.
QList<QJsonObject> peopleWithPhone(Backend &backend, UserType type, const QString &phoneDigits);

// ---- Uploads ----

// The largest picture an upload route takes.
inline constexpr qsizetype kMaxImageBytes = 5 * 1024 * 1024;

struct FormFile {
    QString fileName; // as the sender named it; never used for an address
    QByteArray data;
};
// The file part named `field` of a multipart form, or none.
std::optional<FormFile> formFile(const RouteRequest &request, const QByteArray &field);
// The picture kind by its first bytes: "jpg", "png", "gif", "webp", or empty.
QString imageKind(const QByteArray &data);

struct UploadedImage {
    QByteArray data;
    QString kind; // as imageKind gives it
};
// The picture sent as the form's file part `field`: refused with 400
// `rest_missing_callback_param` when none came, 413 `file_too_large` above
// `maxBytes` and 400 `invalid_image` when it is not a JPG, PNG, GIF or WEBP.
UploadedImage requireImage(const RouteRequest &request, const QByteArray &field, qsizetype maxBytes = kMaxImageBytes);

} // namespace nuvela::backend
