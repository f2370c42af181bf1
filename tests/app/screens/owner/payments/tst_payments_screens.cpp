// The owner's payments screen and its sheets against a scripted backend:
// the month and status sent, the overdue filter, the totals with the
// summary's override and the method chips; the payment request sheet (its
// checks in order, the body, one send per tap, "לא מחובר" without a
// session), the manual payment sheet (check count, preview, sensitive
// check) and the document sheet (offered providers, checks, the type
// cleared by another provider); and the open debts screen.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/reports/open_debts_screen.h"
#include "screens/owner/payments/document_creation_sheet.h"
#include "screens/owner/payments/manual_payment_sheet.h"
#include "screens/owner/payments/payment_request_sheet.h"
#include "screens/owner/payments/payment_sheet_parts.h"
#include "screens/owner/payments/payments_screen.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include "support/fake_url_launcher.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Text that does not parse gives an empty object and no error, so a slip in one of the literals
// shows up as missing data in the test that uses it.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Lets queued shows and deletions of replaced cards happen first.
void settle()
{
    // Two passes are needed: the general one leaves deletions requested at the current event loop
    // level in the queue, and only a call that names DeferredDelete carries them out.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the matches in the order of the widget tree, so comparing lists also checks the order of
// the cards. isVisibleTo(root) leaves out anything hidden by itself or by a parent below root,
// even if root is not on screen. Each call settles first, so pointers to cards replaced since then
// are dead afterwards.
template <class T = QWidget>
QList<T *> visible(QWidget *root, const QString &objectName)
{
    settle();
    QList<T *> out;
    for (T *found : root->findChildren<T *>(objectName))
        if (found->isVisibleTo(root))
            out.append(found);
    return out;
}

QStringList texts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : visible<QLabel>(root, objectName))
        out.append(label->text());
    return out;
}

// Takes out direction marks, no-break spaces and ordinary blanks, so an amount can be compared
// without depending on how it is spaced: "0 ₪" becomes "0₪".
QString plain(QString text)
{
    for (const char16_t mark : {u'\u200F', u'\u200E', u'\u00A0', u'\u202F', u' '})
        text.remove(QChar(mark));
    return text;
}

// Matches the full label among the shown buttons and gives null when none has it.
QPushButton *chip(QWidget *root, const QString &name, const QString &label)
{
    for (QPushButton *button : visible<QPushButton>(root, name))
        if (button->text() == label)
            return button;
    return nullptr;
}

// Presses "אישור" or "ביטול" of the date picker shown over `context`.
void pressPicker(QWidget *context, const QString &button)
{
    // The buttons are children of the calendar's parent, not of the calendar. They are found by
    // object name, such as "DatePickerConfirm", not by label. A picker must already be shown, so
    // the callers wait for one first.
    shownDatePicker(context)->parentWidget()->findChild<QPushButton *>(button)->click();
}

// Takes the place of the sensitive check and answers at once, so no dialog has to be operated;
// allow below is its counterpart.
QCoro::Task<bool> refuse(QWidget *, QString)
{
    co_return false;
}

QCoro::Task<bool> allow(QWidget *, QString)
{
    co_return true;
}

// Read against a clock at 12 March 2025. Request 1 was due yesterday, request 2 is due today and
// the date of request 3 cannot be read, so only the first is overdue. The requests add up to 300 +
// 200 + 100 = 600, the March payments to 500 + 250 = 750; the 90 belongs to February. Missing
// names, mixed status spelling and the two keys for the method are there to try the fallbacks.
const char *kMonth = R"({"success":true,
  "pending_requests":[
    {"id":1,"parent_name":"אורית פרץ","amount":300,"status":"pending","due_date":"2025-03-11","created_at":"2025-03-01T09:00:00"},
    {"id":2,"parent_phone":"0541000002","amount":200,"status":"pending","due_date":"2025-03-12","created_at":"2025-03-02T09:00:00"},
    {"id":3,"description":"חוג","amount":100,"status":"sent","due_date":"לא תאריך","created_at":"2025-03-03T09:00:00"}],
  "payments":[
    {"id":10,"payer_name":"רונן","amount":500,"status":"Completed","paid_at":"2025-03-05T10:00:00","payment_method":"PayPal"},
    {"id":11,"amount":250,"status":"paid","paid_at":"2025-03-06T10:00:00","method":"Debit card"},
    {"id":12,"amount":90,"status":"paid","paid_at":"2025-02-20T10:00:00","payment_method":"cash"}],
  "payment_tokens":[{"card_mask":"4580","child_name":"נועה","card_expiry":"08/28","status":"active"}],
  "standing_orders":[{"order_number":"SO-1","amount":3200,"frequency":"חודשי","status":"active"}],
  "invoices":[{"invoice_number":"INV-1","status":"unpaid","pdf_url":"http:\/\/evil.example\/x.pdf"},
              {"invoice_number":"INV-2","total_amount":118,"status":"paid","pdf_url":"https:\/\/pay.example\/i.pdf"}],
  "cardcom_configured":false})";

} // namespace

