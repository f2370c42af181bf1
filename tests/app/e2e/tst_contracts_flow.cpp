// Parent agreements end to end: the role router against the local backend.
// The demo owner opens "📄 הסכמים" from the drawer, drafts from the
// daycare's old-HTML template (whose script must not run and whose http
// picture must not load), edits and saves the draft, adds a field to the
// template in the builder and previews it, imports a file as a new
// agreement, and sends the draft to one child.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/staff/contract_edit_screen.h"
#include "screens/owner/staff/contracts_screen.h"
#include "screens/owner/staff/form_builder_screen.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/form_input.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Filters by object name, then by a dynamic property holding the record's id. isVisibleTo skips
// tiles hidden inside the window. The first match wins, and null means not there yet, so callers
// poll it. A tile without the property reads as id 0, so only positive ids are meaningful here.
QWidget *tileOf(QWidget *root, const char *property, qint64 id, const QString &name)
{
    for (QWidget *tile : root->findChildren<QWidget *>(name))
        if (tile->isVisibleTo(root->window()) && tile->property(property).toLongLong() == id)
            return tile;
    return nullptr;
}

} // namespace

// QObject has to stay the first base for moc. The flow is one long slot because later steps reuse
// what earlier ones made: the list, the editor and the draft's id. Results are checked both on the
// widgets and, through stored(), on the backend.
class TstContractsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *page() const
    {
        // Null while a page of another type is on top, so polling page<T>() doubles as waiting for
        // the navigation.
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        QTest::qWait(150);
        saveShot(window->root.get(), u"contracts_flow_"_s + name);
    }
    QJsonObject stored(qint64 id) const
    {
        // Asks the backend directly with the signed-in owner's token, so a check on the result
        // does not rest on what the app holds in memory. A reply without "contract" gives an empty
        // object, whose values read as empty strings or 0.
        return backend->send("GET", u"/owner/contracts/%1"_s.arg(id), {}, scope->auth()->token().value_or(QString()))
            .json()
            .value(u"contract"_s)
            .toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to be up before the router starts. On failure the macro returns here
        // with the backend's own error text.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerDraftsEditsBuildsImportsAndSends()
    {
        // The code has to be requested before it is verified, with the same phone and role in both
        // calls.
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->itemLabelled(u"📄 הסכמים"_s));
        home->drawer()->itemLabelled(u"📄 הסכמים"_s)->click();
        QTRY_VERIFY(page<ContractsScreen>());
        // A QPointer turns null if the page is destroyed. It is kept so that the way back can be
        // checked against this very object.
        QPointer<ContractsScreen> list = page<ContractsScreen>();
        QCOMPARE(list->appBar()->titleLabel()->text(), u"חוזים"_s);
        QTRY_VERIFY_WITH_TIMEOUT(tileOf(list, "templateId", 5001, u"ContractTemplateTile"_s), 10000);
        QTRY_VERIFY(tileOf(list, "contractId", 1, u"ContractCard"_s));
        shoot(u"1_list"_s);

        // A draft from the daycare's old template opens in the editor.
        tapNearStart(tileOf(list, "templateId", 5001, u"ContractTemplateTile"_s));
        // The page can be on top before its editor exists, so both are awaited; the && keeps
        // editor() from being called on a null page.
        QTRY_VERIFY_WITH_TIMEOUT(page<ContractEditScreen>() && page<ContractEditScreen>()->editor(), 10000);
        QPointer<ContractEditScreen> editor = page<ContractEditScreen>();
        QCOMPARE(editor->appBar()->titleLabel()->text(), u"עריכת טיוטה"_s);
        QCOMPARE(editor->statusLine()->text(), u"סטטוס: טיוטה"_s);
        QTextEdit *text = editor->editor()->textEdit();
        // Checked before the absence of "pwned", which an editor still empty would satisfy as
        // well.
        QVERIFY(text->toPlainText().contains(u"הסכם הורים"_s));
        QVERIFY(!text->toPlainText().contains(u"pwned"_s));
        // The refusal is awaited first. Only once the picture has been dealt with does an empty
        // requested() in the next check say that nothing was fetched.
        QTRY_VERIFY(editor->editor()->textEdit()->images().refused().contains(u"http://insecure.example/stamp.png"_s));
        QVERIFY(editor->editor()->textEdit()->images().requested().isEmpty());
        QCOMPARE(window->root->windowTitle().contains(u"pwned"_s), false);
        // This title is also the marker by which the saved draft is found among the owner's
        // contracts below.
        editor->titleInput()->setText(u"הסכם הורים — תשפ״ח"_s);
        // A separate cursor on the same document: it edits the text without moving the caret the
        // widget shows. End puts the addition after the last character.
        QTextCursor cursor(text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u" נוסף בעריכה."_s);
        shoot(u"2_editor"_s);
        // Drops earlier messages, so the "נשמר" awaited next comes from this save.
        bridge->clear();
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשמר"_s), 10000);
        // Looks the new title up in the provider once, without retrying, so the provider must
        // already hold it when the snack appears. No match gives 0, which the next check rejects.
        // The qint64(0) keeps both returns of the lambda at one type.
        const qint64 draftId = [&] {
            for (const Contract &c : scope->owner()->contracts())
                if (c.title == u"הסכם הורים — תשפ״ח"_s)
                    return c.id;
            return qint64(0);
        }();
        QVERIFY(draftId > 0);
        // The added words must have reached the backend. This goes before the script check, since
        // an empty reply would pass that one.
        QVERIFY(stored(draftId).value(u"filled_content"_s).toString().contains(u"נוסף בעריכה"_s));
        QVERIFY(!stored(draftId).value(u"filled_content"_s).toString().contains(u"<script"_s));
        // The preview is read straight after the switch, with no wait, so selecting the tab has to
        // fill it at once.
        editor->selectTab(1);
        QVERIFY(editor->preview()->toPlainText().contains(u"נוסף בעריכה"_s));
        shoot(u"3_editor_preview"_s);

        // The template's builder: a field added from the palette, previewed and saved.
        QVERIFY(editor->builderButton()->isVisible());
        editor->builderButton()->click();
        QTRY_VERIFY(page<FormBuilderScreen>());
        QPointer<FormBuilderScreen> builder = page<FormBuilderScreen>();
        // The schema must be in before a field is added, because the count of exactly 1 below is
        // taken over all the builder's fields.
        QTRY_VERIFY_WITH_TIMEOUT(builder->isSchemaLoaded(), 10000);
        QVERIFY(builder->legacyBanner()->isVisible());
        // A spy records only what is emitted after it is made, so it precedes the click. The
        // signal's first argument is the sheet itself, which is how the test gets hold of it.
        QSignalSpy opened(builder.data(), &FormBuilderScreen::sheetOpened);
        builder->addFieldButton()->click();
        QTRY_COMPARE(opened.size(), 1);
        QWidget *palette = opened.constFirst().at(0).value<QWidget *>();
        QWidget *autoEntry = nullptr;
        for (QWidget *entry : palette->findChildren<QWidget *>(u"PaletteEntry"_s))
            if (entry->property("fieldType").toString() == u"auto"_s)
                autoEntry = entry;
        QVERIFY(autoEntry);
        shoot(u"4_palette"_s);
        // Scrolled into view first: a press outside the sheet's panel closes it.
        for (QWidget *up = autoEntry->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                // Only the nearest enclosing scroll area is moved, then the climb stops.
                area->ensureWidgetVisible(autoEntry);
                break;
            }
        // Lets the scroll settle, since the tap is aimed at where the entry lies now.
        QTest::qWait(50);
        tapNearStart(autoEntry);
        QTRY_COMPARE(builder->fields().size(), 1);
        // With nothing typed, the first "auto" field gets the id f_auto_1 and the placeholder
        // CHILD_NAME, which the preview below renders as "(שם הילד/ה)".
        QCOMPARE(builder->fields().constFirst().value(u"id"_s).toString(), u"f_auto_1"_s);
        QCOMPARE(builder->fields().constFirst().value(u"auto_placeholder"_s).toString(), u"CHILD_NAME"_s);
        shoot(u"5_builder"_s);
        builder->selectTab(1);
        // The placeholder values arrive some time after the tab is chosen, so they are awaited
        // before the preview's text is read.
        QTRY_VERIFY_WITH_TIMEOUT(builder->placeholderValues().contains(u"DAYCARE_NAME"_s), 10000);
        QTRY_VERIFY(nuvela::test::shown<QLabel>(builder->previewPage(), u"FieldPreviewText"_s));
        QCOMPARE(nuvela::test::shown<QLabel>(builder->previewPage(), u"FieldPreviewText"_s)->text(), u"(שם הילד/ה)"_s);
        shoot(u"6_builder_preview"_s);
        bridge->clear();
        builder->saveAction()->click();
        // The message counts the saved fields: one was added, so it says 1. With that the template
        // no longer counts as legacy and the banner must go.
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשמר • 1 שדות"_s), 10000);
        QVERIFY(!builder->legacyBanner()->isVisible());

        // Back to the list, then a new agreement imported from a file.
        navigator->pop();
        // Compares pointers: the editor under the builder must be the same object, not a page made
        // anew.
        QTRY_COMPARE(page<ContractEditScreen>(), editor.data());
        navigator->pop();
        QTRY_COMPARE(page<ContractsScreen>(), list.data());
        // The directory is deleted with this object at the end of the slot, so the file outlasts
        // the import.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"תקנון.docx"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content holds no title, so the "תקנון" expected in the title field and the <h2>
        // heading can only come from the file's name without ".docx".
        file.write("PK\x03\x04 data only");
        file.close();
        FakeFilePicker picker;
        // The path the import receives in place of a person's choice. Nothing passes the picker to
        // the sheet, so it has to exist before the import button is clicked.
        picker.answer = path;
        QSignalSpy sheets(list.data(), &ContractsScreen::addSheetOpened);
        list->addButton()->click();
        QTRY_COMPARE(sheets.size(), 1);
        QPointer<AddContractSheet> sheet = sheets.constFirst().at(0).value<AddContractSheet *>();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->importButton()->isEnabled(), 10000);
        bridge->clear();
        sheet->importButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הקובץ יובא — ערוך את התבנית ולחץ שמור"_s), 10000);
        QCOMPARE(sheet->titleInput()->text(), u"תקנון"_s);
        QVERIFY(sheet->templateInput()->toPlainText().contains(u"<h2>תקנון</h2>"_s));
        shoot(u"7_import"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->saveButton()->isEnabled(), 10000);
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"החוזה נוסף"_s), 10000);
        // Turns true only when the sheet is destroyed; hiding it would not be enough.
        QTRY_VERIFY(!sheet);

        // The draft goes to one child, chosen in the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(tileOf(list, "contractId", draftId, u"ContractCard"_s), 10000);
        QSignalSpy dialogs(list.data(), &ContractsScreen::childDialogOpened);
        bridge->clear();
        tileOf(list, "contractId", draftId, u"ContractCard"_s)
            ->findChild<QPushButton *>(u"ContractSendButton"_s)
            ->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.size(), 1, 10000);
        QWidget *dialog = dialogs.constFirst().at(0).value<QWidget *>();
        QList<QPushButton *> choices = dialog->findChildren<QPushButton *>(u"ContractChildChoice"_s);
        QVERIFY(choices.size() > 1);
        // Read before the click, as the dialog and its buttons may be gone afterwards.
        const qint64 childId = choices.constFirst()->property("childId").toLongLong();
        shoot(u"8_child_dialog"_s);
        choices.constFirst()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשלח לחתימה"_s), 10000);
        // One read after the snack, so the status and the child are compared from the same reply.
        const QJsonObject sent = stored(draftId);
        QCOMPARE(sent.value(u"status"_s).toString(), u"sent"_s);
        QCOMPARE(sent.value(u"child_id"_s).toInteger(), childId);
        shoot(u"9_list_after"_s);
    }
};

// The .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
NUVELA_TEST_MAIN(TstContractsFlow)
#include "tst_contracts_flow.moc"
