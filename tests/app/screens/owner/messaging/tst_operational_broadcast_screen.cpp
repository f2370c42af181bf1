// The operational mailing against the local backend: "שלח" only after a
// preview that found someone, what hides the preview and what does not, the
// checks before the dialog, the dialog's question, the approval line and
// the delivery line; reached from the fixed drawer's page name. With
// NUVELA_SCREENSHOT_DIR set it saves pictures at 500 and 1400 pixels wide.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/messaging/operational_broadcast_screen.h"
#include "screens/owner/owner_screens.h"
#include "widgets/frame/navigator.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives the mailing screen as an owner would and checks its widgets, the question it asks and the
// requests the backend recorded. Each case starts with open(), which signs in, swaps the dialog
// for a recorder and pushes the screen; previewOn() then unlocks the send button. The backend
// lives for the whole run, while init() and cleanup() start and end each case. `asked` and
// `answer` outlive a case, so open() empties the first and init() resets the second.
class TstOperationalBroadcastScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    QStringList asked;
    // What the replaced dialog replies; read when the question comes, so a case can change it
    // after open().
    bool answer = true;

    OperationalBroadcastScreen *open()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow();
        auto *screen = qobject_cast<OperationalBroadcastScreen *>(
            owner_screens::create(u"OperationalBroadcastScreen"_s, u"📣 דיוור למעון"_s));
        // QVERIFY leaves its function with a bare return, which does not compile in a function
        // that returns a pointer; the void lambda takes that return.
        [&] { QVERIFY(screen); }();
        asked.clear();
        // Takes the dialog's place: the question's text is kept for the case to compare, and the
        // reply comes at once with no window to click.
        screen->setConfirm([this](QWidget *, QString text) -> QCoro::Task<bool> {
            asked.append(text);
            co_return answer;
        });
        nav()->push(screen, RouteSettings(u"/owner/broadcast"_s));
        return screen;
    }
    // Passes for a preview of 0 people too, since ready means answered, not found; the count is
    // for the caller to check. The spy is made before the click so that an early signal is
    // counted.
    void previewOn(OperationalBroadcastScreen *screen)
    {
        QSignalSpy ended(screen, &OperationalBroadcastScreen::previewEnded);
        screen->previewButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(screen->isPreviewReady());
    }
    void wide(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        shot(name);
        window->root->resize(1400, 900);
        shot(name + u"_wide"_s, 300);
        // Back to the narrow size, with a moment for the layout, because the case goes on with
        // this window.
        window->root->resize(500, 900);
        QTest::qWait(100);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        QVERIFY(startCase());
        answer = true;
    }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void sendWaitsForAPreviewThatFindsSomeone()
    {
        OperationalBroadcastScreen *screen = open();
        QCOMPARE(screen->audience(), u"parents"_s);
        QVERIFY(screen->emailBox()->isChecked() && screen->pushBox()->isChecked());
        QVERIFY(!screen->sendButton()->isEnabled());
        QCOMPARE(screen->subjectField()->maxLength(), 120);
        // 2100 letters go in and 2000 stay, so the limit also holds for text set from code.
        screen->bodyField()->setPlainText(QString(2100, u'א'));
        QCOMPARE(screen->bodyField()->toPlainText().size(), 2000);

        // A preview that finds no one keeps "שלח" off.
        BackendFault nobody;
        // The fault answers one request: the first preview reads 0, and the second, with nothing
        // removed in between, gets the backend's real count.
        nobody.method = u"GET"_s;
        nobody.pathPrefix = u"/broadcast/preview"_s;
        nobody.status = 200;
        nobody.body = QJsonObject{{u"count"_s, 0}};
        QVERIFY(backend->setFault(nobody));
        previewOn(screen);
        // The faked reply has no e-mail figure, and the line shows 0 for it.
        QCOMPARE(screen->findChild<QLabel *>(u"BroadcastPreviewLine"_s)->text(), u"מספר נמענים: 0  ·  עם מייל: 0"_s);
        QVERIFY(!screen->sendButton()->isEnabled());

        previewOn(screen);
        QVERIFY(screen->previewCount().value_or(0) >= 1);
        QVERIFY(screen->sendButton()->isEnabled());
        // The query carries the audience alone, not the text or the channels. The outer
        // parentheses keep the commas within the braces from splitting the macro's arguments.
        QCOMPARE(requestsTo(u"GET"_s, u"/broadcast/preview"_s).constLast().value(u"query"_s).toObject(),
                 (QJsonObject{{u"audience"_s, u"parents"_s}}));
        wide(u"broadcast_preview"_s);
        // A channel tick keeps the preview; a text edit or any audience chip drops it.
        screen->pushBox()->click();
        QVERIFY(screen->isPreviewReady() && screen->previewBox()->isVisible());
        screen->subjectField()->setText(u"ש"_s);
        QVERIFY(!screen->isPreviewReady() && !screen->previewBox()->isVisible());
        QVERIFY(!screen->sendButton()->isEnabled());
        previewOn(screen);
        screen->audienceChips().at(0)->click(); // the chosen one
        QVERIFY(!screen->isPreviewReady());
        previewOn(screen);
        screen->bodyField()->setPlainText(u"תוכן"_s);
        QVERIFY(!screen->isPreviewReady());
    }

    void checksBeforeTheDialogAndTheLinesAfter()
    {
        OperationalBroadcastScreen *screen = open();
        previewOn(screen);
        screen->bodyField()->setPlainText(u"מחר אין לימודים"_s);
        // The edit just above dropped the preview, and without one the send button is off and a
        // click would do nothing.
        previewOn(screen);
        screen->sendButton()->click();
        QTRY_COMPARE(screen->statusText().value_or(QString()), u"חסר נושא או תוכן"_s);
        screen->subjectField()->setText(u"הודעה חשובה"_s);
        previewOn(screen);
        // Both boxes start ticked, so these two clicks leave no channel; ticks keep the preview,
        // so the button can still be pressed.
        screen->emailBox()->click();
        screen->pushBox()->click();
        screen->sendButton()->click();
        QTRY_COMPARE(screen->statusText().value_or(QString()), u"בחר/י לפחות ערוץ אחד"_s);
        // Both refusals came before the question and before any request.
        QVERIFY(asked.isEmpty());
        QVERIFY(requestsTo(u"POST"_s, u"/broadcast/send"_s).isEmpty());

        // Daycare 1's parents are above its approval threshold.
        screen->pushBox()->click();
        // Push alone is ticked again, which is why the body below lists one channel.
        screen->sendButton()->click();
        QTRY_COMPARE(screen->statusText().value_or(QString()), u"דיוור גדול — ממתין לאישור דרך השער."_s);
        // The question takes its number from the preview and names the audience by its key, not by
        // the chip's text.
        QCOMPARE(asked.constLast(),
                 u"לשלוח ל-"_s + QString::number(*screen->previewCount()) + u" נמענים בקהל \"parents\"?"_s);
        const QJsonObject body = requestsTo(u"POST"_s, u"/broadcast/send"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(body.value(u"channels"_s).toArray(), QJsonArray{u"push"_s});
        QCOMPARE(body.value(u"subject"_s).toString(), u"הודעה חשובה"_s);
        wide(u"broadcast_queued"_s);

        // The staff audience; a reply without counts reads 0 for each.
        screen->audienceChips().at(1)->click();
        // The chip dropped the preview, but subject and body are not typed again: a send leaves
        // them in place.
        previewOn(screen);
        BackendFault bare;
        bare.method = u"POST"_s;
        bare.pathPrefix = u"/broadcast/send"_s;
        bare.status = 200;
        bare.body = QJsonObject{{u"success"_s, true}};
        QVERIFY(backend->setFault(bare));
        screen->sendButton()->click();
        QTRY_COMPARE(screen->statusText().value_or(QString()), u"נשלח. מייל: 0/0 · פוש: 0"_s);
        QVERIFY(asked.constLast().endsWith(u" נמענים בקהל \"employees\"?"_s));
        QVERIFY(screen->sendButton()->isEnabled()); // a second press sends again

        // A "no" sends nothing.
        answer = false;
        const qsizetype sends = requestsTo(u"POST"_s, u"/broadcast/send"_s).size();
        screen->sendButton()->click();
        // The third question of the case, after the parents' and the employees'; the count of
        // sends taken before the click must not move.
        QTRY_COMPARE(asked.size(), 3);
        QCOMPARE(requestsTo(u"POST"_s, u"/broadcast/send"_s).size(), sends);
    }
};

NUVELA_TEST_MAIN(TstOperationalBroadcastScreen)
#include "tst_operational_broadcast_screen.moc"
