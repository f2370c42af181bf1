#pragma once

// "היסטוריית נוכחות": the staff member's own attendance of one month, four
// figures of the month and one row per attendance record with its times
// and hours. Two arrows step between months; it only reads.

#include "services/staff/staff_hours_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class AttendanceHistorySheet : public BottomSheet {
    Q_OBJECT
public:
    // `today` is the month shown first (the current one by default).
    explicit AttendanceHistorySheet(AuthProvider *auth, std::optional<QDate> today = std::nullopt,
                                    QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    staff_hours::Period period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    const std::optional<QJsonObject> &history() const { return m_history; }
    QLabel *monthTitle() const { return m_title; }

    void previousMonth();
    void nextMonth();
    QCoro::Task<> load();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    staff_hours::Period m_period;
    std::optional<QJsonObject> m_history;
    bool m_loading = true;
    quint64 m_serial = 0;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_body = nullptr;
};

} // namespace nuvela
