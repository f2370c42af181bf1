/*
 * Checks how Expense is read from JSON and written back: the defaults for missing fields, the
 * handling of dates, the parsing of enumeration names, the order of the written keys and copying
 * with changes. Functions ending in _data fill a table, and Qt Test runs the function of the same
 * base name once for each row. Before each run init() sets up a clock fixed at 9 March 2026,
 * 10:00, so defaults that mean "now" or "today" can be compared with exact values.
 */
#include "models/expense.h"
#include "support/fake_clock.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::jsonObject;

namespace {

// The order is part of the check, because QCOMPARE on string lists compares element by element.
// Optional fields without a value must leave no key behind, so one extra key fails the test just
// as a missing one does.
const QStringList kBareKeys{u"daycare_id"_s,     u"employee_id"_s,   u"expense_date"_s, u"amount"_s,   u"has_vat"_s,
                            u"payment_source"_s, u"document_type"_s, u"status"_s,       u"is_credit"_s};

} // namespace

class TestExpense : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row too, not just once per function. The literal
    // 2026-03-09 in the tests below is this clock's day, so both must change together.
    void init() { m_clock = std::make_unique<test::FakeClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 0))); }
    // Destroying the clock here keeps two from existing at once: the assignment in init() would
    // otherwise build the new clock before deleting the old one.
    void cleanup() { m_clock.reset(); }

    void bareExpenseWritesNineKeys();
    void expenseDate_data();
    void expenseDate();
    void createdAtDefaultsToNow();
    void enumerations_data();
    void enumerations();
    void fullToJsonOrder();
    void copyWithKeepsWhatIsNotGiven();
    void labelsIconsColours();

private:
    std::unique_ptr<test::FakeClock> m_clock;
};

void TestExpense::bareExpenseWritesNineKeys()
{
    // No expense date is set here, yet expense_date is still among the expected keys.
    Expense built;
    built.daycareId = 4;
    built.employeeId = 8;
    built.amount = 12.5;
    QCOMPARE(built.toOrderedJson().keys(), kBareKeys);
    QCOMPARE(built.status, ExpenseStatus::pending);
    // The second way to get a bare expense, from an empty object, must end in the same nine keys
    // as the one built by hand.
    const OrderedJson read = Expense::fromJson({}).toOrderedJson();
    QCOMPARE(read.keys(), kBareKeys);
    QCOMPARE(read.value(u"payment_source"_s).toString(), u"cash"_s);
    QCOMPARE(read.value(u"document_type"_s).toString(), u"receipt"_s);
    QCOMPARE(read.value(u"status"_s).toString(), u"pending"_s);
    QCOMPARE(read.value(u"has_vat"_s).toInteger(), 0);
    QCOMPARE(read.value(u"expense_date"_s).toString(), u"2026-03-09"_s);
}

void TestExpense::expenseDate_data()
{
    // This column holds a raw JSON fragment, quotes included, so that a null can stand in the same
    // column as text. The "sent" column is what goes back out and "date" is what was understood.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QDate>("date");
    QTest::newRow("date") << QByteArray(R"("2024-03-05")") << u"2024-03-05"_s << QDate(2024, 3, 5);
    // The time of day is dropped on writing: 2024-03-05T18:30:00 goes out as 2024-03-05.
    QTest::newRow("date with time") << QByteArray(R"("2024-03-05T18:30:00")") << u"2024-03-05"_s << QDate(2024, 3, 5);
    QTest::newRow("blank separator") << QByteArray(R"("2024-03-05 23:59:59")") << u"2024-03-05"_s << QDate(2024, 3, 5);
    // Unreadable dates go back as they came, so an update does not re-date the expense.
    QTest::newRow("unreadable kept") << QByteArray(R"("05/03/2024")") << u"05/03/2024"_s << QDate(2026, 3, 9);
    // Unlike unreadable text, an empty value is not kept: both the sent text and the date become
    // the clock's day.
    QTest::newRow("empty is today") << QByteArray(R"("")") << u"2026-03-09"_s << QDate(2026, 3, 9);
    QTest::newRow("null is today") << QByteArray("null") << u"2026-03-09"_s << QDate(2026, 3, 9);
}

void TestExpense::expenseDate()
{
    QFETCH(QByteArray, value);
    const Expense e = Expense::fromJson(jsonObject("{\"expense_date\":" + value + "}"));
    // The second argument of QTEST names a column, so the value is compared with the "sent" cell
    // of the current row.
    QTEST(e.toJson().value(u"expense_date").toString(), "sent");
    QTEST(e.expenseDate.date(), "date");
}

void TestExpense::createdAtDefaultsToNow()
{
    // Text that is not a date gives the clock's present moment. syncedAt has no such default and
    // stays empty, so an expense never looks synced merely because the field was missing.
    QCOMPARE(Expense::fromJson(jsonObject(R"({"created_at":"junk"})")).createdAt, m_clock->now());
    QCOMPARE(Expense::fromJson(jsonObject(R"({"created_at":"2024-01-02 08:00:00"})")).createdAt,
             QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
    QVERIFY(!Expense::fromJson({}).syncedAt);
}

void TestExpense::enumerations_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<PaymentSource>("source");
    QTest::addColumn<DocumentType>("document");
    QTest::addColumn<ExpenseStatus>("status");
    QTest::newRow("exact names") << QByteArray(
        R"({"payment_source":"googlePay","document_type":"taxInvoice","status":"synced"})")
                                 << PaymentSource::googlePay << DocumentType::taxInvoice << ExpenseStatus::synced;
    // Names must match exactly. One capital letter is enough to lose the match, and each field
    // then takes its own default: cash, receipt and pending, as for an empty object.
    QTest::newRow("case differs") << QByteArray(
        R"({"payment_source":"Bit","document_type":"Invoice","status":"Approved"})")
                                  << PaymentSource::cash << DocumentType::receipt << ExpenseStatus::pending;
    // Numbers and booleans end in the same defaults as unknown names and do not make the read
    // fail.
    QTest::newRow("not text") << QByteArray(R"({"payment_source":1,"document_type":5,"status":true})")
                              << PaymentSource::cash << DocumentType::receipt << ExpenseStatus::pending;
    QTest::newRow("unknown names") << QByteArray(R"({"payment_source":"check","document_type":"memo","status":"done"})")
                                   << PaymentSource::cash << DocumentType::receipt << ExpenseStatus::pending;
}

