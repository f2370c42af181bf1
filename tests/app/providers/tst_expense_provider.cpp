/*
 * Drives a real ExpenseProvider against the fixture's fake server and checks its state, its
 * `changed` signals and the requests it sent. A test queues canned replies in the order the
 * requests will arrive, runs a task to its end or starts it and waits, then reads the holder and
 * the recorded requests. Three kinds of bad reply are kept apart: a refusal with status 200, a
 * failed call with status 400, and a success whose data cannot be read. Most tests first load the
 * same three expenses, so that request has index 0 and later ones count from 1.
 */
#include "providers/expense_provider.h"
#include "services/api/api_core.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Builds one list entry in the server's form, with the credit flag as 0 or 1. The status starts as
// pending, which the approve and sync tests rely on to see a change or the lack of one.
QJsonObject expense(qint64 id, double amount, bool credit = false)
{
    return {{u"id"_s, id},
            {u"amount"_s, amount},
            {u"is_credit"_s, credit ? 1 : 0},
            {u"status"_s, u"pending"_s},
            {u"expense_date"_s, u"2026-03-04"_s}};
}

// 100 and 20.5, and a credit of 30.
QJsonArray threeExpenses()
{
    // The holder must add up 100 + 20.5 = 120.5 as expenses and keep the 30 apart as credits. A
    // total of 150.5 would mean the credit flag was ignored.
    return {expense(1, 100), expense(2, 20.5), expense(3, 30, true)};
}

// The elements are not checked, so a test can also pass a malformed list under a success flag.
CannedReply listReply(const QJsonArray &expenses)
{
    return CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"expenses"_s, expenses}});
}

// The flag is inserted last and so replaces any `success` already in `extra`.
CannedReply successWith(QJsonObject extra = {})
{
    extra.insert(u"success"_s, true);
    return CannedReply::json(200, extra);
}

// A refusal with an error status. It takes the failed-call path, where the holder puts a prefix
// before the server's text, unlike a 200 reply with `success` false, whose text is shown as it is.
CannedReply expenseRefusal(const QString &message)
{
    return CannedReply::json(400, QJsonObject{{u"code"_s, u"expense_error"_s}, {u"message"_s, message}});
}

// The prefix expected when the call itself failed or its reply could not be read.
const QString kCommunication = u"שגיאת תקשורת: "_s;

} // namespace

// Each test function, and each of its data rows, runs between its own init() and cleanup(), so
// request counts start from an empty server. loadThree() is declared outside the slots section so
// that Qt Test does not run it as a test.
class TestExpenseProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void monthText_data();
    void monthText();
    void loadGivesListTotals();
    void failedLoadKeepsList_data();
    void failedLoadKeepsList();
    void statsKeptApartFromListTotals();
    void categoriesFallBackToBuiltIn();
    void walletsKeptOnFailure();
    void addReloadsShownMonth();
    void addFailures_data();
    void addFailures();
    void updateReloadsShownMonth();
    void deleteApproveSyncInPlace();
    void missingExpenseStillAgreed();
    void syncWithBadEntryIdFails();
    void syncAllCounts();
    void receiptReading();
    void clearKeepsCategoriesAndBusyFlag();
    void lateReplyAfterResetIsDropped();
    void overlappingLoadsEndOnTheLastMonth();

private:
    // The holder is taken by reference and used across a suspension, so it must outlive the task.
    // Callers ensure this by running the task to its end.
    QCoro::Task<> loadThree(ExpenseProvider &holder, std::optional<QDate> month = std::nullopt);

    std::unique_ptr<ApiTestFixture> fx;
};

void TestExpenseProvider::init()
{
    fx = std::make_unique<ApiTestFixture>();
}

void TestExpenseProvider::cleanup()
{
    // Gives the event loop time to finish work left by the test's holder while the server still
    // exists.
    QTest::qWait(20);
    fx.reset();
}

QCoro::Task<> TestExpenseProvider::loadThree(ExpenseProvider &holder, std::optional<QDate> month)
{
    // The reply is queued before the request is sent, so the load cannot meet an empty queue.
    fx->server.enqueue(listReply(threeExpenses()));
    co_await holder.loadExpenses(u"tok"_s, month);
}

