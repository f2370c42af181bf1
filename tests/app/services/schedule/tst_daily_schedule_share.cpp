// The day's schedule shared between its askers: a fetch given a count joins
// or takes only a fetch of the same session, day and class asked for after
// that count; a fetch without one always asks; a failure reaches only those
// who waited for it.

#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/schedule/daily_schedule_share.h"

#include "support/recorded_requests.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kDaily = u"/schedule/daily"_s;
const QString kDay = u"2026-12-15"_s;

QJsonObject dayWith(const QString &title)
{
    return {{u"ok"_s, true}, {u"entries"_s, QJsonArray{QJsonObject{{u"title"_s, title}}}}};
}

QString firstTitle(const QJsonObject &reply)
{
    return reply.value(u"entries"_s).toArray().first().toObject().value(u"title"_s).toString();
}

QCoro::Task<QJsonObject> fetch(QString token, std::optional<qint64> classId, std::optional<quint64> after)
{
    return DailyScheduleShare::instance().fetch(std::make_shared<ApiService>(), std::move(token), kDay, classId, after);
}

} // namespace

class TstDailyScheduleShare : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingServer> server;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<RecordingServer>();
        ApiCore::setSiteUrl(server->siteUrl());
    }
    void cleanup() { server.reset(); }

    // A first fetch (as the card's, without a count), then a second one
    // with a count, the first still under way or already answered.
    void sharedOnlyWithWhatWasAskedAfter()
    {
        struct Case {
            const char *name;
            bool countBeforeFirst; // the count taken before the first fetch
            int firstDelayMs; // > 0: the second comes while the first runs
            std::optional<qint64> secondClass;
            QString secondToken;
            bool secondCounted;
            int requests;
        };
        const Case cases[] = {
            {"joined while under way", true, 150, std::nullopt, u"tok"_s, true, 1},
            {"taken once answered", true, 0, 0, u"tok"_s, true, 1},
            {"asked before the count", false, 0, std::nullopt, u"tok"_s, true, 2},
            {"another class", true, 150, 4, u"tok"_s, true, 2},
            {"another session", true, 150, std::nullopt, u"other"_s, true, 2},
            {"without a count", true, 150, std::nullopt, u"tok"_s, false, 2},
        };
        for (const Case &c : cases) {
            init();
            server->enqueueFor(kDaily, CannedReply::json(200, dayWith(u"first"_s)).delayed(c.firstDelayMs));
            server->enqueueFor(kDaily, CannedReply::json(200, dayWith(u"second"_s)));
            quint64 count = DailyScheduleShare::instance().asked();
            auto first = fetch(u"tok"_s, std::nullopt, std::nullopt);
            if (!c.countBeforeFirst)
                count = DailyScheduleShare::instance().asked();
            if (c.firstDelayMs == 0)
                QTRY_VERIFY2(first.isReady(), c.name);
            auto second = fetch(c.secondToken, c.secondClass, c.secondCounted ? std::optional(count) : std::nullopt);
            QTRY_VERIFY2(first.isReady() && second.isReady(), c.name);
            QCOMPARE(requestsTo(*server, kDaily).size(), c.requests);
            const auto answer = runTask(std::move(second));
            QVERIFY2(answer.ok(), c.name);
            QVERIFY2(firstTitle(*answer.value) == (c.requests == 1 ? u"first"_s : u"second"_s), c.name);
            cleanup();
        }
    }

    // The failure of a fetch waited for reaches the one waiting; a later
    // fetch with the same count does not take it and asks itself.
    void failureReachesOnlyTheOneWaiting()
    {
        server->enqueueFor(kDaily, CannedReply::json(500, QJsonObject{}).delayed(100));
        server->enqueueFor(kDaily, CannedReply::json(200, dayWith(u"again"_s)));
        const quint64 count = DailyScheduleShare::instance().asked();
        auto first = fetch(u"tok"_s, std::nullopt, std::nullopt);
        auto waiting = fetch(u"tok"_s, std::nullopt, count);
        QTRY_VERIFY(first.isReady() && waiting.isReady());
        QCOMPARE(requestsTo(*server, kDaily).size(), 1);
        QVERIFY(runTask(std::move(waiting)).error);
        const auto later = runTask(fetch(u"tok"_s, std::nullopt, count));
        QCOMPARE(requestsTo(*server, kDaily).size(), 2);
        QVERIFY(later.ok());
        QCOMPARE(firstTitle(*later.value), u"again"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstDailyScheduleShare)

#include "tst_daily_schedule_share.moc"
