#pragma once

// Attendance marks of the kiosk and the QR screens, and today's attendance
// of the children.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class AttendanceProvider : public QObject {
    Q_OBJECT
public:
    explicit AttendanceProvider(QObject *parent = nullptr);
    ~AttendanceProvider() override;

    // The failure text of the last load or plain mark.
    const std::optional<QString> &error() const { return m_error; }
    // Today's status of each child, as the backend last reported it.
    const QHash<qint64, QString> &todayStatuses() const { return m_todayStatuses; }

    // Reloads today's statuses; a failure becomes error() and keeps the
    // statuses held. Never fails.
    QCoro::Task<> loadTodayAttendance(QString token);

    // Marks an arrival ("check_in"). True only when the backend saved it;
    // false, with error() set and one notification, when it did not (also
    // offline: the desktop keeps no offline marks, and a person id of 0 or
    // less is never sent).
    QCoro::Task<bool> markAttendance(QString token, qint64 personId, QString personType);

    // A mark from a scanned daycare QR code. Gives the backend's reply; a
    // refusal by the backend (a NuvelaApiException with an HTTP status)
    // reaches the caller unchanged. When the mark could not be sent it is
    // handed to the offline queue: the answer says `queued` when the queue
    // kept it, and otherwise `success` false with a "not saved" message
    // (offline) or the original failure (the call failed). Never notifies.
    QCoro::Task<QJsonObject> qrMarkAttendanceWithOfflineFallback(QString token, qint64 daycareId, QString direction,
                                                                 QString signature,
                                                                 std::optional<qint64> personId = std::nullopt,
                                                                 std::optional<QString> personType = std::nullopt);

    // Clears the statuses and the error and notifies; replies of loads and
    // marks started before are dropped.
    void resetForRoleSwap();

    // Replaces the connectivity check (tests); an empty function restores
    // the platform's.
    void setOnlineCheck(std::function<bool()> check);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> ensureQueueReady(QString token);
    bool isOnline() const;

    std::unique_ptr<ApiService> m_api;
    std::optional<QString> m_error;
    QHash<qint64, QString> m_todayStatuses;
    bool m_queueReady = false;
    std::optional<QString> m_queueToken;
    std::function<bool()> m_onlineCheck;
    quint64 m_generation = 0;
};

} // namespace nuvela
