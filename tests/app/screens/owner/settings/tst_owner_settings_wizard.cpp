// The settings screen as the start-up wizard, and its mail and calendar
// sections, against a scripted server: the first step chosen from the
// stored settings, the step buttons under every card, put-off steps passed
// over, the end 400 ms after a card with no next step and the ending
// controls; the Gmail line and its browser link, the calendar id.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/settings/gmail_link_state.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/owner_screen_fixture.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Every required section filled (details, hours, radius, SMS sender).
QJsonObject completeSettings(const QJsonObject &extra = {})
{
    // The hours are missing from this text and are added by the loop below. Everything else here
    // counts as filled in: the 250 radius, for one, is what a later test sets to 0 to make the gps
    // step incomplete.
    QJsonObject settings = QJsonDocument::fromJson(R"({"daycare_name": "גן נובלה הדגמה",
        "daycare_address": "רחוב הדקל 12", "manager_name": "מיכל לוי", "gps_radius": 250,
        "sms_sender_name": "Nuvela", "sms_sender_phone": "0501234567"})")
                               .object();
    // Saturday gets neither hours nor a closed mark, and the wizard still takes the hours section
    // as complete: with this reply it starts at basic_info.
    for (const char *day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday"}) {
        settings.insert(u"open_time_"_s + QString::fromLatin1(day), u"07:30"_s);
        settings.insert(u"close_time_"_s + QString::fromLatin1(day), u"16:30"_s);
    }
    // Goes in after the defaults, so a key given by the caller wins: {"gps_radius": 0} replaces
    // the 250 above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    // The reply holds the settings twice, flat at the top and nested under "settings". The copy is
    // taken before those two keys are added, so the nested object has neither of them.
    QJsonObject reply = settings;
    reply.insert(u"settings"_s, settings);
    reply.insert(u"success"_s, true);
    return reply;
}

// Looks below the given card alone, since the button names repeat from card to card. Gives null
// when there is no such button; the callers look in cards that were expanded before, by the test
// or by the wizard.
QPushButton *stepButton(SettingsSectionCard *card, const QString &name)
{
    return card->findChild<QPushButton *>(name);
}

} // namespace

