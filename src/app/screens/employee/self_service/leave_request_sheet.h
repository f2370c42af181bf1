#pragma once

// "בקשת חופשה": the staff member asks the management for days off with a
// leave category, a first and a last day and, where needed, a reason. The
// sheet closes once the backend took the request; a refusal keeps
// everything entered.

#include "services/staff/staff_hours_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class AuthProvider;
class CustomButton;
class FlowLayout;

class LeaveRequestSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit LeaveRequestSheet(AuthProvider *auth, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AuthProvider *auth);

    QString categoryKey() const { return m_category; }
    void setCategory(const QString &key);
    std::optional<QDate> firstDay() const { return m_first; }
    std::optional<QDate> lastDay() const { return m_last; }
    // A day picked in the matching picker.
    void setFirstDay(const QDate &day);
    void setLastDay(const QDate &day);
    bool isSubmitting() const { return m_submitting; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QLabel *reasonHeading() const { return m_reasonHeading; }
    QPushButton *firstDayBox() const { return m_firstBox; }
    QPushButton *lastDayBox() const { return m_lastBox; }
    CustomButton *sendButton() const { return m_send; }

    QCoro::Task<> selectFirstDay();
    QCoro::Task<> selectLastDay();
    QCoro::Task<> submit();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    QString m_category = QStringLiteral("family_event");
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
    bool m_submitting = false;
    FlowLayout *m_chips = nullptr;
    QPushButton *m_firstBox = nullptr;
    QPushButton *m_lastBox = nullptr;
    QLabel *m_reasonHeading = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    CustomButton *m_send = nullptr;
};

} // namespace nuvela
