// The payment screens' rules: the owner's status labels and tones, the
// method groups, the newest-first lists and the status filter with the
// overdue day, the totals with the summary's override, the card texts;
// the sheets' bodies, check dates and document types; the parent's amounts
// and dates; the open debts' counts, lines and filter.

#include "services/payments/payment_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::payments;

namespace {

// Text that does not parse gives an empty object, and array() below gives an empty array in the
// same way, so a broken literal acts like a reply without data.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonArray array(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Formatted amounts can carry direction marks and no-break spaces that do not show in a failure
// message. They are removed, along with ordinary spaces, so the comparison rests on digits,
// separators and the currency sign. The text is taken by value, so the caller's copy stays as it
// was.
QString plain(QString text)
{
    for (const char16_t mark : {u'\u200F', u'\u200E', u'\u00A0', u'\u202F', u' '})
        text.remove(QChar(mark));
    return text;
}

// A fixed day for the overdue filter: a request due on 11 March is late, one due on the 12th is
// not.
const QDate kToday(2025, 3, 12);

} // namespace

// The tests hand small JSON replies to the payment rules and compare what a screen would show or a
// sheet would send. They share no state apart from the constant day above, so they can be changed
// or run one at a time.
class TstPaymentRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusLabelsAndTones()
    {
        QCOMPARE(statusLabel(QString()), u"לא ידוע"_s);
        QCOMPARE(statusLabel(u"pending"_s), u"ממתין"_s);
        QCOMPARE(statusLabel(u"overdue"_s), u"באיחור"_s);
        // The label matches exactly; the tone reads the lower-cased text.
        QCOMPARE(statusLabel(u"Paid"_s), u"Paid"_s);
        QCOMPARE(statusTone(u"Paid"_s), StatusTone::paid);
        QCOMPARE(statusTone(u"unpaid"_s), StatusTone::paid); // contains "paid", tested first
        QCOMPARE(statusTone(u"OVERDUE"_s), StatusTone::overdue);
        QCOMPARE(statusTone(u"pending"_s), StatusTone::waiting);
        QCOMPARE(statusTone(u"viewed"_s), StatusTone::inProgress);
        QCOMPARE(statusTone(QString()), StatusTone::other);
        // A status sent as a number is read as its text.
        QCOMPARE(statusRaw(object(R"({"status": 3})")), u"3"_s);
    }

    void methodGroupsInFirstOrder()
    {
        // Ten entries give seven counted payments. The method key stands in for a missing
        // payment_method, and "Debit card" and "Credit" fall into one group. The empty method, the
        // empty object and the plain string are skipped and not counted as "other", whose single
        // entry is PayPal.
        const QJsonArray payments =
            array(R"([{"payment_method":"PayPal"},{"method":"Debit card"},{"payment_method":"cash"},
            {"payment_method":""},{},{"payment_method":"bank_transfer"},{"payment_method":"Credit"},{"method":"bit"},
            "not an object",{"payment_method":"cheque"}])");
        const QList<MethodCount> counts = methodCounts(payments);
        // Groups stand in the order their first payment appears, so "other" leads here, and the
        // later "Credit" raises the count of the second group without moving it.
        QCOMPARE(counts,
                 (QList<MethodCount>{{u"אחר"_s, u"💰"_s, 1},
                                     {u"אשראי"_s, u"💳"_s, 2},
                                     {u"מזומן"_s, u"💵"_s, 1},
                                     {u"העברה"_s, u"🏛"_s, 1},
                                     {u"ביט"_s, u"📱"_s, 1},
                                     {u"צ'ק"_s, u"🏦"_s, 1}}));
    }

    void newestFirstAndTheStatusFilter()
    {
        // The sort times are 1 March, 5 March, none and 8 March, the last taken from updated_at.
        // The trailing 7 is not an object and is dropped.
        const QJsonArray requests = array(R"([
            {"id":1,"created_at":"2025-03-01T10:00:00","due_date":"2025-03-11"},
            {"id":2,"created_at":"2025-03-05 09:00:00","due_date":"2025-03-12"},
            {"id":3,"paid_at":"","created_at":"2025-03-09","due_date":"not a date"},
            {"id":4,"updated_at":"2025-03-08"}, 7])");
        // The kind is written into each entry as _entry_kind, which cardTitle later reads to
        // choose its wording.
        const QList<QJsonObject> shown = displayEntries(requests, u"request"_s);
        QList<int> ids;
        for (const QJsonObject &entry : shown) {
            ids.append(entry.value(u"id"_s).toInt());
            QCOMPARE(entry.value(u"_entry_kind"_s).toString(), u"request"_s);
        }
        // An empty paid_at sorts as 0 without trying created_at.
        QCOMPARE(ids, (QList<int>{4, 2, 1, 3}));

        // Due yesterday is overdue; due today or unreadable is not.
        const QList<QJsonObject> overdue = applyStatusFilter(shown, u"overdue"_s, kToday);
        QCOMPARE(overdue.size(), 1);
        QCOMPARE(overdue.first().value(u"id"_s).toInt(), 1);
        QCOMPARE(applyStatusFilter(shown, u"paid"_s, kToday).size(), 0);
        // None of these requests has a status, and a request without one counts as pending, the
        // overdue one included. A payment without a status does not, as the last check shows.
        QCOMPARE(applyStatusFilter(shown, u"pending"_s, kToday).size(), 4);
        QCOMPARE(applyStatusFilter(shown, std::nullopt, kToday).size(), 4);
        QCOMPARE(applyStatusFilter(displayEntries(array(R"([{"id":9}])"), u"payment"_s), u"pending"_s, kToday).size(),
                 0);
    }

    void totalsAndTheirOverride()
    {
        const QJsonArray requests = array(
            R"([{"amount":100},{"sum":"50","status":"Cancelled"},{"amount":"1,000"},{"amount":20,"status":"sent"}])");
        // 100 and 20 are added. The cancelled request is left out, and "1,000" adds nothing
        // because the comma keeps it from being read as a number.
        QCOMPARE(totalPending(std::nullopt, requests), 120.0);
        // A total in the summary is used even when it is 0, so presence decides and not the value.
        QCOMPARE(totalPending(object(R"({"total_pending":0})"), requests), 0.0);
        const QJsonArray payments = array(R"([
            {"amount":300,"status":"Completed","paid_at":"2025-03-02T08:00:00"},
            {"amount":200,"status":"paid","paid_at":"2025-02-27"},
            {"amount":50,"status":"paid","paid_at":"junk","created_at":"2025-03-03"},
            {"amount":70,"status":"failed","paid_at":"2025-03-04"},
            {"sum":25,"status":"success","created_at":"2025-03-20 10:00:00"}])");
        // 300 and 25 make 325. The payment of 200 belongs to February and the 70 failed. The 50 is
        // left out because its unreadable paid_at is not replaced by created_at; the 25 has no
        // paid_at at all, so created_at places it in March.
        QCOMPARE(totalReceived(std::nullopt, payments, QDate(2025, 3, 1)), 325.0);
        // A present total of 0 wins over paid payments of the month.
        QCOMPARE(totalReceived(object(R"({"total_received":0})"), payments, QDate(2025, 3, 1)), 0.0);
        // The summary is there but lacks total_received, so the sum is still worked out from the
        // payments.
        QCOMPARE(totalReceived(object(R"({"total_pending":5})"), payments, QDate(2025, 3, 1)), 325.0);
    }

    void cardTexts()
    {
        QCOMPARE(cardTitle(object(R"({"payer_name":"דנה","_entry_kind":"payment"})")), u"דנה"_s);
        // The parent's phone can be the title of a request but not of a payment, which falls back
        // to the general word. On a request the phone is trimmed first, and the description serves
        // when there is no phone.
        QCOMPARE(cardTitle(object(R"({"parent_phone":"050","_entry_kind":"payment"})")), u"תשלום"_s);
        QCOMPARE(cardTitle(object(R"({"parent_phone":" 050 ","_entry_kind":"request"})")), u"050"_s);
        QCOMPARE(cardTitle(object(R"({"description":"חוג","_entry_kind":"request"})")), u"חוג"_s);
        QCOMPARE(cardTitle(object(R"({"_entry_kind":"request"})")), u"דרישת תשלום"_s);
        QCOMPARE(childName(object(R"({"student_name":"נועה"})")), u"נועה"_s);
        // An empty paid_at gives way to due_date; created_at is passed over although it holds a
        // date.
        QCOMPARE(entryDateText(object(R"({"paid_at":"","created_at":"2025-03-01","due_date":"2025-03-09"})")),
                 u"2025-03-09"_s);
        QCOMPARE(entryDateText(object(R"({"payment_date":"2025-03-01T12:00:00"})")), u"01/03/2025"_s);
        // With no brand the mask keeps its leading space, and with no mask the brand stands alone,
        // without dots.
        QCOMPARE(savedCardTitle(object(R"({"card_mask":"1234"})")), u" •••• 1234"_s);
        QCOMPARE(savedCardTitle(object(R"({"card_brand":"Visa"})")), u"Visa"_s);
        QCOMPARE(moneyOrDash(QJsonValue()), u"—"_s);
        QCOMPARE(plain(moneyOrDash(QJsonValue(1250.5))), u"1,250.5₪"_s);
        // This looks at the raw text, since plain() would remove the no-break space being tested
        // for.
        QVERIFY(moneyOrDash(QJsonValue(10)).contains(QChar(0x00A0)));
    }

    void sheetBodies()
    {
        // The parent's name is trimmed and sent under two keys with the same value. With no due
        // date the key is left out and not sent empty.
        const QJsonObject request = requestBody(u"  אורית פרץ "_s, 1250.5, u" שכר "_s, std::nullopt);
        QCOMPARE(request.value(u"parent"_s).toString(), u"אורית פרץ"_s);
        QCOMPARE(request.value(u"parent_name"_s), request.value(u"parent"_s));
        QCOMPARE(request.value(u"amount"_s).toDouble(), 1250.5);
        QCOMPARE(request.value(u"description"_s).toString(), u"שכר"_s);
        QVERIFY(!request.contains(u"due_date"_s));
        QCOMPARE(requestBody(u"x"_s, 1, {}, QDate(2025, 4, 2)).value(u"due_date"_s).toString(), u"2025-04-02"_s);

        // The fields are filled by position, so a new or moved field in ManualPayment shifts these
        // values. The check count and first date are set on purpose: the "check" method must not
        // send them.
        ManualPayment payment{u"7"_s, 300, u"check"_s, u" "_s, 24, QDate(2025, 1, 31), false, {}, {}};
        QJsonObject body = manualBody(payment);
        // QJsonObject returns its keys sorted, so this list is alphabetical. It proves that
        // nothing else is sent, and that the description key stays even when the note is blank.
        QCOMPARE(body.keys(), (QStringList{u"amount"_s, u"child_id"_s, u"description"_s, u"payment_method"_s}));
        // Advance checks do send the count and the first date. The count goes out as 24, without
        // the limit of twelve that the preview applies. The document type comes out as receipt
        // although the test names none.
        payment.method = u"advance_checks"_s;
        payment.createDocument = true;
        payment.providerId = u"2"_s;
        body = manualBody(payment);
        QCOMPARE(body.value(u"num_checks"_s).toInt(), 24);
        QCOMPARE(body.value(u"first_check_date"_s).toString(), u"2025-01-31"_s);
        QCOMPARE(body.value(u"doc_type"_s).toString(), u"receipt"_s);
        QCOMPARE(body.value(u"provider_id"_s).toString(), u"2"_s);
        QCOMPARE(body.value(u"create_document"_s).toBool(), true);
    }

    void checkDatePreview()
    {
        // Each date is counted from the first one and not from the one before. 31 January plus one
        // month would be 31 February, which runs over to 3 March; plus two months is 31 March.
        // Adding to the previous date would give 3 April instead.
        QCOMPARE(checkDatesPreview(QDate(2025, 1, 31), u"3"_s), u"תאריכי צ'קים: 31/01/2025, 03/03/2025, 31/03/2025"_s);
        // The list stops at twelve dates even when 24 are asked for.
        QCOMPARE(checkDates(QDate(2025, 11, 15), u"24"_s).size(), 12);
        QCOMPARE(checkDates(QDate(2025, 11, 15), u"24"_s).at(2), QDate(2026, 1, 15));
        // A count that cannot be read falls back to two checks, while a plain 0 is respected and
        // leaves the heading with no dates.
        QCOMPARE(checkDates(QDate(2025, 1, 1), u"abc"_s).size(), 2);
        QCOMPARE(checkDatesPreview(QDate(2025, 1, 1), u"0"_s), u"תאריכי צ'קים: "_s);
    }

    void documentProvidersAndTypes()
    {
        // A provider is kept when has_invoice or has_receipt is JSON true. C has "true" and 1,
        // which do not count, and D has document types but no true flag, so A, B and E remain.
        const QJsonObject reply = object(R"({"providers":[
            {"id":1,"name":"A","has_invoice":true},
            {"id":2,"name":"B","has_receipt":true},
            {"id":3,"name":"C","has_invoice":"true","has_receipt":1},
            {"id":"4","name":"D","has_invoice":false,"doc_types":[{"key":"x"}]},
            {"id":5,"name":"E","has_receipt":true,"has_invoice":false,"doc_types":[{"key":"credit","label":"זיכוי"},{"key":"y"}]}]})");
        const QList<QJsonObject> providers = documentProviders(reply);
        QStringList names;
        for (const QJsonObject &provider : providers)
            names.append(provider.value(u"name"_s).toString());
        QCOMPARE(names, (QStringList{u"A"_s, u"B"_s, u"E"_s}));
        QCOMPARE(allProviders(reply).size(), 5);
        // The id is a number in the reply and text in the call, and the two still match. An
        // invoice flag offers two types, a receipt flag one.
        QCOMPARE(docTypeItems(providers, u"1"_s),
                 (QList<DocTypeItem>{{u"invoice"_s, u"חשבונית"_s}, {u"invoice_receipt"_s, u"חשבונית/קבלה"_s}}));
        QCOMPARE(docTypeItems(providers, u"2"_s), (QList<DocTypeItem>{{u"receipt"_s, u"קבלה"_s}}));
        // A provider's own doc_types replace the types derived from its flags, and an entry
        // without a label shows its key.
        QCOMPARE(docTypeItems(providers, u"5"_s), (QList<DocTypeItem>{{u"credit"_s, u"זיכוי"_s}, {u"y"_s, u"y"_s}}));
        // With no provider chosen, or an id that is not in the list, there are no types to offer.
        QVERIFY(docTypeItems(providers, std::nullopt).isEmpty());
        QVERIFY(docTypeItems(providers, u"99"_s).isEmpty());
    }

    void parentAmountsAndDates()
    {
        // The parent's amounts have two decimals and no currency sign, unlike moneyOrDash.
        QCOMPARE(parentAmount(QJsonValue(2500.5)), u"2,500.50"_s);
        QCOMPARE(parentAmount(QJsonValue(u"120"_s)), u"120.00"_s);
        // A missing amount is a bare "0", while a real zero or unreadable text is formatted as
        // "0.00".
        QCOMPARE(parentAmount(QJsonValue()), u"0"_s);
        QCOMPARE(parentAmount(QJsonValue(0.0)), u"0.00"_s);
        QCOMPARE(parentAmount(QJsonValue(u"abc"_s)), u"0.00"_s);
        // T and space are both accepted between date and time. Text that is not a date is returned
        // as it is, and no date gives empty text.
        QCOMPARE(parentDate(u"2024-03-05T10:00:00"_s), u"05/03/2024"_s);
        QCOMPARE(parentDate(u"2024-03-05 10:00:00"_s), u"05/03/2024"_s);
        QCOMPARE(parentDate(u"מחר"_s), u"מחר"_s);
        QCOMPARE(parentDate(std::nullopt), QString());
        // A sent request is shown to the parent as waiting, in the label and the tone; an unknown
        // status shows its own name with the neutral tone.
        QCOMPARE(parentStatusLabel(u"sent"_s), u"ממתין"_s);
        QCOMPARE(parentStatusTone(u"sent"_s), ParentTone::waiting);
        QCOMPARE(parentStatusLabel(u"refunded"_s), u"refunded"_s);
        QCOMPARE(parentStatusTone(u"refunded"_s), ParentTone::other);
        QCOMPARE(parentStatusLabel(std::nullopt), QString());
    }

    void openDebts()
    {
        // Without a summary the counts and the total are zero, and the lines are still written
        // out.
        const QJsonObject empty = object(R"({"items":[]})");
        QCOMPARE(debtCountLine(empty), u"0 חובות פתוחים"_s);
        QCOMPARE(plain(debtTotalLine(empty)), u"סה״כ:0₪"_s);
        QCOMPARE(debtCounts(empty).all(), 0);
        // The summary and the items disagree on purpose: three debts are counted but two are
        // listed. The counts and the total follow the summary, and the filter works on the items.
        const QJsonObject reply = object(R"({"summary":{"total_count":3,"total_amount":2345.4,
            "requests":{"count":2},"invoices":{"count":1},"failed":{"count":0}},
            "items":[{"source_type":"refund","amount":99.6},{"source_type":"invoice"}]})");
        const DebtCounts counts = debtCounts(reply);
        QCOMPARE(counts.all(), 3);
        QCOMPARE(counts.requests, 2);
        QCOMPARE(counts.failed, 0);
        // The total is shown in whole shekels, so 2345.4 becomes 2,345.
        QCOMPARE(plain(debtTotalLine(reply)), u"סה״כ:2,345₪"_s);
        QCOMPARE(filteredDebts(reply, u"all"_s).size(), 2);
        QCOMPARE(filteredDebts(reply, u"refund"_s).size(), 1);
        // The summary counts two requests, but no listed item has this source type, so the
        // filtered list is empty.
        QCOMPARE(filteredDebts(reply, u"payment_request"_s).size(), 0);
        QCOMPARE(debtSourceLabel(u"refund"_s), u"refund"_s);
        QCOMPARE(debtSourceLabel(u"failed_payment"_s), u"תשלום נכשל"_s);
    }
};

NUVELA_TEST_MAIN(TstPaymentRules)
#include "tst_payment_rules.moc"
