// The quick-expense form's rules: the amount as typed and its checks, the
// unrounded VAT split, the credit document types, the wallets of a source
// and the fields a receipt reading fills in.

#include "services/expenses/expense_form_rules.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::expense_form;

// Checks plain functions behind an expense form, with no widgets involved. Qt Test runs the slots
// one by one; amountAsTyped gets its rows from amountAsTyped_data, matched by name, and the others
// build their input inline. Typed text passes through cutAmountInput first, and amountError then
// judges the cut text, not what was typed. The last slot applies two replies to the same
// ReceiptFields, so its second half starts from the values the first half left.
class TstExpenseFormRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("error");
        // Two decimals are kept. A null QString in the error column means no error, because the
        // slot folds an empty optional into QString().
        QTest::newRow("three decimals") << u"12.345"_s << u"12.34"_s << QString();
        QTest::newRow("letters") << u"abc"_s << QString() << u"נא להזין סכום"_s;
        // The cut ends at the first character that cannot belong to an amount, so 12a5 gives 12
        // and not 125.
        QTest::newRow("letters after digits") << u"12a5"_s << u"12"_s << QString();
        QTest::newRow("zero") << u"0"_s << u"0"_s << u"סכום לא תקין"_s;
        // Zero survives the cut and is refused by the check, with a different message from the one
        // for nothing typed.
        QTest::newRow("zero with decimals") << u"0.00"_s << u"0.00"_s << u"סכום לא תקין"_s;
        QTest::newRow("trailing point") << u"12."_s << u"12."_s << QString();
        // The sign stops the cut at once, so nothing is kept and the message is the one for a
        // missing amount.
        QTest::newRow("sign") << u"-5"_s << QString() << u"נא להזין סכום"_s;
    }
    void amountAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, error);
        const QString cut = cutAmountInput(typed);
        QCOMPARE(cut, kept);
        QCOMPARE(amountError(cut).value_or(QString()), error);
    }

    void vatSplitIsUnrounded()
    {
        const VatSplit hundred = vatSplit(100, true);
        // The amount already includes the VAT: 117 splits into 17 and 100, so 100 holds 100 × 17 /
        // 117 of VAT.
        QCOMPARE(*hundred.vatAmount, 14.529914529914532);
        QCOMPARE(*hundred.amountBeforeVat, 85.47008547008546);
        // QCOMPARE treats nearly equal doubles as equal, so the 17-digit text pins the value more
        // tightly.
        QCOMPARE(QString::number(*hundred.vatAmount, 'g', 17), u"14.529914529914532"_s);
        const VatSplit exact = vatSplit(117, true);
        QCOMPARE(*exact.vatAmount, 17.0);
        QCOMPARE(*exact.amountBeforeVat, 100.0);
        const VatSplit small = vatSplit(1.17, true);
        QCOMPARE(*small.amountBeforeVat, 0.9999999999999999);
        const VatSplit none = vatSplit(100, false);
        // Without VAT both parts stay unset, which differs from a VAT of 0.
        QVERIFY(!none.vatAmount && !none.amountBeforeVat);
    }

    void amountTextAndTimes()
    {
        QCOMPARE(amountText(120), u"120.0"_s);
        QCOMPARE(amountText(12.5), u"12.5"_s);
        QCOMPARE(timeFromText(u"08:40"_s), std::optional<QTime>(QTime(8, 40)));
        // Seconds are accepted as well as the bare hour and minute.
        QCOMPARE(timeFromText(u"08:40:00"_s), std::optional<QTime>(QTime(8, 40)));
        QVERIFY(!timeFromText(u"בבוקר"_s));
        QCOMPARE(timeText(QTime(7, 5)), u"07:05"_s);
    }

    void creditsAndWallets()
    {
        // Going through the whole list also proves that the types not named here are no credits.
        for (DocumentType type : allDocumentTypes())
            QCOMPARE(isCreditDocument(type),
                     type == DocumentType::creditNote || type == DocumentType::cancellation
                         || type == DocumentType::refund);
        Wallet bit;
        bit.walletType = WalletType::bit;
        Wallet card;
        card.walletType = WalletType::creditCard;
        QVERIFY(walletMatches(bit, PaymentSource::bit));
        QVERIFY(!walletMatches(bit, PaymentSource::paybox));
        // The card sources match no wallet, even a card wallet.
        QVERIFY(!walletMatches(card, PaymentSource::creditCard));
        QVERIFY(!usesWallet(PaymentSource::cash) && usesWallet(PaymentSource::pepper));
    }

    void recognisedFields()
    {
        const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
        // The starting values differ from those in the reply, so a field that was left alone can
        // be told from one that was written.
        ReceiptFields fields{
            u"1"_s, u"ספק"_s, u"1"_s, u"1"_s, QDateTime(QDate(2026, 1, 1), QTime()), true, DocumentType::refund};
        applyRecognised(fields,
                        QJsonDocument::fromJson(R"({"amount": 84.9, "vendor_name": "סופר",
            "date": "2026-04-02", "has_vat": "true", "document_type": "taxInvoice", "vendor_id": null})")
                            .object(),
                        now);
        QCOMPARE(fields.amount, u"84.9"_s);
        QCOMPARE(fields.vendorName, u"סופר"_s);
        QCOMPARE(fields.vendorId, u"1"_s); // null leaves it
        QCOMPARE(fields.documentNumber, u"1"_s); // missing leaves it
        QCOMPARE(fields.date.date(), QDate(2026, 4, 2));
        QVERIFY(!fields.hasVat); // "true" as text is not the boolean
        QCOMPARE(fields.documentType, DocumentType::taxInvoice);

        applyRecognised(fields,
                        QJsonDocument::fromJson(R"({"date": "לא תאריך", "has_vat": true,
            "document_type": "voucher"})")
                            .object(),
                        now);
        // An unreadable date becomes the given now, and an unknown document type becomes a
        // receipt; neither keeps the value from the first reply.
        QCOMPARE(fields.date, now);
        QVERIFY(fields.hasVat);
        QCOMPARE(fields.documentType, DocumentType::receipt);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstExpenseFormRules)
#include "tst_expense_form_rules.moc"
