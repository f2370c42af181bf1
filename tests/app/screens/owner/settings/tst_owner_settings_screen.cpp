// The daycare's settings screen against a scripted server on the fake
// clock: the groups and cards with their badges and the meter, the
// automatic save two seconds after the last change (and at once when the
// screen closes), nothing saved before the first record is applied, Save
// behind the sensitive-action check and the form's validation, its success
// and its failure, the search, the sheet of missing required sections and
// the staff permissions written whole.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/settings/missing_required_sheet.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/security/app_lock_settings_block.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/settings/owner_settings_progress_meter.h"
#include "widgets/settings/setting_section_status_badge.h"

#include "support/fake_device_authentication.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The seed daycare as the backend serves it: details, Sunday to Friday
// hours, a radius, no SMS sender.
QJsonObject seedSettings(const QJsonObject &extra = {})
{
    // Raw string literal, so the quotes and Hebrew need no escaping. The radius of 250 and the
    // manager's name matter to later tests: blanking them is what makes rows appear in the sheet
    // of missing sections.
    QJsonObject settings = QJsonDocument::fromJson(R"({"daycare_name": "גן נובלה הדגמה",
        "daycare_address": "רחוב הדקל 12", "manager_name": "מיכל לוי", "gps_radius": 250,
        "birthday_reminder_enabled": 1, "mission": "מקום חם ובטוח"})")
                               .object();
    for (const char *day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday"}) {
        settings.insert(u"open_time_"_s + QString::fromLatin1(day), u"07:30"_s);
        settings.insert(u"close_time_"_s + QString::fromLatin1(day), u"16:30"_s);
    }
    // The extras go in last, and insert() replaces an equal key. seedSettings({{"manager_name",
    // ""}}) therefore yields the seed with an empty manager, not two entries.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    // The copy is taken before the two inserts below, so the fields stand both at the top level
    // and under "settings", and the nested record holds neither itself nor "success".
    QJsonObject reply = settings;
    reply.insert(u"settings"_s, settings);
    reply.insert(u"success"_s, true);
    return reply;
}

// Finds a permission's check box by its dynamic property, for example "employee.view_payroll". A
// card's body is built only when it opens, so call openCard() for "permissions" first; otherwise
// the result is null.
QCheckBox *permissionBox(OwnerSettingsScreen *screen, const QString &key)
{
    for (QCheckBox *box : screen->findChildren<QCheckBox *>(u"SettingsCheckRow"_s))
        if (box->property("permissionKey").toString() == key)
            return box;
    return nullptr;
}

// Keys of the cards not hidden themselves, in screen order. isHidden() reads the card's own flag,
// so a card inside a collapsed group still counts; isVisible() would drop it. That is why all 26
// are expected after a search is cleared, though group A alone is open.
QStringList visibleSectionBodies(OwnerSettingsScreen *screen)
{
    QStringList bodies;
    for (SettingsSectionCard *card : screen->sectionCards())
        if (!card->isHidden())
            bodies.append(card->section().body);
    return bodies;
}

} // namespace

