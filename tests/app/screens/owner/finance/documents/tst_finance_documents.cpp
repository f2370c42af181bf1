// The finance screen's documents, tags and connections tabs against a
// scripted backend: the list request each filter makes and the month it
// follows, the document cards, the upload from a file and a failing camera,
// the tools' loops and their stops, the sync card with its poll and toggle,
// the tag editor's checks and the finance reload it runs, and the
// connections' cards and buttons.

#include "providers/auth_provider.h"
#include "screens/owner/finance/documents/finance_connections_tab.h"
#include "screens/owner/finance/documents/finance_document_tags_tab.h"
#include "screens/owner/finance/documents/finance_documents_tab.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"

#include "support/fake_file_picker.h"
#include "support/fake_image_picker.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Defaults describe one page holding exactly `documents`, so "total" follows the array's size
// while "total_pages" stays 1 until `extra` says otherwise.
QJsonObject docListReply(const QJsonArray &documents = {}, const QJsonObject &extra = {})
{
    QJsonObject reply{
        {u"documents"_s, documents}, {u"total"_s, documents.size()}, {u"page"_s, 1}, {u"total_pages"_s, 1}};
    // insert() replaces a key that is already there, so `extra` wins over the defaults:
    // documentCards() passes total_pages 2 and gets 2, not 1.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return reply;
}

// The sync card takes its state from the documents list reply, so this is an ordinary empty list
// with a "sync_status" object added. Without `last`, "last_sync_at" is sent as JSON null rather
// than left out.
QJsonObject docSyncReply(int accounts, const QJsonValue &last = QJsonValue())
{
    return docListReply({},
                        {{u"sync_status"_s,
                          QJsonObject{{u"enabled"_s, false},
                                      {u"running"_s, false},
                                      {u"connected_accounts"_s, accounts},
                                      {u"last_sync_at"_s, last}}}});
}

// Lets the rebuilt widgets go and the new ones show.
void docSettle()
{
    // processEvents() alone may leave deleteLater() objects alive, depending on the event loop
    // level, so their DeferredDelete events are sent by hand first. Otherwise a search by name
    // could still find the widgets of the previous build beside the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Settles first, then searches the whole subtree by object name. The result is null when nothing
// matches, which some tests assert on purpose, and it should be fetched again after a step that
// rebuilds the widgets.
template <class T = QWidget>
T *docFind(const QWidget *root, const QString &name)
{
    docSettle();
    return root->findChild<T *>(name);
}

// Matches come in the order of the widget tree, and the tests rely on that when they index cards,
// strips and rows against the order of the backend's array.
template <class T = QWidget>
QList<T *> docFindAll(const QWidget *root, const QString &name)
{
    docSettle();
    return root->findChildren<T *>(name);
}

// Collects the text of each label with this name. U+2066 and U+2069, the invisible marks that
// isolate left-to-right text inside Hebrew, are removed so that the expected strings can be
// written plainly.
QStringList docTexts(const QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : docFindAll<QLabel>(root, name)) {
        QString text = label->text();
        text.remove(QChar(0x2066));
        text.remove(QChar(0x2069));
        out.append(text);
    }
    return out;
}

} // namespace

// Each test queues its canned replies in the order in which the screen will make its requests,
// then acts, then reads the recorded requests back. A step that makes one request more or fewer
// shifts the replies for the steps after it.
class TstFinanceDocuments : public QObject, SessionScreenFixture {
    Q_OBJECT

    QPointer<FinanceDocumentsTab> docs;

