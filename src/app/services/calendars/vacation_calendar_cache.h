#pragma once

// The vacation-calendar days of the daycare, for the banners that warn on
// a closure day or a marked day. One cache for the whole run: it loads the
// month before, the month of and the month after a date from the role's
// calendar list (the items of type "vacation_calendar" only), keeps them by
// day, and lets every banner on screen share one load. A load stays fresh
// for 300 seconds for the same role and session.
//
// The session is told apart by a key made from the token (its length and
// its last eight characters); the key lives in memory only and is never
// written to a log. Sign-out and every change of identity empty the cache
// (clear()), and a load still running then adds nothing.

#include "models/calendar_event.h"
#include "utils/calendar_types.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace nuvela {

class VacationCalendarCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFreshMs = 300'000;

    struct Window {
        QString start; // "YYYY-MM-DD", the first day of the month before
        QString end; // the last day of the month after
        bool operator==(const Window &) const = default;
    };

    // Made empty on first use; lives for the whole run.
    static VacationCalendarCache &instance();

    // Completes once the cache holds the three months around `date` for
    // the role and the token, or once the load already running (for any
    // date, role or token) has ended and, when that one was another's, the
    // caller's own load after it. Raises when its load fails as a whole (a
    // month's list that is not a list); a month that cannot be fetched adds
    // nothing and does not fail the load.
    QCoro::Task<> ensureLoadedAround(QDate date, CalendarRole role, QString token);
    // The items of that day as loaded, in the order they came; none for an unknown day.
    QList<CalendarEvent> eventsForDate(const QDate &date) const;
    // Forgets every day and what the last load covered.
    void clear();

    // What the last finished load recorded (tests).
    std::optional<Window> recordedWindow() const { return m_window; }
    bool isLoading() const { return m_inFlight != nullptr; }

    static Window windowAround(const QDate &date);
    // "YYYY-MM-DD": the year to four digits, the month and day to two.
    static QString isoDate(int year, int month, int day);
    static QString sessionKey(const QString &token);

Q_SIGNALS:
    // A load finished (successfully or not).
    void loadEnded();

private:
    struct Load {
        quint64 generation = 0;
        CalendarRole role = CalendarRole::owner;
        QString key;
        Window window;
        bool done = false;
        std::exception_ptr failure;
    };

    VacationCalendarCache() = default;
    bool holds(CalendarRole role, const QString &key, const Window &window) const;
    QCoro::Task<> runLoad(std::shared_ptr<Load> load, QDate date, QString token, bool sameKey);
    QCoro::Task<QList<CalendarEvent>> loadMonth(int month, int year, CalendarRole role, QString token);
    void add(const QList<CalendarEvent> &items);

    QHash<QString, QList<CalendarEvent>> m_days;
    std::optional<QDateTime> m_loadedAt;
    std::optional<CalendarRole> m_role;
    std::optional<QString> m_key;
    std::optional<Window> m_window;
    std::shared_ptr<Load> m_inFlight;
    quint64 m_generation = 0;
};

} // namespace nuvela
