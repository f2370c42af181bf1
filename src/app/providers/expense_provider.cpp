/*
 * Keeps the quick expenses on show in memory, with wallets, categories and totals, and carries
 * changes to the backend. A load or change sends its request through m_api, waits, then stores
 * what an accepted reply holds and emits changed(). The provider may be destroyed or the identity
 * changed during a wait, so the coroutines note a QPointer and m_generation at their start and
 * give up when either no longer holds; resetForRoleSwap raises that counter. Adding, updating and
 * the batch sync end in a reload of m_shownMonth, while deleting, approving or syncing one expense
 * patches the held list.
 */
#include "providers/expense_provider.h"
#include "utils/log_categories.h"

#include "models/expense_categories.h"
#include "providers/holder_error.h"
#include "services/api_service.h"
#include "utils/json_readers.h"
#include "utils/reply_members.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

template <typename Record>
QList<Record> recordsOf(const QJsonObject &reply, const QString &key)
{
    QList<Record> out;
    for (const QJsonObject &item : replyObjectList(reply, key))
        out.append(Record::fromJson(item));
    return out;
}

} // namespace

ExpenseProvider::ExpenseProvider(QObject *parent) : QObject(parent), m_api(std::make_unique<ApiService>()) { }

ExpenseProvider::~ExpenseProvider() = default;

// The month is padded to two digits and the year is written as it is: March 2025 gives "2025-03".
QString ExpenseProvider::monthText(const QDate &month)
{
    return QString::number(month.year()) + u'-' + QString::number(month.month()).rightJustified(2, u'0');
}

QList<ExpenseCategory> ExpenseProvider::categories() const
{
    return m_loadedCategories.isEmpty() ? DefaultCategories::all() : m_loadedCategories;
}

// Recomputes both totals from the whole list, so it must run after a change of m_expenses. Amounts
// of 100 and 50 with a credit of 30 give totals of 150 and 30: credits are summed apart, not
// subtracted. m_pendingTotal is not touched.
void ExpenseProvider::updateStats()
{
    double expenses = 0.0;
    double credits = 0.0;
    for (const Expense &expense : std::as_const(m_expenses))
        (expense.isCredit ? credits : expenses) += expense.amount;
    m_totalExpenses = expenses;
    m_totalCredits = credits;
}

void ExpenseProvider::setCommunicationFailure(const std::exception_ptr &failure)
{
    m_message = u"שגיאת תקשורת: "_s + holderErrorText(failure);
}

QCoro::Task<> ExpenseProvider::loadExpenses(QString token, std::optional<QDate> month)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    // Loads overlap when the month changes quickly: only the one started
    // last lands, so the list ends on the month asked for last.
    const quint64 load = ++m_expenseLoad;
    // `self` turns null when the provider is destroyed; it is tested first so that no member is
    // read through a dead object.
    const auto dropped = [&] { return !self || self->m_generation != generation || self->m_expenseLoad != load; };

    // Set before the request goes out, so an add or update finishing meanwhile reloads the month
    // asked for, not the one still listed.
    m_shownMonth = month;
    m_isLoading = true;
    m_message.reset();
    Q_EMIT changed();

    // Named before the co_await: GCC 12 mishandles temporaries of a
    // conditional expression inside one.
    std::optional<QString> query;
    if (month)
        query = monthText(*month);
    try {
        const QJsonObject reply = co_await m_api->getQuickExpenses(std::move(token), std::move(query));
        // A dropped load leaves the busy flag alone: the newer load lowers it at its own end, or
        // resetForRoleSwap has already done so.
        if (dropped())
            co_return;
        if (replySucceeded(reply)) {
            // A successful reply must carry its list.
            if (!reply.value(u"expenses"_s).isArray())
                throwReplyShapeFailure();
            m_expenses = recordsOf<Expense>(reply, u"expenses"_s);
            updateStats();
        } else {
            m_message = replyMessageOr(reply, u"שגיאה בטעינת הוצאות"_s);
        }
    } catch (...) {
        if (dropped())
            co_return;
        setCommunicationFailure(std::current_exception());
    }
    m_isLoading = false;
    Q_EMIT changed();
}

