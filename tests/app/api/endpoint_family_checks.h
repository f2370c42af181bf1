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

// Calls a method that returns records with an `id`; the outcome's value is
// the list of {"id": …} of the records built.
template <typename Api, typename F>
std::function<Outcome(Api &)> invokingRecordIds(F f)
{
    return [f](Api &api) {
        return outcomeOf([](auto task) -> QCoro::Task<QList<QJsonObject>> {
            QList<QJsonObject> ids;
            for (const auto &record : co_await std::move(task))
                ids.append(QJsonObject{{u"id"_s, record.id}});
            co_return ids;
        }(f(api)));
    };
}

// The probes of a method that returns the objects of the reply's `key`
// (with `recordIds`, records seen through invokingRecordIds). A wrong shape
// gives the parse failure, or, when `passOn`, reaches the caller unchanged.
inline QList<Probe> listProbes(const QString &key, bool passOn, bool recordIds = false)
{
    const QJsonObject a{{u"id"_s, 1}};
    const QJsonObject b{{u"id"_s, 2}, {u"name"_s, u"שם"_s}};
    const QJsonArray built = recordIds ? QJsonArray{a, QJsonObject{{u"id"_s, 2}}} : QJsonArray{a, b};
    const Expect wrong = passOn ? passedOn() : appError(kParseFailure);
    return {
        {"list", CannedReply::json(200, QJsonObject{{key, QJsonArray{a, b}}}), valueOf(built)},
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
        checkProbes(api, server, c.request, *c.probes);
    else
        checkCase(api, server, c.request);
}

using QueryList = QList<QPair<QString, QString>>;

// A row of a family table: what the call sends and how it reads its reply
// (the shared rule, or the probes given).
template <typename Api>
FamilyCase<Api> row(const char *name, std::function<Outcome(Api &)> invoke, QByteArray verb,
                    QString path, QueryList query = {}, std::optional<ExpectedBody> body = std::nullopt,
                    ReplyRule rule = ReplyRule::object,
                    std::optional<QList<Probe>> probes = std::nullopt)
{
    return {{name, std::move(invoke), std::move(verb), std::move(path), std::move(query),
             std::move(body), std::nullopt, rule},
            std::move(probes)};
}

// The `_data` half of a family table test: one row per case, by index.
template <typename Api>
void addFamilyRows(const QList<FamilyCase<Api>> &cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).request.name) << i;
}

// The test half: runs the row's case on a fresh instance.
template <typename Api>
void runFamilyRow(RecordingServer &server, const QList<FamilyCase<Api>> &cases)
{
    QFETCH(int, index);
    Api api;
    checkFamilyCase(api, server, cases.at(index));
}

} // namespace nuvela::test
