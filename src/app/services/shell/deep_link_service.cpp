/*
 * Turns incoming links into a kind with text parameters and passes them on. init() connects a
 * source to handle(), which calls parse(); that reduces the link to a bare route and looks it up
 * first in the pattern table, then in the fixed one. A sign-in code leaves as the otpEvent signal,
 * any other kind goes to the handler given to init(). Link contents reach the log through
 * redactedLink() or parametersText(), which mask secrets, so a new log line should use one of them
 * too.
 */
#include "services/shell/deep_link_service.h"
#include "utils/log_categories.h"

#include "services/shell/app_link_source.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kSecretMask = u"***"_s;

// Parameters whose values are secrets.
bool isSecretKey(const QString &key)
{
    return key == u"otp_code"_s || key == u"token"_s;
}

// Route segments whose next segment is a secret: any segment that names a
// one-time code or an invitation, whatever the rest of the route (links
// that no route matches are logged too).
bool isSecretSegment(const QString &segment)
{
    // Decoded first, so that an encoded spelling such as "%6Ftp" still counts as "otp".
    const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    return name.contains(u"otp"_s, Qt::CaseInsensitive) || name.contains(u"invitation"_s, Qt::CaseInsensitive);
}

// Query items that carry nothing secret and may stay in a log line.
bool isHarmlessQueryKey(const QString &key)
{
    // This is an allow-list: a query key added to the routes stays masked in logs until it is
    // named here.
    return key == u"user_type"_s || key == u"year"_s || key == u"month"_s || key == u"date"_s;
}

// The digits are ASCII only: \d would also take other scripts' digits.
struct PatternRow {
    QRegularExpression pattern;
    QString kind;
    // keys.at(i) names capture group i + 1, so the names must stand in the order of the groups.
    QStringList keys; // one per capture group; an unmatched optional group is left out
};

const QList<PatternRow> &patternRows()
{
    // One path segment: neither "/" nor "%" is in the class, so a segment that is still
    // percent-encoded, such as "a%20b", does not match.
    static const QString word = u"([A-Za-z0-9_.\\-]+)"_s;
    // Built once and kept, as the expressions serve every link. In the gallery row the second
    // number is optional: "gallery/5/9" gives daycare_id 5 and child_id 9, "gallery/5" gives
    // daycare_id alone.
    static const QList<PatternRow> rows{
        {QRegularExpression(u"^payment/([0-9]+)$"_s), u"payment"_s, {u"payment_id"_s}},
        {QRegularExpression(u"^contract/sign/"_s + word + u"$"_s), u"contract_sign"_s, {u"contract_number"_s}},
        {QRegularExpression(u"^gallery/([0-9]+)(?:/([0-9]+))?$"_s), u"gallery"_s, {u"daycare_id"_s, u"child_id"_s}},
        {QRegularExpression(u"^documents/upload/([0-9]+)$"_s), u"documents_upload"_s, {u"child_id"_s}},
        {QRegularExpression(u"^attendance/respond/([0-9]+)$"_s), u"attendance_respond"_s, {u"child_id"_s}},
        {QRegularExpression(u"^child/([0-9]+)/report$"_s), u"daily_report"_s, {u"child_id"_s}},
        {QRegularExpression(u"^invitation/"_s + word + u"$"_s), u"invitation_accept"_s, {u"token"_s}},
        {QRegularExpression(u"^event/([0-9]+)/rsvp$"_s), u"event_rsvp"_s, {u"event_id"_s}},
        {QRegularExpression(u"^otp/([0-9]{6})$"_s), u"otp_login"_s, {u"otp_code"_s}},
    };
    return rows;
}

const QList<QPair<QString, QString>> &fixedRows()
{
    // Routes here are compared as whole texts, so "schedule" and "schedule/today" cannot shadow
    // each other. Several routes may share one kind.
    static const QList<QPair<QString, QString>> rows{
        {u"attendance"_s, u"attendance"_s},
        {u"messages"_s, u"messages"_s},
        {u"attendance/today"_s, u"owner_attendance_today"_s},
        {u"gate/waiting"_s, u"owner_waiting_at_gate"_s},
        {u"attendance/mark"_s, u"owner_attendance_mark"_s},
        {u"message/compose"_s, u"owner_message_compose"_s},
        {u"incident/new"_s, u"owner_incident_new"_s},
        {u"journal"_s, u"owner_journal"_s},
        {u"dashboard"_s, u"owner_dashboard"_s},
        {u"panic"_s, u"panic_trigger"_s},
        {u"schedule/today"_s, u"daily_schedule"_s},
        {u"schedule"_s, u"daily_schedule"_s},
        {u"parent/home"_s, u"parent_home"_s},
        {u"parent"_s, u"parent_home"_s},
        {u"approve-hours"_s, u"employee_approve_hours"_s},
        {u"work-hours-approval"_s, u"employee_approve_hours"_s},
    };
    return rows;
}

