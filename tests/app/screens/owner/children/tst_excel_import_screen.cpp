// The spreadsheet import against a scripted server: which dialogs a preview
// reply opens, what each dialog sends back, and what the screen shows of
// the import's outcome.

#include "providers/owner_provider.h"
#include "screens/owner/children/excel_import_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/fake_file_picker.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A preview reply of two header cells with what the server could not match.
QJsonObject previewReply(const QJsonArray &needing, const QJsonArray &unmapped, int rows = 1)
{
    // Rows are numbered from 2 on the sheet, because row 1 holds the headers: seven rows give
    // sheet rows 2 to 8. The notes value is two spaces, so each row has one value worth showing
    // and one that counts as blank.
    QJsonArray list;
    for (int i = 0; i < rows; ++i)
        list.append(QJsonObject{{u"sheet_row"_s, i + 2},
                                {u"data"_s, QJsonObject{{u"first_name"_s, u"עדי"_s}, {u"notes"_s, u"  "_s}}},
                                {u"valid"_s, true},
                                {u"errors"_s, QJsonArray()}});
    // The position of a header cell is the column index used in all the mappings below: שם is 0,
    // משפחה is 1 and עיר is 2. The outer "preview" is an object, and the row list sits inside it
    // under the same key.
    return {{u"success"_s, true},
            {u"preview"_s,
             QJsonObject{{u"header_row_cells"_s, QJsonArray{u"שם"_s, u"משפחה"_s, u"עיר"_s}},
                         {u"columns_needing_mapping"_s, needing},
                         {u"unmapped_source_columns"_s, unmapped},
                         {u"preview"_s, list}}}};
}

// The outer "success" is the flag of the whole request, while the one inside "results" is a count
// of rows. The two counts differ so that a swapped pair would show in the result text.
const QJsonObject kImported =
    QJsonObject{{u"success"_s, true}, {u"results"_s, QJsonObject{{u"success"_s, 2}, {u"failed"_s, 1}}}};

} // namespace

