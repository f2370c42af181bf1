// The push settings, the sound choice with the bell chime, and the tile
// preferences: what each shows per role, what a change sends, and how a
// failure is told.

#include "screens/common/notifications/push_settings_screen.h"
#include "screens/common/notifications/push_sound_settings_screen.h"
#include "screens/common/notifications/widget_preferences_screen.h"
#include "widgets/media/bell_sound_service.h"

#include "support/recording_audio_player.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The catalogue mixes a full entry with two uneven ones: "bell" has no label and the bare 7 is not
// an object. soundPicks expects three entries from these four, so the 7 must be dropped while
// "bell" is kept and named by its id.
QJsonObject soundReply()
{
    return {{u"current"_s, u"chime"_s},
            {u"catalog"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"default"_s}, {u"label"_s, u"ברירת מחדל"_s}},
                        QJsonObject{{u"id"_s, u"chime"_s}, {u"label"_s, u"צלצול"_s}}, QJsonObject{{u"id"_s, u"bell"_s}},
                        7}}};
}

} // namespace

// Each test queues its replies before it opens the screen, because the load that starts on opening
// takes the next queued reply. A reply queued later would go to a later request instead.
class TstPushSettingsScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    void signedInAs(UserType type, QJsonObject user = {})
    {
        assumeIdentity(type);
        AuthProvider::Identity id;
        id.token = u"tok"_s;
        id.userType = type;
        // An empty user is not assigned, so the identity keeps whatever its user field starts
        // with.
        if (!user.isEmpty())
            id.user = user;
        auth->setIdentity(id);
    }
    // Pushes the screen and gives its first load up to five seconds. The result of the wait is
    // dropped, so a load that hangs shows up in the caller's next check rather than here.
    template <typename Screen>
    Screen *open(Screen *screen)
    {
        window->navigator->push(screen, RouteSettings(u"/screen"_s));
        (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        QVERIFY(showWindow(QSize(500, 900)));
        // The bell service is one shared instance for the whole process, so an address or preview
        // left by one test would change what the next one hears. It is therefore reset both before
        // and after each test.
        BellSoundService::instance().resetForTests();
    }
    void cleanup()
    {
        endSession();
        BellSoundService::instance().resetForTests();
    }

    void sectionsPerRole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<int>("sections");
        QTest::newRow("parent") << int(UserType::parent) << false << 6;
        QTest::newRow("staff") << int(UserType::employee) << false << 6;
        QTest::newRow("manager") << int(UserType::employee) << true << 7;
        QTest::newRow("owner") << int(UserType::owner) << false << 7;
        QTest::newRow("support") << int(UserType::supportAdmin) << false << 7;
    }
    void sectionsPerRole()
    {
        QFETCH(int, type);
        QFETCH(bool, manager);
        QFETCH(int, sections);
        // The manager flag is the number 1 rather than a JSON true, so the manager row also proves
        // that a numeric flag counts.
        signedInAs(UserType(type), manager ? QJsonObject{{u"is_manager"_s, 1}} : QJsonObject{});
        server().enqueue(
            CannedReply::json(200, QJsonObject{{u"preferences"_s, QJsonObject{{u"push_absence"_s, u"0"_s}}}}));
        auto *screen = open(new PushSettingsScreen(auth.get()));
        QCOMPARE(screen->sectionTitles().size(), sections);
        // Compares both ways: with seven sections the clock switch must exist, and with six it
        // must be absent.
        QCOMPARE(screen->switchFor(u"push_employee_clock"_s) != nullptr, sections == 7);
        QVERIFY(screen->switchFor(u"push_arrival"_s)->isChecked()); // missing key: on
        QVERIFY(screen->switchFor(u"push_absence"_s)->isChecked()); // the text "0": on
        QVERIFY(!screen->switchFor(u"push_otp_code"_s)); // mandatory: no switch
    }

    // A change sends the whole map; the master switch greys the others; a
    // failure keeps the switch and says so.
    void changesAndFailures()
    {
        signedInAs(UserType::owner);
        // The two channel flags stand beside "preferences" in the reply, while the save checked
        // below sends them inside that map.
        server().enqueue(CannedReply::json(200,
                                           QJsonObject{{u"preferences"_s, QJsonObject{{u"push_arrival"_s, true}}},
                                                       {u"push_enabled"_s, true},
                                                       {u"sms_enabled"_s, false}}));
        auto *screen = open(new PushSettingsScreen(auth.get()));
        saveShot(window->root.get(), u"push_settings_500"_s);
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"push_settings_1400"_s);
        window->root->resize(500, 900);
        // The reply has no push_departure, so its switch starts on and this click must send false.
        screen->switchFor(u"push_departure"_s)->click();
        QTRY_COMPARE(requestsTo("POST", u"/push/preferences"_s).size(), 1);
        QCOMPARE(lastTo(u"/push/preferences"_s)->json.toObject().value(u"preferences"_s).toObject(),
                 (QJsonObject{{u"push_arrival"_s, true},
                              {u"push_departure"_s, false},
                              {u"push_enabled"_s, true},
                              {u"sms_enabled"_s, false}}));
        // Waits until the first save is over, so the next click is not made while one is still
        // running.
        QTRY_VERIFY(!screen->isSaving());

        screen->switchFor(u"push_enabled"_s)->click();
        // Checked straight after the click, without waiting: the other switches grey out before
        // the save is answered.
        QVERIFY(!screen->switchFor(u"push_arrival"_s)->isEnabled());
        QTRY_COMPARE(requestsTo("POST", u"/push/preferences"_s).size(), 2);
        QTRY_VERIFY(!screen->isSaving());

        server().enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"x"_s}, {u"message"_s, u"תקלה"_s}}));
        // The click before left the master switch off, so this one turns it on. The save fails,
        // yet both the switch and the stored value stay on, unlike the sound choice, which goes
        // back after a failure.
        screen->switchFor(u"push_enabled"_s)->click();
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה בשמירה: "_s));
        QVERIFY(screen->switchFor(u"push_enabled"_s)->isChecked());
        QCOMPARE(screen->prefs().value(u"push_enabled"_s), true);
    }

    void signedOutShowsNotSignedIn()
    {
        assumeIdentity(UserType::owner);
        // Clears the identity that was just assumed, so the screen opens without a token and must
        // set its error by itself.
        auth->setIdentity({});
        auto *screen = open(new PushSettingsScreen(auth.get()));
        QCOMPARE(screen->error(), std::optional<QString>(u"לא מחובר"_s));
    }

    // "default" plays nothing; another id its bundled file; a pick while one
    // is saved is ignored; a failed save puts the choice back.
    void soundPicks()
    {
        // Collects the addresses and volumes played, in order, for the checks below to read back.
        RecordingAudio audio;
        signedInAs(UserType::parent);
        server().enqueue(CannedReply::json(200, soundReply()));
        auto *screen = open(new PushSoundSettingsScreen(auth.get()));
        QCOMPARE(screen->current(), u"chime"_s);
        QCOMPARE(screen->catalog().size(), 3);
        saveShot(window->root.get(), u"push_sound_settings_500"_s);
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"push_sound_settings_1400"_s);
        window->root->resize(500, 900);

        // The delay of 150 ms keeps this save open long enough for the second pick to arrive while
        // it is still running.
        server().enqueue(CannedReply::json(200, QJsonObject{}).delayed(150));
        screen->playButtonFor(u"bell"_s)->click();
        QCOMPARE(screen->picking(), std::optional<QString>(u"bell"_s));
        QCOMPARE(audio.played, QList<QUrl>{QUrl(u"qrc:/sounds/bell.mp3"_s)});
        // A recorded address does not prove that the file is there, so the bundled resource is
        // looked up too. QFile needs the ":/" form of the path that the player gets as "qrc:/".
        QVERIFY(QFile::exists(u":/sounds/bell.mp3"_s));
        // The ignored pick still finishes without an error, so only the single request counted
        // below shows that it did nothing.
        QVERIFY(runTask(screen->pickAndSave(u"default"_s)).ok()); // ignored while saving
        QTRY_VERIFY(!screen->picking());
        QCOMPARE(requestsTo("POST", u"/push/sound-prefs"_s).size(), 1);
        QCOMPARE(lastSnack(), u"צליל ההתראות שונה ל-bell"_s); // no label: the id

        // Nothing is being saved now, so the same pick goes through. The play count stays at 1,
        // because "default" has no sound of its own to play.
        QVERIFY(runTask(screen->pickAndSave(u"default"_s)).ok());
        QCOMPARE(audio.played.size(), 1);
        QCOMPARE(lastTo(u"/push/sound-prefs"_s)->json.toObject().value(u"sound_name"_s).toString(), u"default"_s);
        QCOMPARE(lastSnack(), u"צליל ההתראות שונה ל-ברירת מחדל"_s);

        server().enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"x"_s}, {u"message"_s, u"תקלה"_s}}));
        // The task is ok even though the save fails: the failure reaches the user through the
        // snack, and the choice returns to "default", the last one saved.
        QVERIFY(runTask(screen->pickAndSave(u"chime"_s)).ok());
        QCOMPARE(screen->current(), u"default"_s);
        QVERIFY(lastSnack().startsWith(u"שמירה נכשלה: "_s));
    }

    // At half volume, back to full after 2 s; silent after a preview.
    void bellChime()
    {
        RecordingAudio audio;
        BellSoundService &bell = BellSoundService::instance();
        QVERIFY(runTask(bell.playAcknowledgmentChime()).ok()); // no address yet
        QVERIFY(audio.played.isEmpty());
        // The spaces around the address must be trimmed, as the address played below has none.
        bell.setBellUrl(u"  https://bells.example/a.mp3 "_s);
        // The task is held rather than run to its end, because it finishes only once the test's
        // clock has moved two seconds.
        auto chime = bell.playAcknowledgmentChime();
        QCOMPARE(audio.played, QList<QUrl>{QUrl(u"https://bells.example/a.mp3"_s)});
        QCOMPARE(audio.volumes, QList<double>{0.5});
        // One millisecond short of the two seconds the chime is still pending. The next
        // millisecond completes it and brings the second volume, 1.0.
        fx->clock.advance(1999);
        QVERIFY(!chime.isReady());
        fx->clock.advance(1);
        QTRY_VERIFY(chime.isReady());
        QCOMPARE(audio.volumes, (QList<double>{0.5, 1.0}));

        QVERIFY(runTask(bell.playPreview(u"https://bells.example/b.mp3"_s)).ok());
        QVERIFY(runTask(bell.playAcknowledgmentChime()).ok());
        // The two plays are the first chime and the preview, so the chime asked for after the
        // preview added none.
        QCOMPARE(audio.played.size(), 2);
        // An address of spaces alone is empty once trimmed and clears the stored one.
        bell.setBellUrl(u"   "_s);
        QVERIFY(!bell.bellUrl());
    }

    // Add, reorder by a drop, remove, and save the whole document.
    void tilePreferences()
    {
        signedInAs(UserType::owner);
        // parent_status is limited to parents, so the owner is not offered it. The other two name
        // no roles and are offered.
        const QJsonObject modules{
            {u"attendance_now"_s, QJsonObject{{u"label"_s, u"נוכחות"_s}, {u"icon"_s, u"🧒"_s}}},
            {u"parent_status"_s, QJsonObject{{u"label"_s, u"הורה"_s}, {u"roles"_s, QJsonArray{u"parent"_s}}}},
            {u"reminders"_s, QJsonObject{{u"label"_s, u"תזכורות"_s}}}};
        server().enqueue(CannedReply::json(
            200,
            QJsonObject{{u"ok"_s, true},
                        {u"prefs"_s, QJsonObject{{u"surfaces"_s, QJsonObject{{u"home_screen"_s, QJsonArray{}}}}}},
                        {u"modules"_s, modules}}));
        auto *screen = open(new WidgetPreferencesScreen(auth.get()));
        // The reply names only home_screen, so the five tabs do not depend on the surfaces it
        // holds.
        QCOMPARE(screen->tabs()->count(), 5);
        QCOMPARE(screen->modulesOffered(), (QStringList{u"attendance_now"_s, u"reminders"_s}));
        // The same module may be added twice; each addition gets its own slot, giving 1, 2, 3.
        for (const QString &module : {u"attendance_now"_s, u"reminders"_s, u"attendance_now"_s})
            screen->addChosenModule(u"home_screen"_s, module);
        // The target is a drop position counted before the item is taken out. Moving index 0 to
        // position 2 puts it ahead of the third item, so slots 1, 2, 3 become 2, 1, 3. The slots
        // travel with their items and are not numbered again.
        screen->moveInSurface(u"home_screen"_s, 0, 2);
        const QJsonArray home = screen->surfaces().value(u"home_screen"_s).toArray();
        QCOMPARE(home.at(0).toObject().value(u"slot"_s).toInt(), 2);
        QCOMPARE(home.at(1).toObject().value(u"slot"_s).toInt(), 1);
        QCOMPARE(home.at(2).toObject().value(u"slot"_s).toInt(), 3);
        QTRY_VERIFY(screen->listFor(u"home_screen"_s));
        QCOMPARE(screen->listFor(u"home_screen"_s)->count(), 3);
        QCOMPARE(screen->listFor(u"home_screen"_s)->dragDropMode(), QAbstractItemView::InternalMove);
        saveShot(window->root.get(), u"widget_preferences_500"_s);
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"widget_preferences_1400"_s);
        window->root->resize(500, 900);

        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        screen->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"נשמר"_s);
        // The array was read before the save, so the body must carry the same items in the same
        // dropped order.
        QCOMPARE(
            lastTo(u"/widgets/preferences"_s)->json.toObject().value(u"surfaces"_s).toObject().value(u"home_screen"_s),
            QJsonValue(home));
        // The status is 200 but "ok" is false, which must count as a failed save.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        screen->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"שגיאה בשמירה"_s);
    }

    void tilePreferencesLoadFailure()
    {
        signedInAs(UserType::owner);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        auto *screen = open(new WidgetPreferencesScreen(auth.get()));
        QCOMPARE(screen->error(), u"שגיאה בטעינה"_s);
        // This reply has neither prefs nor modules, and the retry must still load without an
        // error.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        screen->findChild<QPushButton *>(u"WidgetPrefsRetry"_s)->click();
        QTRY_VERIFY(!screen->isLoading() && screen->error().isEmpty());
    }
};

// The test class is declared in a source file, so the moc output has to be included at the end for
// its Q_OBJECT to link.
NUVELA_TEST_MAIN(TstPushSettingsScreens)
#include "tst_push_settings_screens.moc"