// The route of a link: host and path for the app's own scheme, the path
// (less a leading "/app" segment) for a web link; no slash at either end.
QString routeOf(const QUrl &link)
{
    QString route;
    if (link.scheme() == u"nuvela"_s) {
        route = link.host(QUrl::FullyEncoded) + link.path(QUrl::FullyEncoded);
    } else {
        // Only a whole "app" segment: "/appotp/…" is no route of ours.
        static const QRegularExpression appPrefix(u"^/+app(?:/|$)"_s);
        // "/app/payment/12" becomes "payment/12", and "/app" alone becomes an empty route, which
        // no row matches.
        route = link.path(QUrl::FullyEncoded).remove(appPrefix);
    }
    // Trims by index: "/payment/12/" has 12 characters, start stops at 1 and end at 11, which
    // leaves the 10 characters "payment/12". The start < end test keeps a route made only of
    // slashes within bounds and gives an empty text.
    qsizetype start = 0;
    qsizetype end = route.size();
    while (start < end && route.at(start) == u'/')
        ++start;
    while (end > start && route.at(end - 1) == u'/')
        --end;
    return route.mid(start, end - start);
}

void addFromQuery(DeepLinkResult &result, const QUrlQuery &query, const QString &key)
{
    // An absent key adds nothing, while a key with an empty value adds an empty text; has() tells
    // the two apart.
    if (query.hasQueryItem(key))
        result.parameters.append({key, query.queryItemValue(key, QUrl::FullyDecoded)});
}

// A whole number from the query as its plain decimal text ("07" gives "7").
void addNumberFromQuery(DeepLinkResult &result, const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return;
    bool ok = false;
    // An empty value, other text or a number too large for 64 bits clears ok. The parameter is
    // then left out, but the link keeps its kind.
    const qlonglong number = query.queryItemValue(key, QUrl::FullyDecoded).toLongLong(&ok, 10);
    if (ok)
        result.parameters.append({key, QString::number(number)});
}

} // namespace

bool DeepLinkResult::has(const QString &key) const
{
    return std::any_of(parameters.cbegin(), parameters.cend(), [&](const auto &p) { return p.first == key; });
}

QString DeepLinkResult::value(const QString &key) const
{
    for (const auto &[k, v] : parameters)
        if (k == key)
            return v;
    // An absent key reads as empty text here, so a caller that must tell it from an empty value
    // asks has() first, as handle() does for user_type.
    return {};
}

QString DeepLinkResult::parametersText() const
{
    QStringList items;
    // A sign-in link for a parent reads "{otp_code: ***, user_type: parent}".
    for (const auto &[key, value] : parameters)
        items.append(key + u": "_s + (isSecretKey(key) ? kSecretMask : value));
    return u"{"_s + items.join(u", "_s) + u"}"_s;
}

QString DeepLinkResult::toString() const
{
    return u"DeepLinkResult("_s + kind + u", "_s + parametersText() + u")"_s;
}

DeepLinkService &DeepLinkService::instance()
{
    // Created on first use and never deleted, so it is not torn down with the other statics at
    // exit.
    static DeepLinkService *service = new DeepLinkService;
    return *service;
}

std::optional<DeepLinkResult> DeepLinkService::parse(const QString &link)
{
    return parse(QUrl(link));
}

std::optional<DeepLinkResult> DeepLinkService::parse(const QUrl &link)
{
    if (!link.isValid())
        return std::nullopt;
    const QString route = routeOf(link);
    const QUrlQuery query(link);

    for (const PatternRow &row : patternRows()) {
        const QRegularExpressionMatch match = row.pattern.match(route);
        if (!match.hasMatch())
            continue;
        DeepLinkResult result;
        result.kind = row.kind;
        for (int i = 0; i < row.keys.size(); ++i) {
            // Without this test "gallery/5" would carry an empty child_id, and has() would report
            // it as present.
            if (match.hasCaptured(i + 1))
                result.parameters.append({row.keys.at(i), match.captured(i + 1)});
        }
        // Query items are read for these kinds only; on the other pattern routes they are ignored.
        if (row.kind == u"daily_report"_s)
            addFromQuery(result, query, u"date"_s);
        else if (row.kind == u"otp_login"_s)
            addFromQuery(result, query, u"user_type"_s);
        return result;
    }
    for (const auto &[text, kind] : fixedRows()) {
        if (route != text)
            continue;
        DeepLinkResult result;
        result.kind = kind;
        // "approve-hours?year=2024&month=07" gives year "2024" and month "7".
        if (kind == u"employee_approve_hours"_s) {
            addNumberFromQuery(result, query, u"year"_s);
            addNumberFromQuery(result, query, u"month"_s);
        }
        return result;
    }
    return std::nullopt;
}

