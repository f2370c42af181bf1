// The cloud prompt after sign-in and the cloud storage screen against a
// scripted server: "המשך" only with a connection and the tick, the link from
// a provider card (the browser, the confirmation, the list read again), an
// address-less answer, the connection cards with their usage bars and an
// unknown provider, the code dialog that a blank code keeps open, and
// disconnecting.

#include "providers/cloud_provider.h"
#include "screens/common/cloud/cloud_parts.h"
#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/common/cloud_connect_screen.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include "support/api_test_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/recorded_requests.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drives the two cloud screens through their own widgets, with a CloudProvider talking to the
// fixture's server. Replies are scripted by path with setApart, and a path's reply is swapped in
// the middle of a test to make the next read of it answer differently, so the order of swaps and
// clicks matters. A test pushes its screen onto a fresh Navigator, clicks, and checks widget
// state, the addresses kept by the launcher, the snacks kept by the bridge and the requests the
// server recorded. A QSignalSpy is made before the action it waits for, and dialogs are fetched by
// object name through popup.
QJsonObject connection(qint64 id, const QString &provider, bool primary, std::optional<qint64> used = {},
                       std::optional<qint64> limit = {})
{
    QJsonObject item{{u"id"_s, id},
                     {u"provider"_s, provider},
                     {u"is_primary"_s, primary},
                     {u"account_email"_s, QString(provider + u"@example.com"_s)}};
    // Asks whether a value was given, not whether it is zero: a used of 0 is still written, as for
    // the onedrive entry with 0 of 5, while no value leaves the key out.
    if (used)
        item.insert(u"storage_used"_s, *used);
    if (limit)
        item.insert(u"storage_limit"_s, *limit);
    return item;
}

// The shape of the answer to a list read. The tests set it again under the same path whenever the
// server's list is meant to have changed.
CannedReply listReply(const QJsonArray &items)
{
    return CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"connections"_s, items}});
}

} // namespace

