#pragma once

// The owner's monthly work hours of one staff member: find the staff
// member, choose the month and year, and the screen shows the month's
// approval record (status, counters, terms, hours, signatures) with the
// actions its status allows: a draft, sending for the staff member's
// signature, the manager's signature and sending to the accountant. The
// month tools below the pickers are collapsible cards; the day-by-day
// timesheet is WorkHoursTimesheetCard.
//
// Opened from the owner's drawer without arguments (the previous month, no
// staff member), or with a staff member, a year and a month. The record
// loads on "רענון נתוני אישור" and on every change of staff member, month
// or year, never at start; a reply for an earlier choice is dropped.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class ExpansionCard;
class MonthYearPicker;
class NuvelaAppBar;
class OwnerProvider;
class WorkHoursAnomaliesCard;
class WorkHoursBoardCard;
class WorkHoursExportsCard;
class WorkHoursTimesheetCard;
class WorkHoursVarianceCard;

class WorkHoursApprovalScreen : public QWidget {
    Q_OBJECT
public:
    struct Arguments {
        std::optional<qint64> employeeId;
        std::optional<int> year;
        std::optional<int> month;
    };
    // The route's arguments: a map with "employee_id", "year" and "month",
    // each taken when it is a whole number.
    static Arguments argumentsFrom(const QVariant &arguments);

    // Without holders the screen uses those of the app's scope.
    explicit WorkHoursApprovalScreen(Arguments arguments = {}, AuthProvider *auth = nullptr,
                                     OwnerProvider *owner = nullptr, QWidget *parent = nullptr);
    ~WorkHoursApprovalScreen() override;

    QCoro::Task<> loadApproval();
    // The pickers' choices (as a tap on them).
    void chooseEmployee(qint64 employeeId);
    void chooseMonth(int month);
    void chooseYear(int year);

    // The actions of the record's area.
    QCoro::Task<> saveDraft();
    QCoro::Task<> showChannelDialog();
    QCoro::Task<> sendForApproval(QStringList channels, QString email, QString phone);
    QCoro::Task<> managerSign();
    QCoro::Task<> sendToAccountant();

    std::optional<qint64> selectedEmployeeId() const { return m_selectedEmployeeId; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    bool isLoading() const { return m_loading; }
    const std::optional<QJsonObject> &approvalData() const { return m_approvalData; }
    bool managerConfirmed() const { return m_managerConfirmed; }

    // For the month tools: the session token, the screen's own client, and
    // the busy flag of the batch actions (the record area shows progress).
    std::optional<QString> sessionToken() const { return token(); }
    std::shared_ptr<ApiService> api() const { return m_api; }
    void setBusy(bool busy);

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *refreshButton() const { return m_refresh; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *staffBox() const { return m_staff; }
    MonthYearPicker *periodPicker() const { return m_period; }
    WorkHoursTimesheetCard *timesheetCard() const { return m_timesheet; }
    WorkHoursBoardCard *boardCard() const { return m_board; }
    WorkHoursVarianceCard *varianceCard() const { return m_variance; }
    WorkHoursAnomaliesCard *anomaliesCard() const { return m_anomalies; }
    WorkHoursExportsCard *exportsCard() const { return m_exports; }
    QWidget *body() const { return m_body; }
    QWidget *recordArea() const { return m_record; }
    // The record area's button with this text (null when not offered).
    QPushButton *actionButton(const QString &text) const;
    QCheckBox *confirmBox() const;

Q_SIGNALS:
    // The busy flag or the selected staff member changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Choice {
        qint64 employeeId = 0;
        int year = 0;
        int month = 0;
        bool operator==(const Choice &) const = default;
    };
    std::optional<QString> token() const;
    std::optional<Choice> choice() const;
    void fillStaffBox();
    void renderRecord();
    void renderActions(QVBoxLayout *area);
    void resetPeriodTools();
    // Turns the busy flag on for an action; false when it cannot run.
    bool beginAction();
    void failAction(const QString &prefix, const std::exception_ptr &error);
    // One action's request for the current choice, with the busy flag on:
    // its reply, or none when it could not start, failed (told after
    // `failurePrefix`) or the screen closed meanwhile.
    using ActionCall = std::function<QCoro::Task<QJsonObject>(ApiService &, const QString &, const Choice &)>;
    // The call is the caller's own (it outlives the request).
    QCoro::Task<std::optional<QJsonObject>> runAction(QString failurePrefix, const ActionCall &call);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::shared_ptr<ApiService> m_api;
    std::optional<qint64> m_selectedEmployeeId;
    int m_year = 0;
    int m_month = 0;
    bool m_loading = false;
    std::optional<QJsonObject> m_approvalData;
    bool m_managerConfirmed = false;
    QString m_employeeSearch;
    quint64 m_approvalSerial = 0;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_body = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_staff = nullptr;
    MonthYearPicker *m_period = nullptr;
    WorkHoursTimesheetCard *m_timesheet = nullptr;
    WorkHoursBoardCard *m_board = nullptr;
    WorkHoursVarianceCard *m_variance = nullptr;
    WorkHoursAnomaliesCard *m_anomalies = nullptr;
    WorkHoursExportsCard *m_exports = nullptr;
    QWidget *m_record = nullptr;
};

} // namespace nuvela