QString DeepLinkService::redactedLink(const QString &link)
{
    QUrl url(link);
    // Text without a scheme cannot be split into route segments reliably, so none of it is
    // repeated in the log.
    if (!url.isValid() || url.scheme().isEmpty())
        return u"<not a link>"_s;
    url.setUserInfo({});
    url.setFragment({});
    // The app's own scheme starts its route in the host.
    const bool ownScheme = url.scheme() == u"nuvela"_s;
    QStringList segments =
        (ownScheme ? url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded) : url.path(QUrl::FullyEncoded))
            .split(u'/');
    QString previous;
    for (QString &segment : segments) {
        // Skipped without touching `previous`, so in "otp//123456" the code is still seen as
        // following "otp".
        if (segment.isEmpty())
            continue;
        // The next segment is judged by this one's own text, not by its mask: in
        // "otp/invitation/abc" both "invitation" and "abc" are masked.
        const QString original = segment;
        if (isSecretSegment(previous))
            segment = kSecretMask;
        previous = original;
    }
    QString out = url.scheme() + u"://"_s;
    // For the app's own scheme the host is already the first segment, so adding it here would
    // print it twice.
    if (!ownScheme) {
        out += url.host(QUrl::FullyEncoded);
        if (url.port() >= 0)
            out += u":"_s + QString::number(url.port());
    }
    out += segments.join(u'/');
    if (url.hasQuery()) {
        QStringList items;
        // Items stay encoded, so an "&" inside a value cannot pass for a separator.
        // "?user_type=parent&token=abc" comes out as "?user_type=parent&token=***".
        const auto queryItems = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
        for (const auto &[key, value] : queryItems)
            items.append(key + u"="_s + (isHarmlessQueryKey(key) ? value : kSecretMask));
        out += u"?"_s + items.join(u'&');
    }
    return out;
}

void DeepLinkService::init(AppLinkSource *source, Navigate navigate)
{
    m_navigate = std::move(navigate);
    // Without dropping the old connections, a second init() with the same source would handle each
    // link twice.
    disconnect(m_linkConnection);
    disconnect(m_errorConnection);
    m_source = source;
    // A null source leaves the service detached, though the new handler is already in place.
    if (!source)
        return;
    m_linkConnection = connect(source, &AppLinkSource::linkReceived, this, &DeepLinkService::handle);
    m_errorConnection = connect(source, &AppLinkSource::errorOccurred, this, [](const QString &error) {
        qCWarning(lcDeepLink).noquote() << u"DeepLinkService stream error: "_s + error;
    });
    // The start-up link waits for the event loop, so a listener that connects to otpEvent right
    // after init() returns still receives its code. The lambda holds its own copy of the text.
    if (const std::optional<QString> initial = source->initialLink()) {
        QTimer::singleShot(0, this, [this, link = *initial] { handle(link); });
    }
}

void DeepLinkService::handle(const QString &link)
{
    const std::optional<DeepLinkResult> result = parse(link);
    if (!result) {
        qCInfo(lcDeepLink).noquote() << u"DeepLinkService: unrecognized URI "_s + redactedLink(link);
        return;
    }
    qCInfo(lcDeepLink).noquote() << u"DeepLink: navigating to "_s + result->kind + u" with "_s
            + result->parametersText();
    // A sign-in code needs no window: whoever listens (the login screen)
    // takes it.
    if (result->kind == u"otp_login"_s) {
        const QString code = result->value(u"otp_code"_s);
        if (code.isEmpty())
            return;
        OtpDeepLinkEvent event;
        event.otpCode = code;
        // userType stays unset when the link has no user_type; "?user_type=" sets it to an empty
        // text.
        if (result->has(u"user_type"_s))
            event.userType = result->value(u"user_type"_s);
        Q_EMIT otpEvent(event);
        return;
    }
    // An unset handler and one that returns false end alike: the link is logged in masked form and
    // not kept for a later try.
    if (!m_navigate || !m_navigate(*result))
        qCInfo(lcDeepLink).noquote() << u"DeepLinkService: no window to open "_s + redactedLink(link);
}

} // namespace nuvela

#include "moc_deep_link_service.cpp"
