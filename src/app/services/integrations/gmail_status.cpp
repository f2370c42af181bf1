/*
 * Turns the Gmail status reply into a connected flag and an optional address, then into one line
 * of text. fromReply absorbs loosely typed JSON, so statusLine only has to handle absent values. A
 * running check outranks any earlier result.
 */
#include "services/integrations/gmail_status.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GmailStatus GmailStatus::fromReply(const std::optional<QJsonObject> &reply)
{
    GmailStatus status;
    if (!reply)
        return status;
    const QJsonValue connected = reply->value(u"connected"_s);
    // A text "true" or the number 1 fails isBool and stays not connected.
    status.connected = connected.isBool() && connected.toBool();
    const QJsonValue email = reply->value(u"email"_s);
    QString text;
    if (email.isString())
        text = email.toString();
    else if (!email.isNull() && !email.isUndefined())
        text = safeString(email).value_or(QString());
    text = text.trimmed();
    // A blank address stays unset, which lets statusLine fall back to the dash.
    if (!text.isEmpty())
        status.email = text;
    return status;
}

namespace gmail_status {

QString statusLine(bool checking, const std::optional<GmailStatus> &status)
{
    if (checking)
        return u"בודק חיבור Gmail…"_s;
    if (status && status->connected)
        return u"Gmail מחובר: "_s + status->email.value_or(u"—"_s);
    return u"Gmail לא מחובר — לחץ «חיבור Gmail בדפדפן»"_s;
}

} // namespace gmail_status

} // namespace nuvela
