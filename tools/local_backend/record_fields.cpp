/*
 * Reads loosely typed record fields and phone-like text without failing on unexpected input.
 */
#include "record_fields.h"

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
    // A missing, null or text value counts as active.
    return true;
}

bool isManagerRecord(const QJsonObject &doc)
{
    const QJsonValue flag = doc.value(u"is_manager"_s);
    // A number must be exactly 1; 2 is not a manager.
    return flag.toInt() == 1 || flag.toBool();
}

QString digitsOnly(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        // Only ASCII digits pass: "050-12 3" becomes "050123".
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

} // namespace nuvela::backend
