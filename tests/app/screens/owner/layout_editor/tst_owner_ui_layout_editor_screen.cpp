// The home layout editor against a scripted server: a layout that asks for a
// long press opens read-only until one, "No" opens ready; the cards'
// operations with their refusals and highlights; a save sends the drawer
// renumbered with the shelf hidden, the strip and the tiles, reloads and
// closes, while a refused save keeps every edit and shows why in red; a
// reset asks first.

#include "providers/owner_provider.h"
#include "screens/owner/layout_editor/owner_ui_layout_editor_screen.h"
#include "widgets/frame/confirm_dialog.h"

#include "theme/theme.h"

#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Builds a visible module node whose id comes from the module, so "finance" gives "node_finance",
// the id the cases look for in flash keys and saved documents. Without a label the key `label_he`
// is absent, and the card falls back to the catalog's name.
QJsonObject drawerNode(const QString &module, int order, const QString &label = {})
{
    // The explicit QString turns the concatenation into a plain string, which matters where
    // QStringBuilder makes `+` yield another type that QJsonValue cannot take.
    QJsonObject node{{u"id"_s, QString(u"node_"_s + module)},
                     {u"node_type"_s, u"module"_s},
                     {u"module_id"_s, module},
                     {u"order"_s, order},
                     {u"visible"_s, true}};
    if (!label.isEmpty())
        node.insert(u"label_he"_s, label);
    return node;
}

// Undefined stands for "leave the key out", which differs from sending false or null. The reply's
// surfaces hold just the drawer, so the five tabs and four tiles that the cases meet do not come
// from it.
QJsonObject layoutReply(const QJsonArray &drawer, const QJsonValue &longPress = QJsonValue::Undefined,
                        const QJsonValue &version = QJsonValue::Undefined)
{
    QJsonObject effective{{u"surfaces"_s, QJsonObject{{u"owner_drawer"_s, QJsonObject{{u"nodes"_s, drawer}}}}}};
    if (!longPress.isUndefined())
        effective.insert(u"meta"_s,
                         QJsonObject{{u"interaction"_s, QJsonObject{{u"edit_requires_long_press"_s, longPress}}}});
    if (!version.isUndefined())
        effective.insert(u"layout_version"_s, version);
    // Names children and employees only. The finance and gallery nodes of kDrawer bring their own
    // labels.
    const QJsonObject catalog{
        {u"modules"_s,
         QJsonObject{{u"children"_s, QJsonObject{{u"label_he"_s, u"ילדים"_s}, {u"icon"_s, u"child"_s}}},
                     {u"employees"_s, QJsonObject{{u"label_he"_s, u"עובדים"_s}}}}}};
    return {{u"success"_s, true}, {u"effective"_s, effective}, {u"catalog"_s, catalog}};
}

// The orders 10, 20, 25, 30 are uneven on purpose of the check: a save renumbers them in steps of
// ten. The divider has neither a module nor a `visible` key, yet is saved as visible.
const QJsonArray kDrawer{
    drawerNode(u"children"_s, 10),
    drawerNode(u"finance"_s, 20, u"💰 תזרים"_s),
    QJsonObject{{u"id"_s, u"divider_1"_s}, {u"node_type"_s, u"divider"_s}, {u"order"_s, 25}},
    drawerNode(u"gallery"_s, 30, u"📸 גלריה"_s),
};

} // namespace

