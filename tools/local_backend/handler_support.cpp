#include "handler_support.h"

#include "api_error.h"
#include "backend.h"
#include "record_fields.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

QString textField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

QString requiredText(const QJsonObject &body, const QString &key)
{
    const QString value = textField(body, key);
    if (value.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    return value;
}

qint64 requiredId(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    qint64 id = 0;
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        id = value.toInteger();
    else if (value.isString() && !value.toString().isEmpty() && digitsOnly(value.toString()) == value.toString())
        id = value.toString().toLongLong();
    if (id <= 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return id;
}

QString displayName(const QJsonObject &doc)
{
    const QString display = doc.value(u"display_name"_s).toString().trimmed();
    if (!display.isEmpty())
        return display;
    const QString full = QString(doc.value(u"first_name"_s).toString().trimmed() + u' '
                                 + doc.value(u"last_name"_s).toString().trimmed())
                             .trimmed();
    return full.isEmpty() ? doc.value(u"device_name"_s).toString() : full;
}

QJsonValue idOrNull(qint64 id)
{
    return id > 0 ? QJsonValue(id) : QJsonValue(QJsonValue::Null);
}

QJsonObject daycareOf(Backend &backend, qint64 daycareId)
{
    return daycareId > 0 ? backend.store().document(u"daycares"_s, daycareId).value_or(QJsonObject()) : QJsonObject();
}

QList<QJsonObject> peopleWithPhone(Backend &backend, UserType type, const QString &phoneDigits)
{
    QList<QJsonObject> found;
    if (phoneDigits.isEmpty())
        return found;
    for (const QJsonObject &doc : backend.store().documents(backend.settings().collectionFor(type))) {
        if (digitsOnly(doc.value(u"phone"_s).toString()) == phoneDigits)
            found.append(doc);
    }
    return found;
}

QList<QJsonObject> callerDocuments(Backend &backend, const QString &collection, const Caller &caller)
{
    QList<QJsonObject> mine;
    const QString type = userTypeText(caller.type);
    for (const QJsonObject &doc : backend.store().documents(collection)) {
        if (doc.value(u"user_type"_s).toString() == type && doc.value(u"user_id"_s).toInteger() == caller.userId)
            mine.append(doc);
    }
    return mine;
}

qint64 insertCallerDocument(Backend &backend, const QString &collection, const Caller &caller, QJsonObject doc)
{
    doc.insert(u"user_type"_s, userTypeText(caller.type));
    doc.insert(u"user_id"_s, caller.userId);
    doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    return backend.store().insert(collection, caller.daycareId, doc);
}

QJsonObject ownDocument(Backend &backend, const QString &collection, const Caller &caller)
{
    const QList<QJsonObject> mine = callerDocuments(backend, collection, caller);
    if (!mine.isEmpty())
        return mine.first();
    const qint64 id = insertCallerDocument(backend, collection, caller, {});
    return backend.store().document(collection, id).value_or(QJsonObject());
}

} // namespace nuvela::backend
