/*
 * Loads the vacation items of three months, one month after another, and answers day lookups from
 * memory. Callers first await ensureLoadedAround, which returns at once when holds() is satisfied,
 * waits for the load in m_inFlight, or starts one through runLoad; eventsForDate then reads what
 * add() merged. A generation counter raised by clear() makes a load that outlived its identity
 * stop before it writes. Nothing here locks, so the state relies on callers sharing one thread,
 * where it can change only across a co_await.
 */
#include "services/calendars/vacation_calendar_cache.h"

#include "services/api_service.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "utils/signal_wait.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A role's list of one month as the backend sends it.
QCoro::Task<QJsonObject> monthList(ApiService &api, CalendarRole role, const QString &token, int month, int year)
{
    switch (role) {
    case CalendarRole::employee:
        co_return co_await api.getEmployeeCalendarEvents(token, month, year);
    case CalendarRole::parent:
        co_return co_await api.getParentCalendarEvents(token, month, year);
    // The owner leaves the switch for the call below it, which also gives the coroutine a return
    // on every path.
    case CalendarRole::owner:
        break;
    }
    co_return co_await api.getOwnerCalendarEvents(token, month, year);
}

// Thrown when a month's `events` is there but is not a list.
class MalformedList : public std::exception {
public:
    const char *what() const noexcept override { return "the calendar list's events are not a list"; }
};

} // namespace

VacationCalendarCache &VacationCalendarCache::instance()
{
    // Never destroyed: loads may still finish while the program ends.
    static VacationCalendarCache *cache = new VacationCalendarCache;
    return *cache;
}