void TestExpenseProvider::monthText_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("text");
    // The day is dropped and a month below ten gets a leading zero: 31 January 2026 gives 2026-01.
    QTest::newRow("january") << QDate(2026, 1, 31) << u"2026-01"_s;
    QTest::newRow("march") << QDate(2025, 3, 1) << u"2025-03"_s;
    QTest::newRow("december") << QDate(2026, 12, 15) << u"2026-12"_s;
}

void TestExpenseProvider::monthText()
{
    QFETCH(QDate, month);
    QFETCH(QString, text);
    QCOMPARE(ExpenseProvider::monthText(month), text);
}

void TestExpenseProvider::loadGivesListTotals()
{
    ExpenseProvider holder;
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    QVERIFY(runTask(loadThree(holder, QDate(2026, 1, 10))).ok());
    QCOMPARE(fx->server.last().apiPath(), u"/expense/quick"_s);
    QCOMPARE(fx->server.last().queryValue(u"month"_s), u"2026-01"_s);
    QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(holder.expenses().size(), 3);
    QCOMPARE(holder.totalExpenses(), 120.5);
    QCOMPARE(holder.totalCredits(), 30.0);
    QVERIFY(!holder.message());
    QVERIFY(!holder.isLoading());
    // A list load notifies twice, and the failed loads below do the same.
    QCOMPARE(spy.count(), 2);

    // Every month: no month key at all.
    QVERIFY(runTask(loadThree(holder)).ok());
    QVERIFY(!fx->server.last().hasQuery(u"month"_s));
}

void TestExpenseProvider::failedLoadKeepsList_data()
{
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<QString>("message");
    // A refusal with its own text is shown without the communication prefix.
    QTest::newRow("refused with text") << CannedReply::json(
        200, QJsonObject{{u"success"_s, false}, {u"message"_s, u"אין הרשאה"_s}})
                                       << u"אין הרשאה"_s;
    // The list is present but `success` is missing, so the reply is a refusal and gets the
    // holder's fallback text.
    QTest::newRow("refused without text")
        << CannedReply::json(200, QJsonObject{{u"expenses"_s, QJsonArray{}}}) << u"שגיאה בטעינת הוצאות"_s;
    // The server agreed but sent no list. That counts as unreadable data, not as an empty month,
    // so the prefix and the decoding text are expected.
    QTest::newRow("success without list") << CannedReply::json(200, QJsonObject{{u"success"_s, true}})
                                          << kCommunication + u"שגיאה בפענוח הנתונים מהשרת"_s;
    // The first element is valid and the second is not. The whole reply must be rejected: the test
    // still finds three expenses, not the single one with id 9.
    QTest::newRow("element not an object")
        << listReply(QJsonArray{expense(9, 1), u"x"_s}) << kCommunication + u"שגיאה בפענוח הנתונים מהשרת"_s;
    QTest::newRow("failed call") << expenseRefusal(u"השרת סירב"_s) << kCommunication + u"השרת סירב"_s;
}

void TestExpenseProvider::failedLoadKeepsList()
{
    QFETCH(CannedReply, reply);
    QFETCH(QString, message);
    ExpenseProvider holder;
    // A good load comes first so there is a list to lose. The spy is created after it and counts
    // only the signals of the failing load.
    QVERIFY(runTask(loadThree(holder)).ok());
    fx->server.enqueue(reply);
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    QVERIFY(runTask(holder.loadExpenses(u"tok"_s)).ok());
    QCOMPARE(holder.message(), std::optional<QString>(message));
    QCOMPARE(holder.expenses().size(), 3);
    QCOMPARE(holder.totalExpenses(), 120.5);
    QVERIFY(!holder.isLoading());
    QCOMPARE(spy.count(), 2);
}

