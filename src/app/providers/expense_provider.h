#pragma once

// The quick expenses of the month on show, with the daycare's wallets and
// expense categories and the month's totals, shared by the expense screens.

#include "models/expense.h"
#include "models/expense_category.h"
#include "models/wallet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class ExpenseProvider : public QObject {
    Q_OBJECT
public:
    explicit ExpenseProvider(QObject *parent = nullptr);
    ~ExpenseProvider() override;

    // The expenses of the last load, in the backend's order.
    const QList<Expense> &expenses() const { return m_expenses; }
    const QList<Wallet> &wallets() const { return m_wallets; }
    // The loaded categories, or the built-in ones while none are loaded.
    QList<ExpenseCategory> categories() const;
    // An expense load, an add or a receipt reading is under way.
    bool isLoading() const { return m_isLoading; }
    // The failure text of the last operation that failed.
    const std::optional<QString> &message() const { return m_message; }
    // Totals of the expenses held: those that are not credits, and credits.
    double totalExpenses() const { return m_totalExpenses; }
    double totalCredits() const { return m_totalCredits; }
    // The backend's total of pending expenses for the month of the last
    // stats load (kept apart from the list totals); none before one.
    std::optional<double> pendingTotal() const { return m_pendingTotal; }
    // The month the last expense load asked for (none: every month).
    std::optional<QDate> shownMonth() const { return m_shownMonth; }

    // "YYYY-MM".
    static QString monthText(const QDate &month);

    // None of these fails; a failure becomes message() (or a diagnostic
    // line for the stats, wallets and categories).
    QCoro::Task<> loadExpenses(QString token, std::optional<QDate> month = std::nullopt);
    QCoro::Task<> loadStats(QString token, QDate month);
    QCoro::Task<> loadWallets(QString token);
    QCoro::Task<> loadCategories(QString token);

    // Adds, updates or approves one expense: true when the backend agreed.
    // After an add or an update the month on show is reloaded.
    QCoro::Task<bool> addExpense(QString token, Expense expense,
                                 std::optional<QString> receiptImagePath = std::nullopt);
    QCoro::Task<bool> updateExpense(QString token, qint64 expenseId, QJsonObject changes);
    QCoro::Task<bool> deleteExpense(QString token, qint64 expenseId);
    QCoro::Task<bool> approveExpense(QString token, qint64 expenseId);
    QCoro::Task<bool> syncExpense(QString token, qint64 expenseId);
    // Synchronises every approved expense to the cash flow and reloads the
    // month on show; gives `synced` and `failed`. When the batch did not go
    // through (refused, failed, or its counts unreadable) both are 0 and the
    // map also holds kSyncFailedKey.
    static inline const QString kSyncFailedKey = QStringLiteral("error");
    QCoro::Task<QHash<QString, int>> syncAllExpenses(QString token);
    // What the backend read from a receipt photo (`ocr_data`), or none.
    QCoro::Task<std::optional<QJsonObject>> uploadReceiptOCR(QString token, QString imagePath,
                                                             std::optional<qint64> categoryId = std::nullopt);

    // Empties the expenses, wallets, totals and message and notifies; the
    // categories and the busy flag stay.
    void clear();
    // At a change of the signed-in identity: clear(), and replies of calls
    // started before are dropped (so the busy flag goes down too).
    void resetForRoleSwap();

Q_SIGNALS:
    void changed();

private:
    void updateStats();
    void setCommunicationFailure(const std::exception_ptr &failure);
    // Runs `apply` on the reply when the backend agreed; a failure (also
    // one thrown by `apply`) becomes message(). Notifies only through apply.
    QCoro::Task<bool> applyWhenAgreed(QCoro::Task<QJsonObject> call, std::function<void(const QJsonObject &)> apply);
    // Replaces the first expense with this id, when there is one, and notifies.
    void replaceExpense(qint64 expenseId, const std::function<Expense(const Expense &)> &change);

    std::unique_ptr<ApiService> m_api;
    QList<Expense> m_expenses;
    QList<Wallet> m_wallets;
    QList<ExpenseCategory> m_loadedCategories;
    bool m_isLoading = false;
    std::optional<QString> m_message;
    double m_totalExpenses = 0.0;
    double m_totalCredits = 0.0;
    std::optional<double> m_pendingTotal;
    std::optional<QDate> m_shownMonth;
    quint64 m_generation = 0;
    quint64 m_expenseLoad = 0;
};

} // namespace nuvela
