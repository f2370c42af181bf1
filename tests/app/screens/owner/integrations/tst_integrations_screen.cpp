// The integrations overview against a scripted server: its sections and
// cards by the Gmail status, the cloud links and the card-clearing setting,
// the video section for a support administrator only, and the Gmail link
// through the Google sign-in (a cancel sends nothing, a missing code, a
// success without an address, a refusal, a failure).

#include "models/user_type.h"
#include "providers/auth_provider.h"
#include "providers/cloud_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/owner/integrations/integrations_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/fake_google_sign_in.h"
#include "support/fake_url_launcher.h"
#include "support/recorded_requests.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// The screen receives plain pointers to the three providers through Holders, so these members must
// outlive the navigator's pages. The URL launcher and Google sign-in fakes are not handed to the
// screen; they only have to exist while it runs.
class TstIntegrationsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<CloudProvider> cloud;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<FakeUrlLauncher> launcher;
    std::unique_ptr<FakeGoogleSignIn> google;
    std::unique_ptr<Navigator> nav;

    // The argument is the body of the Gmail status reply. setApart() binds a reply to one path, so
    // the status does not depend on the order of other requests. Null is returned if the statuses
    // have not loaded within ten seconds.
    IntegrationsScreen *open(const QJsonObject &gmail)
    {
        fx->server.setApart(u"/gmail/status"_s, CannedReply::json(200, gmail));
        auto *screen = new IntegrationsScreen(IntegrationsScreen::Holders{auth.get(), owner.get(), cloud.get()});
        QSignalSpy loaded(screen, &IntegrationsScreen::statusesLoaded);
        nav->push(screen, {u"IntegrationsScreen"_s});
        return loaded.wait(10000) ? screen : nullptr;
    }
    static QString subtitle(QFrame *card)
    {
        auto *label = card ? card->findChild<QLabel *>(u"IntegrationSubtitle"_s) : nullptr;
        // Right-to-left marks (U+200F) are removed so that the expected texts can be written
        // plainly. A missing card or label gives an empty text.
        return label ? label->text().remove(QChar(0x200F)) : QString();
    }
    // Reads the card's connected property; a null card counts as not connected.
    static bool connected(QFrame *card) { return card && card->property("connected").toBool(); }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        fx->storeSession(u"owner"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        owner = std::make_unique<OwnerProvider>();
        // The owner and cloud providers are given the token directly, the same one that the auth
        // provider restores from the stored session.
        owner->setToken(u"tok"_s);
        cloud = std::make_unique<CloudProvider>();
        cloud->setToken(u"tok"_s);
        bridge = std::make_unique<RecordingUiBridge>();
        launcher = std::make_unique<FakeUrlLauncher>();
        google = std::make_unique<FakeGoogleSignIn>();
        nav = std::make_unique<Navigator>();
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 900);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        // Pages first, then their deferred deletes, then the fakes and providers those pages may
        // still use; the server fixture goes last.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        google.reset();
        launcher.reset();
        bridge.reset();
        cloud.reset();
        owner.reset();
        auth.reset();
        fx.reset();
    }

    void cardsFollowTheHolders()
    {
        fx->server.setApart(
            u"/cloud/connections"_s,
            CannedReply::json(
                200,
                QJsonObject{{u"connections"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"provider"_s, u"dropbox"_s}}}}}));
        // Connections and settings are loaded into the providers before the screen opens, so its
        // first build can already take the Dropbox and CardCom states from them.
        QVERIFY(runTask(cloud->loadConnections()).ok());
        fx->server.setApart(u"/owner/settings"_s,
                            CannedReply::json(200, QJsonObject{{u"default_payment_provider"_s, u"cardcom"_s}}));
        QVERIFY(runTask(owner->loadSettings(true)).ok());
        IntegrationsScreen *screen = open({{u"connected"_s, true}, {u"email"_s, u" "_s}});
        QVERIFY(screen);
        // Four sections in this order. The video section is absent for an ordinary owner, which
        // the missing Zoom card below confirms too.
        QCOMPARE(screen->sectionTitles(),
                 (QStringList{u"☁️ אחסון ענן"_s, u"📧 מייל והודעות"_s, u"🔔 התראות ולוח שנה"_s,
                              u"💳 תשלומים וסליקה"_s}));
        QVERIFY(connected(screen->card(u"Dropbox"_s)));
        QVERIFY(!connected(screen->card(u"Google Drive"_s)));
        QCOMPARE(subtitle(screen->card(u"Google Drive"_s)), u"15GB חינם"_s);
        // Connected with a blank address.
        QVERIFY(connected(screen->card(u"Gmail"_s)));
        // An address of one blank counts as none, so the card shows its general description while
        // still being connected.
        QCOMPARE(subtitle(screen->card(u"Gmail"_s)), u"סנכרון מסמכים וחשבוניות"_s);
        QVERIFY(connected(screen->card(u"WhatsApp"_s)));
        // WhatsApp is shown as connected and offers no connect button.
        QVERIFY(!screen->card(u"WhatsApp"_s)->findChild<QPushButton *>(u"IntegrationConnect"_s));
        QVERIFY(!connected(screen->card(u"Google Calendar"_s)));
        QVERIFY(connected(screen->card(u"CardCom"_s)));
        QCOMPARE(subtitle(screen->card(u"CardCom"_s)), u"סליקת אשראי — מחובר"_s);
        QVERIFY(!screen->card(u"Zoom"_s));
        shoot(u"integrations"_s);

        // A cloud card opens the cloud storage screen.
        screen->card(u"Google Drive"_s)->findChild<QPushButton *>(u"IntegrationConnect"_s)->click();
        QTRY_VERIFY(qobject_cast<CloudSettingsScreen *>(nav->currentPage()));
        nav->pop();
        // The calendar card opens the site's events page.
        QTRY_COMPARE(nav->currentPage(), screen);
        screen->card(u"Google Calendar"_s)->findChild<QPushButton *>(u"IntegrationConnect"_s)->click();
        // The launcher is checked right after the click, without waiting. Only the end of the path
        // is compared, so the test does not depend on the site's host.
        QCOMPARE(launcher->opened.size(), 1);
        QVERIFY(launcher->opened.first().path().endsWith(u"/he/events/"_s));
    }

    void gmailThroughTheGoogleSignIn()
    {
        // The text "true" is not accepted as a connection; the status must be a JSON boolean.
        IntegrationsScreen *screen = open({{u"connected"_s, u"true"_s}});
        QVERIFY(screen);
        QVERIFY(!connected(screen->card(u"Gmail"_s)));
        QSignalSpy finished(screen, &IntegrationsScreen::gmailConnectFinished);
        // Clicks connect and waits for the attempt to end. The signal may come during the click
        // itself, and wait() would miss it, so the count from before the click is compared first.
        const auto press = [&] {
            const qsizetype before = finished.size();
            screen->card(u"Gmail"_s)->findChild<QPushButton *>(u"IntegrationConnect"_s)->click();
            return finished.size() > before || finished.wait(10000);
        };
        // Cancelled: nothing sent, nothing said.
        google->answer = FakeGoogleSignIn::Answer::cancel;
        QVERIFY(press());
        QCOMPARE(fx->server.countFor(u"/gmail/exchange-app-code"_s), 0);
        QVERIFY(bridge->snacks.isEmpty());
        // No code.
        google->answer = FakeGoogleSignIn::Answer::account;
        // Google returned an account but no server code, so there is nothing to exchange: the user
        // is told and no request goes out.
        google->account.serverAuthCode = QString();
        QVERIFY(press());
        QCOMPARE(bridge->snacks.last(), u"לא התקבל קוד הרשאה מגוגל"_s);
        QCOMPARE(fx->server.countFor(u"/gmail/exchange-app-code"_s), 0);
        // Linked without an address in the reply: the Google account's.
        google->account.serverAuthCode = u"4/code"_s;
        // The exchange path has no reply of its own here, so it is answered by the default one.
        // The status gets a different address, which shows where each text comes from: the message
        // uses the Google account, the card the status loaded afterwards.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.setApart(
            u"/gmail/status"_s,
            CannedReply::json(200, QJsonObject{{u"connected"_s, true}, {u"email"_s, u"g@x.example"_s}}));
        QVERIFY(press());
        QCOMPARE(bridge->snacks.last(), u"Gmail חובר בהצלחה: owner@gmail.example"_s);
        // The whole body is compared: the code is the only thing sent.
        QCOMPARE(requestsTo(fx->server, u"/gmail/exchange-app-code"_s).last().json.toObject(),
                 (QJsonObject{{u"server_auth_code"_s, u"4/code"_s}}));
        QVERIFY(connected(screen->card(u"Gmail"_s)));
        QCOMPARE(subtitle(screen->card(u"Gmail"_s)), u"g@x.example"_s);
        // Unlinked again: refused with and without a message; a failing sign-in.
        fx->server.setApart(u"/gmail/status"_s, CannedReply::json(200, QJsonObject{{u"connected"_s, false}}));
        // setApart() changes only what the server will answer; the screen keeps its connected
        // state until the statuses are loaded again.
        QVERIFY(runTask(screen->loadStatuses()).ok());
        // The refusal comes with HTTP 200, so the outcome is decided by the success field, not by
        // the status code.
        fx->server.setDefaultReply(
            CannedReply::json(200, QJsonObject{{u"success"_s, false}, {u"message"_s, u"נדחה"_s}}));
        QVERIFY(press());
        QCOMPARE(bridge->snacks.last(), u"נדחה"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        QVERIFY(press());
        // Without a message in the reply the general error text is shown.
        QCOMPARE(bridge->snacks.last(), u"שגיאה בחיבור Gmail"_s);
        google->answer = FakeGoogleSignIn::Answer::failure;
        QVERIFY(press());
        // A sign-in that fails adds its own detail after the colon; only the fixed beginning is
        // compared.
        QVERIFY(bridge->snacks.last().startsWith(u"שגיאה בחיבור Gmail: "_s));
    }

private:
    // Kept outside the slots so that QtTest does not run it as a test.
    void shoot(const QString &name)
    {
        // Without a screenshot directory the two resizes and waits are skipped.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            nav->resize(width, 900);
            // Gives the layout time to settle at the new width before the picture is taken.
            QTest::qWait(200);
            saveShot(nav.get(), name + u'_' + QString::number(width));
        }
        // Back to the size set in init(), since the calling test goes on using the window.
        nav->resize(500, 900);
    }
};

// Includes the moc output that the Q_OBJECT class in this .cpp file needs.
NUVELA_TEST_MAIN(TstIntegrationsScreen)
#include "tst_integrations_screen.moc"