// Reads only the pending total for the month. Runs quietly beside the list: no busy flag, no
// message, and a refusal or failure keeps the previous total.
QCoro::Task<> ExpenseProvider::loadStats(QString token, QDate month)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    QString query = monthText(month);
    try {
        const QJsonObject reply = co_await m_api->getExpenseStats(std::move(token), std::move(query));
        if (!self || self->m_generation != generation || !replySucceeded(reply))
            co_return;
        // A missing or null `stats` counts as an empty object and gives a pending total of 0;
        // another type is a malformed reply.
        const QJsonValue statsValue = reply.value(u"stats"_s);
        if (!statsValue.isObject() && !statsValue.isUndefined() && !statsValue.isNull())
            throwReplyShapeFailure();
        const QJsonObject stats = statsValue.toObject();
        double pending = 0.0;
        const QJsonValue amount = stats.value(u"total_pending_amount"_s);
        if (!amount.isUndefined() && !amount.isNull()) {
            const std::optional<double> read = amount.isBool() ? std::nullopt : safeDouble(amount);
            if (!read)
                throwReplyShapeFailure();
            pending = *read;
        }
        // The counts are read only for the failure an unreadable one causes. This comes before the
        // assignment, so a malformed reply leaves m_pendingTotal as it was.
        for (const QString &count : {u"pending"_s, u"approved"_s, u"synced"_s})
            (void)replyWholeNumber(stats, count);
        // The list totals stay as the list made them.
        m_pendingTotal = pending;
        Q_EMIT changed();
    } catch (...) {
        qCWarning(lcExpense).noquote() << u"Error loading stats: "_s + errorText(std::current_exception());
    }
}

// A refusal or failure keeps the wallets already held.
QCoro::Task<> ExpenseProvider::loadWallets(QString token)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    try {
        const QJsonObject reply = co_await m_api->getMobileWallets(std::move(token));
        if (!self || self->m_generation != generation || !replySucceeded(reply))
            co_return;
        m_wallets = recordsOf<Wallet>(reply, u"wallets"_s);
        Q_EMIT changed();
    } catch (...) {
        qCWarning(lcExpense).noquote() << u"Error loading wallets: "_s + errorText(std::current_exception());
    }
}

// A refusal keeps the categories held, whereas a failure replaces them with the built-in ones.
QCoro::Task<> ExpenseProvider::loadCategories(QString token)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    try {
        const QJsonObject reply = co_await m_api->getExpenseCategories(std::move(token));
        if (!self || self->m_generation != generation || !replySucceeded(reply))
            co_return;
        m_loadedCategories = recordsOf<ExpenseCategory>(reply, u"categories"_s);
        Q_EMIT changed();
    } catch (...) {
        qCWarning(lcExpense).noquote() << u"Error loading categories: "_s + errorText(std::current_exception());
        if (self && self->m_generation == generation)
            m_loadedCategories = DefaultCategories::all();
    }
}

// Sends the expense and, once accepted, reloads the month on show instead of inserting the record
// itself. The result tells only whether the backend took the expense; a reload that fails still
// gives true and leaves its own message.
QCoro::Task<bool> ExpenseProvider::addExpense(QString token, Expense expense, std::optional<QString> receiptImagePath)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    const auto dropped = [&] { return !self || self->m_generation != generation; };

    m_isLoading = true;
    m_message.reset();
    Q_EMIT changed();

    bool added = false;
    try {
        const QJsonObject reply = co_await m_api->addQuickExpense(token, expense.toJson(), std::move(receiptImagePath));
        if (dropped())
            co_return false;
        added = replySucceeded(reply);
        if (!added)
            m_message = replyMessageOr(reply, u"שגיאה בהוספת הוצאה"_s);
    } catch (...) {
        if (dropped())
            co_return false;
        setCommunicationFailure(std::current_exception());
    }
    // On success changed() is not emitted here: loadExpenses raises the flag again and notifies at
    // once.
    m_isLoading = false;
    if (added) {
        co_await loadExpenses(std::move(token), m_shownMonth);
        co_return true;
    }
    Q_EMIT changed();
    co_return false;
}

