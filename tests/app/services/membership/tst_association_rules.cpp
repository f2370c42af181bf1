// The association screen's rules: the opening range and the month choice,
// the filters over the loaded rows and the sort, the mail list and its one
// address, the standing order's rows and the cancellation line, the bank
// debit's values and the two-space JSON.

#include "services/membership/association_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela::membership;

namespace {

// Checks the rules that stand between the association's loaded records and its screen, from
// choosing a range to showing a standing order. Records are written as JSON literals and passed
// straight to the rules. The filter and sort tests share one set of three rows, built anew at each
// call, and compare only the letters of the rows that come back. The remaining tests build their
// own input and check exact texts, so a changed space or sign in a label makes them fail.
QJsonObject rulesRecord(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Reduces rows to their letters in the order received, so one comparison covers both which rows
// passed and how they were sorted.
QStringList numbers(const QList<QJsonObject> &rows)
{
    QStringList out;
    for (const QJsonObject &row : rows)
        out << row.value(u"n"_s).toString();
    return out;
}

} // namespace

class TestAssociationRules : public QObject {
    Q_OBJECT

    QList<QJsonObject> rows()
    {
        // The rows differ in every field that is filtered. Row c has no amount and keeps its date
        // under InvoiceDate, which tests the missing value and the second date key. Changing a
        // value here can alter the expected letters in both the filter and the sort tests.
        return {
            rulesRecord(R"({"n":"a","Invoice_Number":12,"DocumentTypeName":"קבלה","InvoiceType":400,
                       "DocumentDate":"2025-02-01","Total":2750.5})"),
            rulesRecord(R"({"n":"b","Invoice_Number":3,"DocumentTypeName":"חשבונית","InvoiceType":1,
                       "DocumentDate":"2025-03-01","Total":100})"),
            rulesRecord(R"({"n":"c","Invoice_Number":40,"DocumentTypeName":"זיכוי","InvoiceType":2,
                       "InvoiceDate":"2024-12-05"})"),
        };
    }

