#pragma once

// The support administrator's home, "אדמין מערכת": seven tabs (help
// requests, daycares with the way into one, the audit log, the application
// log, this device's errors, statistics and the user search), the sign-out
// in place of a back arrow, the device's error log and the organisation
// broadcast. Entering a daycare hands the window to the owner home (the
// role router follows the session's acting state).

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class SystemStatsTab;
class UserSearchTab;

namespace support_admin {

// The objects under `key` (each copied), anything else dropped; none when
// it is not a list.
QList<QJsonObject> listOf(const QJsonObject &reply, const QString &key);
// A field's text form; empty when missing or null.
QString fieldText(const QJsonObject &record, const QString &key);
// The daycare's id: an integer or a numeric text, 0 otherwise.
qint64 daycareId(const QJsonObject &daycare);
// The tile's title and subtitle of a daycare.
QString daycareTitle(const QJsonObject &daycare);
QString daycareSubtitle(const QJsonObject &daycare);
// The lines of an audit entry's card.
QString auditText(const QJsonObject &entry);
// An administrator's request card: its title, subtitle and expanded text.
QString requestTitle(const QJsonObject &request);
QString requestSubtitle(const QJsonObject &request);
QString requestDetails(const QJsonObject &request);

} // namespace support_admin

class SupportAdminHomeScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { requestsTab, daycaresTab, auditTab, serverLogsTab, deviceErrorsTab, statsTab, userSearchTab };

    explicit SupportAdminHomeScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *daycareSearchField() const { return m_daycareSearch; }
    const QList<QJsonObject> &requests() const { return m_requests; }
    const QList<QJsonObject> &daycares() const { return m_daycares; }
    const QList<QJsonObject> &auditEntries() const { return m_audit; }
    bool daycaresLoadedOnce() const { return m_daycaresLoadedOnce; }
    bool auditLoadedOnce() const { return m_auditLoadedOnce; }

    void showTab(int index);
    QCoro::Task<> loadRequests();
    QCoro::Task<> loadDaycares();
    QCoro::Task<> loadAudit();
    QCoro::Task<> changeStatus(qint64 requestId, QString status);
    // The confirmation, then the entry; `name` is the daycare's shown name.
    QCoro::Task<> promptAssumeDaycare(qint64 daycareId, QString name);
    QCoro::Task<> showOrgBroadcastDialog();

Q_SIGNALS:
    void requestsLoaded();
    void daycaresLoaded();
    void auditLoaded();
    void actionEnded();

private:
    AuthProvider *auth() const;
    void onTabChanged(int index);
    void rebuildRequests();
    void rebuildDaycares();
    void rebuildAudit();

    QPointer<AuthProvider> m_auth;
    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;

    QList<QJsonObject> m_requests;
    bool m_requestsLoading = true;
    std::optional<QString> m_requestsError;
    quint64 m_requestsSerial = 0;
    QVBoxLayout *m_requestsColumn = nullptr;

    QList<QJsonObject> m_daycares;
    bool m_daycaresLoading = false;
    bool m_daycaresLoadedOnce = false;
    std::optional<QString> m_daycaresError;
    quint64 m_daycaresSerial = 0;
    QLineEdit *m_daycareSearch = nullptr;
    QPushButton *m_daycareSearchButton = nullptr;
    QVBoxLayout *m_daycaresColumn = nullptr;

    QList<QJsonObject> m_audit;
    bool m_auditLoading = false;
    bool m_auditLoadedOnce = false;
    std::optional<QString> m_auditError;
    quint64 m_auditSerial = 0;
    QVBoxLayout *m_auditColumn = nullptr;
};

} // namespace nuvela
