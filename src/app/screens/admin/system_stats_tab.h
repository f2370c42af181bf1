#pragma once

// "סטטיסטיקות" of the support administrator's home: the backend's
// system-wide counters in six cards, refreshed on demand.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace nuvela {

class AuthProvider;

namespace system_stats {

// A counter of a group: 0 unless the group is an object; a whole number as
// it is, another number truncated, a text of digits read, anything else 0.
qint64 intOf(const QJsonValue &group, const QString &key);
// The group's `by_role` entries sorted by role: label "  · role", the value's text.
QList<QPair<QString, QString>> roleRows(const QJsonValue &group);

} // namespace system_stats

class SystemStatsTab : public QWidget {
    Q_OBJECT
public:
    explicit SystemStatsTab(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    const std::optional<QJsonObject> &reply() const { return m_reply; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }

    QCoro::Task<> load();

Q_SIGNALS:
    void loadEnded();

private:
    AuthProvider *auth() const;
    void rebuild();

    QPointer<AuthProvider> m_auth;
    std::optional<QJsonObject> m_reply;
    bool m_loading = false;
    std::optional<QString> m_error;
    quint64 m_serial = 0;
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela
