#pragma once

// "פרטי הוצאה": one quick expense as it was handed over, with what its
// status allows: edit, approve and delete while pending, sync to the cash
// flow once approved. Shows the amount and status, the receipt (tapped: a
// zoomable full page), the details, the sync record and the notes; closes
// itself after an action succeeds.

#include "models/expense.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

class QToolButton;

namespace nuvela {

class ExpenseDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseDetailScreen(Expense expense, QWidget *parent = nullptr);

    const Expense &expense() const { return m_expense; }
    // The menu's actions for the status ("approve", "delete", "sync").
    QStringList menuActions() const;
    QToolButton *editButton() const { return m_edit; }
    QToolButton *menuButton() const { return m_menu; }

    QCoro::Task<> handleMenuAction(QString action);
    QCoro::Task<> editExpense();
    QCoro::Task<> viewReceiptFullScreen();
    // Opens the receipt outside the program when its address is one the
    // program may open; nothing otherwise.
    void openReceiptInBrowser();

private:
    QWidget *header(QWidget *parent);
    QWidget *receiptCard(QWidget *parent);
    QWidget *detailsCard(QWidget *parent);
    QWidget *syncCard(QWidget *parent);
    QWidget *notesCard(QWidget *parent);

    Expense m_expense;
    QToolButton *m_edit = nullptr;
    QToolButton *m_menu = nullptr;
};

} // namespace nuvela
