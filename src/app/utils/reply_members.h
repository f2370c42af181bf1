#pragma once

// Reading the members of a holder's backend reply. A member of the wrong
// kind makes the operation fail: the readers throw
// AppException("שגיאה בפענוח הנתונים מהשרת").

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// True only when the reply's `success` is exactly the flag true.
bool replySucceeded(const QJsonObject &reply);

// Whether the backend declined the request in a reply that still came with
// a success status: the reply carries `success`, and it is anything but the
// flag true (false, 0, "true", null, …). A reply without `success` is read
// as its operation describes.
bool replyDeclined(const QJsonObject &reply);
// The reply's `message` in its text form, or `fallback` when it has none.
QString replyMessageOr(const QJsonObject &reply, const QString &fallback);
// Throws AppException(replyMessageOr(reply, fallback)) for a declined reply.
void refuseDeclinedReply(const QJsonObject &reply, const QString &fallback);

// The objects of the array under `key`: absent or null gives an empty list;
// a member that is not an array, or an element that is not an object,
// throws.
QList<QJsonObject> replyObjectList(const QJsonObject &reply, const QString &key);

// The whole number under `key` (read leniently); absent or null gives none,
// anything that does not read as a number throws.
std::optional<qint64> replyWholeNumber(const QJsonObject &reply, const QString &key);

// The text under `key`; absent or null gives none, any other kind throws.
std::optional<QString> replyText(const QJsonObject &reply, const QString &key);

// The error the readers throw.
[[noreturn]] void throwReplyShapeFailure();

} // namespace nuvela
