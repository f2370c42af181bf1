// The suppliers without a window: the editor's save body (no id for a new
// supplier, days in the order chosen, a second tap on a star, a recurring
// amount only for a monthly method, amounts that do not read), the card's
// monthly line and links (tel:, mailto:, click-to-chat and map search), the
// tabs' titles and the order message.

#include "services/suppliers/supplier_rules.h"
#include "utils/clock.h"

#include "support/fake_clock.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::suppliers;
using nuvela::test::FakeClock;

class TestSupplierRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveBody()
    {
        SupplierForm form;
        form.businessName = u"  ירקות  "_s;
        // Each call returns a new list. Day 2 is switched on before day 0, and the body must keep
        // that order, not sort it.
        form.deliveryDays = daysAfterToggle(daysAfterToggle({}, 2, true), 0, true);
        // The first tap sets three stars; tapping the same star again clears the rating.
        form.rating = ratingAfterTap(ratingAfterTap(std::nullopt, 3), 3);
        form.paymentMethod = u"net30"_s;
        form.recurringAmount = u"450"_s; // left over from a monthly method
        // Unreadable lead days are sent as null and do not block the save, unlike an unreadable
        // recurring amount further down.
        form.leadDays = u"abc"_s;
        form.minOrder = u" 250 "_s;
        const Payload payload = savePayload(form);
        QVERIFY(payload.body);
        const QJsonObject body = *payload.body;
        QVERIFY(!body.contains(u"id"_s));
        QCOMPARE(body.value(u"business_name"_s).toString(), u"ירקות"_s);
        QCOMPARE(body.value(u"delivery_days"_s).toArray(), (QJsonArray{2, 0}));
        // isNull is false for a key that is absent, so these checks prove that the keys are sent
        // with an explicit null. Only the id is left out.
        QVERIFY(body.value(u"rating"_s).isNull());
        QVERIFY(body.value(u"recurring_amount"_s).isNull());
        QVERIFY(body.value(u"delivery_lead_days"_s).isNull());
        QVERIFY(body.value(u"category_id"_s).isNull());
        QCOMPARE(body.value(u"min_order_amount"_s).toDouble(), 250.0);
        QCOMPARE(body.value(u"is_active"_s), QJsonValue(true));

        // With an id the same form describes an existing supplier. The amount of 450 was still in
        // the form, so switching to a monthly method is enough for it to be sent.
        form.id = 9;
        form.paymentMethod = u"monthly_payment"_s;
        form.rating = ratingAfterTap(form.rating, 4);
        QCOMPARE(savePayload(form).body->value(u"recurring_amount"_s).toDouble(), 450.0);
        QCOMPARE(savePayload(form).body->value(u"id"_s).toInteger(), 9);
        QCOMPARE(savePayload(form).body->value(u"rating"_s).toInt(), 4);
        // Under a monthly method the amount matters, so one that does not read gives an error and
        // no body.
        form.recurringAmount = u"מאה"_s;
        QVERIFY(!savePayload(form).body);
        QVERIFY(!savePayload(form).error.isEmpty());
        QCOMPARE(daysAfterToggle({2, 0}, 2, false), QList<int>{0});
    }

    void formFromRecord()
    {
        Supplier s = Supplier::fromJson(QJsonObject{{u"id"_s, 4},
                                                    {u"min_order_amount"_s, 250},
                                                    {u"recurring_amount"_s, 12.5},
                                                    {u"delivery_lead_days"_s, 2},
                                                    {u"payment_method"_s, u"bitcoin"_s}});
        const SupplierForm form = SupplierForm::from(s);
        // Amounts are fractional numbers, and a whole one keeps its ".0" in the field; the lead
        // days are a whole number and show as "2".
        QCOMPARE(form.minOrder, u"250.0"_s);
        QCOMPARE(form.recurringAmount, u"12.5"_s);
        QCOMPARE(form.leadDays, u"2"_s);
        // A method the drop-down does not list is kept and sent back.
        QCOMPARE(savePayload(form).body->value(u"payment_method"_s).toString(), u"bitcoin"_s);
    }

    void cardLinesAndLinks()
    {
        Supplier s;
        s.paymentMethod = u"monthly_subscription"_s;
        // A whole amount is shown without decimals and any other with two: 450, but 450.50.
        s.recurringAmount = 450;
        QCOMPARE(recurringLine(s), std::optional<QString>(u"💳 מנוי חודשי: 450 ₪"_s));
        s.paymentMethod = u"monthly_payment"_s;
        s.recurringAmount = 450.5;
        QCOMPARE(recurringLine(s), std::optional<QString>(u"💳 תשלום חודשי: 450.50 ₪"_s));
        // The amount is still 450.5, so it is the method alone that removes the line.
        s.paymentMethod = u"cash"_s;
        QVERIFY(!recurringLine(s));

        // Everything but the digits is dropped, then a leading 0 is replaced by 972: (03) 9876543
        // becomes 039876543 and then 97239876543. Numbers that do not start with 0, as in the last
        // two cases, are left without a prefix.
        QCOMPARE(chatPhone(u"(03) 9876543"_s), u"97239876543"_s);
        QCOMPARE(chatPhone(u"052-765 4321"_s), u"972527654321"_s);
        QCOMPARE(chatPhone(u"+972 52 7654321"_s), u"972527654321"_s);
        QCOMPARE(chatPhone(u"1-700-123"_s), u"1700123"_s);
        const QUrl chat = chatUrl(u"(03) 9876543"_s);
        QVERIFY(chat.path().endsWith(u"/97239876543"_s));
        QVERIFY(chat.query().isEmpty());
        QCOMPARE(chat.scheme(), u"https"_s);
        // The & and the line break have to be encoded; a bare & would end the text value early.
        // Decoding the query must give back the exact message.
        const QUrl withText = chatUrl(u"050-1"_s, u"שלום & להת׳\n• a"_s);
        QCOMPARE(QUrlQuery(withText).queryItemValue(u"text"_s, QUrl::FullyDecoded), u"שלום & להת׳\n• a"_s);

        const QUrl map = mapSearchUrl(u"הרצל 45, ראשון לציון"_s);
        QCOMPARE(map.path(), u"/maps/search/"_s);
        const QUrlQuery query(map);
        QCOMPARE(query.queryItemValue(u"api"_s), u"1"_s);
        QCOMPARE(query.queryItemValue(u"query"_s, QUrl::FullyDecoded), u"הרצל 45, ראשון לציון"_s);
        QCOMPARE(telUrl(u"054-3216549"_s).toString(), u"tel:054-3216549"_s);
        QCOMPARE(mailUrl(u"a@b.example"_s).toString(), u"mailto:a@b.example"_s);
        QVERIFY(webUrl(u"https://x.example/a"_s));
        QVERIFY(!webUrl(u"javascript:alert(1)"_s));
        QVERIFY(!webUrl(u"file:///etc/passwd"_s));
    }

    void tabTexts()
    {
        SupplierContact onlyRole;
        onlyRole.role = u"הנהלת חשבונות"_s;
        // The primary mark follows a name only, so the placeholder for a missing name stays bare
        // even though this contact is primary.
        onlyRole.isPrimary = true;
        QCOMPARE(contactTitle(onlyRole), u"(ללא שם)"_s);
        QCOMPARE(contactSubtitle(onlyRole), u"הנהלת חשבונות"_s);
        SupplierContact named;
        named.firstName = u"יוסי"_s;
        named.isPrimary = true;
        named.phone = u"050"_s;
        named.email = u"y@x"_s;
        QCOMPARE(contactTitle(named), u"יוסי · ראשי"_s);
        QCOMPARE(contactSubtitle(named), u"050 · y@x"_s);

        // The clock must be set before the documents are judged, as their tint depends on today's
        // date, here 1 June 2026.
        FakeClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        const auto documentAt = [](int days) {
            return SupplierDocument::fromJson(
                QJsonObject{{u"doc_type"_s, u"insurance"_s},
                            {u"expires_on"_s,
                             QString(QDate(2026, 6, 1).addDays(days).toString(u"yyyy-MM-dd"_s) + u"T12:00:00"_s)}});
        };
        // The limit is inclusive: 30 days ahead, on 1 July, is still tinted, and 31 days ahead is
        // not.
        QVERIFY(documentTinted(documentAt(30)));
        QVERIFY(!documentTinted(documentAt(31)));
        // One day back is 31 May. A document past its date stays tinted, and its subtitle changes
        // to the wording for expired ones.
        const SupplierDocument yesterday = documentAt(-1);
        QVERIFY(documentTinted(yesterday));
        QCOMPARE(documentSubtitle(yesterday), u"פג: 2026-05-31"_s);
        QCOMPARE(documentTitle(yesterday), u"insurance"_s);
        QVERIFY(!documentTinted(SupplierDocument::fromJson(QJsonObject{})));
        QCOMPARE(documentSubtitle(SupplierDocument::fromJson(QJsonObject{{u"file_name"_s, u"a.pdf"_s}})), u"a.pdf"_s);

        SupplierClassBudget budget;
        // With no class name set, the title falls back to the id.
        budget.classId = 7;
        budget.monthlyBudget = 1500;
        QCOMPARE(budgetTitle(budget), u"כיתה #7"_s);
        QCOMPARE(budgetSubtitle(budget), u"תקרה: 1500.0 ₪/חודש"_s);
        budget.monthlyBudget.reset();
        QCOMPARE(budgetSubtitle(budget), u"תקרה: —"_s);
    }

    void orderMessageAndTotal()
    {
        const QStringList items = orderItems(u" a \n\n b "_s);
        QCOMPARE(items, (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(orderMessage(QString(), items), u"שלום, נרצה להזמין:\n\n• a\n• b"_s);
        // Only an empty opening is replaced by the default greeting; one made of spaces is kept as
        // typed.
        QCOMPARE(orderMessage(u"  "_s, items), u"  \n\n• a\n• b"_s);
        // The total is rounded to a whole amount, so 99.5 becomes 100.
        QCOMPARE(yearTotalText(99.5), u"סה\"כ מתחילת השנה: 100 ₪"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestSupplierRules)
#include "tst_supplier_rules.moc"
