// The local backend's ledgers beside the cash flow: who may call them and
// across which daycare; vendor rules with their checks and the regex bound;
// quick entries and their receipts; bank accounts and the statement import
// with its size cap and refusal of workbooks; cards and wallets; and the
// reconciliation's figures, matches and automatic matching.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Base64 output is plain ASCII, so fromLatin1() loses nothing. The input is not looked at, which
// lets the tests wrap text, workbooks and oversized data the same way.
QString base64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

// A 1x1 PNG.
QByteArray tinyPng()
{
    // Returns the decoded bytes. quickEntries() encodes them again through base64(), as a client
    // would with a picture it has read.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

} // namespace

// Each test starts from the restored seed, so the record ids written into the paths, such as
// vendor 1 or quick entry 40, point at the same records whatever order the tests run in.
class TstLedgerRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Session tokens, filled again by init() before each test; dana is an employee like manager,
    // but is refused throughout the ledgers.
    QString owner;
    QString manager;
    QString dana;
    QString parent;
    QString otherOwner;
    QDate today;

    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    BackendReply del(const QString &path, const QString &token) { return backend->send("DELETE", path, {}, token); }

private Q_SLOTS:
    void initTestCase()
    {
        // Started once for the whole run with the default options. A failure here stops the run
        // before any test, with the backend's error as the message.
        backend = std::make_unique<LocalBackend>();
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        today = QDate::currentDate();
    }
    void init()
    {
        // Restoring the seed comes before signing in, so the new tokens belong to the fresh state.
        // It also removes what the last test imported, matched or deleted.
        QVERIFY(backend->reset());
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        manager = backend->signIn(u"0502345678"_s, u"employee"_s).value(u"token"_s).toString();
        dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        parent = backend->signIn(u"0541000001"_s, u"parent"_s).value(u"token"_s).toString();
        otherOwner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        QVERIFY(!owner.isEmpty() && !manager.isEmpty() && !dana.isEmpty() && !parent.isEmpty()
                && !otherOwner.isEmpty());
    }
    // Called on the pointer, not on the backend: this ends the backend, where backend->reset()
    // would only restore its data.
    void cleanupTestCase() { backend.reset(); }

    void whoMayCall()
    {
        const QString month = u"year=%1&month=%2"_s.arg(today.year()).arg(today.month());
        // Two of the lists need a query: the reconciliation a month, and the unreconciled lines a
        // type.
        const QStringList lists{u"/owner/vendors"_s,
                                u"/owner/bank-accounts"_s,
                                u"/owner/credit-cards"_s,
                                u"/owner/mobile-wallets"_s,
                                u"/owner/reconciliation?"_s + month,
                                u"/owner/reconciliation/unreconciled?type=bank"_s};
        for (const QString &path : lists) {
            QCOMPARE(get(path, owner).status, 200);
            QCOMPARE(get(path, manager).status, 200);
            QCOMPARE(get(path, dana).status, 403);
            QCOMPARE(get(path, parent).status, 403);
        }
        // The bodies posted to these paths are empty. The answer is still 403 and not 400, so the
        // caller's right is settled before the fields are looked at. An owner with the same empty
        // body would be a different test.
        const QStringList writes{u"/owner/vendors"_s,
                                 u"/owner/vendors/1"_s,
                                 u"/owner/bank-accounts"_s,
                                 u"/owner/bank-accounts/1"_s,
                                 u"/owner/bank-accounts/1/import"_s,
                                 u"/owner/credit-cards/1"_s,
                                 u"/owner/mobile-wallets/1"_s,
                                 u"/owner/quick-expenses/40"_s,
                                 u"/owner/reconciliation/auto"_s,
                                 u"/owner/reconciliation/match"_s};
        for (const QString &path : writes) {
            QCOMPARE(post(path, {}, dana).status, 403);
            QCOMPARE(post(path, {}, parent).status, 403);
        }
        // The ids exist in the seed, so the 403 does not stand for a missing record, and a refused
        // delete leaves it in place.
        for (const QString &path : {u"/owner/vendors/1"_s, u"/owner/bank-accounts/2"_s, u"/owner/credit-cards/1"_s,
                                    u"/owner/mobile-wallets/1"_s, u"/owner/quick-expenses/40"_s}) {
            QCOMPARE(del(path, dana).status, 403);
            QCOMPARE(del(path, parent).status, 403);
        }
    }

    void otherDaycareIsNotFound()
    {
        // Daycare 2's owner sees none of daycare 1's records, and changes none.
        QCOMPARE(
            post(u"/owner/bank-accounts/1"_s, {{u"bank_name"_s, u"x"_s}, {u"account_number"_s, u"1"_s}}, otherOwner)
                .status,
            404);
        // The answer is 404 where staff without the right get 403: this caller may use the
        // ledgers, but the record is not in their daycare, and the answer does not tell them that
        // it exists.
        QCOMPARE(del(u"/owner/bank-accounts/2"_s, otherOwner).status, 404);
        QCOMPARE(post(u"/owner/bank-accounts/1/import"_s, {{u"file_base64"_s, base64("a,b\n")}}, otherOwner).status,
                 404);
        QCOMPARE(del(u"/owner/credit-cards/1"_s, otherOwner).status, 404);
        QCOMPARE(del(u"/owner/mobile-wallets/1"_s, otherOwner).status, 404);
        QCOMPARE(del(u"/owner/vendors/1"_s, otherOwner).status, 404);
        QCOMPARE(del(u"/owner/quick-expenses/40"_s, otherOwner).status, 404);
        // Both ids of the pair belong to the other daycare, and the type is a valid one, so the
        // refusal rests on the records alone.
        QCOMPARE(post(u"/owner/reconciliation/match"_s,
                      {{u"transaction_id"_s, 1}, {u"document_id"_s, 1}, {u"transaction_type"_s, u"bank"_s}}, otherOwner)
                     .status,
                 404);
        // Reading the list after the refused calls shows what this owner does have: one account,
        // their own.
        const QJsonArray accounts = get(u"/owner/bank-accounts"_s, otherOwner).json().value(u"accounts"_s).toArray();
        QCOMPARE(accounts.size(), 1);
    }

    void vendorRules()
    {
        const QJsonObject list = get(u"/owner/vendors"_s, owner).json();
        QCOMPARE(list.value(u"vendors"_s).toArray().size(), 5);
        const QJsonObject summary = list.value(u"summary"_s).toObject();
        // The summary is counted over the same five rules. The business and auto-learned figures
        // answer separate questions, so they need not add up to the total; here they do by chance
        // of the seed.
        QCOMPARE(summary.value(u"total"_s).toInt(), 5);
        QCOMPARE(summary.value(u"business"_s).toInt(), 3);
        QCOMPARE(summary.value(u"auto_learned"_s).toInt(), 2);

        // The body that later cases start from. It is valid as it stands, so a case that changes
        // one field is refused for that field.
        QJsonObject rule{{u"vendor_pattern"_s, u"WOLT"_s},
                         {u"vendor_display_name"_s, u"וולט"_s},
                         {u"match_type"_s, u"contains"_s},
                         {u"default_section"_s, u"home"_s},
                         {u"default_document_type"_s, u"receipt"_s},
                         {u"notes"_s, u""_s},
                         {u"source"_s, u"global"_s}};
        const BackendReply created = post(u"/owner/vendors"_s, rule, manager);
        QCOMPARE(created.status, 201);
        const QJsonObject vendor = created.json().value(u"vendor"_s).toObject();
        // The source a caller claims is not taken: a rule saved here is manual.
        QCOMPARE(vendor.value(u"source"_s).toString(), u"manual"_s);
        // The body has no vendor_type; the answer takes it from the default section.
        QCOMPARE(vendor.value(u"vendor_type"_s).toString(), u"home"_s);

        // An "ai" rule edited becomes manual.
        QCOMPARE(post(u"/owner/vendors/2"_s, rule, owner).json().value(u"vendor"_s)[u"source"_s].toString(),
                 u"manual"_s);

        // name is a plain char pointer because QVERIFY2 takes its message in that form; it tells
        // which row failed. key and value are the one change made to the good rule.
        struct Refused {
            const char *name;
            QString key;
            QJsonValue value;
        };
        // Two spaces count as blank, so the name is trimmed before it is checked. The
        // 121-character pattern is refused for a rule of type contains, so the length limit is not
        // one for regexes only.
        const QList<Refused> refused{
            {"blank name", u"vendor_display_name"_s, u"  "_s},
            {"blank pattern", u"vendor_pattern"_s, QString()},
            {"unknown match", u"match_type"_s, u"fuzzy"_s},
            {"unknown section", u"default_section"_s, u"garden"_s},
            {"over-long pattern", u"vendor_pattern"_s, QString(121, u'a')},
        };
        for (const Refused &row : refused) {
            // A fresh copy for each row, so that one row's bad value does not carry over into the
            // next.
            QJsonObject body = rule;
            body.insert(row.key, row.value);
            QVERIFY2(post(u"/owner/vendors"_s, body, owner).status == 400, row.name);
        }
        // A regex is length-capped and must stay within what the bounded engine runs.
        QJsonObject regex = rule;
        regex.insert(u"match_type"_s, u"regex"_s);
        // In turn: too long, a back-reference, a lookahead, a verb that would raise the engine's
        // own match limit, and a character class that is never closed. The first four may be valid
        // syntax and are refused all the same.
        for (const QString &pattern :
             {QString(121, u'a'), u"(a+)\\1"_s, u"(?=a)b"_s, u"(*LIMIT_MATCH=9999999)a"_s, u"([a-"_s}) {
            regex.insert(u"vendor_pattern"_s, pattern);
            QCOMPARE(post(u"/owner/vendors"_s, regex, owner).status, 400);
        }
        // An anchor, character classes and plain repetition remain allowed, so the checks do not
        // shut out ordinary patterns.
        regex.insert(u"vendor_pattern"_s, u"^WOLT\\s+\\d+"_s);
        QCOMPARE(post(u"/owner/vendors"_s, regex, owner).status, 201);

        QCOMPARE(del(u"/owner/vendors/1"_s, owner).status, 200);
        // Five from the seed, plus the plain rule and the regex, less the deleted one, makes six.
        // The edit of rule 2 and the refused bodies add nothing.
        QCOMPARE(get(u"/owner/vendors"_s, owner).json().value(u"vendors"_s).toArray().size(), 6);
    }

    void quickEntries()
    {
        // A quick add is marked quick and pending, its receipt kept as a file.
        const QJsonObject add{{u"amount"_s, 42.5},
                              {u"description"_s, u"חלב"_s},
                              {u"year"_s, today.year()},
                              {u"month"_s, today.month()},
                              {u"source"_s, u"quick"_s},
                              {u"receipt_image_base64"_s, base64(tinyPng())},
                              {u"receipt_image_name"_s, u"../../etc/passwd"_s}};
        const BackendReply added = post(u"/owner/finance/expenses"_s, add, owner);
        QCOMPARE(added.status, 201);
        const QJsonObject entry = added.json().value(u"entry"_s).toObject();
        QCOMPARE(entry.value(u"source"_s).toString(), u"quick"_s);
        QCOMPARE(entry.value(u"status"_s).toString(), u"pending"_s);
        QVERIFY(entry.value(u"receipt_url"_s).toString().contains(u"/files/"_s));
        // The name sent along is a path that climbs out of its folder. None of it may appear in
        // the address under which the receipt is kept.
        QVERIFY(!entry.value(u"receipt_url"_s).toString().contains(u"passwd"_s));
        QJsonObject notImage = add;
        // The text is valid Base64 and the name is unchanged, so the refusal must come from what
        // the decoded bytes are.
        notImage.insert(u"receipt_image_base64"_s, base64("just text"));
        QCOMPARE(post(u"/owner/finance/expenses"_s, notImage, owner).status, 400);

        const qint64 id = entry.value(u"id"_s).toInteger();
        // The manager edits an entry the owner made, so the right belongs to the daycare's books
        // and not to the author. Category 15 is sent as an id and read back by name.
        const BackendReply updated =
            post(u"/owner/quick-expenses/%1"_s.arg(id),
                 {{u"amount"_s, u"50"_s}, {u"description"_s, u"חלב וגבינה"_s}, {u"category_id"_s, 15}}, manager);
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.json().value(u"entry"_s)[u"category"_s].toString(), u"food_supplies"_s);
        QCOMPARE(post(u"/owner/quick-expenses/%1"_s.arg(id), {{u"amount"_s, 0}}, owner).status, 400);
        // An income category does not fit an expense.
        QCOMPARE(post(u"/owner/quick-expenses/%1"_s.arg(id), {{u"amount"_s, 5}, {u"category_id"_s, 1}}, owner).status,
                 400);
        // An entry that is not quick is not reached here.
        QCOMPARE(post(u"/owner/quick-expenses/24"_s, {{u"amount"_s, 5}}, owner).status, 404);
        QCOMPARE(del(u"/owner/quick-expenses/24"_s, owner).status, 404);
        // The first delete removes the entry and the second finds nothing, so repeating a delete
        // is answered with 404 and not with another success.
        QCOMPARE(del(u"/owner/quick-expenses/%1"_s.arg(id), owner).status, 200);
        QCOMPARE(del(u"/owner/quick-expenses/%1"_s.arg(id), owner).status, 404);
    }

    void bankAccountsAndImport()
    {
        const BackendReply created = post(u"/owner/bank-accounts"_s,
                                          {{u"bank_name"_s, u"מזרחי"_s},
                                           {u"branch"_s, u"401"_s},
                                           {u"account_number"_s, u"55-6677"_s},
                                           {u"section"_s, u"business"_s}},
                                          owner);
        QCOMPARE(created.status, 201);
        // The new account's id is used for the rest of the test, which keeps the import apart from
        // the lines the seed already has.
        const qint64 id = created.json().value(u"id"_s).toInteger();
        const QString path = u"/owner/bank-accounts/%1"_s.arg(id);
        // The update's branch comes as branch_code.
        QCOMPARE(post(path,
                      {{u"bank_name"_s, u"מזרחי"_s},
                       {u"branch_code"_s, u"402"_s},
                       {u"account_number"_s, u"556677"_s},
                       {u"section"_s, u"home"_s}},
                      owner)
                     .json()
                     .value(u"account"_s)[u"branch"_s]
                     .toString(),
                 u"402"_s);
        // Letters are refused in an account number, while 55-6677 above was accepted with its
        // hyphen.
        QCOMPARE(
            post(u"/owner/bank-accounts"_s, {{u"bank_name"_s, u"x"_s}, {u"account_number"_s, u"abc"_s}}, owner).status,
            400);

        // The first amount is quoted because it has a comma of its own: -1,204.50 must be read as
        // one field and as a number. The last line has no date, so two of the three lines count.
        const QByteArray csv = "תאריך,תיאור,סכום,יתרה\n"
                               "05/11/2026,SUPER-PHARM TLV,\"-1,204.50\",8795.50\n"
                               "06/11/2026,העברה מהורה,2500,11295.50\n"
                               "not a date,ignored,1,1\n";
        const BackendReply imported =
            post(path + u"/import"_s, {{u"file_base64"_s, base64(csv)}, {u"file_name"_s, u"דף.csv"_s}}, owner);
        QCOMPARE(imported.status, 200);
        QCOMPARE(imported.json().value(u"imported_count"_s).toInt(), 2);
        // The new account is the last in the list. Its balance is the one on the last line that
        // was taken, 8795.50 + 2500 = 11295.50, and not the 1 on the line that was skipped.
        const QJsonObject account =
            get(u"/owner/bank-accounts"_s, owner).json().value(u"accounts"_s).toArray().last().toObject();
        QCOMPARE(account.value(u"last_balance"_s).toDouble(), 11295.5);
        QCOMPARE(account.value(u"last_import_date"_s).toString(), today.toString(Qt::ISODate));
        // The seed's regex rule named the payee of the first line.
        bool named = false;
        // The list also has the seed's open bank lines, so the loop looks for the name anywhere in
        // it and does not rely on a position.
        for (const QJsonValue &transaction :
             get(u"/owner/reconciliation/unreconciled?type=bank"_s, owner).json().value(u"transactions"_s).toArray())
            named = named || transaction[u"vendor_name"_s].toString() == u"סופר-פארם"_s;
        QVERIFY(named);
        // An account with imported lines stays.
        QCOMPARE(del(path, owner).status, 409);
        QCOMPARE(del(u"/owner/bank-accounts/2"_s, owner).status, 200);

        // Workbooks are refused with their advice, an oversized file before it is read.
        const BackendReply workbook = post(
            path + u"/import"_s,
            {{u"file_base64"_s, base64(QByteArray("PK\x03\x04", 4) + "rest")}, {u"file_name"_s, u"a.xlsx"_s}}, owner);
        // The file begins with the ZIP signature that an xlsx file has. The code tells a client
        // this case apart from the other 400 answers, and the message names the format to use
        // instead.
        QCOMPARE(workbook.status, 400);
        QCOMPARE(workbook.json().value(u"code"_s).toString(), u"unsupported_format"_s);
        QVERIFY(workbook.json().value(u"message"_s).toString().contains(u"CSV"_s));
        // 720 * 1024 is 737,280 bytes, which Base64 turns into 983,040 characters. The status is
        // 413 and not 400, so size is told apart from bad content.
        const BackendReply oversized =
            post(path + u"/import"_s, {{u"file_base64"_s, base64(QByteArray(720 * 1024, 'a'))}}, owner);
        QVERIFY2(oversized.status == 413, qPrintable(QString::number(oversized.status)));
        // Small and well-formed as CSV, but its headings name no column that a statement needs.
        QCOMPARE(post(path + u"/import"_s, {{u"file_base64"_s, base64("x,y\n1,2\n")}}, owner).status, 400);
    }

    // A statement longer than the rows read says how many were left out; a
    // statement with CR line ends alone is read line by line; one without a
    // row under its header is refused, not imported as nothing.
    void statementRowsLeftOutAndLineEnds()
    {
        const QString path = u"/owner/bank-accounts/1/import"_s;
        QByteArray longStatement = "תאריך,תיאור,סכום\n";
        // Each row has its own number in the description, so no two are alike. The amount is a 1
        // followed by the last digit of i: row 7 gives 17 and row 20 gives 10, so none is zero.
        for (int i = 0; i < 2500; ++i)
            longStatement += "05/11/2026,תנועה " + QByteArray::number(i) + ",1" + QByteArray::number(i % 10) + "\n";
        // Two thousand lines are stored: room for a slow machine.
        const QJsonObject cut =
            backend
                ->send("POST", path,
                       QJsonObject{{u"file_base64"_s, base64(longStatement)}, {u"file_name"_s, u"long.csv"_s}}, owner,
                       120'000)
                .json();
        // Of the 2500 rows, 2000 are stored and 500 are reported as left out. The two figures have
        // to add up to what was sent, header not counted.
        QCOMPARE(cut.value(u"imported_count"_s).toInt(), 2000);
        // Compared as a JSON value, so a missing field or the text "true" would fail, where
        // toBool() would turn both into a plain false.
        QCOMPARE(cut.value(u"truncated"_s), QJsonValue(true));
        QCOMPARE(cut.value(u"left_out_count"_s).toInt(), 500);

        // Split at line feeds alone, this would be a single line and leave no rows under the
        // header. The final CR must not count as a third row.
        const QByteArray mac = "תאריך,תיאור,סכום\r07/11/2026,קפה,-12\r08/11/2026,חלב,-9.90\r";
        const QJsonObject read =
            post(path, {{u"file_base64"_s, base64(mac)}, {u"file_name"_s, u"mac.csv"_s}}, owner).json();
        QCOMPARE(read.value(u"imported_count"_s).toInt(), 2);
        QCOMPARE(read.value(u"left_out_count"_s).toInt(), 0);

        const BackendReply empty =
            post(path, {{u"file_base64"_s, base64("תאריך,תיאור,סכום\r\n")}, {u"file_name"_s, u"e.csv"_s}}, owner);
        // The header is complete and recognisable, so the refusal is for the absent rows, and its
        // own code says so.
        QCOMPARE(empty.status, 400);
        QCOMPARE(empty.json().value(u"code"_s).toString(), u"no_rows"_s);
    }

    void cardsAndWallets()
    {
        // Only the last four digits may be kept; a full card number is refused outright and is not
        // cut down to its end.
        QCOMPARE(
            post(u"/owner/credit-cards"_s, {{u"name"_s, u"אמקס"_s}, {u"last4"_s, u"4580123412341234"_s}}, owner).status,
            400);
        const BackendReply card = post(
            u"/owner/credit-cards"_s,
            {{u"name"_s, u"אמקס"_s}, {u"last4"_s, u"1005"_s}, {u"card_type"_s, u"amex"_s}, {u"section"_s, u"home"_s}},
            owner);
        QCOMPARE(card.status, 201);
        // One card from the seed and the one just saved. A third would mean that the refused card
        // had been stored.
        QCOMPARE(get(u"/owner/credit-cards"_s, owner).json().value(u"cards"_s).toArray().size(), 2);

        const BackendReply wallet = post(u"/owner/mobile-wallets"_s,
                                         {{u"wallet_name"_s, u"פפר"_s},
                                          {u"wallet_type"_s, u"pepper_pay"_s},
                                          {u"is_business"_s, 0},
                                          {u"color"_s, u"#c2185b"_s}},
                                         manager);
        QCOMPARE(wallet.status, 201);
        // The colour follows the same rule as the categories' colours: lower case is accepted and
        // upper case is stored. is_business stays a number, 0 and not false.
        QCOMPARE(wallet.json().value(u"wallet"_s)[u"color"_s].toString(), u"#C2185B"_s);
        QCOMPARE(wallet.json().value(u"wallet"_s)[u"is_business"_s].toInt(), 0);
        // The wallet exists and the name is filled, so the colour is what fails.
        QCOMPARE(
            post(u"/owner/mobile-wallets/1"_s, {{u"wallet_name"_s, u"ביט"_s}, {u"color"_s, u"red"_s}}, owner).status,
            400);
        QCOMPARE(get(u"/owner/mobile-wallets"_s, owner).json().value(u"wallets"_s).toArray().size(), 3);
    }

    void reconcile()
    {
        const QString month = u"year=%1&month=%2"_s.arg(today.year()).arg(today.month());
        const QJsonObject summary = get(u"/owner/reconciliation?"_s + month, owner).json();
        // Only lower bounds are checked here, so the seed's amounts may change without breaking
        // the test.
        QVERIFY(summary.value(u"expense_transactions"_s).toDouble() > 0);
        QVERIFY(summary.value(u"uncategorized_count"_s).toInt() >= 1);
        QCOMPARE(get(u"/owner/reconciliation?year=1999&month=1"_s, owner).status, 400);
        // Bank and credit are the types used elsewhere in these tests; an unknown one is refused
        // and not answered with an empty list.
        QCOMPARE(get(u"/owner/reconciliation/unreconciled?type=cash"_s, owner).status, 400);

        QJsonObject list = get(u"/owner/reconciliation/unreconciled?type=credit"_s, owner).json();
        QCOMPARE(list.value(u"transactions"_s).toArray().size(), 2);
        // The number of documents is remembered and not fixed, since what matters is that the
        // match takes one away.
        const qint64 documents = list.value(u"documents"_s).toArray().size();
        // A match by hand, then again: the pair is taken.
        const QJsonObject pair{{u"transaction_id"_s, 2}, {u"document_id"_s, 2}, {u"transaction_type"_s, u"credit"_s}};
        QCOMPARE(post(u"/owner/reconciliation/match"_s, pair, owner).status, 200);
        QCOMPARE(post(u"/owner/reconciliation/match"_s, pair, owner).status, 409);
        // Fetched again after the match: one transaction and one document have gone, and the
        // refused second attempt has taken no more.
        list = get(u"/owner/reconciliation/unreconciled?type=credit"_s, owner).json();
        QCOMPARE(list.value(u"transactions"_s).toArray().size(), 1);
        QCOMPARE(list.value(u"documents"_s).toArray().size(), documents - 1);
        // The automatic run pairs equal amounts within a week: the electricity bill,
        // the parent's transfer and the fuel.
        QCOMPARE(post(u"/owner/reconciliation/auto"_s, {}, manager).json().value(u"matched_count"_s).toInt(), 3);
        // Nothing is left to pair on the second run, so running it again is harmless to the
        // matches already made.
        QCOMPARE(post(u"/owner/reconciliation/auto"_s, {}, manager).json().value(u"matched_count"_s).toInt(), 0);
    }
};

// As the class is declared in this .cpp file, its moc output has to be included below it for
// Q_OBJECT and the private slots to work.
NUVELA_TEST_GUILESS_MAIN(TstLedgerRoutes)
#include "tst_ledger_routes.moc"