void TestExpenseProvider::statsKeptApartFromListTotals()
{
    ExpenseProvider holder;
    // Amounts and counts may come as text or as numbers, so this mix must be read: "250.50"
    // becomes 250.5.
    const QJsonObject stats{
        {u"total_pending_amount"_s, u"250.50"_s}, {u"pending"_s, 2}, {u"approved"_s, u"1"_s}, {u"synced"_s, 0}};
    // The stats reply lands after the list, then before it: the list
    // totals stand either way.
    QVERIFY(runTask(loadThree(holder)).ok());
    fx->server.enqueue(successWith({{u"stats"_s, stats}}));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    QVERIFY(runTask(holder.loadStats(u"tok"_s, QDate(2026, 2, 1))).ok());
    QCOMPARE(fx->server.last().apiPath(), u"/expense/stats"_s);
    QCOMPARE(fx->server.last().queryValue(u"month"_s), u"2026-02"_s);
    // The pending total comes from the server while the other two are summed from the list, so
    // 250.5 and 120.5 stand side by side without one replacing the other.
    QCOMPARE(holder.pendingTotal(), std::optional<double>(250.5));
    QCOMPARE(holder.totalExpenses(), 120.5);
    QCOMPARE(holder.totalCredits(), 30.0);
    // Stats notify once, against twice for a list load.
    QCOMPARE(spy.count(), 1);
    QVERIFY(runTask(loadThree(holder)).ok());
    QCOMPARE(holder.totalExpenses(), 120.5);
    QCOMPARE(holder.pendingTotal(), std::optional<double>(250.5));

    // A bad count or amount, and a refusal, change nothing and notify nobody.
    spy.clear();
    // In the first object the amount 5 is valid and only the count is not. The pending total must
    // stay 250.5, which shows that nothing is stored from a partly readable reply.
    for (const QJsonObject &bad : {QJsonObject{{u"total_pending_amount"_s, 5}, {u"pending"_s, u"many"_s}},
                                   QJsonObject{{u"total_pending_amount"_s, u"abc"_s}}}) {
        fx->server.enqueue(successWith({{u"stats"_s, bad}}));
        // An expected message covers one warning only, so it is set again for each pass. It also
        // makes the test fail if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Error loading stats: "_s));
        QVERIFY(runTask(holder.loadStats(u"tok"_s, QDate(2026, 2, 1))).ok());
    }
    // The stats are readable this time, but without `success` the reply is a refusal and is not
    // used.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"stats"_s, stats}}));
    QVERIFY(runTask(holder.loadStats(u"tok"_s, QDate(2026, 2, 1))).ok());
    QCOMPARE(holder.pendingTotal(), std::optional<double>(250.5));
    QCOMPARE(spy.count(), 0);

    // No amount in the stats: 0.
    fx->server.enqueue(successWith({{u"stats"_s, QJsonObject{}}}));
    QVERIFY(runTask(holder.loadStats(u"tok"_s, QDate(2026, 2, 1))).ok());
    QCOMPARE(holder.pendingTotal(), std::optional<double>(0.0));
}

