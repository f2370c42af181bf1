#pragma once

// The first page of the staff member's home: greeting, clock card, work
// hours, week strip, today's figures, quick actions, activity and leave.

#include "services/staff/employee_dashboard_figures.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class FirstScreenful;
class FlowLayout;
class PendingInvitationsBanner;
class TodayScheduleCard;
class EmployeeClockCard;
class EmployeeClockState;
class EmployeeWeekStrip;

class EmployeeDashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDashboardTab(QWidget *parent = nullptr);
    // With the session holder given (by default the root's). Made in a
    // window on screen, the sections below the first screenful come once
    // the page has been painted with the first data; `frameHeight`: what
    // the home's bars take of the window's height.
    EmployeeDashboardTab(AuthProvider *auth, QWidget *parent, int frameHeight = 0);
    ~EmployeeDashboardTab() override;

    EmployeeClockState *clockState() const { return m_clock; }
    EmployeeClockCard *clockCard() const { return m_clockCard; }
    EmployeeWeekStrip *weekStrip() const { return m_weekStrip; }
    QLabel *greetingLabel() const { return m_greeting; }
    const dashboard::ChildCounts &counts() const { return m_counts; }
    const QList<QJsonObject> &recentActivity() const { return m_activity; }
    bool leaveLoading() const { return m_leaveLoading; }
    const std::optional<QString> &leaveError() const { return m_leaveError; }
    const std::optional<QJsonObject> &leaveBalance() const { return m_leaveBalance; }
    // The quick-action chips, in their order.
    QList<QAbstractButton *> actionChips() const;
    // The loads of the dashboard's start (its data, the leave balance, the
    // work-hours frame, the invitations and today's schedule) have all ended.
    bool startLoadsDone() const { return m_startLoadsDone; }
    // The sections below the first screenful wait for releaseRows()
    // instead of the end of the start's loads: a home whose first data
    // frame shows more than this page holds them until that frame.
    void holdRows() { m_rowsHeld = true; }
    // Makes the sections that wait, now.
    void releaseRows();

    // Pull to refresh: the data, the leave balance and the frame, one after
    // the other.
    QCoro::Task<> refresh();
    QCoro::Task<> loadDashboardData();
    QCoro::Task<> loadLeaveBalance();
    QCoro::Task<> loadWorkHourFrame();
    // The clock card's two actions.
    QCoro::Task<> handleClockIn();
    QCoro::Task<> handleClockOut();

Q_SIGNALS:
    // Asks the home to show one of its tab pages (0 dashboard, 1 attendance,
    // 2 children, 3 profile).
    void openTabRequested(int index);
    // The loads of the start have all ended, whatever their outcome.
    void startLoadsEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildFigures(QWidget *page);
    QWidget *buildLeaveTitle(QWidget *page);
    QWidget *buildLeave(QWidget *page);
    // The start's own loads (the data, the leave balance, the frame).
    void startLoads();
    void start();
    void endStartLoad();
    AuthProvider *auth() const;
    std::optional<QString> token() const;
    void renderHeader();
    void renderChips();
    void renderClock();
    void makeAutoClockOutBanner();
    void renderCounts();
    void renderActivity();
    void renderLeave();
    void showSendMessage();
    void showLeaveSourceInfo();

    QPointer<AuthProvider> m_auth;
    int m_frameHeight = 0;
    FirstScreenful *m_rows = nullptr;
    bool m_rowsHeld = false;
    bool m_started = false;
    bool m_loadsStarted = false;
    int m_startLoads = 0;
    bool m_startLoadsDone = false;
    EmployeeClockState *m_clock = nullptr;
    dashboard::ChildCounts m_counts;
    QList<QJsonObject> m_activity;
    bool m_leaveLoading = true;
    std::optional<QString> m_leaveError;
    std::optional<QJsonObject> m_leaveBalance;

    QLabel *m_greeting = nullptr;
    QLabel *m_daycareName = nullptr;
    EmployeeClockCard *m_clockCard = nullptr;
    QWidget *m_autoClockOutBanner = nullptr;
    QLabel *m_plannedEndLine = nullptr;
    QLabel *m_frameLine = nullptr;
    EmployeeWeekStrip *m_weekStrip = nullptr;
    QLabel *m_countLabels[3] = {nullptr, nullptr, nullptr};
    FlowLayout *m_chips = nullptr;
    std::optional<bool> m_chipsWithMessage;
    PendingInvitationsBanner *m_invitations = nullptr;
    TodayScheduleCard *m_schedule = nullptr;
    QLabel *m_weekday = nullptr;
    QLabel *m_date = nullptr;
    QVBoxLayout *m_activityBox = nullptr;
    QStackedWidget *m_leaveStack = nullptr;
    QLabel *m_leaveErrorLabel = nullptr;
    QHBoxLayout *m_leaveRow = nullptr;
};

} // namespace nuvela
