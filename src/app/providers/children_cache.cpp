/*
 * Turns stored bytes into Child records: blank input is answered first, the rest is parsed whole,
 * and the array's objects become records in their stored order.
 */
#include "providers/children_cache.h"

#include "utils/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QList<Child> readChildrenCache(const QByteArray &raw)
{
    // QJsonDocument reports a parse error for blank text, so without this check an empty file
    // would throw instead of giving no children.
    if (raw.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppException(u"cache JSON: "_s + error.errorString());
    if (!doc.isArray())
        return {};
    QList<Child> children;
    const QJsonArray array = doc.array();
    // Room for the objects at once: a child is large to move as the list grows.
    children.reserve(std::count_if(array.begin(), array.end(), [](const auto &item) { return item.isObject(); }));
    for (const QJsonValue &item : array) {
        if (item.isObject())
            children.append(Child::fromJson(item.toObject()));
    }
    return children;
}

} // namespace nuvela
