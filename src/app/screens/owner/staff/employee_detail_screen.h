#pragma once

// The owner's read-only card of one staff member: the header with photo,
// role and status, the allergy notice, and the record in sections that
// open on a tap. Its bar edits the record (the staff member form), and its
// menu opens the documents and the work-log month, or deactivates the staff
// member (the card then closes with true).

#include "models/employee.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class NuvelaAppBar;
class OwnerProvider;

class EmployeeDetailScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeDetailScreen(qint64 employeeId, OwnerProvider *owner, QWidget *parent = nullptr);

    const std::optional<Employee> &employee() const { return m_employee; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isLoading() const { return m_loading; }
    // The photo the avatar shows: the cached list's when the record has none.
    QString avatarPhoto() const;

    QCoro::Task<> loadEmployee();
    // "documents", "attendance" or "deactivate".
    QCoro::Task<> handleMenuAction(QString action);
    QCoro::Task<> confirmDeactivate();
    QCoro::Task<> openEdit();

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *buildBody();

    qint64 m_id;
    QPointer<OwnerProvider> m_owner;
    std::optional<Employee> m_employee;
    std::optional<QString> m_fallbackPhoto;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_started = false;
    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_menu = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace nuvela