void TestExpense::enumerations()
{
    QFETCH(QByteArray, json);
    const Expense e = Expense::fromJson(jsonObject(json));
    QTEST(e.paymentSource, "source");
    QTEST(e.documentType, "document");
    QTEST(e.status, "status");
}

void TestExpense::fullToJsonOrder()
{
    // Several values come in an unusual form on purpose: id and amount as text, has_vat as a word.
    // Six of the keys given here are missing from the expected output: category_name, wallet_name,
    // receipt_image_url, ocr_raw_text, cashflow_entry_id and updated_at.
    const Expense e = Expense::fromJson(jsonObject(R"({
        "id":"31","daycare_id":2,"employee_id":5,"expense_date":"2024-02-01","expense_time":"09:15",
        "amount":"117","vat_amount":17,"amount_before_vat":100,"has_vat":"yes","category_id":15,
        "category_name":"מזון","description":"ירקות","vendor_name":"שוק","vendor_id":"5123",
        "payment_source":"creditCard","wallet_id":3,"wallet_name":"ויזה","document_type":"invoice",
        "document_number":"A-7","status":"approved","receipt_image_url":"u","ocr_raw_text":"t",
        "is_credit":0,"cashflow_entry_id":9,"notes":"n","updated_at":"x"})"));
    QCOMPARE(e.toOrderedJson().keys(),
             (QStringList{u"id"_s,
                          u"daycare_id"_s,
                          u"employee_id"_s,
                          u"expense_date"_s,
                          u"expense_time"_s,
                          u"amount"_s,
                          u"vat_amount"_s,
                          u"amount_before_vat"_s,
                          u"has_vat"_s,
                          u"category_id"_s,
                          u"description"_s,
                          u"vendor_name"_s,
                          u"vendor_id"_s,
                          u"payment_source"_s,
                          u"wallet_id"_s,
                          u"document_type"_s,
                          u"document_number"_s,
                          u"status"_s,
                          u"is_credit"_s,
                          u"notes"_s}));
    QCOMPARE(e.amount, 117.0);
    // toInteger() gives 0 for a JSON boolean, so a 1 shows that "yes" was read as true and written
    // as a number.
    QCOMPARE(e.toJson().value(u"has_vat").toInteger(), 1);
    // The category name is read and kept in memory although toOrderedJson() does not write it.
    QCOMPARE(e.categoryName, std::optional<QString>(u"מזון"_s));
}

void TestExpense::copyWithKeepsWhatIsNotGiven()
{
    const Expense e = Expense::fromJson(jsonObject(R"({"cashflow_entry_id":9,"approved_at":"2024-01-01T10:00:00"})"));
    const QDateTime synced(QDate(2024, 1, 2), QTime(11, 0));
    // A nullopt argument means "keep the old value", so the entry id stays 9. It follows that
    // passing nullopt cannot clear that field.
    const Expense s = e.copyWith(ExpenseStatus::synced, synced, std::nullopt);
    QCOMPARE(s.status, ExpenseStatus::synced);
    QCOMPARE(s.cashflowEntryId, std::optional<qint64>(9));
    QCOMPARE(s.syncedAt, std::optional<QDateTime>(synced));
    QCOMPARE(s.approvedAt, e.approvedAt);
    // An id that is given replaces the old one, 9 becoming 12.
    QCOMPARE(e.copyWith(ExpenseStatus::approved, std::nullopt, 12).cashflowEntryId, std::optional<qint64>(12));
}

void TestExpense::labelsIconsColours()
{
    QCOMPARE(label(PaymentSource::googlePay), u"Google Pay"_s);
    QCOMPARE(icon(PaymentSource::bankTransfer), u"account_balance"_s);
    QCOMPARE(label(DocumentType::proforma), u"חשבונית עסקה"_s);
    QCOMPARE(icon(DocumentType::paymentNotice), u"notification_important"_s);
    QCOMPARE(label(ExpenseStatus::synced), u"מסונכרנת"_s);
    // Colours are 0xAARRGGBB, so the leading FF makes this one fully opaque.
    QCOMPARE(color(ExpenseStatus::error), quint32(0xFFF44336));
    // textForm() puts the type name in front, unlike the bare names such as "cash" that the JSON
    // carries.
    QCOMPARE(textForm(PaymentSource::cash), u"PaymentSource.cash"_s);
    QCOMPARE(allDocumentTypes().size(), 11);
    // Pins the order of the list as well as its content: cash must be the sixth wallet type.
    QCOMPARE(allWalletTypes().at(5), WalletType::cash);
    QCOMPARE(wireName(WalletType::bankAccount), u"bankAccount"_s);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the
// end of this same file for the test to link.
NUVELA_TEST_GUILESS_MAIN(TestExpense)
#include "tst_expense.moc"