// Qt Test finds the private slots by itself and runs initTestCase once, then init and cleanup
// around every test function. The helpers above the slots section are not run as tests.
class TstCloudScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<FakeUrlLauncher> launcher;
    std::unique_ptr<CloudProvider> cloud;
    // The tests hand it raw screen pointers and delete none of them. Those screens hold
    // cloud.get(), so the navigator has to go before the provider does.
    std::unique_ptr<Navigator> nav;

    // Looks the child up afresh on every poll, for at most 5 seconds, since a dialog opens only
    // after a reply has come. Null means that no child of that type and name was there at the last
    // look; one that is found but still hidden is returned as it is.
    template <typename T>
    T *popup(const QString &name)
    {
        T *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = nav->findChild<T *>(name)) && found->isVisible(); }, 5000);
        return found;
    }
    // An ordinary run leaves at the first check and skips the resizing and the waits. With the
    // variable set, "cloud_prompt" gives cloud_prompt_500 and cloud_prompt_1400.
    void shoot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            nav->resize(width, 900);
            QTest::qWait(200);
            saveShot(nav.get(), name + u'_' + QString::number(width));
        }
        // Back to the width init gave, so the rest of the test sees the same layout whether or not
        // pictures were taken.
        nav->resize(500, 900);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Builds everything anew, so no scripted reply, recorded request, snack or opened address
    // carries over from one test to the next.
    void init()
    {
        fx = std::make_unique<ApiTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
        launcher = std::make_unique<FakeUrlLauncher>();
        cloud = std::make_unique<CloudProvider>();
        // The token is set directly; no sign-in is played through here.
        cloud->setToken(u"tok"_s);
        nav = std::make_unique<Navigator>();
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 900);
        // isVisible() on a child is true only when all its ancestors up to the window are shown,
        // so the checks below depend on this window being up.
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    // Takes things down in the reverse order of init, users before what they use.
    void cleanup()
    {
        nav.reset();
        // Widgets given up with deleteLater are destroyed here, while the provider, launcher and
        // bridge still exist, instead of at some later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cloud.reset();
        launcher.reset();
        bridge.reset();
        fx.reset();
    }

    // Tries the conditions one at a time: the tick with no connection, a connection with no tick,
    // then both, and only the last enables the button. Skipping works in the first state and the
    // last, which is why skipped ends at 2 and continued at 1.
    void promptNeedsAConnectionAndTheTick()
    {
        fx->server.setApart(u"/cloud/connections"_s, listReply({}));
        int continued = 0;
        int skipped = 0;
        // Made before the screen, whose own load it has to see. The wait below asks for two
        // signals as well as for isLoading() to be false, because that flag alone could be false
        // before the load has begun.
        QSignalSpy changed(cloud.get(), &CloudProvider::changed);
        auto *prompt = new CloudConnectScreen([&] { ++continued; }, [&] { ++skipped; }, cloud.get());
        nav->push(prompt, {u"/cloud-connect"_s});
        // It reads the list itself.
        QTRY_VERIFY(changed.size() >= 2 && !cloud->isLoading());
        for (const QString &key : {u"google_drive"_s, u"dropbox"_s, u"onedrive"_s})
            QVERIFY(prompt->connectButton(key)->isVisible());
        QVERIFY(!prompt->moreNote()->isVisible());
        prompt->acknowledgeBox()->setChecked(true);
        QVERIFY(prompt->continueButton()->isDisabledFlag());
        shoot(u"cloud_prompt"_s);
        prompt->skipButton()->click();
        QCOMPARE(skipped, 1);

        // With one connection the tick decides.
        fx->server.setApart(u"/cloud/connections"_s, listReply({connection(1, u"dropbox"_s, true)}));
        // Taken off before the new list is read, so the next check on the button sees a connection
        // without the tick.
        prompt->acknowledgeBox()->setChecked(false);
        // The load is run on the shared provider, not on the prompt: the prompt has to follow the
        // provider's change by itself.
        QVERIFY(runTask(cloud->loadConnections()).ok());
        QVERIFY(prompt->moreNote()->isVisible());
        QVERIFY(!prompt->connectButton(u"dropbox"_s)->isVisible());
        QVERIFY(prompt->connectButton(u"onedrive"_s)->isVisible());
        QVERIFY(prompt->continueButton()->isDisabledFlag());
        prompt->acknowledgeBox()->setChecked(true);
        QVERIFY(!prompt->continueButton()->isDisabledFlag());
        prompt->continueButton()->click();
        QCOMPARE(continued, 1);
        prompt->skipButton()->click();
        QCOMPARE(skipped, 2);
    }

    // The page opens, "ביטול" closes the confirmation and the list is read
    // again all the same; an answer without an address says so and the card
    // can be pressed again.
    void promptLinksAProvider()
    {
        fx->server.setApart(u"/cloud/connections"_s, listReply({}));
        QSignalSpy changed(cloud.get(), &CloudProvider::changed);
        auto *prompt = new CloudConnectScreen([] {}, [] {}, cloud.get());
        nav->push(prompt, {u"/cloud-connect"_s});
        QTRY_VERIFY(changed.size() >= 2 && !cloud->isLoading());
        const QString page = fx->server.siteUrl() + u"/consent/1"_s;
        fx->server.setApart(u"/cloud/connect"_s, CannedReply::json(200, QJsonObject{{u"auth_url"_s, page}}));
        QSignalSpy finished(prompt, &CloudConnectScreen::connectFinished);
        prompt->connectButton(u"google_drive"_s)->click();
        // Checked with no wait after the click, so the card must turn busy within the click
        // itself. The other cards stay free to press.
        QVERIFY(prompt->connectButton(u"google_drive"_s)->isBusy());
        QVERIFY(prompt->connectButton(u"dropbox"_s)->isEnabled());
        auto *confirm = popup<DismissibleModalCard>(u"CloudConnectConfirm"_s);
        QVERIFY(confirm);
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl(page)});
        // Swapped while the confirmation is still open: the first read gave an empty list, and
        // only a second read after the dialog closes can find google_drive linked.
        fx->server.setApart(u"/cloud/connections"_s, listReply({connection(5, u"google_drive"_s, true)}));
        confirm->findChild<QPushButton *>(u"CloudConnectConfirmCancel"_s)->click();
        // The signal has to come after the list was read again, as the checks that follow do not
        // wait.
        QVERIFY(finished.wait(5000));
        // Read again after "ביטול" too.
        QVERIFY(cloud->isProviderConnected(u"google_drive"_s));
        QVERIFY(!prompt->connectButton(u"google_drive"_s)->isVisible());

        fx->server.setApart(u"/cloud/connect"_s, CannedReply::json(200, QJsonObject{{u"auth_url"_s, u""_s}}));
        prompt->connectButton(u"dropbox"_s)->click();
        // wait() needs a new emission, so the one from the first linking does not satisfy it.
        QVERIFY(finished.wait(5000));
        QCOMPARE(bridge->snacks.last(), u"שגיאה בהתחלת חיבור ענן"_s);
        QVERIFY(!prompt->connectButton(u"dropbox"_s)->isBusy());
        QVERIFY(prompt->connectButton(u"dropbox"_s)->isEnabled());
        // Still the one page from the first linking; the second attempt opened nothing.
        QCOMPARE(launcher->opened.size(), 1);
    }

    // The four connections differ in usage on purpose: 950 of 1000 is 95% and counts as nearly
    // full, 900 of 1000 is 90% and does not, box has a limit of 0, and onedrive has no figures and
    // so gets no bar at all.
    void settingsCards()
    {
        fx->server.setApart(
            u"/cloud/connections"_s,
            listReply({connection(1, u"google_drive"_s, true, 950, 1000), connection(2, u"dropbox"_s, false, 900, 1000),
                       connection(3, u"box"_s, false, 100, 0), connection(4, u"onedrive"_s, false)}));
        auto *screen = new CloudSettingsScreen(cloud.get());
        nav->push(screen, {u"/cloud-settings"_s});
        QTRY_COMPARE(screen->connectionCards().size(), 4);
        const QList<QFrame *> cards = screen->connectionCards();
        const auto bar = [](QFrame *card) { return card->findChild<QProgressBar *>(u"CloudUsageBar"_s); };
        // A missing label reads as an empty string, so a comparison fails with a message instead
        // of crashing on null.
        const auto text = [](QFrame *card, const QString &name) {
            auto *label = card->findChild<QLabel *>(name);
            return label ? label->text() : QString();
        };
        QVERIFY(bar(cards[0])->property("nearlyFull").toBool());
        QCOMPARE(bar(cards[0])->property("barColor").toString(), QColor::fromRgb(AppTheme::kErrorStrong).name());
        QVERIFY(!bar(cards[1])->property("nearlyFull").toBool());
        // name() leaves the alpha out, so both sides compare in the #rrggbb form.
        QCOMPARE(bar(cards[1])->property("barColor").toString(), QColor::fromRgba(0xFF0061FE).name());
        QCOMPARE(text(cards[0], u"CloudUsageText"_s), u"950 B / 1000 B"_s);
        QVERIFY(cards[0]->findChild<QLabel *>(u"CloudPrimaryBadge"_s));
        QVERIFY(!cards[0]->findChild<QPushButton *>(u"CloudSetPrimary"_s));
        QVERIFY(cards[1]->findChild<QPushButton *>(u"CloudSetPrimary"_s));
        // An unknown provider by its key; a limit of 0 leaves the bar empty.
        QCOMPARE(text(cards[2], u"CloudConnectionName"_s), u"box"_s);
        QCOMPARE(bar(cards[2])->value(), 0);
        QCOMPARE(text(cards[2], u"CloudUsageText"_s), u"100 B / 0 B"_s);
        QVERIFY(!bar(cards[3]));
        shoot(u"cloud_settings"_s);

        // Disconnecting names the key too; "ביטול" sends nothing.
        cards[2]->findChild<QPushButton *>(u"CloudDisconnect"_s)->click();
        auto *dialog = popup<DismissibleModalCard>(u"CloudDisconnectDialog"_s);
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel *>(u"CloudDisconnectText"_s)->text().startsWith(u"האם לנתק את box?"_s));
        dialog->findChild<QPushButton *>(u"CloudDisconnectCancel"_s)->click();
        // The first dialog must be gone before the next press, or popup could find the old one by
        // the same name.
        QTRY_VERIFY(!nav->findChild<DismissibleModalCard *>(u"CloudDisconnectDialog"_s));
        // Answers the paths that have no reply of their own, here the DELETE that the second
        // dialog sends.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QCOMPARE(fx->server.countFor(u"/cloud/connections/3"_s), 0);
        QSignalSpy acted(screen, &CloudSettingsScreen::actionFinished);
        // The cards are asked for again instead of using the list taken earlier, whose pointers
        // would be stale if the screen had rebuilt its cards.
        screen->connectionCards()[2]->findChild<QPushButton *>(u"CloudDisconnect"_s)->click();
        dialog = popup<DismissibleModalCard>(u"CloudDisconnectDialog"_s);
        dialog->findChild<QPushButton *>(u"CloudDisconnectConfirm"_s)->click();
        QVERIFY(acted.wait(5000));
        QCOMPARE(requestsTo(fx->server, "DELETE", u"/cloud/connections/3"_s).size(), 1);
        QCOMPARE(bridge->snacks.last(), u"הענן נותק"_s);
        // The scripted list still holds four connections, so the third card count comes from
        // dropping the entry after the DELETE and not from reading the list again.
        QTRY_COMPARE(screen->connectionCards().size(), 3);
    }

    // The sheet offers the providers not yet linked; the code dialog stays
    // open on a blank code and sends the code and an empty state.
    void addAProviderWithItsCode()
    {
        fx->server.setApart(u"/cloud/connections"_s, listReply({connection(1, u"google_drive"_s, true)}));
        auto *screen = new CloudSettingsScreen(cloud.get());
        nav->push(screen, {u"/cloud-settings"_s});
        QTRY_COMPARE(screen->connectionCards().size(), 1);
        screen->addButton()->click();
        auto *sheet = popup<BottomSheet>(u"CloudAddSheet"_s);
        QVERIFY(sheet);
        QList<QPushButton *> rows = sheet->findChildren<QPushButton *>(u"CloudAddRow"_s);
        // Three rows although one provider is linked: the linked one keeps its row, disabled and
        // marked, and does not disappear.
        QCOMPARE(rows.size(), 3);
        QVERIFY(!rows[0]->isEnabled());
        QVERIFY(rows[0]->findChild<QLabel *>(u"CloudAddRowLinked"_s));
        const QString page = fx->server.siteUrl() + u"/consent/2"_s;
        fx->server.setApart(u"/cloud/connect"_s, CannedReply::json(200, QJsonObject{{u"auth_url"_s, page}}));
        // The third row is onedrive, as the provider in the request body further down confirms.
        rows[2]->click();
        auto *dialog = popup<DismissibleModalCard>(u"CloudCodeDialog"_s);
        QVERIFY(dialog);
        // The screen is busy while the dialog waits for the code, and the add button is off so
        // that a second linking cannot start beside this one.
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->addButton()->isEnabled());
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl(page)});
        auto *ok = dialog->findChild<QPushButton *>(u"CloudCodeOk"_s);
        dialog->findChild<QLineEdit *>(u"CloudCodeField"_s)->setText(u"   "_s);
        ok->click();
        // Leaves time for a dialog closing or a request going out; checked right after the click,
        // both could be missed.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QCOMPARE(fx->server.countFor(u"/cloud/callback"_s), 0);
        shoot(u"cloud_code_dialog"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // Set before the code is sent, so that the read after linking finds the second connection
        // and the card count can reach 2.
        fx->server.setApart(
            u"/cloud/connections"_s,
            listReply({connection(1, u"google_drive"_s, true), connection(2, u"onedrive"_s, false, 0, 5)}));
        QSignalSpy acted(screen, &CloudSettingsScreen::actionFinished);
        // The spaces around the code are there to be trimmed: the body below must hold "abc123"
        // alone.
        dialog->findChild<QLineEdit *>(u"CloudCodeField"_s)->setText(u" abc123 "_s);
        ok->click();
        QVERIFY(acted.wait(5000));
        const QList<RecordedRequest> sent = requestsTo(fx->server, u"/cloud/callback"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json.toObject(),
                 (QJsonObject{{u"provider"_s, u"onedrive"_s}, {u"code"_s, u"abc123"_s}, {u"state"_s, u""_s}}));
        QCOMPARE(bridge->snacks.last(), u"הענן חובר בהצלחה!"_s);
        QTRY_COMPARE(screen->connectionCards().size(), 2);
        QVERIFY(!screen->isBusy());
    }
};

NUVELA_TEST_MAIN(TstCloudScreens)
#include "tst_cloud_screens.moc"
