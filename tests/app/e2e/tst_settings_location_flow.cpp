// The location check, the door codes' print page and the arrival bell end
// to end, the whole root against the local backend: the seed owner opens
// "⚙️ הגדרות מעון" from the drawer, sets the daycare's centre from a
// position fix, changes the radius and saves; opens the print page inside
// the program and prints it; picks a bell sample and previews it. The staff
// member 0503456789 then clocks in against the new range.

#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/qr_print_page.h"
#include "screens/owner/settings/settings_cards.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/media/bell_sound_service.h"
#include "widgets/media/tile_map_view.h"

#include "support/app_program.h"
#include "support/fake_position_source.h"
#include "support/fake_tile_source.h"
#include "support/recording_audio_player.h"
#include "support/recording_pdf_printer.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// About two kilometres north of the seed's centre.
constexpr double kNewLat = 32.1033;
// This is the longitude the staff test uses for the old centre too, so the move is in latitude
// alone: 32.1033 - 32.0853 = 0.018 degrees, at about 111 km a degree.
constexpr double kNewLng = 34.7818;

} // namespace

// The slots run in the order they are declared and share one backend. The second needs the centre
// and radius the first one saved, so it does not hold when run alone.
class TstSettingsLocationFlow : public QObject, AppProgram {
    Q_OBJECT

