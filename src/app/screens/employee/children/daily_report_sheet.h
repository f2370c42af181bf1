#pragma once

// "הסיכום היומי שלי": the staff member's own day, read only: the entries
// and exits with the first entry and the last exit, the hours, and links
// to the work journal and the sent messages with the day's counts. The
// day moves a day at a time or through the date picker.

#include "services/staff/staff_self_service_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class DailyReportSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit DailyReportSheet(AuthProvider *auth, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    QDate selectedDay() const { return m_day; }
    bool isLoading() const { return m_loading; }
    const staff_self_service::DaySummary &summary() const { return m_summary; }
    int journalCount() const { return m_journalCount; }
    int messagesCount() const { return m_messagesCount; }

    void moveDay(int days);
    QCoro::Task<> pickDay();
    QCoro::Task<> loadReport();

private:
    void render();
    void closeThenOpen(const QString &screenId);

    QPointer<AuthProvider> m_auth;
    QDate m_day;
    QJsonObject m_report;
    staff_self_service::DaySummary m_summary;
    bool m_loading = true;
    int m_journalCount = 0;
    int m_messagesCount = 0;
    int m_loadGeneration = 0;
    QLabel *m_dayBox = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace nuvela
