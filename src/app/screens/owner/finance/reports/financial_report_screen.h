#pragma once

// "דוח כספי": the backend's financial report of one month: income, expenses
// and net profit with their change against the month before, the breakdown
// by category as a proportional bar with its legend, and the income and
// expense rows. From here the report is sent by mail and its export bundle
// asked for, each after the sensitive-action check. Opened from the owner's
// home without arguments; the month loads once shown and again on request.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;

class FinancialReportScreen : public QWidget {
    Q_OBJECT
public:
    // Asks for the app lock's proof before an action named by the text.
    using SensitiveCheck = std::function<QCoro::Task<bool>(QWidget *context, QString action)>;

    explicit FinancialReportScreen(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);
    ~FinancialReportScreen() override;

    // In place of the app lock's own check (tests).
    void setSensitiveCheck(SensitiveCheck check) { m_sensitiveCheck = std::move(check); }

    // Loads the selected month and the month before it.
    QCoro::Task<> load();
    // Moves the month and clears the report; loads nothing.
    void shiftMonth(int delta);
    // Asks the backend to mail the month's report.
    QCoro::Task<> exportByMail();
    // Asks the backend for the month's export bundle.
    QCoro::Task<> exportServerBundle();

    const QDate &period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QJsonObject> &report() const { return m_report; }
    const std::optional<QJsonObject> &previous() const { return m_previous; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *exportAction() const { return m_export; }
    QToolButton *refreshAction() const { return m_refresh; }
    // The page's button with this object name (null when absent).
    QPushButton *button(const QString &objectName) const;

    // The association's support mail the report goes to.
    static QString supportMail();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *periodCard(QWidget *parent);
    QWidget *reportPart(const QJsonObject &report, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    SensitiveCheck m_sensitiveCheck;
    QDate m_period;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_report;
    std::optional<QJsonObject> m_previous;
    quint64 m_loadSerial = 0;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
