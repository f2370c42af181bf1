#pragma once

// The daycare's Gmail link as /gmail/status answers it, and the line the
// settings section shows for it.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

struct GmailStatus {
    bool connected = false;
    std::optional<QString> email; // trimmed, none when blank

    // Only the JSON value true counts as connected; no reply is not connected.
    static GmailStatus fromReply(const std::optional<QJsonObject> &reply);
};

namespace gmail_status {

// "בודק חיבור Gmail…" while checking; "Gmail מחובר: " and the address (or
// "—") when connected; else the hint to connect in the browser. No check
// yet counts as not connected.
QString statusLine(bool checking, const std::optional<GmailStatus> &status);

} // namespace gmail_status

} // namespace nuvela
