// Managers' quick expenses at the local backend: who recorded one and for
// which daycare come from the token; a receipt sent with a new expense is
// kept and served at its /files/ address; a pending expense is approved
// once, an approved one synced to the cash flow once, and the batch sync
// counts what it booked; the seed shows every status, a wallet and a receipt.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// A 1×1 PNG.
const QByteArray kReceiptPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

// Builds a multipart/form-data body by hand: one part per field, an optional file part named
// receipt_image, then the closing boundary. The boundary XyZ must be the one announced in the
// request's Content-Type. Values are inserted unescaped, so none may contain a boundary line. An
// empty image leaves the file part out entirely.
QByteArray receiptForm(const QList<std::pair<QByteArray, QByteArray>> &fields, const QByteArray &image)
{
    QByteArray out;
    for (const auto &[name, value] : fields)
        out += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    if (!image.isEmpty())
        out += "--XyZ\r\nContent-Disposition: form-data; name=\"receipt_image\"; filename=\"r.png\"\r\n"
               "Content-Type: image/png\r\n\r\n"
            + image + "\r\n";
    return out + "--XyZ--\r\n";
}

// Turns a full receipt address from a reply into the path that backend.send expects. The host and
// query are dropped and the API base is cut off, so /wp-json/nuvela/v1/files/r.png becomes
// /files/r.png. A path without that base is returned unchanged.
QString expenseApiPath(const QString &address)
{
    const QString path = QUrl(address).path();
    const QString base = u"/wp-json/nuvela/v1"_s;
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

// Finds an expense by id, so the checks do not depend on the order of the list. An unknown id
// gives an empty object, whose fields read as empty or zero and make the caller's comparison fail.
QJsonObject expenseById(const QJsonArray &list, qint64 id)
{
    for (const QJsonValue &row : list)
        if (row[u"id"_s].toInteger() == id)
            return row.toObject();
    return {};
}

} // namespace

