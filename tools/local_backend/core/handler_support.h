#pragma once

#include "core/files/file_kinds.h"
#include "core/user_types.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace nuvela::backend {

class Backend;
struct Caller;
struct RouteReply;
struct RouteRequest;

// Small readers and lookups the handlers with logic share.

// A body field as text: a text trimmed, a number in decimal, anything else empty.
QString textField(const QJsonObject &body, const QString &key);
// The same, refused with 400 `rest_missing_callback_param` when empty.
QString requiredText(const QJsonObject &body, const QString &key);
// The same, refused with 400 `rest_invalid_param` and `refusal` when it is not one of `choices`.
QString requiredChoice(const QJsonObject &body, const QString &key, const QStringList &choices, const QString &refusal);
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

// The query's day `key` ("yyyy-MM-dd"); refused with 400 `rest_invalid_param` when it is not one.
QDate dayParam(const RouteRequest &request, const QString &key);
// The body's `date` ("YYYY-MM-DD") of a day from `daysBack` days ago up to
// today, as sent; today when none is sent. Anything else is refused with
// 400 `rest_invalid_param` and `refusal`.
QString recentDateField(Backend &backend, const QJsonObject &body, int daysBack, const QString &refusal);
// The positive ids of a JSON array, in order; anything else is passed over.
QList<qint64> positiveIds(const QJsonValue &value);
// The text as a CSV field: a formula sign (= + - @, or their full-width
// forms) first in it or after leading blanks, or a leading tab or carriage
// return, made plain text by a quote; and the whole quoted when it holds a
// comma, a quote or a line break.
QString csvField(QString text);
// The rows as the text of a CSV file: each field as csvField makes it,
// lines ended by CR LF, and a byte-order mark first, by which spreadsheet
// programs read the Hebrew as UTF-8 whatever the system's code page.
QString csvText(const QList<QStringList> &rows);

// The documents in the order of their text member `key`, earliest first
// (documents alike keep their order), as a JSON array.
QJsonArray ascendingBy(QList<QJsonObject> docs, const QString &key);

// ---- Records of the caller's daycare ----

// The document of the collection at the path's `id` in the caller's daycare;
// refused with 404 `not_found` and `notFound` for none.
QJsonObject daycareRecord(Backend &backend, const RouteRequest &request, const QString &collection,
                          const QString &notFound);
// The class a body value names (a number or a text of one) in the caller's
// daycare; refused with 400 `invalid_class` for none.
qint64 daycareClassId(Backend &backend, const RouteRequest &request, const QJsonValue &value);
// Lays a person's `first_name`, `last_name` (trimmed; refused with 400
// `rest_missing_callback_param` and `missingName` when empty) or `class_id`
// (null or 0 for none, else a class of the daycare) over `doc`; false for any other key.
bool applyNameOrClass(Backend &backend, const RouteRequest &request, const QString &key, const QJsonValue &value,
                      QJsonObject &doc, const QString &missingName);
// The name of the daycare's class `classId`; empty for none.
QString classNameOf(Backend &backend, qint64 classId, qint64 daycareId);
// The Sunday that begins the week of `day`.
QDate weekStart(const QDate &day);

// Whether the caller verifies the daycare's medical documents: the owner (or
// an administrator acting for the daycare), or a staff member whose
// `permissions.features` grant `can_verify_medical_documents`.
bool isMedicalVerifier(const Caller &who);

// The class of a class tablet (a tablet whose record names a class); none for
// any other caller. Such a tablet reaches its class's children only.
std::optional<qint64> tabletClassOf(const Caller &who);

// ---- A parent's children ----

// Whether the child's record names the caller among its parents.
bool isParentOf(const QJsonObject &child, const Caller &who);
// The children of the caller's daycare whose parents include the caller, in id order.
QList<QJsonObject> parentChildren(Backend &backend, const Caller &who);
// Their ids.
QList<qint64> parentChildIds(Backend &backend, const Caller &who);
// The caller's own child of the caller's daycare: 404 `not_found` and
// `notFound` when the daycare has no such child, 403 `rest_forbidden` and
// `forbidden` when it is someone else's.
QJsonObject parentChild(Backend &backend, const Caller &who, qint64 childId, const QString &notFound,
                        const QString &forbidden);
// The same with the texts "הילד לא נמצא במעון." and "אין הרשאה לילד זה.".
QJsonObject parentChild(Backend &backend, const Caller &who, qint64 childId);

// ---- Lists in pages ----

// `limit` and `offset` of the query: the limit 1 to 100 (50 when absent or
// unreadable), the offset 0 or more.
std::pair<int, int> pageOf(const RouteRequest &request);
// {success, items, total}: the items of the query's `channel` (all when it
// names none), the page of them the query asks for, and how many there are.
RouteReply channelPage(const RouteRequest &request, QList<QJsonObject> items);

// ---- Uploads ----

// The largest picture an upload route takes.
inline constexpr qsizetype kMaxImageBytes = 5 * 1024 * 1024;

struct FormFile {
    QString fileName; // as the sender named it; never used for an address
    QByteArray data;
};
// The file part named `field` of a multipart form, or none.
std::optional<FormFile> formFile(const RouteRequest &request, const QByteArray &field);

struct UploadedImage {
    QByteArray data;
    QString kind; // as imageKind gives it
};
// The picture sent as the form's file part `field`: refused with 400
// `rest_missing_callback_param` when none came, 413 `file_too_large` above
// `maxBytes` and 400 `invalid_image` when it is not a JPG, PNG, GIF or WEBP
// picture (read whole, see file_kinds.h).
UploadedImage requireImage(const RouteRequest &request, const QByteArray &field, qsizetype maxBytes = kMaxImageBytes);

} // namespace nuvela::backend
