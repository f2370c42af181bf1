/*
 * Keeps one set of clock fields that three sources write: the day's cache entry, the staff
 * member's own clock actions and the backend's history reply. A serial, advanced when an action
 * begins and again when it ends, decides whether a history reply may still touch those fields. The
 * setters do not write the cache; persist() is a separate call, to be made once the fields have
 * settled. The work-hours frame is independent of the clock fields and is replaced as a whole, by
 * a reply or by defaults.
 */
#include "services/attendance/employee_clock_state.h"

#include "services/platform/preferences.h"
#include "utils/clock.h"
#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

EmployeeClockState::EmployeeClockState(QObject *parent)
    : QObject(parent),
      m_frameStart(u"07:00"_s),
      m_frameEnd(u"17:00"_s),
      m_plannedEnd(u"17:00"_s)
{
}

QString EmployeeClockState::cacheKey(std::optional<qint64> userId, const QDate &day)
{
    // The date is part of the key, so a new day finds no entry and yesterday's arrival is not
    // restored. A missing user id shares the slot of id 0.
    return u"nuvela_emp_clock_"_s + QString::number(userId.value_or(0)) + u"_"_s + day.toString(u"yyyy-MM-dd"_s);
}

QString EmployeeClockState::cacheValue(bool atWork, const std::optional<QString> &time)
{
    return QString(atWork ? u"1|"_s : u"0|"_s) + time.value_or(QString());
}

std::optional<EmployeeClockState::CacheEntry> EmployeeClockState::parseCacheValue(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    // "0|" splits into "0" and an empty part, which leaves the time unset. A first part other than
    // "1" reads as not at work, and a text without a separator is accepted without a time.
    const QStringList parts = value.split(u'|');
    CacheEntry entry;
    entry.atWork = parts.first() == u"1";
    if (parts.size() >= 2 && !parts.at(1).isEmpty())
        entry.time = parts.at(1);
    return entry;
}

QString EmployeeClockState::formatShortTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.size() >= 5 ? trimmed.left(5) : trimmed;
}

void EmployeeClockState::hydrateFromCache(std::optional<qint64> userId)
{
    const QString key = cacheKey(userId, Clock::instance().now().date());
    const std::optional<CacheEntry> entry = parseCacheValue(Preferences::instance().string(key));
    if (!entry)
        return;
    // Only these two fields are cached. A finished day is not, so after a restart it comes back
    // through applyHistory().
    m_atWork = entry->atWork;
    m_clockInTime = entry->time;
    Q_EMIT changed();
}

void EmployeeClockState::persist(std::optional<qint64> userId) const
{
    Preferences::instance().setValue(cacheKey(userId, Clock::instance().now().date()),
                                     cacheValue(m_atWork, m_clockInTime));
}

void EmployeeClockState::beginClockIn()
{
    // A history request sent at serial 4 is outdated once this makes it 5, and one sent during the
    // action is outdated when endClockAction() makes it 6.
    ++m_actionSerial;
    m_actionRunning = true;
    m_clockingIn = true;
    Q_EMIT changed();
}

void EmployeeClockState::beginClockOut()
{
    ++m_actionSerial;
    m_actionRunning = true;
    m_clockingOut = true;
    Q_EMIT changed();
}

void EmployeeClockState::endClockAction()
{
    ++m_actionSerial;
    m_actionRunning = false;
    m_clockingIn = false;
    m_clockingOut = false;
    Q_EMIT changed();
}

void EmployeeClockState::setClockedIn(const QString &time)
{
    m_atWork = true;
    m_clockInTime = time;
    m_finishedToday.reset();
    Q_EMIT changed();
}

void EmployeeClockState::setClockedOut(const QString &time)
{
    // Must run before the arrival is reset below, or the finished day would lose it.
    m_finishedToday = FinishedDay{m_clockInTime.value_or(QString()), time};
    m_atWork = false;
    m_clockInTime.reset();
    // An acknowledgement covers one clock-out, so the next one starts unacknowledged.
    m_understaffingAcknowledged = false;
    Q_EMIT changed();
}

void EmployeeClockState::acknowledgeUnderstaffing()
{
    m_understaffingAcknowledged = true;
    Q_EMIT changed();
}

