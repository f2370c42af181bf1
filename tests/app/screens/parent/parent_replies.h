#pragma once

// The server's refusal of a parent's request: its code, its Hebrew message
// and the HTTP status, also inside its `data`.

#include "support/recording_server.h"

#include <QJsonObject>
#include <QString>

namespace nuvela::test {

inline CannedReply refusalReply(int status, const QString &code, const QString &message, QJsonObject data = {})
{
    data.insert(QStringLiteral("status"), status);
    return CannedReply::json(status,
                             QJsonObject{{QStringLiteral("code"), code},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("data"), data}});
}

} // namespace nuvela::test
