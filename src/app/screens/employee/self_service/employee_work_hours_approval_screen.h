#pragma once

// "דוח שעות לאישור": the staff member reads the monthly hours report the
// management prepared (status, totals, counters, terms, the day-by-day
// hours) for a chosen month and, while it waits for them, ticks that it is
// correct and signs it. A reply for a month or year no longer chosen is
// dropped, so a signature always goes with the report shown.

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class MonthYearPicker;
class NuvelaAppBar;

class EmployeeWorkHoursApprovalScreen : public QWidget {
    Q_OBJECT
public:
    // Both of `year` and `month`, or the month before today's.
    EmployeeWorkHoursApprovalScreen(std::optional<int> year, std::optional<int> month, AuthProvider *auth = nullptr,
                                    QWidget *parent = nullptr);
    ~EmployeeWorkHoursApprovalScreen() override;

    // The link's arguments: "year" and "month" when they are whole numbers.
    static EmployeeWorkHoursApprovalScreen *fromArguments(const QVariantMap &arguments);

    int year() const { return m_year; }
    int month() const { return m_month; }
    bool isBusy() const { return m_busy; }
    bool isConfirmed() const { return m_confirmed; }
    const std::optional<QJsonObject> &reply() const { return m_reply; }
    MonthYearPicker *periodPicker() const { return m_period; }
    QToolButton *refreshButton() const { return m_refresh; }
    QWidget *recordArea() const { return m_record; }
    // Null unless the report waits for the staff member's signature.
    QCheckBox *confirmBox() const { return m_confirmBox; }
    QPushButton *signButton() const { return m_sign; }

    void chooseMonth(int month);
    void chooseYear(int year);
    QCoro::Task<> loadApproval();
    QCoro::Task<> signHours();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    std::optional<QString> token() const;

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    int m_year = 0;
    int m_month = 0;
    bool m_busy = false;
    bool m_confirmed = false;
    bool m_started = false;
    quint64 m_serial = 0;
    std::optional<QJsonObject> m_reply;
    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    MonthYearPicker *m_period = nullptr;
    QWidget *m_record = nullptr;
    QPointer<QCheckBox> m_confirmBox;
    QPointer<QPushButton> m_sign;
};

} // namespace nuvela
