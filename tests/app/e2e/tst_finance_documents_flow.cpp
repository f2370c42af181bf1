// The finance documents end to end: the role router against the local
// backend. The demo owner opens "💰 תזרים מזומנים" from the drawer and its
// documents tab: browses the seed's month, narrows it to credits, uploads a
// PDF, runs the OCR tool, opens the sync panel and starts a run; then edits
// a tag on the tags tab and syncs a mail account on the connections tab.

#include "screens/owner/finance/documents/finance_connections_tab.h"
#include "screens/owner/finance/documents/finance_document_tags_tab.h"
#include "screens/owner/finance/documents/finance_documents_tab.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/fake_file_picker.h"
#include "support/router_program.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Drives one owner session through the documents, tags and connections tabs of the finance screen,
// in a single slot whose steps lean on each other. The upload lifts the document count from 16 to
// 17, and the OCR run after it has that PDF in its backlog, so the steps can't be reordered
// without changing the expected numbers. Actions go through the widgets or the tabs' own methods,
// and the results are read back from tab state, from the last snack and from the requests the
// backend recorded.
class TstFinanceDocumentsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <class T>
    T *page() const
    {
        // The cast gives null while another kind of page is on top, so the call can be polled
        // until the navigation has landed.
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        // The waits run the event loop, so layout and painting catch up before each capture, first
        // narrow and then wide.
        QTest::qWait(250);
        window->root->resize(500, 940);
        QTest::qWait(200);
        saveShot(window->root.get(), u"finance_documents_flow_"_s + name + u"_500"_s);
        window->root->resize(1400, 900);
        QTest::qWait(200);
        saveShot(window->root.get(), u"finance_documents_flow_"_s + name + u"_1400"_s);
        // Back to the size the router was started with, so the next steps meet the narrow layout
        // again.
        window->root->resize(500, 940);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 940));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerWorksThroughTheDocuments()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"💰 תזרים מזומנים"_s), 10000);
        home->drawer()->itemLabelled(u"💰 תזרים מזומנים"_s)->click();
        QPointer<FinanceScreen> screen;
        // Assigning inside the condition means that the pointer is already set once the wait
        // passes.
        QTRY_VERIFY_WITH_TIMEOUT((screen = page<FinanceScreen>()), 10000);

        // The documents of the seed's month.
        screen->tabBar()->setCurrentIndex(4);
        // Tab positions are fixed numbers in this test. If the order of the tabs changes, the cast
        // gives null and the check below stops the run.
        auto *docs = qobject_cast<FinanceDocumentsTab *>(screen->tab(4));
        QVERIFY(docs);
        QTRY_COMPARE_WITH_TIMEOUT(docs->state(), u"list"_s, 15000);
        // Sixteen documents over two pages: the first page holds 10 and leaves 6 for the second.
        QCOMPARE(docs->documents().size(), 10);
        QCOMPARE(docs->totalPages(), 2);
        QCOMPARE(docs->counts().value(u"all"_s), 16);
        QVERIFY(docs->syncStatus());
        shoot(u"1_list"_s);
        docs->toggleViewMode();
        shoot(u"2_tiles"_s);
        // A second toggle restores the first view mode for the steps that follow.
        docs->toggleViewMode();

        // Narrowed to credits, with the advanced panel open.
        docs->changeTab(u"credit"_s);
        QTRY_COMPARE_WITH_TIMEOUT(docs->documents().size(), 2, 10000);
        // The list size alone doesn't show that the reload is over, so the loading flag is awaited
        // as well.
        QTRY_VERIFY(!docs->isLoading());
        docs->toggleAdvancedPanel();
        shoot(u"3_credits_advanced"_s);
        docs->toggleAdvancedPanel();
        // The filter is lifted before the upload, which brings back the full first page of 10.
        docs->changeTab(u"all"_s);
        QTRY_COMPARE_WITH_TIMEOUT(docs->documents().size(), 10, 10000);

        // A PDF from the disk: kept without text recognition.
        QTemporaryDir dir;
        // The file name holds Hebrew letters and a space, so the upload is exercised with a name
        // that isn't plain ASCII. The directory object lives to the end of the slot, which keeps
        // the file on disk while it is being sent.
        const QString path = dir.filePath(u"חשבונית גז.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(nuvela::test::samplePdf());
        // Closing flushes the buffered bytes, so the upload reads a complete file.
        file.close();
        FakeFilePicker files;
        // The answer has to be in place before the sheet's row is clicked and a file is asked for.
        files.answer = path;
        QTRY_VERIFY(!docs->isLoading());
        docs->findChild<QToolButton *>(u"FinanceDocumentsUpload"_s)->click();
        SheetListRow *fromFile = nullptr;
        // The search starts at the window's root, since the sheet need not be a child of the
        // documents tab.
        QTRY_VERIFY_WITH_TIMEOUT((fromFile = window->root->findChild<SheetListRow *>(u"FinanceDocumentsUpload_file"_s)),
                                 5000);
        shoot(u"4_upload_sheet"_s);
        fromFile->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"הועלה ללא OCR"_s, 10000);
        // One more than the 16 counted at the start. The request check below adds that a single
        // click sent a single upload.
        QTRY_COMPARE_WITH_TIMEOUT(docs->counts().value(u"all"_s), 17, 10000);
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/documents/upload"_s).size(), 1);

        // The OCR tool reads the backlog, the upload with it.
        QTRY_VERIFY(!docs->isLoading());
        docs->runOcrBatch();
        // Checked without waiting: the tool must be marked as running by the time the call
        // returns.
        QCOMPARE(docs->runningTool(), u"ocr"_s);
        shoot(u"5_tool_running"_s);
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"עיבוד OCR הסתיים — 4 מסמכים עודכנו"_s, 10000);
        // The snack and the end of the run are awaited separately, so neither has to come first.
        QTRY_VERIFY_WITH_TIMEOUT(docs->runningTool().isEmpty(), 10000);

        // The sync panel, then a run started.
        docs->toggleProgressPanel();
        QTRY_VERIFY_WITH_TIMEOUT(docs->syncProgress(), 10000);
        docs->onToggleSyncPressed();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"סנכרון הופעל"_s, 10000);
        // The presence test comes first in the condition, because the progress is dereferenced
        // right after it.
        QTRY_VERIFY_WITH_TIMEOUT(docs->syncProgress() && docs->syncProgress()->value(u"is_running"_s).toBool(), 10000);
        QVERIFY(docs->isPolling());
        shoot(u"6_sync_panel"_s);

        // A tag edited on the tags tab.
        screen->tabBar()->setCurrentIndex(8);
        auto *tags = qobject_cast<FinanceDocumentTagsTab *>(screen->tab(8));
        QVERIFY(tags);
        QTRY_COMPARE_WITH_TIMEOUT(tags->state(), u"list"_s, 10000);
        QCOMPARE(tags->tags().size(), 4);
        shoot(u"7_tags"_s);
        // The second tag is edited and read back at the same index 1, so the check relies on the
        // order surviving the save.
        tags->openEditor(tags->tags().at(1));
        QPointer<FinanceTagEditor> editor;
        QTRY_VERIFY_WITH_TIMEOUT((editor = window->root->findChild<FinanceTagEditor *>()), 5000);
        editor->descriptionField()->setText(u"צעצועים, יצירה וחומרים"_s);
        editor->chooseColor(u"#0097A7"_s);
        shoot(u"8_tag_editor"_s);
        editor->saveButton()->click();
        // The guarded pointer turns null when the editor is destroyed, so this waits for the
        // editor to be gone, not just hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 10000);
        // value(1) yields an empty object if the list is short during the reload, where at(1)
        // would be out of range.
        QTRY_COMPARE_WITH_TIMEOUT(tags->tags().value(1).value(u"description"_s).toString(), u"צעצועים, יצירה וחומרים"_s,
                                  10000);
        // Lets the screen's month finish loading before the tab is switched again.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->month().loading && screen->month().cashflowReply, 15000);

        // A mail account synced on the connections tab.
        screen->tabBar()->setCurrentIndex(5);
        auto *links = qobject_cast<FinanceConnectionsTab *>(screen->tab(5));
        QVERIFY(links);
        QTRY_COMPARE_WITH_TIMEOUT(links->state(), u"list"_s, 10000);
        shoot(u"9_connections"_s);
        QToolButton *sync = nullptr;
        QTRY_VERIFY((sync = links->findChild<QToolButton *>(u"FinanceEmailSync"_s)));
        sync->click();
        // Only the start of the message is compared, which leaves whatever follows it open.
        QTRY_VERIFY_WITH_TIMEOUT(lastSnack().startsWith(u"סנכרון gan.nuvela@gmail.example הסתיים"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(links->state(), u"list"_s, 10000);
        // The path carries the connection's id, so the first sync button found must be the one of
        // connection 1.
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/connections/1/sync"_s).size(), 1);
        shoot(u"10_connections_synced"_s);
    }
};

// The class has Q_OBJECT and is defined in a source file, so the moc output must be included after
// it.
NUVELA_TEST_MAIN(TstFinanceDocumentsFlow)
#include "tst_finance_documents_flow.moc"
