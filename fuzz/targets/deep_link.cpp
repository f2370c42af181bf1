// The deep-link parser and the log form of a link, over the input as one
// link, and the start-up link found among command-line arguments (the input
// split at NUL bytes). A recognised link gives only the route table's kinds
// and parameters, its numbers in ASCII digits, and neither its text form
// nor the link's log form shows a one-time code or an invitation token.

#include "services/shell/app_link_source.h"
#include "services/shell/deep_link_service.h"
#include "support/fuzz_support.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

// The parameters each kind may carry.
const QHash<QString, QStringList> &kinds()
{
    static const QHash<QString, QStringList> table{
        {u"payment"_s, {u"payment_id"_s}},
        {u"contract_sign"_s, {u"contract_number"_s}},
        {u"gallery"_s, {u"daycare_id"_s, u"child_id"_s}},
        {u"documents_upload"_s, {u"child_id"_s}},
        {u"attendance_respond"_s, {u"child_id"_s}},
        {u"daily_report"_s, {u"child_id"_s, u"date"_s}},
        {u"invitation_accept"_s, {u"token"_s}},
        {u"event_rsvp"_s, {u"event_id"_s}},
        {u"otp_login"_s, {u"otp_code"_s, u"user_type"_s}},
        {u"attendance"_s, {}},
        {u"messages"_s, {}},
        {u"owner_attendance_today"_s, {}},
        {u"owner_waiting_at_gate"_s, {}},
        {u"owner_attendance_mark"_s, {}},
        {u"owner_message_compose"_s, {}},
        {u"owner_incident_new"_s, {}},
        {u"owner_journal"_s, {}},
        {u"owner_dashboard"_s, {}},
        {u"panic_trigger"_s, {}},
        {u"daily_schedule"_s, {}},
        {u"parent_home"_s, {}},
        {u"employee_approve_hours"_s, {u"year"_s, u"month"_s}},
    };
    return table;
}

bool isDigits(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    return digits.match(text).hasMatch();
}

// Whether `shown` holds `secret` as a whole segment of its path (after the
// address's scheme and host, before its query: neither is a secret), other
// than as the route's own word before a masked segment (an invitation whose
// token is the word `invitation`).
bool showsSegment(const QString &shown, const QString &secret)
{
    const qsizetype authority = shown.indexOf(u"://"_s);
    const qsizetype pathStart = authority < 0 ? 0 : shown.indexOf(u'/', authority + 3);
    if (pathStart < 0)
        return false;
    const QString path = shown.mid(pathStart).section(u'?', 0, 0);
    static const QString mask = u"***"_s;
    for (qsizetype at = path.indexOf(u'/' + secret); at >= 0; at = path.indexOf(u'/' + secret, at + 1)) {
        const QStringView rest = QStringView(path).mid(at + 1 + secret.size());
        if (rest.isEmpty() || rest.startsWith(u'?') || rest.startsWith(u'#'))
            return true;
        if (!rest.startsWith(u'/'))
            continue;
        const QStringView after = rest.mid(1);
        if (after.left(after.indexOf(u'/') < 0 ? after.size() : after.indexOf(u'/')) != mask)
            return true;
    }
    return false;
}

void checkLink(const QString &link)
{
    const std::optional<DeepLinkResult> result = DeepLinkService::parse(link);
    const QString redacted = DeepLinkService::redactedLink(link);
    require(DeepLinkService::parse(QUrl(link)) == result, "parse(text) and parse(url) differ", link);
    if (!result)
        return;

    const auto kind = kinds().constFind(result->kind);
    require(kind != kinds().constEnd(), "parse gives an unknown kind", [&]() -> QString { return result->kind; });
    for (const QPair<QString, QString> &parameter : result->parameters) {
        const QString &key = parameter.first;
        const QString &value = parameter.second;
        require(kind->contains(key), "parse gives a parameter the kind does not have",
                [&]() -> QString { return key + u" in "_s + link; });
        if (key.endsWith(u"_id"_s) || key == u"year"_s || key == u"month"_s)
            require(
                isDigits(value)
                    || ((key == u"year"_s || key == u"month"_s) && value.startsWith(u'-') && isDigits(value.mid(1))),
                "a number parameter is not in ASCII digits", [&]() -> QString { return key + u": "_s + value; });
    }

    const QString text = result->toString();
    if (result->kind == u"otp_login"_s) {
        const QString code = result->value(u"otp_code"_s);
        static const QRegularExpression sixDigits(u"^[0-9]{6}$"_s);
        require(sixDigits.match(code).hasMatch(), "a sign-in code that is not six digits", code);
        require(!text.contains(u"otp_code: "_s + code), "the text form shows the sign-in code", text);
        require(!showsSegment(redacted, code), "the log form shows the sign-in code", redacted);
    }
    if (result->kind == u"invitation_accept"_s) {
        const QString token = result->value(u"token"_s);
        require(!token.isEmpty(), "an empty invitation token");
        require(!text.contains(u"token: "_s + token), "the text form shows the invitation token", text);
        require(!showsSegment(redacted, token), "the log form shows the invitation token", redacted);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = fuzz::bytesOf(data, size);
    checkLink(QString::fromUtf8(raw));

    // The same bytes as the program's arguments.
    const QList<QByteArray> arguments = raw.split('\0');
    if (const std::optional<QString> start = AppLinkSource::linkFromArguments(arguments)) {
        require(AppLinkSource::isAppLink(*start), "the start-up link is no app link",
                [&]() -> QString { return *start; });
        checkLink(*start);
    }
    return 0;
}
