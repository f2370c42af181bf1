#pragma once

// "דוח לרואה חשבון": the month's staff hours for the accountant, in one of
// three report types: the totals and one row per staff member, and the
// buttons that export the report in the formats of accounting and payroll
// programs. Opened from the owner's home and the work-hours approval
// screen without arguments; the current month loads once shown, and again
// on every change of month, year or type.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class MonthYearPicker;
class NuvelaAppBar;

class AccountantReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountantReportScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~AccountantReportScreen() override;

    QCoro::Task<> loadReport();
    // Export in the format `key`; the address the reply gives opens in the
    // browser when it is a secure one.
    QCoro::Task<> exportAs(QString key);
    void setMonth(int month);
    void setYear(int year);
    void setReportType(const QString &type);

    int month() const { return m_month; }
    int year() const { return m_year; }
    const QString &reportType() const { return m_type; }
    bool isLoading() const { return m_loading; }
    const std::optional<QJsonObject> &report() const { return m_report; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *refreshAction() const { return m_refresh; }
    MonthYearPicker *periodPicker() const { return m_picker; }
    // The export buttons in order, each with its format in "formatKey".
    QList<QPushButton *> exportButtons() const;
    // Null while no report is shown.
    QTableWidget *staffTable() const;
    QWidget *body() const { return m_body; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderReport();

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    int m_month = 1;
    int m_year = 2000;
    QString m_type = QStringLiteral("summary");
    std::optional<QJsonObject> m_report;
    bool m_loading = false;
    quint64 m_loadSerial = 0;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    MonthYearPicker *m_picker = nullptr;
    QList<QPushButton *> m_typeButtons;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_exports = nullptr;
    QVBoxLayout *m_reportArea = nullptr;
};

} // namespace nuvela