// Owner, server and navigator live for the whole run; init() clears the records and cleanup()
// closes the pages between cases. Replies are scripted, so a case enqueues them in the order its
// requests will go out, before triggering them.
class TstOwnerUiLayoutEditorScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    // Gives the holder the layout of `reply`, then opens the editor.
    OwnerUiLayoutEditorScreen *open(const QJsonObject &reply)
    {
        // The reply must be queued before the load that takes it. The load's own request is then
        // cleared, so that cases count just what the editor sends. The spy is connected before the
        // push, and nullptr comes back when `ready` does not arrive within ten seconds, which
        // callers check.
        server->enqueue(CannedReply::json(200, reply));
        QCoro::waitFor(owner->loadOwnerUiLayout());
        server->clearRequests();
        auto *screen = new OwnerUiLayoutEditorScreen(owner.get());
        QSignalSpy ready(screen, &OwnerUiLayoutEditorScreen::ready);
        nav->push(screen, {u"OwnerUiLayoutEditorScreen"_s});
        return ready.wait(10000) ? screen : nullptr;
    }
    // An edit rebuilds the cards, so pointers from an earlier call may be dead: fetch the list
    // again after an operation.
    QList<QWidget *> drawerCards(OwnerUiLayoutEditorScreen *screen) const
    {
        // The cards of an earlier build are deleted first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen->findChildren<QWidget *>(u"LayoutEditorDrawerCard"_s);
    }
    // Runs the event loop briefly so that the rebuild after an edit takes place, yet short enough
    // that the highlight is still set when it is checked.
    void settle() { QTest::qWait(30); }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init() { clearRecords(); }
    void cleanup() { closePages(); }

    // The value counts as "no long press" for false and for the word "No" (another case uses
    // "no"). The text "yes", the number 1 and a missing key leave the editor locked. An Undefined
    // value makes layoutReply() omit `meta` altogether.
    void longPressUnlocks_data()
    {
        QTest::addColumn<QJsonValue>("longPress");
        QTest::addColumn<bool>("openEditable");
        QTest::newRow("No") << QJsonValue(u"No"_s) << true;
        QTest::newRow("false") << QJsonValue(false) << true;
        QTest::newRow("yes") << QJsonValue(u"yes"_s) << false;
        QTest::newRow("1") << QJsonValue(1) << false;
        QTest::newRow("no meta") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void longPressUnlocks()
    {
        QFETCH(QJsonValue, longPress);
        QFETCH(bool, openEditable);
        OwnerUiLayoutEditorScreen *screen = open(layoutReply(kDrawer, longPress));
        QVERIFY(screen);
        QCOMPARE(screen->isEditable(), openEditable);
        auto *save = screen->findChild<QPushButton *>(u"LayoutEditorSave"_s);
        QCOMPARE(save->isEnabled(), openEditable);
        auto *help = screen->findChild<QLabel *>(u"LayoutEditorHelp"_s);
        if (openEditable) {
            QVERIFY(!screen->findChild<QWidget *>(u"LayoutEditorLockBanner"_s));
            return;
        }
        QCOMPARE(help->text(), u"מצב צפייה בלבד — לחץ ארוך כדי לערוך."_s);
        saveShot(nav.get(), u"layout_editor_locked_500"_s);
        // Locked: the card buttons do nothing that the user can press.
        QVERIFY(!drawerCards(screen).first()->findChild<QToolButton *>(u"LayoutEditorToShelf"_s)->isEnabled());
        // A short press is no long press.
        // The page is built anew once unlocked: the heading may be gone by the release.
        QPointer<QWidget> heading = screen->findChild<QLabel *>(u"LayoutEditorDrawerHeading"_s);
        // The press lasts 100 ms, and after the release the full long press time passes. A timer
        // that kept running after the release would have unlocked the editor by the check.
        QTest::mousePress(heading, Qt::LeftButton);
        QTest::qWait(100);
        QTest::mouseRelease(heading, Qt::LeftButton);
        QTest::qWait(OwnerUiLayoutEditorScreen::kLongPressMs);
        QVERIFY(!screen->isUnlocked());
        // The button stays down while the condition is polled, so the unlock comes during the
        // press and not on its release.
        QTest::mousePress(heading, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isUnlocked(), 3000);
        if (heading)
            QTest::mouseRelease(heading, Qt::LeftButton);
        // The button is looked up again because unlocking rebuilds the page; the `save` pointer
        // from above may no longer be valid.
        QTRY_VERIFY(screen->findChild<QPushButton *>(u"LayoutEditorSave"_s)->isEnabled());
        QVERIFY(!screen->findChild<QWidget *>(u"LayoutEditorLockBanner"_s));
    }

    void operationsRefusalsAndHighlights()
    {
        OwnerUiLayoutEditorScreen *screen = open(layoutReply(kDrawer, u"no"_s));
        QVERIFY(screen);
        // An editor that opens ready pulses at first and stops by itself.
        QVERIFY(screen->isPulsing());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isPulsing(), 3000);
        QList<QWidget *> cards = drawerCards(screen);
        QCOMPARE(cards.size(), 4);
        // A node's own label is shown as it is. The children node has none, so its text comes from
        // the catalog.
        QCOMPARE(cards.at(1)->findChild<QLabel *>(u"LayoutEditorCardLabel"_s)->text(), u"💰 תזרים"_s);
        QCOMPARE(cards.at(0)->findChild<QLabel *>(u"LayoutEditorCardLabel"_s)->text(), u"ילדים"_s);
        QCOMPARE(cards.at(2)->findChild<QLabel *>(u"LayoutEditorCardLabel"_s)->text(), u"— — —"_s);
        // A divider goes nowhere but to the shelf.
        QVERIFY(!cards.at(2)->findChild<QToolButton *>(u"LayoutEditorToGrid"_s));

        cards.at(1)->findChild<QToolButton *>(u"LayoutEditorDown"_s)->click();
        settle();
        // The key joins the list, the new index and the node's id. Finance moves from index 1 to
        // 2, past the divider, giving "A:2:node_finance"; the shelf uses "S", as in
        // "S:0:node_gallery".
        QCOMPARE(screen->flashKey(), std::optional<QString>(u"A:2:node_finance"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->flashKey(), 3000);
        drawerCards(screen).at(3)->findChild<QToolButton *>(u"LayoutEditorToShelf"_s)->click();
        settle();
        QCOMPARE(screen->lists().shelf.size(), 1);
        QCOMPARE(screen->flashKey(), std::optional<QString>(u"S:0:node_gallery"_s));
        QCOMPARE(screen->findChild<QLabel *>(u"LayoutEditorShelfHeading"_s)->text(), u"מחסנית — מוסתרים מהמגירה (1)"_s);

        // The tile list is full: a fifth tile is refused.
        drawerCards(screen).at(0)->findChild<QToolButton *>(u"LayoutEditorToGrid"_s)->click();
        // The refusal is read from the last snack.
        QCOMPARE(bridge->snacks.last(), u"הדשבורד מוגבל ל-4 אריחים — הסר אריח קודם"_s);
        // Tabs go to the drawer until two are left.
        for (int i = 0; i < 3; ++i)
            screen->bottomNavToDrawer(0);
        settle();
        // Taking index 0 three times removes the first three of five tabs, as the rest move up
        // after each removal. The fourth attempt would leave one tab and is refused.
        QCOMPARE(screen->lists().strip, (QStringList{u"attendance_detail"_s, u"reports"_s}));
        screen->bottomNavToDrawer(0);
        QCOMPARE(bridge->snacks.last(), u"חייבים לפחות 2 טאבים תחתונים"_s);
        // The strip led with the drawer's "children"; the third tab out was "employees".
        QCOMPARE(screen->lists().drawer.last().value(u"id"_s).toString(), u"node_employees"_s);
        saveShot(nav.get(), u"layout_editor_edited_500"_s);
    }

    void theOnlyCardStays()
    {
        OwnerUiLayoutEditorScreen *screen = open(layoutReply({drawerNode(u"children"_s, 10)}, false));
        QVERIFY(screen);
        drawerCards(screen).first()->findChild<QToolButton *>(u"LayoutEditorToShelf"_s)->click();
        // The whole list is compared, so the refusal is the one snack shown; init() emptied the
        // records beforehand.
        QCOMPARE(bridge->snacks, QStringList{u"לא ניתן להרוקן את המגירה לגמרי — הושאר פריט אחד לפחות"_s});
        QCOMPARE(screen->lists().drawer.size(), 1);
    }

    void saveSendsAndCloses()
    {
        OwnerUiLayoutEditorScreen *screen = open(layoutReply(kDrawer, false, 5));
        QVERIFY(screen);
        // With children on the shelf the drawer is finance, divider, gallery. Dragging index 2 to
        // 0 makes it gallery, finance, divider.
        screen->toShelf(0);
        settle();
        screen->dragDrawer(2, 0);
        settle();
        // The server's answer differs from the edits, with gallery alone in the drawer, so the
        // last check can tell that the holder took over the reloaded layout. It is queued twice:
        // once for the PUT and once for the GET that follows.
        const QJsonObject saved = layoutReply({drawerNode(u"gallery"_s, 10)}, false);
        server->enqueue(CannedReply::json(200, saved));
        server->enqueue(CannedReply::json(200, saved));
        // The page may be deleted as it closes, so the later check goes through a guarded pointer.
        QPointer<OwnerUiLayoutEditorScreen> watched(screen);
        QSignalSpy ended(screen, &OwnerUiLayoutEditorScreen::saveEnded);
        screen->findChild<QPushButton *>(u"LayoutEditorSave"_s)->click();
        QVERIFY(ended.wait(10000));
        const QList<RecordedRequest> puts = requestsTo("PUT", u"/owner/ui-layout"_s);
        QCOMPARE(puts.size(), 1);
        const QJsonObject doc = puts.first().json.toObject();
        QCOMPARE(doc.value(u"layout_version"_s).toInt(), 5);
        // The long press setting is sent back as it came, like the layout version above, so that
        // saving an order does not change it.
        QCOMPARE(
            doc.value(u"meta"_s).toObject().value(u"interaction"_s).toObject().value(u"edit_requires_long_press"_s),
            QJsonValue(false));
        const QJsonArray nodes =
            doc.value(u"surfaces"_s).toObject().value(u"owner_drawer"_s).toObject().value(u"nodes"_s).toArray();
        QStringList order;
        // Packs a node into one string such as "node_gallery:10:on", so that a single comparison
        // covers order, numbering and visibility.
        for (const QJsonValue &n : nodes)
            order.append(n.toObject().value(u"id"_s).toString() + u':'
                         + QString::number(n.toObject().value(u"order"_s).toInt()) + u':'
                         + (n.toObject().value(u"visible"_s).toBool() ? u"on"_s : u"off"_s));
        // The drawer's three nodes get 10, 20 and 30, and the shelf follows at 40, hidden. A
        // shelved card is thus still part of the saved document.
        QCOMPARE(order,
                 (QStringList{u"node_gallery:10:on"_s, u"node_finance:20:on"_s, u"divider_1:30:on"_s,
                              u"node_children:40:off"_s}));
        QCOMPARE(nodes.at(0).toObject().value(u"label_he"_s).toString(), u"📸 גלריה"_s);
        QCOMPARE(requestsTo("GET", u"/owner/ui-layout"_s).size(), 1);
        QCOMPARE(bridge->snacks.last(), u"הסדר נשמר"_s);
        QTRY_VERIFY(!watched || nav->currentPage() != watched);
        QCOMPARE(owner->ownerUiLayoutEffective()->value(u"surfaces"_s).toObject(),
                 saved.value(u"effective"_s).toObject().value(u"surfaces"_s).toObject());
    }

    void refusedSaveKeepsTheEdits()
    {
        OwnerUiLayoutEditorScreen *screen = open(layoutReply(kDrawer, false));
        QVERIFY(screen);
        screen->toShelf(3);
        settle();
        // The refusal arrives with status 200, so `success` in the body decides and not the
        // status. No reply is queued for a reload, as none is expected.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}, {u"message"_s, u"הפריסה נדחתה"_s}}));
        QSignalSpy ended(screen, &OwnerUiLayoutEditorScreen::saveEnded);
        screen->findChild<QPushButton *>(u"LayoutEditorSave"_s)->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(nav->currentPage(), screen);
        QCOMPARE(screen->errorText(), std::optional<QString>(u"הפריסה נדחתה"_s));
        auto *error = screen->findChild<QLabel *>(u"LayoutEditorError"_s);
        QVERIFY(error);
        QCOMPARE(error->text(), u"הפריסה נדחתה"_s);
        // In the theme's red.
        QVERIFY(error->styleSheet().contains(QColor::fromRgba(*AppTheme::color(u"destructive")).name(),
                                             Qt::CaseInsensitive));
        QCOMPARE(screen->lists().shelf.size(), 1);
        QCOMPARE(requestsTo("GET", u"/owner/ui-layout"_s).size(), 0);
        // The reason appears on the page itself, and no snack repeats it.
        QVERIFY(bridge->snacks.isEmpty());
    }

    void resetAsksFirst()
    {
        OwnerUiLayoutEditorScreen *screen = open(layoutReply(kDrawer, false));
        QVERIFY(screen);
        QPointer<OwnerUiLayoutEditorScreen> watched(screen);
        QSignalSpy ended(screen, &OwnerUiLayoutEditorScreen::resetEnded);
        screen->findChild<QPushButton *>(u"LayoutEditorReset"_s)->click();
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<ConfirmDialog *>(nav->currentPage())));
        dialog->cancelButton()->click();
        // resetEnded is emitted for a cancelled reset as well, which gives the test a moment to
        // check that no request went out.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(server->count(), 0);
        // One reply is enough: it carries the layout after the reset, and the reset is still the
        // last request once the page has closed, so no separate reload follows.
        server->enqueue(CannedReply::json(200, layoutReply({drawerNode(u"children"_s, 10)}, false)));
        screen->findChild<QPushButton *>(u"LayoutEditorReset"_s)->click();
        QTRY_VERIFY((dialog = qobject_cast<ConfirmDialog *>(nav->currentPage())));
        dialog->confirmButton()->click();
        // The page counts as closed when it is deleted or merely no longer current, since deletion
        // can come later than the navigation.
        QTRY_VERIFY_WITH_TIMEOUT(!watched || nav->currentPage() != watched, 10000);
        QCOMPARE(server->last().apiPath(), u"/owner/ui-layout/reset"_s);
        QCOMPARE(server->last().json.toObject(), (QJsonObject{{u"scope"_s, u"owner"_s}}));
        QCOMPARE(bridge->snacks.last(), u"בוצע איפוס"_s);
    }
};

// The macro supplies the program's entry point for this class, so the file builds into a test
// program of its own.
NUVELA_TEST_MAIN(TstOwnerUiLayoutEditorScreen)
#include "tst_owner_ui_layout_editor_screen.moc"
