// The update and rating prompts offscreen: what "אחר כך", the link button
// and a tap outside do, and what the rating dialog sends and shows.

#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "services/shell/app_update_service.h"
#include "services/shell/rating_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/app_update_dialog.h"
#include "widgets/shell/rating_dialog.h"

#include "support/auth_test_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/navigator_window.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Window = NavigatorWindow;

// Goes through offerFor(), so the dialogs get an offer derived from a server reply and not one put
// together by hand. An empty `url` gives an offer without a link.
AppUpdateService::Offer offer(const QString &url)
{
    AppUpdateService::VersionReply reply;
    // updateLaterSetsTheBuildAside() expects this number in the preferences; change both together.
    reply.latestBuild = 58;
    reply.latestVersion = u"1.2.0"_s;
    reply.websiteInfoUrl = url;
    return AppUpdateService::offerFor(reply);
}

} // namespace

// A task from show() or push() ends only when its dialog closes. Each test therefore answers the
// dialog and then runs `shown` to its end, which also proves that the dialog did close.
class TstPromptDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

    // A restored session whose probe the server answered.
    std::unique_ptr<AuthProvider> signedIn()
    {
        // The session has to be stored before the restore that reads it. The "t-1" given here is
        // what the rating request later carries as its bearer token.
        fx->storeSession(u"owner"_s, u"t-1"_s, u"r-1"_s);
        return fx->restoreWithProbe();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The theme needs a QApplication; with a plain core application the cast gives null and
        // the step is left out.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    // Fresh for each test, so the checks that a preference key is absent do not see what an
    // earlier test stored.
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup() { fx.reset(); }

    void updateLaterSetsTheBuildAside()
    {
        Window window;
        auto shown = AppUpdateDialog::show(window.navigator, offer(u"https://nuvela.example/u"_s));
        // Gives null when the top page is not of this type, hence the check before it is used.
        auto *dialog = window.top<AppUpdateDialog>();
        QVERIFY(dialog);
        QVERIFY(dialog->textLabel()->text().startsWith(u"יש גרסה חדשה של Nuvela (1.2.0)."_s));
        QVERIFY(dialog->linkButton());
        QCOMPARE(dialog->linkButton()->text(), u"דף מידע באתר"_s);
        saveShot(window.root.get(), u"prompt_update"_s);
        dialog->laterButton()->click();
        QVERIFY(runTask(std::move(shown)).ok());
        // What is stored is the build number of the offer, 58, and not its version text.
        QCOMPARE(fx->prefs.value(AppUpdateService::kDismissedKey).toLongLong(), 58);
        // Only the root page is left, so the dialog has taken itself off the navigator.
        QCOMPARE(window.navigator->depth(), 1);
    }

    void tapOutsideSetsNothingAside()
    {
        Window window;
        auto shown = AppUpdateDialog::show(window.navigator, offer(QString()));
        auto *dialog = window.top<AppUpdateDialog>();
        QVERIFY(dialog);
        // Without an address the button is not made at all, so callers must test the pointer
        // before they use it.
        QVERIFY(!dialog->linkButton());
        // The dialog widget reaches beyond its card, so a point three pixels from its corner
        // counts as a tap outside.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(runTask(std::move(shown)).ok());
        QVERIFY(!fx->prefs.contains(AppUpdateService::kDismissedKey));
    }

    void linkOpensOutsideOrSaysItCannot()
    {
        // Launcher and bridge are declared before the window and so are destroyed after it; the
        // dialog can reach them for its whole life.
        FakeUrlLauncher launcher;
        RecordingUiBridge bridge;
        Window window;
        auto shown = AppUpdateDialog::show(window.navigator, offer(u"https://nuvela.example/u"_s));
        auto *dialog = window.top<AppUpdateDialog>();
        dialog->linkButton()->click();
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://nuvela.example/u"_s)});
        QVERIFY(bridge.snacks.isEmpty());
        // From here the launcher refuses, so the second click on the same link takes the failing
        // path and the snack bar names the address.
        launcher.systemOpens = false;
        dialog->linkButton()->click();
        QCOMPARE(bridge.snacks, QStringList{u"לא ניתן לפתוח קישור: https://nuvela.example/u"_s});
        // The dialog stays until it is answered.
        QCOMPARE(window.top<AppUpdateDialog>(), dialog);
        dialog->laterButton()->click();
        QVERIFY(runTask(std::move(shown)).ok());
    }

    void ratingFormFollowsTheStars()
    {
        Window window;
        // Without an auth provider the form can still be filled in; this test sends nothing.
        auto *dialog = new RatingDialog(nullptr);
        auto shown = window.navigator->push(dialog, RouteSettings::popup(u"/app-rating"_s));
        QCOMPARE(dialog->stars().size(), 5);
        // The list counts from 0 and the tooltips from 1, so index 2 is the star for a rating of
        // 3.
        QCOMPARE(dialog->stars().at(2)->toolTip(), u"3 כוכבים"_s);
        QVERIFY(!dialog->sendButton()->isEnabled());
        QCOMPARE(dialog->sendButton()->label(), u"שלח פידבק"_s);
        QVERIFY(!dialog->feedbackBox()->isVisible());
        // Index 1 sets a rating of 2, a low one: the feedback box opens and the note about the
        // store stays hidden.
        dialog->stars().at(1)->click();
        QCOMPARE(dialog->rating(), 2);
        QVERIFY(dialog->feedbackBox()->isVisible());
        QVERIFY(!dialog->storeNote()->isVisible());
        QVERIFY(dialog->sendButton()->isEnabled());
        // The limit also holds for text set from code: 700 letters go in and kMaxFeedback remain.
        dialog->feedbackField()->setPlainText(QString(700, u'א'));
        QCOMPARE(dialog->feedbackField()->toPlainText().size(), RatingDialog::kMaxFeedback);
        saveShot(window.root.get(), u"prompt_rating_low"_s);
        // The fifth star turns the form round: the box closes, the store note appears and the
        // caption changes from feedback to rating.
        dialog->stars().at(4)->click();
        QVERIFY(!dialog->feedbackBox()->isVisible());
        QVERIFY(dialog->storeNote()->isVisible());
        QCOMPARE(dialog->sendButton()->label(), u"שלח דירוג"_s);
        dialog->laterButton()->click();
        QVERIFY(runTask(std::move(shown)).ok());
    }

    void withoutSessionThanksAtOnce()
    {
        Window window;
        auto *dialog = new RatingDialog(nullptr);
        auto shown = window.navigator->push(dialog, RouteSettings::popup(u"/app-rating"_s));
        dialog->setRating(5);
        // With no session send() makes no request, as the server count of 0 shows, yet it succeeds
        // and moves on to the thanks.
        QVERIFY(runTask(dialog->send()).ok());
        QVERIFY(dialog->sent());
        QCOMPARE(fx->server.count(), 0);
        QCOMPARE(dialog->thanksText()->text(), u"שמחים שאתה אוהב את Nuvela. הדירוג נשמר בצוות הפיתוח."_s);
        saveShot(window.root.get(), u"prompt_rating_thanks"_s);
        dialog->closeButton()->click();
        QVERIFY(runTask(std::move(shown)).ok());
    }

    // Three spaces trim to nothing, and then the key is left out of the body instead of being sent
    // empty. The padded text goes without its outer spaces.
    void sendsRatingAndTrimmedFeedback_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hasFeedback");
        QTest::newRow("low, empty field") << 2 << u"   "_s << false;
        QTest::newRow("low with text") << 3 << u"  יותר מהר  "_s << true;
        // Typed at 2, then raised: the text still goes.
        QTest::newRow("raised after typing") << 5 << u"טוב"_s << true;
    }
    void sendsRatingAndTrimmedFeedback()
    {
        QFETCH(int, rating);
        QFETCH(QString, typed);
        QFETCH(bool, hasFeedback);
        auto auth = signedIn();
        Window window;
        auto *dialog = new RatingDialog(auth.get());
        auto shown = window.navigator->push(dialog, RouteSettings::popup(u"/app-rating"_s));
        // A low rating comes first because the text field belongs to it. The row's own rating
        // follows, so at 5 the field is hidden again while its text is kept.
        dialog->setRating(2);
        dialog->feedbackField()->setPlainText(typed);
        dialog->setRating(rating);
        // Queued before send(), because runTask() carries the request through to its reply.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QVERIFY(runTask(dialog->send()).ok());
        // Counted by path, since the probe made while signing in reached the same server.
        QCOMPARE(fx->server.countFor(u"/feedback/app-rating"_s), 1);
        const QJsonObject body = fx->server.last().json.toObject();
        QCOMPARE(body.value(u"rating"_s).toInt(), rating);
        QCOMPARE(body.contains(u"feedback"_s), hasFeedback);
        if (hasFeedback)
            QCOMPARE(body.value(u"feedback"_s).toString(), typed.trimmed());
        QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer t-1"));
        QVERIFY(dialog->sent());
        // A rating the server accepted is also remembered locally; the failed send below leaves
        // this key unset.
        QCOMPARE(fx->prefs.value(RatingService::kLastValueKey).toInt(), rating);
        dialog->closeButton()->click();
        QVERIFY(runTask(std::move(shown)).ok());
    }

    void failedSendKeepsTheForm()
    {
        auto auth = signedIn();
        Window window;
        auto *dialog = new RatingDialog(auth.get());
        auto shown = window.navigator->push(dialog, RouteSettings::popup(u"/app-rating"_s));
        dialog->setRating(4);
        // The message of this reply is expected word for word in the dialog's error.
        fx->server.enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"rest_invalid_param"_s}, {u"message"_s, u"הדירוג לא נשמר"_s}}));
        // The task itself ends well although the server refused: send() handles the refusal and
        // reports it through error().
        QVERIFY(runTask(dialog->send()).ok());
        QVERIFY(!dialog->sent());
        // The sending state has to end on failure too, or the rating could not be sent again from
        // the same form.
        QVERIFY(!dialog->sending());
        QCOMPARE(dialog->error(), std::optional<QString>(u"הדירוג לא נשמר"_s));
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(!fx->prefs.contains(RatingService::kLastValueKey));
        // After a failed send a tap outside still closes the dialog, so nobody is held in it by an
        // error.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(runTask(std::move(shown)).ok());
    }
};

NUVELA_TEST_MAIN(TstPromptDialogs)
#include "tst_prompt_dialogs.moc"
