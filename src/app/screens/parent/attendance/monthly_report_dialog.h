#pragma once

// The monthly report of one child: asks the backend whether the report is
// ready and, when it is, downloads the PDF and hands it to the print
// dialog. The choice is of the child only; the backend picks the month.

#include "models/child.h"
#include "widgets/frame/modal_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class ApiService;
class AuthProvider;
class ChildrenProvider;

class MonthlyReportDialog : public ModalCard {
    Q_OBJECT
public:
    MonthlyReportDialog(AuthProvider *auth, QList<Child> children, std::shared_ptr<ApiService> api,
                        QWidget *parent = nullptr);
    ~MonthlyReportDialog() override;

    std::optional<qint64> selectedChild() const { return m_selected; }
    void selectChild(qint64 childId);
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &reportAddress() const { return m_address; }
    const std::optional<QString> &message() const { return m_message; }

    // "בדוק" and "פתח דוח".
    QCoro::Task<> check();
    QCoro::Task<> openReport();

Q_SIGNALS:
    void checkEnded();
    void openEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    QList<Child> m_children;
    std::shared_ptr<ApiService> m_api;
    std::optional<qint64> m_selected;
    bool m_busy = false;
    std::optional<QString> m_address;
    std::optional<QString> m_message;

    QComboBox *m_childBox = nullptr;
    QStackedWidget *m_state = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_checkButton = nullptr;
};

// The drawer's "דוח חודשי": with no child the snack bar "אין ילדים רשומים",
// else the dialog over `context`; completes when the dialog has closed.
QCoro::Task<> showMonthlyReportDialog(QWidget *context, AuthProvider *auth, ChildrenProvider *children);

} // namespace nuvela
