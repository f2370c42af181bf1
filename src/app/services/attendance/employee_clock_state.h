#pragma once

// The clock state behind the staff dashboard's clock card: whether the staff
// member is at work today and since when, the running clock action, the
// understaffing acknowledgement, the work-hours frame with its weekly
// schedule and this month's attendance days. It is persisted per user and
// day in the preferences store and brought into line with the backend's
// attendance history.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace nuvela {

class EmployeeClockState : public QObject {
    Q_OBJECT
public:
    explicit EmployeeClockState(QObject *parent = nullptr);

    // "nuvela_emp_clock_<user id or 0>_<yyyy-MM-dd>".
    static QString cacheKey(std::optional<qint64> userId, const QDate &day);
    // "1|07:42" / "0|".
    static QString cacheValue(bool atWork, const std::optional<QString> &time);
    struct CacheEntry {
        bool atWork = false;
        std::optional<QString> time;
    };
    // None for an empty text.
    static std::optional<CacheEntry> parseCacheValue(const QString &value);
    // The trimmed text's first five characters ("07:42:10" → "07:42").
    static QString formatShortTime(const QString &text);

    bool atWork() const { return m_atWork; }
    const std::optional<QString> &clockInTime() const { return m_clockInTime; }
    // Today's finished day: the arrival and the departure ("HH:mm" each,
    // either may be empty when unknown), once the staff member has clocked
    // out today; none while at work or before any record of today.
    struct FinishedDay {
        QString checkIn;
        QString checkOut;
    };
    const std::optional<FinishedDay> &finishedToday() const { return m_finishedToday; }
    bool clockActionRunning() const { return m_actionRunning; }
    bool clockingIn() const { return m_clockingIn; }
    bool clockingOut() const { return m_clockingOut; }
    bool understaffingAcknowledged() const { return m_understaffingAcknowledged; }
    const QString &frameStart() const { return m_frameStart; }
    const QString &frameEnd() const { return m_frameEnd; }
    const QString &plannedEnd() const { return m_plannedEnd; }
    const QList<QJsonObject> &weeklySchedule() const { return m_weekly; }
    const QMap<QString, QJsonObject> &historyDays() const { return m_historyDays; }

    // Today's stored entry of the user, when there is one.
    void hydrateFromCache(std::optional<qint64> userId);
    // Writes today's entry of the user from the current fields.
    void persist(std::optional<qint64> userId) const;

    // A clock action begins / ends. Each counts as a clock action for the
    // history replies (see applyHistory).
    void beginClockIn();
    void beginClockOut();
    void endClockAction();
    // The clock-in was recorded at `time` ("HH:mm").
    void setClockedIn(const QString &time);
    // The clock-out was recorded at `time` ("HH:mm").
    void setClockedOut(const QString &time);
    // The understaffing warning was shown: the next clock-out confirms it.
    void acknowledgeUnderstaffing();

    // The serial of the latest clock action (its start and its end both
    // count); a history request remembers it when it is sent.
    quint64 clockActionSerial() const { return m_actionSerial; }
    // Applies an attendance-history reply of the month. Nothing changes
    // unless `success` is exactly true. The history days are replaced; the
    // clock fields follow today's row only when no clock action started or
    // ended since the request was sent (`serialAtRequest`), so a reply that
    // was overtaken by a clock-in or clock-out does not undo it. Returns
    // whether today's row set the clock fields (the caller persists then).
    bool applyHistory(const QJsonObject &reply, const QDate &today, quint64 serialAtRequest);

    // The work-hours frame as the backend client answers it.
    void applyFrame(const QJsonObject &frame);
    // The fallback after a failed frame load.
    void applyFrameFailure();

Q_SIGNALS:
    void changed();

private:
    bool m_atWork = false;
    std::optional<QString> m_clockInTime;
    std::optional<FinishedDay> m_finishedToday;
    bool m_actionRunning = false;
    bool m_clockingIn = false;
    bool m_clockingOut = false;
    bool m_understaffingAcknowledged = false;
    QString m_frameStart;
    QString m_frameEnd;
    QString m_plannedEnd;
    QList<QJsonObject> m_weekly;
    QMap<QString, QJsonObject> m_historyDays;
    quint64 m_actionSerial = 0;
};

} // namespace nuvela