    // Shows the tab for March 2025 and returns once its first load has ended. The period is set
    // before the push so that the opening request already carries month 3 and year 2025, and the
    // reply is queued before anything can ask for it.
    void openDocuments(const QJsonObject &first = docListReply(), QSize size = QSize(500, 900))
    {
        docs = new FinanceDocumentsTab(nullptr, auth.get());
        docs->setPeriod(QDate(2025, 3, 1));
        server().enqueue(CannedReply::json(200, first));
        QVERIFY(showWindow(size));
        // A spy records only what is emitted after it is made, so it has to exist before the push
        // that starts the load.
        QSignalSpy loaded(docs.data(), &FinanceDocumentsTab::loadEnded);
        window->navigator->push(docs, {u"FinanceDocumentsTab"_s});
        QVERIFY(loaded.wait(5000));
    }
    // Runs `act` and waits for the list load it starts, answered by `reply`.
    void reload(const std::function<void()> &act, const QJsonObject &reply = docListReply())
    {
        // The reply must be waiting before `act` runs. `act` must start a load that ends later,
        // from the event loop: wait() counts only signals that arrive after it is called, so one
        // emitted inside act() would not end the wait.
        server().enqueue(CannedReply::json(200, reply));
        QSignalSpy loaded(docs.data(), &FinanceDocumentsTab::loadEnded);
        act();
        QVERIFY(loaded.wait(5000));
    }
    const RecordedRequest *lastList() { return lastTo(u"/owner/documents"_s); }
    // Counts from the clearRequests() in init(), so the opening load is included and a test stands
    // at 1 right after openDocuments().
    int lists() { return int(requestsTo("GET", u"/owner/documents"_s).size()); }
    // Searches from the window's root, because sheets and dialogs are not looked for inside the
    // tab. A timeout gives a null pointer, which callers check with QVERIFY, and the QPointer
    // turns null when the popup is destroyed, so a test can also wait for it to close.
    template <class T>
    QPointer<T> waitPopup(const QString &name)
    {
        QPointer<T> popup;
        (void)QTest::qWaitFor([&] { return bool(popup = window->root->findChild<T *>(name)); }, 5000);
        return popup;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    // Runs before each test. It fixes the clock at 15 March 2025, 09:00, and signs in as owner
    // again, which matters because two tests end by clearing the identity. Requests are cleared
    // last so that nothing recorded during the set-up enters a test's counts.
    void init()
    {
        startSession();
        fx->clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        server().clearRequests();
    }
    void cleanup() { endSession(); }

    // Changes one filter at a time and reads the query of the newest list request. Parameters with
    // no value to send must be absent, not empty, hence the hasQuery() checks.
    void filtersMakeTheListRequest()
    {
        openDocuments();
        QCOMPARE(lastList()->queryValue(u"tab"_s), u"all"_s);
        QCOMPARE(lastList()->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(lastList()->queryValue(u"month"_s), u"3"_s);
        QCOMPARE(lastList()->queryValue(u"year"_s), u"2025"_s);
        QVERIFY(!lastList()->hasQuery(u"search"_s));

        // The credit tab brings its own parameter, starting from "all-credits" before any sub-tab
        // is chosen.
        reload([&] { docs->changeTab(u"credit"_s); });
        QCOMPARE(lastList()->queryValue(u"credit_sub_tab"_s), u"all-credits"_s);
        reload([&] { docs->changeCreditSubTab(u"credit-to-customers"_s); });
        QCOMPARE(lastList()->queryValue(u"credit_sub_tab"_s), u"credit-to-customers"_s);
        // Leaving the credit tab must both drop the parameter from the request and put the stored
        // sub-tab back from "credit-to-customers" to "all-credits", so a later return to credit
        // does not start on the old choice.
        reload([&] { docs->changeTab(u"expense"_s); });
        QVERIFY(!lastList()->hasQuery(u"credit_sub_tab"_s));
        QCOMPARE(docs->filters().creditSubTab, u"all-credits"_s);

        // The panel open with only 2024: that year and the finance month.
        docs->toggleAdvancedPanel();
        QComboBox *year = docs->yearBox();
        year->setCurrentIndex(year->findData(u"2024"_s));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it to stand for the click.
        Q_EMIT year->activated(year->currentIndex());
        reload([&] { docs->search(); });
        QCOMPARE(lastList()->queryValue(u"year"_s), u"2024"_s);
        QCOMPARE(lastList()->queryValue(u"month"_s), u"3"_s);

        // A source alone, and a search of spaces, are not sent.
        docFind<QPushButton>(docs, u"FinanceDocumentsAdvancedReset"_s)->click();
        // Five is the opening load plus the four reloads above; no reply is queued for the reset
        // itself. Waiting until the tab is idle keeps the end of an earlier load from being taken
        // for the end of the next one.
        QTRY_COMPARE(lists(), 5);
        QTRY_VERIFY(!docs->isLoading());
        QComboBox *source = docs->sourceBox();
        source->setCurrentIndex(source->findData(u"email"_s));
        Q_EMIT source->activated(source->currentIndex());
        docs->searchField()->setText(u"   "_s);
        reload([&] { QTest::keyClick(docs->searchField(), Qt::Key_Return); });
        QVERIFY(!lastList()->hasQuery(u"source"_s));
        QVERIFY(!lastList()->hasQuery(u"search"_s));
        // The reset dropped 2024, so the year comes from the finance period again.
        QCOMPARE(lastList()->queryValue(u"year"_s), u"2025"_s);

        // A new finance month loads page 1 again.
        docs->filters().page = 3;
        // The page was moved to 3 beforehand, so the "1" in the request shows that the new period
        // reset it. The expense tab chosen earlier must survive the change.
        reload([&] { docs->setPeriod(QDate(2025, 4, 1)); });
        QCOMPARE(lastList()->queryValue(u"month"_s), u"4"_s);
        QCOMPARE(lastList()->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(lastList()->queryValue(u"tab"_s), u"expense"_s);
    }

    void documentCards()
    {
        // The first document has nearly all its fields, in awkward forms; the second lacks most of
        // them and shows the fallbacks. Missing payment status reads as pending, missing income
        // type as income, and a missing amount or date gives no label at all, which is why those
        // lists hold one text for two cards.
        const QJsonArray documents{
            QJsonObject{{u"vendor_name"_s, u"חברת החשמל"_s},
                        {u"amount"_s, 1250.5},
                        {u"document_date"_s, u"07-03-2025 xyzab"_s},
                        {u"payment_status"_s, u"PAID"_s},
                        {u"has_issues"_s, u"true"_s},
                        {u"income_type"_s, u"expense"_s}},
            QJsonObject{{u"subject"_s, u"זיכוי"_s}, {u"has_issues"_s, 1}, {u"issue_type"_s, u"סכום חסר"_s}},
        };
        // The counts name "credit" with 0 but leave out "expense": the credit chip then shows
        // "(0)", while the expense chip shows no number. An explicit zero and an absent count are
        // different cases.
        openDocuments(docListReply(
            documents, {{u"counts"_s, QJsonObject{{u"all"_s, 2}, {u"credit"_s, 0}}}, {u"total_pages"_s, 2}}));
        QCOMPARE(docs->state(), u"list"_s);
        QCOMPARE(docTexts(docs, u"FinanceDocumentAmount"_s), QStringList{u"1,250.5 ILS"_s});
        // Only the date part of "07-03-2025 xyzab" is shown; the text after it is cut.
        QCOMPARE(docTexts(docs, u"FinanceDocumentDate"_s), QStringList{u"07-03-2025"_s});
        QCOMPARE(docTexts(docs, u"FinanceDocumentPayment"_s), (QStringList{u"שולם"_s, u"ממתין"_s}));
        QCOMPARE(docTexts(docs, u"FinanceDocumentKind"_s), (QStringList{u"הוצאה"_s, u"הכנסה"_s}));
        QCOMPARE(docTexts(docs, u"FinanceDocumentIssue"_s), QStringList{u"סכום חסר"_s});
        const QList<QWidget *> cards = docFindAll<QWidget>(docs, u"FinanceDocumentCard"_s);
        QCOMPARE(cards.size(), 2);
        // "has_issues" is read by type: the string "true" does not mark the first card, the number
        // 1 marks the second.
        QVERIFY(!cards.at(0)->property("suspicious").toBool());
        QVERIFY(cards.at(1)->property("suspicious").toBool());
        QStringList chips;
        for (QPushButton *chip : docFindAll<QPushButton>(docs, u"FinanceDocumentsChip"_s))
            chips.append(chip->text());
        QVERIFY(chips.contains(u"💳 זיכויים (0)"_s));
        QVERIFY(chips.contains(u"📤 הוצאות"_s));
        QCOMPARE(docTexts(docs, u"FinanceDocumentsPageText"_s), QStringList{u"עמוד 1 מתוך 2"_s});
        // On page 1 of 2 there is nothing to go back to.
        QVERIFY(!docFind<QToolButton>(docs, u"FinanceDocumentsPrevious"_s)->isEnabled());
        docs->toggleViewMode();
        QVERIFY(docFind<QWidget>(docs, u"FinanceDocumentsGrid"_s));
        saveShot(window->root.get(), u"finance_documents_cards"_s);

        // A failed load shows its text in red; the documents wait behind it.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה זמנית"_s}}));
        QSignalSpy loaded(docs.data(), &FinanceDocumentsTab::loadEnded);
        docs->load();
        QVERIFY(loaded.wait(8000));
        // The failure changes the state but keeps the two documents of the last good load in
        // documents().
        QCOMPARE(docs->state(), u"error"_s);
        QCOMPARE(docs->documents().size(), 2);
    }

    // Follows one upload from the sheet to the list reload, then checks that a camera error ends
    // before any request is made.
    void uploadFromAFileAndAFailingCamera()
    {
        openDocuments();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"קבלה.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
        file.close();
        // The fake is never handed to the tab: creating it is enough for the tab's file choice to
        // get `answer`, and `asked` keeps the extensions requested.
        FakeFilePicker files;
        files.answer = path;
        // Two replies, for the upload and then for the list load that follows it. The 201 with
        // "ocr_failed" is a stored file whose text was not read, so the snack is of the declined
        // kind and the list still reloads.
        server().enqueue(CannedReply::json(201, QJsonObject{{u"ocr_failed"_s, true}}));
        server().enqueue(CannedReply::json(200, docListReply()));
        // Starting from page 2 makes the "1" checked below meaningful: an upload goes back to the
        // first page.
        docs->filters().page = 2;
        docFind<QToolButton>(docs, u"FinanceDocumentsUpload"_s)->click();
        QPointer<BottomSheet> sheet = waitPopup<BottomSheet>(u"FinanceDocumentsUploadSheet"_s);
        QVERIFY(sheet);
        docFind<SheetListRow>(sheet, u"FinanceDocumentsUpload_file"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(lists(), 2, 5000);
        QTRY_VERIFY(!docs->isUploading());
        QCOMPARE(files.asked, (QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"pdf"_s}));
        const RecordedRequest *upload = lastTo(u"/owner/documents/upload"_s);
        QVERIFY(upload);
        QVERIFY(upload->part(u"document"_s));
        // The Hebrew file name must arrive in the multipart body unchanged.
        QCOMPARE(upload->part(u"document"_s)->fileName, std::optional<QString>(u"קבלה.pdf"_s));
        QCOMPARE(bridge->snacks.value(0), u"הועלה ללא OCR"_s);
        QCOMPARE(bridge->kinds.value(0), SnackKind::declined);
        QCOMPARE(lastList()->queryValue(u"page"_s), u"1"_s);

        FakeImagePicker camera;
        camera.failure = u"אין מצלמה"_s;
        docFind<QToolButton>(docs, u"FinanceDocumentsUpload"_s)->click();
        sheet = waitPopup<BottomSheet>(u"FinanceDocumentsUploadSheet"_s);
        QVERIFY(sheet);
        docFind<SheetListRow>(sheet, u"FinanceDocumentsUpload_camera"_s)->click();
        // The first snack came from the upload above, so the camera's is the second. It joins a
        // fixed prefix with the picker's own failure text.
        QTRY_COMPARE(bridge->snacks.size(), 2);
        QCOMPARE(bridge->snacks.at(1), u"שגיאה בבחירת הקובץ: אין מצלמה"_s);
        QCOMPARE(camera.requests.value(0).source, ImageSource::camera);
        QCOMPARE(camera.requests.value(0).limits.quality, std::optional<int>(85));
        // Still the one POST from the file.
        QCOMPARE(int(requestsTo("POST", u"/owner/documents/upload"_s).size()), 1);
    }

    // The AI tool first asks for a count and then sends batches; the OCR tool sends batches from
    // the start. The snack and list counts run on through the whole test, so a step added in the
    // middle shifts the later numbers.
    void toolsRunTheirLoops()
    {
        openDocuments();
        // No AI backlog: the blue note and no processing request, no reload.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"total_pending"_s, 0}}));
        docs->runAiBatch();
        QTRY_COMPARE(bridge->snacks.value(0), u"אין מסמכים שדורשים עיבוד AI"_s);
        QTRY_VERIFY(docs->runningTool().isEmpty());
        // The single POST is the count request.
        QCOMPARE(int(requestsTo("POST", u"/owner/documents/process-ai"_s).size()), 1);
        QCOMPARE(lists(), 1);

        // A batch that processed nothing ends the loop despite has_more.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"total_pending"_s, 4}}));
        // After a count of 4, this batch handles nothing yet reports more. Going by has_more
        // alone, the tool would ask again without end, so zero progress stops it.
        server().enqueue(
            CannedReply::json(200, QJsonObject{{u"processed"_s, 0}, {u"has_more"_s, true}, {u"total_pending"_s, 4}}));
        server().enqueue(CannedReply::json(200, docListReply()));
        docs->runAiBatch();
        // Another tool waits while this one runs.
        QCOMPARE(docs->runningTool(), u"ai"_s);
        QVERIFY(!docFind<QPushButton>(docs, u"FinanceDocumentsTool_ocr"_s)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(lists(), 2, 5000);
        QTRY_VERIFY(docs->runningTool().isEmpty());
        // One count from the first run, then one count and one batch from this run.
        QCOMPARE(int(requestsTo("POST", u"/owner/documents/process-ai"_s).size()), 3);
        // Index 2 is the batch. The absent "count_only" key is what tells it from a count request
        // to the same path.
        QCOMPARE(requestsTo("POST", u"/owner/documents/process-ai"_s).at(2).json[u"count_only"_s].isUndefined(), true);
        QCOMPARE(bridge->snacks.value(1), u"עיבוד AI הסתיים — 0 הצלחות, 0 שגיאות"_s);

        // OCR goes on while has_more, from the backend's offsets.
        server().enqueue(CannedReply::json(200,
                                           QJsonObject{{u"updated_count"_s, 2},
                                                       {u"total_processed"_s, 50},
                                                       {u"total_documents"_s, 60},
                                                       {u"has_more"_s, true}}));
        // Traced: the first reply ends at 50 of 60, so the second request carries batch_offset 50;
        // this reply has no more, which ends the loop. The updated counts 2 and 1 add up to the 3
        // in the snack.
        server().enqueue(CannedReply::json(200,
                                           QJsonObject{{u"updated_count"_s, 1},
                                                       {u"total_processed"_s, 60},
                                                       {u"total_documents"_s, 60},
                                                       {u"has_more"_s, false}}));
        server().enqueue(CannedReply::json(200, docListReply()));
        docs->runOcrBatch();
        QTRY_COMPARE_WITH_TIMEOUT(lists(), 3, 5000);
        const QList<RecordedRequest> ocr = requestsTo("POST", u"/owner/documents/reprocess-ocr"_s);
        QCOMPARE(ocr.size(), 2);
        QCOMPARE(ocr.at(1).json[u"batch_offset"_s].toInt(), 50);
        QTRY_COMPARE(bridge->snacks.value(2), u"עיבוד OCR הסתיים — 3 מסמכים עודכנו"_s);

        // "ביטול" in the clean-up dialog sends nothing.
        QTRY_VERIFY(docs->runningTool().isEmpty());
        docs->confirmCleanup();
        QPointer<DismissibleModalCard> dialog = waitPopup<DismissibleModalCard>(u"FinanceDocumentsCleanupDialog"_s);
        QVERIFY(dialog);
        saveShot(window->root.get(), u"finance_documents_cleanup"_s);
        docFind<QPushButton>(dialog, u"FinanceDocumentsCleanupCancel"_s)->click();
        QTRY_VERIFY(!dialog);
        // Absence can't be waited for, so a request sent by mistake gets 100 ms to arrive before
        // the check.
        QTest::qWait(100);
        QVERIFY(requestsTo("POST", u"/owner/documents/cleanup"_s).isEmpty());

        // A failed clean-up shows its prefix and does not reload.
        docs->confirmCleanup();
        dialog = waitPopup<DismissibleModalCard>(u"FinanceDocumentsCleanupDialog"_s);
        QVERIFY(dialog);
        server().enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"x"_s}, {u"message"_s, u"נכשל"_s}}));
        docFind<QPushButton>(dialog, u"FinanceDocumentsCleanup_duplicates"_s)->click();
        // Three snacks came from the tool runs above; the cancelled dialog added none.
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 4, 5000);
        QCOMPARE(bridge->snacks.at(3), u"שגיאה בניקוי: נכשל"_s);
        QCOMPARE(requestsTo("POST", u"/owner/documents/cleanup"_s).value(0).json[u"cleanup_action"_s].toString(),
                 u"duplicates"_s);
        QTRY_VERIFY(docs->runningTool().isEmpty());
        QCOMPARE(lists(), 3);
    }

    // Walks the sync card from no accounts, through polling, stopping and starting again, to a
    // refusal. Time moves only through the fixture's clock, so the 5-second poll needs no real
    // waiting.
    void syncCardPollAndToggle()
    {
        // With no connected account there is nothing to switch on: the toggle is not built, and
        // the panel button is there but disabled.
        openDocuments(docSyncReply(0));
        QCOMPARE(docTexts(docs, u"FinanceSyncTitle"_s), QStringList{u"אין חשבונות מחוברים"_s});
        QVERIFY(!docFind<QToolButton>(docs, u"FinanceSyncToggle"_s));
        QVERIFY(!docFind<QToolButton>(docs, u"FinanceSyncPanelButton"_s)->isEnabled());

        reload([&] { docs->load(); }, docSyncReply(2, u"2025-03-07 14:05:00"_s));
        QCOMPARE(docTexts(docs, u"FinanceSyncSubtitle"_s), QStringList{u"סנכרון אחרון: 07/03/2025 14:05"_s});
        QCOMPARE(docFind<QToolButton>(docs, u"FinanceSyncToggle"_s)->toolTip(), u"התחל סנכרון"_s);

        // Opening the panel asks at once and then every 5 seconds.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"is_running"_s, true}, {u"progress_percent"_s, 140}}));
        docFind<QToolButton>(docs, u"FinanceSyncPanelButton"_s)->click();
        // The backend's 140 is capped at 100 for display.
        QTRY_COMPARE(docTexts(docs, u"FinanceSyncPercent"_s), QStringList{u"100%"_s});
        QCOMPARE(int(requestsTo("GET", u"/owner/documents/sync-progress"_s).size()), 1);
        fx->clock.advance(5000);
        QTRY_COMPARE(int(requestsTo("GET", u"/owner/documents/sync-progress"_s).size()), 2);
        saveShot(window->root.get(), u"finance_documents_sync_panel"_s);

        // A stop answering "stopped" ends the poll and leaves the panel open.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"state"_s, u"stopped"_s}}));
        // The stop is followed by a list load, which takes this second reply.
        server().enqueue(CannedReply::json(200, docSyncReply(2)));
        docs->onToggleSyncPressed();
        QTRY_COMPARE(bridge->snacks.value(0), u"סנכרון הופסק"_s);
        QVERIFY(docs->isPanelOpen());
        QVERIFY(!docs->isPolling());
        // A start answering "running" polls again.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"state"_s, u"running"_s}}));
        server().enqueue(CannedReply::json(200, docSyncReply(2)));
        // The same call as for the stop: the "state" in the answer decides whether the tab polls
        // and which snack it shows.
        docs->onToggleSyncPressed();
        QTRY_COMPARE(bridge->snacks.value(1), u"סנכרון הופעל"_s);
        QVERIFY(docs->isPolling());
        // Closing the panel stops the requests.
        QTRY_VERIFY(docFind<QToolButton>(docs, u"FinanceSyncPanelButton"_s));
        docs->toggleProgressPanel();
        QVERIFY(!docs->isPolling());
        const int asked = int(requestsTo("GET", u"/owner/documents/sync-progress"_s).size());
        // 15 seconds would be three polls if the timer were still running.
        fx->clock.advance(15000);
        QTest::qWait(100);
        QCOMPARE(int(requestsTo("GET", u"/owner/documents/sync-progress"_s).size()), asked);

        // A refusal without a message.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        // HTTP 200 with "success" false still counts as a failure, and the fallback text fills the
        // place of the absent message.
        docs->onToggleSyncPressed();
        QTRY_COMPARE(bridge->snacks.value(2), u"שגיאה: כשל בהפעלה"_s);
        QCOMPARE(bridge->kinds.value(2), SnackKind::failure);
    }

    // Takes a tag through a refused and an accepted save. `changes` counts the calls to the
    // callback given to the tab, which is how the finance screen learns that tags changed.
    void tagEditorAndReload()
    {
        int changes = 0;
        auto *tags = new FinanceDocumentTagsTab([&changes] { ++changes; }, auth.get());
        // The second tag covers two fallbacks: without "usage_count" it gets no subtitle, and the
        // short colour "#FFF" is not accepted, so its strip is the grey #ff9e9e9e.
        server().enqueue(CannedReply::json(
            200,
            QJsonObject{
                {u"tags"_s,
                 QJsonArray{QJsonObject{
                                {u"id"_s, 4}, {u"name"_s, u"שכר"_s}, {u"color"_s, u"#1976d2"_s}, {u"usage_count"_s, 3}},
                            QJsonObject{{u"id"_s, 5}, {u"name"_s, u"ישן"_s}, {u"color"_s, u"#FFF"_s}}}}}));
        QVERIFY(showWindow(QSize(500, 900)));
        QSignalSpy loaded(tags, &FinanceDocumentTagsTab::loadEnded);
        window->navigator->push(tags, {u"FinanceDocumentTagsTab"_s});
        QVERIFY(loaded.wait(5000));
        QCOMPARE(tags->state(), u"list"_s);
        QCOMPARE(docTexts(tags, u"FinanceTagSubtitle"_s), QStringList{u"נעשה שימוש 3 פעמים"_s});
        const QList<QWidget *> strips = docFindAll<QWidget>(tags, u"FinanceTagStrip"_s);
        QCOMPARE(strips.value(1)->property("shownColor").toString(), u"#ff9e9e9e"_s);

        // Editing: the first swatch is chosen whatever the letters' case; a
        // name of spaces is refused without a request.
        tags->openEditor(tags->tags().at(0));
        QPointer<FinanceTagEditor> editor = waitPopup<FinanceTagEditor>(u"FinanceTagEditor"_s);
        QVERIFY(editor);
        // The tag is stored as "#1976d2", and the editor marks the palette's own spelling,
        // "#1976D2".
        QCOMPARE(editor->markedSwatch(), u"#1976D2"_s);
        QCOMPARE(editor->saveButton()->text(), u"עדכון"_s);
        saveShot(window->root.get(), u"finance_tag_editor"_s);
        editor->nameField()->setText(u"   "_s);
        editor->saveButton()->click();
        QTRY_COMPARE(bridge->snacks.value(0), u"שם תגית נדרש"_s);
        QVERIFY(requestsTo("POST", u"/owner/document-tags/4"_s).isEmpty());
        // A refused name leaves the editor open, so the same one is used for the valid save below.
        QVERIFY(editor);

        editor->nameField()->setText(u" שכר ופנסיה "_s);
        editor->chooseColor(u"#388E3C"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // The reload after the save gets an empty list, which makes the "empty" state below proof
        // that the tab loaded again.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"tags"_s, QJsonArray()}}));
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 5000);
        QTRY_COMPARE(tags->state(), u"empty"_s);
        // One call for the accepted save and none for the refused one.
        QCOMPARE(changes, 1);
        const RecordedRequest *update = lastTo(u"/owner/document-tags/4"_s);
        QVERIFY(update);
        // The spaces around the typed name are trimmed before sending.
        QCOMPARE(update->json[u"name"_s].toString(), u"שכר ופנסיה"_s);
        QCOMPARE(update->json[u"color"_s].toString(), u"#388E3C"_s);
        QVERIFY(docFind<QLabel>(tags, u"FinanceTagsEmpty"_s));

        // Without a session the list says so and offers a retry.
        auth->setIdentity({});
        // No reply is queued here: the error has to come from the missing identity, not from the
        // backend.
        tags->load();
        QTRY_COMPARE(tags->state(), u"error"_s);
        QCOMPARE(tags->errorText(), u"לא מחובר"_s);
    }

    // The reply mixes complete and incomplete entries. The first account has no provider yet is
    // shown and counted as Gmail, which gives 2 connected. The accountant has a phone but an empty
    // office name, so the card says missing. The unreadable top-level "last_sync" is shown as it
    // came.
    void connectionsCards()
    {
        auto *links = new FinanceConnectionsTab(auth.get());
        const QJsonObject reply{
            {u"email_accounts"_s,
             QJsonArray{QJsonObject{{u"id"_s, 1},
                                    {u"email"_s, u"a@gmail.example"_s},
                                    {u"sync_enabled"_s, 1},
                                    {u"last_sync"_s, u"2025-03-07T14:05:00+02:00"_s}},
                        QJsonObject{{u"id"_s, 0}, {u"email"_s, u"b@gmail.example"_s}, {u"provider"_s, u"gmail"_s}}}},
            {u"accountant"_s, QJsonObject{{u"office_name"_s, u""_s}, {u"phone"_s, u"03-5550000"_s}}},
            {u"last_sync"_s, u"not a date"_s}};
        server().enqueue(CannedReply::json(200, reply));
        QVERIFY(showWindow(QSize(500, 900)));
        QSignalSpy loaded(links, &FinanceConnectionsTab::loadEnded);
        window->navigator->push(links, {u"FinanceConnectionsTab"_s});
        QVERIFY(loaded.wait(5000));
        QCOMPARE(links->state(), u"list"_s);
        // 14:05 at +02:00 is 12:05 UTC, the time expected here; the sync card's time in
        // syncCardPollAndToggle() has no offset and is shown unchanged.
        QCOMPARE(docTexts(links, u"FinanceEmailLine"_s).value(0), u"Gmail  •  סנכרון: 07/03/2025 12:05"_s);
        QVERIFY(docFind<QLabel>(links, u"FinanceAccountantMissing"_s));
        QVERIFY(docTexts(links, u"FinanceConnectionsChipValue"_s).contains(u"not a date"_s));
        QStringList states;
        for (QWidget *row : docFindAll<QWidget>(links, u"FinanceProviderRow"_s))
            if (row->property("providerKey").toString() == u"gmail")
                states = docTexts(row, u"FinanceProviderState"_s);
        QCOMPARE(states, QStringList{u"2 מחוברים"_s});
        const QList<QWidget *> rows = docFindAll<QWidget>(links, u"FinanceEmailRow"_s);
        QCOMPARE(rows.size(), 2);
        // The second account's id is 0, which can't name an account in a request, so both of its
        // buttons are disabled.
        QVERIFY(!docFind<QToolButton>(rows.at(1), u"FinanceEmailSync"_s)->isEnabled());
        QVERIFY(!docFind<QToolButton>(rows.at(1), u"FinanceEmailDisconnect"_s)->isEnabled());
        saveShot(window->root.get(), u"finance_connections"_s);

        // A sync reports its counts (0 when absent) and reloads.
        server().enqueue(CannedReply::json(200, QJsonObject{}));
        server().enqueue(CannedReply::json(200, reply));
        // The rows found earlier are still valid here, since nothing has reloaded the tab since;
        // after this click's reload they must be looked up again.
        docFind<QToolButton>(rows.at(0), u"FinanceEmailSync"_s)->click();
        QTRY_COMPARE(bridge->snacks.value(0), u"סנכרון a@gmail.example הסתיים — נסרקו 0 הודעות, 0 מסמכים"_s);
        // The opening load plus the one after the sync. By then syncingId() must be empty, so that
        // no row is left marked as syncing.
        QTRY_COMPARE(int(requestsTo("GET", u"/owner/connections"_s).size()), 2);
        QVERIFY(!links->syncingId());

        // Without a session: "לא מחובר" with its retry.
        auth->setIdentity({});
        links->load();
        QTRY_COMPARE(links->state(), u"error"_s);
        QCOMPARE(links->errorText(), u"לא מחובר"_s);
        QVERIFY(docFind<QPushButton>(links, u"FinanceConnectionsRetry"_s));
    }
};

// Supplies the program's main() for this class. The moc file is included after it because a class
// with Q_OBJECT defined in a .cpp needs its generated code in the same translation unit.
NUVELA_TEST_MAIN(TstFinanceDocuments)
#include "tst_finance_documents.moc"
