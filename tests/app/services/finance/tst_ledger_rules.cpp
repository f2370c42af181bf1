// The ledger tabs' readers: the vendor list's counts, filters and chips;
// the quick entries, their sums and bodies; the account lists under their
// keys, the card and wallet lines, the wallet's month and colour; the
// reconciliation's figures and the unmatched items.

#include "services/finance/ledger_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::ledger;

namespace {

// Feeds short JSON literals to the ledger readers and compares the counts, sums, display lines and
// request bodies they produce. ledgerObject parses a literal into one record and ledgerRecords
// into a list; the slots pass these on, often from reader to draft to body, as the edit forms'
// data would go. The slots share no state. A literal with a typing error does not fail by itself:
// it parses to an empty object or list, and shows up later as an unexpected default. Missing keys
// should give defaults, while some wrongly shaped lists must throw.
QJsonObject ledgerObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// An element that is not an object becomes an empty record rather than being skipped, so the list
// keeps the length and the positions of the JSON array.
QList<QJsonObject> ledgerRecords(const char *text)
{
    QList<QJsonObject> out;
    for (const QJsonValue &value : QJsonDocument::fromJson(QByteArray(text)).array())
        out.append(value.toObject());
    return out;
}

// Direction marks and no-break spaces are invisible in a failure message yet make two texts
// unequal. Removing the marks and using plain spaces lets the expected amount be typed normally.
QString ledgerPlain(QString text)
{
    for (const QChar mark : {QChar(0x200F), QChar(0x200E)})
        text.remove(mark);
    return text.replace(QChar(0x00A0), u' ');
}

} // namespace

class TstLedgerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textForms()
    {
        QCOMPARE(textForm(ledgerObject(R"({"v":12})").value(u"v"_s)), u"12"_s);
        // The JSON reader keeps 12.0 as the whole number 12; a fraction stays a real number.
        QCOMPARE(textForm(ledgerObject(R"({"v":12.5})").value(u"v"_s)), u"12.5"_s);
        // A fraction is not cut to 12 but reads 0, and so does a JSON true. Text is trimmed first,
        // so " 7 " gives 7.
        QCOMPARE(intOf(ledgerObject(R"({"v":12.5})").value(u"v"_s)), 0);
        QCOMPARE(intOf(ledgerObject(R"({"v":" 7 "})").value(u"v"_s)), 7);
        QCOMPARE(intOf(ledgerObject(R"({"v":true})").value(u"v"_s)), 0);
        QCOMPARE(intOf(QJsonValue()), 0);
    }

    void vendorCounts()
    {
        // No summary: the total is the number of records, the rest 0.
        VendorList list = parseVendors(ledgerObject(R"({"vendors":[{"id":1},{"id":2}]})"));
        QCOMPARE(list.counts.total, 2);
        QCOMPARE(list.counts.business, 0);
        // A real-number total reads 0.
        list = parseVendors(
            ledgerObject(R"({"vendors":[{"id":1}],"summary":{"total":12.5,"business":"3","auto_learned":1}})"));
        // Once a summary is there its total is used as read, with no return to the number of
        // records: one vendor is listed and the total is still 0.
        QCOMPARE(list.counts.total, 0);
        QCOMPARE(list.counts.business, 3);
        QCOMPARE(list.counts.autoLearned, 1);
        QCOMPARE(vendorFooter({4, 2, 1, 1}), u"4 סה\"כ ספקים | 2 ספקי עסק | 1 ספקי בית | 1 נלמדו אוטומטית"_s);
        // A wrong shape throws instead of reading as an empty list: a record in place of the list,
        // a number in place of a vendor, a list in place of the summary.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseVendors(ledgerObject(R"({"vendors":{}})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseVendors(ledgerObject(R"({"vendors":[1]})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseVendors(ledgerObject(R"({"vendors":[],"summary":[]})")));
    }

    void vendorFilters()
    {
        const QList<QJsonObject> vendors = ledgerRecords(R"([
            {"id":1,"vendor_display_name":"ABC Market","vendor_type":"Business","source":"manual"},
            {"id":2,"vendor_pattern":"xyz","category_name":"מזון","source":"AI"},
            {"id":3,"vendor_display_name":"בית","vendor_type":"home","source":"csv"}])");
        // The filter's three values are the search text, the type and the source, and an empty one
        // lets every vendor through. The search is trimmed and ignores case; the next check shows
        // that it also looks at the category name.
        QCOMPARE(filterVendors(vendors, {u"  abc "_s, {}, {}}).size(), 1);
        QCOMPARE(filterVendors(vendors, {u"מזון"_s, {}, {}}).first().value(u"id"_s).toInt(), 2);
        // A capital type passes its filter; a rule without a type passes none.
        const QList<QJsonObject> business = filterVendors(vendors, {{}, u"business"_s, {}});
        QCOMPARE(business.size(), 1);
        QCOMPARE(business.first().value(u"id"_s).toInt(), 1);
        QCOMPARE(filterVendors(vendors, {{}, {}, u"ai"_s}).size(), 1);
        // A chip pressed twice goes back to all; another chip moves the filter.
        QCOMPARE(toggledFilter(toggledFilter(QString(), u"business"_s), u"business"_s), QString());
        QCOMPARE(toggledFilter(u"manual"_s, u"ai"_s), u"ai"_s);
        // An unknown source keeps its own text and gets the grey colour, while a known one is
        // recognised in any case.
        QCOMPARE(vendorSourceLabel(u"csv"_s), u"csv"_s);
        QCOMPARE(vendorSourceColor(u"csv"_s), 0xFF757575u);
        QCOMPARE(vendorSourceLabel(u"AUTO"_s), u"אוטומטי"_s);
        QCOMPARE(vendorTypeIcon(QString()), u"❓"_s);
        QCOMPARE(vendorTitle(vendors.at(1)), u"xyz"_s);
        // The default name stands in for a missing display name, not for an empty one, and the
        // pattern is not used here, unlike in vendorTitle.
        QCOMPARE(vendorDeleteName(ledgerObject(R"({"vendor_display_name":"","vendor_pattern":"p"})")), QString());
        QCOMPARE(vendorDeleteName(QJsonObject()), u"ספק"_s);
    }

    void vendorBodies()
    {
        VendorDraft draft =
            vendorDraft(ledgerObject(R"({"vendor_pattern":" PAZ ","vendor_display_name":"פז","source":"ai",
                                                   "match_type":"fuzzy"})"));
        QCOMPARE(draft.matchType, u"fuzzy"_s);
        QCOMPARE(draft.section, u"business"_s);
        const QJsonObject body = vendorBody(draft);
        // The draft came from a rule with the source "ai", but what the form saves is sent as
        // "manual". The match type, by contrast, goes back as it was read.
        QCOMPARE(body.value(u"source"_s).toString(), u"manual"_s);
        QCOMPARE(body.value(u"vendor_pattern"_s).toString(), u"PAZ"_s);
        QCOMPARE(body.value(u"match_type"_s).toString(), u"fuzzy"_s);
        draft.displayName = u"   "_s;
        QVERIFY(!vendorDraftComplete(draft));
    }

    void quickEntryRules()
    {
        // Entries 1, 4 and 5 count as quick by their source and entry 2 by its section, in any
        // case; entry 3 is the one left out. The amounts sit under three different keys and partly
        // as text, to cover each way of reading them.
        const QList<QJsonObject> entries = ledgerRecords(R"([
            {"id":1,"source":"quick_expense","status":"pending","amount":"12.5","payment_method":"Cash"},
            {"id":2,"section":"Quick","status":"approved","sum":30},
            {"id":3,"section":"business","source":"manual","status":"pending","amount":99},
            {"id":4,"source":"quick","amount":"abc"},
            {"id":5,"source":"quick","status":"synced","value":7}])");
        QCOMPARE(quickEntries(entries).size(), 4);
        QCOMPARE(quickSum(entries, u"pending"_s), 12.5);
        QCOMPARE(quickSum(entries, u"approved"_s), 30.0);
        // The total takes the quick entries whatever their status: 12.5 + 30 + 0 + 7 = 49.5. The
        // amount "abc" adds 0, and the 99 belongs to the entry that is not quick.
        QCOMPARE(quickSum(entries, u"total"_s), 49.5);
        // An entry without a status counts only in the month's total, though it reads "ממתין".
        QCOMPARE(quickBadge(quickStatus(entries.at(3))).text, u"ממתין"_s);
        QCOMPARE(filteredQuickEntries(entries, {u"approved"_s, u"all"_s}).size(), 1);
        QCOMPARE(filteredQuickEntries(entries, {u"all"_s, u"cash"_s}).size(), 1);
        QCOMPARE(quickTitle(QJsonObject(), u"(ללא כותרת)"_s), u"(ללא כותרת)"_s);
        QCOMPARE(quickSubtitle(ledgerObject(R"({"date":"2025-01-09","category_name_he":"מזון"})")),
                 u"09/01/2025 · מזון"_s);
    }

    void quickBodies()
    {
        const QJsonObject add =
            quickAddBody(1250.5, u" חלב "_s, QDate(2024, 11, 1), std::nullopt, u"AAAA"_s, u"r.jpg"_s);
        QCOMPARE(add.value(u"source"_s).toString(), u"quick"_s);
        QCOMPARE(add.value(u"year"_s).toInt(), 2024);
        QCOMPARE(add.value(u"month"_s).toInt(), 11);
        QCOMPARE(add.value(u"description"_s).toString(), u"חלב"_s);
        // An absent category or receipt leaves its key out of the body altogether, instead of
        // sending null or 0. The year and month are taken from the date, here 2024 and 11.
        QVERIFY(!add.contains(u"category_id"_s));
        QCOMPARE(add.value(u"receipt_image_name"_s).toString(), u"r.jpg"_s);
        const QJsonObject typed = quickAddBody(5, QString(), QDate(2024, 1, 1), 4, std::nullopt, std::nullopt);
        QVERIFY(!typed.contains(u"receipt_image_base64"_s));
        QCOMPARE(typed.value(u"category_id"_s).toInteger(), 4);
        QVERIFY(!quickUpdateBody(5, u"x"_s, std::nullopt).contains(u"category_id"_s));
        // The preset's amount becomes text, the title serves as the description when none is
        // given, and the id is accepted as text. An id of 0 means no category, so it must not
        // reach a body as a real one.
        const QuickPreset preset = quickPreset(ledgerObject(R"({"title":"T","amount":12.5,"category_id":"7"})"));
        QCOMPARE(preset.amount, u"12.5"_s);
        QCOMPARE(preset.description, u"T"_s);
        QCOMPARE(preset.categoryId, std::optional<qint64>(7));
        QCOMPARE(quickPreset(ledgerObject(R"({"category_id":0})")).categoryId, std::nullopt);
    }

    // Qt Test pairs this slot with accountLists by the _data suffix and runs that one once per
    // row; QFETCH finds the columns by these names and types.
    void accountLists_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("accounts") << QByteArray(R"({"accounts":[{"id":1},{"id":2}]})") << 2;
        QTest::newRow("data") << QByteArray(R"({"data":[{"id":1}]})") << 1;
        QTest::newRow("items") << QByteArray(R"({"items":[{"id":1}]})") << 1;
        // The first key present decides, even with the wrong type: the record under "accounts"
        // gives an empty list, and the filled list under "data" is not tried.
        QTest::newRow("a record where the list is due")
            << QByteArray(R"({"accounts":{"id":1},"data":[{"id":1}]})") << 0;
        QTest::newRow("none") << QByteArray(R"({})") << 0;
    }
    void accountLists()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QCOMPARE(accountList(QJsonDocument::fromJson(reply).object(), {u"accounts", u"data", u"items"}).size(), count);
    }

    void accountTexts()
    {
        QCOMPARE(bankName(ledgerObject(R"({"name":"N"})")), u"N"_s);
        QCOMPARE(bankName(QJsonObject()), u"חשבון"_s);
        QCOMPARE(bankDetailLine(ledgerObject(R"({"branch":"612","account_number":"345"})")), u"סניף 612 · חשבון 345"_s);
        // The edit form reads branch_code; the card only branch.
        const QJsonObject coded = ledgerObject(R"({"branch_code":"77"})");
        QCOMPARE(bankDetailLine(coded), QString());
        QCOMPARE(bankDraft(coded).branch, u"77"_s);
        // A balance of 0 is still shown; the line is empty when the balance is missing.
        QCOMPARE(ledgerPlain(bankBalanceLine(ledgerObject(R"({"last_balance":0})"))), u"יתרה אחרונה: 0 ₪"_s);
        QCOMPARE(bankBalanceLine(QJsonObject()), QString());
        BankDraft draft{u" לאומי "_s, QString(), u"12"_s, u"home"_s};
        QCOMPARE(bankCreateBody(draft).value(u"branch"_s).toString(), QString());
        // The update body names the field branch_code, the key bankDraft can read back, and must
        // not send branch beside it.
        QVERIFY(bankUpdateBody(draft).contains(u"branch_code"_s));
        QVERIFY(!bankUpdateBody(draft).contains(u"branch"_s));
        QCOMPARE(importedCount(QJsonObject()), u"0"_s);
        QCOMPARE(importedCount(ledgerObject(R"({"count":5})")), u"5"_s);
        QCOMPARE(importedText(ledgerObject(R"({"imported_count":3,"truncated":false})"), u"X"_s),
                 u"יובאו 3 תנועות לחשבון X"_s);
        // Cut short without the counts of what was read and left out.
        QVERIFY(importLeftRowsOut(ledgerObject(R"({"truncated":true})")));
        QCOMPARE(importedText(ledgerObject(R"({"count":0,"truncated":true})"), u"X"_s),
                 u"יובאו 0 תנועות לחשבון X. הקובץ ארוך מדי: נקראו רק השורות הראשונות, ושאר השורות לא יובאו. "
                 "יש לפצל את הקובץ ולייבא את השאר."_s);
        QCOMPARE(deletedText(u"החשבון"_s, u"X"_s), u"החשבון \"X\" נמחק"_s);

        QCOMPARE(cardSubtitle(ledgerObject(R"({"last4":"1234","card_type":"visa","section":"business"})")),
                 u"•••• 1234 · VISA · עסקי"_s);
        // The digits are found under either key, and a missing type shows as OTHER. The edit draft
        // below starts from visa instead, so the two defaults differ.
        QCOMPARE(cardSubtitle(ledgerObject(R"({"last_four":"9"})")), u"•••• 9 · OTHER"_s);
        QCOMPARE(cardDraft(QJsonObject()).type, u"visa"_s);
        QVERIFY(cardUsesOutlinedIcon(u"AMEX"_s));
        QVERIFY(!cardUsesOutlinedIcon(u"visa"_s));
    }

    void walletRules()
    {
        // A missing flag means business. A present one is read as a number, so the text "1"
        // counts, while a JSON true does not, in line with intOf reading true as 0.
        QVERIFY(walletIsBusiness(QJsonObject()));
        QVERIFY(!walletIsBusiness(ledgerObject(R"({"is_business":true})")));
        QVERIFY(walletIsBusiness(ledgerObject(R"({"is_business":"1"})")));
        QVERIFY(!walletIsBusiness(ledgerObject(R"({"is_business":0})")));
        const QList<QJsonObject> entries = ledgerRecords(R"([
            {"mobile_wallet_id":3,"amount":100,"category_type":"INCOME"},
            {"mobile_wallet_id":"3","amount":"30","type":"income"},
            {"mobile_wallet_id":3,"amount":50,"type":"expense"},
            {"mobile_wallet_id":4,"amount":500,"type":"income"},
            {"amount":9,"type":"expense"}])");
        // Income adds and expense subtracts: 100 + 30 - 50 = 80. The id matches as number or text,
        // and the kind is read from category_type or type in any case. The 500 belongs to wallet
        // 4.
        QCOMPARE(walletSum(entries, 3), 80.0);
        // An entry without a wallet id reads as wallet 0, so its expense of 9 appears under that
        // id.
        QCOMPARE(walletSum(entries, 0), -9.0);
        QCOMPARE(walletSubtitle(ledgerObject(R"({"wallet_type":"bit"})"), 0), u"bit · עסקי"_s);
        QCOMPARE(ledger::parseHexColor(u"388e3c"_s), 0xFF388E3Cu);
        QCOMPARE(ledger::parseHexColor(u"#388E3C"_s), 0xFF388E3Cu);
        // This reader, unlike the finance one, gives a colour even for bad text, with two separate
        // fallbacks: one for a wrong length, another for six characters that are not hex digits.
        QCOMPARE(ledger::parseHexColor(u"#abc"_s), 0xFF7C9EB2u);
        QCOMPARE(ledger::parseHexColor(u"#GGGGGG"_s), 0xFF1976D2u);
        // The flag has to go out as the number 1. toInt gives 0 for a JSON true, so a boolean
        // would fail here, and walletIsBusiness would read it back as not business.
        QCOMPARE(walletBody(walletDraft(QJsonObject())).value(u"is_business"_s).toInt(), 1);
    }

    void reconciliationRules()
    {
        ReconciliationFigures figures = reconciliationFigures(ledgerObject(R"({"income_tx":"500","income_doc":320})"));
        // With no gap in the reply it is worked out from the two sums, 500 - 320 = 180. The
        // expense side has no figures at all, so its gap is 0 and it counts as balanced.
        QCOMPARE(figures.income.gap, 180.0);
        QVERIFY(!figures.income.balanced());
        QVERIFY(figures.expense.balanced());
        figures =
            reconciliationFigures(ledgerObject(R"({"income_gap":0.004,"expense_gap":-0.02,"uncategorized":2.7})"));
        // The size of the gap matters, not its sign: 0.004 is within the tolerance and -0.02 is
        // outside it.
        QVERIFY(figures.income.balanced());
        QVERIFY(!figures.expense.balanced());
        // Here a fraction is cut, 2.7 to 2, whereas intOf would give 0.
        QCOMPARE(figures.uncategorized, 2);

        const QJsonObject reply =
            ledgerObject(R"({"transactions":[{"id":"4","amount":"-220","narration":"PAZ","date":"d"}],
                                             "documents":[{"id":9,"amount":220,"title":"t"},{"id":10,"amount":"x"}]})");
        const QList<UnreconciledItem> transactions = unreconciledTransactions(reply);
        QCOMPARE(transactions.first().id, 4);
        // The sign is dropped on reading. That is what lets a payment of -220 match a document of
        // 220 in the amountsMatch check below.
        QCOMPARE(transactions.first().amount, 220.0);
        QCOMPARE(transactions.first().title, u"PAZ"_s);
        const QList<UnreconciledItem> documents = openDocuments(reply);
        QCOMPARE(documents.at(1).title, u"(ללא ספק)"_s);
        QVERIFY(amountsMatch(transactions.first().amount, documents.first().amount));
        QVERIFY(!amountsMatch(220, 220.02));
        QVERIFY(openDocuments(QJsonObject()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, openDocuments(ledgerObject(R"({"documents":"x"})")));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstLedgerRules)
#include "tst_ledger_rules.moc"
