// The owner's tablet management and child QR screens over a scripted
// backend: the tablet cards and their state, what a new or edited tablet
// sends, the code dialog that holds the reload until "סיימתי", the cancel
// question; the child's code (level L, 240 by 240, a 10-pixel margin), its
// placeholder and error texts, a reply for a child no longer chosen, and
// the share.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/security/qr_generate_screen.h"
#include "screens/owner/security/tablet_management_screen.h"
#include "services/platform/qr_code_reader.h"
#include "widgets/attendance/qr_code_view.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The rights expected with every new tablet, whatever its type. An edit does not send them.
QJsonObject permissions()
{
    return QJsonObject{
        {u"can_mark_children"_s, true}, {u"can_mark_employees"_s, true}, {u"can_access_settings"_s, false}};
}

// The records differ in how they write their state: the number 1 and true count as active, the
// number 0 and the text "1" do not. They also cover a class id given as text, a missing name, a
// type without a label of its own and an empty type.
QJsonArray tabletRecords()
{
    return QJsonArray{
        QJsonObject{{u"id"_s, 1},
                    {u"is_active"_s, 1},
                    {u"device_key"_s, u"AAAABBBBCCCC"_s},
                    {u"device_name"_s, u"טאבלט כיתת החצבים"_s},
                    {u"tablet_type"_s, u"class"_s},
                    {u"class_id"_s, u"4"_s},
                    {u"class_name"_s, u"כיתת הכלניות"_s},
                    {u"last_seen"_s, u"2026-12-15 08:00:00"_s}},
        QJsonObject{
            {u"id"_s, 2}, {u"is_active"_s, true}, {u"device_key"_s, u"DDDDEEEEFFFF"_s}, {u"tablet_type"_s, u"kiosk"_s}},
        QJsonObject{{u"id"_s, 3}, {u"is_active"_s, 0}, {u"device_key"_s, u"GGGG"_s}, {u"tablet_type"_s, u"manager"_s}},
        QJsonObject{{u"id"_s, 4}, {u"is_active"_s, u"1"_s}, {u"device_key"_s, u"HHHH"_s}, {u"tablet_type"_s, u""_s}},
    };
}

// One body answers every list request: classes, children and tablets each sit under their own key,
// so a loader finds its list whichever path it asked for.
QJsonObject ownerReplies()
{
    return QJsonObject{
        {u"success"_s, true},
        {u"classes"_s,
         QJsonArray{QJsonObject{{u"id"_s, 3}, {u"name"_s, u"כיתת החצבים"_s}},
                    QJsonObject{{u"id"_s, 4}, {u"name"_s, u"כיתת הכלניות"_s}}}},
        {u"children"_s,
         QJsonArray{QJsonObject{{u"id"_s, 5}, {u"first_name"_s, u"נועה"_s}, {u"last_name"_s, u"ביטון"_s}},
                    QJsonObject{{u"id"_s, 6}, {u"first_name"_s, u"איתי"_s}, {u"last_name"_s, u"לוי"_s}}}},
        {u"tablets"_s, tabletRecords()},
    };
}

// Picks the requests with this verb and exact path, in order of arrival, so that other traffic
// does not disturb the counts.
QList<RecordedRequest> to(const RecordingServer &server, const QByteArray &verb, const QString &path)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : server.requests())
        if (r.verb == verb && r.apiPath() == path)
            out.append(r);
    return out;
}

// Searches only the page on top, so a widget of the screen beneath is not found while a dialog
// covers it. Null means no page or no such widget yet, which lets tests poll it to wait for a
// dialog.
template <typename T = QWidget>
T *inTop(Navigator *navigator, const QString &name)
{
    QWidget *top = navigator->currentPage();
    return top ? top->findChild<T *>(name) : nullptr;
}

// The length of the first dark run of pixels on row `y`, from the left.
int darkRun(const QImage &image, int y)
{
    // Skips the light pixels on the left. On a row without dark ones x stops at the width and the
    // result is 0.
    int x = 0;
    while (x < image.width() && qGray(image.pixel(x, y)) > 128)
        ++x;
    int run = 0;
    while (x + run < image.width() && qGray(image.pixel(x + run, y)) < 128)
        ++run;
    return run;
}

} // namespace

