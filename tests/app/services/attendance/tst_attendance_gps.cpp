// The attendance location attempt: a fix, a fix without a usable accuracy,
// and nothing (no source, a refusal, a timeout) without an error.

#include "services/attendance/attendance_gps.h"

#include "support/fake_position_source.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QGeoPositionInfoSource>
#include <QTimer>
#include <QtTest>

#include <limits>

using namespace nuvela;
using namespace nuvela::test;

namespace {

// A source that can position by no method (its service is not running),
// or one that never answers a request.
class MuteSource final : public QGeoPositionInfoSource {
public:
    // The methods given here pick the case: none makes the source useless from the start, any
    // other lets the caller send a request that gets no answer.
    explicit MuteSource(PositioningMethods methods) : QGeoPositionInfoSource(nullptr), m_methods(methods) { }
    void setUpdateInterval(int) override { }
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return m_methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { }
    void stopUpdates() override { }
    // Counts the call and emits neither a position nor an error, so a waiting caller is released
    // only by its own time limit.
    void requestUpdate(int) override { ++requests; }

    // Static because the factory creates the source and the test has no pointer to it. The count
    // outlives the instances, so a test must set it to 0 first.
    static inline int requests = 0;

private:
    PositioningMethods m_methods;
};

QGeoPositionInfo position(double accuracy)
{
    QGeoPositionInfo info(QGeoCoordinate(32.0853, 34.7818), QDateTime::currentDateTime());
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
    return info;
}

} // namespace

class TstAttendanceGps : public QObject {
    Q_OBJECT

    void useSource(std::optional<QGeoPositionInfo> answer,
                   QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError)
    {
        // The lambda copies both values, because it runs after useSource has returned and its
        // parameters are gone.
        setAttendancePositionSourceFactory([answer, error](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(answer, error);
        });
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and data row, even a failed one. Without it the
    // factory, which is shared state, would still serve the next test.
    void cleanup() { setAttendancePositionSourceFactory({}); }

    void fixWithAccuracy()
    {
        useSource(position(12.5));
        auto out = runTask(tryGetAttendanceGpsRobust());
        QVERIFY(out.ok());
        // The value is an optional fix inside the task's result. It is checked before the lines
        // below dereference it, since a failed QVERIFY leaves the function.
        QVERIFY(*out.value);
        QCOMPARE((*out.value)->lat, 32.0853);
        QCOMPARE((*out.value)->lng, 34.7818);
        QCOMPARE(*(*out.value)->accuracy, 12.5);
    }

    void infiniteAccuracyIsNone()
    {
        // The attribute is present but holds no usable number: the fix must survive and only its
        // accuracy be empty.
        useSource(position(std::numeric_limits<double>::infinity()));
        auto out = runTask(tryGetAttendanceGps());
        QVERIFY(out.ok() && *out.value);
        QVERIFY(!(*out.value)->accuracy);
    }

    void failuresGiveNothing_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("permission refused") << int(QGeoPositionInfoSource::AccessError);
        QTest::newRow("services off") << int(QGeoPositionInfoSource::ClosedError);
        QTest::newRow("timeout") << int(QGeoPositionInfoSource::UpdateTimeoutError);
    }
    void failuresGiveNothing()
    {
        QFETCH(int, error);
        useSource(std::nullopt, QGeoPositionInfoSource::Error(error));
        auto out = runTask(tryGetAttendanceGps());
        // A source error ends as a successful task with an empty value, so callers need no error
        // path for a missing location.
        QVERIFY(out.ok());
        QVERIFY(!*out.value);
    }

    // Neither waits for ever: no method answers nothing at once, a silent
    // source nothing after the limit.
    void mutePlatformsGiveNothing()
    {
        MuteSource::requests = 0;
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new MuteSource(QGeoPositionInfoSource::NoPositioningMethods);
        });
        auto none = runTask(tryGetAttendanceGps());
        QVERIFY(none.ok() && !*none.value);
        // Still 0: the supported methods are looked at before a request is made.
        QCOMPARE(MuteSource::requests, 0);
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new MuteSource(QGeoPositionInfoSource::AllPositioningMethods);
        });
        // The 50 ms limit is what ends this attempt, as the source stays silent.
        auto silent = runTask(tryGetAttendanceGps(std::chrono::milliseconds(50)), 5000);
        QVERIFY(silent.ok() && !*silent.value);
        // The first half left the count at 0, so 1 means a single request to the second source and
        // no repeat.
        QCOMPARE(MuteSource::requests, 1);
    }

    void noSourceGivesNothing()
    {
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * { return nullptr; });
        auto out = runTask(tryGetAttendanceGps());
        QVERIFY(out.ok());
        QVERIFY(!*out.value);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAttendanceGps)
#include "tst_attendance_gps.moc"
