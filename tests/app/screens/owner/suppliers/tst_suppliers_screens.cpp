// The suppliers' screens against the local backend, as the owner of
// daycare 2: the list's loads (no query at first, a chip, a search sent
// once after typing, deactivated ones shown), its cards and their links;
// a new supplier saved and given a contact, a document and a budget, then
// found again; leaving with unsaved changes, a refused save and a
// deactivation that reloads the list; a failing tab request kept on screen.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/suppliers/supplier_detail_screen.h"
#include "screens/owner/suppliers/supplier_tabs.h"
#include "screens/owner/suppliers/suppliers_list_screen.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/sample_files.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Types `text` as the input method would: the field's edit signals fire as
// for a person typing (QTest's key clicks take ASCII only).
void typeInto(QWidget *field, const QString &text)
{
    // The commit string goes in at the cursor and leaves the text already there, so typing י, ר
    // and ק in three calls gives ירק. sendEvent delivers at once, so the field holds the text when
    // this returns.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

} // namespace

// Each case signs in, opens the list in a window and drives the screens through their accessors,
// then checks the widgets, the last snack and the requests the backend has recorded. One backend
// serves the whole run, while init and cleanup start and end each case. The expected numbers (two
// suppliers listed, #4 for a new one, one left after a deactivation) hold only if a case begins
// with the seed data, so no case may lean on what another has saved.
class TstSuppliersScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    QPointer<SuppliersListScreen> m_list;

    // Leaves the owner provider with a token and its classes loaded. The wait ends only once there
    // is at least one class, which the budgets tab's class box needs later.
    void signInNorthOwner()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        // The provider is handed the token before it is asked for anything; the dereference relies
        // on signIn having left one in the auth provider.
        scope->owner()->setToken(*auth()->token());
        scope->owner()->loadClasses(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->classes().isEmpty(), 10000);
    }
    QList<QJsonObject> listRequests() const { return requestsTo(u"GET"_s, u"/owner/suppliers"_s); }
    // Pushes a new list and returns it when its first load has ended, so a caller can count
    // requests from a settled state. The default size is the narrow layout of the pictures.
    SuppliersListScreen *openList(QSize size = QSize(500, 900))
    {
        showWindow(nullptr, size);
        m_list = new SuppliersListScreen(auth(), scope->owner());
        // Made before the push, so the signal of a first load that ends early is not missed.
        QSignalSpy loaded(m_list.data(), &SuppliersListScreen::loadEnded);
        nav()->push(m_list, RouteSettings(u"SuppliersListScreen"_s));
        // QTRY_VERIFY leaves with a plain return, which a function returning a pointer does not
        // allow; the void lambda takes that return. After a timeout the failure is recorded and
        // the list is still returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000); }();
        return m_list;
    }
    // Waits until the page on top is a supplier's detail that has finished loading. The result is
    // null when no such page appears in time.
    SupplierDetailScreen *topDetail()
    {
        SupplierDetailScreen *detail = nullptr;
        [&] {
            // The assignment is part of the polled condition, so the cast is tried again at each
            // round until the pushed page is current. On a timeout the lambda ends here, before
            // the next line could use a null detail.
            QTRY_VERIFY_WITH_TIMEOUT((detail = qobject_cast<SupplierDetailScreen *>(nav()->currentPage())), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
        }();
        return detail;
    }
    // Polls for a visible Dialog under the window's root, since a dialog may open only after the
    // event loop has run. It returns null when none shows up.
    template <typename Dialog>
    Dialog *dialog()
    {
        Dialog *found = nullptr;
        [&] { QTRY_VERIFY((found = shown<Dialog>(window->root.get()))); }();
        return found;
    }
    static QJsonObject queryOf(const QJsonObject &request) { return request.value(u"query"_s).toObject(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // Goes through the list's requests one after the other. A spy made after the first load counts
    // each later one, and a query is read only once its load has ended.
    void theListAndItsFilters()
    {
        FakeUrlLauncher launcher;
        signInNorthOwner();
        SuppliersListScreen *list = openList();
        QCOMPARE(list->appBar()->titleLabel()->text(), u"ספקים"_s);
        QCOMPARE(listRequests().size(), 1);
        QVERIFY(queryOf(listRequests().first()).isEmpty());
        QCOMPARE(list->suppliers().size(), 2);
        QCOMPARE(list->chips().size(), 5);
        QCOMPARE(list->chips().first()->text(), u"הכל"_s);
        shot(u"suppliers_1_list_500"_s);

        // The cards: a monthly line, the actions a mobile gives.
        QWidget *rachel = list->card(2);
        // card() takes a supplier's id, not a position: card(3) below is found only once the
        // deactivated suppliers are shown.
        QVERIFY(rachel);
        QCOMPARE(rachel->findChild<QLabel *>(u"SupplierName"_s)->text(), u"רחל אדרי"_s);
        QCOMPARE(rachel->findChild<QLabel *>(u"SupplierRecurring"_s)->text(), u"💳 מנוי חודשי: 450 ₪"_s);
        // The buttons are missing altogether, not just disabled, for a supplier without a mobile.
        QVERIFY(!rachel->findChild<QToolButton *>(u"SupplierCall"_s));
        QVERIFY(!rachel->findChild<QToolButton *>(u"SupplierChat"_s));
        QWidget *veg = list->card(1);
        veg->findChild<QToolButton *>(u"SupplierMap"_s)->click();
        QCOMPARE(launcher.opened.size(), 1);
        // The path and the query are compared apart, so the check does not hang on how the search
        // text is encoded.
        QCOMPARE(launcher.opened.first().path(), u"/maps/search/"_s);
        QCOMPARE(QUrlQuery(launcher.opened.first()).queryItemValue(u"api"_s), u"1"_s);
        veg->findChild<QToolButton *>(u"SupplierChat"_s)->click();
        // The chat address ends in the number in international form, with 972 in front and no
        // leading zero.
        QVERIFY(launcher.opened.last().path().endsWith(u"/972527654321"_s));

        // A chip, "הכל", the deactivated ones.
        QSignalSpy loaded(list, &SuppliersListScreen::loadEnded);
        list->chips().at(1)->click();
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(queryOf(listRequests().last()).contains(u"category_id"_s));
        list->chips().at(0)->click();
        QTRY_COMPARE(loaded.size(), 2);
        QVERIFY(queryOf(listRequests().last()).isEmpty());
        list->inactiveBox()->click();
        QTRY_COMPARE(loaded.size(), 3);
        // Comparing the whole object also proves that no category_id is left over from the chip
        // chosen before.
        QCOMPARE(queryOf(listRequests().last()), (QJsonObject{{u"include_inactive"_s, u"1"_s}}));
        QTRY_VERIFY(list->card(3));
        QVERIFY(list->card(3)->findChild<QLabel *>(u"SupplierInactive"_s));
        QCOMPARE(list->card(3)->findChild<QLabel *>(u"SupplierInactive"_s)->text(), u"מושבת"_s);
        // Switched off again so that the searches below carry `q` alone; with the box still on,
        // their queries would hold include_inactive too.
        list->inactiveBox()->click();
        QTRY_COMPARE(loaded.size(), 4);

        // Typing sends one request, after the pause; blanks send no `q`.
        const qsizetype before = listRequests().size();
        // Three changes in quick succession must end in one load. Were each letter sent by itself,
        // the count below would be before + 3 and the first query would hold only י.
        for (const QString &typed : {u"י"_s, u"ר"_s, u"ק"_s})
            typeInto(list->searchField(), typed);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 5, 5000);
        QCOMPARE(listRequests().size(), before + 1);
        QCOMPARE(queryOf(listRequests().last()), (QJsonObject{{u"q"_s, u"ירק"_s}}));
        QCOMPARE(list->suppliers().size(), 1);
        // setText emits textChanged but not textEdited, so this also shows that the search follows
        // a change made by code. The blanks still cause a load, only without a query.
        list->searchField()->setText(u"   "_s);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 6, 5000);
        QVERIFY(queryOf(listRequests().last()).isEmpty());
    }

    // Two category choices overlap so that the first one's reply comes last; only the later choice
    // may fill the list.
    void anEarlierReplyArrivingLateChangesNothing()
    {
        signInNorthOwner();
        SuppliersListScreen *list = openList();
        QVERIFY(backend->setFault({u"/owner/suppliers"_s, u"GET"_s, 0, {}, 1500}));
        QSignalSpy loaded(list, &SuppliersListScreen::loadEnded);
        // This request takes the 1500 ms delay. The fault is used up by it, so the choice of
        // category 5 is answered without one.
        list->chooseCategory(6); // slow, the category of רחל
        // Gives the first request time to leave and meet the fault before the second is made;
        // without it the delay could fall on the wrong request.
        QTest::qWait(200);
        list->chooseCategory(5); // quick, the category of ירקות הצפון
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // At least 200 + 1800 = 2000 ms have passed since the slow request, more than its 1500 ms
        // delay, so its reply is in by now. The count staying at 1 shows that a late reply does
        // not even emit loadEnded.
        QTest::qWait(1800);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(list->suppliers().size(), 1);
        QCOMPARE(list->suppliers().first().id, 1);

        // The status is 200 but `ok` is false, which the list must treat as a failure. The body
        // gives no reason, so the screen's own text is expected.
        QVERIFY(backend->setFault({u"/owner/suppliers"_s, u"GET"_s, 200, QJsonObject{{u"ok"_s, false}}}));
        list->chooseCategory(0);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        QCOMPARE(list->shownState(), u"error"_s);
        QCOMPARE(list->errorText(), std::optional<QString>(u"שגיאה בטעינה"_s));
    }

    // Follows one supplier from an empty form to a reopened record. The contacts, documents and
    // budgets can be filled only after the save has given the supplier an id, so the steps cannot
    // change places.
    void aNewSupplierWithItsTabs()
    {
        FakeFilePicker files;
        signInNorthOwner();
        SuppliersListScreen *list = openList(QSize(1400, 900));
        // No id means a new supplier: the page offers saving but no deactivation, and its other
        // tabs show a prompt in place of their forms.
        list->openDetail(std::nullopt);
        SupplierDetailScreen *detail = topDetail();
        QCOMPARE(detail->appBar()->titleLabel()->text(), u"ספק חדש"_s);
        QVERIFY(detail->saveAction()->isVisibleTo(detail));
        QVERIFY(!detail->deactivateAction()->isVisibleTo(detail));
        detail->selectTab(2);
        QCOMPARE(detail->savePrompt(2)->text(), u"שמור את הספק תחילה כדי לערוך לשונית זו."_s);
        detail->selectTab(0);

        // A refused save shows the reason and keeps the form.
        QSignalSpy saved(detail, &SupplierDetailScreen::saveEnded);
        // The form is still empty, so this save is refused. saveEnded is emitted for a refusal as
        // well, which is why the good save below waits for a count of 2.
        detail->save();
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QVERIFY(!detail->record());

        typeInto(detail->field(u"business_name"_s), u"חלב הגליל"_s);
        typeInto(detail->field(u"mobile"_s), u"050-1234567"_s);
        QVERIFY(detail->isDirty());
        // The days are clicked out of order on purpose: chip 2 and then chip 0 give [2, 0] in the
        // body, the order of the clicks and not a sorted list.
        detail->dayChips().at(2)->click();
        detail->dayChips().at(0)->click();
        // Positions start at 0, so the third star gives the rating 3.
        detail->stars().at(2)->click();
        detail->categoryBox()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT detail->categoryBox()->activated(1);
        shot(u"suppliers_2_details_1400"_s);
        detail->save();
        QTRY_COMPARE(saved.size(), 2);
        QCOMPARE(lastSnack(), u"נשמר"_s);
        const QJsonObject body = requestsTo(u"POST"_s, u"/owner/suppliers"_s).last().value(u"body"_s).toObject();
        QVERIFY(!body.contains(u"id"_s));
        QCOMPARE(body.value(u"delivery_days"_s).toArray(), (QJsonArray{2, 0}));
        QCOMPARE(body.value(u"rating"_s).toInt(), 3);
        QVERIFY(detail->record());
        QCOMPARE(detail->appBar()->titleLabel()->text(), u"עריכת ספק #4"_s);
        QVERIFY(!detail->isDirty());
        QVERIFY(detail->deactivateAction()->isVisibleTo(detail));

        // A contact with only a role; a document; a budget; a bad amount.
        SupplierContactsTab *contacts = detail->contactsTab();
        QVERIFY(contacts);
        // One spy counts the requests of all the tabs: the contact is 1, the document 2, the
        // refused budget 3, the accepted one 4 and the failed contact 5.
        QSignalSpy operations(detail, &SupplierDetailScreen::operationEnded);
        contacts->role()->setText(u"נהג"_s);
        contacts->submit();
        QTRY_COMPARE(operations.size(), 1);
        // Waited for separately, because the record may be refreshed only after operationEnded.
        QTRY_COMPARE(detail->record()->contacts.size(), 1);
        QVERIFY(contacts->role()->text().isEmpty());
        QCOMPARE(contacts->findChild<QLabel *>(u"SupplierRowTitle"_s)->text(), u"(ללא שם)"_s);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"ביטוח.pdf"_s);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(nuvela::test::samplePdf());
        // Closed before the upload so that the buffered bytes are on disk when the tab reads the
        // file. The temporary directory has to live until then too.
        file.close();
        files.answer = pdf;
        SupplierDocumentsTab *documents = detail->documentsTab();
        documents->typeBox()->setCurrentIndex(5); // אישור ביטוח
        // Ten days ahead is close enough for the row to be tinted, which is checked once the tab
        // is shown.
        documents->setExpiry(QDate::currentDate().addDays(10));
        documents->submit();
        QTRY_COMPARE(operations.size(), 2);
        QTRY_COMPARE(detail->record()->documents.size(), 1);
        // A successful upload clears the expiry but keeps the chosen type, unlike the contact's
        // form, whose role is emptied.
        QCOMPARE(documents->expiryLabel()->text(), u"ללא תאריך תפוגה"_s);
        QCOMPARE(documents->typeBox()->currentIndex(), 5);
        detail->selectTab(2);
        QTRY_VERIFY(shown<QWidget>(documents, u"SupplierTabRow"_s));
        QVERIFY(shown<QWidget>(documents, u"SupplierTabRow"_s)->property("tinted").toBool());
        shot(u"suppliers_3_documents_1400"_s);

        SupplierBudgetsTab *budgets = detail->budgetsTab();
        budgets->classBox()->setCurrentIndex(0);
        // A word in place of a number ends as a failed operation and stays in the field, so that
        // it can be corrected.
        budgets->amount()->setText(u"מאה"_s);
        budgets->submit();
        QTRY_COMPARE(operations.size(), 3);
        QVERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QCOMPARE(budgets->amount()->text(), u"מאה"_s);
        budgets->amount()->setText(u"1500"_s);
        budgets->submit();
        QTRY_COMPARE(operations.size(), 4);
        QTRY_COMPARE(detail->record()->classBudgets.size(), 1);
        QTRY_VERIFY(budgets->findChild<QLabel *>(u"SupplierRowSubtitle"_s));
        QCOMPARE(budgets->findChild<QLabel *>(u"SupplierRowSubtitle"_s)->text(), u"תקרה: 1500.0 ₪/חודש"_s);

        // A failing request keeps the form and says why.
        QVERIFY(backend->setFault({u"/owner/suppliers/"_s, u"POST"_s, 500}));
        // The fault's path ends in a slash, so it meets requests below a supplier, such as this
        // contact.
        contacts->firstName()->setText(u"דני"_s);
        contacts->submit();
        QTRY_COMPARE(operations.size(), 5);
        QVERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QCOMPARE(contacts->firstName()->text(), u"דני"_s);

        // Leaving after a save returns nothing: the list is not loaded again.
        const qint64 madeId = detail->record()->id;
        const qsizetype loads = listRequests().size();
        QSignalSpy closed(list, &SuppliersListScreen::detailClosed);
        // The contact form still holds the name that was not sent, yet the page closes without a
        // question: unsent text in a tab does not count as an unsaved change.
        detail->attemptLeave();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(listRequests().size(), loads);

        // Reopened, it holds what was added.
        list->openDetail(madeId);
        SupplierDetailScreen *again = topDetail();
        QCOMPARE(again->record()->contacts.size(), 1);
        QCOMPARE(again->record()->documents.size(), 1);
        QCOMPARE(again->record()->classBudgets.size(), 1);
        QCOMPARE(again->field(u"business_name"_s)->text(), u"חלב הגליל"_s);
    }

    // Works on seed supplier 1, in an order that matters: the deactivation comes last because it
    // closes the page.
    void leavingDeactivatingAndTheOrder()
    {
        FakeUrlLauncher launcher;
        signInNorthOwner();
        SuppliersListScreen *list = openList();
        list->openDetail(1);
        SupplierDetailScreen *detail = topDetail();
        QCOMPARE(detail->appBar()->titleLabel()->text(), u"עריכת ספק #1"_s);
        QCOMPARE(detail->field(u"min_order_amount"_s)->text(), u"150.0"_s);
        QCOMPARE(detail->record()->documents.size(), 2);

        // The standing order: loaded, sent as a chat message.
        detail->selectTab(4);
        // The tab's widget may not exist until it is selected, so the pointer is tested before its
        // loading state.
        QTRY_VERIFY(detail->orderTab() && !detail->orderTab()->isLoading());
        detail->orderTab()->sendOrder();
        QCOMPARE(launcher.opened.size(), 1);
        // FullyDecoded turns the escaped line breaks into real ones; the default decoding would
        // leave them as %0A and the search for "\n\n" would fail.
        const QString text = QUrlQuery(launcher.opened.first()).queryItemValue(u"text"_s, QUrl::FullyDecoded);
        QVERIFY(text.startsWith(u"שלום יוסי"_s));
        QVERIFY(text.contains(u"\n\n• מלפפונים"_s));
        detail->selectTab(5);
        QTRY_VERIFY(detail->expensesTab() && !detail->expensesTab()->isLoading());
        QCOMPARE(detail->expensesTab()->expenses().size(), 2);

        // Unsaved changes: "המשך עריכה" keeps the page and the text.
        detail->selectTab(0);
        typeInto(detail->field(u"address_city"_s), u" עילית"_s);
        QVERIFY(detail->isDirty());
        detail->attemptLeave();
        ConfirmDialog *ask = dialog<ConfirmDialog>();
        QCOMPARE(ask->cancelButton()->text(), u"המשך עריכה"_s);
        // Made before the click, so that the checks below run only after the leave has been fully
        // called off.
        QSignalSpy left(detail, &SupplierDetailScreen::leaveEnded);
        ask->cancelButton()->click();
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(nav()->currentPage(), detail);
        QVERIFY(detail->field(u"address_city"_s)->text().endsWith(u" עילית"_s));

        // A deactivation closes with true and the list loads again.
        QSignalSpy loaded(list, &SuppliersListScreen::loadEnded);
        // The city's edit is still unsaved here, yet confirming the deactivation is enough to
        // close the page.
        detail->confirmDeactivate();
        dialog<ConfirmDialog>()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // Two suppliers were listed and the deactivated one is now left out, which leaves one.
        QCOMPARE(list->suppliers().size(), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc file has to be included below it.
NUVELA_TEST_MAIN(TstSuppliersScreens)
#include "tst_suppliers_screens.moc"