// Two kinds of time run here. clock->advance() moves the fake clock that the automatic save waits
// on, while QTRY_* and qWait() spend real time so that requests and replies can travel. A test
// typically opens the screen, acts, advances the clock and then reads the server's requests and
// the bridge's messages.
class TstOwnerSettingsScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> storage;
    std::unique_ptr<FakeDeviceAuthentication> device;
    std::unique_ptr<AppLockProvider> lock;

    // The holder as after a sign-in: no settings yet.
    void fresh()
    {
        owner->clearData();
        owner->setToken(u"tok"_s);
    }
    // Opens the screen on a holder without settings and returns once the record is applied and the
    // loading is over. The reply stays the server's default, so later PUTs and reloads in the test
    // get it too unless others are scripted.
    OwnerSettingsScreen *open(const QJsonObject &reply = seedSettings())
    {
        fresh();
        server->setDefaultReply(CannedReply::json(200, reply));
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr});
        // Attached before the push, since the signal could otherwise fire before anyone counts it.
        QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        // The QTRY macros leave the enclosing function with a bare return, which a function
        // returning a pointer does not allow, hence the void lambda. A failed wait leaves only the
        // lambda: the test is marked failed, but open() still returns the screen.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
            QTRY_VERIFY(!owner->isLoading());
            // The requests that wait for approval are read after the settings.
            QTRY_COMPARE(requestsTo("GET", u"/owner/change-requests"_s).size(), 1);
        }();
        // Drops the requests of the first load, so that tests count from zero: one GET of the
        // settings afterwards means one reload after a save.
        server->clearRequests();
        return screen;
    }
    QList<RecordedRequest> puts() const { return requestsTo("PUT", u"/owner/settings"_s); }
    // Turns on the device check and sets how the fake answers it: true lets the action through,
    // false refuses it. init() puts the default lock settings back, so this does not leak into the
    // next test.
    void lockWithDevice(bool answer)
    {
        QVERIFY(runTask(lock->updateSettings(AppLockSettings(AppLockMethod::device, 1, true, true))).ok());
        device->answer = answer;
    }
    // Expands the group that owns the card, matched by its letter, and then the card itself, which
    // builds its body. Only after this can findChild() reach the controls inside.
    SettingsSectionCard *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        return card;
    }
    void shoot(const QString &name, int width)
    {
        // Leaves before the resize, so a run without the variable keeps its window size and spends
        // no time on pictures.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        nav->resize(width, 900);
        // Real time for the new width to be laid out and painted before the picture is taken. The
        // name carries the width, as in owner_settings_groups_500.
        QTest::qWait(150);
        saveShot(nav.get(), u"owner_settings_"_s + name + u'_' + QString::number(width));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed start for the fake clock, so results do not depend on the day of the run.
        startOwner(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // Both fakes stand before the lock provider is made. Its constructor takes no arguments,
        // so nothing here hands them over, and cleanupTestCase() releases the three in the reverse
        // order.
        storage = std::make_unique<FakeSecureStorage>();
        device = std::make_unique<FakeDeviceAuthentication>();
        lock = std::make_unique<AppLockProvider>();
        // The Gmail check after each load, answered beside the scripted replies.
        server->setApart(u"/gmail/status"_s, CannedReply::json(200, QJsonObject{{u"connected"_s, false}}));
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase()
    {
        // The screens hold a raw pointer to the lock, so the fixture is stopped before the lock
        // goes, and the fakes outlive the provider made after them.
        stopOwner();
        lock.reset();
        device.reset();
        storage.reset();
    }
    void init()
    {
        clearRecords();
        // Without this a device check left on by an earlier test would stand in front of the next
        // one's Save.
        QVERIFY(runTask(lock->updateSettings(AppLockSettings::defaults())).ok());
        // shoot() may have left the window 1400 wide.
        nav->resize(500, 900);
    }
    // QtTest runs this after a failed test as well, so a page left open by an early return does
    // not reach the next one.
    void cleanup() { closePages(); }

    void groupsCardsAndMeter()
    {
        OwnerSettingsScreen *screen = open();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"הגדרות מעון"_s);
        QCOMPARE(screen->saveButton()->text(), u"שמירה"_s);
        // These counts are fixed: adding or removing a group or a card means changing them here
        // and, for cards, in the search test too.
        QCOMPARE(screen->groupCards().size(), 7);
        QCOMPARE(screen->sectionCards().size(), 26);
        QVERIFY(screen->groupCards().at(0)->isExpanded());
        QVERIFY(!screen->groupCards().at(1)->isExpanded());
        // The badges follow the stored settings.
        QCOMPARE(screen->sectionCard(u"basic_info"_s)->badge()->text(), u"✓ ממולא"_s);
        QCOMPARE(screen->sectionCard(u"store_linkage"_s)->badge()->text(), u"מידע"_s);
        QCOMPARE(screen->sectionCard(u"permissions"_s)->badge()->text(), u"אופציונלי"_s);
        // The seed has no key named for attendance, yet the card is expected to read as filled.
        QCOMPARE(screen->sectionCard(u"attendance_model"_s)->badge()->text(), u"✓ ממולא"_s);
        // No SMS sender: three of four, one missing.
        QCOMPARE(screen->meter()->percentLabel()->text(), u"75%"_s);
        // 3 / 4 gives the 75% above. The chip below uses the singular wording for one missing
        // item; the sheet's test covers the plural with 3.
        QCOMPARE(screen->meter()->filledLabel()->text(), u"3 מתוך 4 קטעים מולאו"_s);
        QCOMPARE(screen->meter()->missingChip()->text(), u"חובה אחת חסרה"_s);
        QVERIFY(screen->meter()->optionalBox()->isVisibleTo(screen));
        // Group C ends with its two tiles, G with the app lock.
        QVERIFY(screen->lockedUsersTile()->isVisibleTo(screen->groupCards().at(2)->bodyWidget()));
        QCOMPARE(screen->membershipTile()->accessibleName(), u"ניהול מנוי אישי"_s);
        QVERIFY(screen->appLockBlock());
        // A card's body is built when it opens.
        SettingsSectionCard *hours = openCard(screen, u"working_hours"_s);
        QVERIFY(hours->hasBody());
        QVERIFY(hours->findChild<QWidget *>(u"WorkingHoursSection"_s));
        shoot(u"groups"_s, 500);
        shoot(u"groups"_s, 1400);
    }

    void autoSaveWaitsForTheLastChange()
    {
        OwnerSettingsScreen *screen = open();
        openCard(screen, u"permissions"_s);
        QCheckBox *payroll = permissionBox(screen, u"employee.view_payroll"_s);
        QVERIFY(payroll);
        // The clicks fall at 0, 1, ... 9 seconds, and each restarts the two-second wait. After the
        // loop the clock is at 10 s, one second after the last click, so nothing may have been
        // sent yet.
        for (int i = 0; i < 10; ++i) {
            payroll->click();
            // The box is drawn before the wait restarts.
            QCoreApplication::processEvents();
            QVERIFY(screen->autoSavePending());
            clock->advance(1000);
        }
        // Gives a wrongly sent request real time to arrive; without the pause the zero below would
        // prove little.
        QTest::qWait(50);
        QCOMPARE(puts().size(), 0);
        // Brings the clock to 10.999 s, which is 1999 ms after the last click. The single
        // millisecond further down completes the 2000.
        clock->advance(999);
        QTest::qWait(50);
        QCOMPARE(puts().size(), 0);
        clock->advance(1);
        QTRY_COMPARE(puts().size(), 1);
        QTRY_VERIFY(!screen->isSaving());
        // A save is followed by one reload of the settings. The pause and the second count after
        // it show that applying the reloaded record does not start another save.
        QTRY_COMPARE(requestsTo("GET", u"/owner/settings"_s).size(), 1);
        QTest::qWait(50);
        QCOMPARE(puts().size(), 1);
        QVERIFY(bridge->snacks.isEmpty());
        // Ten toggles: back where it started, and the whole text went with the rest.
        const QJsonObject sent = puts().first().json.toObject();
        QCOMPARE(sent.size() > 60, true);
        // The permissions travel as JSON text inside a string field, so they are parsed a second
        // time. An even number of toggles leaves payroll at false, its starting value.
        const QJsonObject permissions =
            QJsonDocument::fromJson(sent.value(u"role_permissions"_s).toString().toUtf8()).object();
        QCOMPARE(permissions.value(u"employee"_s).toObject().value(u"view_payroll"_s), QJsonValue(false));
        // Both roles go out in full, 9 for employees and 8 for parents, though only one box was
        // touched.
        QCOMPARE(permissions.value(u"employee"_s).toObject().size() + permissions.value(u"parent"_s).toObject().size(),
                 17);
        // Checked on the raw bytes because QJsonObject sorts its keys and would hide the order
        // sent: sorted, daycare_address would come before daycare_name.
        QVERIFY(puts().first().body.startsWith(R"({"daycare_name":"גן נובלה הדגמה","daycare_address")"));
    }

    void closingSendsAWaitingChangeAtOnce()
    {
        OwnerSettingsScreen *screen = open();
        openCard(screen, u"permissions"_s);
        permissionBox(screen, u"parent.gallery"_s)->click();
        // The wait starts a little after the click, once the box has been drawn, hence the QTRY.
        QTRY_VERIFY(screen->autoSavePending());
        // Only half of the two seconds, so the PUT expected below can come from closing the screen
        // and not from the timer.
        clock->advance(1000);
        nav->popUntilFirst();
        // Runs the pending deleteLater() calls now. The screen must not be touched after this; the
        // rest of the test reads the server, the bridge and nothing else.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(puts().size(), 1);
        const QJsonObject permissions =
            QJsonDocument::fromJson(puts().first().json[u"role_permissions"].toString().toUtf8()).object();
        QCOMPARE(permissions.value(u"parent"_s).toObject().value(u"gallery"_s), QJsonValue(false));
        // The reload still happens although the screen is gone.
        QTRY_COMPARE(requestsTo("GET", u"/owner/settings"_s).size(), 1);
        QVERIFY(bridge->snacks.isEmpty());
    }

    void aChangeBeforeTheFirstApplyIsOverwritten()
    {
        fresh();
        // The delay keeps the first load under way while the test edits and tries to save.
        server->setDefaultReply(CannedReply::json(200, seedSettings()).delayed(600));
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr});
        QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        QTRY_VERIFY(owner->isLoading());
        // The loading ring stands while nothing is held.
        QVERIFY(screen->findChild<QWidget *>(u"OwnerSettingsLoading"_s)->isVisible());
        screen->values().manager = u"שם שהוקלד מוקדם"_s;
        screen->scheduleAutoSave();
        // Scheduling is refused until a record has been applied; otherwise nearly empty values
        // could overwrite the stored settings.
        QVERIFY(!screen->autoSavePending());
        // A direct save is held back in the same way, not just the timed one.
        runTask(screen->persistSettings(false, true));
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
        QCOMPARE(screen->values().manager, u"מיכל לוי"_s);
        // Longer than the two-second wait, so an automatic save left waiting would have fired by
        // now.
        clock->advance(3000);
        QTest::qWait(50);
        QCOMPARE(puts().size(), 0);
    }

    void theFreshRecordReplacesTheOneHeldBefore()
    {
        // The holder still has the record of an earlier visit; the screen's
        // own load brings the newer one, unless the owner changed something
        // in between.
        for (const bool edited : {false, true}) {
            fresh();
            server->setDefaultReply(CannedReply::json(200, seedSettings({{u"manager_name"_s, u"ישן"_s}})));
            // Fills the holder before the screen exists, which lets the screen apply the old
            // record at once.
            QVERIFY(runTask(owner->loadSettings(true)).ok());
            QCOMPARE(owner->settings()->managerName.value_or(QString()), u"ישן"_s);
            // The newer record comes late, so the first recordApplied is surely the held one and
            // there is time to edit before the second reply.
            server->setDefaultReply(CannedReply::json(200, seedSettings()).delayed(600));
            auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr});
            QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
            nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
            QTRY_COMPARE(applied.size(), 1);
            QCOMPARE(screen->values().manager, u"ישן"_s);
            if (edited) {
                screen->values().mission = u"נכתב עכשיו"_s;
                // values() is written directly, past the controls, so this call is what tells the
                // screen that something changed.
                screen->scheduleAutoSave();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
            QTest::qWait(50);
            // Without an edit the newer name replaces the old one. With an edit the whole old
            // record stays, the untouched manager included, so that the new mission is not lost.
            QCOMPARE(screen->values().manager, edited ? u"ישן"_s : u"מיכל לוי"_s);
            if (edited)
                QCOMPARE(screen->values().mission, u"נכתב עכשיו"_s);
            // cleanup() runs only after both passes, so the first pass has to close its own page.
            closePages();
        }
    }

    void saveAsksTheCheckAndShowsTheStoredRecord()
    {
        OwnerSettingsScreen *screen = open();
        lockWithDevice(false);
        screen->saveButton()->click();
        QTRY_COMPARE(device->requests.size(), 1);
        QCOMPARE(device->requests.first().reason, u"אימות לפעולה: שמירת הגדרות מעון"_s);
        QTest::qWait(50);
        // The refused check stops the save before any request is made.
        QCOMPARE(puts().size(), 0);

        // Allowed: one PUT, the reloaded record shown, the green message.
        device->answer = true;
        // The manager differs from both the seed and anything typed, so finding it in the values
        // below proves they came from the reload.
        server->setDefaultReply(CannedReply::json(200, seedSettings({{u"manager_name"_s, u"רונית כהן"_s}})));
        screen->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        QTRY_COMPARE(bridge->snacks, QStringList{u"ההגדרות נשמרו בהצלחה"_s});
        QCOMPARE(bridge->kinds.first(), SnackKind::success);
        QCOMPARE(screen->values().manager, u"רונית כהן"_s);
        QVERIFY(screen->saveButton()->isEnabled());
    }

    void aSaveWhoseRecordCannotBeReadAgainKeepsTheValues()
    {
        // The backend took the document but the reload after it failed: the
        // record still held is the one from before, and showing it would put
        // the old values back (and a later save would send them).
        OwnerSettingsScreen *screen = open();
        screen->values().manager = u"רונית כהן"_s;
        // Queued replies are used up in order, ahead of the default: the first answers the PUT,
        // the second the reload.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בטעינה"_s}}));
        screen->saveButton()->click();
        // The success message still appears, since the document itself was stored; only reading it
        // back failed.
        QTRY_COMPARE(bridge->snacks, QStringList{u"ההגדרות נשמרו בהצלחה"_s});
        QCOMPARE(requestsTo("GET", u"/owner/settings"_s).size(), 1);
        QCOMPARE(screen->values().manager, u"רונית כהן"_s);
        // The screen and the holder now differ on purpose: the screen keeps the owner's value, the
        // holder the older record.
        QCOMPARE(owner->settings()->managerName.value_or(QString()), u"מיכל לוי"_s);
        // The next save sends the owner's value, not the older one.
        runTask(screen->persistSettings(true, false));
        QTRY_COMPARE(puts().size(), 2);
        QCOMPARE(puts().last().json[u"manager_name"].toString(), u"רונית כהן"_s);
        QTRY_VERIFY(!screen->isSaving());
    }

    void anInvalidFormSendsNothing()
    {
        OwnerSettingsScreen *screen = open();
        // The field works on this string through the pointer it is given, so typing changes it
        // directly, as the "abc5" below shows.
        QString typed = u"abc"_s;
        SettingsControls::FieldOptions options;
        // No value means valid, a text is the error to show. toInt() gives 0 for text that is no
        // number, so "abc" and "abc5" both fail while "250" passes.
        options.validator = [](const QString &text) -> std::optional<QString> {
            if (text.toInt() > 0)
                return std::nullopt;
            return u"יש להזין מספר"_s;
        };
        QWidget *field = screen->controls().textField(u"רדיוס"_s, &typed, u"location"_s, options);
        // Placing the field in a card makes it part of the form that Save validates.
        openCard(screen, u"gps"_s)->body()->addWidget(field);
        screen->saveButton()->click();
        QTest::qWait(100);
        QCOMPARE(puts().size(), 0);
        QCOMPARE(field->findChild<QLabel *>(u"SettingsFieldError"_s)->text(), u"יש להזין מספר"_s);
        QVERIFY(bridge->snacks.isEmpty());
        // Typed right, it goes; the field's edit also restarted the automatic save.
        auto *edit = field->findChild<QLineEdit *>();
        edit->setFocus();
        QTest::keyClicks(edit, u"5"_s);
        QCOMPARE(typed, u"abc5"_s);
        QVERIFY(screen->autoSavePending());
        edit->clear();
        QTest::keyClicks(edit, u"250"_s);
        screen->saveButton()->click();
        QTRY_COMPARE(puts().size(), 1);
        QVERIFY(!field->findChild<QLabel *>(u"SettingsFieldError"_s)->isVisible());
        // The automatic save the edits started still goes.
        clock->advance(2000);
        // Save does not cancel the wait the typing started, so a second PUT follows. Waiting for
        // it to finish keeps it from running on into the next test.
        QTRY_COMPARE(puts().size(), 2);
        QTRY_VERIFY(!screen->isSaving());
    }

    void aFailedSaveShowsTheHoldersErrorAndKeepsTheValues()
    {
        OwnerSettingsScreen *screen = open();
        screen->values().manager = u"ערך חדש"_s;
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"השרת לא זמין"_s}}));
        screen->saveButton()->click();
        QTRY_COMPARE(bridge->snacks.size(), 1);
        // The message is the holder's error word for word, and that error contains the server's
        // own text.
        QCOMPARE(bridge->snacks.first(), *owner->error());
        QVERIFY(bridge->snacks.first().contains(u"השרת לא זמין"_s));
        QCOMPARE(bridge->kinds.first(), SnackKind::failure);
        QCOMPARE(screen->values().manager, u"ערך חדש"_s);
        // A quiet save that fails says nothing.
        bridge->clear();
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"השרת לא זמין"_s}}));
        runTask(screen->persistSettings(true, false));
        // The second request was made and refused like the first; only the message is left out.
        QTRY_COMPARE(puts().size(), 2);
        QTRY_VERIFY(!screen->isSaving());
        QVERIFY(bridge->snacks.isEmpty());
    }

    void searchLeavesOnlyTheLocation()
    {
        OwnerSettingsScreen *screen = open();
        // Mixed case on purpose: the search has to find the card whichever way the letters are
        // typed.
        QTest::keyClicks(screen->searchField(), u"Gps"_s);
        QCOMPARE(visibleSectionBodies(screen), QStringList{u"gps"_s});
        QVERIFY(screen->sectionCard(u"gps"_s)->isExpanded());
        QVERIFY(screen->searchClearButton()->isVisibleTo(screen));
        for (SettingsGroupCard *group : screen->groupCards()) {
            // During a search the groups lose their headers, so a match shows without its group
            // being opened by hand.
            QVERIFY(group->isFlat());
            QVERIFY(!group->header()->isVisibleTo(screen));
        }
        QVERIFY(screen->lockedUsersTile()->isVisibleTo(screen));
        QVERIFY(screen->membershipTile()->isVisibleTo(screen));
        QVERIFY(screen->appLockBlock()->isVisibleTo(screen));
        QVERIFY(screen->meter()->isVisibleTo(screen));
        shoot(u"search"_s, 500);
        shoot(u"search"_s, 1400);
        // Nothing matches: only the tiles and the lock stay.
        screen->searchField()->setText(u"אין כזה"_s);
        QVERIFY(visibleSectionBodies(screen).isEmpty());
        QVERIFY(screen->lockedUsersTile()->isVisibleTo(screen));
        // Cleared: the groups again, A open, the cards closed.
        screen->searchClearButton()->click();
        QCOMPARE(visibleSectionBodies(screen).size(), 26);
        QVERIFY(screen->groupCards().at(0)->isExpanded());
        QVERIFY(!screen->groupCards().at(2)->isExpanded());
        // The search opened this card itself, so clearing it has to close it again.
        QVERIFY(!screen->sectionCard(u"gps"_s)->isExpanded());
        QVERIFY(!screen->searchClearButton()->isVisibleTo(screen));
    }

    void theMeterOpensTheMissingRequiredSheet()
    {
        OwnerSettingsScreen *screen = open();
        QTest::mouseClick(screen->meter(), Qt::LeftButton);
        MissingRequiredSheet *sheet = nullptr;
        // The assignment sits inside the condition, so the cast is retried until the sheet is the
        // current page. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((sheet = qobject_cast<MissingRequiredSheet *>(nav->currentPage())));
        // The sheet does not list everything the meter counts: the missing SMS sender gives 1 on
        // the chip but no row here, and the 3 on the chip below come with 2 rows.
        QCOMPARE(sheet->hintLabel()->text(), u"כל שדות החובה מולאו — תודה!"_s);
        QVERIFY(sheet->rows().isEmpty());
        shoot(u"sheet_done"_s, 500);
        sheet->finish();
        QTRY_COMPARE(nav->currentPage(), screen);

        // Without a manager: its row leads to the daycare's details.
        OwnerSettingsScreen *missing = open(seedSettings({{u"manager_name"_s, u""_s}, {u"gps_radius"_s, 0}}));
        QCOMPARE(missing->meter()->missingChip()->text(), u"3 חובה חסרים"_s);
        // Group A starts open, so it is closed first; only then does the last check prove that the
        // row opens the group as well as the card.
        missing->groupCards().at(0)->setExpanded(false);
        QTest::mouseClick(missing->meter(), Qt::LeftButton);
        QTRY_VERIFY((sheet = qobject_cast<MissingRequiredSheet *>(nav->currentPage())));
        QCOMPARE(sheet->rows().size(), 2);
        QCOMPARE(sheet->rows().at(0)->title(), u"פרטי מעון"_s);
        QCOMPARE(sheet->rows().at(1)->title(), u"מיקום ו-GPS"_s);
        QCOMPARE(sheet->hintLabel()->text(), u"לחצו על שורה כדי לעבור אליה."_s);
        shoot(u"sheet"_s, 500);
        shoot(u"sheet"_s, 1400);
        sheet->rows().at(0)->click();
        QTRY_COMPARE(nav->currentPage(), missing);
        QTRY_VERIFY(missing->sectionCard(u"basic_info"_s)->isExpanded());
        QVERIFY(missing->groupCards().at(0)->isExpanded());
    }

    void permissionsFromWhatIsStored()
    {
        // Nothing stored: the table's values, and a save sends the empty text.
        OwnerSettingsScreen *screen = open();
        openCard(screen, u"permissions"_s);
        QVERIFY(permissionBox(screen, u"employee.attendance"_s)->isChecked());
        QVERIFY(!permissionBox(screen, u"employee.edit_child"_s)->isChecked());
        QVERIFY(permissionBox(screen, u"parent.calendar"_s)->isChecked());
        runTask(screen->persistSettings(true, false));
        QTRY_COMPARE(puts().size(), 1);
        // The boxes show the table's values, but showing them is no change: the stored text stays
        // empty until somebody toggles one.
        QCOMPARE(puts().last().json[u"role_permissions"].toString(), QString());
        QTRY_VERIFY(!screen->isSaving());
        shoot(u"permissions"_s, 500);
        shoot(u"permissions"_s, 1400);
        nav->popUntilFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!owner->isLoading());
        // open() waits for exactly one read of the change requests, so reads left over from the
        // first screen would spoil its count.
        server->clearRequests();

        // Text that does not read: the table's values, sent back unchanged until a toggle.
        screen = open(seedSettings({{u"role_permissions"_s, u"{oops"_s}}));
        openCard(screen, u"permissions"_s);
        QVERIFY(permissionBox(screen, u"employee.attendance"_s)->isChecked());
        runTask(screen->persistSettings(true, false));
        QTRY_COMPARE(puts().size(), 1);
        // Saving something else must not destroy text the screen cannot read, so it goes back
        // character for character.
        QCOMPARE(puts().last().json[u"role_permissions"].toString(), u"{oops"_s);
        QTRY_VERIFY(!screen->isSaving());
        permissionBox(screen, u"employee.send_messages"_s)->click();
        QTRY_VERIFY(screen->autoSavePending());
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 2);
        const QJsonObject written =
            QJsonDocument::fromJson(puts().last().json[u"role_permissions"].toString().toUtf8()).object();
        // One toggle replaces the unreadable text with the full table, 9 and 8 entries, with the
        // toggled one now true.
        QCOMPARE(written.value(u"employee"_s).toObject().size(), 9);
        QCOMPARE(written.value(u"parent"_s).toObject().size(), 8);
        QCOMPARE(written.value(u"employee"_s).toObject().value(u"send_messages"_s), QJsonValue(true));
        QTRY_VERIFY(!screen->isSaving());
    }

    void theSectionsControls()
    {
        OwnerSettingsScreen *screen = open();
        SettingsControls &controls = screen->controls();
        // Telephone and mail fields read left to right, a web address as the screen does.
        QString phone, mail, site;
        SettingsControls::FieldOptions phoneOptions;
        phoneOptions.keyboard = SettingsKeyboard::phone;
        SettingsControls::FieldOptions mailOptions;
        mailOptions.keyboard = SettingsKeyboard::email;
        SettingsControls::FieldOptions siteOptions;
        siteOptions.keyboard = SettingsKeyboard::url;
        QWidget *phoneField = controls.textField(u"טלפון"_s, &phone, u"phone"_s, phoneOptions);
        QWidget *mailField = controls.textField(u"מייל"_s, &mail, u"mail"_s, mailOptions);
        QWidget *siteField = controls.textField(u"אתר"_s, &site, u"global"_s, siteOptions);
        QVBoxLayout *body = screen->sectionCard(u"gps"_s)->body();
        // Added before the directions are read: a widget without a direction of its own takes its
        // parent's, and that is how the web address ends up right to left.
        for (QWidget *field : {phoneField, mailField, siteField})
            body->addWidget(field);
        QCOMPARE(phoneField->findChild<QLineEdit *>()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(mailField->findChild<QLineEdit *>()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(siteField->findChild<QLineEdit *>()->layoutDirection(), Qt::RightToLeft);

        // A stored value outside the drop-down's keys shows the first and goes back unchanged.
        QString policy = u"something_else"_s;
        QWidget *dropdown = controls.dropdown(u"מדיניות"_s, &policy,
                                              {{u"auto_deduct"_s, u"ניכוי אוטומטי"_s}, {u"manual"_s, u"ידני"_s}});
        body->addWidget(dropdown);
        auto *box = dropdown->findChild<QComboBox *>();
        QCOMPARE(box->currentData().toString(), u"auto_deduct"_s);
        QCOMPARE(policy, u"something_else"_s);
        // Building the control and showing a fallback must not count as an edit, or opening a card
        // would save a value nobody chose.
        QVERIFY(!screen->autoSavePending());
        box->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for the user's own
        // choice, so the test emits it to act as the user.
        Q_EMIT box->activated(1);
        QCOMPARE(policy, u"manual"_s);
        QVERIFY(screen->autoSavePending());

        // Web pages only, in the system browser; anything else says so.
        FakeUrlLauncher launcher;
        // The spaces around the address are trimmed before it is opened.
        controls.openExternalWeb(u" https://nuvela.example/policy "_s);
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://nuvela.example/policy"_s)});
        // Four schemes other than web ones and one address with no scheme at all; that last one is
        // refused too, not completed with https.
        for (const QString &address : {u"mailto:gan@nuvela.example"_s, u"file:///etc/passwd"_s, u"javascript:x"_s,
                                       u"tel:035551234"_s, u"nuvela.example"_s}) {
            bridge->clear();
            controls.openExternalWeb(address);
            QCOMPARE(bridge->snacks, QStringList{u"לא ניתן לפתוח את הקישור"_s});
        }
        // Still the one address from before, so none of the five reached the launcher.
        QCOMPARE(launcher.opened.size(), 1);
        // An address that is allowed but that the system fails to open gives the same message.
        launcher.systemOpens = false;
        bridge->clear();
        controls.openExternalWeb(u"https://nuvela.example"_s);
        QCOMPARE(bridge->snacks, QStringList{u"לא ניתן לפתוח את הקישור"_s});
        // Lets the change made through the drop-down be saved here, so no save is still waiting
        // when the test ends.
        clock->advance(2000);
        QTRY_COMPARE(puts().size(), 1);
        QTRY_VERIFY(!screen->isSaving());
    }

    void aLoadFailureShowsTheErrorAndSavesNothing()
    {
        // open() is no use here: it waits for recordApplied, which a failed load does not bring.
        fresh();
        server->setDefaultReply(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בטעינה"_s}}));
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr});
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        QTRY_VERIFY(screen->errorLabel()->isVisible());
        QVERIFY(screen->errorLabel()->text().contains(u"תקלה בטעינה"_s));
        QCOMPARE(screen->sectionCard(u"accountant"_s)->badge()->text(), u"חובה"_s);
        // With no record held the meter counts 22 missing, against 1 for the seed.
        QCOMPARE(screen->meter()->missingChip()->text(), u"22 חובה חסרים"_s);
        // Save is stopped as well: with no record applied, the document would be built from values
        // that were never loaded.
        screen->saveButton()->click();
        QTest::qWait(100);
        QCOMPARE(puts().size(), 0);
        QVERIFY(!screen->settingsApplied());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so moc's output has to be included below,
// after the class is complete.
NUVELA_TEST_MAIN(TstOwnerSettingsScreen)
#include "tst_owner_settings_screen.moc"