// Holds the server fixture, the snack recorder and the provider scope, all made anew for each
// test. The scope is built late, in startOwner, because it needs to find the stored session and
// the first scripted reply already in place.
class TstOwnerTabletScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<AppScope> scope;

    // Brings the providers up with two classes and two children loaded. With signedIn false no
    // session is stored, yet the owner provider still gets its token and lists, so a screen can be
    // filled while nobody is signed in.
    void startOwner(bool signedIn = true)
    {
        if (signedIn) {
            fx->storeSession(u"owner"_s, u"own-token"_s, u"own-refresh"_s, u"1"_s, u"גן נובלה הדגמה"_s);
            // Queued before the scope exists, so the first request it makes finds an answer.
            fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        }
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // Signing in runs asynchronously; the lists are set up and loaded only after it has
        // settled.
        QTRY_VERIFY(!scope->auth()->isLoading());
        // From here on every request without a scripted reply gets the lists, so a screen can
        // reload without the test queueing anything.
        fx->server.setDefaultReply(CannedReply::json(200, ownerReplies()));
        scope->owner()->setToken(u"own-token"_s);
        QVERIFY(runTask(scope->owner()->loadClasses(false, false)).ok());
        QVERIFY(runTask(scope->owner()->loadChildren(std::nullopt, false)).ok());
        QCOMPARE(scope->owner()->classes().size(), 2);
        // Start-up traffic is dropped, so a test counts only the requests of its own screen.
        fx->server.clearRequests();
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        // Widgets released with deleteLater are destroyed here, while the providers they may use
        // still exist. Only then do the scope, the recorder and last the server fixture go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        bridge.reset();
        fx.reset();
    }

    void tabletCards()
    {
        startOwner();
        auto *screen = new TabletManagementScreen;
        NavigatorWindow window(screen, QSize(420, 1100));
        // The list loads asynchronously, so the spy is connected before the event loop runs and
        // cannot miss the signal.
        QSignalSpy loaded(screen, &TabletManagementScreen::loadEnded);
        QVERIFY(loaded.wait(10000));
        struct Row {
            qint64 id;
            QString status;
            QString name;
            QString type; // empty: no type label
            bool buttons;
        };
        // What the four records become: a missing name falls back to the general word for a
        // tablet, the type without a label is shown as it came, and an empty type has no label at
        // all. A cancelled tablet keeps its card but loses its buttons.
        const QList<Row> rows{{1, u"פעיל"_s, u"טאבלט כיתת החצבים"_s, u"📂 כיתה"_s, true},
                              {2, u"פעיל"_s, u"טאבלט"_s, u"kiosk"_s, true},
                              {3, u"מבוטל"_s, u"טאבלט"_s, u"🏠 מנהל"_s, false},
                              {4, u"מבוטל"_s, u"טאבלט"_s, QString(), false}};
        for (const Row &row : rows) {
            QWidget *card = screen->card(row.id);
            QVERIFY2(card, qPrintable(QString::number(row.id)));
            QCOMPARE(card->findChild<QLabel *>(u"TabletStatus"_s)->text(), row.status);
            QCOMPARE(card->findChild<QLabel *>(u"TabletName"_s)->text(), row.name);
            auto *type = card->findChild<QLabel *>(u"TabletType"_s);
            // A card without a type label counts as an empty text, which is how the rows above
            // describe it.
            QCOMPARE(type ? type->text() : QString(), row.type);
            // Tests whether the buttons exist and not whether they are visible: a cancelled
            // tablet's card is built without them.
            QCOMPARE(card->findChild<QPushButton *>(u"TabletEdit"_s) != nullptr, row.buttons);
            QCOMPARE(card->findChild<QPushButton *>(u"TabletCancel"_s) != nullptr, row.buttons);
            QCOMPARE(card->findChild<QPushButton *>(u"TabletCopyCode"_s) != nullptr, row.buttons);
        }
        QCOMPARE(screen->card(1)->findChild<QLabel *>(u"TabletClass"_s)->text(), u"כיתה: כיתת הכלניות"_s);
        QCOMPARE(screen->card(1)->findChild<QLabel *>(u"TabletLastSeen"_s)->text(),
                 u"נראה לאחרונה: 2026-12-15 08:00:00"_s);
        saveShot(window.root.get(), u"tablet_management_list"_s);
    }

    void createSends_data()
    {
        QTest::addColumn<QStringList>("types"); // chosen in this order
        QTest::addColumn<int>("classIndex"); // picked while the type is "class"; -1 none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("body");
        // Index 1 is the second class of the scripted list, whose id is 4. The spaces around the
        // name are removed before sending.
        QTest::newRow("class tablet") << QStringList{u"class"_s} << 1 << u"  טאבלט הכלניות "_s
                                      << QJsonObject{{u"device_name"_s, u"טאבלט הכלניות"_s},
                                                     {u"class_id"_s, 4},
                                                     {u"tablet_type"_s, u"class"_s},
                                                     {u"permissions"_s, permissions()}};
        // A class is picked and then the type changes, so the body must not carry the class id any
        // more. A name of spaces only is trimmed to nothing and its key is left out, not sent
        // empty.
        QTest::newRow("class left for all classes, blank name")
            << QStringList{u"class"_s, u"all_classes"_s} << 0 << u"   "_s
            << QJsonObject{{u"tablet_type"_s, u"all_classes"_s}, {u"permissions"_s, permissions()}};
        QTest::newRow("manager") << QStringList{u"manager"_s} << -1 << QString()
                                 << QJsonObject{{u"tablet_type"_s, u"manager"_s}, {u"permissions"_s, permissions()}};
    }
    void createSends()
    {
        QFETCH(QStringList, types);
        QFETCH(int, classIndex);
        QFETCH(QString, name);
        QFETCH(QJsonObject, body);
        startOwner();
        auto *screen = new TabletManagementScreen;
        NavigatorWindow window(screen, QSize(420, 900));
        QSignalSpy loaded(screen, &TabletManagementScreen::loadEnded);
        QVERIFY(loaded.wait(10000));
        screen->createButton()->click();
        QTRY_VERIFY(inTop(window.navigator, u"TabletTypeField"_s));
        auto *type = inTop<QComboBox>(window.navigator, u"TabletTypeField"_s);
        QCOMPARE(type->currentData().toString(), u"all_classes"_s);
        for (const QString &value : types) {
            // The type is looked up by its stored value, so the test does not depend on the label
            // or the order of the entries.
            type->setCurrentIndex(type->findData(value));
            // The class can be picked only while the type is "class", so it is chosen inside the
            // loop, before a later type hides the field.
            if (value == u"class" && classIndex >= 0) {
                auto *cls = inTop<QComboBox>(window.navigator, u"TabletClassField"_s);
                QVERIFY(cls->isVisibleTo(window.navigator->currentPage()));
                cls->setCurrentIndex(classIndex);
            }
        }
        // The note has to be visible exactly when the last chosen type is the manager's.
        QCOMPARE(inTop(window.navigator, u"TabletManagerNote"_s)->isVisibleTo(window.navigator->currentPage()),
                 types.last() == u"manager");
        inTop<QLineEdit>(window.navigator, u"TabletNameField"_s)->setText(name);
        saveShot(window.root.get(), u"tablet_create_dialog_"_s + types.last());
        // The list has already loaded from the default reply, so this one is left for the
        // creation.
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"device_key"_s, u"NEWC0DE12345"_s}}));
        inTop<QPushButton>(window.navigator, u"TabletDialogConfirm"_s)->click();
        QTRY_VERIFY(inTop(window.navigator, u"TabletCodeText"_s));
        const QList<RecordedRequest> posts = to(fx->server, "POST", u"/owner/tablets"_s);
        QCOMPARE(posts.size(), 1);
        // The whole object is compared, so a key too many fails the test just as a missing one
        // does.
        QCOMPARE(posts.first().json.toObject(), body);
        QCOMPARE(inTop<QLabel>(window.navigator, u"TabletCodeText"_s)->text(), u"NEWC0DE12345"_s);
        saveShot(window.root.get(), u"tablet_code_dialog"_s);
        // The list waits for "סיימתי".
        const int lists = int(to(fx->server, "GET", u"/owner/tablets"_s).size());
        // Gives a reload that comes too early the time to reach the server; the count must still
        // be the one taken before.
        QTest::qWait(200);
        QCOMPARE(to(fx->server, "GET", u"/owner/tablets"_s).size(), lists);
        inTop<QPushButton>(window.navigator, u"TabletCodeDone"_s)->click();
        QVERIFY(loaded.wait(10000));
        // Closing the code dialog reloads the list exactly once.
        QCOMPARE(to(fx->server, "GET", u"/owner/tablets"_s).size(), lists + 1);
    }

    // The edit starts from the record (a class id given as text included)
    // and a cancel names a tablet without a name by its code.
    void editAndCancel()
    {
        startOwner();
        auto *screen = new TabletManagementScreen;
        NavigatorWindow window(screen, QSize(420, 900));
        QSignalSpy loaded(screen, &TabletManagementScreen::loadEnded);
        QVERIFY(loaded.wait(10000));
        screen->card(1)->findChild<QPushButton *>(u"TabletEdit"_s)->click();
        QTRY_VERIFY(inTop(window.navigator, u"TabletClassField"_s));
        // The record gives the class id as the text "4", and the field must still select the class
        // whose id is the number 4.
        QCOMPARE(inTop<QComboBox>(window.navigator, u"TabletClassField"_s)->currentData().toLongLong(), 4);
        inTop<QLineEdit>(window.navigator, u"TabletNameField"_s)->clear();
        inTop<QPushButton>(window.navigator, u"TabletDialogConfirm"_s)->click();
        QVERIFY(loaded.wait(10000));
        const QList<RecordedRequest> puts = to(fx->server, "PUT", u"/owner/tablets/1"_s);
        QCOMPARE(puts.size(), 1);
        // An emptied name is left out, and so are the permissions, which only a new tablet sends.
        // The class id goes out as a number although it came as text.
        QCOMPARE(puts.first().json.toObject(), (QJsonObject{{u"tablet_type"_s, u"class"_s}, {u"class_id"_s, 4}}));
        QCOMPARE(bridge->snacks.last(), u"הטאבלט עודכן"_s);

        // This record has no name, so the question has to quote its device key.
        screen->card(2)->findChild<QPushButton *>(u"TabletCancel"_s)->click();
        // Depth 2 means the question now lies over the screen, so the labels read below belong to
        // it.
        QTRY_VERIFY(window.navigator->depth() == 2);
        QStringList texts;
        for (QLabel *label : window.navigator->currentPage()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(u"לבטל את הקוד של \"DDDDEEEEFFFF\"? המכשיר יתנתק."_s), qPrintable(texts.join(u'|')));
        saveShot(window.root.get(), u"tablet_cancel_dialog"_s);
        // The button is found by its text. The search returns a list of its own, so a click that
        // closes the dialog does not change the loop's range.
        for (QPushButton *b : window.navigator->currentPage()->findChildren<QPushButton *>())
            if (b->text() == u"בטל קוד")
                b->click();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(to(fx->server, "DELETE", u"/owner/tablets/2"_s).size(), 1);
        QCOMPARE(bridge->snacks.last(), u"הטאבלט בוטל"_s);
    }

    // Level L gives a text of 16 bytes the smallest symbol (21 modules);
    // the symbol fills 240 by 240 inside a white margin of 10 pixels and
    // reads back as the text.
    void qrSymbol()
    {
        // Sixteen bytes is just under the 17 that the smallest symbol holds at level L.
        const QString text = u"0123456789abcdef"_s;
        const std::optional<QImage> image = QrCodeView::render(text);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(240, 240));
        for (int i = 0; i < 240; ++i) {
            // These are the outermost and innermost lines of the margin on each side: 0 and 9 at
            // the start, 230 and 239 at the end, since 240 less 10 is 230.
            for (int edge : {0, 9, 230, 239}) {
                QCOMPARE(qGray(image->pixel(i, edge)), 255);
                QCOMPARE(qGray(image->pixel(edge, i)), 255);
            }
        }
        // The first pixel inside the margin is the corner of a finder pattern and therefore black.
        QCOMPARE(qGray(image->pixel(10, 10)), 0);
        // The finder pattern is 7 of 21 modules of 220/21 pixels.
        const int run = darkRun(*image, 12);
        // A module is 220/21, about 10.48 pixels, so row 12 lies in the top module row, where the
        // finder pattern is solid. Seven modules make about 73.3 pixels; 72 to 75 leaves room for
        // rounding at the edges.
        QVERIFY2(run >= 72 && run <= 75, qPrintable(QString::number(run)));
        CameraFrame frame;
        // The pixel layout has to match the rgb32 format declared for the frame below, so the
        // picture is converted first.
        const QImage rgb = image->convertToFormat(QImage::Format_RGB32);
        frame.width = rgb.width();
        frame.height = rgb.height();
        // The reader steps from row to row by this length; at 240 pixels of four bytes it is 960.
        frame.bytesPerLine = int(rgb.bytesPerLine());
        frame.format = CameraFrame::Format::rgb32;
        frame.pixels = QByteArray(reinterpret_cast<const char *>(rgb.constBits()), rgb.sizeInBytes());
        QCOMPARE(readQrCode(frame), std::optional<QString>(text));
        QVERIFY(!QrCodeView::render(QString()));
        // The largest symbol at level L holds 2953 bytes, so 3000 characters cannot be encoded and
        // there is no picture, just as for an empty text.
        QVERIFY(!QrCodeView::render(QString(3000, u'x')));
    }

    void childCode_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message"); // empty: the code is shown
        // The code is itself JSON text, and the screen has to show and share it character by
        // character, not take it apart.
        QTest::newRow("code") << QJsonObject{{u"success"_s, true},
                                             {u"qr_data"_s, u"{\"v\":1,\"d\":1,\"c\":5,\"s\":\"ab\"}"_s},
                                             {u"child_name"_s, u"נועה ביטון"_s}}
                              << QString();
        // A success without a code is not an error: the screen shows the same request to choose a
        // child as at the start.
        QTest::newRow("success without a code") << QJsonObject{{u"success"_s, true}} << u"בחר ילד כדי ליצור קוד QR"_s;
        // Only the JSON value true counts as success. The text "true" leads to the error message
        // even though a code came with it.
        QTest::newRow("not a success") << QJsonObject{{u"success"_s, u"true"_s}, {u"qr_data"_s, u"x"_s}}
                                       << u"שגיאה ביצירת QR"_s;
    }
    void childCode()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, message);
        startOwner();
        RecordingShareSink shares;
        auto *screen = new QrGenerateScreen;
        NavigatorWindow window(screen, QSize(420, 860));
        // The picker is filled from the children startOwner loaded, so the screen needs no request
        // of its own before a choice.
        QCOMPARE(screen->picker()->count(), 2);
        QCOMPARE(screen->picker()->itemText(0), u"נועה ביטון"_s);
        QCOMPARE(screen->messageText(), u"בחר ילד כדי ליצור קוד QR"_s);
        fx->server.enqueue(CannedReply::json(200, reply));
        QSignalSpy ended(screen, &QrGenerateScreen::requestEnded);
        screen->selectChild(5);
        QVERIFY(ended.wait(10000));
        QCOMPARE(to(fx->server, "GET", u"/owner/children/5/qr"_s).size(), 1);
        QCOMPARE(screen->messageText(), message);
        // Only the row with a code goes on; the others have nothing to show or share.
        if (!message.isEmpty())
            return;
        QVERIFY(screen->code()->isEncoded());
        QCOMPARE(screen->code()->text(), reply.value(u"qr_data"_s).toString());
        saveShot(window.root.get(), u"qr_generate_code"_s);
        screen->shareButton()->click();
        QTRY_COMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().subject, u"QR נוכחות — נועה ביטון"_s);
        // The shared bytes are UTF-8 text made of a heading with the child's name, a line of
        // instructions and the unchanged code at the end.
        QCOMPARE(QString::fromUtf8(shares.bytes.first()),
                 u"קוד QR לנוכחות — נועה ביטון\nנא להדפיס ולצרף לתיק הילד.\nקוד: "_s
                     + reply.value(u"qr_data"_s).toString());
    }

    // Two quick choices: the slow reply for the first child is dropped.
    void replyForAnotherChildIsDropped()
    {
        startOwner();
        auto *screen = new QrGenerateScreen;
        NavigatorWindow window(screen);
        // Replies go out in the order the requests arrive, so the first child gets this slow one
        // and the second child the quick one.
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"qr_data"_s, u"first"_s}}).delayed(600));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"qr_data"_s, u"second"_s}}));
        screen->selectChild(5);
        // The second choice waits until the first request has arrived; otherwise the delayed reply
        // could go to the wrong child.
        QTRY_COMPARE(fx->server.count(), 1);
        screen->selectChild(6);
        QTRY_COMPARE(screen->qrText(), std::optional<QString>(u"second"_s));
        // 900 ms is longer than the 600 ms delay, so the late reply has had its chance to
        // overwrite the newer code by the time of the check.
        QTest::qWait(900);
        QCOMPARE(screen->qrText(), std::optional<QString>(u"second"_s));
        QCOMPARE(screen->selectedChildId(), std::optional<qint64>(6));
    }

    void noTokenSaysSo()
    {
        // The children are loaded but there is no session, so choosing one works and the message
        // shows that the request itself needs a signed-in user.
        startOwner(false);
        auto *screen = new QrGenerateScreen;
        NavigatorWindow window(screen);
        screen->selectChild(5);
        QTRY_COMPARE(screen->messageText(), u"לא מחובר"_s);
    }
};

// The moc output follows at the very end, because the class with Q_OBJECT is declared in this
// source file and its full definition must come first.
NUVELA_TEST_MAIN(TstOwnerTabletScreens)
#include "tst_owner_tablet_screens.moc"
