/*
 * Asks the positioning engine for one fix and turns its callback into an awaitable answer. The
 * public functions differ only in accuracy and time limit; all run through onePosition, which
 * passes along the shared source factory. A missing engine and an empty answer both end as no fix.
 */
#include "services/attendance/attendance_gps.h"

#include "services/platform/engines/position_engine.h"
#include "utils/signal_wait.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace nuvela {

namespace {

PositionSourceFactory &sourceFactory()
{
    // One factory for the process, empty until a caller sets it; each request reads its current
    // value.
    static PositionSourceFactory factory;
    return factory;
}

// The positioning library's answer, and the signal that it came.
class FixWait : public QObject {
    Q_OBJECT
public:
    std::optional<position_engine::Fix> fix;
    bool done = false;

    void finish(std::optional<position_engine::Fix> answer)
    {
        // The answer and the flag are set before the signal, because the resumed waiter reads
        // them.
        fix = answer;
        done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

QCoro::Task<std::optional<AttendanceGpsFix>> onePosition(bool lowAccuracy, int limitMs)
{
    position_engine::Engine *engine = position_engine::engine();
    if (!engine)
        co_return std::nullopt;
    auto waiting = std::make_unique<FixWait>();
    // The waiter belongs to this coroutine and is destroyed with it. The guarded pointer becomes
    // null then, so a late callback does nothing instead of touching a dead object.
    const QPointer<FixWait> answer(waiting.get());
    engine->position(sourceFactory(), lowAccuracy, limitMs, [answer](std::optional<position_engine::Fix> fix) {
        if (answer)
            answer->finish(fix);
    });
    // The engine may answer inside the call above. The signal has then already been sent, and
    // waiting for it now would miss it.
    if (!waiting->done)
        co_await nextSignal(waiting.get(), &FixWait::finished);
    if (!waiting->fix)
        co_return std::nullopt;
    AttendanceGpsFix out;
    out.lat = waiting->fix->lat;
    out.lng = waiting->fix->lng;
    out.accuracy = waiting->fix->accuracy;
    co_return out;
}

} // namespace

void setAttendancePositionSourceFactory(PositionSourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGps(std::chrono::milliseconds limit)
{
    return onePosition(false, int(limit.count()));
}

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetDevicePosition(bool lowAccuracy, int limitMs)
{
    return onePosition(lowAccuracy, limitMs);
}

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGpsRobust()
{
    const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGps();
    co_return fix;
}

} // namespace nuvela

#include "attendance_gps.moc"
