#pragma once

// The requests a RecordingServer recorded to one path (below the API
// namespace), oldest first, and the newest of them.
//
//   QCOMPARE(requestsTo(server, "POST", u"/owner/classes"_s).size(), 1);
//   const RecordedRequest *last = lastTo(server, u"/owner/reports/attendance"_s);

#include "support/recording_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace nuvela::test {

inline QList<RecordedRequest> requestsTo(const RecordingServer &server, const QString &path)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &request : server.requests())
        if (request.apiPath() == path)
            out.append(request);
    return out;
}

// Those sent with `verb` ("GET", "POST", …).
inline QList<RecordedRequest> requestsTo(const RecordingServer &server, const QByteArray &verb, const QString &path)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &request : server.requests())
        if (request.verb == verb && request.apiPath() == path)
            out.append(request);
    return out;
}

// The newest request to `path`, or null; it lives until the server's
// requests are cleared.
inline const RecordedRequest *lastTo(const RecordingServer &server, const QString &path)
{
    const QList<RecordedRequest> &all = server.requests();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->apiPath() == path)
            return &*it;
    return nullptr;
}

} // namespace nuvela::test