// Exercises the quick expense routes as a manager, an ordinary staff member and two owners. Every
// slot starts from the fresh seed, so expense ids such as 1, 2 and 5 have their seeded status at
// the start of each slot and the slots may run in any order.
class TestQuickExpenseRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString manager() { return token(u"0502345678"_s, u"employee"_s); } // רונית כהן, staff member 1
    // Works at the same daycare as the manager but may neither approve nor sync, which separates
    // the 403 for a missing right from the 404 for another daycare.
    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }
    // Returns just the expenses array. A refused request has no such array and gives an empty
    // list, so callers that care about the status send the request themselves.
    QJsonArray listed(const QString &bearer, const QString &query = {})
    {
        return backend.send("GET", u"/expense/quick"_s + query, {}, bearer).json().value(u"expenses"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Runs before each slot. The kept tokens are dropped together with the old data, so no slot
    // uses one issued before the reset.
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void seedShowsEveryStatus()
    {
        const QJsonArray all = listed(manager());
        QSet<QString> statuses;
        for (const QJsonValue &expense : all) {
            QCOMPARE(expense[u"daycare_id"_s].toInteger(), 1);
            statuses.insert(expense[u"status"_s].toString());
        }
        // Compared as a set, so order and repeats do not matter, but a missing status or an
        // unexpected fifth one fails.
        QCOMPARE(statuses, (QSet<QString>{u"pending"_s, u"approved"_s, u"synced"_s, u"error"_s}));
        QCOMPARE(expenseById(all, 5).value(u"wallet_name"_s).toString(), u"ביט של הגן"_s);
        // Going through QVariant accepts both true and the number 1, whereas toBool() on the JSON
        // value would read 1 as false.
        QVERIFY(expenseById(all, 3).value(u"is_credit"_s).toVariant().toBool());
        const QString receipt = expenseById(all, 1).value(u"receipt_image_url"_s).toString();
        const BackendReply picture = backend.send("GET", expenseApiPath(receipt), {}, manager());
        QCOMPARE(picture.status, 200);
        // These are the first four bytes of the PNG signature. The hex escape ends before the P,
        // because P is not a hex digit.
        QVERIFY(picture.body.startsWith("\x89PNG"));
        // The month is the expense date's.
        const QString month = QDate::currentDate().addDays(-1).toString(u"yyyy-MM"_s);
        for (const QJsonValue &expense : listed(manager(), u"?month="_s + month))
            QVERIFY(expense[u"expense_date"_s].toString().startsWith(month));
        // The month must have two digits, so 2026-1 is refused and not read as January.
        QCOMPARE(backend.send("GET", u"/expense/quick?month=2026-1"_s, {}, manager()).status, 400);
    }

    // Sends a foreign employee, daycare and status along with a new expense and expects all three
    // to be ignored in favour of the token and the initial status pending.
    void recorderAndDaycareFromTheToken()
    {
        const BackendReply made = backend.send("POST", u"/expense/quick"_s,
                                               QJsonObject{{u"amount"_s, 12.5},
                                                           {u"expense_date"_s, u"2026-12-01"_s},
                                                           {u"employee_id"_s, 99},
                                                           {u"daycare_id"_s, 2},
                                                           {u"status"_s, u"synced"_s},
                                                           {u"expense_time"_s, u"09:30"_s},
                                                           {u"wallet_id"_s, 1}},
                                               manager());
        QCOMPARE(made.status, 201);
        const QJsonObject expense = made.json().value(u"expense"_s).toObject();
        QCOMPARE(expense.value(u"employee_id"_s).toInteger(), 1);
        QCOMPARE(expense.value(u"daycare_id"_s).toInteger(), 1);
        QCOMPARE(expense.value(u"status"_s).toString(), u"pending"_s);
        QCOMPARE(expense.value(u"expense_time"_s).toString(), u"09:30"_s);
        QCOMPARE(expense.value(u"wallet_name"_s).toString(), u"ביט של הגן"_s);
        // A change keeps the status and the recorder.
        const qint64 id = made.json().value(u"id"_s).toInteger();
        // The owner, who did not record the expense, makes the change. Status and recorder in the
        // body are ignored again, so approval cannot be reached by an edit, and expense_time,
        // which was not sent, keeps its value.
        const BackendReply changed = backend.send(
            "PUT", u"/expense/quick/%1"_s.arg(id),
            QJsonObject{{u"notes"_s, u"הערה"_s}, {u"status"_s, u"approved"_s}, {u"employee_id"_s, 7}}, owner());
        QCOMPARE(changed.json().value(u"expense"_s)[u"status"_s].toString(), u"pending"_s);
        QCOMPARE(changed.json().value(u"expense"_s)[u"employee_id"_s].toInteger(), 1);
        QCOMPARE(changed.json().value(u"expense"_s)[u"expense_time"_s].toString(), u"09:30"_s);
    }

    void receiptWithTheExpense()
    {
        // Form fields arrive as text, so has_vat and the amounts have to be converted by the
        // backend. The employee_id of 42 must be ignored here just as in a JSON request.
        const QByteArray body = receiptForm({{"amount", "100"},
                                             {"expense_date", "2026-12-02"},
                                             {"has_vat", "true"},
                                             {"vat_amount", "14.53"},
                                             {"description", "ספרים"},
                                             {"employee_id", "42"}},
                                            kReceiptPng);
        const BackendReply made = nuvela::test::postForm(backend, u"/expense/quick"_s, body, manager());
        QCOMPARE(made.status, 201);
        const QJsonObject expense = made.json().value(u"expense"_s).toObject();
        QCOMPARE(expense.value(u"employee_id"_s).toInteger(), 1);
        QVERIFY(expense.value(u"has_vat"_s).toVariant().toBool());
        const QString receipt = expense.value(u"receipt_image_url"_s).toString();
        QVERIFY(receipt.contains(u"/files/"_s));
        // The whole body is compared, so the stored picture must come back byte for byte. The
        // owner may read it although the manager uploaded it.
        QCOMPARE(backend.send("GET", expenseApiPath(receipt), {}, owner()).body, kReceiptPng);
        // Another staff member of the daycare does not see it.
        QCOMPARE(backend.send("GET", expenseApiPath(receipt), {}, plainStaff()).status, 403);
        // An amount alone, with no date and no picture, is not enough for an expense.
        QCOMPARE(
            nuvela::test::postForm(backend, u"/expense/quick"_s, receiptForm({{"amount", "5"}}, {}), manager()).status,
            400);
        QCOMPARE(nuvela::test::postForm(backend, u"/expense/quick"_s, receiptForm({{"amount", "5"}}, "not a picture"),
                                        manager())
                     .status,
                 400);
    }

    // Takes expense 1 from pending through approved to synced, trying each step too early or twice
    // on the way. Only then does it run the batch, whose count depends on expense 1 having been
    // booked already.
    void approveThenSync()
    {
        const auto post = [this](const QString &path, const QString &bearer) {
            return backend.send("POST", path, QJsonObject(), bearer);
        };
        QCOMPARE(post(u"/expense/quick/1/approve"_s, plainStaff()).status, 403);
        QCOMPARE(post(u"/expense/quick/1/approve"_s, northOwner()).status, 404);
        QCOMPARE(post(u"/expense/quick/1/sync"_s, manager()).status, 409); // still pending
        const BackendReply approved = post(u"/expense/quick/1/approve"_s, manager());
        QCOMPARE(approved.status, 200);
        QCOMPARE(approved.json().value(u"expense"_s)[u"status"_s].toString(), u"approved"_s);
        // The approver is the staff id behind the manager's token, since the request body is
        // empty.
        QCOMPARE(approved.json().value(u"expense"_s)[u"approved_by"_s].toInteger(), 1);
        QCOMPARE(post(u"/expense/quick/1/approve"_s, manager()).status, 409);
        const BackendReply synced = post(u"/expense/quick/1/sync"_s, manager());
        QCOMPARE(synced.status, 200);
        QVERIFY(synced.json().value(u"cashflow_entry_id"_s).toInteger() > 0);
        // Reads the list again to show that the new status was stored and not merely returned in
        // the sync reply.
        QCOMPARE(expenseById(listed(manager()), 1).value(u"status"_s).toString(), u"synced"_s);
        QCOMPARE(post(u"/expense/quick/1/sync"_s, manager()).status, 409);

        // The batch books the approved ones (2 and 5 of the seed).
        QCOMPARE(post(u"/expense/sync-all"_s, plainStaff()).status, 403);
        // Expense 1 was approved during this slot but is already synced, so it is left out and the
        // count is 2, not 3.
        const QJsonObject batch = post(u"/expense/sync-all"_s, owner()).json();
        QCOMPARE(batch.value(u"synced_count"_s).toInt(), 2);
        QCOMPARE(batch.value(u"failed_count"_s).toInt(), 0);
        QCOMPARE(expenseById(listed(owner()), 5).value(u"status"_s).toString(), u"synced"_s);
        // With nothing approved left to book, a repeated batch succeeds with a count of 0, unlike
        // a repeated single sync, which is a conflict.
        QCOMPARE(post(u"/expense/sync-all"_s, owner()).json().value(u"synced_count"_s).toInt(), 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestQuickExpenseRoutes)
#include "tst_quick_expense_routes.moc"
