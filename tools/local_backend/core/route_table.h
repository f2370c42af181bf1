#pragma once

#include "core/user_types.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace nuvela::backend {

class Backend;

// Who is calling, as the bearer token says.
struct Caller {
    UserType type = UserType::Parent;
    qint64 userId = 0;
    qint64 daycareId = 0;
    QString sessionId;
    QJsonObject record; // the caller's own document (staff member, parent, tablet, …)
    // The phone (digits) the session's sign-in proved by its code; empty for
    // a tablet. The caller's other roles are the records with this phone.
    QString verifiedPhone{};
    // A support administrator acting for `daycareId`: passes the owner's
    // routes of that daycare under the administrator's own token.
    bool actingForDaycare = false;
};

// One request below the API namespace, as a handler sees it.
struct RouteRequest {
    QString method; // "GET", "POST", …
    QString path; // below /wp-json/nuvela/v1, e.g. "/owner/classes/2"
    QUrlQuery query;
    QByteArray rawBody;
    QByteArray contentType;
    QJsonValue body; // the decoded JSON body; undefined when none was sent
    QByteArray authorization; // the Authorization header as sent
    QString peer; // the client's address
    QHash<QString, QString> params; // placeholders of the route's pattern
    std::optional<Caller> caller; // set for every route that needs a token

    // The integer placeholder `name` of the pattern.
    qint64 idParam(const QString &name = QStringLiteral("id")) const;
    // The body as a JSON object: an absent body is an empty object, any
    // other kind of body is refused with 400.
    QJsonObject bodyObject() const;
    // The caller; only routes that need a token have one.
    const Caller &who() const;
};

struct RouteReply {
    RouteReply(int status = 200, QJsonValue body = {}) : status(status), body(std::move(body)) { }

    int status = 200;
    QJsonValue body;
    // A stored file, sent as its bytes with this type instead of a JSON body.
    QByteArray fileData;
    QByteArray fileType;

    // A reply that is not ready yet: `background` is slow work (reading an
    // uploaded workbook) that runs away from the server's thread, so other
    // requests are answered meanwhile. It may use only what it captured,
    // never the store, and may throw an ApiError; it returns the step that
    // makes the answer on the server's thread, which Backend::finish runs
    // once the caller's token has passed again.
    using Finish = std::function<RouteReply(RouteRequest &, Backend &)>;
    std::function<Finish()> background;

    static RouteReply later(std::function<Finish()> work)
    {
        RouteReply reply;
        reply.background = std::move(work);
        return reply;
    }

    static RouteReply ok(QJsonObject body, int status = 200) { return {status, std::move(body)}; }
    static RouteReply file(QByteArray data, QByteArray type)
    {
        RouteReply reply;
        reply.fileData = std::move(data);
        reply.fileType = std::move(type);
        return reply;
    }
};

using RouteHandler = std::function<RouteReply(RouteRequest &, Backend &)>;

// One row of the route table. `pattern` is a path below the namespace whose
// segments may be placeholders: "{name}" matches a decimal integer, "{name:text}"
// any one segment.
struct Route {
    QString method;
    QString pattern;
    UserTypes allowed; // kPublic: no token needed
    RouteHandler handler;
    // Whether a support administrator acting for a daycare may call it where
    // the owner may; false for routes about the caller's own person.
    bool forActingSupport = true;
};

inline constexpr bool kOwnPersonOnly = false;

class RouteTable {
public:
    void add(Route route);
    void add(const QString &method, const QString &pattern, UserTypes allowed, RouteHandler handler,
             bool forActingSupport = true)
    {
        add(Route{method, pattern, allowed, std::move(handler), forActingSupport});
    }

    struct Match {
        const Route *route = nullptr;
        QHash<QString, QString> params;
    };
    // The route for the verb and the decoded path segments, or none.
    std::optional<Match> match(const QString &method, const QStringList &segments) const;
    // The path below the namespace (as sent) for the log: when a route that
    // needs no token serves it (by any verb), each segment at a placeholder
    // named `key` or `token` shows as "…", since such an address is itself
    // the key to what it opens.
    QString maskedPath(const QString &encodedPath) const;

    int size() const { return int(m_routes.size()); }
    // Every route, in the order they were added.
    QList<const Route *> routes() const;

private:
    struct Segment {
        enum Kind { Literal, Integer, Text } kind = Literal;
        QString text; // the literal, or the placeholder's name
    };
    struct Entry {
        Route route;
        QList<Segment> segments;
    };
    static bool matches(const Entry &entry, const QStringList &segments, Match *found);

    QList<Entry> m_routes;
};

// Splits a path ("/a/b%2Fc") into its decoded segments (["a", "b/c"]).
QStringList pathSegments(const QString &encodedPath);

} // namespace nuvela::backend
