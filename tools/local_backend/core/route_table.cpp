/*
 * Keeps the backend's routes in the order they were added and finds the one that serves a request.
 * add splits a pattern into typed segments once, and match compares these with the decoded
 * segments from pathSegments, filling the parameters that RouteRequest::idParam reads later. The
 * first fitting entry wins, so the order of adding decides between patterns that overlap. A Match
 * and the list from routes() point into the table's own storage, so all routes must be added
 * before either is used. The RouteRequest helpers throw an ApiError, so a handler can use their
 * results without further checks.
 */
#include "core/route_table.h"

#include "core/api_error.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

qint64 RouteRequest::idParam(const QString &name) const
{
    // A name the pattern does not have gives an empty text, which fails to parse and ends in the
    // same 400 as a bad number.
    bool ok = false;
    const qint64 value = params.value(name).toLongLong(&ok);
    if (!ok)
        throw ApiError(400, u"rest_invalid_param"_s, u"מזהה לא תקין."_s);
    return value;
}

QJsonObject RouteRequest::bodyObject() const
{
    // A literal JSON null counts as no body; a list, a text or a number is refused below.
    if (body.isUndefined() || body.isNull())
        return {};
    if (!body.isObject())
        throw ApiError(400, u"rest_invalid_json"_s, u"גוף הבקשה חייב להיות אובייקט JSON."_s);
    return body.toObject();
}

const Caller &RouteRequest::who() const
{
    // The reference returned points into this request, so it must not be kept beyond it.
    if (!caller)
        throw ApiError(401, u"no_token"_s, u"לא נשלח אסימון התחברות."_s);
    return *caller;
}

void RouteTable::add(Route route)
{
    Entry entry;
    // Empty parts are dropped here and in pathSegments alike, so leading, trailing or doubled
    // slashes do not affect the match.
    const QStringList parts = route.pattern.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        Segment segment;
        if (part.startsWith(u'{') && part.endsWith(u'}')) {
            const QString inner = part.mid(1, part.size() - 2);
            const qsizetype colon = inner.indexOf(u':');
            segment.text = colon < 0 ? inner : inner.left(colon);
            // "/files/{id}/{name:text}" gives the literal "files", the integer `id` and the text
            // `name`. Any suffix other than "text" also gives an integer.
            segment.kind = colon >= 0 && inner.mid(colon + 1) == u"text"_s ? Segment::Text : Segment::Integer;
        } else {
            segment.text = part;
        }
        entry.segments.append(segment);
    }
    // Moved only now, because the pattern is read from `route` above.
    entry.route = std::move(route);
    m_routes.append(std::move(entry));
}

bool RouteTable::matches(const Entry &entry, const QStringList &segments, Match *found)
{
    if (entry.segments.size() != segments.size())
        return false;
    // Every segment first, so that a route that fails late keeps no parameters.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &segment = entry.segments.at(i);
        const QString &given = segments.at(i);
        switch (segment.kind) {
        case Segment::Literal:
            if (segment.text != given)
                return false;
            break;
        case Segment::Integer:
            // Eighteen digits are at most 999999999999999999, which fits a qint64, so idParam
            // cannot overflow on a matched placeholder. A sign is not a digit, so "-5" does not
            // match.
            if (given.isEmpty() || given.size() > 18
                || !std::all_of(given.begin(), given.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                return false;
            break;
        case Segment::Text:
            if (given.isEmpty())
                return false;
            break;
        }
    }
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (entry.segments.at(i).kind != Segment::Literal)
            found->params.insert(entry.segments.at(i).text, segments.at(i));
    }
    found->route = &entry.route;
    return true;
}

std::optional<RouteTable::Match> RouteTable::match(const QString &method, const QStringList &segments) const
{
    for (const Entry &entry : m_routes) {
        // The verb is compared exactly, case included. A known path with the wrong verb gives no
        // match, just like an unknown path.
        if (entry.segments.size() != segments.size() || entry.route.method != method)
            continue;
        Match found;
        if (matches(entry, segments, &found))
            return found;
    }
    return std::nullopt;
}

QString RouteTable::maskedPath(const QString &encodedPath) const
{
    QStringList parts = encodedPath.split(u'/', Qt::SkipEmptyParts);
    // `parts` keeps the text as sent and `segments` the decoded text. Both are split the same way,
    // so index i means the same segment in each.
    const QStringList segments = pathSegments(encodedPath);
    for (const Entry &entry : m_routes) {
        Match found;
        // The verb is left out of the comparison, so a request with a verb the route does not
        // serve is masked as well.
        if (entry.route.allowed != kPublic || !matches(entry, segments, &found))
            continue;
        bool masked = false;
        for (qsizetype i = 0; i < entry.segments.size(); ++i) {
            const Segment &segment = entry.segments.at(i);
            if (segment.kind == Segment::Text && (segment.text == u"key"_s || segment.text == u"token"_s)) {
                parts[i] = u"…"_s;
                masked = true;
            }
        }
        // Without a masked segment the path is returned exactly as sent, not joined again from its
        // parts.
        return masked ? u'/' + parts.join(u'/') : encodedPath;
    }
    return encodedPath;
}

QList<const Route *> RouteTable::routes() const
{
    QList<const Route *> out;
    out.reserve(m_routes.size());
    for (const Entry &entry : m_routes)
        out.append(&entry.route);
    return out;
}

QStringList pathSegments(const QString &encodedPath)
{
    QStringList segments;
    // Split first and decoded after, so an encoded slash stays inside its segment and cannot
    // change how many there are.
    const QStringList parts = encodedPath.split(u'/', Qt::SkipEmptyParts);
    segments.reserve(parts.size());
    for (const QString &part : parts)
        segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    return segments;
}

} // namespace nuvela::backend