// One navigator, server and pair of holders serve the whole class, while open() pushes a new
// screen for a test and cleanup() closes it again. QObject has to stay the first base, as moc
// requires.
class TstOwnerSettingsWizard : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> storage;
    // The screens get this as a bare pointer, so it has to outlive them. It is declared after the
    // storage and therefore destroyed before it.
    std::unique_ptr<AppLockProvider> lock;
    // Counts the runs of the ending action that open() hands to the screen. It is set back to 0
    // there, so a test compares it with the runs of its own screen.
    int done = 0;

    // Scripts the replies, pushes the screen and returns once both the settings and the Gmail
    // status have arrived. The status has a reply of its own by path; other requests get the
    // settings reply as the default.
    OwnerSettingsScreen *open(const QJsonObject &reply, bool wizard = true,
                              const QJsonObject &gmail = {{u"connected"_s, false}})
    {
        // The owner holder is shared by the tests, so what an earlier screen loaded is dropped
        // before the next one reads it.
        owner->clearData();
        owner->setToken(u"tok"_s);
        server->setDefaultReply(CannedReply::json(200, reply));
        server->setApart(u"/gmail/status"_s, CannedReply::json(200, gmail));
        done = 0;
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{owner.get(), lock.get(), nullptr}, wizard,
                                               [this] { ++done; });
        // The spy must be in place before the push: a recordApplied emitted while the screen loads
        // would otherwise be missed and the wait below would time out.
        QSignalSpy applied(screen, &OwnerSettingsScreen::recordApplied);
        nav->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        // The QTRY macros leave with a plain return when they fail, which a function returning a
        // pointer can't compile; the lambda takes that return. A timeout is thus recorded as a
        // failure, but open() still goes on and returns the screen.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(screen->gmailLink()->status().has_value(), 10000);
        }();
        return screen;
    }
    // The card the wizard is at, once it has chosen.
    QString step(OwnerSettingsScreen *screen) { return screen->wizardSection().value_or(u"(none)"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        storage = std::make_unique<FakeSecureStorage>();
        lock = std::make_unique<AppLockProvider>();
        QVERIFY(showNavigator(QSize(500, 900)));
    }
    void cleanupTestCase()
    {
        // The pages are already closed by cleanup() at this point, so no pushed screen still holds
        // the lock pointer. The two holders go in the reverse order of their creation.
        stopOwner();
        lock.reset();
        storage.reset();
    }
    void init() { clearRecords(); }
    void cleanup() { closePages(); }

    void theWizardsFrame()
    {
        OwnerSettingsScreen *screen = open(completeSettings());
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"התאמה אישית של המעון"_s);
        QVERIFY(screen->laterButton() && screen->laterButton()->isVisible());
        QVERIFY(!screen->saveButton()->isVisible());
        QCOMPARE(screen->finishButton()->text(), u"סיום התאמה — נשמר אוטומטית"_s);
        // Every group starts closed; the first step's card waits open.
        for (SettingsGroupCard *group : screen->groupCards())
            QVERIFY(!group->isExpanded());
        // With nothing incomplete the wizard begins at its first section. The wait allows for the
        // choice falling after the settings were applied.
        QTRY_COMPARE(step(screen), u"basic_info"_s);
        QVERIFY(screen->sectionCard(u"basic_info"_s)->isExpanded());
        // The first choice does not raise the version; the next test sees it become 1 after one
        // step.
        QCOMPARE(screen->wizardVersion(), 0);
        // The step buttons stand under every card, not rated ones too.
        SettingsSectionCard *qr = screen->sectionCard(u"qr_codes"_s);
        // The wizard stands at basic_info, so this card has to be opened by hand before its
        // buttons can be looked up.
        qr->setExpanded(true);
        QVERIFY(stepButton(qr, u"WizardStepDone"_s));
        // Two cards carry the gps step, the other being attendance_model; the key leads to the gps
        // card.
        QCOMPARE(screen->keyFor(u"gps"_s), screen->sectionCard(u"gps"_s));
        // This button ends the wizard within the click, without the 400 ms that follow a last
        // card.
        screen->finishButton()->click();
        QCOMPARE(done, 1);
    }

    // Only hours and the radius missing: hours first, then the next
    // incomplete section after it, the groups following.
    void stepsFollowTheStoredSettings()
    {
        // A radius of 0 counts as not filled in, the same as a missing one.
        QJsonObject reply = completeSettings({{u"gps_radius"_s, 0}});
        QJsonObject settings = reply.value(u"settings"_s).toObject();
        // keys() gives a list of its own, so removing entries does not disturb the loop. The
        // closing times stay: missing opening times are enough to make the hours incomplete.
        for (const QString &key : settings.keys())
            if (key.startsWith(u"open_time_"_s))
                settings.remove(key);
        // Rebuilt from the reduced object, so the opening times are gone from the flat copy as
        // well as from the nested one.
        reply = settings;
        reply.insert(u"settings"_s, settings);
        OwnerSettingsScreen *screen = open(reply);
        QTRY_COMPARE(step(screen), u"working_hours"_s);
        SettingsSectionCard *hours = screen->sectionCard(u"working_hours"_s);
        hours->setExpanded(true);
        stepButton(hours, u"WizardStepDone"_s)->click();
        QCOMPARE(step(screen), u"friday_settings"_s);
        QCOMPARE(screen->wizardVersion(), 1);
        // The key joins the step and the version, here friday_settings and 1, so it changes with
        // each step taken.
        QCOMPARE(screen->sectionCard(u"friday_settings"_s)->property("wizardKey").toString(),
                 u"section_friday_settings_v1"_s);
        // Checks both directions: group B, which holds the new step, is open, and the other groups
        // are closed.
        for (SettingsGroupCard *group : screen->groupCards())
            QCOMPARE(group->isExpanded(), group->group().letter == u'B');
        QVERIFY(screen->sectionCard(u"friday_settings"_s)->isExpanded());
        QVERIFY(!hours->isExpanded());
        // Put off: passed over when the wizard goes back to it.
        SettingsSectionCard *friday = screen->sectionCard(u"friday_settings"_s);
        stepButton(friday, u"WizardStepLater"_s)->click();
        QCOMPARE(step(screen), u"holiday_pay"_s);
        QVERIFY(screen->wizardSkipped().contains(u"friday_settings"_s));
        // The next step is counted from the card whose button is pressed, not from where the
        // wizard stands. After the hours comes friday_settings, which was put off, so the result
        // is holiday_pay once more.
        stepButton(hours, u"WizardStepDone"_s)->click();
        QCOMPARE(step(screen), u"holiday_pay"_s);
        QCOMPARE(done, 0);
        // The step of gps opens both cards that carry it, in group C.
        SettingsSectionCard *staffing = screen->sectionCard(u"staffing"_s);
        staffing->setExpanded(true);
        stepButton(staffing, u"WizardStepDone"_s)->click();
        QCOMPARE(step(screen), u"gps"_s);
        QVERIFY(screen->sectionCard(u"gps"_s)->isExpanded());
        QVERIFY(screen->sectionCard(u"attendance_model"_s)->isExpanded());
        shot(u"wizard_step"_s);
    }

    // A card with no next step: the wizard ends 400 ms later.
    void theQrCardEndsTheWizard()
    {
        OwnerSettingsScreen *screen = open(completeSettings());
        QTRY_COMPARE(step(screen), u"basic_info"_s);
        SettingsSectionCard *qr = screen->sectionCard(u"qr_codes"_s);
        qr->setExpanded(true);
        QElapsedTimer since;
        since.start();
        stepButton(qr, u"WizardStepDone"_s)->click();
        // The step is cleared within the click, while the ending action is still to come: done is
        // 0 here and becomes 1 later.
        QVERIFY(!screen->wizardSection());
        QCOMPARE(done, 0);
        QTRY_COMPARE(done, 1);
        // Slightly under 400 because Qt's coarse timers may be off by 5 percent, which is 20 ms
        // here.
        QVERIFY(since.elapsed() >= 380);
        // The action runs once.
        screen->laterButton()->click();
        QCOMPARE(done, 1);
    }

    void documentSyncSection()
    {
        FakeUrlLauncher launcher;
        // The stored 1 is read as a ticked box. The e-mail of two spaces counts as empty, so the
        // line shows a dash in place of the address.
        OwnerSettingsScreen *screen = open(completeSettings({{u"document_sync_enabled"_s, 1}}), false,
                                           QJsonObject{{u"connected"_s, true}, {u"email"_s, u"  "_s}});
        SettingsSectionCard *card = screen->sectionCard(u"document_sync"_s);
        card->setExpanded(true);
        auto *line = card->findChild<QLabel *>(u"GmailStatusLine"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), u"Gmail מחובר: —"_s);
        QVERIFY(card->findChild<QCheckBox *>(u"DocumentSyncToggle"_s)->isChecked());

        // The browser link: the page opens and the hint follows.
        const QString page = server->siteUrl() + u"/gmail-consent"_s;
        server->setApart(u"/gmail/auth"_s, CannedReply::json(200, QJsonObject{{u"auth_url"_s, page}}));
        card->findChild<QPushButton *>(u"GmailConnectBrowser"_s)->click();
        QTRY_COMPARE(launcher.opened.size(), 1);
        QCOMPARE(launcher.opened.first().toString(), page);
        QTRY_VERIFY(bridge->snacks.contains(u"לאחר ההתחברות בדפדפן — משוך מחדש את ההגדרות (או סגור ופתח את המסך)"_s));
        // No address: the fallback text.
        server->setApart(u"/gmail/auth"_s, CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        card->findChild<QPushButton *>(u"GmailConnectBrowser"_s)->click();
        QTRY_VERIFY(bridge->snacks.contains(u"לא ניתן לקבל קישור חיבור ל-Gmail"_s));
        // A refreshed status that says "true" as text is not connected.
        server->setApart(u"/gmail/status"_s,
                         CannedReply::json(200, QJsonObject{{u"connected"_s, u"true"_s}, {u"email"_s, u"a@b"_s}}));
        card->findChild<QPushButton *>(u"GmailStatusRefresh"_s)->click();
        // The label found at the start is still the one on the card: a refresh changes its text
        // and does not build a new line.
        QTRY_COMPARE(line->text(), u"Gmail לא מחובר — לחץ «חיבור Gmail בדפדפן»"_s);
    }

    void calendarSummary_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("shown");
        // The spaces around the id are cut off for display, and the number in the next row is
        // shown as its digits.
        QTest::newRow("text") << QJsonValue(u" cal@group.example "_s) << u"cal@group.example"_s;
        QTest::newRow("number") << QJsonValue(42) << u"42"_s;
        QTest::newRow("empty") << QJsonValue(u""_s) << u"לא מוגדר"_s;
        QTest::newRow("absent") << QJsonValue() << u"לא מוגדר"_s;
    }
    void calendarSummary()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QString, shown);
        QJsonObject extra;
        // A null value marks the row "absent": the key is left out of the document rather than
        // sent as null.
        if (!id.isNull())
            extra.insert(u"google_calendar_id"_s, id);
        OwnerSettingsScreen *screen = open(completeSettings(extra), false);
        SettingsSectionCard *card = screen->sectionCard(u"google_calendar"_s);
        card->setExpanded(true);
        QCOMPARE(card->findChild<QLabel *>(u"GoogleCalendarId"_s)->text(), shown);
    }

private:
    // Does nothing unless the directory variable is set, so normal runs skip the waits. For
    // wizard_step it saves wizard_step_500 and wizard_step_1400.
    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            nav->resize(width, 900);
            QTest::qWait(400);
            saveShot(nav.get(), name + u'_' + QString::number(width));
        }
        // The navigator is shared, so the following tests need its first size back.
        nav->resize(500, 900);
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it;
// without that include its meta-object code would be missing at link time.
NUVELA_TEST_MAIN(TstOwnerSettingsWizard)
#include "tst_owner_settings_wizard.moc"