// One navigator and one scripted server live for the whole run, while each test gets a fresh
// screen pushed onto that navigator. QObject has to stay the first base class, as moc requires.
class TstExcelImportScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<FakeFilePicker> picker;
    // The directory is removed with the test object, so the file written in initTestCase() is
    // there for each test that picks it.
    QTemporaryDir dir;
    // Becomes null by itself when the screen is destroyed, so it can't dangle from one test into
    // the next.
    QPointer<ExcelImportScreen> screen;

    // Gives null unless the page on top of the navigator is a T, so the tests poll it both for a
    // dialog opening and for its closing. A dialog lying under another page is not found.
    template <typename T>
    T *dialog() const
    {
        return qobject_cast<T *>(nav->currentPage());
    }
    // A missing part, a text that isn't JSON and an empty mapping all come back as an empty
    // object. Tests that need the part to be absent therefore ask part() directly.
    QJsonObject mappingOf(const RecordedRequest &request) const
    {
        const RecordedPart *part = request.part(u"column_mapping"_s);
        return part ? QJsonDocument::fromJson(part->data).object() : QJsonObject();
    }
    // Looks on the top page only, so the dialog must already be open. A failed QVERIFY2 leaves
    // this helper but not the calling test, which runs on with the failure recorded.
    void click(const QString &name)
    {
        auto *button = nav->currentPage()->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    // Picks by the entry's data, not by its text or row. In the first dialog the data is a column
    // index, in the second it is a field key. findData() gives -1 when the entry isn't offered,
    // which fails here instead of clearing the box.
    void choose(QComboBox *box, const QVariant &data)
    {
        QVERIFY(box);
        const int at = box->findData(data);
        QVERIFY(at >= 0);
        box->setCurrentIndex(at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        picker = std::make_unique<FakeFilePicker>();
        QFile file(dir.filePath(u"kids.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first_name,last_name\nעדי,נחום\n");
        // Closing flushes the buffered text to disk before a screen reads the file.
        file.close();
        // This is what the file dialog "returns" in each test, until a test changes it.
        picker->answer = file.fileName();
        QVERIFY(showNavigator(QSize(480, 900)));
    }
    void cleanupTestCase()
    {
        stopOwner();
        picker.reset();
    }
    void init()
    {
        // The tests compare whole snack lists and take the first request to an address, so
        // anything recorded by the test before would be mistaken for their own.
        clearRecords();
        screen = new ExcelImportScreen(owner.get());
        nav->push(screen, {u"ExcelImportScreen"_s});
    }
    void cleanup()
    {
        // Takes away the screen and any dialog a test left open. Deferred deletes are then sent by
        // hand, because processEvents() doesn't deliver them and the old pages would otherwise
        // outlive the test.
        nav->popUntilFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void withTheSwitchOffThePreviewLeadsStraightToTheRows()
    {
        // The reply lists fields and columns, but no mapping dialog opens.
        server->enqueue(CannedReply::json(200, previewReply({u"last_name"_s}, {QJsonObject{{u"index"_s, 1}}}, 7)));
        // Both replies are queued before the click, in the order of the requests: the first
        // answers the preview, the second the import.
        server->enqueue(CannedReply::json(200, kImported));
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelPreviewDialog>(), 10000);
        QCOMPARE(picker->asked, (QStringList{u"xlsx"_s, u"xls"_s, u"csv"_s}));
        const RecordedRequest preview = requestsTo(u"/owner/children/import/preview"_s).constFirst();
        // With the switch off neither the flag nor a mapping is sent, not even as an empty part.
        // The same is checked for the import request below.
        QVERIFY(!preview.part(u"flexible_import"_s));
        QVERIFY(!preview.part(u"column_mapping"_s));
        QCOMPARE(preview.part(u"file"_s)->fileName, u"kids.csv"_s);
        // Five of the seven rows; a blank value is left out.
        const QList<QLabel *> rows = dialog<ExcelPreviewDialog>()->findChildren<QLabel *>(u"ExcelPreviewRow"_s);
        QCOMPARE(rows.size(), 5);
        // The first row has sheet number 0 + 2 = 2. Its two-space notes value gets no line, so
        // first_name is the only one.
        QCOMPARE(rows.first()->text(), u"שורת גיליון: 2 · תקין\nfirst_name: עדי"_s);
        saveShot(nav.get(), u"excel_import_preview"_s);

        click(u"ExcelPreviewConfirm"_s);
        // A row refused is said as such, with its reason.
        QTRY_VERIFY_WITH_TIMEOUT(screen->resultLabel()->text().startsWith(u"הצלחות: 2, כשלונות: 1"_s), 10000);
        QCOMPARE(bridge->snacks, QStringList{u"יובאו 2 שורות, 1 שורות נדחו. הפירוט במסך."_s});
        const RecordedRequest import = requestsTo(u"/owner/children/import"_s).constFirst();
        QVERIFY(!import.part(u"flexible_import"_s));
        QVERIFY(!import.part(u"column_mapping"_s));
        saveShot(nav.get(), u"excel_import_result"_s);
    }

    // What the server noted of a column (phones kept as numbers, read back
    // with their zero) shows above the rows; a preview without notes shows none.
    void theColumnNotesShowAboveTheRows()
    {
        QJsonObject reply = previewReply({}, {});
        QJsonObject preview = reply.value(u"preview"_s).toObject();
        // Three shapes of a note: label and note are joined with a colon, a note without a label
        // stands alone, and a label without a note is dropped. Three entries thus make two lines.
        preview.insert(u"column_notes"_s,
                       QJsonArray{QJsonObject{{u"index"_s, 4},
                                              {u"field"_s, u"father_phone"_s},
                                              {u"label"_s, u"טלפון אב"_s},
                                              {u"note"_s, u"נקראו עם ה-0."_s}},
                                  QJsonObject{{u"index"_s, 5}, {u"note"_s, u"הושלמו באפסים."_s}},
                                  QJsonObject{{u"index"_s, 6}, {u"label"_s, u"ריק"_s}}});
        // toObject() returned a copy, so the changed object has to be written back into the reply.
        reply.insert(u"preview"_s, preview);
        server->enqueue(CannedReply::json(200, reply));
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelPreviewDialog>(), 10000);
        const QLabel *notes = dialog<ExcelPreviewDialog>()->findChild<QLabel *>(u"ExcelPreviewNotes"_s);
        QVERIFY(notes);
        QCOMPARE(notes->text(), u"טלפון אב: נקראו עם ה-0.\nהושלמו באפסים."_s);
        click(u"ExcelPreviewCancel"_s);
        // The first dialog must be gone before the second round; otherwise the next wait would be
        // met at once by the old dialog, which does have notes.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog<ExcelPreviewDialog>(), 10000);

        server->enqueue(CannedReply::json(200, previewReply({}, {})));
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelPreviewDialog>(), 10000);
        QVERIFY(!dialog<ExcelPreviewDialog>()->findChild<QLabel *>(u"ExcelPreviewNotes"_s));
        click(u"ExcelPreviewCancel"_s);
    }

    void theTwoDialogsBuildTheMapping()
    {
        screen->flexibleSwitch()->setChecked(true);
        // Two fields without a column open the mapping dialog first. Three previews follow each
        // other in this test, one for each reply queued before the import's.
        server->enqueue(CannedReply::json(200, previewReply({u"first_name"_s, u"last_name"_s}, {})));
        // After the first dialog: column 2 is not recognised, and column 0
        // is listed twice (one shared choice).
        server->enqueue(CannedReply::json(
            200,
            previewReply({},
                         {QJsonObject{{u"index"_s, 2}}, QJsonObject{{u"index"_s, 0}, {u"label"_s, u"שם"_s}},
                          QJsonObject{{u"index"_s, 0}}})));
        server->enqueue(CannedReply::json(200, previewReply({}, {})));
        server->enqueue(CannedReply::json(200, kImported));
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelColumnMappingDialog>(), 10000);
        auto *mapping = dialog<ExcelColumnMappingDialog>();
        // Entries read "index — header", and the row in the box equals the column index. Nothing
        // is chosen at first (-1), which is how an untouched field can be told from one set to
        // column 0.
        QCOMPARE(mapping->pickerFor(u"last_name"_s)->itemText(1), u"1 — משפחה"_s);
        QCOMPARE(mapping->pickerFor(u"last_name"_s)->currentIndex(), -1);
        saveShot(nav.get(), u"excel_import_mapping"_s);

        // "המשך" waits until every field has a column.
        choose(mapping->pickerFor(u"first_name"_s), 0);
        click(u"ExcelMappingContinue"_s);
        QCOMPARE(bridge->snacks, QStringList{u"יש למפות את כל השדות המוצגים"_s});
        // Comparing the pointers shows that the same dialog stayed open, with the choice already
        // made in it, and wasn't replaced by a new one.
        QCOMPARE(dialog<ExcelColumnMappingDialog>(), mapping);
        choose(mapping->pickerFor(u"last_name"_s), 1);
        click(u"ExcelMappingContinue"_s);

        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelUnmappedColumnsDialog>(), 10000);
        // The mapping goes from field key to column index. Request 0 was sent before any dialog,
        // so the first one that carries choices is at index 1.
        QCOMPARE(mappingOf(requestsTo(u"/owner/children/import/preview"_s).at(1)),
                 (QJsonObject{{u"first_name"_s, 0}, {u"last_name"_s, 1}}));
        QCOMPARE(requestsTo(u"/owner/children/import/preview"_s).at(1).part(u"flexible_import"_s)->text(), u"1"_s);
        auto *columns = dialog<ExcelUnmappedColumnsDialog>();
        // Column 1 isn't in the reply's list, so it has no picker. The list of 2, 0 and 0 makes
        // two boxes, as counted below.
        QVERIFY(!columns->pickerFor(1));
        QCOMPARE(columns->pickerFor(0)->itemText(0), u"— התעלם —"_s);
        QCOMPARE(columns->pickerFor(0)->itemData(1).toString(), u"address"_s); // sorted by key
        QCOMPARE(columns->findChildren<QComboBox *>().size(), 2);
        saveShot(nav.get(), u"excel_import_columns"_s);
        // The choice overrides the first dialog's column of the same field.
        choose(columns->pickerFor(2), u"first_name"_s);
        click(u"ExcelUnmappedContinue"_s);

        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelPreviewDialog>(), 10000);
        // The first dialog gave first_name 0 and last_name 1. Choosing first_name for column 2
        // replaces the 0, last_name keeps its 1, and column 0, left on "— התעלם —", adds nothing.
        const QJsonObject merged{{u"first_name"_s, 2}, {u"last_name"_s, 1}};
        QCOMPARE(mappingOf(requestsTo(u"/owner/children/import/preview"_s).at(2)), merged);
        click(u"ExcelPreviewConfirm"_s);
        // The import has to repeat the mapping of the last preview, so that the rows confirmed are
        // the rows imported.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"/owner/children/import"_s).size(), 1, 10000);
        QCOMPARE(mappingOf(requestsTo(u"/owner/children/import"_s).constFirst()), merged);
    }

    void ignoringEveryColumnSendsNoNewPreview()
    {
        screen->flexibleSwitch()->setChecked(true);
        // No field needs a column, so the mapping dialog is skipped and the second dialog opens
        // first. The 0 asks for a preview without rows.
        server->enqueue(CannedReply::json(200, previewReply({}, {QJsonObject{{u"index"_s, 2}}}, 0)));
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"imported"_s, 3}}));
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelUnmappedColumnsDialog>(), 10000);
        QCOMPARE(dialog<ExcelUnmappedColumnsDialog>()->pickerFor(2)->currentText(), u"— התעלם —"_s);
        click(u"ExcelUnmappedContinue"_s);
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelPreviewDialog>(), 10000);
        // Nothing was chosen, so the mapping didn't change and the first reply is shown as it is.
        // Only one preview reply was queued for this reason.
        QCOMPARE(requestsTo(u"/owner/children/import/preview"_s).size(), 1);
        // No rows: the owner may still confirm.
        QVERIFY(dialog<ExcelPreviewDialog>()->findChild<QLabel *>(u"ExcelPreviewEmpty"_s));
        click(u"ExcelPreviewConfirm"_s);
        // A reply without results is shown whole.
        QTRY_COMPARE_WITH_TIMEOUT(screen->resultLabel()->text(), uR"({"imported":3,"success":true})"_s, 10000);
        QVERIFY(!requestsTo(u"/owner/children/import"_s).constFirst().part(u"column_mapping"_s));
    }

    void failuresEndTheImport_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QString>("snack");
        // The server's own message "no" doesn't reach the snack; the fixed text is shown. Both
        // rows are answered with status 200, so it is the "success" field that decides, and a
        // missing one counts as false.
        QTest::newRow("declined") << QJsonObject{{u"success"_s, false}, {u"message"_s, u"no"_s}}
                                  << u"תצוגה מקדימה נכשלה"_s;
        QTest::newRow("without success") << QJsonObject{{u"preview"_s, QJsonObject()}} << u"תצוגה מקדימה נכשלה"_s;
    }
    void failuresEndTheImport()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QString, snack);
        server->enqueue(CannedReply::json(200, first));
        QSignalSpy ended(screen.data(), &ExcelImportScreen::importEnded);
        screen->childrenButton()->click();
        // wait() needs a signal emitted after it is called. That holds here because the reply
        // arrives through the event loop, after click() has returned.
        QVERIFY(ended.wait(10000));
        QCOMPARE(bridge->snacks, QStringList{snack});
        QCOMPARE(bridge->kinds, QList<SnackKind>{SnackKind::failure});
        QCOMPARE(requestsTo(u"/owner/children/import"_s).size(), 0);
    }

    void aSecondPreviewFailureUsesItsFallback()
    {
        screen->flexibleSwitch()->setChecked(true);
        server->enqueue(CannedReply::json(200, previewReply({u"last_name"_s}, {})));
        // The first preview succeeds and the one sent after the mapping fails, which has a text of
        // its own, different from the one in failuresEndTheImport().
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": false})")));
        QSignalSpy ended(screen.data(), &ExcelImportScreen::importEnded);
        screen->childrenButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog<ExcelColumnMappingDialog>(), 10000);
        choose(dialog<ExcelColumnMappingDialog>()->pickerFor(u"last_name"_s), 1);
        click(u"ExcelMappingContinue"_s);
        QVERIFY(ended.wait(10000));
        QCOMPARE(bridge->snacks, QStringList{u"תצוגה מקדימה אחרי מיפוי נכשלה"_s});
    }

    void staffInOneStep()
    {
        // Staff have no preview and no dialogs: the click leads straight to the import request.
        // Here the message in the error reply is what the snack shows.
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "x", "message": "הקובץ פגום"})")));
        QSignalSpy ended(screen.data(), &ExcelImportScreen::importEnded);
        screen->employeesButton()->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(requestsTo(u"/owner/employees/import"_s).size(), 1);
        QCOMPARE(bridge->snacks, QStringList{u"הקובץ פגום"_s});
        QVERIFY(screen->resultLabel()->isHidden());
        // A cancelled file dialog sends nothing.
        picker->answer.reset();
        screen->employeesButton()->click();
        // The count is still the one request of the first click.
        QCOMPARE(server->count(), 1);
        // The picker is shared by the whole class, so the answer is put back for any test that
        // runs after this one.
        picker->answer = dir.filePath(u"kids.csv"_s);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the .moc has to be included after it.
NUVELA_TEST_MAIN(TstExcelImportScreen)
#include "tst_excel_import_screen.moc"
