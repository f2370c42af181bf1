#pragma once

// Backend replies written inline in the record tests.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvela::test {

inline QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace nuvela::test
