/*
 * Checks reading and writing of wallets and payment requests. Both are read from JSON whose
 * numbers and flags may come as text, and both write an ordered object that leaves out some unset
 * fields, so the tests compare full key lists for sparse and for full input.
 */
#include "models/payment_request.h"
#include "models/wallet.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestPaymentRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walletDefaultsAndJson();
    void walletFull();
    void paymentRequest();
};

void TestPaymentRecords::walletDefaultsAndJson()
{
    const Wallet w = Wallet::fromJson(parse(R"({"wallet_type":"Bit"})"));
    QVERIFY(!w.isActive);
    QCOMPARE(w.walletName, QString());
    // The text "Bit" matches no wallet type as written, and the read falls back to cash instead of
    // failing.
    QCOMPARE(w.walletType, WalletType::cash);
    // The id, phone number and balance are left out when not sent. The other keys are written even
    // with default values.
    QCOMPARE(w.toOrderedJson().keys(),
             (QStringList{u"daycare_id"_s, u"wallet_type"_s, u"wallet_name"_s, u"last_4_digits"_s, u"is_active"_s,
                          u"is_default"_s}));
}

void TestPaymentRecords::walletFull()
{
    const Wallet w = Wallet::fromJson(parse(
        R"({"id":2,"daycare_id":1,"wallet_type":"paybox","wallet_name":"פייבוקס","phone_number":"050",
            "last_4_digits":1234,"balance":"55.5","is_active":true,"is_default":"0","created_at":"x"})"));
    QCOMPARE(w.walletType, WalletType::paybox);
    // The digits came as a number and are kept as text.
    QCOMPARE(w.last4Digits, u"1234"_s);
    const OrderedJson json = w.toOrderedJson();
    // With everything sent, the optional keys appear at their fixed places; created_at is still
    // not written.
    QCOMPARE(json.keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"wallet_type"_s, u"wallet_name"_s, u"phone_number"_s,
                          u"last_4_digits"_s, u"balance"_s, u"is_active"_s, u"is_default"_s}));
    QCOMPARE(json.value(u"wallet_type"_s).toString(), u"paybox"_s);
    QCOMPARE(json.value(u"is_active"_s).toInteger(), 1);
    // The balance was read from the text "55.5" and goes out as a number.
    QCOMPARE(json.value(u"balance"_s).toDouble(), 55.5);
}

void TestPaymentRecords::paymentRequest()
{
    const PaymentRequest bare = PaymentRequest::fromJson(parse(R"({"amount":"abc","created_at":"x"})"));
    QCOMPARE(bare.id, 0);
    // An amount that is no number becomes 0.0 and does not throw.
    QCOMPARE(bare.amount, 0.0);
    // The id is written even when it is 0, whereas the sparse wallet above omits it.
    QCOMPARE(bare.toOrderedJson().keys(), (QStringList{u"id"_s, u"daycare_id"_s, u"amount"_s}));
    const PaymentRequest p = PaymentRequest::fromJson(parse(
        R"({"id":5,"child_id":"3","amount":"120.5","currency":"ILS","payment_url":"https://pay/x","expires_at":"2024-02-01"})"));
    QCOMPARE(p.toOrderedJson().keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"child_id"_s, u"amount"_s, u"currency"_s, u"payment_url"_s,
                          u"expires_at"_s}));
    QCOMPARE(p.toJson().value(u"amount").toDouble(), 120.5);
}

NUVELA_TEST_GUILESS_MAIN(TestPaymentRecords)
#include "tst_payment_records.moc"
