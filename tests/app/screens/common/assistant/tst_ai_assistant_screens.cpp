// The assistant's home and tool page against a scripted server: the joint
// load and its 20-second limit, the usage line, the cards and drafts; a
// draft's generation with its context and refusals, the actions with their
// fallbacks, the rating of a draft that cannot be referred to, and the
// microphone with and without a recogniser.

#include "providers/owner_provider.h"
#include "screens/common/assistant/ai_assistant_screen.h"
#include "screens/common/assistant/ai_tool_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/fake_speech_to_text.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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

using Phase = AiAssistantScreen::Phase;

// Drives the assistant's home and one tool page through their widgets, while canned server
// replies, a fake recogniser and a recording bridge stand in for the outside. init() rebuilds
// everything for each test, signed in and with two classes loaded, and cleanup() takes it down
// pages first. A test hands the server its reply, clicks, waits for the page's own end signal,
// then compares the last request, the last snack and the draft shown. The reply has to be given
// before the click, since the request goes out as a result of it.
class TstAiAssistantScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // Pages hold this and the owner provider as plain pointers, so both have to outlive the
    // navigator. The declaration order gives that even without cleanup(), as members are destroyed
    // from the last to the first.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<FakeSpeechToText> speech;
    std::unique_ptr<Navigator> nav;

    // Gives each of the three requests its reply by path, so the order in which the joint load
    // sends them does not matter. The values are QJsonValue so that a test can pass one of the
    // wrong kind. Returns nullptr when no loadEnded comes within 10 seconds, so callers check the
    // pointer first.
    AiAssistantScreen *openHome(const QJsonValue &tools, const QJsonValue &quota, const QJsonValue &sessions,
                                AuthProvider *who = nullptr)
    {
        fx->server.setApart(u"/ai/tools"_s, CannedReply::json(200, QJsonObject{{u"tools"_s, tools}}));
        fx->server.setApart(u"/ai/quota"_s, CannedReply::json(200, QJsonObject{{u"quota"_s, quota}}));
        fx->server.setApart(u"/ai/history"_s, CannedReply::json(200, QJsonObject{{u"sessions"_s, sessions}}));
        auto *screen = new AiAssistantScreen(who ? who : auth.get());
        // A spy records only what is emitted after it is made, so it comes before the push. wait()
        // in turn needs an emission while it runs: a load that ended inside push() would yield
        // nullptr.
        QSignalSpy ended(screen, &AiAssistantScreen::loadEnded);
        nav->push(screen, {u"/ai"_s});
        return ended.wait(10000) ? screen : nullptr;
    }
    // Opens a tool page without going through the home. The tool comes from JSON as it would from
    // the server; its label appears again as the title the schedule dialog offers. No reply is
    // prepared, as opening the page is not expected to send a request.
    AiToolScreen *openTool(const QString &slug = u"weekly_plan"_s)
    {
        AiTool tool = AiTool::fromJson({{u"slug"_s, slug}, {u"label"_s, u"תכנית שבועית"_s}, {u"emoji"_s, u"🗓"_s}});
        auto *screen = new AiToolScreen(tool, auth.get(), owner.get());
        nav->push(screen, {u"/ai/tool"_s});
        QCoreApplication::processEvents();
        return screen;
    }
    // Generates from `prompt` with the chat's reply.
    void generate(AiToolScreen *screen, const QString &prompt, const CannedReply &reply)
    {
        // Queued before the click, so the reply is already waiting when the chat request arrives.
        fx->server.enqueue(reply);
        screen->promptField()->setPlainText(prompt);
        QSignalSpy ended(screen, &AiToolScreen::generationEnded);
        screen->generateButton()->click();
        // A failing QVERIFY returns from the enclosing function, here just the lambda. The failure
        // is recorded, but the calling test still runs its next line.
        [&] { QVERIFY(ended.wait(10000)); }();
    }
    // Puts a known first draft on the page for the tests that act on one. A sessionId of 0 leaves
    // session_id out of the reply altogether, which gives a draft that no rating can refer to.
    void generateDraft(AiToolScreen *screen, qint64 sessionId = 41)
    {
        QJsonObject reply{{u"ok"_s, true}, {u"response_text"_s, u"טיוטה ראשונה"_s}, {u"model_used"_s, u"local"_s}};
        if (sessionId)
            reply.insert(u"session_id"_s, sessionId);
        generate(screen, u"צבעים"_s, CannedReply::json(200, reply));
    }
    // Presses the action button whose object name ends in the key, so "translate" finds
    // AiAction_translate. The button has to exist, since the result of findChild is used
    // unchecked.
    void act(AiToolScreen *screen, const QString &key)
    {
        QSignalSpy ended(screen, &AiToolScreen::actionEnded);
        screen->findChild<QPushButton *>(u"AiAction_"_s + key)->click();
        // The count is compared before any waiting, so an action that ends inside click() passes
        // too; wait() would miss that one. Exactly one end is accepted.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000); }();
    }
    // Gives an empty string when there is no card or no label, so a comparison fails with a
    // message instead of crashing on a null pointer.
    QString draftText(AiToolScreen *screen) const
    {
        auto *label = screen->draftCard() ? screen->draftCard()->findChild<QLabel *>(u"AiDraftText"_s) : nullptr;
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Theme and direction belong to the application, so setting them once serves all tests. Right
    // to left matches the Hebrew texts and shows in the saved pictures.
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Signs in as the owner from a stored session and loads the classes, then builds the doubles
    // and the window. The session has to be stored before restoreWithProbe() reads it.
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        fx->storeSession(u"owner"_s, u"tok"_s, u"ref"_s, u"1"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(u"tok"_s);
        // Two classes, so that one can be chosen and later dropped from the list while the other
        // stays. The reply is queued just before loadClasses() asks for it.
        fx->server.enqueue(
            CannedReply::json(200,
                              QJsonObject{{u"classes"_s,
                                           QJsonArray{QJsonObject{{u"id"_s, 1}, {u"name"_s, u"כיתת החצבים"_s}},
                                                      QJsonObject{{u"id"_s, 2}, {u"name"_s, u"כיתת הכלניות"_s}}}}}));
        QCoro::waitFor(owner->loadClasses(false, false));
        QCOMPARE(owner->classes().size(), 2);
        // Forgets the requests made while setting up. Tests that expect a count of 0 rely on this.
        fx->server.clearRequests();
        bridge = std::make_unique<RecordingUiBridge>();
        // Starts without a recogniser; the microphone test switches it on for its second page.
        speech = std::make_unique<FakeSpeechToText>(false);
        nav = std::make_unique<Navigator>();
        // A plain page at the bottom of the stack, so that the screens under test are pushed over
        // something, as they are in the app.
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 900);
        nav->show();
    }
    // Takes things down in the reverse of the order in which they depend on each other: the pages
    // go first, the fixture with the server last.
    void cleanup()
    {
        nav.reset();
        // Runs the deletions that deleteLater() has put off. Pages still waiting for theirs are
        // destroyed here, while the providers they point to are alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        speech.reset();
        bridge.reset();
        owner.reset();
        auth.reset();
        fx.reset();
    }

    // ---- The home ----

    void homeWithoutTokenSendsNothing()
    {
        // init() has already stored a session, so the store is emptied and a second provider
        // restored from it. That one has no token and is passed to openHome() in place of the
        // signed-in one.
        fx->secure.values.clear();
        auto signedOut = fx->restore();
        QVERIFY(!signedOut->token());
        AiAssistantScreen *screen = openHome(QJsonArray{}, QJsonObject{}, QJsonArray{}, signedOut.get());
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::error);
        QCOMPARE(screen->findChild<QLabel *>(u"AiAssistantError"_s)->text(), u"נדרשת התחברות"_s);
        // The three replies lie ready but are not fetched: the missing token ends the load before
        // any request.
        QCOMPARE(fx->server.count(), 0);
    }

    void homeShowsUsageToolsAndDrafts()
    {
        // The list ends in a bare 7, which is not an object and is dropped: three entries give two
        // tools. is_new arrives as the number 1 and reads as true, while the second tool lacks it
        // and reads as false.
        const QJsonArray tools{QJsonObject{{u"slug"_s, u"weekly_plan"_s},
                                           {u"label"_s, u"תכנית שבועית"_s},
                                           {u"emoji"_s, u"🗓"_s},
                                           {u"description"_s, u"נושא לשבוע ותכנית יום אחר יום"_s},
                                           {u"is_new"_s, 1}},
                               QJsonObject{{u"slug"_s, u"parent_message"_s}, {u"label"_s, u"מסר להורים"_s}}, 7};
        const QJsonArray sessions{
            QJsonObject{{u"id"_s, 3}, {u"tool_label"_s, u"מסר להורים"_s}, {u"response_excerpt"_s, u"הורים יקרים"_s}}};
        AiAssistantScreen *screen =
            openHome(tools, QJsonObject{{u"calls_made"_s, 12}, {u"monthly_call_cap"_s, 50}, {u"remaining_calls"_s, 38}},
                     sessions);
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::content);
        // The line is made of the calls made and the calls remaining, 12 and 38; the cap of 50
        // does not appear in it.
        QCOMPARE(screen->findChild<QLabel *>(u"AiAssistantQuota"_s)->text(), u"השתמשת 12 פעמים החודש (נותרו 38)"_s);
        QCOMPARE(screen->tools().size(), 2);
        QVERIFY(screen->tools().first().isNew);
        QVERIFY(!screen->tools().last().isNew);
        auto *card = screen->findChild<QAbstractButton *>(u"AiToolCard_weekly_plan"_s);
        QVERIFY(card);
        // A screen reader gets label and description in one phrase, joined by a full stop.
        QCOMPARE(card->accessibleName(), u"תכנית שבועית. נושא לשבוע ותכנית יום אחר יום"_s);
        QVERIFY(screen->findChild<QWidget *>(u"AiAssistantHistory"_s));
        saveShot(nav.get(), u"ai_assistant_home"_s);

        // A tap opens the tool's page over the home.
        card->click();
        QTRY_VERIFY(qobject_cast<AiToolScreen *>(nav->currentPage()));
        QCOMPARE(qobject_cast<AiToolScreen *>(nav->currentPage())->tool().slug, u"weekly_plan"_s);
    }

    // The quota is a string and the sessions are null, yet the load still ends in content. An
    // unusable quota becomes a dash, and without drafts the history section is not built at all.
    void homeWithoutDraftsOrQuota()
    {
        AiAssistantScreen *screen = openHome(QJsonArray{}, u"none"_s, QJsonValue::Null);
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::content);
        QCOMPARE(screen->findChild<QLabel *>(u"AiAssistantQuota"_s)->text(), u"—"_s);
        QVERIFY(!screen->findChild<QWidget *>(u"AiAssistantHistory"_s));
    }

    // The tools are the part the home cannot do without: an object where a list belongs turns the
    // whole load into an error, unlike the quota and the sessions in the test above.
    void homeRefusesAToolsValueOfAnotherKind()
    {
        AiAssistantScreen *screen = openHome(QJsonObject{{u"a"_s, 1}}, QJsonObject{}, QJsonArray{});
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::error);
        QVERIFY(screen->errorText()->startsWith(u"שגיאה: "_s));
    }

    // Two answers and one that never comes: the error after 20 seconds, and
    // nothing of the two answers.
    void homeGivesUpAfterTwentySeconds()
    {
        // Set up by hand instead of with openHome(), which would wait for the end of a load that
        // is meant to hang.
        fx->server.setApart(
            u"/ai/tools"_s,
            CannedReply::json(200, QJsonObject{{u"tools"_s, QJsonArray{QJsonObject{{u"slug"_s, u"a"_s}}}}}));
        fx->server.setApart(u"/ai/quota"_s, CannedReply::json(200, QJsonObject{{u"quota"_s, QJsonObject{}}}));
        fx->server.enqueue(CannedReply::neverAnswer()); // the history
        auto *screen = new AiAssistantScreen(auth.get());
        QSignalSpy ended(screen, &AiAssistantScreen::loadEnded);
        nav->push(screen, {u"/ai"_s});
        // Real time, for the two answers to arrive. The limit itself runs on the fixture's clock,
        // which moves only when the test advances it.
        QTest::qWait(300);
        QCOMPARE(screen->phase(), Phase::loading);
        // 19000 ms leaves the load one second short of the limit; the next 1000 ms make exactly
        // 20000, so the test pins the limit from both sides.
        fx->clock.advance(19000);
        QCOMPARE(screen->phase(), Phase::loading);
        fx->clock.advance(1000);
        QTRY_COMPARE(screen->phase(), Phase::error);
        QVERIFY(screen->errorText()->startsWith(u"שגיאה: "_s));
        QVERIFY(screen->tools().isEmpty());
        QVERIFY(!screen->quota());
    }

    // ---- Generating ----

    void blankPromptSendsNothing()
    {
        AiToolScreen *screen = openTool();
        screen->promptField()->setPlainText(u"   "_s);
        // The coroutine is awaited directly instead of through the helper, which would wait for
        // generationEnded. Once it returns the attempt is over, so a count of 0 is final.
        QCoro::waitFor(screen->generate());
        QCOMPARE(fx->server.count(), 0);
        QVERIFY(screen->generateButton()->isEnabled());
        QCOMPARE(screen->promptField()->placeholderText(), u"נושא שבועי: למשל \"חיות המשק\", \"שתילה\", \"צבעים\""_s);
    }

    void generateSendsTheContext()
    {
        AiToolScreen *screen = openTool();
        // Two classes and one further entry. Index 1 is the first class, id 1, as the request
        // below confirms.
        QCOMPARE(screen->classChoice()->count(), 3);
        screen->classChoice()->setCurrentIndex(1);
        screen->languageChoice()->setCurrentIndex(1);
        // The prompt has spaces around it, which the request must not carry. The reply also sets
        // blocked, which adds a note after the model's name but still lets the draft show.
        generate(screen, u"  חיות המשק  "_s,
                 CannedReply::json(200,
                                   QJsonObject{{u"ok"_s, true},
                                               {u"response_text"_s, u"Farm week"_s},
                                               {u"session_id"_s, 9},
                                               {u"model_used"_s, u"local"_s},
                                               {u"blocked"_s, true}}));
        const RecordedRequest &sent = fx->server.last();
        QCOMPARE(sent.apiPath(), u"/ai/chat"_s);
        QCOMPARE(sent.json[u"tool"_s].toString(), u"weekly_plan"_s);
        QCOMPARE(sent.json[u"prompt"_s].toString(), u"חיות המשק"_s);
        QCOMPARE(sent.json[u"context"_s].toObject(),
                 (QJsonObject{{u"class_id"_s, 1}, {u"class_name"_s, u"כיתת החצבים"_s}, {u"output_lang"_s, u"en"_s}}));
        QCOMPARE(draftText(screen), u"Farm week"_s);
        QCOMPARE(screen->draftCard()->findChild<QLabel *>(u"AiDraftModel"_s)->text(), u"local (סינון בטיחות)"_s);
        saveShot(nav.get(), u"ai_tool_draft"_s);

        // The chosen class leaves the list: the chat names only the
        // language, the journal still the class.
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"classes"_s, QJsonArray{QJsonObject{{u"id"_s, 2}, {u"name"_s, u"כיתת הכלניות"_s}}}}}));
        // The reload returns just class 2. The page's choice stays at 1 although the list no
        // longer has a name for it.
        QCoro::waitFor(owner->loadClasses(false, false));
        QCOMPARE(screen->chosenClass(), std::optional<qint64>(1));
        generate(screen, u"שוב"_s,
                 CannedReply::json(200, QJsonObject{{u"ok"_s, true}, {u"response_text"_s, u"טיוטה"_s}}));
        QCOMPARE(fx->server.last().json[u"context"_s].toObject(), (QJsonObject{{u"output_lang"_s, u"en"_s}}));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        act(screen, u"save-to-journal"_s);
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"text"_s, u"טיוטה"_s}, {u"class_id"_s, 1}}));
        QCOMPARE(bridge->snacks.last(), u"נשמר ליומן."_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::success);
    }

    // One row for each kind of failure. The code may come under "reason" or under "error", and the
    // third row has neither and gets the wording for an unknown cause. An empty reply is not sent
    // as such: the test turns it into a status 400.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<QJsonObject>("reply"); // empty: the request is refused
        QTest::addColumn<QString>("snack");
        QTest::newRow("quota") << QJsonObject{{u"ok"_s, false}, {u"reason"_s, u"quota_exceeded"_s}}
                               << u"המכסה החודשית נוצלה. פני לבעלים להגדלת התקציב."_s;
        QTest::newRow("permission") << QJsonObject{{u"ok"_s, false}, {u"error"_s, u"no_permission"_s}}
                                    << u"אין לך הרשאה להשתמש בכלי הזה."_s;
        QTest::newRow("no code") << QJsonObject{{u"ok"_s, false}} << u"שגיאה: לא ידוע"_s;
        QTest::newRow("connection") << QJsonObject{} << u"שגיאת תקשורת: "_s;
    }
    // Generates twice, so that the failure meets a page that already shows a draft. The old draft
    // must go, and the page must be ready for another try.
    void refusalsAndFailures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, snack);
        AiToolScreen *screen = openTool();
        generateDraft(screen);
        QVERIFY(screen->draftCard());
        generate(screen, u"שוב"_s,
                 reply.isEmpty() ? CannedReply::json(
                     400, QJsonObject{{u"code"_s, u"rest_invalid_param"_s}, {u"message"_s, u"הבקשה נדחתה"_s}})
                                 : CannedReply::json(200, reply));
        QVERIFY(!bridge->snacks.isEmpty());
        // Only the beginning is compared, because the connection row goes on with details of the
        // error. The full snack is printed if the check fails.
        QVERIFY2(bridge->snacks.last().startsWith(snack), qPrintable(bridge->snacks.last()));
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        QVERIFY(!screen->draftCard());
        QVERIFY(!screen->isBusy());
        QVERIFY(screen->generateButton()->isEnabled());
    }

    // ---- Acting on a draft ----

    void translateAndRate()
    {
        AiToolScreen *screen = openTool();
        generateDraft(screen, 41);
        // No other result language has been chosen yet, so the action ends with a hint and sends
        // nothing. It still emits actionEnded, which act() depends on.
        act(screen, u"translate"_s);
        QCOMPARE(fx->server.countFor(u"/ai/translate"_s), 0);
        QCOMPARE(bridge->snacks.last(), u"בחרי שפה אחרת מהתפריט \"שפת תוצאה\" קודם"_s);

        screen->languageChoice()->setCurrentIndex(1);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}, {u"text"_s, u"First draft"_s}}));
        act(screen, u"translate"_s);
        QCOMPARE(fx->server.last().json.toObject(),
                 (QJsonObject{{u"text"_s, u"טיוטה ראשונה"_s}, {u"target_lang"_s, u"en"_s}}));
        QCOMPARE(draftText(screen), u"First draft"_s);
        // The translation's reply names neither session nor model. Both are carried over from the
        // first draft, so only the text changes.
        QCOMPARE(screen->result()->sessionId, 41);
        QCOMPARE(screen->result()->modelUsed, u"local"_s);

        // The rating goes to the first draft's session.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        // Rating has an end signal of its own, so act() cannot be used for it.
        QSignalSpy rated(screen, &AiToolScreen::feedbackEnded);
        screen->draftCard()->findChild<QToolButton *>(u"AiDraftThumbDown"_s)->click();
        QVERIFY(rated.wait(10000));
        // Thumb down is sent as -1, with the session id 41 that generateDraft() put in its reply.
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"session_id"_s, 41}, {u"rating"_s, -1}}));
        QCOMPARE(bridge->snacks.last(), u"תודה — נשפר בעתיד."_s);
        QCOMPARE(bridge->durations.last(), std::chrono::milliseconds(1000));
    }

    // Compares with the count taken after generating, as the draft itself cost one request.
    // feedback() is awaited directly, so nothing can still be on its way when the count is read.
    void draftWithoutSessionTakesNoRating()
    {
        AiToolScreen *screen = openTool();
        generateDraft(screen, 0);
        const int before = fx->server.count();
        QCoro::waitFor(screen->feedback(1));
        QCOMPARE(fx->server.count(), before);
    }

    void publerFallsBackToTheClipboard()
    {
        AiToolScreen *screen = openTool();
        generateDraft(screen);
        // Success without a draft_id means there is no saved draft to point to, so the text goes
        // to the clipboard. The second reply has "p-7" and leads to the other message.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        act(screen, u"publer"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"טיוטה ראשונה"_s);
        QCOMPARE(bridge->snacks.last(), u"הועתק ללוח. הדביקי ב-Publer."_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}, {u"draft_id"_s, u"p-7"_s}}));
        act(screen, u"publer"_s);
        QCOMPARE(bridge->snacks.last(), u"טיוטה נשמרה. עברי ל-Publer."_s);
        // A refused hand-over and a failed one.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        // A reply of ok false without a reason gives the bare error text; the 403 that follows is
        // a failed request and gives the longer form with details after the colon.
        act(screen, u"send-parents"_s);
        QCOMPARE(fx->server.last().json.toObject(),
                 (QJsonObject{{u"session_id"_s, 41}, {u"text"_s, u"טיוטה ראשונה"_s}}));
        QCOMPARE(bridge->snacks.last(), u"שגיאה."_s);
        fx->server.enqueue(
            CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"אסור"_s}}));
        act(screen, u"save-to-journal"_s);
        QVERIFY(bridge->snacks.last().startsWith(u"שגיאה: "_s));
    }

    void scheduleDialog()
    {
        AiToolScreen *screen = openTool();
        generateDraft(screen);
        const int before = fx->server.count();
        // One spy covers both openings of the dialog, hence a count of 1 after the cancel and 2
        // after the add.
        QSignalSpy ended(screen, &AiToolScreen::actionEnded);
        screen->findChild<QPushButton *>(u"AiAction_add-to-schedule"_s)->click();
        QTRY_VERIFY(nav->findChild<QWidget *>(u"AiScheduleDialog"_s));
        QWidget *dialog = nav->findChild<QWidget *>(u"AiScheduleDialog"_s);
        QCOMPARE(dialog->findChild<QLineEdit *>(u"AiScheduleTitle"_s)->text(), u"תכנית שבועית"_s);
        dialog->findChild<QPushButton *>(u"AiScheduleCancel"_s)->click();
        // Cancelling ends the action as well, with no request sent.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(fx->server.count(), before);
        // Deletes the closed dialog now. Otherwise the search by object name further down could
        // find the old one instead of the second.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!nav->findChild<QWidget *>(u"AiScheduleDialog"_s));

        screen->findChild<QPushButton *>(u"AiAction_add-to-schedule"_s)->click();
        QTRY_VERIFY(nav->findChild<QWidget *>(u"AiScheduleDialog"_s));
        dialog = nav->findChild<QWidget *>(u"AiScheduleDialog"_s);
        dialog->findChild<QLineEdit *>(u"AiScheduleStart"_s)->setText(u" 11:00 "_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        dialog->findChild<QPushButton *>(u"AiScheduleAdd"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
        // The typed start loses its spaces, the end is the value the dialog came with, and the
        // description is the text of the draft.
        QCOMPARE(fx->server.last().json.toObject(),
                 (QJsonObject{{u"title"_s, u"תכנית שבועית"_s},
                              {u"start_time"_s, u"11:00"_s},
                              {u"end_time"_s, u"10:30"_s},
                              {u"description"_s, u"טיוטה ראשונה"_s}}));
        QCOMPARE(bridge->snacks.last(), u"נוסף לסדר היום!"_s);
    }

    void microphone()
    {
        AiToolScreen *screen = openTool();
        QTRY_VERIFY(!screen->isSpeechAvailable());
        screen->microphoneButton()->click();
        QCOMPARE(bridge->snacks.last(), u"הקלטה קולית אינה זמינה כאן (הרשאת מיקרופון/דפדפן)"_s);

        // Switched on before the second page opens, so that page finds a recogniser. Its answer
        // may take a moment, hence the retrying check.
        speech->available = true;
        AiToolScreen *second = openTool();
        QTRY_VERIFY(second->isSpeechAvailable());
        second->promptField()->setPlainText(u"שתילה"_s);
        second->microphoneButton()->click();
        QCOMPARE(speech->listens, 1);
        // The click only asks the recogniser to start. The page is checked as listening after the
        // recogniser has reported it, and as stopped after "done".
        speech->emitStatus(u"listening"_s);
        QVERIFY(second->isListening());
        QCOMPARE(second->microphoneButton()->text(), u"⏸"_s);
        QCOMPARE(second->microphoneButton()->accessibleName(), u"הפסקת הקלטה"_s);
        speech->emitWords(u"בגינה"_s);
        // Recognised words are added to what was typed, with a space between, and do not replace
        // it.
        QCOMPARE(second->promptField()->toPlainText(), u"שתילה בגינה"_s);
        second->microphoneButton()->click();
        QCOMPARE(speech->stops, 1);
        speech->emitStatus(u"done"_s);
        QVERIFY(!second->isListening());
    }
};

// Supplies the program's main function. The include of the .moc file has to follow the class,
// because moc's code for a Q_OBJECT class declared in a .cpp file needs the full declaration.
NUVELA_TEST_MAIN(TstAiAssistantScreens)
#include "tst_ai_assistant_screens.moc"
