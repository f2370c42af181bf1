#pragma once

// The per-day auto-save of the owner's timesheet editor. A day is stored by
// itself shortly after it changes: each change restarts that day's 800 ms
// wait ("ממתין…"), a status choice stores at once; while it is stored it
// reads "שומר…", then "נשמר" for 1600 ms, or "שגיאה" until the next change.
//
// Every save belongs to the staff member whose row it is, given when it is
// scheduled, never to whoever is chosen when the wait ends. Saves of one
// day go out one after another: a change made while the day is being
// stored waits for that request and then sends its own values, so an older
// value never lands last. When the editor closes, `finish()` sends the
// days still waiting at once; the object then lives on by itself until its
// requests have ended.

#include "services/work_hours/timesheet_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvela {

class ClockTimer;

class TimesheetAutoSave : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWait{800};
    static constexpr std::chrono::milliseconds kSavedShown{1600};

    // Stores one day's body row for the staff member; fails by throwing.
    // The function must not be a coroutine itself (its captures would end
    // before the request does): let it call one with its values.
    using Saver = std::function<QCoro::Task<>(qint64 employeeId, QJsonObject bodyRow)>;

    explicit TimesheetAutoSave(Saver saver, QObject *parent = nullptr);
    ~TimesheetAutoSave() override;

    // Schedules the save of `row` (its body row, see timesheet::rowForApi)
    // for `employeeId`: after the wait, or at once when `instant` (a waiting
    // save of the day is dropped then). A row without a date is not saved.
    void schedule(qint64 employeeId, const QJsonObject &row, bool instant = false);

    std::optional<timesheet::SaveState> state(qint64 employeeId, const QString &date) const;
    // How many days wait for their time, and how many are being stored.
    int waitingCount() const;
    int runningCount() const;

    // Sends every waiting day now, leaves its parent and deletes itself once
    // no request is running.
    void finish();

Q_SIGNALS:
    void stateChanged(qint64 employeeId, const QString &date);

private:
    struct Day {
        qint64 employeeId = 0;
        QString date;
        ClockTimer *wait = nullptr;
        ClockTimer *shown = nullptr;
        std::optional<QJsonObject> waiting; // the values the wait will send
        std::optional<QJsonObject> next; // values to send once the running request ends
        bool running = false;
        std::optional<timesheet::SaveState> state;
    };
    static QString keyOf(qint64 employeeId, const QString &date);
    Day &dayFor(qint64 employeeId, const QString &date);
    void setState(Day &day, std::optional<timesheet::SaveState> state);
    void send(const QString &key, QJsonObject body);
    QCoro::Task<> run(QString key, QJsonObject body);
    void deleteWhenIdle();

    Saver m_saver;
    QHash<QString, Day> m_days;
    bool m_finishing = false;
};

} // namespace nuvela