private Q_SLOTS:
    void rangesAndMonths()
    {
        // The opening range reaches back one year to the same day: 1 March 2025 gives 1 March
        // 2024.
        const DateRange opening = openingRange(QDate(2025, 3, 1));
        QCOMPARE(toYmd(opening.from), u"20240301"_s);
        QCOMPARE(toYmd(opening.to), u"20250301"_s);
        // The month's last day is worked out: 2024 is a leap year, so February ends on the 29th,
        // and December must end in its own year.
        QCOMPARE(toYmd(monthRange(2024, 2).to), u"20240229"_s);
        QCOMPARE(toYmd(monthRange(2024, 12).to), u"20241231"_s);
        // The years run from 2019 up to the year after the one given.
        QCOMPARE(pickableYears(2025), (QList<int>{2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026}));
    }

    void filtersTheLoadedRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The typed text is matched against the amount's search spellings: "2,750" is part of
        // "2,750.5" for row a, and "100.0" is the dotted spelling for row b.
        QTest::newRow("amount with comma") << u"amount"_s << u"2,750"_s << QStringList{u"a"_s};
        QTest::newRow("no amount never passes") << u"amount"_s << u"100.0"_s << QStringList{u"b"_s};
        QTest::newRow("kind") << u"kind"_s << u"credit"_s << QStringList{u"c"_s};
        // Part of a number is enough: "4" is found in 40, but not in 12 or 3.
        QTest::newRow("number") << u"number"_s << u"4"_s << QStringList{u"c"_s};
        QTest::newRow("text on title") << u"text"_s << u"חשבו"_s << QStringList{u"b"_s};
        // A date can be typed as bare digits or with dashes: "202503" matches the key 20250301,
        // and "2024-12" matches the shown date of row c.
        QTest::newRow("date key") << u"date"_s << u"202503"_s << QStringList{u"b"_s};
        QTest::newRow("invoice date text") << u"date"_s << u"2024-12"_s << QStringList{u"c"_s};
    }
    void filtersTheLoadedRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        DocumentFilters filters;
        // A field name that matches none of the branches lands in the date filter, so a misspelt
        // name in the table would test the wrong filter without an error.
        if (field == u"amount"_s)
            filters.amount = typed;
        else if (field == u"kind"_s)
            filters.kind = typed;
        else if (field == u"number"_s)
            filters.number = typed;
        else if (field == u"text"_s)
            filters.text = typed;
        else
            filters.date = typed;
        QCOMPARE(numbers(visibleRows(rows(), filters, SortKey::date, false)), shown);
    }

    void sorts()
    {
        const DocumentFilters all;
        QCOMPARE(numbers(visibleRows(rows(), all, SortKey::date, false)), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        // Numbers are compared by value, giving 3, 12, 40; as text, "12" would come before "3".
        QCOMPARE(numbers(visibleRows(rows(), all, SortKey::number, true)), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        // From the largest amount down, the row without an amount comes last.
        QCOMPARE(numbers(visibleRows(rows(), all, SortKey::amount, false)), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QVERIFY(!startsAscending(SortKey::date));
        QVERIFY(startsAscending(SortKey::type));
    }

    void mailListAndAddress()
    {
        // Only the first row can be mailed: the second has no number and the third has 0, and both
        // are left out without an error.
        const QList<QJsonObject> ticked{
            rulesRecord(R"({"_nuvela_document_type_for_url":"Invoice","_nuvela_document_number":9101})"),
            rulesRecord(R"({"_nuvela_document_type_for_url":"Other"})"),
            rulesRecord(R"({"_nuvela_document_type_for_url":"Receipt","_nuvela_document_number":0})"),
        };
        const QList<QJsonObject> payload = payloadForEmail(ticked);
        QCOMPARE(payload.size(), 1);
        QCOMPARE(payload.first().value(u"document_number"_s).toInteger(), 9101);
        QCOMPARE(singleMailAddress(u"  owner@north.example "_s), std::optional<QString>(u"owner@north.example"_s));
        // Anything but one plain address is refused, including lists and inner spaces. The line
        // break matters because in a mail header it would begin another field.
        for (const QString &bad : {u""_s, u"   "_s, u"a@x.example,b@y.example"_s, u"a@x.example;b@y.example"_s,
                                   u"a@x.example\nBcc: b@y.example"_s, u"a@x.example b@y.example"_s})
            QVERIFY2(!singleMailAddress(bad), qPrintable(bad));
    }

    void standingOrderRows()
    {
        // Two updates are given and the active one is shown though it stands second, hence a price
        // of 150 and not 120.
        const QJsonObject info = rulesRecord(R"({"UpdateList":[
            {"IsActive":false,"FlexItem":{"Price":120}},
            {"IsActive":true,"BankInfo":{"AccountNumber":"123456789","Bank":12,"Branch":600},
             "FlexItem":{"Price":150},"NumOfPaymentsAlreadyCharged":3}]})");
        const StatusRows rows = statusRows(shownStandingOrder(info));
        QCOMPARE(rows.monthly, u"₪150"_s);
        // Only the last four digits of the account appear. A charge count without a planned total
        // is shown against an infinity sign.
        QCOMPARE(rows.method, u"הוראת קבע בנקאית — בנק 12 סניף 600 חשבון ****6789"_s);
        QCOMPARE(rows.charged, u"3 / ∞"_s);
        QCOMPARE(rows.state, u"🟢 פעיל"_s);
        // With no active update the inactive one is still shown. An empty account number means no
        // bank debit, so the method reads as credit card.
        const StatusRows inactive = statusRows(
            shownStandingOrder(rulesRecord(R"({"UpdateList":[{"IsActive":false,"BankInfo":{"AccountNumber":""}}]})")));
        QCOMPARE(inactive.state, u"🔴 לא פעיל"_s);
        QCOMPARE(inactive.method, u"כרטיס אשראי"_s);
        QCOMPARE(statusRows(shownStandingOrder(rulesRecord(R"({"UpdateList":[]})"))).state, u"—"_s);
        // An account of four digits has nothing left to mask and is shown whole.
        QCOMPARE(maskedAccount(u"1234"_s), u"1234"_s);
        const QJsonObject cancelled =
            rulesRecord(R"({"cancel_requested_at":" 2025-03-01 10:00 ","cancel_after_bills":4})");
        QCOMPARE(cancelRequestedAt(cancelled), u"2025-03-01 10:00"_s);
        QCOMPARE(cancelRecordedLine(cancelled), u"בקשת ביטול נרשמה: 2025-03-01 10:00  ·  סה\"כ חיובים מתוכננים: 4"_s);
    }

    void bankValuesAndTexts()
    {
        // One letter spoils the whole branch: "12a" gives 0, not 12. Outer spaces do no harm.
        QCOMPARE(branchValue(u"12a"_s), 0);
        QCOMPARE(branchValue(u" 600 "_s), 600);
        QCOMPARE(accountDigits(u"98-765-432"_s), u"98765432"_s);
        QCOMPARE(banks().size(), 12);
        // Nested levels step in by two spaces, where Qt's own indented output uses four. Hebrew is
        // not escaped, and an empty object stays on one line.
        QCOMPARE(indentedJson(rulesRecord(R"({"a":[1,{"b":"ש"}],"c":{}})")),
                 u"{\n  \"a\": [\n    1,\n    {\n      \"b\": \"ש\"\n    }\n  ],\n  \"c\": {}\n}"_s);
        QCOMPARE(replyFailureText(rulesRecord(R"({"success":false,"message":"נדחה"})")), u"שגיאה: נדחה"_s);
        QCOMPARE(replyFailureText({}), u"שגיאה: לא ידוע"_s);
    }
};

NUVELA_TEST_MAIN(TestAssociationRules)
#include "tst_association_rules.moc"
