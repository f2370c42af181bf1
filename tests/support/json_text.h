#pragma once

// The JSON object a test writes as text (an empty object when it is not
// one), and the reply of 200 that carries it.

#include "support/recording_server.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvela::test {

inline QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

inline CannedReply okJson(const QByteArray &text)
{
    return CannedReply::json(200, jsonObject(text));
}

} // namespace nuvela::test