// QObject has to be the first base for moc. The fixture beside it supplies the window, providers,
// server and bridge that the tests use without declaring them.
class TstPaymentsScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    void show(QWidget *screen, QSize size = QSize(500, 1000))
    {
        // A failure here leaves only this helper, before the screen is pushed.
        QVERIFY(showWindow(size));
        window->navigator->push(screen, {screen->objectName()});
    }

    PaymentsScreen *openPayments(const QJsonObject &reply)
    {
        // Set as the default and not queued, so every later load gets the same month whatever
        // filter or month it asks for. What changes on screen after a chip is pressed is therefore
        // the screen's own filtering. Queued replies are used ahead of it.
        server().setDefaultReply(CannedReply::json(200, reply));
        auto *screen = new PaymentsScreen(owner.get());
        show(screen);
        QSignalSpy ended(screen, &PaymentsScreen::loadEnded);
        if (!ended.wait(10000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        // Fixes today before a screen is built. The month first asked for, the overdue test and
        // the date pickers' limits all follow from this date.
        fx->clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        // Leaves out the requests made while the session was set up, so lastTo and count() see the
        // test's own only.
        server().clearRequests();
    }
    void cleanup() { endSession(); }

    void monthFilterAndSections()
    {
        PaymentsScreen *screen = openPayments(object(kMonth));
        QVERIFY(screen);
        const RecordedRequest *first = lastTo(u"/owner/payments"_s);
        QVERIFY(first);
        QCOMPARE(first->queryValue(u"month"_s), u"3"_s);
        QCOMPARE(first->queryValue(u"year"_s), u"2025"_s);
        // With no filter chosen the parameter is left out altogether, not sent empty.
        QVERIFY(!first->hasQuery(u"status"_s));
        QVERIFY(!screen->clearingConfigured());
        QVERIFY(list_parts::shownChild<QLabel>(screen, u"PaymentsClearingWarning"_s));
        // Newest first by creation date. The titles fall back step by step: the description for
        // request 3, the phone number for request 2, the parent's name for request 1.
        QCOMPARE(texts(screen, u"PaymentCardTitle"_s), (QStringList{u"חוג"_s, u"0541000002"_s, u"אורית פרץ"_s}));
        saveShot(window->root.get(), u"payments_requests_500"_s);

        // "באיחור": the request due yesterday only, and the backend hears it.
        QSignalSpy ended(screen, &PaymentsScreen::loadEnded);
        chip(screen, u"PaymentsFilterChip"_s, u"באיחור"_s)->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(lastTo(u"/owner/payments"_s)->queryValue(u"status"_s), u"overdue"_s);
        QCOMPARE(texts(screen, u"PaymentCardTitle"_s), QStringList{u"אורית פרץ"_s});
        chip(screen, u"PaymentsFilterChip"_s, u"ממתין"_s)->click();
        QVERIFY(ended.wait(10000));
        const RecordedRequest *pending = lastTo(u"/owner/payments"_s);
        QCOMPARE(pending->queryValue(u"status"_s), u"pending"_s);
        QCOMPARE(pending->queryValue(u"month"_s), u"3"_s);
        QCOMPARE(pending->queryValue(u"year"_s), u"2025"_s);
        // The payments section is empty under "ממתין".
        screen->setSection(PaymentsScreen::payments);
        QVERIFY(texts(screen, u"PaymentCardTitle"_s).isEmpty());
        chip(screen, u"PaymentsFilterChip"_s, u"הכל"_s)->click();
        QVERIFY(ended.wait(10000));
        QVERIFY(!lastTo(u"/owner/payments"_s)->hasQuery(u"status"_s));
        // Ordered by payment date: 6 March, 5 March, 20 February. The two without a payer's name
        // get the general title. February's payment is listed even though the sum below leaves it
        // out.
        QCOMPARE(texts(screen, u"PaymentCardTitle"_s), (QStringList{u"תשלום"_s, u"רונן"_s, u"תשלום"_s}));
        // The local sum: paid in the month (Completed counts), not February's.
        QCOMPARE(screen->shownReceived(), 750.0);
        // 300 + 200 + 100: the request with status "sent" counts as outstanding as well.
        QCOMPARE(screen->shownPending(), 600.0);
        QStringList methods;
        for (const QString &text : texts(screen, u"PaymentsMethodChip"_s))
            methods.append(text);
        // PayPal falls under other and "Debit card", given under "method" instead of
        // "payment_method", under credit. The one cash payment is February's, so the chips count
        // the listed payments and not just those in the month's sum.
        QCOMPARE(methods, (QStringList{u"💰 אחר: 1"_s, u"💳 אשראי: 1"_s, u"💵 מזומן: 1"_s}));
        QVERIFY(list_parts::shownChild(screen, u"PaymentsMonthTitle"_s));
        saveShot(window->root.get(), u"payments_payments_500"_s);

        screen->setSection(PaymentsScreen::cards);
        QCOMPARE(texts(screen, u"PaymentCardTitle"_s), QStringList{u" •••• 4580"_s});
        screen->setSection(PaymentsScreen::invoices);
        QCOMPARE(texts(screen, u"PaymentCardTitle"_s), (QStringList{u"INV-1"_s, u"INV-2"_s}));
        // INV-1 has no amount, so a dash stands in its place, followed by the status as the server
        // wrote it.
        QVERIFY(texts(screen, u"PaymentCardLine"_s).contains(u"— · unpaid"_s));
        // Only the https address opens.
        FakeUrlLauncher launcher;
        // Both invoices get a button; the plain http address is turned down at the click. The
        // launcher declared above records what is opened, so no browser is involved.
        const QList<QPushButton *> pdfs = visible<QPushButton>(screen, u"PaymentInvoicePdf"_s);
        QCOMPARE(pdfs.size(), 2);
        pdfs.at(0)->click();
        QVERIFY(launcher.opened.isEmpty());
        pdfs.at(1)->click();
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://pay.example/i.pdf"_s)});
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"payments_invoices_1400"_s);

        // Back from January is December of the year before.
        screen->shiftMonth(-1);
        screen->shiftMonth(-1);
        QVERIFY(ended.wait(10000));
        // Two shifts ran back to back from March, so the loadEnded just received may belong to
        // February. Polling waits until January has been asked for.
        QTRY_COMPARE(lastTo(u"/owner/payments"_s)->queryValue(u"month"_s), u"1"_s);
        screen->shiftMonth(-1);
        QVERIFY(ended.wait(10000));
        QTRY_COMPARE(lastTo(u"/owner/payments"_s)->queryValue(u"month"_s), u"12"_s);
        // From month 1 the step back gives month 12 and lowers the year from 2025 to 2024.
        QCOMPARE(lastTo(u"/owner/payments"_s)->queryValue(u"year"_s), u"2024"_s);
    }

    void summaryOverridesTheSums()
    {
        QJsonObject reply = object(kMonth);
        // A total of 0 is a value and not a gap: it has to replace the local 750. The summary has
        // no pending total, so that figure stays the local 600.
        reply.insert(u"summary"_s, QJsonObject{{u"total_received"_s, 0}});
        PaymentsScreen *screen = openPayments(reply);
        QVERIFY(screen);
        QCOMPARE(screen->shownReceived(), 0.0);
        QCOMPARE(plain(texts(screen, u"PaymentsReceivedTotal"_s).value(0)), u"0₪"_s);
        QCOMPARE(screen->shownPending(), 600.0);
        // A failed load keeps the lists, drops the summary and shows the holder's text.
        server().setDefaultReply(CannedReply::json(500, QJsonObject{{u"message"_s, u"השרת לא זמין"_s}}));
        QSignalSpy ended(screen, &PaymentsScreen::loadEnded);
        // The error is the default reply, so it answers however many attempts the load makes.
        screen->load();
        QVERIFY(ended.wait(20000));
        // The old lists are still there, so the local sum of 500 + 250 shows again once the
        // summary's 0 is gone.
        QCOMPARE(screen->shownReceived(), 750.0);
        QVERIFY(!bridge->snacks.isEmpty());
    }

    void requestSheet()
    {
        PaymentsScreen *screen = openPayments(object(kMonth));
        QVERIFY(screen);
        screen->showRequestSheet();
        QTRY_VERIFY(qobject_cast<PaymentRequestSheet *>(screen->openSheet()));
        auto *sheet = qobject_cast<PaymentRequestSheet *>(screen->openSheet());
        QCOMPARE(sheet->dueTile()->subtitle(), u"לא נבחר"_s);
        saveShot(window->root.get(), u"payments_request_sheet_500"_s);
        // The log is emptied here so that a count of 0 further down proves that the refused
        // attempts sent nothing.
        server().clearRequests();
        // Both fields are wrong at once to show which check comes first: a parent of blanks counts
        // as empty and is reported before the amount.
        sheet->amountField()->setText(u"abc"_s);
        sheet->parentField()->setText(u"   "_s);
        sheet->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא לבחור או להזין הורה"_s);
        sheet->parentField()->setText(u" אורית פרץ "_s);
        sheet->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא להזין סכום תקין"_s);
        QCOMPARE(server().count(), 0);

        // The picker opens a week ahead, from today on.
        sheet->pickDue();
        QTRY_VERIFY(shownDatePicker(sheet));
        // 12 March plus 7 days is 19 March. Cancelling must not take over this suggestion: due()
        // stays empty, and the request later has no due_date.
        QCOMPARE(shownDatePicker(sheet)->selectedDate(), QDate(2025, 3, 19));
        QCOMPARE(shownDatePicker(sheet)->minimumDate(), QDate(2025, 3, 12));
        QCOMPARE(shownDatePicker(sheet)->maximumDate(), QDate(2100, 1, 1));
        pressPicker(sheet, u"DatePickerCancel"_s);
        QTRY_VERIFY(!shownDatePicker(sheet));
        QVERIFY(!sheet->due());

        // The thousands comma is accepted: "1,250.50" is sent as 1250.5.
        sheet->amountField()->setText(u"1,250.50"_s);
        sheet->descriptionField()->setPlainText(u" חוג "_s);
        // The delay keeps the first send under way long enough to try again, once through the
        // disabled button and once by calling submit() directly, which the button's state alone
        // would not stop.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(400));
        sheet->sendButton()->click();
        // One tap, one link: the button stays off until the reply.
        QVERIFY(!sheet->sendButton()->isEnabled());
        sheet->sendButton()->click();
        sheet->submit();
        QTRY_COMPARE(lastSnack(), u"בקשת תשלום נשלחה"_s);
        const QList<RecordedRequest> sent = requestsTo("POST", u"/owner/payments/request"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json.toObject();
        QCOMPARE(body.value(u"amount"_s).toDouble(), 1250.5);
        QCOMPARE(body.value(u"parent"_s).toString(), u"אורית פרץ"_s);
        QCOMPARE(body.value(u"parent_name"_s), body.value(u"parent"_s));
        QCOMPARE(body.value(u"description"_s).toString(), u"חוג"_s);
        QVERIFY(!body.contains(u"due_date"_s));
        // Closed, and the month loads again.
        QTRY_VERIFY(!screen->openSheet());
        // Requests were cleared after the sheet opened, so one to this path means that the month
        // was loaded again.
        QTRY_VERIFY(lastTo(u"/owner/payments"_s));
    }

    void sheetsWithoutASession()
    {
        // A provider without a session behind it. Like the two locals caught by the callbacks it
        // lives on this test's stack, so the sheet is finished before the test returns.
        OwnerProvider signedOut;
        QVERIFY(showWindow(QSize(500, 900)));
        auto *sheet = new PaymentRequestSheet(&signedOut);
        QStringList errors;
        bool succeeded = false;
        sheet->setOnError([&errors](const QString &text) { errors.append(text); });
        sheet->setOnSuccess([&succeeded] { succeeded = true; });
        BottomSheet::open(window->navigator, sheet, u"/sheet"_s);
        // Both fields are valid, so the missing session is the only thing left to report.
        sheet->parentField()->setText(u"x"_s);
        sheet->amountField()->setText(u"5"_s);
        // Runs the submission to its end, so the results can be compared at once without polling.
        runTask(sheet->submit());
        QCOMPARE(errors, QStringList{u"לא מחובר"_s});
        QVERIFY(!succeeded);
        QCOMPARE(server().count(), 0);
        sheet->finish();
    }

    void manualPaymentSheet()
    {
        server().enqueue(CannedReply::json(
            200,
            object(
                R"({"children":[{"id":7,"first_name":"נועה","last_name":"ביטון"},{"id":8,"first_name":"איתי","last_name":"פרץ"}]})")));
        // The children are loaded before the screen opens, as the sheet's child box offers the
        // ones the provider holds.
        runTask(owner->loadChildren());
        QCOMPARE(owner->children().size(), 2);
        PaymentsScreen *screen = openPayments(object(kMonth));
        QVERIFY(screen);
        screen->showManualPaymentSheet();
        QTRY_VERIFY(qobject_cast<ManualPaymentSheet *>(screen->openSheet()));
        auto *sheet = qobject_cast<ManualPaymentSheet *>(screen->openSheet());
        // Set before the first press. The attempts that follow stop at the field checks, and the
        // refusal comes into play once every field is valid.
        sheet->setSensitiveCheck(refuse);
        server().clearRequests();
        sheet->recordButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא לבחור ילד"_s);
        // Index 1 is the second child, whose id 8 is expected in the body; the box has no extra
        // row at the top.
        sheet->childBox()->setCurrentIndex(1);
        sheet->amountField()->setText(u"3,200"_s);
        sheet->methodBox()->setCurrentIndex(2); // צ'קים מראש
        QVERIFY(sheet->checkCountField()->isVisible());
        QCOMPARE(sheet->checkCountField()->text(), u"2"_s);
        // One below the smallest count allowed, which is also the count the field starts with.
        sheet->checkCountField()->setText(u"1"_s);
        sheet->recordButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא להזין מספר צ'קים (לפחות 2)"_s);
        sheet->checkCountField()->setText(u"24"_s);
        sheet->recordButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא לבחור תאריך לצ'ק הראשון"_s);

        // The first check may lie 30 days back.
        sheet->pickFirstCheckDate();
        QTRY_VERIFY(shownDatePicker(sheet));
        // 30 days before 12 March 2025 is 10 February, February having 28 days that year.
        QCOMPARE(shownDatePicker(sheet)->minimumDate(), QDate(2025, 2, 10));
        // 31 January plus 10 days is 10 February, the earliest day allowed, so the limit itself
        // has to be accepted.
        shownDatePicker(sheet)->setSelectedDate(QDate(2025, 1, 31).addDays(10));
        pressPicker(sheet, u"DatePickerConfirm"_s);
        QTRY_VERIFY(!shownDatePicker(sheet));
        QTRY_VERIFY(sheet->checkPreview()->isVisible());
        // Each date has two slashes, so half their number is the number of dates. For 24 checks
        // the preview lists only 12.
        QCOMPARE(sheet->checkPreview()->text().count(u'/') / 2, 12);
        saveShot(window->root.get(), u"payments_manual_sheet_500"_s);

        // A refused check posts nothing and leaves the sheet as it is.
        const int snacks = int(bridge->snacks.size());
        runTask(sheet->submit());
        QCOMPARE(requestsTo("POST", u"/owner/manual-payment"_s).size(), 0);
        QCOMPARE(int(bridge->snacks.size()), snacks);
        QCOMPARE(screen->openSheet(), sheet);

        sheet->setSensitiveCheck(allow);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        sheet->recordButton()->click();
        QTRY_COMPARE(lastSnack(), u"תשלום ידני נרשם בהצלחה"_s);
        // The success message has been seen by now, so the request is in the log and first() has
        // something to return.
        const QJsonObject body = requestsTo("POST", u"/owner/manual-payment"_s).first().json.toObject();
        // The id arrives as the number 8 and is sent as text.
        QCOMPARE(body.value(u"child_id"_s).toString(), u"8"_s);
        QCOMPARE(body.value(u"amount"_s).toDouble(), 3200.0);
        QCOMPARE(body.value(u"payment_method"_s).toString(), u"advance_checks"_s);
        QCOMPARE(body.value(u"num_checks"_s).toInt(), 24);
        // The date goes out in ISO form, year first.
        QCOMPARE(body.value(u"first_check_date"_s).toString(), u"2025-02-10"_s);
        QVERIFY(!body.contains(u"create_document"_s));
    }

    void documentSheet()
    {
        PaymentsScreen *screen = openPayments(object(kMonth));
        QVERIFY(screen);
        server().enqueue(CannedReply::json(200, object(R"({"providers":[
            {"id":1,"name":"Cardcom","has_invoice":true,"has_receipt":true},
            {"id":2,"name":"PayBox","has_invoice":"true","has_receipt":1},
            {"id":3,"name":"קבלות","has_receipt":true}]})")));
        screen->showDocumentSheet();
        QTRY_VERIFY(qobject_cast<DocumentCreationSheet *>(screen->openSheet()));
        auto *sheet = qobject_cast<DocumentCreationSheet *>(screen->openSheet());
        QTRY_VERIFY(!sheet->isLoadingProviders() && !sheet->providers().isEmpty());
        // PayBox is left out: its flags are the text "true" and the number 1, and only a real true
        // counts. Box index 1 is therefore the provider with id 3.
        QCOMPARE(sheet->providerBox()->count(), 2);
        QCOMPARE(sheet->providerBox()->itemText(1), u"קבלות"_s);
        server().clearRequests();
        sheet->issueButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא לבחור ספק"_s);
        sheet->providerBox()->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which a combo box sends only for a user's
        // choice, so the test emits it to have the document types rebuilt.
        Q_EMIT sheet->providerBox()->activated(0);
        QCOMPARE(sheet->docTypeBox()->count(), 3);
        sheet->docTypeBox()->setCurrentIndex(2);
        // Another provider clears the type.
        sheet->providerBox()->setCurrentIndex(1);
        Q_EMIT sheet->providerBox()->activated(1);
        QCOMPARE(sheet->docTypeBox()->count(), 1);
        // Even when a single type is left it is not chosen for her, and the next press has to ask
        // for it.
        QCOMPARE(sheet->docTypeBox()->currentIndex(), -1);
        sheet->issueButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא לבחור סוג מסמך"_s);
        sheet->docTypeBox()->setCurrentIndex(0);
        // Zero is a readable number but not a valid amount.
        sheet->amountField()->setText(u"0"_s);
        sheet->issueButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא להזין סכום תקין"_s);
        sheet->amountField()->setText(u"118"_s);
        sheet->issueButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא להזין שם לקוח"_s);
        // None of the four refused attempts reached the server; the provider list was fetched
        // before the log was cleared.
        QCOMPARE(server().count(), 0);
        sheet->clientNameField()->setText(u" משפחת פרץ "_s);
        saveShot(window->root.get(), u"payments_document_sheet_500"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        sheet->issueButton()->click();
        QTRY_COMPARE(lastSnack(), u"מסמך נוצר בהצלחה"_s);
        const QJsonObject body =
            requestsTo("POST", u"/owner/payment-providers/create-document"_s).first().json.toObject();
        QCOMPARE(body.value(u"provider_id"_s).toString(), u"3"_s);
        QCOMPARE(body.value(u"doc_type"_s).toString(), u"receipt"_s);
        QCOMPARE(body.value(u"client_name"_s).toString(), u"משפחת פרץ"_s);
        QCOMPARE(body.value(u"client_email"_s).toString(), QString());
        // The test never touches the payment method or the email option, so cash and true are what
        // the sheet starts with.
        QCOMPARE(body.value(u"payment_method"_s).toString(), u"cash"_s);
        QCOMPARE(body.value(u"send_email"_s).toBool(), true);
    }

    void openDebtsScreen()
    {
        server().enqueue(CannedReply::json(200, object(R"({"items":[]})")));
        server().enqueue(CannedReply::json(200, object(R"({"summary":{"total_count":3,"total_amount":1250.4,
            "requests":{"count":2},"invoices":{"count":1},"failed":{"count":0}},
            "items":[{"source_type":"payment_request","amount":99.6,"child_name":"נועה","parent_name":"יעל",
                      "due_date":"01/03/2025","is_overdue":true,"days_overdue":12,"action_url":"http:\/\/127.0.0.1:1\/pay"},
                     {"source_type":"invoice","amount":2345.4,"is_overdue":false,"days_overdue":5,"action_url":"https:\/\/x.example\/i"},
                     {"source_type":"refund","amount":10}]})")));
        // Two replies wait in the queue: opening the screen uses the empty one, and load() further
        // down gets the full one.
        auto *screen = new OpenDebtsScreen(auth.get());
        show(screen);
        QSignalSpy ended(screen, &OpenDebtsScreen::loadEnded);
        QVERIFY(ended.wait(10000));
        // The first reply has no summary, and the count and total fall back to 0.
        QCOMPARE(texts(screen, u"OpenDebtsCount"_s), QStringList{u"0 חובות פתוחים"_s});
        QCOMPARE(plain(texts(screen, u"OpenDebtsTotal"_s).value(0)), u"סה״כ:0₪"_s);
        QCOMPARE(texts(screen, u"OpenDebtsEmptyText"_s), QStringList{u"אין חובות פתוחים"_s});

        screen->load();
        QVERIFY(ended.wait(10000));
        QStringList labels;
        for (QPushButton *button : screen->chips())
            labels.append(button->text());
        // The numbers on the chips come from the summary, not from counting cards: the list holds
        // one payment request while its chip says 2.
        QCOMPARE(labels,
                 (QStringList{u"הכל (3)"_s, u"דרישות תשלום (2)"_s, u"חשבוניות (1)"_s, u"תשלומים נכשלים (0)"_s}));
        QStringList amounts;
        for (const QString &text : texts(screen, u"DebtAmount"_s))
            amounts.append(plain(text));
        // Rounded to whole shekels: 99.6 becomes 100 and 2345.4 becomes 2,345, with a thousands
        // comma.
        QCOMPARE(amounts, (QStringList{u"100₪"_s, u"2,345₪"_s, u"10₪"_s}));
        // A source type the screen does not know is shown as the server wrote it, and its card
        // gets the grey checked below.
        QCOMPARE(texts(screen, u"DebtSource"_s), (QStringList{u"דרישת תשלום"_s, u"חשבונית"_s, u"refund"_s}));
        // The invoice has days_overdue 5 but is_overdue false, and the flag decides, so only one
        // card has this line.
        QCOMPARE(texts(screen, u"DebtOverdue"_s), QStringList{u"באיחור 12 ימים"_s});
        const QList<QWidget *> cards = visible(screen, u"DebtCard"_s);
        QCOMPARE(cards.last()->property("sourceColor").value<QColor>(), QColor(0x75, 0x75, 0x75));
        QStringList opens;
        for (QPushButton *button : visible<QPushButton>(screen, u"DebtOpen"_s))
            opens.append(button->text());
        // The refund has no address and so no button. The wording of the other two follows the
        // source type.
        QCOMPARE(opens, (QStringList{u"פתח קישור תשלום"_s, u"פתח חשבונית"_s}));
        saveShot(window->root.get(), u"open_debts_500"_s);
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"open_debts_1400"_s);

        screen->setFilter(u"refund"_s);
        // Compared without waiting for a load: the filter works on the items already held.
        QCOMPARE(texts(screen, u"DebtSource"_s), QStringList{u"refund"_s});
        // No item has this source, so the empty text appears although the list itself is not
        // empty.
        screen->setFilter(u"failed_payment"_s);
        QCOMPARE(texts(screen, u"OpenDebtsEmptyText"_s), QStringList{u"אין חובות פתוחים"_s});

        // A failure shows its text with a retry; without a session, "לא מחובר".
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}), 4);
        // Four copies of the error are queued, so that repeated attempts by the same load meet it
        // too.
        screen->load();
        QVERIFY(ended.wait(20000));
        QVERIFY(screen->errorText());
        QVERIFY(list_parts::shownChild<QPushButton>(screen, u"OpenDebtsRetry"_s));
        auth->setIdentity({});
        screen->load();
        // Polls the state instead of using the spy, because wait() counts only signals that arrive
        // after it starts and a load without a session may end at once.
        QTRY_VERIFY(!screen->isLoading() && screen->errorText() && *screen->errorText() == u"לא מחובר"_s);
    }
};

NUVELA_TEST_MAIN(TstPaymentsScreens)
#include "tst_payments_screens.moc"
