// The manager's quick-expense pages against the local backend: the month
// list (months asked, tabs, filter, batch sync and its failure), the form
// (the amount's rule and checks, the VAT split sent, credits by document
// type, an edit that keeps time, wallet and category, a receipt read and
// sent with the expense), the detail page's actions by status and the
// receipt camera. With NUVELA_SCREENSHOT_DIR set it saves pictures of each.

#include "providers/expense_provider.h"
#include "providers/session_view.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/expense/add_expense_screen.h"
#include "screens/expense/expense_detail_screen.h"
#include "screens/expense/expenses_list_screen.h"
#include "screens/expense/receipt_camera_screen.h"
#include "utils/json_readers.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/platform/platform_image_cropper.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_image_picker.h"
#include "support/fake_url_launcher.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kManager = u"0502345678"_s; // רונית כהן, daycare 1

// Lets the deletions of replaced cards and closed dialogs happen first.
void settle()
{
    // The posted events go first because they may themselves ask for deletions. Those are then
    // requested by type, since a plain call leaves deferred deletions to the event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The delete question shown now over the navigator.
ConfirmDialog *deleteDialog(QWidget *navigator)
{
    // A dialog that was just closed can still be a child of the navigator until its deletion runs.
    // Clearing it first, and then asking for visibility, keeps a second question from being
    // confused with the first. The result is null until the dialog shows, so callers poll.
    settle();
    for (auto *dialog : navigator->findChildren<ConfirmDialog *>(u"ExpenseDeleteDialog"_s))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Hidden labels are passed over, so a text that exists but is not shown does not count as shown.
QStringList shownTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            out.append(label->text());
    return out;
}

} // namespace

