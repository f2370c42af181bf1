// The agreements list, the agreement editor and the template builder
// against a scripted server: what each shows of a reply, what each sends,
// and what it refuses to send.

#include "providers/owner_provider.h"
#include "screens/owner/staff/contract_edit_screen.h"
#include "screens/owner/staff/contracts_screen.h"
#include "screens/owner/staff/form_builder_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// One navigator window serves the whole run; between cases the records are cleared and the pages
// closed. The server answers with a default reply whatever the path, so one JSON body often holds
// the keys for several requests, and each reader takes its own. A case sets that reply before the
// action that triggers the request. QObject has to stay the first base class, because moc requires
// it.
class TstContractScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    template <typename Screen>
    Screen *open(Screen *screen, const QString &name)
    {
        nav->push(screen, {name});
        // Attached after the push, so this relies on the load ending later, in the event loop,
        // once the server has replied. A time-out gives null, which callers check before they use
        // the screen.
        QSignalSpy loaded(screen, &Screen::loadEnded);
        if (!loaded.wait(10000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        QVERIFY(showNavigator(QSize(480, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    // Cases compare whole message lists and request counts, so nothing recorded by the case before
    // may remain.
    void init() { clearRecords(); }
    void cleanup() { closePages(); }

    // ---- the list ----

    void titlesFallBackAndBadgesColour()
    {
        const auto title = [](const char *json) { return contracts_ui::title(Contract::fromJson(jsonObject(json))); };
        // A title of spaces counts as missing, and the type is preferred to the number: the result
        // is "enrollment", not "7".
        QCOMPARE(title(R"({"title": "  ", "contract_type": "enrollment", "contract_number": "7"})"), u"enrollment"_s);
        QCOMPARE(title(R"({"contract_number": "C-7"})"), u"C-7"_s);
        // With nothing to go by, the title is the general word for a contract.
        QCOMPARE(title("{}"), u"חוזה"_s);
        // `name` also serves as a title and is trimmed.
        QCOMPARE(title(R"({"name": " שם "})"), u"שם"_s);
        QCOMPARE(contracts_ui::statusLabel(u"signed"_s), u"נחתם"_s);
        // A status without a label of its own is shown as its raw code.
        QCOMPARE(contracts_ui::statusLabel(u"pending"_s), u"pending"_s);
        QCOMPARE(contracts_ui::statusColor(u"pending"_s), QRgb(0xFF718096));
        QCOMPARE(contracts_ui::statusColor(u"sent"_s), QRgb(0xFF1E4A7B));
        QCOMPARE(contracts_ui::typeLabel(u"photo_consent"_s), u"הסכמה לצילום"_s);
        // The editor words this status differently from the list, so the two label functions are
        // not interchangeable.
        QCOMPARE(ContractEditScreen::statusLabel(u"signed"_s), u"חתום"_s);
    }

    void listFilterTemplatesAndSending()
    {
        // This body answers the list, the children and the send request alike. The first contract
        // has an empty title and a date, the second a title and no date, so both fallbacks are
        // seen in one load.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true,
            "contracts": [{"id": 5, "title": "", "contract_type": "enrollment", "status": "pending",
                           "created_at": "2026-09-02 10:00:00"},
                          {"id": 6, "title": "הסכם נחתם", "status": "signed"}],
            "templates": [{"id": 101, "title": "תבנית גלובלית"}, {"id": 102, "daycare_id": 1, "title": "שלנו"}],
            "children": [{"id": 31, "first_name": "נועה", "last_name": "ביטון"}]})")));
        auto *screen = open(new ContractsScreen(owner.get()), u"ContractsScreen"_s);
        QVERIFY(screen);
        QTRY_COMPARE(shownTexts(screen, u"ContractCardTitle"_s), (QStringList{u"enrollment"_s, u"הסכם נחתם"_s}));
        // A template without a daycare_id is listed beside the daycare's own.
        QCOMPARE(shownTexts(screen, u"ContractTemplateTitle"_s), (QStringList{u"תבנית גלובלית"_s, u"שלנו"_s}));
        // The time of day is dropped and the date turned round: 2026-09-02 becomes 02/09/2026. The
        // contract without created_at gets no line at all, hence a single entry.
        QCOMPARE(shownTexts(screen, u"ContractCreatedLine"_s), QStringList{u"נוצר: 02/09/2026"_s});
        QCOMPARE(screen->findChildren<QPushButton *>(u"ContractSendButton"_s).size(), 1); // pending offers it
        saveShot(nav.get(), u"contracts_list"_s);

        // One child: sent at once with that child alone.
        server->clearRequests();
        screen->findChild<QPushButton *>(u"ContractSendButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("POST", u"/owner/contracts/5/send"_s).size(), 1, 10000);
        QCOMPARE(requestsTo("POST", u"/owner/contracts/5/send"_s).constFirst().json.toObject(),
                 jsonObject(R"({"child_ids": [31]})"));
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשלח לחתימה"_s), 10000);

        // A filter hides the templates and asks with the status.
        server->clearRequests();
        // One spy for both filter changes: each wait() needs a further loadEnded, so the second
        // cannot be met by the first reload.
        QSignalSpy loaded(screen, &ContractsScreen::loadEnded);
        screen->setFilter(u"signed"_s);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(requestsTo("GET", u"/owner/contracts"_s).constLast().queryValue(u"status"_s), u"signed"_s);
        // The templates are still in the server's reply; the screen itself leaves them out while a
        // filter is set.
        QTRY_VERIFY(shownTexts(screen, u"ContractTemplateTitle"_s).isEmpty());
        screen->setFilter(std::nullopt);
        QVERIFY(loaded.wait(10000));
        // Without a filter the status parameter is left out of the query, not sent empty.
        QVERIFY(!requestsTo("GET", u"/owner/contracts"_s).constLast().hasQuery(u"status"_s));
        QTRY_COMPARE(shownTexts(screen, u"ContractTemplateTitle"_s).size(), 2);

        // No child: only the message.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "children": []})")));
        server->clearRequests();
        bridge->clear();
        QSignalSpy sent(screen, &ContractsScreen::sendEnded);
        screen->sendForSignature(5);
        // sendEnded comes even when nothing was sent, which gives the case something to wait for
        // before it checks that no request went out.
        QVERIFY(sent.wait(10000));
        QCOMPARE(bridge->snacks, QStringList{u"אין ילדים במעון — לא ניתן לשלוח הסכם לחתימה"_s});
        QVERIFY(requestsTo("POST", u"/owner/contracts/5/send"_s).isEmpty());
    }

    void emptyStates()
    {
        server->setDefaultReply(
            CannedReply::json(200, jsonObject(R"({"success": true, "contracts": [], "templates": []})")));
        auto *screen = open(new ContractsScreen(owner.get()), u"ContractsScreen"_s);
        QVERIFY(screen);
        QTRY_VERIFY(shown<QLabel>(screen, u"ContractsEmpty"_s));
        QCOMPARE(shown<QLabel>(screen, u"ContractsEmpty"_s)->text(), u"אין חוזים"_s);
        // The hint that points to the templates makes no sense when there are none, so it must be
        // missing here.
        QVERIFY(!shown<QLabel>(screen, u"ContractsPointToTemplates"_s));
    }

    void addSheetImportsAndSaves()
    {
        server->setDefaultReply(
            CannedReply::json(200, jsonObject(R"({"success": true, "contracts": [], "templates": []})")));
        auto *screen = open(new ContractsScreen(owner.get()), u"ContractsScreen"_s);
        QVERIFY(screen);
        QSignalSpy opened(screen, &ContractsScreen::addSheetOpened);
        screen->addButton()->click();
        QTRY_COMPARE(opened.size(), 1);
        // A QPointer, because the sheet deletes itself after a successful save and the case checks
        // for exactly that at its end.
        QPointer<AddContractSheet> sheet = opened.constFirst().at(0).value<AddContractSheet *>();
        QVERIFY(sheet);

        // The import form carries smart_ai only while the switch is on; the
        // reply fills the blank title and the template.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"summer.docx"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes start like a zip archive, which is what a .docx is. The rest need not be
        // valid, as the scripted server returns its HTML without reading the upload.
        file.write("PK\x03\x04 not really a document");
        // Closed before the import so that the buffered bytes are on disk when the upload reads
        // the file.
        file.close();
        FakeFilePicker picker;
        picker.answer = path;
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "template_html": "<p>יובא</p>",
                                                                  "file_name": "summer"})")));
        QSignalSpy imported(sheet.data(), &AddContractSheet::importEnded);
        server->clearRequests();
        sheet->pickAndImport();
        QVERIFY(imported.wait(10000));
        // The picker is offered documents and pictures alike.
        QVERIFY(picker.asked.contains(u"docx"_s) && picker.asked.contains(u"webp"_s));
        const RecordedRequest plain = requestsTo("POST", u"/owner/contracts/import-file"_s).constFirst();
        QVERIFY(plain.part(u"file"_s));
        // The upload carries the bare file name and not the path on the device.
        QCOMPARE(*plain.part(u"file"_s)->fileName, u"summer.docx"_s);
        QVERIFY(!plain.part(u"smart_ai"_s));
        QCOMPARE(sheet->templateInput()->toPlainText(), u"<p>יובא</p>"_s);
        // The title was blank, so the reply's file_name fills it.
        QCOMPARE(sheet->titleInput()->text(), u"summer"_s);
        // Typed before the second import, which must replace the template but leave this title
        // alone although the reply names "summer" again.
        sheet->titleInput()->setText(u"כותרת שלי"_s);
        sheet->smartSwitch()->setChecked(true);
        // The first import must leave the picked file in place, since the second one reads it
        // again.
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        server->clearRequests();
        sheet->pickAndImport();
        // The spy already holds the first import. The count is looked at before waiting, because
        // wait() needs a new signal and would time out if the second had already come.
        QVERIFY(imported.size() == 2 || imported.wait(10000));
        QVERIFY2(requestsTo("POST", u"/owner/contracts/import-file"_s).size() == 1,
                 qPrintable(bridge->snacks.join(u'|')));
        const RecordedRequest smart = requestsTo("POST", u"/owner/contracts/import-file"_s).constFirst();
        QVERIFY(smart.part(u"smart_ai"_s));
        QCOMPARE(smart.part(u"smart_ai"_s)->text(), u"1"_s);
        QCOMPARE(sheet->titleInput()->text(), u"כותרת שלי"_s);
        saveShot(nav.get(), u"contracts_add_sheet"_s);

        // A blank title sends nothing.
        QSignalSpy submitted(sheet.data(), &AddContractSheet::submitEnded);
        sheet->titleInput()->setText(u"  "_s);
        bridge->clear();
        server->clearRequests();
        sheet->submit();
        // The refusal may be signalled during submit() or later; this accepts both.
        QVERIFY(submitted.size() == 1 || submitted.wait(10000));
        QCOMPARE(bridge->snacks, QStringList{u"נא להזין כותרת"_s});
        QCOMPARE(server->count(), 0);

        // A failed save with no text of the holder's is a failure, not "added".
        sheet->titleInput()->setText(u" חדש "_s);
        // An empty 500 gives no message to show, which is the situation where a failure could be
        // mistaken for a success.
        server->setDefaultReply(CannedReply::empty(500));
        bridge->clear();
        sheet->submit();
        QVERIFY(submitted.wait(10000));
        // The sheet stays open after the failure, so the same input can be submitted again below.
        QVERIFY(sheet);
        QVERIFY(!bridge->snacks.contains(u"החוזה נוסף"_s));
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);

        server->setDefaultReply(
            CannedReply::json(200, jsonObject(R"({"success": true, "contract_id": 9, "contracts": []})")));
        server->clearRequests();
        bridge->clear();
        sheet->submit();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"החוזה נוסף"_s), 10000);
        // Closing may delete the sheet only after the event loop has run, hence the wait.
        QTRY_VERIFY(!sheet);
        // The title is trimmed, the imported template has survived the failed attempt, and an
        // empty parent name is sent as an empty text instead of being left out.
        QCOMPARE(requestsTo("POST", u"/owner/contracts"_s).constFirst().json.toObject(),
                 jsonObject(R"({"title": "חדש", "template": "<p>יובא</p>", "parent_name": ""})"));
    }

    // ---- the editor ----

    void signedAgreementIsOnlyShown()
    {
        // The template id comes as the text "7" and must still be understood as a number, since
        // the builder button depends on it. The script element checks that the preview drops the
        // code together with its tag.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "contract": {"title": "הסכם",
            "filled_content": "<p>נחתם</p><script>document.title='x'</script>", "status": "signed", "template_id": "7"}})")));
        auto *screen = open(new ContractEditScreen(3, owner.get()), u"ContractEditScreen"_s);
        QVERIFY(screen);
        // A signed agreement opens on the preview, tab 1, and with the tabs hidden there is no way
        // from there to the editor.
        QCOMPARE(screen->selectedTab(), 1);
        QCOMPARE(screen->statusLine()->text(), u"סטטוס: חתום"_s);
        // isVisibleTo() asks whether the widget would show if the screen did, so the answer does
        // not depend on the state of the window.
        QVERIFY(!screen->tabControl()->isVisibleTo(screen));
        QVERIFY(!screen->saveButton()->isVisibleTo(screen));
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"צפייה בחוזה"_s);
        QVERIFY(screen->builderButton()->isVisibleTo(screen));
        QCOMPARE(screen->builderButton()->toolTip(), u"בונה טפסים (Form Builder) — תבנית מס' 7"_s);
        QVERIFY(screen->preview()->toPlainText().contains(u"נחתם"_s));
        QVERIFY(!screen->preview()->toPlainText().contains(u"document.title"_s));
    }

    void draftEditsAndSaves()
    {
        // A template_id of 0 means that there is no template, so the builder button stays hidden.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "contract": {"title": "טיוטה",
            "filled_content": "<p>שלום</p>", "status": "draft", "template_id": 0}})")));
        auto *screen = open(new ContractEditScreen(4, owner.get()), u"ContractEditScreen"_s);
        QVERIFY(screen);
        QCOMPARE(screen->selectedTab(), 0);
        QVERIFY(!screen->builderButton()->isVisibleTo(screen));
        QVERIFY(screen->saveButton()->isVisibleTo(screen));
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"עריכת טיוטה"_s);
        QVERIFY(screen->editor());
        QTextEdit *edit = screen->editor()->textEdit();
        // Direction and line height are set on the text blocks themselves, possibly after the load
        // has ended, hence the wait for the first of the two.
        QTRY_COMPARE(edit->document()->firstBlock().blockFormat().layoutDirection(), Qt::RightToLeft);
        QCOMPARE(edit->document()->firstBlock().blockFormat().lineHeight(), 180.0);
        saveShot(nav.get(), u"contract_editor"_s);

        // Typed text shows in the preview at once.
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u" עולם"_s);
        screen->selectTab(1);
        // The preview is built from the editor's present text; nothing has been saved at this
        // point.
        QVERIFY(screen->preview()->toPlainText().contains(u"שלום עולם"_s));
        saveShot(nav.get(), u"contract_editor_preview"_s);

        // A blank title sends nothing.
        QSignalSpy saved(screen, &ContractEditScreen::saveEnded);
        screen->titleInput()->setText(u" "_s);
        server->clearRequests();
        screen->save();
        QVERIFY(saved.size() == 1 || saved.wait(10000));
        // The whole list is compared, so loading, typing and changing tabs must not have shown a
        // message either.
        QCOMPARE(bridge->snacks, QStringList{u"נא להזין כותרת"_s});
        QCOMPARE(server->count(), 0);

        screen->titleInput()->setText(u" כותרת חדשה "_s);
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "contracts": []})")));
        // `saved` already holds the refused attempt, so the wait below needs a second saveEnded.
        screen->save();
        QVERIFY(saved.wait(10000));
        const QJsonObject body = requestsTo("PUT", u"/owner/contracts/4"_s).constFirst().json.toObject();
        // QJsonObject returns its keys sorted, so "content" stands before "title" whatever the
        // order in which they were set. The status and the template id are not sent back.
        QCOMPARE(body.keys(), (QStringList{u"content"_s, u"title"_s}));
        QCOMPARE(body.value(u"title"_s).toString(), u"כותרת חדשה"_s);
        QVERIFY(body.value(u"content"_s).toString().contains(u"שלום עולם"_s));
        // QTextEdit's toHtml() gives a complete HTML document. What is sent must be the inner
        // fragment, without that wrapper.
        QVERIFY(!body.value(u"content"_s).toString().contains(u"<html"_s));
        QCOMPARE(bridge->snacks.constLast(), u"נשמר"_s);
    }

    void outsideHtmlRunsNothingAndLoadsOnlySecurePictures()
    {
        SafeHtmlView view;
        view.resize(300, 300);
        // One picture for each kind of address: plain http and a local file must be refused, and
        // https is the one that may be fetched.
        view.showHtml(u"<p>א</p><script>alert(1)</script><img src=\"http://insecure.example/a.png\">"
                      u"<img src=\"https://secure.example/b.png\"><img src=\"file:///etc/passwd\">"_s);
        view.show();
        // The text document asks for its pictures when it is laid out, so the view has to be on
        // screen before the lists of refused and requested addresses mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.images().refused().contains(u"http://insecure.example/a.png"_s));
        QVERIFY(view.images().refused().contains(u"file:///etc/passwd"_s));
        // The whole list is compared, so a refused address must not turn up here as well.
        QCOMPARE(view.images().requested(), QStringList{u"https://secure.example/b.png"_s});
        QVERIFY(!view.toPlainText().contains(u"alert"_s));
        // The editor applies the same rule through its own text edit, which keeps its own lists.
        // Its single picture is plain http, so nothing may be requested.
        RichHtmlEditor editor(u"<p>ב</p><img src=\"http://insecure.example/c.png\">"_s);
        editor.resize(300, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_VERIFY(editor.textEdit()->images().refused().contains(u"http://insecure.example/c.png"_s));
        QVERIFY(editor.textEdit()->images().requested().isEmpty());
    }

    // ---- the builder ----

    void failedSchemaShowsOnlyItsText()
    {
        // The status is 200 and the fields are there, but "success" is missing. The reply must
        // count as a failure, and its fields must not be taken over.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"fields": [{"id": "a", "type": "text"}]})")));
        auto *screen = open(new FormBuilderScreen(7, owner.get()), u"FormBuilderScreen"_s);
        QVERIFY(screen);
        QCOMPARE(screen->errorLabel()->text(), u"טעינת סכמה נכשלה"_s);
        QVERIFY(screen->errorLabel()->isVisibleTo(screen));
        QVERIFY(!screen->saveAction()->isVisibleTo(screen));
        QVERIFY(!screen->addFieldButton()->isVisibleTo(screen));
        QVERIFY(screen->fields().isEmpty());
        // Calls the methods directly, as the buttons are hidden: without a loaded schema neither
        // may act, because a save would overwrite the server's template with a list that never
        // came from it.
        screen->addField(u"text"_s, u"x"_s);
        screen->save();
        QVERIFY(screen->fields().isEmpty());
        QVERIFY(requestsTo("PUT", u"/owner/contracts/templates/7/schema"_s).isEmpty());
    }

    void builderEditsPreviewsAndSaves()
    {
        // A template still kept as HTML, with no fields. That combination brings up the banner,
        // and the first added field takes it away again.
        server->setDefaultReply(
            CannedReply::json(200, jsonObject(R"({"success": true, "name": "טופס", "editor_mode": "html_legacy",
            "has_legacy_html": true, "fields": [],
            "field_types": [{"type": "signature", "label_he": "חתימה", "group": "advanced"},
                            {"type": "auto", "label_he": "ערך אוטומטי", "group": "auto"},
                            {"type": "dropdown", "label_he": "רשימה", "group": "advanced"}],
            "auto_placeholders": {}})")));
        auto *screen = open(new FormBuilderScreen(7, owner.get()), u"FormBuilderScreen"_s);
        QVERIFY(screen);
        QVERIFY(screen->legacyBanner()->isVisibleTo(screen));
        QVERIFY(screen->addFieldButton()->isVisibleTo(screen));
        screen->addField(u"signature"_s, u"חתימה"_s);
        screen->addField(u"auto"_s, u"ערך אוטומטי"_s);
        screen->addField(u"dropdown"_s, u"רשימה"_s);
        QVERIFY(!screen->legacyBanner()->isVisibleTo(screen));
        // auto_placeholders is empty, so a new automatic field falls back to CHILD_NAME.
        QCOMPARE(screen->fields().at(1).value(u"auto_placeholder"_s).toString(), u"CHILD_NAME"_s);

        // Options added in the sheet and then thrown away change nothing.
        const QJsonObject before = screen->fields().at(2);
        QSignalSpy opened(screen, &FormBuilderScreen::sheetOpened);
        screen->editField(2);
        QTRY_COMPARE(opened.size(), 1);
        // The signal passes a plain QWidget, and qobject_cast gives null if another kind of sheet
        // was opened.
        QPointer<FieldPropertiesSheet> sheet =
            qobject_cast<FieldPropertiesSheet *>(opened.constFirst().at(0).value<QWidget *>());
        QVERIFY(sheet);
        sheet->addOption();
        sheet->addOption();
        // A new dropdown starts with two options, so two more make four. They exist in the sheet's
        // working copy and not yet in the screen's list.
        QCOMPARE(sheet->workingCopy().value(u"options"_s).toArray().size(), 4);
        saveShot(nav.get(), u"form_builder_properties"_s);
        // Closes the sheet without submitting, so the working copy is dropped.
        sheet->finish();
        QTRY_VERIFY(!sheet);
        QCOMPARE(screen->fields().at(2), before);

        // An id another field has, or none, is refused; a typed one is cleaned.
        screen->editField(0);
        QTRY_COMPARE(opened.size(), 2);
        sheet = qobject_cast<FieldPropertiesSheet *>(opened.constLast().at(0).value<QWidget *>());
        // This is the id the screen gave the automatic field when it was added, following the
        // pattern f_, the type and a number.
        sheet->idInput()->setText(u"f_auto_1"_s);
        sheet->submit();
        // A refused id leaves the sheet open with its error, so the next attempt uses the same
        // sheet.
        QVERIFY(sheet);
        QCOMPARE(sheet->idError()->text(), u"מזהה זה כבר קיים בשדה אחר"_s);
        sheet->idInput()->setText(QString());
        sheet->submit();
        QCOMPARE(sheet->idError()->text(), u"נא להזין מזהה"_s);
        sheet->idInput()->setText(u"My Id"_s);
        sheet->submit();
        QTRY_VERIFY(!sheet);
        QCOMPARE(screen->fields().at(0).value(u"id"_s).toString(), u"_y__d"_s);
        saveShot(nav.get(), u"form_builder_fields"_s);

        // The preview: an automatic field without a value; at most two requests.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server->clearRequests();
        screen->selectTab(1);
        // Several passes of the event loop, so that updates queued by the change of tab get the
        // chance to ask for further previews.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("POST", u"/owner/contracts/templates/7/preview"_s).size(), 2, 10000);
        // The count has reached 2 already; the pause lets a late third request arrive, which the
        // next line would then catch.
        QTest::qWait(200);
        QCOMPARE(requestsTo("POST", u"/owner/contracts/templates/7/preview"_s).size(), 2);
        QVERIFY(shownTexts(screen->previewPage(), u"FieldPreviewText"_s).contains(u"(ימולא אוטומטית)"_s));
        saveShot(nav.get(), u"form_builder_preview"_s);
        screen->selectTab(0);

        // Saving sends the list as an array with the mode.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "fields_count": 3})")));
        bridge->clear();
        QSignalSpy saved(screen, &FormBuilderScreen::saveEnded);
        screen->save();
        QVERIFY(saved.wait(10000));
        const QJsonObject body =
            requestsTo("PUT", u"/owner/contracts/templates/7/schema"_s).constFirst().json.toObject();
        // The template was loaded as html_legacy. Saving fields moves it to the builder's mode,
        // both in the request and, after the reply, on the screen.
        QCOMPARE(body.value(u"editor_mode"_s).toString(), u"form_builder"_s);
        // The fields travel as a real JSON array, not as a text that holds JSON.
        QVERIFY(body.value(u"fields_json"_s).isArray());
        QCOMPARE(body.value(u"fields_json"_s).toArray().size(), 3);
        QCOMPARE(bridge->snacks, QStringList{u"נשמר • 3 שדות"_s});
        QCOMPARE(screen->editorMode(), u"form_builder"_s);
    }

    void unknownKeysGoBackUnchanged()
    {
        // The first field carries a nested key that the builder does not know. Dropping or
        // flattening it on the way through would lose the server's data.
        server->setDefaultReply(
            CannedReply::json(200, jsonObject(R"({"success": true, "name": "t", "editor_mode": "form_builder",
            "fields": [{"id": "f_text_1", "type": "text", "label": "a", "order": 1, "crm": {"k": [1, 2]}},
                       {"id": "f_text_2", "type": "text", "label": "b", "order": 2},
                       {"id": "f_text_3", "type": "text", "label": "c", "order": 3}]})")));
        auto *screen = open(new FormBuilderScreen(8, owner.get()), u"FormBuilderScreen"_s);
        QVERIFY(screen);
        // The target is a gap between rows counted before the move, so 3 means behind the last of
        // three fields: 1, 2, 3 becomes 2, 3, 1.
        screen->moveField(0, 3);
        QSignalSpy saved(screen, &FormBuilderScreen::saveEnded);
        server->clearRequests();
        screen->save();
        QVERIFY(saved.wait(10000));
        const QList<RecordedRequest> puts = requestsTo("PUT", u"/owner/contracts/templates/8/schema"_s);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.constFirst().json.toObject();
        const QJsonArray sent = body.value(u"fields_json"_s).toArray();
        // The moved field now has order 3 and is otherwise equal to what was loaded, with its
        // nested value intact.
        QCOMPARE(sent.at(2).toObject(), jsonObject(R"({"id": "f_text_1", "type": "text", "label": "a", "order": 3,
                                                   "crm": {"k": [1, 2]}})"));
        // The orders are numbered again from 1 by position: f_text_2 came with order 2 and is now
        // first.
        QCOMPARE(sent.at(0).toObject().value(u"order"_s).toInt(), 1);
    }
};

// As this class is defined in a .cpp file too, moc's output for it is included after the
// definition, below.
NUVELA_TEST_MAIN(TstContractScreens)
#include "tst_contract_screens.moc"