QString VacationCalendarCache::isoDate(int year, int month, int day)
{
    // The padding makes text order equal date order, which holds() needs to compare windows as
    // strings; 2025, 3, 7 gives "2025-03-07". eventsForDate looks days up by this same form.
    return u"%1-%2-%3"_s.arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

VacationCalendarCache::Window VacationCalendarCache::windowAround(const QDate &date)
{
    const QDate month(date.year(), date.month(), 1);
    const QDate first = month.addMonths(-1);
    // Two months on, less one day, is the end of the next month whatever its length: 15 January
    // 2025 gives 2024-12-01 to 2025-02-28.
    const QDate last = month.addMonths(2).addDays(-1);
    return {isoDate(first.year(), first.month(), first.day()), isoDate(last.year(), last.month(), last.day())};
}

QString VacationCalendarCache::sessionKey(const QString &token)
{
    return QString::number(token.size()) + (token.size() <= 8 ? token : token.right(8));
}

bool VacationCalendarCache::holds(CalendarRole role, const QString &key, const Window &window) const
{
    // A load exactly 300 seconds old is already stale, and with no finished load nothing is fresh.
    const bool fresh = m_loadedAt && m_loadedAt->msecsTo(Clock::instance().now()) < kFreshMs;
    const bool sameKey = m_role == role && m_key == key;
    // After a load around March (02-01 to 04-30), a date in April needs 03-01 to 05-31 and so is
    // not covered.
    const bool covered = m_window && m_window->start <= window.start && m_window->end >= window.end;
    return fresh && sameKey && covered;
}

QCoro::Task<> VacationCalendarCache::ensureLoadedAround(QDate date, CalendarRole role, QString token)
{
    const QString key = sessionKey(token);
    const Window window = windowAround(date);
    // A caller that waited for someone else's load (another role, session
    // or window) goes on to its own; a few turns at most, should the cache
    // be emptied again and again meanwhile.
    for (int turn = 0; turn < 4; ++turn) {
        if (holds(role, key, window))
            co_return;
        // The copied pointer keeps the load's result readable after m_inFlight has been reset.
        if (const std::shared_ptr<Load> running = m_inFlight) {
            // The signal does not say which load ended, and after clear() two can be running, so
            // the load's own flag is checked again.
            while (!running->done)
                co_await nextSignal(this, &VacationCalendarCache::loadEnded);
            // Only callers with the same role and key share the failure; others go round and start
            // their own load.
            if (running->failure && running->role == role && running->key == key)
                std::rethrow_exception(running->failure);
            continue;
        }
        auto load = std::make_shared<Load>();
        // Stamped before the first suspension, so a later clear() is noticed.
        load->generation = m_generation;
        load->role = role;
        load->key = key;
        load->window = window;
        const bool sameKey = m_role == role && m_key == key;
        m_inFlight = load;
        try {
            co_await runLoad(load, date, token, sameKey);
        } catch (...) {
            // Kept instead of thrown at once, so that the waiters are released first and can read
            // the failure too.
            load->failure = std::current_exception();
        }
        // Both the flag and m_inFlight must be settled before the signal: a resumed waiter tests
        // the first and may then start its own load.
        load->done = true;
        // After clear() another caller's load may sit here, and it must stay.
        if (m_inFlight == load)
            m_inFlight.reset();
        Q_EMIT loadEnded();
        if (load->failure)
            std::rethrow_exception(load->failure);
        co_return;
    }
}

QCoro::Task<> VacationCalendarCache::runLoad(std::shared_ptr<Load> load, QDate date, QString token, bool sameKey)
{
    // Another role or session: nothing of the last one stays.
    if (!sameKey)
        m_days.clear();
    const QDate month(date.year(), date.month(), 1);
    for (int offset = -1; offset <= 1; ++offset) {
        const QDate first = month.addMonths(offset);
        const QList<CalendarEvent> items = co_await loadMonth(first.month(), first.year(), load->role, token);
        // Checked after each month, because clear() can run during the wait.
        if (load->generation != m_generation)
            co_return; // emptied meanwhile: this load belongs to an ended identity
        add(items);
    }
    // Recorded only once the third month is in, so a load that throws or is overtaken by clear()
    // never marks its own window as covered. Freshness counts from here, not from the start.
    m_loadedAt = Clock::instance().now();
    m_role = load->role;
    m_key = load->key;
    m_window = load->window;
}

QCoro::Task<QList<CalendarEvent>> VacationCalendarCache::loadMonth(int month, int year, CalendarRole role,
                                                                   QString token)
{
    QJsonObject reply;
    // Only the fetch is guarded; a malformed list is thrown further down and fails the whole load.
    try {
        const std::shared_ptr<ApiService> api = ApiService::shared();
        reply = co_await monthList(*api, role, token, month, year);
    } catch (...) {
        qCWarning(lcCalendars).noquote() << u"VacationCalendarCache: load failed: "_s
                + errorText(std::current_exception());
        co_return {};
    }
    const QJsonValue events = reply.value(u"events"_s);
    if (events.isUndefined() || events.isNull())
        co_return {};
    if (!events.isArray())
        throw MalformedList();
    QList<CalendarEvent> items;
    for (const QJsonValue &value : events.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject item = value.toObject();
        if (safeString(item.value(u"type"_s)).value_or(QString()) != u"vacation_calendar")
            continue;
        items.append(CalendarEvent::fromJson(item));
    }
    co_return items;
}

void VacationCalendarCache::add(const QList<CalendarEvent> &items)
{
    for (const CalendarEvent &item : items) {
        // Reloads for the same key keep the old days, so an item that comes again is recognised by
        // event id and title, and the copy already held stays.
        QList<CalendarEvent> &day = m_days[item.date];
        const bool known = std::any_of(day.cbegin(), day.cend(), [&item](const CalendarEvent &held) {
            return held.vacationEventId == item.vacationEventId && held.title == item.title;
        });
        if (!known)
            day.append(item);
    }
}

QList<CalendarEvent> VacationCalendarCache::eventsForDate(const QDate &date) const
{
    return m_days.value(isoDate(date.year(), date.month(), date.day()));
}

void VacationCalendarCache::clear()
{
    // A running load compares this number with its own stamp and returns before add().
    ++m_generation;
    m_days.clear();
    m_loadedAt.reset();
    m_role.reset();
    m_key.reset();
    m_window.reset();
    // A load still running belongs to the identity that ended; the next
    // caller starts its own instead of waiting for it.
    m_inFlight.reset();
}

} // namespace nuvela

#include "moc_vacation_calendar_cache.cpp"
