// The notification templates screen against a scripted server: the cards
// as the reply has them (a template that is off shows its top row only, no
// channel is an app notification, her own wording is tagged), switching
// one on, the editing dialog (variables at the caret or at the end, the
// default wording, both texts saved under a key that holds "/"), the
// restore question, the test send's messages and the empty list.

#include "providers/auth_provider.h"
#include "screens/owner/notifications/edit_template_dialog.h"
#include "screens/owner/notifications/owner_notification_templates_screen.h"
#include "theme/theme.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A reply entry without a channel, whose title equals its default and whose body is empty, so
// nothing in it counts as her own wording. Its key holds a slash, which the path checks rely on.
// editingTheWording copies it and puts a body in to build the saved reply.
QJsonObject lateArrival()
{
    return {{u"key"_s, u"attendance/late_arrival"_s},
            {u"label"_s, u"איחור בהגעה"_s},
            {u"description"_s, u"נשלחת להורים כשהילד/ה לא הגיע/ה."_s},
            {u"editable"_s, QJsonArray{u"title"_s, u"body"_s}},
            {u"placeholders"_s, QJsonObject{{u"child_name"_s, u"שם הילד/ה"_s}, {u"time"_s, u"שעת ההגעה"_s}}},
            {u"enabled"_s, true},
            {u"title"_s, u"{child_name} עדיין לא הגיע/ה"_s},
            {u"body"_s, QString()},
            {u"default_title"_s, u"{child_name} עדיין לא הגיע/ה"_s},
            {u"default_body"_s, u"שלום, {child_name} עדיין לא הגיע/ה."_s},
            {u"preview_title"_s, u"נועה עדיין לא הגיע/ה"_s},
            {u"preview_body"_s, u"שלום, נועה עדיין לא הגיע/ה."_s}};
}

// Here "enabled" is the number 1, not the boolean true, and the screen has to read that as off.
// There are no title, body or preview fields. switchingOnAndFailing turns this entry into the
// server's answer by setting a real true and adding a preview body.
QJsonObject payment()
{
    return {{u"key"_s, u"payment_reminder"_s},
            {u"label"_s, u"תזכורת תשלום"_s},
            {u"channel"_s, u"email"_s},
            {u"editable"_s, QJsonArray{u"body"_s}},
            {u"enabled"_s, 1},
            {u"default_title"_s, u"תזכורת"_s},
            {u"default_body"_s, u"נא לשלם."_s}};
}

// An empty title next to a body that differs from its default: one text of her own is enough for
// the tag and the restore button.
QJsonObject checkedIn()
{
    return {{u"key"_s, u"child_checked_in"_s},
            {u"label"_s, u"הגעה לגן"_s},
            {u"channel"_s, u"push"_s},
            {u"editable"_s, QJsonArray{u"title"_s, u"body"_s}},
            {u"enabled"_s, true},
            {u"title"_s, QString()},
            {u"body"_s, u"חיבוק גדול!"_s},
            {u"default_title"_s, u"הגיע/ה"_s},
            {u"default_body"_s, u"נקלט/ה."_s},
            {u"preview_title"_s, u"הגיע/ה"_s},
            {u"preview_body"_s, u"חיבוק גדול!"_s}};
}

// The order matters: payment() has to stay at index 1, because switchingOnAndFailing reads
// templates().at(1).
QJsonObject listReply()
{
    return {{u"templates"_s, QJsonArray{lateArrival(), payment(), checkedIn()}}};
}

} // namespace

class TstOwnerNotificationTemplatesScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;

    // Queues the list reply before the screen exists, so the load finds it, and attaches the spy
    // before the push. Gives null when loadEnded does not come within ten seconds, which is why
    // each test verifies the result first.
    OwnerNotificationTemplatesScreen *open(const QJsonObject &reply, QSize size = QSize(500, 900))
    {
        nav->resize(size);
        fx->server.enqueue(CannedReply::json(200, reply));
        auto *screen = new OwnerNotificationTemplatesScreen(auth.get());
        QSignalSpy loaded(screen, &OwnerNotificationTemplatesScreen::loadEnded);
        nav->push(screen, {u"OwnerNotificationTemplatesScreen"_s});
        return loaded.wait(10000) ? screen : nullptr;
    }
    // The card shown now: the cards of an earlier build are deleted first.
    QWidget *cardOf(OwnerNotificationTemplatesScreen *screen, const QString &key)
    {
        // A widget dropped with deleteLater stays a child of the screen, with the same
        // templateKey, until this event is delivered; the loop could otherwise return the old
        // card. A card pointer taken before a rebuild must not be used after this call, so the
        // tests look the card up again after each operation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *card : screen->findChildren<QWidget *>(u"NotificationTemplateCard"_s))
            if (card->property("templateKey").toString() == key)
                return card;
        return nullptr;
    }
    // Finds a named part of a card and passes a null card on as null. A missing part is also null,
    // so the tests use it both to read a part and to show that one is absent.
    template <typename T>
    T *in(QWidget *card, const QString &name)
    {
        return card ? card->findChild<T *>(name) : nullptr;
    }
    // Only for operations that end without another page in between, since it blocks until
    // operationEnded. The server's reply has to be queued before the call. A failing QVERIFY here
    // records the failure but leaves only this helper, so the calling test goes on to its next
    // line.
    void runOperation(OwnerNotificationTemplatesScreen *screen, const std::function<void()> &start)
    {
        QSignalSpy ended(screen, &OwnerNotificationTemplatesScreen::operationEnded);
        start();
        QVERIFY(ended.wait(10000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Builds a fresh server, session, bridge and navigator for each test. The session is stored
    // before restoreWithProbe, which has to find it, and the window must be exposed because
    // editingTheWording depends on real keyboard focus.
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        fx->storeSession(u"owner"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        // Drops whatever restoring the session sent, so last() and count() speak only of the
        // screen's own requests.
        fx->server.clearRequests();
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        // A plain page at the bottom of the navigator, so the screen under test is pushed on top
        // of something, not as the first page.
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 900);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        // The navigator goes first, and its deferred deletions are carried out at once, because
        // the screens hold the raw auth pointer. Auth goes before the fixture it was restored
        // from.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        auth.reset();
        fx.reset();
    }

    void cardsAsTheReplyHasThem()
    {
        OwnerNotificationTemplatesScreen *screen = open(listReply());
        QVERIFY(screen);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/notifications/templates"_s);
        QCOMPARE(screen->templates().size(), 3);
        QWidget *late = cardOf(screen, u"attendance/late_arrival"_s);
        QWidget *pay = cardOf(screen, u"payment_reminder"_s);
        QWidget *came = cardOf(screen, u"child_checked_in"_s);
        // The cards themselves are verified before the absence checks below: in() returns null for
        // a null card too, so !in(...) would also hold if the card were not there.
        QVERIFY(late && pay && came);
        // No channel: an app notification; her title equal to the default and no body: not her own.
        QCOMPARE(in<QLabel>(late, u"NotificationTemplateChannel"_s)->text(), u"התראת אפליקציה"_s);
        QVERIFY(!in<QLabel>(late, u"NotificationTemplateCustomized"_s));
        QVERIFY(!in<QPushButton>(late, u"NotificationTemplateRestore"_s));
        QCOMPARE(in<QLabel>(late, u"NotificationTemplatePreviewTitle"_s)->text(), u"נועה עדיין לא הגיע/ה"_s);
        // `enabled` 1 is off: the top row only.
        QVERIFY(!in<QCheckBox>(pay, u"NotificationTemplateSwitch"_s)->isChecked());
        QVERIFY(!in<QWidget>(pay, u"NotificationTemplatePreview"_s));
        QVERIFY(!in<QPushButton>(pay, u"NotificationTemplateEdit"_s));
        // The icon belongs to the top row, so it is there although the template is off; the
        // channel "email" gives the "mail" icon.
        QCOMPARE(in<QLabel>(pay, u"NotificationTemplateIcon"_s)->property("iconName").toString(), u"mail"_s);
        // A body of her own with an empty title is hers.
        QVERIFY(in<QLabel>(came, u"NotificationTemplateCustomized"_s));
        QVERIFY(in<QPushButton>(came, u"NotificationTemplateRestore"_s));
        saveShot(nav.get(), u"templates_500"_s);
        nav->resize(1400, 900);
        saveShot(nav.get(), u"templates_1400"_s);
    }

    void switchingOnAndFailing()
    {
        OwnerNotificationTemplatesScreen *screen = open(listReply());
        QVERIFY(screen);
        // The server answers with the whole template. The card is drawn again from that answer, so
        // the preview body added here is the text expected on the card afterwards.
        QJsonObject on = payment();
        on.insert(u"enabled"_s, true);
        on.insert(u"preview_body"_s, u"נא לשלם."_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"template"_s, on}}));
        runOperation(screen, [&] {
            in<QCheckBox>(cardOf(screen, u"payment_reminder"_s), u"NotificationTemplateSwitch"_s)->click();
        });
        QCOMPARE(fx->server.last().apiPath(), u"/owner/notifications/templates/payment_reminder"_s);
        // The switch sends its one field and no wording, compared byte for byte.
        QCOMPARE(fx->server.last().body, QByteArray(R"({"enabled":true})"));
        QCOMPARE(bridge->snacks.last(), u"ההתראה הופעלה"_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::success);
        QWidget *pay = cardOf(screen, u"payment_reminder"_s);
        QCOMPARE(in<QLabel>(pay, u"NotificationTemplateChannel"_s)->text(), u"מייל"_s);
        QCOMPARE(in<QLabel>(pay, u"NotificationTemplatePreviewBody"_s)->text(), u"נא לשלם."_s);

        fx->server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"x"_s}}));
        // The card was looked up after the first operation, so it is the current one; its switch
        // is on, and this click asks to turn it off.
        runOperation(screen, [&] { in<QCheckBox>(pay, u"NotificationTemplateSwitch"_s)->click(); });
        // The fixed text is shown, not the "x" from the error reply.
        QCOMPARE(bridge->snacks.last(), u"שגיאה בשמירה — נסי שוב"_s);
        // After the refusal the model still says on, and the switch, which the click had turned
        // off, is checked again. No key stays marked as busy.
        QVERIFY(screen->templates().at(1).enabled);
        QVERIFY(in<QCheckBox>(cardOf(screen, u"payment_reminder"_s), u"NotificationTemplateSwitch"_s)->isChecked());
        QVERIFY(!screen->busyKey());
    }

    void editingTheWording()
    {
        OwnerNotificationTemplatesScreen *screen = open(listReply());
        QVERIFY(screen);
        // One spy covers the whole test. runOperation cannot be used here, because the operation
        // ends only after the dialog has been worked through and closed.
        QSignalSpy ended(screen, &OwnerNotificationTemplatesScreen::operationEnded);
        in<QPushButton>(cardOf(screen, u"attendance/late_arrival"_s), u"NotificationTemplateEdit"_s)->click();
        EditTemplateDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<EditTemplateDialog *>(nav->currentPage())));
        QCOMPARE(dialog->titleField()->text(), u"{child_name} עדיין לא הגיע/ה"_s);
        // The template's own body is empty, so the field starts with the default body and not
        // blank.
        QCOMPARE(dialog->bodyField()->toPlainText(), u"שלום, {child_name} עדיין לא הגיע/ה."_s);
        // One chip for each entry of "placeholders". QJsonObject keeps its keys sorted, so
        // child_name is chip 0 and time is chip 1.
        QCOMPARE(dialog->placeholderChips().size(), 2);
        // The title field is handed the keyboard as the dialog opens, which
        // chooses no field; Tab to the body chooses it.
        QTRY_VERIFY(dialog->titleField()->hasFocus());
        QVERIFY(dialog->insertionTarget().isEmpty());
        QVERIFY(!dialog->placeholderChips().first()->isEnabled());
        saveShot(nav.get(), u"templates_dialog_500"_s);
        QTest::keyClick(dialog->titleField(), Qt::Key_Tab);
        QTRY_VERIFY(dialog->bodyField()->hasFocus());
        QCOMPARE(dialog->insertionTarget(), u"body"_s);

        // No caret yet: the braced name goes at the end.
        QVERIFY(dialog->placeholderChips().first()->isEnabled());
        dialog->placeholderChips().at(1)->click();
        QCOMPARE(dialog->bodyField()->toPlainText(), u"שלום, {child_name} עדיין לא הגיע/ה.{time}"_s);
        // With a selection, in front of the selected text, the caret after it.
        QTest::mouseClick(dialog->titleField(), Qt::LeftButton);
        QCOMPARE(dialog->insertionTarget(), u"title"_s);
        // "{child_name}" is 12 characters long, so exactly the variable is selected. The insertion
        // must not replace it: "{time}" lands in front, and being 6 characters long it leaves the
        // caret at 6.
        dialog->titleField()->setSelection(0, 12);
        dialog->insertPlaceholder(u"time"_s);
        QCOMPARE(dialog->titleField()->text(), u"{time}{child_name} עדיין לא הגיע/ה"_s);
        QCOMPARE(dialog->titleField()->cursorPosition(), 6);
        // The defaults fill both fields.
        dialog->copyDefaultsButton()->click();
        QCOMPARE(dialog->titleField()->text(), u"{child_name} עדיין לא הגיע/ה"_s);
        // The blanks around the text are there to show trimming: the request below carries the
        // body without them.
        dialog->bodyField()->setPlainText(u"  גוף חדש  "_s);

        QJsonObject saved = lateArrival();
        saved.insert(u"body"_s, u"גוף חדש"_s);
        saved.insert(u"preview_body"_s, u"גוף חדש"_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"template"_s, saved}}));
        dialog->saveButton()->click();
        QVERIFY(ended.wait(10000));
        const RecordedRequest sent = fx->server.last();
        // The raw path is compared because the slash inside the key must travel as %2F; sent
        // plainly it would split the key into two path segments.
        QVERIFY(sent.rawPath.endsWith("/owner/notifications/templates/attendance%2Flate_arrival"));
        // Both texts go out although the title is still the default. Title stands before body, an
        // order that QJsonObject's sorted keys would not give, so the bytes depend on how the
        // request is written.
        QCOMPARE(sent.body, (u"{\"title\":\"{child_name} עדיין לא הגיע/ה\",\"body\":\"גוף חדש\"}"_s).toUtf8());
        QCOMPARE(bridge->snacks.last(), u"הנוסח נשמר"_s);
        QWidget *late = cardOf(screen, u"attendance/late_arrival"_s);
        QCOMPARE(in<QLabel>(late, u"NotificationTemplatePreviewBody"_s)->text(), u"גוף חדש"_s);
        QVERIFY(in<QLabel>(late, u"NotificationTemplateCustomized"_s));

        // Closed without a result: nothing is sent.
        const int before = fx->server.count();
        // operationEnded also comes when the dialog is dismissed. Waiting for one more of it makes
        // sure the flow is over before the request count is compared.
        const qsizetype endedBefore = ended.size();
        in<QPushButton>(late, u"NotificationTemplateEdit"_s)->click();
        QTRY_VERIFY((dialog = qobject_cast<EditTemplateDialog *>(nav->currentPage())));
        dialog->closeButton()->click();
        QTRY_COMPARE(ended.size(), endedBefore + 1);
        QCOMPARE(fx->server.count(), before);
    }

    void restoreAsksFirst()
    {
        OwnerNotificationTemplatesScreen *screen = open(listReply());
        QVERIFY(screen);
        // The question opens between the click and the end of the operation, so the spy is set up
        // by hand instead of through runOperation.
        QSignalSpy ended(screen, &OwnerNotificationTemplatesScreen::operationEnded);
        in<QPushButton>(cardOf(screen, u"child_checked_in"_s), u"NotificationTemplateRestore"_s)->click();
        ConfirmDialog *question = nullptr;
        QTRY_VERIFY((question = qobject_cast<ConfirmDialog *>(nav->currentPage())));
        QVERIFY(question->findChildren<QLabel *>().size() > 0);
        // The answer after restoring: title and body both empty, so nothing of her own is left and
        // the restore button has to go.
        QJsonObject back = checkedIn();
        back.insert(u"body"_s, QString());
        back.insert(u"preview_body"_s, u"נקלט/ה."_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"template"_s, back}}));
        question->confirmButton()->click();
        QVERIFY(ended.wait(10000));
        // Restoring is a save of the two default texts, not a request to delete her wording.
        QCOMPARE(fx->server.last().body, (u"{\"title\":\"הגיע/ה\",\"body\":\"נקלט/ה.\"}"_s).toUtf8());
        QVERIFY(!in<QPushButton>(cardOf(screen, u"child_checked_in"_s), u"NotificationTemplateRestore"_s));
        // A successful restore shows no message, unlike a saved wording.
        QVERIFY(bridge->snacks.isEmpty());
    }

    void testSendMessages_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kind");
        // The second row is a 200 reply whose "success" is false, which must count as a failure.
        // The third shows that the server's own message replaces the fixed text. The kind is kept
        // as an int so that the column needs no registered enum type.
        QTest::newRow("sent") << QJsonObject{{u"success"_s, true}} << u"נשלח לבדיקה"_s << int(SnackKind::success);
        QTest::newRow("not sent") << QJsonObject{{u"success"_s, false}} << u"השליחה נכשלה"_s << int(SnackKind::failure);
        QTest::newRow("server's message") << QJsonObject{{u"success"_s, true}, {u"message"_s, u"נשלח לטלפון שלך"_s}}
                                          << u"נשלח לטלפון שלך"_s << int(SnackKind::success);
    }
    void testSendMessages()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, shown);
        QFETCH(int, kind);
        OwnerNotificationTemplatesScreen *screen = open(listReply());
        QVERIFY(screen);
        // Queued only after open() has used up the list reply; replies are handed out in order, so
        // this one answers the test send.
        fx->server.enqueue(CannedReply::json(200, reply));
        runOperation(screen, [&] {
            in<QPushButton>(cardOf(screen, u"attendance/late_arrival"_s), u"NotificationTemplateTestSend"_s)->click();
        });
        QVERIFY(fx->server.last().rawPath.endsWith("/attendance%2Flate_arrival/test-send"));
        QCOMPARE(bridge->snacks.last(), shown);
        QCOMPARE(int(bridge->kinds.last()), kind);
    }

    void emptyList()
    {
        OwnerNotificationTemplatesScreen *screen = open(QJsonObject{{u"templates"_s, QJsonArray{}}});
        QVERIFY(screen);
        QVERIFY(screen->findChild<QWidget *>(u"NotificationTemplatesEmpty"_s));
        // An empty list is a successful load with a view of its own, whose reload button starts
        // another load. This spy is new because the one in open() is gone by now.
        QSignalSpy loaded(screen, &OwnerNotificationTemplatesScreen::loadEnded);
        fx->server.enqueue(CannedReply::json(200, listReply()));
        screen->findChild<QPushButton *>(u"NotificationTemplatesReload"_s)->click();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen->templates().size(), 3);
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output is included below the class it describes.
NUVELA_TEST_MAIN(TstOwnerNotificationTemplatesScreen)
#include "tst_owner_notification_templates_screen.moc"