// One backend serves all the cases, while the log of requests begins anew with each, so the counts
// below cover a single case. The pages and the cases read the same expense holder, which is how a
// page's effect is checked without asking the backend again.
class TstExpenseScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    QTemporaryDir m_files;

    // Gives null when the first load does not end within ten seconds, so each caller checks the
    // pointer before using it.
    ExpensesListScreen *openList(QSize size = QSize(500, 900))
    {
        auto *list = new ExpensesListScreen;
        // The spy is connected before the window shows the page, so the end of the first load
        // cannot slip by unseen.
        QSignalSpy loaded(list, &ExpensesListScreen::loadEnded);
        showWindow(list, size);
        if (!loaded.wait(10000))
            return nullptr;
        return list;
    }
    ExpenseProvider *holder() const { return scope->expenses(); }
    // Every month's expenses in the holder, whatever day it is.
    void loadAll() { QVERIFY(runTask(holder()->loadExpenses(*auth()->token())).ok()); }
    // Returns a copy, which stays valid when the holder reloads its list. An id that is not held
    // gives no value, so a case that dereferences the result has to load the expenses first.
    std::optional<Expense> held(qint64 id) const
    {
        for (const Expense &expense : holder()->expenses())
            if (expense.id == id)
                return expense;
        return std::nullopt;
    }
    // The path is the same on each call, so a case can call this again to compare it with the path
    // a page holds.
    QString receiptFile()
    {
        const QString path = m_files.filePath(u"receipt.png"_s);
        // The picture is one plain colour with nothing written on it, so the vendor and amount
        // seen after a reading come from the backend's reply.
        QImage image(240, 360, QImage::Format_RGB32);
        image.fill(QColor(0xFA, 0xF3, 0xE0));
        image.save(path);
        return path;
    }
    // Polls for up to five seconds until the page on top has the wanted type, and gives null
    // otherwise. It is called after a task has been started, because the page appears just when
    // that task runs.
    template <class T>
    T *waitForTop()
    {
        if (!QTest::qWaitFor([&] { return window->top<T>() != nullptr; }, 5000))
            return nullptr;
        return window->top<T>();
    }
    // Waits for the camera page's source sheet and picks one of its rows.
    bool chooseSource(ReceiptCameraScreen *camera, const QString &row)
    {
        // The sheet opens some time after the camera page itself, so it is waited for. A missing
        // sheet and a missing row both give false, and the caller's check then stops the case.
        if (!QTest::qWaitFor([&] { return camera->openSheet() != nullptr; }, 5000))
            return false;
        auto *button = camera->openSheet()->findChild<SheetListRow *>(row);
        if (!button)
            return false;
        button->click();
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // Started once for the whole class and released after the last case. If it fails here,
        // QtTest runs none of the cases.
        QVERIFY(startBackend());
    }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // Follows one expense through the pages as a user would. The list stays open all the while, so
    // its final badge also proves that it refreshes itself after each change.
    void fromTheStaffHomeThroughApprovalAndSync()
    {
        signIn(kManager);
        // The picker has to exist before the camera page asks for an image. It answers with the
        // prepared file, so no system dialog opens.
        FakeImagePicker picker;
        picker.answer = PickedImage{receiptFile(), false};
        auto *home = new EmployeeHomeScreen(false, 0, nullptr);
        QSignalSpy laidOut(home, &EmployeeHomeScreen::layoutLoaded);
        showWindow(home, QSize(1400, 900));
        QVERIFY(laidOut.wait(10000));
        home->handleModuleTap(u"finance"_s);
        // Inside the home page the list is the content of a tab, so it is taken from there and not
        // from the navigator.
        auto *list = qobject_cast<ExpensesListScreen *>(home->currentTab());
        QVERIFY(list);
        QTRY_COMPARE(list->shownState(), u"list"_s);
        shot(u"manager-home-expenses-wide"_s);

        // A new expense from a picked receipt, filled by the reading.
        auto adding = startTask(list->addNewExpense());
        auto *form = waitForTop<AddExpenseScreen>();
        QVERIFY(form);
        // The task ends just when the camera page has closed, and the case has to act on that page
        // first. Waiting for it with runTask here would never end.
        auto opening = startTask(form->openCamera());
        ReceiptCameraScreen *camera = waitForTop<ReceiptCameraScreen>();
        QVERIFY(camera && chooseSource(camera, u"ReceiptSourceGallery"_s));
        QTRY_COMPARE(camera->shownState(), u"image"_s);
        // Confirming closes the camera page; the task above then has the receipt read and finishes
        // with the form filled.
        camera->confirmImage();
        QVERIFY(QTest::qWaitFor([&] { return opening->finished; }, 10000));
        QCOMPARE(form->vendorNameField()->text(), u"סופר הדגמה"_s);
        runTask(form->submitForm());
        // The list's own task ends once the form has saved and closed.
        QVERIFY(QTest::qWaitFor([&] { return adding->finished; }, 10000));
        QTRY_VERIFY(!holder()->isLoading());
        // The new expense's id is not known yet, so it is found by the vendor that the reading
        // filled in. After this the id is used.
        std::optional<Expense> added;
        for (const Expense &expense : holder()->expenses())
            if (expense.vendorName == u"סופר הדגמה"_s)
                added = expense;
        QVERIFY(added && added->status == ExpenseStatus::pending);

        // Approved, then synced: the list's badge follows.
        for (const QString &action : {u"approve"_s, u"sync"_s}) {
            // The expense is looked up anew in each round, because the detail page works on the
            // copy it is given. The first round needs the pending state and the second the
            // approved one, and an old copy would offer the wrong actions.
            std::optional<Expense> current;
            for (const Expense &expense : holder()->expenses())
                if (expense.id == added->id)
                    current = expense;
            QVERIFY(current);
            auto opened = startTask(list->openExpenseDetail(*current));
            auto *detail = waitForTop<ExpenseDetailScreen>();
            QVERIFY(detail);
            runTask(detail->handleMenuAction(action));
            // The task ends when the detail page closes, so this also proves that the action
            // closes it.
            QVERIFY(QTest::qWaitFor([&] { return opened->finished; }, 10000));
            QTRY_VERIFY(!holder()->isLoading());
        }
        // Cards replaced by the reload are deleted first, so the badges read below belong to the
        // present list.
        settle();
        QTRY_COMPARE(list->shownState(), u"list"_s);
        QStringList badges;
        // The status is read from the badge's property, which does not depend on the wording
        // shown.
        for (QLabel *badge : list->findChildren<QLabel *>(u"ExpenseStatusBadge"_s))
            badges.append(badge->property("status").toString());
        bool synced = false;
        for (const Expense &expense : holder()->expenses())
            synced = synced || (expense.id == added->id && expense.status == ExpenseStatus::synced);
        QVERIFY(synced);
        QVERIFY(badges.contains(u"synced"_s));
    }

    void listMonthsTabsAndFilter()
    {
        signIn(kManager);
        ExpensesListScreen *list = openList();
        QVERIFY(list);
        // The date is read once, so the expected months are all worked out from the same day.
        const QDate today = QDate::currentDate();
        QCOMPARE(requestsTo(u"GET"_s, u"/expense/quick"_s).constLast().value(u"query"_s).toObject().value(u"month"_s),
                 QJsonValue(ExpenseProvider::monthText(today)));
        shot(u"expenses-list-narrow"_s);

        // The tabs split the month's list by status: synced and failed only under "הכל".
        const QList<Expense> all = list->shownExpenses();
        // On the first tab the list shows what the holder has, with nothing filtered out.
        QCOMPARE(all.size(), holder()->expenses().size());
        list->setCurrentTab(ExpensesListScreen::pending);
        for (const Expense &expense : list->shownExpenses())
            QCOMPARE(expense.status, ExpenseStatus::pending);
        list->setCurrentTab(ExpensesListScreen::approved);
        for (const Expense &expense : list->shownExpenses())
            QCOMPARE(expense.status, ExpenseStatus::approved);
        list->setCurrentTab(ExpensesListScreen::all);
        QTRY_COMPARE(list->shownState(), u"list"_s);
        settle();
        // Each tab change rebuilds the cards. With the old ones deleted, the count must match the
        // expenses exactly.
        QCOMPARE(list->findChildren<QWidget *>(u"ExpenseCard"_s).size(), all.size());

        // The filter stays on the device and survives a month change.
        list->setCategoryFilter(u"15"_s);
        for (const Expense &expense : list->shownExpenses())
            QCOMPARE(expense.categoryId, std::optional<qint64>(15));
        // No expense of the month has this category, so the list turns to its empty state although
        // the holder is not empty.
        list->setCategoryFilter(u"3"_s);
        QCOMPARE(list->shownState(), u"empty"_s);
        QCOMPARE(shownTexts(list, u"ExpensesEmptyLine"_s).value(0), u"אין הוצאות להצגה"_s);

        // To March 2025, then from January back to December of the year before.
        const int back = (today.year() - 2025) * 12 + today.month() - 3;
        // In May 2026, for example, the distance is 1 * 12 + 5 - 3 = 14, and 14 months before May
        // 2026 is March 2025. The one spy serves all the changes, since each wait looks for a new
        // signal.
        QSignalSpy loaded(list, &ExpensesListScreen::loadEnded);
        list->changeMonth(-back);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(requestsTo(u"GET"_s, u"/expense/quick"_s).constLast().value(u"query"_s).toObject().value(u"month"_s),
                 QJsonValue(u"2025-03"_s));
        // Two months back from March is January 2025, and the next step has to cross into 2024 and
        // not stop at month 0.
        list->changeMonth(-2);
        QVERIFY(loaded.wait(10000));
        list->changeMonth(-1);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(list->selectedMonth().year(), 2024);
        QCOMPARE(list->selectedMonth().month(), 12);
        // The statistics are asked for the same month as the list, so the totals and the cards
        // belong together.
        QCOMPARE(requestsTo(u"GET"_s, u"/expense/stats"_s).constLast().value(u"query"_s).toObject().value(u"month"_s),
                 QJsonValue(u"2024-12"_s));
        QCOMPARE(list->categoryFilter(), u"3"_s);

        // The filter goes back to all categories, so the picture below shows cards again.
        list->setCategoryFilter(u"all"_s);
        // Three months lead from December 2024 back to March 2025, and the earlier distance leads
        // on from there to the present month.
        list->changeMonth(back + 3);
        QVERIFY(loaded.wait(10000));
        window->root->resize(1400, 900);
        shot(u"expenses-list-wide"_s);
    }

    void quickMonthChangesEndOnTheLastMonth()
    {
        signIn(kManager);
        ExpensesListScreen *list = openList();
        QVERIFY(list);
        // Three month changes at once: the list ends on the last one asked.
        list->changeMonth(-1);
        // No call waits for its load, so the loads overlap. The steps -1, -1 and +2 add up to 0,
        // so the present month must be shown in the end, whichever reply arrives last.
        list->changeMonth(-1);
        list->changeMonth(2);
        QTRY_VERIFY(!holder()->isLoading());
        const QDate today = QDate::currentDate();
        // The holder keeps a month as its first day.
        QCOMPARE(holder()->shownMonth(), std::optional<QDate>(QDate(today.year(), today.month(), 1)));
        // One request from opening the list and one for each of the three changes; none is
        // dropped, even though just the last may be shown.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/expense/quick"_s).size(), 4);
    }

    void batchSyncTellsFailureApart()
    {
        signIn(kManager);
        ExpensesListScreen *list = openList();
        QVERIFY(list);
        // Earlier messages are dropped, so the last one is surely from this sync.
        bridge->clear();
        runTask(list->syncAllExpenses());
        // The number between the two parts depends on the expenses held, so the text is checked at
        // both ends and the failures have to be 0.
        QVERIFY(bridge->snacks.constLast().startsWith(u"סונכרנו "_s));
        QVERIFY(bridge->snacks.constLast().endsWith(u" הוצאות. נכשלו: 0"_s));
        QCOMPARE(bridge->kinds.constLast(), SnackKind::success);

        // The fault is set after the successful run and matches by method and path, so just the
        // second sync is refused.
        BackendFault down;
        down.method = u"POST"_s;
        down.pathPrefix = u"/expense/sync-all"_s;
        down.status = 500;
        down.body = QJsonObject{{u"code"_s, u"x"_s}, {u"message"_s, u"השרת לא זמין"_s}};
        QVERIFY(backend->setFault(down));
        runTask(list->syncAllExpenses());
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
        // A sync that fails as a whole gives its own text and the failure colour, not the sentence
        // that counts synced and failed expenses.
        QVERIFY2(bridge->snacks.constLast().startsWith(u"שגיאת תקשורת: "_s), qPrintable(bridge->snacks.constLast()));
    }

    void amountRuleChecksAndVatSent()
    {
        signIn(kManager);
        auto *form = new AddExpenseScreen(std::nullopt);
        showWindow(form, QSize(500, 1000));
        // Keys are sent one by one, as the field's rule acts on typing. The letters are refused
        // and the field stays empty.
        QTest::keyClicks(form->amountField(), u"abc"_s);
        QCOMPARE(form->amountField()->text(), QString());
        runTask(form->submitForm());
        QCOMPARE(form->amountError()->text(), u"נא להזין סכום"_s);
        // The third decimal is refused as a key, so 12.345 becomes 12.34; the amount is cut and
        // not rounded.
        QTest::keyClicks(form->amountField(), u"12.345"_s);
        QCOMPARE(form->amountField()->text(), u"12.34"_s);
        // Zero can be written in the field but not saved. Its message differs from the one for an
        // empty field.
        form->amountField()->setText(u"0.00"_s);
        runTask(form->submitForm());
        QCOMPARE(form->amountError()->text(), u"סכום לא תקין"_s);
        // Neither refused attempt reached the backend.
        QVERIFY(requestsTo(u"POST"_s, u"/expense/quick"_s).isEmpty());

        // Credit document types switch the credit on, a receipt off again.
        for (DocumentType type : {DocumentType::creditNote, DocumentType::cancellation, DocumentType::refund}) {
            // Going back to a receipt in each round turns the switch off, so each credit type has
            // to turn it on by itself.
            form->selectDocumentType(DocumentType::receipt);
            QVERIFY(!form->creditSwitch()->isChecked());
            form->selectDocumentType(type);
            QVERIFY(form->creditSwitch()->isChecked());
        }
        form->selectDocumentType(DocumentType::receipt);

        // "ביט" shows the daycare's bit wallet; cash hides it and clears the choice.
        runTask(holder()->loadWallets(*auth()->token()));
        form->selectPaymentSource(PaymentSource::bit);
        QTRY_VERIFY(form->walletBox()->isVisibleTo(form));
        // Just the wallets that match the chosen payment source are offered, which here is one.
        QCOMPARE(form->walletBox()->count(), 1);
        form->selectWallet(1);
        form->selectPaymentSource(PaymentSource::cash);
        QVERIFY(!form->walletBox()->isVisibleTo(form));
        // The choice is cleared along with the box, so a cash expense does not carry a wallet the
        // user can no longer see.
        QVERIFY(!form->walletId());

        // 100 with VAT, no vendor and no description.
        form->amountField()->setText(u"100"_s);
        shot(u"expense-form-narrow"_s);
        runTask(form->submitForm());
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה נשמרה בהצלחה"_s);
        const QJsonObject sent = requestsTo(u"POST"_s, u"/expense/quick"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(sent.value(u"amount"_s).toDouble(), 100.0);
        // The typed amount includes VAT at 17 percent: 100 / 1.17 is about 85.47 before VAT, and
        // the remaining 14.53 or so is the VAT. Both go out unrounded and add up to 100.
        QCOMPARE(sent.value(u"vat_amount"_s).toDouble(), 14.529914529914532);
        QCOMPARE(sent.value(u"amount_before_vat"_s).toDouble(), 85.47008547008546);
        // Empty texts are left out of the body and not sent as empty values.
        QVERIFY(!sent.contains(u"vendor_name"_s) && !sent.contains(u"description"_s));
        // The signed-in user's id, not 0.
        QCOMPARE(sent.value(u"employee_id"_s).toInteger(),
                 auth()->userId().value_or(safeInt(auth()->user()->value(u"id"_s)).value_or(-1)));
        // The comparison above would also hold if both sides were 0, so that value is ruled out
        // separately.
        QVERIFY(sent.value(u"employee_id"_s).toInteger() != 0);

        // Without VAT neither derived amount goes.
        auto *second = new AddExpenseScreen(std::nullopt);
        nav()->push(second, {u"/expenses/add"_s});
        second->amountField()->setText(u"50"_s);
        // A new form begins with VAT on, as the save of 100 showed, so it has to be switched off
        // here.
        second->vatSwitch()->setChecked(false);
        runTask(second->submitForm());
        const QJsonObject plain = requestsTo(u"POST"_s, u"/expense/quick"_s).constLast().value(u"body"_s).toObject();
        QVERIFY(!plain.contains(u"vat_amount"_s) && !plain.contains(u"amount_before_vat"_s));
        // The flag is sent as the number 0, not as a JSON false and not by leaving it out.
        QCOMPARE(plain.value(u"has_vat"_s).toInteger(), 0);

        // The list titles an expense without vendor and description "הוצאה".
        ExpensesListScreen *list = openList();
        QVERIFY(list);
        QTRY_VERIFY(list->findChildren<QWidget *>(u"ExpenseCardTitle"_s).size() > 0);
        settle();
        QStringList titles;
        // The titles are gathered after the old cards are gone, and all of them are printed if the
        // expected one is missing.
        for (ElidedLabel *title : list->findChildren<ElidedLabel *>(u"ExpenseCardTitle"_s))
            titles.append(title->text());
        QVERIFY2(titles.contains(u"הוצאה"_s), qPrintable(titles.join(u", "_s)));
    }

    void editKeepsTimeWalletAndCategory()
    {
        signIn(kManager);
        showWindow();
        // The form is built from a held expense, so the expenses are loaded first. The wallets are
        // needed as well, to show a name for the stored wallet id.
        loadAll();
        runTask(holder()->loadWallets(*auth()->token()));
        const std::optional<Expense> refund = held(3);
        // The case proves something just when the expense has a wallet and a time to lose, so both
        // are required before the form is built.
        QVERIFY(refund && refund->walletId && refund->expenseTime);
        auto *form = new AddExpenseScreen(*refund);
        nav()->push(form, {u"/expenses/edit"_s});
        QCOMPARE(form->amountField()->text(), u"30.0"_s);
        QCOMPARE(form->time(), std::optional<QTime>(QTime(17, 30)));
        QCOMPARE(form->walletId(), std::optional<qint64>(1));
        // The id is there at once, while the name in the box is waited for.
        QTRY_COMPARE(form->walletBox()->currentText(), u"ביט של הגן"_s);
        // Just the notes change. The time, wallet, category and credit in the request below
        // therefore come from the stored expense, and leaving one out would show up as a missing
        // field.
        form->notesField()->setPlainText(u"הוחזר במזומן"_s);
        runTask(form->submitForm());
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה עודכנה בהצלחה"_s);
        const QJsonObject sent = requestsTo(u"PUT"_s, u"/expense/quick/3"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(sent.value(u"expense_time"_s).toString(), u"17:30"_s);
        QCOMPARE(sent.value(u"wallet_id"_s).toInteger(), 1);
        QCOMPARE(sent.value(u"category_id"_s).toInteger(), 15);
        QCOMPARE(sent.value(u"notes"_s).toString(), u"הוחזר במזומן"_s);
        QCOMPARE(sent.value(u"is_credit"_s).toInteger(), 1);
    }

    void receiptReadFillsFormAndTravelsWithIt()
    {
        signIn(kManager);
        FakeImagePicker picker;
        picker.answer = PickedImage{receiptFile(), false};
        auto *form = new AddExpenseScreen(std::nullopt);
        showWindow(form, QSize(500, 1000));
        // Choosing a document type by hand moves this switch. It is put on beforehand to prove
        // that a type found by the reading does not.
        form->creditSwitch()->setChecked(true);
        auto opening = startTask(form->openCamera());
        ReceiptCameraScreen *camera = waitForTop<ReceiptCameraScreen>();
        QVERIFY(camera);
        QVERIFY(chooseSource(camera, u"ReceiptSourceGallery"_s));
        QTRY_COMPARE(camera->shownState(), u"image"_s);
        QCOMPARE(picker.requests.constLast().source, ImageSource::gallery);
        // The image is asked for at no more than 1920 by 1920 and with a quality of 85, so its
        // size is limited before the upload.
        QCOMPARE(picker.requests.constLast().limits.maxWidth, std::optional<int>(1920));
        QCOMPARE(picker.requests.constLast().limits.maxHeight, std::optional<int>(1920));
        QCOMPARE(picker.requests.constLast().limits.quality, std::optional<int>(85));
        shot(u"receipt-camera-narrow"_s);
        window->root->resize(1400, 900);
        shot(u"receipt-camera-wide"_s);
        // The wide size was for the picture; the form goes on at the narrow one.
        window->root->resize(500, 1000);
        camera->confirmImage();
        QVERIFY(QTest::qWaitFor([&] { return opening->finished; }, 10000));
        // Confirming the image has it read exactly once.
        QCOMPARE(requestsTo(u"POST"_s, u"/expense/ocr"_s).size(), 1);
        QCOMPARE(bridge->snacks.constLast(), u"הקבלה נקראה בהצלחה"_s);
        QCOMPARE(form->vendorNameField()->text(), u"סופר הדגמה"_s);
        QCOMPARE(form->amountField()->text(), u"84.9"_s);
        QCOMPARE(form->documentType(), DocumentType::taxInvoice);
        QCOMPARE(form->date().date(), QDate(2026, 12, 14));
        QVERIFY(form->vatSwitch()->isChecked());
        // A recognised type leaves the credit switch alone.
        QVERIFY(form->creditSwitch()->isChecked());
        // The switch was on just for the check above, so it goes off again and the expense is not
        // saved as a credit.
        form->creditSwitch()->setChecked(false);
        // The form keeps the image after the reading, because saving sends it again with the
        // expense.
        QVERIFY(form->receiptImage());
        shot(u"expense-form-filled-narrow"_s);
        window->root->resize(1400, 900);
        shot(u"expense-form-filled-wide"_s);

        runTask(form->submitForm());
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה נשמרה בהצלחה"_s);
        const QList<QJsonObject> posts = requestsTo(u"POST"_s, u"/expense/quick"_s);
        // The image travels in the same request as the fields, which is why there is one POST and
        // its type is multipart and not JSON.
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first()
                    .value(u"headers"_s)
                    .toObject()
                    .value(u"content-type"_s)
                    .toString()
                    .contains(u"multipart/form-data"_s));
        bool found = false;
        for (const Expense &expense : holder()->expenses())
            if (expense.vendorName == u"סופר הדגמה"_s) {
                found = true;
                // The saved expense comes back with an address for its receipt, so the backend has
                // stored the image.
                QVERIFY(expense.receiptImageUrl && expense.receiptImageUrl->contains(u"/files/"_s));
            }
        QVERIFY(found);
    }

    void cameraBackCropCancelAndFailures()
    {
        signIn(kManager);
        FakeImagePicker picker;
        picker.answer = PickedImage{receiptFile(), false};
        auto *form = new AddExpenseScreen(std::nullopt);
        showWindow(form);
        // Runs beside the case, since the camera page stays open through all the steps until the
        // last pop.
        auto opening = startTask(form->openCamera());
        ReceiptCameraScreen *camera = waitForTop<ReceiptCameraScreen>();
        QVERIFY(camera);
        QVERIFY(chooseSource(camera, u"ReceiptSourceCamera"_s));
        QTRY_COMPARE(camera->shownState(), u"image"_s);
        QCOMPARE(picker.requests.constLast().source, ImageSource::camera);

        // A cancelled crop keeps the image.
        auto cropping = startTask(camera->cropImage());
        // The pop below closes whatever page is on top, so the crop page has to be there first;
        // otherwise it would close the camera page.
        QVERIFY(waitForTop<InteractiveCropScreen>());
        nav()->pop();
        QVERIFY(QTest::qWaitFor([&] { return cropping->finished; }, 5000));
        // The path is still that of the chosen file, so giving up the crop neither cleared nor
        // replaced it.
        QCOMPARE(camera->imagePath(), std::optional<QString>(receiptFile()));
        QCOMPARE(camera->shownState(), u"image"_s);

        // A failing picker says so and keeps the image too.
        picker.failure = u"אין מצלמה"_s;
        // A failing picker opens nothing that the case would have to answer, so the task can
        // simply be run to its end. The two sources begin their messages differently, and just
        // these beginnings are checked.
        runTask(camera->takePhoto());
        QVERIFY(bridge->snacks.constLast().startsWith(u"שגיאה בפתיחת המצלמה: "_s));
        runTask(camera->pickFromGallery());
        QVERIFY(bridge->snacks.constLast().startsWith(u"שגיאה בבחירת תמונה: "_s));
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
        QCOMPARE(camera->shownState(), u"image"_s);

        // Back after choosing: no file, no reading.
        nav()->pop();
        // Leaving the camera page without confirming still ends the form's task, so the form does
        // not wait forever.
        QVERIFY(QTest::qWaitFor([&] { return opening->finished; }, 5000));
        QVERIFY(!form->receiptImage());
        QVERIFY(requestsTo(u"POST"_s, u"/expense/ocr"_s).isEmpty());
    }

    void detailActionsByStatus()
    {
        signIn(kManager);
        showWindow(nullptr, QSize(1400, 900));
        loadAll();
        // The expected actions are listed in the order of the menu, so a change of order fails the
        // case as well.
        struct Case {
            qint64 id;
            QStringList actions;
            bool edit;
            bool syncCard;
        };
        // Expense 1 is still pending and can be approved, deleted and edited. Expense 5 offers
        // just the sync, and 6 and 7 offer no action, with the sync card on 6 alone. An expense
        // past approval can thus no longer be edited here.
        for (const Case &c : {Case{1, {u"approve"_s, u"delete"_s}, true, false}, Case{5, {u"sync"_s}, false, false},
                              Case{6, {}, false, true}, Case{7, {}, false, false}}) {
            const std::optional<Expense> expense = held(c.id);
            QVERIFY2(expense, qPrintable(QString::number(c.id)));
            auto *detail = new ExpenseDetailScreen(*expense);
            QCOMPARE(detail->menuActions(), c.actions);
            QCOMPARE(detail->editButton() != nullptr, c.edit);
            QCOMPARE(detail->findChild<QWidget *>(u"ExpenseSyncCard"_s) != nullptr, c.syncCard);
            // The page was never pushed or given a parent, so it is deleted by hand.
            delete detail;
        }
        // A wallet payment shows the wallet's name.
        auto *paid = new ExpenseDetailScreen(*held(5));
        // The rows carry their value as a property. For a payment from a wallet, the wallet's own
        // name takes the place of the general word for the payment source.
        nav()->push(paid, {u"/expenses/detail"_s});
        QStringList values;
        for (QWidget *row : paid->findChildren<QWidget *>(u"ExpenseDetailRow"_s))
            values.append(row->property("rowValue").toString());
        QVERIFY2(values.contains(u"ביט של הגן"_s), qPrintable(values.join(u", "_s)));
        QVERIFY(!values.contains(u"ביט"_s));
        // Closed again, so that the depth checked further down counts just the page opened next.
        nav()->pop();

        // Approving the pending one closes the page with a green message.
        auto *pending = new ExpenseDetailScreen(*held(1));
        nav()->push(pending, {u"/expenses/detail"_s});
        QVERIFY(pending->findChild<QWidget *>(u"ExpenseReceiptCard"_s));
        shot(u"expense-detail-wide"_s, 600);
        runTask(pending->handleMenuAction(u"approve"_s));
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה אושרה"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::success);
        QCOMPARE(requestsTo(u"POST"_s, u"/expense/quick/1/approve"_s).size(), 1);
        // A depth of 1 means that the detail page has closed and just the first page is left.
        QTRY_COMPARE(nav()->depth(), 1);
        // Looked up again, because the copy given to the page keeps its old status; the holder has
        // the new one.
        QCOMPARE(held(1)->status, ExpenseStatus::approved);

        // Then syncing it.
        auto *approved = new ExpenseDetailScreen(*held(1));
        // This page was built from the refreshed expense, as the sync belongs to the approved
        // state and not to the pending one.
        nav()->push(approved, {u"/expenses/detail"_s});
        runTask(approved->handleMenuAction(u"sync"_s));
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה סונכרנה לתזרים"_s);
        QTRY_COMPARE(nav()->depth(), 1);
        QTRY_COMPARE(held(1)->status, ExpenseStatus::synced);
    }

    void deleteAsksFirstAndReceiptOpensOnlySafely()
    {
        signIn(kManager);
        showWindow();
        loadAll();
        auto *detail = new ExpenseDetailScreen(*held(3));
        nav()->push(detail, {u"/expenses/detail"_s});
        shot(u"expense-detail-narrow"_s);
        // With the earlier messages gone, an empty list after the cancel proves that cancelling
        // says nothing.
        bridge->clear();
        // The action waits for the user's answer, so it runs beside the case, which then presses
        // the button itself.
        auto cancelled = startTask(detail->handleMenuAction(u"delete"_s));
        QTRY_VERIFY(deleteDialog(nav()));
        deleteDialog(nav())->cancelButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return cancelled->finished; }, 5000));
        QVERIFY(bridge->snacks.isEmpty());
        // A cancelled question sends no request; the same check after the confirmation finds
        // exactly one.
        QVERIFY(requestsTo(u"DELETE"_s, u"/expense/quick/3"_s).isEmpty());

        auto confirmed = startTask(detail->handleMenuAction(u"delete"_s));
        // The lookup clears the cancelled dialog away first, so this waits for the second
        // question.
        QTRY_VERIFY(deleteDialog(nav()));
        deleteDialog(nav())->confirmButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return confirmed->finished; }, 5000));
        QCOMPARE(bridge->snacks.constLast(), u"ההוצאה נמחקה"_s);
        QCOMPARE(requestsTo(u"DELETE"_s, u"/expense/quick/3"_s).size(), 1);
        // The expense leaves the holder too, so the list does not go on showing it.
        QVERIFY(!held(3));

        // The receipt opens outside only from an address the program may open.
        FakeUrlLauncher launcher;
        // A copy that differs from the held expense just in its receipt address, so the address
        // alone decides between the two results below.
        Expense outside = *held(1);
        outside.receiptImageUrl = u"http://files.example/receipt.png"_s;
        ExpenseDetailScreen unsafe(outside);
        unsafe.openReceiptInBrowser();
        // The plain http address on another host is refused and nothing reaches the launcher,
        // while the address that came from the backend is opened once.
        QVERIFY(launcher.opened.isEmpty());
        ExpenseDetailScreen served(*held(1));
        served.openReceiptInBrowser();
        QCOMPARE(launcher.opened.size(), 1);
        QVERIFY(launcher.opened.first().toString().contains(u"/files/"_s));
    }
};

// Supplies the program's entry point. The moc output for the class above is included after it,
// because the class is defined in this .cpp file.
NUVELA_TEST_MAIN(TstExpenseScreens)
#include "tst_expense_screens.moc"