// Sends only `changes` and takes the new values from the reload, not from the reply. Unlike an
// add, it does not raise the busy flag itself.
QCoro::Task<bool> ExpenseProvider::updateExpense(QString token, qint64 expenseId, QJsonObject changes)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    bool updated = false;
    try {
        const QJsonObject reply = co_await m_api->updateQuickExpense(token, expenseId, std::move(changes));
        if (!self || self->m_generation != generation)
            co_return false;
        updated = replySucceeded(reply);
    } catch (...) {
        if (!self || self->m_generation != generation)
            co_return false;
        setCommunicationFailure(std::current_exception());
    }
    if (updated)
        co_await loadExpenses(std::move(token), m_shownMonth);
    co_return updated;
}

// The shared course of delete, approve and single sync. `apply` runs only after the provider and
// generation checks, which is what lets the callers' lambdas capture a bare `this`. It runs inside
// the try, so it should read what can throw before it changes anything.
QCoro::Task<bool> ExpenseProvider::applyWhenAgreed(QCoro::Task<QJsonObject> call,
                                                   std::function<void(const QJsonObject &)> apply)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    try {
        const QJsonObject reply = co_await std::move(call);
        if (!self || self->m_generation != generation || !replySucceeded(reply))
            co_return false;
        apply(reply);
        co_return true;
    } catch (...) {
        if (!self || self->m_generation != generation)
            co_return false;
        setCommunicationFailure(std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ExpenseProvider::deleteExpense(QString token, qint64 expenseId)
{
    const auto remove = [this, expenseId](const QJsonObject &) {
        m_expenses.removeIf([&](const Expense &e) { return e.id == expenseId; });
        updateStats();
        Q_EMIT changed();
    };
    co_return co_await applyWhenAgreed(m_api->deleteQuickExpense(std::move(token), expenseId), remove);
}

// Marks the held copy approved without a reload; an id no longer in the list changes nothing and
// still gives true.
QCoro::Task<bool> ExpenseProvider::approveExpense(QString token, qint64 expenseId)
{
    const auto approve = [this, expenseId](const QJsonObject &) {
        // The approval time is the device's.
        replaceExpense(expenseId, [](const Expense &e) {
            return e.copyWith(ExpenseStatus::approved, std::nullopt, std::nullopt, Expense::now());
        });
    };
    co_return co_await applyWhenAgreed(m_api->approveQuickExpense(std::move(token), expenseId), approve);
}

QCoro::Task<bool> ExpenseProvider::syncExpense(QString token, qint64 expenseId)
{
    const auto sync = [this, expenseId](const QJsonObject &reply) {
        // Read first: an unreadable entry id fails the operation.
        const std::optional<qint64> entryId = replyWholeNumber(reply, u"cashflow_entry_id"_s);
        replaceExpense(expenseId,
                       [&](const Expense &e) { return e.copyWith(ExpenseStatus::synced, Expense::now(), entryId); });
    };
    co_return co_await applyWhenAgreed(m_api->syncExpenseToCashflow(std::move(token), expenseId), sync);
}

// `change` returns a whole new expense, possibly with another amount, hence the new totals.
void ExpenseProvider::replaceExpense(qint64 expenseId, const std::function<Expense(const Expense &)> &change)
{
    for (Expense &expense : m_expenses) {
        if (expense.id == expenseId) {
            expense = change(expense);
            updateStats();
            Q_EMIT changed();
            // Leaving right after the signal matters: a slot may have changed m_expenses, and the
            // loop's iterators would then be stale.
            return;
        }
    }
}

// Works in three steps: the batch request, the reload, then the counts. Counts of 3 and 1 give
// synced 3, failed 1 and no kSyncFailedKey; each early return leaves the key in the map.
QCoro::Task<QHash<QString, int>> ExpenseProvider::syncAllExpenses(QString token)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    const auto dropped = [&] { return !self || self->m_generation != generation; };
    QHash<QString, int> counts{{u"synced"_s, 0}, {u"failed"_s, 0}};
    // Until the counts are read the batch counts as failed.
    counts.insert(kSyncFailedKey, 1);

    std::optional<QJsonObject> accepted;
    try {
        const QJsonObject reply = co_await m_api->syncAllExpenses(token);
        if (dropped())
            co_return counts;
        if (replySucceeded(reply))
            accepted = reply;
    } catch (...) {
        if (dropped())
            co_return counts;
        setCommunicationFailure(std::current_exception());
    }
    if (!accepted)
        co_return counts;

    // The reload comes before the counts are read because loadExpenses clears m_message; a failure
    // text set earlier would be lost.
    co_await loadExpenses(std::move(token), m_shownMonth);
    if (dropped())
        co_return counts;
    try {
        // Both counts are read into locals before either is stored, so an unreadable second one
        // leaves both at 0.
        const int synced = int(replyWholeNumber(*accepted, u"synced_count"_s).value_or(0));
        const int failed = int(replyWholeNumber(*accepted, u"failed_count"_s).value_or(0));
        counts[u"synced"_s] = synced;
        counts[u"failed"_s] = failed;
        counts.remove(kSyncFailedKey);
    } catch (...) {
        setCommunicationFailure(std::current_exception());
    }
    co_return counts;
}

QCoro::Task<std::optional<QJsonObject>> ExpenseProvider::uploadReceiptOCR(QString token, QString imagePath,
                                                                          std::optional<qint64> categoryId)
{
    const QPointer<ExpenseProvider> self(this);
    const quint64 generation = m_generation;
    const auto dropped = [&] { return !self || self->m_generation != generation; };

    m_isLoading = true;
    Q_EMIT changed();

    std::optional<QJsonObject> ocr;
    try {
        const QJsonObject reply = co_await m_api->uploadReceiptOCR(std::move(token), std::move(imagePath), categoryId);
        if (dropped())
            co_return std::nullopt;
        // An accepted reply with a missing or null `ocr_data` gives none without a message; a
        // value that is no object is a failure.
        if (replySucceeded(reply)) {
            const QJsonValue data = reply.value(u"ocr_data"_s);
            if (data.isObject())
                ocr = data.toObject();
            else if (!data.isUndefined() && !data.isNull())
                throwReplyShapeFailure();
        }
    } catch (...) {
        if (dropped())
            co_return std::nullopt;
        m_message = u"שגיאת OCR: "_s + holderErrorText(std::current_exception());
    }
    m_isLoading = false;
    Q_EMIT changed();
    co_return ocr;
}

// m_generation stays, so a reply still under way may fill the lists again; resetForRoleSwap is the
// one that shuts replies out.
void ExpenseProvider::clear()
{
    m_expenses.clear();
    m_wallets.clear();
    m_totalExpenses = 0.0;
    m_totalCredits = 0.0;
    m_pendingTotal.reset();
    m_shownMonth.reset();
    m_message.reset();
    Q_EMIT changed();
}

void ExpenseProvider::resetForRoleSwap()
{
    ++m_generation;
    // The calls under way will not end here any more.
    m_isLoading = false;
    // Comes last so that its single changed() shows the lowered busy flag together with the
    // emptied lists.
    clear();
}

} // namespace nuvela

#include "moc_expense_provider.cpp"
