#pragma once

// "תובנות וגרפים": five charts the backend computes for a chosen period —
// today's attendance by status, the attendance trend, attendance by class,
// staff punctuality and revenue. Only the reply of the latest load is shown.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class InsightsScreen : public QWidget {
    Q_OBJECT
public:
    // Without a holder the window's is used.
    explicit InsightsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QJsonObject &data() const { return m_data; }
    const QString &period() const { return m_period; }
    QToolButton *periodButton() const { return m_periodButton; }
    QMenu *periodMenu() const { return m_periodMenu; }

    // Sets the period and loads it at once.
    void choosePeriod(const QString &key);
    QCoro::Task<> loadInsights();

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> token() const;
    void rebuild();
    QWidget *buildPeriodLabel(QWidget *parent);
    QWidget *buildAttendancePieChart(QWidget *parent);
    QWidget *buildMonthlyTrendChart(QWidget *parent);
    QWidget *buildClassComparisonChart(QWidget *parent);
    QWidget *buildEmployeePunctualityChart(QWidget *parent);
    QWidget *buildRevenueChart(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QJsonObject m_data;
    QString m_period = QStringLiteral("month");
    quint64 m_serial = 0;

    QToolButton *m_periodButton = nullptr;
    QMenu *m_periodMenu = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
