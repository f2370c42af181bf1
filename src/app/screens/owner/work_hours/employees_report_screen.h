#pragma once

// The owner's staff reports in one scrolling screen: the monthly employees
// report (a card per staff member with hours, days off, pay and contact, and
// the way into that member's month of work hours), the server's export
// bundle, the exports for accountants' and payroll systems, and four
// managerial reports over a free date range with their CSV. Opened from the
// owner's home without arguments; the monthly report runs once shown.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

class EmployeesReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesReportScreen(AuthProvider *auth = nullptr, OwnerProvider *owner = nullptr,
                                   QWidget *parent = nullptr);
    ~EmployeesReportScreen() override;

    QCoro::Task<> runReport();
    void shiftMonth(int months);
    QCoro::Task<> exportByMail();
    QCoro::Task<> exportServerBundle();
    QCoro::Task<> exportAccountant(QString format);
    // Opens the month of work hours of the staff row.
    void openTimesheet(const QJsonObject &row);
    // The managerial reports: "lateness", "absences", "sick_days" or
    // "performance".
    QCoro::Task<> requestManagerialReport(QString type);
    QCoro::Task<> exportManagerialCsv();
    void setManagerialRange(std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<> pickManagerialDate(bool from);

    const QDate &period() const { return m_period; }
    bool isBusy() const { return m_busy; }
    const QList<QJsonObject> &staffRows() const { return m_rows; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QString> &managerialType() const { return m_managerialType; }
    const std::optional<QJsonObject> &managerialResult() const { return m_managerialResult; }
    const std::optional<QString> &managerialError() const { return m_managerialError; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QWidget *body() const { return m_body; }
    // The button of the page with this object name (null when absent).
    QPushButton *button(const QString &objectName) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *staffCard(const QJsonObject &row, QWidget *parent);
    QWidget *accountantCard(QWidget *parent);
    QWidget *managerialCard(QWidget *parent);
    QWidget *managerialResults(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::shared_ptr<ApiService> m_api;
    QDate m_period;
    bool m_busy = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
    QList<QJsonObject> m_rows;
    bool m_managerialBusy = false;
    std::optional<QString> m_managerialType;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    std::optional<QJsonObject> m_managerialResult;
    std::optional<QString> m_managerialError;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_export = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