void TestExpenseProvider::categoriesFallBackToBuiltIn()
{
    ExpenseProvider holder;
    // The built-in list is there before any request is made.
    QCOMPARE(holder.categories().size(), 26);

    // A successful reply with no categories leaves the built-in list in place, so the holder does
    // not end up with nothing to choose from.
    fx->server.enqueue(successWith({{u"categories"_s, QJsonArray{}}}));
    QVERIFY(runTask(holder.loadCategories(u"tok"_s)).ok());
    QCOMPARE(fx->server.last().apiPath(), u"/owner/finance/categories"_s);
    QCOMPARE(holder.categories().size(), 26);

    fx->server.enqueue(
        successWith({{u"categories"_s,
                      QJsonArray{QJsonObject{{u"id"_s, 70}, {u"name"_s, u"toys"_s}, {u"name_he"_s, u"צעצועים"_s}}}}}));
    QVERIFY(runTask(holder.loadCategories(u"tok"_s)).ok());
    QCOMPARE(holder.categories().size(), 1);
    // The entry has two names, and the Hebrew one is the one displayed.
    QCOMPARE(holder.categories().first().displayName(), u"צעצועים"_s);

    // A refusal keeps them; a failure falls back to the built-in list.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
    QVERIFY(runTask(holder.loadCategories(u"tok"_s)).ok());
    QCOMPARE(holder.categories().size(), 1);
    fx->server.enqueue(expenseRefusal(u"לא"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Error loading categories: "_s));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    QVERIFY(runTask(holder.loadCategories(u"tok"_s)).ok());
    QCOMPARE(holder.categories().size(), 26);
    // Id 1 in place of 70 confirms that the server's list was dropped. The fallback happens
    // without a signal, as the spy count below shows.
    QCOMPARE(holder.categories().first().id, 1);
    QCOMPARE(spy.count(), 0);
}

void TestExpenseProvider::walletsKeptOnFailure()
{
    ExpenseProvider holder;
    fx->server.enqueue(successWith(
        {{u"wallets"_s,
          QJsonArray{QJsonObject{{u"id"_s, 4}, {u"wallet_type"_s, u"bit"_s}, {u"wallet_name"_s, u"ביט של הגן"_s}}}}}));
    QVERIFY(runTask(holder.loadWallets(u"tok"_s)).ok());
    QCOMPARE(fx->server.last().apiPath(), u"/expense/wallets"_s);
    QCOMPARE(holder.wallets().size(), 1);
    QCOMPARE(holder.wallets().first().walletName, u"ביט של הגן"_s);

    // A number where the list should be makes the reply unreadable. Wallets have no built-in list
    // to fall back to, so the earlier ones stay, unlike the categories after a failed call.
    fx->server.enqueue(successWith({{u"wallets"_s, 5}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Error loading wallets: "_s));
    QVERIFY(runTask(holder.loadWallets(u"tok"_s)).ok());
    QCOMPARE(holder.wallets().size(), 1);
}

void TestExpenseProvider::addReloadsShownMonth()
{
    ExpenseProvider holder;
    // The month of this load is what the later reload must use, since addExpense() is not given
    // one.
    QVERIFY(runTask(loadThree(holder, QDate(2026, 3, 1))).ok());
    Expense added;
    added.amount = 12;
    added.description = u"חלב"_s;
    // Two replies in the order they are needed: the first answers the POST, the second the reload
    // that follows it.
    fx->server.enqueue(successWith({{u"id"_s, 4}}));
    fx->server.enqueue(listReply(QJsonArray{expense(4, 12)}));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    auto out = runTask(holder.addExpense(u"tok"_s, added));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.count(), 3);
    QCOMPARE(fx->server.at(1).verb, QByteArray("POST"));
    QCOMPARE(fx->server.at(1).apiPath(), u"/expense/quick"_s);
    QCOMPARE(fx->server.at(1).json.toObject().value(u"description"_s).toString(), u"חלב"_s);
    QCOMPARE(fx->server.at(2).verb, QByteArray("GET"));
    QCOMPARE(fx->server.at(2).queryValue(u"month"_s), u"2026-03"_s);
    QCOMPARE(holder.expenses().size(), 1);
    // The reload replaces the list. Adding the new expense to the old ones would give 132.5.
    QCOMPARE(holder.totalExpenses(), 12.0);
    QVERIFY(!holder.isLoading());
    // Both the add and the reload inside it may notify, so only a lower bound is checked.
    QVERIFY(spy.count() >= 2);
}

void TestExpenseProvider::addFailures_data()
{
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused without text")
        << CannedReply::json(200, QJsonObject{{u"success"_s, false}}) << u"שגיאה בהוספת הוצאה"_s;
    // `success` is missing here, which refuses the reply just as false does, but its message is
    // still used.
    QTest::newRow("refused with text") << CannedReply::json(200, QJsonObject{{u"message"_s, u"סכום חסר"_s}})
                                       << u"סכום חסר"_s;
    QTest::newRow("failed call") << expenseRefusal(u"השרת סירב"_s) << kCommunication + u"השרת סירב"_s;
}

void TestExpenseProvider::addFailures()
{
    QFETCH(CannedReply, reply);
    QFETCH(QString, message);
    ExpenseProvider holder;
    fx->server.enqueue(reply);
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    auto out = runTask(holder.addExpense(u"tok"_s, Expense()));
    QVERIFY(out.ok() && !*out.value);
    QCOMPARE(holder.message(), std::optional<QString>(message));
    // A single request means that a failed add does not go on to reload the list.
    QCOMPARE(fx->server.count(), 1);
    QVERIFY(!holder.isLoading());
    QCOMPARE(spy.count(), 2);
}

void TestExpenseProvider::updateReloadsShownMonth()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder, QDate(2026, 11, 1))).ok());
    fx->server.enqueue(successWith());
    fx->server.enqueue(listReply(threeExpenses()));
    auto out = runTask(holder.updateExpense(u"tok"_s, 2, QJsonObject{{u"amount"_s, 21}}));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.at(1).verb, QByteArray("PUT"));
    QCOMPARE(fx->server.at(1).apiPath(), u"/expense/quick/2"_s);
    // Index 0 is the first load, 1 the PUT and 2 the reload, which must ask for November again.
    QCOMPARE(fx->server.at(2).queryValue(u"month"_s), u"2026-11"_s);

    // A refusal changes nothing and does not reload.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    auto refused = runTask(holder.updateExpense(u"tok"_s, 2, QJsonObject{}));
    QVERIFY(refused.ok() && !*refused.value);
    // Load, PUT, reload and the refused PUT make four. A fifth request would be a reload after the
    // refusal.
    QCOMPARE(fx->server.count(), 4);
    QCOMPARE(spy.count(), 0);
    // A refused update leaves no message, whereas a refused add sets one. The caller learns of it
    // only from the false result.
    QVERIFY(!holder.message());
}