bool EmployeeClockState::applyHistory(const QJsonObject &reply, const QDate &today, quint64 serialAtRequest)
{
    // A missing `success`, 1 or "true" also fails this comparison, and then not even changed() is
    // emitted.
    if (reply.value(u"success"_s) != QJsonValue(true))
        return false;
    QMap<QString, QJsonObject> days;
    const QJsonValue list = reply.value(u"days"_s);
    if (list.isArray()) {
        for (const QJsonValue &item : list.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject row = item.toObject();
            QString date = safeText(row.value(u"attendance_date"_s));
            // `date` is read only when `attendance_date` is absent or null; an empty
            // `attendance_date` does not fall back, and its row is skipped below.
            if (!row.contains(u"attendance_date"_s) || row.value(u"attendance_date"_s).isNull())
                date = safeText(row.value(u"date"_s));
            // Cuts a timestamp such as "2025-03-09T07:42:00" to its day, the form the lookup of
            // today uses.
            if (date.size() >= 10)
                date = date.left(10);
            if (date.size() != 10)
                continue;
            // When two rows share a day, the later one in the list wins.
            days.insert(date, row);
        }
    }
    m_historyDays = days;

    bool setClock = false;
    const QString todayText = today.toString(u"yyyy-MM-dd"_s);
    if (serialAtRequest == m_actionSerial) {
        const auto todayRow = days.constFind(todayText);
        if (todayRow != days.constEnd()) {
            const QString checkIn = safeText(todayRow->value(u"check_in_1"_s));
            const QString checkOut = safeText(todayRow->value(u"check_out_1"_s));
            // An arrival of "07:42:10" without a departure means at work since "07:42"; with a
            // departure of "15:30:00" it becomes the finished day 07:42 to 15:30.
            m_atWork = !checkIn.isEmpty() && checkOut.isEmpty();
            m_clockInTime = m_atWork ? std::optional<QString>(formatShortTime(checkIn)) : std::nullopt;
            if (!checkOut.isEmpty())
                m_finishedToday = FinishedDay{formatShortTime(checkIn), formatShortTime(checkOut)};
            else
                m_finishedToday.reset();
            setClock = true;
        } else if (!m_atWork) {
            // Without a row for today, leftovers are cleared only when not at work; a running
            // shift is kept, as the history may not list it yet. The result stays false either
            // way.
            m_clockInTime.reset();
            m_finishedToday.reset();
        }
    }
    Q_EMIT changed();
    return setClock;
}

void EmployeeClockState::applyFrame(const QJsonObject &frame)
{
    const QJsonValue start = frame.value(u"start"_s);
    const QJsonValue end = frame.value(u"end"_s);
    // The default covers only a missing or null value; a value safeString() cannot read becomes an
    // empty text.
    m_frameStart = start.isUndefined() || start.isNull() ? u"07:00"_s : safeString(start).value_or(QString());
    m_frameEnd = end.isUndefined() || end.isNull() ? u"17:00"_s : safeString(end).value_or(QString());
    const QString autoEnd = safeString(frame.value(u"auto_clock_out"_s)).value_or(QString()).trimmed();
    // A blank `auto_clock_out` falls back to the frame's end.
    m_plannedEnd = autoEnd.isEmpty() ? m_frameEnd : autoEnd;
    m_weekly.clear();
    const QJsonValue weekly = frame.value(u"weekly_schedule"_s);
    if (weekly.isArray()) {
        // An entry that is no object becomes an empty one instead of being dropped, so later
        // entries keep their index.
        for (const QJsonValue &item : weekly.toArray())
            m_weekly.append(item.isObject() ? item.toObject() : QJsonObject());
    }
    Q_EMIT changed();
}

void EmployeeClockState::applyFrameFailure()
{
    // The same values as in the constructor; the schedule goes too, so that no older week stands
    // beside default hours.
    m_frameStart = u"07:00"_s;
    m_frameEnd = u"17:00"_s;
    m_plannedEnd = u"17:00"_s;
    m_weekly.clear();
    Q_EMIT changed();
}

} // namespace nuvela

#include "moc_employee_clock_state.cpp"
