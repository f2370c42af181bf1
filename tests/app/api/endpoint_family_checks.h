#pragma once

// Extra reading rules for the endpoint family tables, on top of the shared
// case table: methods that return a list read from a key of the reply, and
// methods that return nothing.

#include "owner_endpoint_cases.h"

#include <QJsonArray>

namespace nuvela::test {

// Records how a task without a result ended (value: JSON undefined).
inline Outcome outcomeOfVoid(QCoro::Task<> task)
{
    return outcomeOf([](QCoro::Task<> t) -> QCoro::Task<qint64> {
        co_await std::move(t);
        co_return 0;
    }(std::move(task)));
}

template <typename Api, typename F>
std::function<Outcome(Api &)> invokingVoid(F f)
{
    return [f](Api &api) { return outcomeOfVoid(f(api)); };
}

// The probes of a method that returns the objects of the reply's `key`.
// A wrong shape gives the parse failure, or, when `passOn`, reaches the
// caller unchanged.
inline QList<Probe> listProbes(const QString &key, bool passOn)
{
    const QJsonObject a{{u"id"_s, 1}};
    const QJsonObject b{{u"id"_s, 2}, {u"name"_s, u"שם"_s}};
    const Expect wrong = passOn ? passedOn() : appError(kParseFailure);
    return {
        {"list", CannedReply::json(200, QJsonObject{{key, QJsonArray{a, b}}}), valueOf(QJsonArray{a, b})},
        {"missing key", CannedReply::json(200, QJsonObject{{u"other"_s, 1}}), valueOf(QJsonArray())},
        {"null member", CannedReply::json(200, QJsonObject{{key, QJsonValue::Null}}), valueOf(QJsonArray())},
        {"element not an object", CannedReply::json(200, QJsonObject{{key, QJsonArray{a, 7}}}), wrong},
        {"member not a list", CannedReply::json(200, QJsonObject{{key, u"x"_s}}), wrong},
        {"reply not an object", CannedReply::json(200, QJsonArray{a}), wrong},
    };
}

// A method that ignores its reply: whatever comes back, it completes.
inline QList<Probe> nothingProbes()
{
    return {
        {"object reply", CannedReply::json(200, QJsonObject{{u"ok"_s, true}}), valueOf(0)},
        {"empty reply", CannedReply::empty(), valueOf(0)},
        {"list reply", CannedReply::json(200, QJsonArray{1}), valueOf(0)},
    };
}

// Runs a case under the given probes (instead of its rule's), then with a
// coded server error, which every method raises as NuvelaApiException.
template <typename Api>
void checkCaseWith(Api &api, RecordingServer &server, const EndpointCase<Api> &c,
                   const QList<Probe> &probes)
{
    for (const Probe &probe : probes) {
        server.clearRequests();
        server.enqueue(probe.reply);
        const Outcome got = c.invoke(api);
        QVERIFY2(server.count() == 1, qPrintable(u"%1: %2 requests"_s.arg(QLatin1String(probe.what)).arg(server.count())));
        checkRequest(c, server.last());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(matches(got, probe.expect), qPrintable(QLatin1String(probe.what) + u": got "_s + describe(got)));
    }
    server.clearRequests();
    server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad_request_test"_s}, {u"message"_s, u"nope"_s}}));
    const Outcome refused = c.invoke(api);
    QVERIFY2(refused.kind == Outcome::Kind::apiError && refused.code == u"bad_request_test",
             qPrintable(u"coded error: got "_s + describe(refused)));
}

// One row of a family table: the case and, for rules the shared table does
// not know, the probes to run.
template <typename Api>
struct FamilyCase {
    EndpointCase<Api> request;
    std::optional<QList<Probe>> probes;  // none: the case's own rule
};

template <typename Api>
void checkFamilyCase(Api &api, RecordingServer &server, const FamilyCase<Api> &c)
{
    if (c.probes)
        checkCaseWith(api, server, c.request, *c.probes);
    else
        checkCase(api, server, c.request);
}

using QueryList = QList<QPair<QString, QString>>;

// A row of a family table: what the call sends and how it reads its reply
// (the shared rule, or the probes given).
template <typename Api>
FamilyCase<Api> row(const char *name, std::function<Outcome(Api &)> invoke, QByteArray verb,
                    QString path, QueryList query = {}, std::optional<QJsonValue> body = std::nullopt,
                    ReplyRule rule = ReplyRule::object,
                    std::optional<QList<Probe>> probes = std::nullopt)
{
    return {{name, std::move(invoke), std::move(verb), std::move(path), std::move(query),
             std::move(body), std::nullopt, rule},
            std::move(probes)};
}

// The JSON keys of a recorded body, in the order they were sent.
inline QStringList sentKeyOrder(const RecordedRequest &r)
{
    QStringList keys;
    const QByteArray body = r.body;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    int start = -1;
    for (int i = 0; i < body.size(); ++i) {
        const char ch = body.at(i);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
                int j = i + 1;
                while (j < body.size() && (body.at(j) == ' ' || body.at(j) == '\n'))
                    ++j;
                if (depth == 1 && j < body.size() && body.at(j) == ':')
                    keys.append(QString::fromUtf8(body.mid(start, i - start)));
            }
            continue;
        }
        if (ch == '"') {
            inString = true;
            start = i + 1;
        } else if (ch == '{' || ch == '[') {
            ++depth;
        } else if (ch == '}' || ch == ']') {
            --depth;
        }
    }
    return keys;
}

} // namespace nuvela::test