void TestExpenseProvider::deleteApproveSyncInPlace()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder)).ok());

    fx->server.enqueue(successWith());
    auto deleted = runTask(holder.deleteExpense(u"tok"_s, 1));
    QVERIFY(deleted.ok() && *deleted.value);
    QCOMPARE(fx->server.last().verb, QByteArray("DELETE"));
    QCOMPARE(holder.expenses().size(), 2);
    // Taking out the 100 leaves 20.5. The total is worked out again from the held list, as no
    // reload reply was queued.
    QCOMPARE(holder.totalExpenses(), 20.5);

    // The clock is set to a time far from the server's `approved_at`, so the check below can tell
    // which of the two was stored. The holder must use the clock.
    fx->clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    fx->server.enqueue(successWith({{u"approved_at"_s, u"2020-01-01 00:00:00"_s}}));
    auto approved = runTask(holder.approveExpense(u"tok"_s, 2));
    QVERIFY(approved.ok() && *approved.value);
    QCOMPARE(fx->server.last().apiPath(), u"/expense/quick/2/approve"_s);
    // Expense 1 has been deleted, so the first entry is now expense 2, the one just approved.
    QCOMPARE(holder.expenses().first().status, ExpenseStatus::approved);
    QCOMPARE(holder.expenses().first().approvedAt, std::optional<QDateTime>(fx->clock.now()));

    // The entry id comes as text and must end up as the number 55.
    fx->server.enqueue(successWith({{u"cashflow_entry_id"_s, u"55"_s}}));
    auto synced = runTask(holder.syncExpense(u"tok"_s, 2));
    QVERIFY(synced.ok() && *synced.value);
    QCOMPARE(fx->server.last().apiPath(), u"/expense/quick/2/sync"_s);
    QCOMPARE(holder.expenses().first().status, ExpenseStatus::synced);
    QCOMPARE(holder.expenses().first().cashflowEntryId, std::optional<qint64>(55));
    QCOMPARE(holder.expenses().first().syncedAt, std::optional<QDateTime>(fx->clock.now()));

    // A failed call sets the text but notifies nobody.
    fx->server.enqueue(expenseRefusal(u"נכשל"_s));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    auto failed = runTask(holder.deleteExpense(u"tok"_s, 2));
    QVERIFY(failed.ok() && !*failed.value);
    QCOMPARE(holder.message(), std::optional<QString>(kCommunication + u"נכשל"_s));
    QCOMPARE(holder.expenses().size(), 2);
    QCOMPARE(spy.count(), 0);
}

void TestExpenseProvider::missingExpenseStillAgreed()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder)).ok());
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    // One reply for the approval and one for the sync.
    fx->server.enqueue(successWith(), 2);
    auto approved = runTask(holder.approveExpense(u"tok"_s, 99));
    // The result follows the server's answer, not the local list. Id 99 is not held, so nothing
    // changes and nobody is notified, yet both calls report success.
    QVERIFY(approved.ok() && *approved.value);
    auto synced = runTask(holder.syncExpense(u"tok"_s, 99));
    QVERIFY(synced.ok() && *synced.value);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(holder.expenses().size(), 3);
}

void TestExpenseProvider::syncWithBadEntryIdFails()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder)).ok());
    // The server agreed, but "x7" is not a number. The id has to be read before the entry is
    // changed, or the expense would be marked as synced and the call would still fail.
    fx->server.enqueue(successWith({{u"cashflow_entry_id"_s, u"x7"_s}}));
    auto out = runTask(holder.syncExpense(u"tok"_s, 1));
    QVERIFY(out.ok() && !*out.value);
    QVERIFY(holder.message() && holder.message()->startsWith(kCommunication));
    QCOMPARE(holder.expenses().first().status, ExpenseStatus::pending);
}