    template <typename T>
    T *top()
    {
        // Polls because a click may bring its page some turns later. A page of another type casts
        // to null, and so does a timeout, which is why callers check the result before using it.
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    void shoot(const QString &name, QWidget *shown)
    {
        // Without the variable the window is never resized, so an ordinary run skips these waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            app->resize(width, 860);
            QTest::qWait(300);
            saveShotShowing(app.get(), shown, u"settings_location_flow_"_s + name + u'_' + QString::number(width));
        }
        // Later steps continue at one fixed size instead of the last shot's 1400.
        app->resize(1100, 800);
        QTest::qWait(100);
    }
    static SettingsSectionCard *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        // A section sits inside a group matched by its letter, and both have to be open before its
        // controls can be used. Setting true, not toggling, leaves an open card open.
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        return card;
    }
    QJsonObject clockIn(const QString &token, double lat, double lng)
    {
        // Calls the API with the given token, apart from the program's own session. A failure is
        // folded into an "error" field, so callers read one object either way; on success that
        // field is absent and reads as an empty string.
        ApiService api;
        const auto reply = runTask(api.employeeClockIn(token, 8.0, lat, lng, false, std::nullopt));
        if (!reply.ok())
            return QJsonObject{{u"error"_s, reply.message()}};
        return *reply.value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the program starts, so that the maps it builds take their tiles from
        // the fake.
        MapTileSource::setFactoryForTests([](QObject *parent) { return new FakeTileSource(true, parent); });
        prepareProgram();
        QVERIFY(startProgram());
    }
    void cleanupTestCase()
    {
        stopProgram();
        // The first test sets this factory midway and may stop early on a failed check, so it is
        // cleared here and not at that test's end.
        setAttendancePositionSourceFactory({});
        MapTileSource::setFactoryForTests({});
    }

    void ownerSetsTheLocationPrintsAndPicksTheBell()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY2(home, qPrintable(u"view %1 depth %2"_s.arg(int(router()->view())).arg(navigator()->depth())));
        RecordingAudio audio;
        RecordingPdfPrinter printer;
        OwnerDrawerItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = home->drawer()->itemLabelled(u"⚙️ הגדרות מעון"_s)), 10000);
        entry->click();
        OwnerSettingsScreen *screen = top<OwnerSettingsScreen>();
        QVERIFY(screen);
        // The cards are edited only after the loaded settings are in place; values arriving later
        // could overwrite the edits.
        QTRY_VERIFY_WITH_TIMEOUT(screen->settingsApplied(), 10000);

        // The location check on, then the centre from a fix.
        SettingsSectionCard *gps = openCard(screen, u"gps"_s);
        QCheckBox *restrict = gps->findChildren<QCheckBox *>(u"SettingsSwitch"_s).first();
        // A click toggles, so clicking a switch that is already on would turn the check off.
        if (!restrict->isChecked())
            restrict->click();
        QTRY_VERIFY(gps->findChild<TileMapView *>(u"DaycareGpsMap"_s));
        // Has to be in place before the button below asks for a position.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            QGeoPositionInfo fix(QGeoCoordinate(kNewLat, kNewLng), QDateTime::currentDateTime());
            fix.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 9.0);
            return new ScriptedPositionSource(fix, QGeoPositionInfoSource::NoError);
        });
        gps->findChild<QPushButton *>(u"GpsUseMyLocation"_s)->click();
        DismissibleModalCard *confirm = nullptr;
        QTRY_VERIFY((confirm = app->findChild<DismissibleModalCard *>(u"GpsConfirmDialog"_s)) && confirm->isVisible());
        shoot(u"1_confirm"_s, nullptr);
        confirm->findChild<QPushButton *>(u"GpsConfirmUpdate"_s)->click();
        // The message shows five decimals, so 32.1033 appears as 32.10330.
        QVERIFY(sawSnack(u"המיקום עודכן (32.10330, 34.78180). השמירה תבוצע אוטומטית."_s));
        QLineEdit *radius = nullptr;
        // The card's text fields share one object name; only the accessible name tells the radius
        // apart.
        for (QLineEdit *field : gps->findChildren<QLineEdit *>(u"SettingsTextField"_s))
            if (field->accessibleName() == u"מרחק מקסימלי מותר להחתמה (מ׳)"_s)
                radius = field;
        QVERIFY(radius);
        // Typing replaces the selection. Without it the digits would join the old value, 150
        // becoming 150300 for example.
        radius->selectAll();
        QTest::keyClicks(radius, u"300"_s);
        shoot(u"2_location"_s, gps);
        screen->saveButton()->click();
        QVERIFY(sawSnack(u"ההגדרות נשמרו בהצלחה"_s));
        // Reads the settings back through a separate sign-in, so the comparison covers what the
        // backend stored and not what the screen shows.
        const QString ownerToken = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        const QJsonObject stored = backend->send("GET", u"/owner/settings"_s, {}, ownerToken).json();
        QCOMPARE(stored.value(u"gps_center_lat"_s).toDouble(), kNewLat);
        QCOMPARE(stored.value(u"gps_radius"_s).toInteger(), 300);

        // The print page inside the program, then the print dialog.
        SettingsSectionCard *qr = openCard(screen, u"qr_codes"_s);
        qr->findChild<QPushButton *>(u"QrPrintOpen"_s)->click();
        QrPrintPage *page = top<QrPrintPage>();
        QVERIFY(page);
        QTRY_VERIFY(page->view()->toPlainText().contains(u"כניסה"_s));
        shoot(u"3_qr_page"_s, nullptr);
        page->printButton()->click();
        QTRY_COMPARE(printer.jobs.size(), 1);
        navigator()->pop();
        // The same settings screen has to be current again, since the bell card is looked up on it
        // next.
        QTRY_COMPARE(navigator()->currentPage(), screen);

        // A bell sample, previewed and chosen.
        SettingsSectionCard *bell = openCard(screen, u"bell_sound"_s);
        QList<QPushButton *> samples;
        // The list is fetched anew at each poll, and all three samples must exist before the third
        // is taken.
        QTRY_COMPARE_WITH_TIMEOUT((samples = bell->findChildren<QPushButton *>(u"BellSample"_s)).size(), 3, 10000);
        // The play button inside the sample only previews it; the click on the sample itself,
        // below, saves the choice.
        samples.at(2)->findChild<QToolButton *>(u"BellSamplePlay"_s)->click();
        QTRY_COMPARE(audio.played.size(), 1);
        samples.at(2)->click();
        QVERIFY(sawSnack(u"צליל \"דינג-דונג\" נשמר ✓"_s));
        QTRY_VERIFY(bell->findChild<QLabel *>(u"BellCurrent"_s)
                    && bell->findChild<QLabel *>(u"BellCurrent"_s)->text().contains(u"דינג-דונג"_s));
        shoot(u"4_bell"_s, bell);
        // Only the end of the address is compared, so the local backend's host and port do not
        // matter.
        QVERIFY(BellSoundService::instance().bellUrl()->endsWith(u"/bell-sounds/ding_dong.wav"_s));
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

    void theStaffClockInFollowsTheNewRange()
    {
        const QString dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        QVERIFY(!dana.isEmpty());
        // At the old centre, two kilometres away: refused.
        const QJsonObject far = clockIn(dana, 32.0853, 34.7818);
        // The text is checked, not just the failure, so a rejected token or a lost connection does
        // not pass as a range refusal.
        QVERIFY2(far.value(u"error"_s).toString().contains(u"מחוץ לטווח"_s),
                 qPrintable(far.value(u"error"_s).toString()));
        // Within 300 metres of the new one: in.
        const QJsonObject near = clockIn(dana, kNewLat + 0.001, kNewLng);
        // 0.001 degrees of latitude is about 111 metres, inside the 300 saved before.
        QVERIFY2(!near.value(u"error"_s).toString().contains(u"מחוץ לטווח"_s),
                 qPrintable(near.value(u"error"_s).toString()));
        // Catches every other refusal as well, because an error object carries no status.
        QCOMPARE(near.value(u"status"_s).toString(), u"arrived"_s);
    }
};

NUVELA_TEST_MAIN(TstSettingsLocationFlow)
#include "tst_settings_location_flow.moc"
