/*
 * Reads members of a server reply and turns refusals and wrong shapes into AppException. The
 * readers treat an absent or null member as no value, while a member of the wrong kind ends in
 * throwReplyShapeFailure(). That function always throws, so the code after each check can rely on
 * the shape.
 */
#include "utils/reply_members.h"

#include "utils/errors.h"
#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

void throwReplyShapeFailure()
{
    throw AppException(u"שגיאה בפענוח הנתונים מהשרת"_s);
}

bool replySucceeded(const QJsonObject &reply)
{
    const QJsonValue success = reply.value(u"success"_s);
    // Only the boolean true counts; the text "true" or the number 1 doesn't.
    return success.isBool() && success.toBool();
}

bool replyDeclined(const QJsonObject &reply)
{
    // A reply without "success" is neither succeeded nor declined, whereas "success": null is
    // declined.
    return reply.contains(u"success"_s) && !replySucceeded(reply);
}

QString replyMessageOr(const QJsonObject &reply, const QString &fallback)
{
    const std::optional<QString> text = safeString(reply.value(u"message"_s));
    // Trimming only tests for blank text; the message itself is returned with its blanks.
    return text && !text->trimmed().isEmpty() ? *text : fallback;
}

void refuseDeclinedReply(const QJsonObject &reply, const QString &fallback)
{
    if (replyDeclined(reply))
        throw AppException(replyMessageOr(reply, fallback));
}

QList<QJsonObject> replyObjectList(const QJsonObject &reply, const QString &key)
{
    const QJsonValue member = reply.value(key);
    if (isMissing(member))
        return {};
    if (!member.isArray())
        throwReplyShapeFailure();
    const QJsonArray array = member.toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        // One element that isn't an object fails the whole list, so callers never get a partial
        // one.
        if (!item.isObject())
            throwReplyShapeFailure();
        out.append(item.toObject());
    }
    return out;
}

std::optional<qint64> replyWholeNumber(const QJsonObject &reply, const QString &key)
{
    const QJsonValue member = reply.value(key);
    if (isMissing(member))
        return std::nullopt;
    const std::optional<qint64> number = safeInt(member);
    if (!number)
        throwReplyShapeFailure();
    return number;
}

std::optional<QString> replyText(const QJsonObject &reply, const QString &key)
{
    const QJsonValue member = reply.value(key);
    if (isMissing(member))
        return std::nullopt;
    // A number isn't converted to text here; it counts as a wrong shape.
    if (!member.isString())
        throwReplyShapeFailure();
    return member.toString();
}

} // namespace nuvela