void TestExpenseProvider::syncAllCounts()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder, QDate(2026, 6, 1))).ok());
    fx->server.enqueue(successWith({{u"synced_count"_s, 3}, {u"failed_count"_s, u"1"_s}}));
    fx->server.enqueue(listReply(threeExpenses()));
    auto out = runTask(holder.syncAllExpenses(u"tok"_s));
    QVERIFY(out.ok());
    // The counts get shorter keys, and the text "1" is read as 1.
    QCOMPARE(*out.value, (QHash<QString, int>{{u"synced"_s, 3}, {u"failed"_s, 1}}));
    QCOMPARE(fx->server.at(1).verb, QByteArray("POST"));
    QCOMPARE(fx->server.at(1).apiPath(), u"/expense/sync-all"_s);
    QCOMPARE(fx->server.at(2).queryValue(u"month"_s), u"2026-06"_s);

    // The number 1 is not the boolean true, so this reply is a refusal.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, 1}}));
    // A batch that did not go through is told apart from one with nothing to sync.
    const QHash<QString, int> notThrough{{u"synced"_s, 0}, {u"failed"_s, 0}, {ExpenseProvider::kSyncFailedKey, 1}};
    auto refused = runTask(holder.syncAllExpenses(u"tok"_s));
    QCOMPARE(*refused.value, notThrough);
    // The first load, the batch, its reload and this refused batch make four.
    QCOMPARE(fx->server.count(), 4); // no reload

    fx->server.enqueue(expenseRefusal(u"נכשל"_s));
    auto failed = runTask(holder.syncAllExpenses(u"tok"_s));
    // A failed call gives the same counts as a refusal. What it adds is the message with the
    // prefix.
    QCOMPARE(*failed.value, notThrough);
    QCOMPARE(holder.message(), std::optional<QString>(kCommunication + u"נכשל"_s));
}

void TestExpenseProvider::receiptReading()
{
    // The upload takes a path, so the test needs a file on disk to send as the `image` part.
    const QString image = fx->writeFile(u"receipt.jpg"_s, QByteArrayLiteral("\xff\xd8\xff\xe0 receipt"));
    ExpenseProvider holder;

    fx->server.enqueue(successWith({{u"ocr_data"_s, QJsonObject{{u"amount"_s, 42.5}}}}));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    auto read = runTask(holder.uploadReceiptOCR(u"tok"_s, image, 7));
    QVERIFY(read.ok());
    QCOMPARE(*read.value, std::optional<QJsonObject>(QJsonObject{{u"amount"_s, 42.5}}));
    QCOMPARE(fx->server.last().apiPath(), u"/expense/ocr"_s);
    QVERIFY(fx->server.last().part(u"image"_s));
    // The category is sent as a text part, and only when the caller gives one. The later uploads
    // leave it out and check that the part is absent.
    QCOMPARE(fx->server.last().part(u"category_id"_s)->text(), u"7"_s);
    QVERIFY(!holder.isLoading());
    QCOMPARE(spy.count(), 2);

    // Nothing read: none, and an earlier message stays.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
    QVERIFY(runTask(holder.addExpense(u"tok"_s, Expense())).ok()); // sets a message
    const std::optional<QString> earlier = holder.message();
    QVERIFY(earlier);
    // A success without `ocr_data` and a plain refusal are handled alike: no data, and the message
    // is left alone.
    for (const QJsonObject &reply : {QJsonObject{{u"success"_s, true}}, QJsonObject{{u"success"_s, false}}}) {
        fx->server.enqueue(CannedReply::json(200, reply));
        auto none = runTask(holder.uploadReceiptOCR(u"tok"_s, image));
        QVERIFY(none.ok() && !*none.value);
        QCOMPARE(holder.message(), earlier);
        QVERIFY(!fx->server.last().part(u"category_id"_s));
    }

    // The first reply has text where an object is expected, the second is a failed call. Both set
    // a message with the receipt prefix in place of the communication one.
    for (const CannedReply &reply : {successWith({{u"ocr_data"_s, u"text"_s}}), expenseRefusal(u"התמונה לא נקראה"_s)}) {
        fx->server.enqueue(reply);
        auto failed = runTask(holder.uploadReceiptOCR(u"tok"_s, image));
        QVERIFY(failed.ok() && !*failed.value);
        QVERIFY(holder.message() && holder.message()->startsWith(u"שגיאת OCR: "_s));
        QVERIFY(!holder.isLoading());
    }
    // The loop ended on the failed call, so the message is the prefix followed by the server's
    // text.
    QCOMPARE(holder.message(), std::optional<QString>(u"שגיאת OCR: התמונה לא נקראה"_s));
}

