// The owner's layout editor, the notification templates and the insights,
// the whole root against the local backend: the demo owner unlocks the
// editor with a long press, hides and moves drawer entries, saves and sees
// the drawer follow, resets to the seed's order; opens the insights and
// changes the period; the owner of "גן נובלה צפון" opens "🔔 ניהול התראות"
// from the fixed drawer, edits a template and sends a test. With
// NUVELA_SCREENSHOT_DIR set it saves a picture of each page.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/insights/insights_screen.h"
#include "screens/owner/layout_editor/owner_ui_layout_editor_screen.h"
#include "screens/owner/notifications/edit_template_dialog.h"
#include "screens/owner/notifications/owner_notification_templates_screen.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Both tests run in one program against one backend, started once in initTestCase and stopped in
// cleanupTestCase. Each test signs in as its own owner, and cleanup signs out after it, so the
// next one begins at the login view. The helpers get pages from the navigator and wait for them
// with QTRY macros, while the checks compare three sources: the widgets, the provider's layout and
// the recorded snacks. The layout test depends on its own order: it takes the stored order before
// saving, compares the saved order with it, and uses it once more after the reset.
class TstLayoutTemplatesInsightsFlow : public QObject, AppProgram {
    Q_OBJECT

    void backHome()
    {
        // Pops down to the root page, which stays. Pages given to deleteLater would otherwise live
        // until the event loop got to them, so their deletion is forced here.
        while (navigator()->depth() > 1)
            navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename Page>
    Page *waitForPage()
    {
        Page *page = nullptr;
        // A failing QTRY macro does a plain return, which would not compile in a function that
        // returns a pointer. Inside the lambda it leaves only the lambda: the failure is recorded,
        // page stays null, and the caller has to check it. The cast is repeated at each poll, so
        // page ends as the result of the last try.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<Page *>(navigator()->currentPage())), 10000); }();
        return page;
    }
    // Both widths of the window, for a look at the page.
    void shots(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        app->resize(1400, 900);
        QTest::qWait(200);
        saveShot(app.get(), name + u"_1400"_s);
        app->resize(500, 900);
        QTest::qWait(200);
        saveShot(app.get(), name + u"_500"_s);
        // Leaves the window wide again, as startProgram made it, so the steps after a picture run
        // at the same width with or without pictures.
        app->resize(1400, 900);
        QTest::qWait(100);
    }
    QStringList drawerNodeIds(OwnerProvider *owner, bool shown)
    {
        // Ids come in the order of the stored nodes, which the order checks rely on. Only an
        // explicit false hides a node; a node without the key counts as shown. With nodes a, b
        // (visible false) and c, shown gives a, c and hidden gives b. The layout is dereferenced
        // unchecked, so it must have loaded before the call.
        QStringList out;
        const QJsonArray nodes = owner->ownerUiLayoutEffective()
                                     ->value(u"surfaces"_s)
                                     .toObject()
                                     .value(u"owner_drawer"_s)
                                     .toObject()
                                     .value(u"nodes"_s)
                                     .toArray();
        for (const QJsonValue &n : nodes)
            if ((n.toObject().value(u"visible"_s) != QJsonValue(false)) == shown)
                out.append(n.toObject().value(u"id"_s).toString());
        return out;
    }
    int drawerIndexOf(OwnerUiLayoutEditorScreen *editor, const QString &id)
    {
        // Looks in the editor's working list, not in the provider's saved layout. An index holds
        // only until the next edit, so it is asked for again after each one; -1 means the entry is
        // not in the drawer list.
        for (int i = 0; i < editor->lists().drawer.size(); ++i)
            if (editor->lists().drawer.at(i).value(u"id"_s).toString() == id)
                return i;
        return -1;
    }
    // Held until editing opens; the page is built anew then, so the pressed
    // heading may be gone by the release.
    void longPress(OwnerUiLayoutEditorScreen *editor)
    {
        // The QPointer turns null when the rebuilt page deletes the heading, which is what makes
        // the check before the release work.
        QPointer<QWidget> heading = editor->findChild<QLabel *>(u"LayoutEditorDrawerHeading"_s);
        QTest::mousePress(heading, Qt::LeftButton);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(editor->isEditable(), 3000); }();
        if (heading)
            QTest::mouseRelease(heading, Qt::LeftButton);
        QTest::qWait(50);
        // Removes widgets still waiting for deletion, so that later lookups by object name do not
        // meet those of the replaced page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    OwnerUiLayoutEditorScreen *openEditor(OwnerHomeScreen *home)
    {
        home->openDrawer();
        QTest::qWait(300);
        auto *button = home->drawer()->findChild<QPushButton *>(u"OwnerDrawerLayoutEditor"_s);
        // Records the failure from inside the lambda, as in waitForPage; the plain check after it
        // then leaves with null.
        [&] { QVERIFY(button); }();
        if (!button)
            return nullptr;
        button->click();
        OwnerUiLayoutEditorScreen *editor = waitForPage<OwnerUiLayoutEditorScreen>();
        // On a timeout the failure is recorded but the editor is still returned, so a non-null
        // result alone does not prove that loading ended.
        if (editor)
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 10000); }();
        return editor;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(1400, 900)));
    }
    void cleanupTestCase() { stopProgram(); }
    void cleanup()
    {
        // Runs after failed tests too, and a test that failed at its sign-in has nobody to sign
        // out. Pushed pages are popped before the logout, while their session still exists.
        if (auth()->isAuthenticated()) {
            backHome();
            runTask(auth()->logout());
            QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
        }
    }

    void theOwnerArrangesTheDrawerAndReadsInsights()
    {
        QPointer<OwnerHomeScreen> home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        OwnerProvider *owner = app->scope()->owner();
        // The layout has to be there before drawerNodeIds is called, since that dereferences it.
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading() && owner->ownerUiLayoutEffective(), 15000);
        QVERIFY(home->drawer()->itemLabelled(u"👶 ילדים"_s));

        OwnerUiLayoutEditorScreen *editor = openEditor(home);
        QVERIFY(editor);
        // The seed's layout asks for a long press before editing.
        QVERIFY(!editor->isEditable());
        shots(u"layout_editor_locked"_s);
        longPress(editor);

        // Hide the children entry, move the gallery up one.
        const int children = drawerIndexOf(editor, u"node_children"_s);
        QVERIFY(children >= 0);
        editor->toShelf(children);
        QTest::qWait(50);
        // Looked up only after the shelf step, because taking out an entry shifts those below it:
        // with the children at 2 and the gallery at 5, the gallery is now at 4.
        const int gallery = drawerIndexOf(editor, u"node_gallery"_s);
        editor->moveUp(gallery);
        QTest::qWait(50);
        shots(u"layout_editor_edited"_s);
        // Read from the provider after the edits but before the save, so it still holds the stored
        // order. It is the reference for the save below and for the reset later.
        const QStringList before = drawerNodeIds(owner, true);
        // Saving closes the editor and destroys it; the QPointer turning null is the sign the test
        // waits for.
        QPointer<OwnerUiLayoutEditorScreen> watched(editor);
        editor->findChild<QPushButton *>(u"LayoutEditorSave"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 10000);
        QTRY_VERIFY(snacksShown.contains(u"הסדר נשמר"_s));
        QVERIFY(drawerNodeIds(owner, false).contains(u"node_children"_s));
        // The gallery changed places with the entry above it (the chat, under
        // the messages); every other shown entry kept its place.
        const QStringList after = drawerNodeIds(owner, true);
        const qsizetype galleryWas = before.indexOf(u"node_gallery"_s);
        // Also fails for -1, a missing gallery, and for 0, where there would be no entry above to
        // change places with.
        QVERIFY(galleryWas > 0);
        QCOMPARE(before.at(galleryWas - 1), u"node_chat"_s);
        QStringList moved = before;
        // The swap comes before the removal because galleryWas is an index into the full list. For
        // children, chat, gallery it is 2: the swap gives children, gallery, chat, and the removal
        // leaves gallery, chat.
        moved.swapItemsAt(galleryWas - 1, galleryWas);
        moved.removeAll(u"node_children"_s);
        QCOMPARE(after, moved);
        // The drawer follows at once.
        QTRY_VERIFY_WITH_TIMEOUT(!home->drawer()->itemLabelled(u"👶 ילדים"_s), 5000);
        home->openDrawer();
        QTest::qWait(300);
        shots(u"layout_drawer_after_save"_s);
        backHome();

        // Reset: the seed's order is back.
        editor = openEditor(home);
        QVERIFY(editor);
        longPress(editor);
        // The second editor is a new object, so the pointer is set again; it had turned null when
        // the first one closed.
        watched = editor;
        editor->findChild<QPushButton *>(u"LayoutEditorReset"_s)->click();
        // The question is a page on the navigator, so it is awaited like any other page. The
        // editor goes away only after the confirmation.
        ConfirmDialog *question = waitForPage<ConfirmDialog>();
        QVERIFY(question);
        question->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 10000);
        QTRY_VERIFY(snacksShown.contains(u"בוצע איפוס"_s));
        // Equality with the list taken before the save covers both edits at once: the children
        // entry is shown again and the gallery is back below the chat.
        QCOMPARE(drawerNodeIds(owner, true), before);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"👶 ילדים"_s), 5000);
        backHome();

        // The insights, from the drawer's entry, for another period.
        home->openDrawer();
        QTest::qWait(300);
        OwnerDrawerItem *insightsRow = home->drawer()->itemLabelled(u"📈 תובנות וגרפים"_s);
        QVERIFY(insightsRow);
        insightsRow->click();
        InsightsScreen *insights = waitForPage<InsightsScreen>();
        QVERIFY(insights);
        QTRY_VERIFY_WITH_TIMEOUT(!insights->isLoading() && !insights->data().isEmpty(), 10000);
        QCOMPARE(insights->findChild<QLabel *>(u"InsightsPeriodLine"_s)->text(), u"תקופה: חודש אחרון"_s);
        shots(u"insights_month"_s);
        // Index 2 is the third entry of the menu, the year, as the period in the loaded data
        // confirms below.
        insights->periodMenu()->actions().at(2)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!insights->isLoading(), 10000);
        // Checks the period in the data itself, since the end of loading alone does not tell which
        // period was answered.
        QCOMPARE(insights->data().value(u"period"_s).toString(), u"year"_s);
        // A label of the month's view still waiting for deletion could be found first by its name
        // and would show the old period.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(insights->findChild<QLabel *>(u"InsightsPeriodLine"_s)->text(), u"תקופה: שנה אחרונה"_s);
        shots(u"insights_year"_s);
    }

    void theNorthOwnerEditsATemplate()
    {
        QPointer<OwnerHomeScreen> home = signIn<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        OwnerProvider *owner = app->scope()->owner();
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading() && owner->dashboard(), 15000);
        // This owner's drawer must be showing its fixed list before a row is looked up, or the
        // lookup could come too early.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->showsFixedList(), 15000);
        OwnerDrawerItem *row = home->drawer()->itemLabelled(u"🔔 ניהול התראות"_s);
        QVERIFY(row);
        row->click();
        OwnerNotificationTemplatesScreen *screen = waitForPage<OwnerNotificationTemplatesScreen>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QCOMPARE(screen->templates().size(), 4);
        shots(u"templates"_s);

        QWidget *late = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cards share one object name, so the wanted one is told apart by its templateKey
        // property.
        for (QWidget *card : screen->findChildren<QWidget *>(u"NotificationTemplateCard"_s))
            if (card->property("templateKey").toString() == u"attendance/late_arrival"_s)
                late = card;
        QVERIFY(late);
        late->findChild<QPushButton *>(u"NotificationTemplateEdit"_s)->click();
        EditTemplateDialog *dialog = waitForPage<EditTemplateDialog>();
        QVERIFY(dialog);
        // Sends the placeholder to the body. The text set next ends in a space, and the time is
        // expected right after it.
        dialog->setInsertionTarget(u"body"_s);
        dialog->bodyField()->setPlainText(u"שלום, {child_name} עוד לא הגיע/ה לגן. נשמח לעדכון "_s);
        dialog->insertPlaceholder(u"time"_s);
        shots(u"templates_dialog"_s);
        // Created before the click so that it is already listening when the operation ends. Each
        // wait needs a new emission, which lets the same spy serve the test message further down.
        QSignalSpy ended(screen, &OwnerNotificationTemplatesScreen::operationEnded);
        dialog->saveButton()->click();
        QVERIFY(ended.wait(10000));
        QTRY_VERIFY(snacksShown.contains(u"הנוסח נשמר"_s));
        const NotificationTemplate saved = screen->templates().first();
        QCOMPARE(saved.key, u"attendance/late_arrival"_s);
        // The preview fills the placeholders with sample values: {child_name} became נועה and the
        // inserted time became 08:45.
        QCOMPARE(saved.previewBody, u"שלום, נועה עוד לא הגיע/ה לגן. נשמח לעדכון 08:45"_s);
        QVERIFY(saved.isCustomized());

        // The cards are looked up afresh after the save, once those waiting for deletion are gone,
        // as the card found earlier may have been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *card : screen->findChildren<QWidget *>(u"NotificationTemplateCard"_s))
            if (card->property("templateKey").toString() == u"attendance/late_arrival"_s)
                late = card;
        late->findChild<QPushButton *>(u"NotificationTemplateTestSend"_s)->click();
        QVERIFY(ended.wait(10000));
        QTRY_VERIFY(snacksShown.contains(u"נשלחה הודעת בדיקה לאפליקציה שלך"_s));
        shots(u"templates_after_test"_s);
    }
};

NUVELA_TEST_MAIN(TstLayoutTemplatesInsightsFlow)
#include "tst_layout_templates_insights_flow.moc"
