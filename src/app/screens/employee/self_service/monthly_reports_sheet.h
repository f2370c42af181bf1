#pragma once

// "דוח חודשי": the monthly attendance report the daycare prepared for the
// staff member, with its status, the reporting issues found, three figures
// and one row per day. While the report is pending the staff member
// approves it or disputes it with a written reason. Approval and dispute
// are offered only for a report loaded for the month in the title.

#include "services/staff/staff_hours_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;

class MonthlyReportsSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit MonthlyReportsSheet(AuthProvider *auth, std::optional<QDate> today = std::nullopt,
                                 QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    staff_hours::Period period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<staff_hours::HeldReport> &heldReport() const { return m_held; }
    QLabel *monthTitle() const { return m_title; }
    // Null while not offered.
    CustomButton *approveButton() const { return m_approve; }
    CustomButton *disputeButton() const { return m_dispute; }

    void previousMonth();
    void nextMonth();
    QCoro::Task<> load();
    QCoro::Task<> approve();
    // Asks for the reason ("ערעור על דוח") and sends it.
    QCoro::Task<> showDisputeDialog();
    QCoro::Task<> dispute(QString reason);

private:
    void stepTo(const staff_hours::Period &period);
    void render();

    QPointer<AuthProvider> m_auth;
    staff_hours::Period m_period;
    std::optional<staff_hours::HeldReport> m_held;
    bool m_loading = true;
    bool m_submitting = false;
    quint64 m_serial = 0;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_actions = nullptr;
    CustomButton *m_approve = nullptr;
    CustomButton *m_dispute = nullptr;
};

} // namespace nuvela