void TestExpenseProvider::clearKeepsCategoriesAndBusyFlag()
{
    ExpenseProvider holder;
    fx->server.enqueue(successWith({{u"categories"_s, QJsonArray{QJsonObject{{u"id"_s, 70}, {u"name"_s, u"x"_s}}}}}));
    QVERIFY(runTask(holder.loadCategories(u"tok"_s)).ok());
    QVERIFY(runTask(loadThree(holder)).ok());

    // The delay keeps the load open while clear() runs. Its list differs from the first one, so
    // one entry at the end can only come from this reply.
    fx->server.enqueue(listReply(QJsonArray{expense(8, 5)}).delayed(150));
    auto load = startTask(holder.loadExpenses(u"tok"_s));
    // The flag is already up when startTask() returns, before any reply has come.
    QVERIFY(holder.isLoading());
    holder.clear();
    QVERIFY(holder.expenses().isEmpty());
    QCOMPARE(holder.totalExpenses(), 0.0);
    QCOMPARE(holder.categories().size(), 1);
    // clear() empties the list but leaves the busy flag to the load that raised it, which lowers
    // it on ending.
    QVERIFY(holder.isLoading());
    // The load under way still ends here.
    QVERIFY(QTest::qWaitFor([&] { return load->finished; }, 10000));
    QCOMPARE(holder.expenses().size(), 1);
    QVERIFY(!holder.isLoading());
}

void TestExpenseProvider::lateReplyAfterResetIsDropped()
{
    ExpenseProvider holder;
    QVERIFY(runTask(loadThree(holder, QDate(2026, 5, 1))).ok());

    // Replies are handed out in request order, so the list reply is queued first to match the two
    // starts below.
    fx->server.enqueue(listReply(threeExpenses()).delayed(150));
    fx->server.enqueue(successWith({{u"wallets"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}).delayed(150));
    auto load = startTask(holder.loadExpenses(u"tok"_s));
    auto wallets = startTask(holder.loadWallets(u"tok"_s));
    // Waits until the server has the first load and both new requests. The reset then falls
    // between request and reply, which is the case being tested.
    QVERIFY(QTest::qWaitFor([&] { return fx->server.count() >= 3; }, 10000));
    QSignalSpy spy(&holder, &ExpenseProvider::changed);
    // Goes further than clear(): it also lowers the busy flag and forgets the shown month, and it
    // cuts off the requests under way.
    holder.resetForRoleSwap();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!holder.isLoading());
    QVERIFY(!holder.shownMonth());
    QVERIFY(QTest::qWaitFor([&] { return load->finished && wallets->finished; }, 10000));
    QVERIFY(holder.expenses().isEmpty());
    QVERIFY(holder.wallets().isEmpty());
    QCOMPARE(holder.totalExpenses(), 0.0);
    // The count is still one, so the late replies neither stored anything nor notified anybody.
    QCOMPARE(spy.count(), 1);
}

void TestExpenseProvider::overlappingLoadsEndOnTheLastMonth()
{
    ExpenseProvider holder;
    // The first month's reply comes after the second's.
    fx->server.enqueue(listReply(QJsonArray{expense(1, 10)}).delayed(300));
    fx->server.enqueue(listReply(QJsonArray{expense(2, 20), expense(3, 30)}));
    auto first = startTask(holder.loadExpenses(u"tok"_s, QDate(2026, 1, 1)));
    auto second = startTask(holder.loadExpenses(u"tok"_s, QDate(2026, 2, 1)));
    QVERIFY(QTest::qWaitFor([&] { return first->finished && second->finished; }, 10000));
    // The month asked for last wins, whatever order the replies come in.
    QCOMPARE(holder.shownMonth(), std::optional<QDate>(QDate(2026, 2, 1)));
    QCOMPARE(holder.expenses().size(), 2);
    // 20 + 30 from February. A total of 10 would mean that January's late reply had overwritten
    // it.
    QCOMPARE(holder.totalExpenses(), 50.0);
    QVERIFY(!holder.isLoading());
}

NUVELA_TEST_GUILESS_MAIN(TestExpenseProvider)
#include "tst_expense_provider.moc"
