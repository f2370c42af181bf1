#include "core/record_fields.h"

#include <QJsonArray>
#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

bool isActiveRecord(const QJsonObject &doc)
{
    const QJsonValue value = doc.value(u"is_active"_s);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toInt() != 0;
    return true;
}

bool isManagerRecord(const QJsonObject &doc)
{
    const QJsonValue flag = doc.value(u"is_manager"_s);
    return flag.toInt() == 1 || flag.toBool();
}

QString digitsOnly(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

QString storedText(const QString &text)
{
    return text.left(kMaxStoredText);
}

QJsonObject withStoredTexts(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(storedText(it.key()), withStoredTexts(it.value()));
    return out;
}

QJsonValue withStoredTexts(const QJsonValue &value)
{
    if (value.isString())
        return storedText(value.toString());
    if (value.isObject())
        return withStoredTexts(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(withStoredTexts(item));
        return out;
    }
    return value;
}

} // namespace nuvela::backend
