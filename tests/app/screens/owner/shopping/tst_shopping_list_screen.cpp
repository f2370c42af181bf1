// The shopping list screen against the local backend: the owner loads the
// daycare's list grouped by category, edits and saves it (a snapshot, a
// reload) and a staff member finds the same lines; a failed load keeps
// saving off until a retry brings the list; a failed save keeps the edits;
// the quick-add lists, the selection and the bulk edits; favourites, a
// restore from the history; the exports and the camera's placeholder row.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/shopping/shopping_category_dialog.h"
#include "screens/owner/shopping/shopping_list_screen.h"
#include "services/platform/preferences.h"
#include "widgets/base/expansion_card.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_image_picker.h"
#include "support/recording_share_sink.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Types `text` as the input method would: the field's edit signals fire as
// for a person typing (QTest's key clicks take ASCII only).
void typeInto(QWidget *field, const QString &text)
{
    // The committed text goes in at the cursor, replacing a selection if there is one; it does not
    // first clear what the field holds.
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers synchronously, so the event may live on the stack, and the field's
    // signals have already run when this returns.
    QCoreApplication::sendEvent(field, &event);
}

} // namespace

// Each case opens the real screen through open(), drives it through its public methods and
// widgets, and waits on its loadEnded, saveEnded and actionEnded signals before it checks
// anything. The backend is started once for the whole run, while the window and the sign-in belong
// to a case. QObject has to stay the first base class, because moc requires it.
class TstShoppingListScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QPointer<ShoppingListScreen> m_screen;

    // Pushes a new screen and returns it once its first load has ended, whether that load
    // succeeded or failed. The window is created on the first call in a case; a later call reuses
    // it and ignores `size`.
    ShoppingListScreen *open(bool employeeMode, QSize size = QSize(500, 900))
    {
        if (!window)
            showWindow(nullptr, size);
        m_screen = new ShoppingListScreen(employeeMode, scope->owner(), auth());
        // The spy is attached before the push, so a load that ends during the push is counted too.
        QSignalSpy loaded(m_screen.data(), &ShoppingListScreen::loadEnded);
        nav()->push(m_screen, RouteSettings(u"ShoppingListScreen"_s));
        // QTRY_VERIFY leaves its function with a plain return, which does not compile where a
        // pointer must be returned. The lambda takes that return; after a time-out the failure is
        // recorded and the screen is still handed back.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000); }();
        return m_screen;
    }
    void signInOwner()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        // The owner provider is given its token by hand after the sign-in. This has to happen
        // before open(), which starts the first load through that provider.
        scope->owner()->setToken(*auth()->token());
    }
    void saveAndWait(ShoppingListScreen *screen)
    {
        // Waits for the end of the save and not for its success: saveEnded also comes after a
        // refused or failed save, so the caller checks the outcome itself.
        QSignalSpy saved(screen, &ShoppingListScreen::saveEnded);
        screen->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 10000);
    }
    template <typename Dialog>
    Dialog *dialog()
    {
        // The search is repeated in every round of the wait, since the dialog may appear only
        // after the event loop has run. The lambda is there for the same reason as in open().
        Dialog *found = nullptr;
        [&] { QTRY_VERIFY((found = shown<Dialog>(window->root.get()))); }();
        return found;
    }
    // The label field of row `index` in its group's card.
    QLineEdit *labelField(ShoppingListScreen *screen, int index)
    {
        // `lineIndex` is the row's place in lines(), not its place within the group, so an index
        // taken from lines().size() can be used here directly. Without a matching card the result
        // is null.
        for (QWidget *card : screen->findChildren<QWidget *>(u"ShoppingLineCard"_s))
            if (card->property("lineIndex").toInt() == index)
                return card->findChild<QLineEdit *>(u"ShoppingLineLabel"_s);
        return nullptr;
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the cases; a failure in init() skips just the
    // case that follows.
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void theOwnerSavesAndStaffFindsTheLines()
    {
        signInOwner();
        ShoppingListScreen *screen = open(false);
        QCOMPARE(screen->shownState(), u"list"_s);
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"רשימת קניות"_s);
        QVERIFY(screen->saveButton()->isEnabled());
        // Later numbers are relative to this count, so the case does not depend on the exact seed.
        // With 5 seeded lines the first new row has index 5, the request carries 6 items and the
        // last one has sort_order 6.
        const int seeded = int(screen->lines().size());
        QVERIFY(seeded >= 5);
        ExpansionCard *dry = screen->groupCard(u"dry_food"_s);
        QVERIFY(dry);
        QVERIFY(!dry->isExpanded());
        QCOMPARE(dry->titleLabel()->text(), u"מזון יבש (2)"_s);
        QCOMPARE(screen->effectiveDaycareId(), std::optional<qint64>(1));
        // Opened here so that the check after the save can show that the reload keeps an expanded
        // group expanded.
        dry->setExpanded(true);
        shot(u"shopping_1_grouped_500"_s);

        // A new row, typed in; an empty one that is not sent.
        screen->addRow();
        // The screen now holds seeded + 2 rows. The second one keeps its empty label, which is why
        // the request below has seeded + 1 items.
        screen->addRow();
        QLineEdit *label = labelField(screen, seeded);
        QVERIFY(label);
        typeInto(label, u"  קוסקוס "_s);
        // The row keeps the spaces exactly as typed; trimming happens when the list is sent, as
        // the label in the request shows.
        QCOMPARE(screen->lines().at(seeded).label, u"  קוסקוס "_s);
        // Selected so that the empty selection after the save proves something.
        screen->setRowSelected(0, true);
        screen->versionNameField()->setText(u"שבוע א"_s);
        saveAndWait(screen);
        QCOMPARE(lastSnack(), u"נשמר"_s);
        const QList<QJsonObject> puts = requestsTo(u"PUT"_s, u"/owner/shopping-list"_s);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().value(u"body"_s).toObject();
        // The version name is not part of the request. It goes into the local snapshot, where it
        // is stored as list_name.
        QCOMPARE(body.keys(), QStringList{u"items"_s});
        const QJsonArray items = body.value(u"items"_s).toArray();
        QCOMPARE(items.size(), seeded + 1);
        QCOMPARE(items.last()[u"label"_s].toString(), u"קוסקוס"_s);
        // sort_order counts from 1, so the last item's value equals the number of items.
        QCOMPARE(items.last()[u"sort_order"_s].toInt(), seeded + 1);
        // Saved: a snapshot, the list again, the selection gone, the name kept.
        QCOMPARE(screen->history().size(), 1);
        QCOMPARE(screen->history().first().value(u"list_name"_s).toString(), u"שבוע א"_s);
        QCOMPARE(screen->lines().size(), seeded + 1);
        QVERIFY(screen->selected().isEmpty());
        QCOMPARE(screen->versionNameField()->text(), u"שבוע א"_s);
        QVERIFY(screen->groupCard(u"dry_food"_s)->isExpanded());
        // The key ends in the daycare's id, 1 here. The history is therefore tied to the daycare
        // and not to the person signed in, which is what lets the staff screen below find it.
        QVERIFY(Preferences::instance().string(u"nuvela_shopping_list_history_1"_s).contains(u"קוסקוס"_s));
        screen->historyCard()->setExpanded(true);
        shot(u"shopping_2_history_500"_s);

        // Staff member דנה אברהם of the same daycare, on the shared client.
        nav()->popUntilFirst();
        // The owner's screen is popped before the account changes, so the staff screen is the one
        // pushed next on the first page.
        signIn(u"0503456789"_s, u"employee"_s);
        ShoppingListScreen *staff = open(true);
        QVERIFY(staff->employeeMode());
        QCOMPARE(staff->lines().size(), seeded + 1);
        QCOMPARE(staff->lines().last().label, u"קוסקוס"_s);
        QCOMPARE(staff->effectiveDaycareId(), std::optional<qint64>(1));
        // The device's history of the daycare is shared by its people.
        QCOMPARE(staff->history().size(), 1);
        // The employee mode reads through its own path, and opening the screen costs a single
        // request.
        QVERIFY(requestsTo(u"GET"_s, u"/employee/shopping-list"_s).size() == 1);
    }

    void aFailedLoadKeepsSavingOffUntilARetry()
    {
        signInOwner();
        // The fault has to be in place before open(), because pushing the screen starts the load.
        // Nothing removes it before the retry below succeeds, so it spoils the first GET alone.
        QVERIFY(backend->setFault({u"/owner/shopping-list"_s, u"GET"_s, 500}));
        ShoppingListScreen *screen = open(false);
        QCOMPARE(screen->shownState(), u"failed"_s);
        QVERIFY(!screen->listLoaded());
        QVERIFY(!screen->saveButton()->isEnabled());
        // Just the prefix is compared, since the rest of the text depends on the error that came
        // back.
        QVERIFY(shown<QLabel>(screen, u"ShoppingListFailedText"_s)->text().startsWith(u"שגיאה: "_s));
        // A save cannot start; without a daycare id the favourites do nothing.
        screen->addRow();
        QSignalSpy saved(screen, &ShoppingListScreen::saveEnded);
        screen->save();
        // A refused save still emits saveEnded, and does so before save() returns; that is why
        // there is no wait here.
        QCOMPARE(saved.size(), 1);
        QVERIFY(requestsTo(u"PUT"_s, u"/owner/shopping-list"_s).isEmpty());
        QVERIFY(!screen->effectiveDaycareId());
        // Messages left by the failed load would otherwise hide whether saveFavorites() shows one
        // of its own.
        bridge->clear();
        screen->saveFavorites();
        QVERIFY(bridge->snacks.isEmpty());

        // A new spy, created after the first load has ended, so the wait below is met by the retry
        // and not by the earlier failure.
        QSignalSpy loaded(screen, &ShoppingListScreen::loadEnded);
        shown<QPushButton>(screen, u"ShoppingListRetry"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
        QCOMPARE(screen->shownState(), u"list"_s);
        QVERIFY(screen->saveButton()->isEnabled());
        QVERIFY(screen->lines().size() >= 5);
    }

    void aFailedSaveKeepsTheEdits()
    {
        signIn(u"0503456789"_s, u"employee"_s);
        ShoppingListScreen *screen = open(true);
        const int before = int(screen->lines().size());
        screen->appendCleaningPreset();
        // The preset adds 16 rows behind those already there.
        QCOMPARE(screen->lines().size(), before + 16);
        // Set after the list has loaded and for PUT only, so the save is the request that fails.
        QVERIFY(backend->setFault({u"/employee/shopping-list"_s, u"PUT"_s, 500}));
        saveAndWait(screen);
        QCOMPARE(lastSnack(), u"שגיאה בשמירה"_s);
        QCOMPARE(screen->lines().size(), before + 16);
        // A snapshot belongs to a successful save; a failed one must not leave an entry in the
        // history.
        QVERIFY(screen->history().isEmpty());
        QVERIFY(screen->saveButton()->isEnabled());
    }

    void rowsSelectionAndBulkEdits()
    {
        signInOwner();
        ShoppingListScreen *screen = open(false);
        const int seeded = int(screen->lines().size());
        screen->appendHealthTemplate();
        screen->appendHealthTemplate();
        // The template has 17 rows and is appended without looking for duplicates, so two calls
        // add 34.
        QCOMPARE(screen->lines().size(), seeded + 34);
        // Every key of the healthy list is known to the daycare's labels.
        QCOMPARE(screen->lines().at(seeded).category, u"fruits"_s);

        for (int i : {1, 3, 4})
            screen->setRowSelected(i, true);
        screen->removeAt(2);
        // The selection holds row indices, so removing a row has to shift those behind it. With 1,
        // 3 and 4 selected, removing row 2 leaves 1 as it is, turns 3 into 2 and 4 into 3.
        QCOMPARE(screen->selected(), (QSet<int>{1, 2, 3}));
        QCOMPARE(shown<QPushButton>(screen, u"ShoppingListDeleteSelected"_s)->text(), u"מחק נבחרים (3)"_s);

        // A search, all shown selected, the search cleared: only those go.
        screen->clearRowSelection();
        // The spaces around the search word are ignored. The rows are narrowed with a wait, as the
        // filter need not be applied at once.
        screen->searchField()->setText(u"  תפוחים "_s);
        QTRY_COMPARE(screen->displayIndices().size(), 2);
        screen->selectAllVisible();
        // Clearing the search shows the other rows again but leaves the selection alone, so the
        // deletion must ask about 2 rows and not about the whole list.
        screen->searchField()->clear();
        const qsizetype count = screen->lines().size();
        screen->deleteSelectedLines();
        auto *confirm = dialog<ConfirmDialog>();
        QCOMPARE(confirm->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(), u"למחוק 2 פריטים מהרשימה?"_s);
        // This spy serves the rest of the case: the deletion brings it to 1 and the category
        // change to 2.
        QSignalSpy ended(screen, &ShoppingListScreen::actionEnded);
        confirm->confirmButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(screen->lines().size(), count - 2);
        QVERIFY(screen->selected().isEmpty());

        // The category of the selected rows.
        screen->setRowSelected(0, true);
        screen->setRowSelected(1, true);
        screen->setCategoryForSelected();
        auto *choose = dialog<ShoppingCategoryDialog>();
        // The choice is found by its category key, so the check does not depend on the text shown
        // for it.
        for (QPushButton *row : choose->findChildren<QPushButton *>(u"ShoppingCategoryChoice"_s))
            if (row->property("categoryKey").toString() == u"office"_s)
                row->click();
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(screen->lines().at(0).category, u"office"_s);
        QCOMPARE(screen->lines().at(1).category, u"office"_s);
        // Unlike a deletion, a category change keeps the rows selected.
        QCOMPARE(screen->selected().size(), 2);

        // The filter "custom" shows only that key; hiding every row leaves the note.
        screen->setCategoryFilter(u"custom"_s);
        for (int i : screen->displayIndices())
            QCOMPARE(screen->lines().at(i).category, u"custom"_s);
        // The search works on top of the category filter, which is still set.
        screen->searchField()->setText(u"nothing like it"_s);
        QTRY_VERIFY(shown<QLabel>(screen, u"ShoppingListNoMatch"_s));
    }

    void favouritesAndRestore()
    {
        signInOwner();
        ShoppingListScreen *screen = open(false);
        const int seeded = int(screen->lines().size());
        screen->saveFavorites();
        QCOMPARE(lastSnack(), u"נשמרו %1 פריטים כמועדפים"_s.arg(seeded));
        // Attached after saveFavorites(), so it counts the two loads and the restore that follow.
        QSignalSpy ended(screen, &ShoppingListScreen::actionEnded);
        for (int round = 1; round <= 2; ++round) {
            screen->loadFavorites();
            dialog<ConfirmDialog>()->confirmButton()->click();
            QTRY_COMPARE(ended.size(), round);
        }
        // Loading favourites appends them and does not merge: 5 seeded lines become 10 after the
        // first round and 15 after the second.
        QCOMPARE(screen->lines().size(), seeded * 3);
        QCOMPARE(lastSnack(), u"נטענו %1 פריטים מהמועדפים"_s.arg(seeded));

        // A hand-made snapshot with a numeric qty and no category. Restoring it must turn the
        // number 2 into the text "2", and the prompt must show saved_at exactly as stored.
        const QJsonObject snapshot{{u"saved_at"_s, u"2026-03-04T09:05:07.250"_s},
                                   {u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"ישן"_s}, {u"qty"_s, 2}}}}};
        screen->confirmRestore(snapshot);
        auto *confirm = dialog<ConfirmDialog>();
        QCOMPARE(confirm->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(),
                 u"לטעון את הרשימה כפי שנשמרה ב־2026-03-04T09:05:07.250?\nהשינויים שלא נשמרו יידרסו."_s);
        confirm->confirmButton()->click();
        QTRY_COMPARE(ended.size(), 3);
        // A restore replaces the rows, whereas favourites are added to them: seeded * 3 rows
        // shrink to the snapshot's single one.
        QCOMPARE(screen->lines().size(), 1);
        QCOMPARE(screen->lines().first().qty, u"2"_s);
        QCOMPARE(lastSnack(), u"הרשימה שוחזרה — לשמור כדי לעדכן בשרת"_s);
    }

    void exportsAndTheCamera()
    {
        // Neither fake is handed to the screen; constructing them is what puts them in the way of
        // sharing and picking. They have to exist before the first export and last until the end
        // of the case.
        RecordingShareSink shares;
        FakeImagePicker picker;
        signInOwner();
        ShoppingListScreen *screen = open(false);
        QSignalSpy ended(screen, &ShoppingListScreen::actionEnded);
        screen->shareExport(true);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().subject, u"רשימת קניות (CSV)"_s);
        // The CSV starts with the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding; without it Hebrew text may open garbled.
        QVERIFY(shares.bytes.first().startsWith("\xEF\xBB\xBF"));
        QVERIFY(QString::fromUtf8(shares.bytes.first()).contains(u"מזון יבש,אורז"_s));
        // The plain text export is reached through its menu entry, found by object name so that
        // the entry's wording does not matter.
        for (QAction *action : screen->menu()->actions())
            if (action->objectName() == u"share_txt"_s)
                action->trigger();
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(shares.payloads.at(1).subject, u"רשימת קניות"_s);
        QVERIFY(shares.payloads.at(1).text.startsWith(u"רשימת קניות — "_s));

        // A filter that hides every row: nothing to share, only headings to copy.
        screen->setCategoryFilter(u"protein"_s);
        screen->shareExport(false);
        // actionEnded also comes when there is nothing to share, so the wait works while the
        // number of payloads stays at 2.
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(shares.payloads.size(), 2);
        QCOMPARE(lastSnack(), u"אין פריטים לייצוא (או הסינון ריק)"_s);
        screen->copyExport(false);
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        // The two rulers normally enclose the rows. With no rows they stand next to each other at
        // 1 and 2, between the first line and the last.
        QCOMPARE(copied.size(), 4);
        QCOMPARE(copied.at(1), u"---"_s);
        QCOMPARE(copied.at(2), u"---"_s);
        QCOMPARE(lastSnack(), u"הועתק טקסט"_s);
        screen->setCategoryFilter(std::nullopt);

        // The camera: cancelled, then a photo (a placeholder row), then a failure.
        const qsizetype rows = screen->lines().size();
        // The picker has no answer yet, which counts as a cancelled photo: the action ends and the
        // rows stay as they were.
        screen->importFromCamera();
        QTRY_COMPARE(ended.size(), 4);
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().source, ImageSource::camera);
        QCOMPARE(picker.requests.first().limits.maxWidth, std::optional<int>(1600));
        QCOMPARE(picker.requests.first().limits.quality, std::optional<int>(85));
        QCOMPARE(screen->lines().size(), rows);
        // The path does not exist, so the placeholder row must not depend on the photo being
        // readable.
        picker.answer = PickedImage{u"/nonexistent/photo.jpg"_s, false};
        screen->importFromCamera();
        QTRY_COMPARE(ended.size(), 5);
        QCOMPARE(screen->lines().size(), rows + 1);
        QCOMPARE(screen->lines().last().label, u"פריט מצולם — ממתין לעיבוד AI"_s);
        QCOMPARE(screen->lines().last().category, u"custom"_s);
        // The order matters: first the message that work is under way, then the one that the photo
        // was received.
        QCOMPARE(bridge->snacks.mid(bridge->snacks.size() - 2),
                 (QStringList{u"מעבד..."_s, u"הצילום התקבל — עיבוד AI יתווסף בעתיד"_s}));
        // The answer from the previous step is still set, so the failure has to win over it, and
        // no further row may appear.
        picker.failure = u"אין מצלמה"_s;
        screen->importFromCamera();
        QTRY_COMPARE(ended.size(), 6);
        QCOMPARE(lastSnack(), u"שגיאה בצילום: אין מצלמה"_s);
        QCOMPARE(screen->lines().size(), rows + 1);
    }

    void wideWindowAndMenu()
    {
        signInOwner();
        // The wide size takes effect because this is the first open() of the case and no window
        // exists yet.
        ShoppingListScreen *screen = open(false, QSize(1400, 900));
        screen->groupCard(u"dairy"_s)->setExpanded(true);
        shot(u"shopping_3_grouped_1400"_s);
        QStringList entries;
        for (QAction *action : screen->menu()->actions())
            if (!action->isSeparator())
                entries.append(action->text());
        QCOMPARE(entries,
                 (QStringList{u"📋 העתק כטקסט"_s, u"📤 שתף ב-WhatsApp"_s, u"📧 שלח במייל"_s, u"📊 ייצוא CSV"_s,
                              u"⭐ שמור כמועדפים"_s, u"⭐ טען מועדפים"_s, u"📷 ייבוא מצילום"_s}));
        // The menu is popped up just when screenshots are wanted. popup() returns at once, unlike
        // exec(), so the short wait gives the menu time to be painted before it is captured.
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR")) {
            screen->menu()->popup(screen->mapToGlobal(QPoint(40, 50)));
            QTest::qWait(150);
            saveShot(screen->menu(), u"shopping_4_menu"_s);
            screen->menu()->hide();
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it,
// below.
NUVELA_TEST_MAIN(TstShoppingListScreen)
#include "tst_shopping_list_screen.moc"
