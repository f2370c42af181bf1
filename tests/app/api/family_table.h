#pragma once

// Helpers for the owner family tables: rows with forms, results that are
// not JSON objects, the table slots, and a check of a request's own time
// limit.

#include "endpoint_family_checks.h"
#include "support/fake_clock.h"

#include <QStringList>

#include <memory>

namespace nuvela::test {

// A row whose request is a multipart form.
template <typename Api>
FamilyCase<Api> formRow(const char *name, std::function<Outcome(Api &)> invoke, QByteArray verb, QString path,
                        QList<FormPart> form, ReplyRule rule = ReplyRule::object, QueryList query = {},
                        std::optional<QList<Probe>> probes = std::nullopt)
{
    return {{name, std::move(invoke), std::move(verb), std::move(path), std::move(query), std::nullopt,
             std::move(form), rule},
            std::move(probes)};
}

// A typed request whose reply without a body gives an empty object.
template <typename Api>
FamilyCase<Api> lenientRow(const char *name, std::function<QCoro::Task<QJsonObject>(Api &)> f, QByteArray verb,
                           QString path, QueryList query = {}, std::optional<ExpectedBody> body = std::nullopt)
{
    return row<Api>(name, invoking<Api>(f), std::move(verb), std::move(path), std::move(query), std::move(body),
                    ReplyRule::lenient);
}

// Results the shared outcome cannot hold, as JSON.
inline QJsonValue resultJson(const QStringList &texts) { return QJsonArray::fromStringList(texts); }
inline QJsonValue resultJson(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
inline QJsonValue resultJson(const QString &text) { return text; }
inline QJsonValue resultJson(const QJsonArray &array) { return array; }

template <typename T>
QCoro::Task<QJsonObject> asObjectTask(QCoro::Task<T> task)
{
    QJsonObject out;
    out.insert(QStringLiteral("result"), resultJson(co_await std::move(task)));
    co_return out;
}

// Calls a method whose result is not a JSON object; the outcome's value is
// {"result": <the result as JSON>}.
template <typename Api, typename F>
std::function<Outcome(Api &)> invokingMapped(F f)
{
    return [f](Api &api) { return outcomeOf(asObjectTask(f(api))); };
}

inline Expect resultOf(const QJsonValue &value)
{
    QJsonObject out;
    out.insert(QStringLiteral("result"), value);
    return valueOf(out);
}

// Runs a task to its end, waking the fake clock's sleeps and time limits
// as the task reaches them.
inline Outcome finishWithClock(QCoro::Task<Outcome> task, FakeClock &clock)
{
    for (int step = 0; step < 200 && !task.isReady(); ++step) {
        QTest::qWait(20);
        if (task.isReady())
            break;
        clock.advance(clock.pendingSleeps() > 0 ? clock.sleeps().constLast() : 15'000);
    }
    return QCoro::waitFor(std::move(task));
}

// A request that must wait `limitMs` for its reply (not the client's 15
// seconds): the first attempt is still open just before the limit and
// times out at it (the client then waits to retry).
template <typename Api>
void checkOwnLimit(RecordingServer &server, qint64 limitMs,
                   const std::function<QCoro::Task<Outcome>(Api &)> &start)
{
    FakeClock clock;
    auto api = std::make_unique<Api>();
    server.clearRequests();
    server.enqueue(CannedReply::neverAnswer());
    QCoro::Task<Outcome> pending = start(*api);
    QTRY_COMPARE(server.count(), 1);
    QTest::qWait(30); // let the client see its request out
    clock.advance(limitMs - 1);
    QTest::qWait(30);
    QVERIFY2(!pending.isReady() && clock.pendingSleeps() == 0, "ended before its limit");
    clock.advance(1);
    QTRY_COMPARE(clock.pendingSleeps(), 1); // timed out, waiting to retry
    api.reset();
    clock.advance(clock.sleeps().constLast());
    QTRY_VERIFY(pending.isReady());
}

} // namespace nuvela::test

// The table slots of a family test.
#define FAMILY_TABLE_SLOTS(ApiType, casesFn)                                                                   \
    void table_data()                                                                                          \
    {                                                                                                          \
        QTest::addColumn<int>("row");                                                                          \
        const auto rows = casesFn;                                                                              \
        for (int i = 0; i < rows.size(); ++i)                                                                   \
            QTest::newRow(rows.at(i).request.name) << i;                                                        \
    }                                                                                                          \
    void table()                                                                                               \
    {                                                                                                          \
        QFETCH(int, row);                                                                                      \
        ApiType api;                                                                                           \
        checkFamilyCase(api, m_server, (casesFn).at(row));                                                     \
    }
