/*
 * Saves timesheet rows after a short wait, keeping one Day record for each employee and date. A
 * change passes from schedule to the wait timer, then to send and the run coroutine, which awaits
 * the saver. Each day has at most one request running, and newer values queue in `next` so that
 * they arrive last. After finish, no new rows are taken, waiting ones are sent at once, and the
 * object deletes itself when no request is left.
 */
#include "services/work_hours/timesheet_auto_save.h"

#include "utils/clock.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using timesheet::SaveState;

TimesheetAutoSave::TimesheetAutoSave(Saver saver, QObject *parent) : QObject(parent), m_saver(std::move(saver)) { }

TimesheetAutoSave::~TimesheetAutoSave() = default;

QString TimesheetAutoSave::keyOf(qint64 employeeId, const QString &date)
{
    return QString::number(employeeId) + u'|' + date;
}

TimesheetAutoSave::Day &TimesheetAutoSave::dayFor(qint64 employeeId, const QString &date)
{
    const QString key = keyOf(employeeId, date);
    auto it = m_days.find(key);
    if (it != m_days.end())
        return *it;
    Day day;
    day.employeeId = employeeId;
    day.date = date;
    day.wait = Clock::instance().createTimer(this);
    day.shown = Clock::instance().createTimer(this);
    // The handlers capture the key and look the day up again, so they hold no reference into the
    // map that a later insert could invalidate.
    connect(day.wait, &ClockTimer::timeout, this, [this, key] {
        auto found = m_days.find(key);
        if (found == m_days.end() || !found->waiting)
            return;
        QJsonObject body = *found->waiting;
        found->waiting.reset();
        send(key, std::move(body));
    });
    connect(day.shown, &ClockTimer::timeout, this, [this, key] {
        auto found = m_days.find(key);
        if (found != m_days.end() && found->state == SaveState::saved)
            setState(*found, std::nullopt);
    });
    return *m_days.insert(key, day);
}

void TimesheetAutoSave::setState(Day &day, std::optional<SaveState> state)
{
    // Listeners hear only of real changes; setting the same state again emits nothing.
    if (day.state == state)
        return;
    day.state = state;
    Q_EMIT stateChanged(day.employeeId, day.date);
}

void TimesheetAutoSave::schedule(qint64 employeeId, const QJsonObject &row, bool instant)
{
    const QJsonObject body = timesheet::rowForApi(row);
    const QString date = body.value(u"date"_s).toString();
    if (date.isEmpty() || m_finishing)
        return;
    Day &day = dayFor(employeeId, date);
    // The older waiting body is dropped in both modes; otherwise its timer could send it after
    // these newer values and overwrite them.
    day.wait->stop();
    day.waiting.reset();
    if (instant) {
        send(keyOf(employeeId, date), body);
        return;
    }
    day.waiting = body;
    day.shown->stop();
    setState(day, SaveState::pending);
    day.wait->start(kWait, false);
}

void TimesheetAutoSave::send(const QString &key, QJsonObject body)
{
    auto it = m_days.find(key);
    if (it == m_days.end())
        return;
    it->shown->stop();
    setState(*it, SaveState::saving);
    // Only the newest queued body survives: if A is running when B and then C arrive, C replaces
    // B, and the saver sees A and then C.
    if (it->running) {
        // The day's running request ends first; these newer values follow it.
        it->next = std::move(body);
        return;
    }
    it->running = true;
    run(key, std::move(body));
}

QCoro::Task<> TimesheetAutoSave::run(QString key, QJsonObject body)
{
    // The object may be destroyed while the saver is awaited, so this pointer is checked before
    // any member is touched again.
    const QPointer<TimesheetAutoSave> self(this);
    const qint64 employeeId = m_days.value(key).employeeId;
    for (;;) {
        bool failed = false;
        try {
            co_await m_saver(employeeId, body);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        // Looked up afresh after the wait, since the map may have changed meanwhile and an older
        // iterator could be stale.
        auto it = m_days.find(key);
        if (it == m_days.end())
            co_return;
        // With newer values queued, this request's outcome is not shown, even a failure. `running`
        // stays true through the next round, so send keeps queueing and the object is not deleted
        // in between.
        if (it->next) {
            body = *it->next;
            it->next.reset();
            continue;
        }
        it->running = false;
        // A change made meanwhile keeps its "ממתין…" until its own save.
        if (!it->wait->isActive()) {
            // A saved mark clears itself after kSavedShown; an error stays until a later change or
            // save replaces it.
            setState(*it, failed ? SaveState::error : SaveState::saved);
            if (!failed)
                it->shown->start(kSavedShown, false);
        }
        break;
    }
    deleteWhenIdle();
}

std::optional<SaveState> TimesheetAutoSave::state(qint64 employeeId, const QString &date) const
{
    const auto it = m_days.constFind(keyOf(employeeId, date));
    return it == m_days.cend() ? std::nullopt : it->state;
}

int TimesheetAutoSave::waitingCount() const
{
    return int(std::count_if(m_days.cbegin(), m_days.cend(), [](const Day &day) { return day.waiting.has_value(); }));
}

int TimesheetAutoSave::runningCount() const
{
    return int(std::count_if(m_days.cbegin(), m_days.cend(), [](const Day &day) { return day.running; }));
}

void TimesheetAutoSave::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    // Detached from its parent, so the parent's destruction no longer ends the running saves. From
    // here the object owns itself and ends through deleteLater, so it must have been created with
    // new.
    setParent(nullptr);
    const QStringList keys = m_days.keys();
    for (const QString &key : keys) {
        auto it = m_days.find(key);
        it->wait->stop();
        it->shown->stop();
        if (it->waiting) {
            QJsonObject body = *it->waiting;
            it->waiting.reset();
            send(key, std::move(body));
        }
    }
    // Covers the case where nothing was waiting or running; otherwise the last run to end makes
    // this call.
    deleteWhenIdle();
}

void TimesheetAutoSave::deleteWhenIdle()
{
    if (m_finishing && runningCount() == 0)
        deleteLater();
}

} // namespace nuvela

#include "moc_timesheet_auto_save.cpp"
