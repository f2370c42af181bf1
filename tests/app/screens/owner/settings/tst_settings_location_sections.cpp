// The settings sections of the location check, the door QR print page, the
// arrival bell and the caregiver's daily log, against the local backend:
// the radius field's checks, slider and chips, the map that reports a new
// centre when a drag ends (a wheel zoom reports nothing), the centre from a
// position fix with its grading and confirmation, the print page fetched
// and printed inside the program, the bell's samples with their previews
// and choice, and the daily log's mirrors under its master switch.

#include "providers/app_lock_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/qr_print_page.h"
#include "screens/owner/settings/settings_cards.h"
#include "services/attendance/attendance_gps.h"
#include "widgets/base/safe_rich_text.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/media/bell_sound_service.h"
#include "widgets/media/tile_map_view.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_position_source.h"
#include "support/fake_tile_source.h"
#include "support/recording_audio_player.h"
#include "support/recording_pdf_printer.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Makes every position source requested from now on report `fix`, until another factory is set or
// cleanup() clears it. The fix is captured by value, so the factory stays valid after this
// function returns.
void answerWith(std::optional<QGeoPositionInfo> fix)
{
    setAttendancePositionSourceFactory([fix](QObject *) -> QGeoPositionInfoSource * {
        return new ScriptedPositionSource(fix, QGeoPositionInfoSource::NoError);
    });
}

// The text fields share one object name, so the accessible name tells them apart. Returns null
// when no field carries the label, which callers have to check before use.
QLineEdit *locationFieldLabelled(QWidget *in, const QString &label)
{
    for (QLineEdit *edit : in->findChildren<QLineEdit *>(u"SettingsTextField"_s))
        if (edit->accessibleName() == label)
            return edit;
    return nullptr;
}

// Matches on the "meters" property rather than the caption, because the caption changes unit: 500
// reads as metres, while 1000 reads as 1 kilometre. Null when no chip has that distance.
QPushButton *chipOf(QWidget *in, qint64 meters)
{
    for (QPushButton *chip : in->findChildren<QPushButton *>(u"GpsRadiusChip"_s))
        if (chip->property("meters").toLongLong() == meters)
            return chip;
    return nullptr;
}

} // namespace

// One backend serves the whole class, while sign-in, window and audio recorder are set up anew for
// each case. The helpers open the real settings screen and then work on it from three sides: its
// widgets, its values() and the requests the backend received.
class TstSettingsLocationSections : public QObject, BackendScreenFixture {
    Q_OBJECT

    std::unique_ptr<RecordingAudio> audio;

    // Pushes the settings screen and waits up to ten seconds for the stored settings to be
    // applied, so that later writes to values() are not overwritten by the load. Needs a signed-in
    // user, because the token is dereferenced unchecked.
    OwnerSettingsScreen *open()
    {
        scope->owner()->setToken(*auth()->token());
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{scope->owner(), scope->appLock(), nullptr});
        nav()->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        // QTRY_VERIFY_WITH_TIMEOUT leaves its function with a bare return, which would not compile
        // in one that returns a pointer. The lambda takes that return instead, so after a timeout
        // the failure is recorded but open() still goes on and returns the screen.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(screen->settingsApplied(), 10000); }();
        return screen;
    }
    // Opens a section by its body name. The group with the section's letter is expanded first, as
    // a card inside a closed group would stay hidden however it is set itself.
    SettingsSectionCard *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        // A body built now is shown once the events it queued have run.
        QCoreApplication::processEvents();
        screen->scrollArea()->ensureWidgetVisible(card, 0, 0);
        return card;
    }
    // The location card opened with the clock on and `radius` typed; its map
    // once it shows (null when it does not).
    TileMapView *shownMap(OwnerSettingsScreen *screen, const QString &radius, SettingsSectionCard **card)
    {
        // Written straight into the values before the card opens, so the map first appears with
        // this radius and no edit signal runs. Cases that later check autoSavePending() rely on
        // nothing being pending yet.
        screen->values().gpsClockEnabled = true;
        screen->values().gpsRadius = radius;
        *card = openCard(screen, u"gps"_s);
        // The predicate looks the map up again on each poll, so it also finds one created while
        // waiting. The result of the wait is dropped because the return line repeats the test.
        TileMapView *map = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (map = (*card)->findChild<TileMapView *>(u"DaycareGpsMap"_s)) && map->isVisible(); });
        return map && map->isVisible() ? map : nullptr;
    }
    // Reads the settings from the backend directly, bypassing the screen, so a case can tell what
    // was really stored from what the screen believes.
    QJsonObject storedSettings()
    {
        const QString token = *auth()->token();
        return backend->send("GET", u"/owner/settings"_s, {}, token).json();
    }
    // The document a quiet save stores now.
    QJsonObject savedNow(OwnerSettingsScreen *screen)
    {
        // The spy has to exist before the save starts, otherwise a saveFinished emitted while
        // runTask() is running would be missed.
        QSignalSpy saved(screen, &OwnerSettingsScreen::saveFinished);
        runTask(screen->persistSettings(true, false));
        [&] { QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000); }();
        // Earlier saves of the same case stay in the request list, so the last PUT is the one that
        // belongs to this call.
        return requestsTo(u"PUT"_s, u"/owner/settings"_s).constLast().value(u"body"_s).toObject();
    }
    // Waits for a widget of type T with this name to show under the navigator. On a timeout it
    // returns what the last poll found: null, or a widget that is still hidden.
    template <typename T>
    T *popup(const QString &name)
    {
        T *shown = nullptr;
        (void)QTest::qWaitFor([&] {
            shown = nav()->findChild<T *>(name);
            return shown && shown->isVisible();
        });
        return shown;
    }
    // Takes pictures only when NUVELA_SCREENSHOT_DIR is set; a normal run returns at once and
    // skips the waits. The name "map" gives settings_location_map_500 and
    // settings_location_map_1400. Pass null for `shown` when there is nothing to scroll to, as
    // with a dialog.
    void shoot(const QString &name, QWidget *shown)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            window->root->resize(width, 900);
            QTest::qWait(200);
            // Scrolling comes after the resize has settled, since a new width lays the page out
            // again and moves the section.
            if (shown)
                if (auto *screen = qobject_cast<OwnerSettingsScreen *>(nav()->currentPage()))
                    screen->scrollArea()->ensureWidgetVisible(shown, 0, 0);
            QTest::qWait(100);
            saveShot(window->root.get(), u"settings_location_"_s + name + u'_' + QString::number(width));
        }
        // Goes back to the narrow width, so the steps after a picture do not run in the 1400 pixel
        // layout.
        window->root->resize(500, 900);
    }

private Q_SLOTS:
    // The tile factory is set once here and holds for all cases, so a case that swaps it has to
    // put this one back.
    void initTestCase()
    {
        QVERIFY(startBackend());
        MapTileSource::setFactoryForTests([](QObject *parent) { return new FakeTileSource(true, parent); });
    }
    // The bell service is a single shared instance, so its state is cleared for each case. Without
    // that, theBell() could find a bell address left by an earlier case and pass its wait at once.
    void init()
    {
        QVERIFY(startCase());
        audio = std::make_unique<RecordingAudio>();
        BellSoundService::instance().resetForTests();
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow();
    }
    // Runs after failed cases too, so a scripted position source never reaches the next case. The
    // audio recorder is released last and therefore outlives endCase().
    void cleanup()
    {
        setAttendancePositionSourceFactory({});
        endCase();
        audio.reset();
    }
    void cleanupTestCase()
    {
        MapTileSource::setFactoryForTests({});
        backend.reset();
    }

    void theRadius()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"gps"_s);
        // The seed: location check on, 250 metres, a centre.
        screen->values().gpsClockEnabled = true;
        // The card is already open when the value changes, and writing to values() alone does not
        // update the controls.
        screen->controls().refreshAll();
        QLineEdit *radius = locationFieldLabelled(card, u"מרחק מקסימלי מותר להחתמה (מ׳)"_s);
        QVERIFY(radius);
        QCOMPARE(radius->text(), u"250"_s);
        auto *slider = card->findChild<QSlider *>(u"GpsRadiusSlider"_s);
        QCOMPARE(slider->value(), 250);
        // 250 metres divided by 1000, shown with three decimals.
        QCOMPARE(card->findChild<QLabel *>(u"GpsDistanceLine"_s)->text(), u"≈ 0.250 ק\"מ"_s);
        QCOMPARE(chipOf(card, 500)->text(), u"500 מ'"_s);
        QCOMPARE(chipOf(card, 1000)->text(), u"1 ק\"מ"_s);

        // "0100": the slider at 100, no chip.
        radius->setText(u"0100"_s);
        // QLineEdit::setText() does not emit textEdited, which Qt keeps for typing by the user.
        // The test emits it by hand so that the field's edit handling runs.
        Q_EMIT radius->textEdited(u"0100"_s);
        QCOMPARE(slider->value(), 100);
        for (QPushButton *chip : card->findChildren<QPushButton *>(u"GpsRadiusChip"_s))
            QVERIFY(!chip->property("selected").toBool());
        // A chip sets the text and is the selected one.
        chipOf(card, 500)->click();
        QCOMPARE(radius->text(), u"500"_s);
        QVERIFY(chipOf(card, 500)->property("selected").toBool());
        QCOMPARE(slider->value(), 500);

        // Save checks the range; the automatic save sends 0 as typed.
        struct Case {
            // One text for the radius field with the message expected under it; an empty error
            // means the text is accepted.
            QString typed;
            QString error;
        };
        // Both ends of the range are accepted: 3 and 50000 pass, while 0 and 50001 get the range
        // message. 12.5 lies inside the range but is not a whole number, so it gets a message of
        // its own. An empty field passes as well.
        for (const Case &c :
             {Case{u"0"_s, u"בין 3 ל־50000 מ׳"_s}, Case{u"50001"_s, u"בין 3 ל־50000 מ׳"_s},
              Case{u"12.5"_s, u"מספר שלם בלבד"_s}, Case{u"3"_s, {}}, Case{u"50000"_s, {}}, Case{QString(), {}}}) {
            radius->setText(c.typed);
            Q_EMIT radius->textEdited(c.typed);
            QVERIFY(screen->controls().validate() == c.error.isEmpty());
            // Text in a hidden label counts as no message. isVisibleTo(card) asks only about the
            // widgets between label and card, so the state of the page around the card plays no
            // part.
            auto *message = radius->parentWidget()->findChild<QLabel *>(u"SettingsFieldError"_s);
            QCOMPARE(message->isVisibleTo(card) ? message->text() : QString(), c.error);
        }
        // The same 0 that validate() has just refused is sent and stored here, because savedNow()
        // goes through the automatic save path.
        radius->setText(u"0"_s);
        Q_EMIT radius->textEdited(u"0"_s);
        QCOMPARE(savedNow(screen).value(u"gps_radius"_s).toInteger(), 0);
        QCOMPARE(storedSettings().value(u"gps_radius"_s).toInteger(), 0);
    }

    void theMapReportsADragOnce()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = nullptr;
        TileMapView *map = shownMap(screen, u"2000"_s, &card);
        QVERIFY(map);
        QCOMPARE(map->zoom(), 13);
        QCOMPARE(map->center(), (GeoPoint{32.0853, 34.7818}));
        shoot(u"map"_s, map);

        // A wheel zoom: nothing reported.
        QWheelEvent wheel(QPointF(100, 100), map->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        QCOMPARE(map->zoom(), 14);
        QCOMPARE(screen->values().gpsCenterLat, std::optional<double>(32.0853));
        QVERIFY(!screen->autoSavePending());

        // A drag and release: the new centre, once, and the circle with it.
        int ended = 0;
        // Counts the reports. The two moves below must not add any, so the count is 1 after the
        // release and not 2 or 3.
        connect(map, &TileMapView::dragEnded, this, [&ended](GeoPoint) { ++ended; });
        const QPoint from = map->rect().center();
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        QTest::mouseMove(map, from + QPoint(40, 0));
        QTest::mouseMove(map, from + QPoint(80, 30));
        QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(80, 30));
        QCOMPARE(ended, 1);
        // The map follows the pointer. Pulling it 80 pixels right and 30 down brings land from the
        // west and north to the middle, so the longitude falls and the latitude rises.
        QVERIFY(*screen->values().gpsCenterLng < 34.7818);
        QVERIFY(*screen->values().gpsCenterLat > 32.0853);
        QCOMPARE(map->circleCenter(), std::optional<GeoPoint>(map->center()));
        QVERIFY(screen->autoSavePending());
        const GeoPoint moved = map->center();

        // A chip re-zooms around the present centre.
        chipOf(card, 50)->click();
        // 50 metres gives zoom 18, where the 2000 metres at the start gave 13: a smaller circle is
        // shown closer.
        QCOMPARE(map->zoom(), 18);
        QCOMPARE(map->center(), moved);
        const QJsonObject sent = savedNow(screen);
        QCOMPARE(sent.value(u"gps_center_lat"_s).toDouble(), moved.lat);
        QCOMPARE(sent.value(u"gps_radius"_s).toInteger(), 50);

        // The switch off: only it shows, and the map goes.
        card->findChildren<QCheckBox *>(u"SettingsSwitch"_s).first()->click();
        QVERIFY(!card->findChild<QWidget *>(u"GpsDetails"_s)->isVisibleTo(card));
        // A widget released with deleteLater() can still be found until its deferred delete event
        // is handled. Sending those events now makes the lookup below see the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!card->findChild<TileMapView *>(u"DaycareGpsMap"_s));
    }

    void theMapZoomsWithinItsRangeAndDrawsTheRadiusAsTyped()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = nullptr;
        TileMapView *map = shownMap(screen, u"2"_s, &card);
        QVERIFY(map);
        // A radius of 2 is drawn as 2 metres (the slider holds 3) at zoom 18.
        QCOMPARE(map->zoom(), 18);
        // The expected size is 2 metres divided by the metres per pixel at this latitude and zoom.
        // Had the slider's minimum of 3 been used, the circle would be half as large again.
        QCOMPARE(map->circlePixels(), 2.0 / TileMapView::metersPerPixel(map->center().lat, 18));
        int ended = 0;
        connect(map, &TileMapView::dragEnded, this, [&ended](GeoPoint) { ++ended; });
        const GeoPoint centre = map->center();

        // A double click zooms in one step around the centre and reports nothing.
        QTest::mouseDClick(map, Qt::LeftButton, {}, map->rect().center() + QPoint(60, 20));
        // The click lands 60 pixels right and 20 below the middle, so an unchanged centre shows
        // that the zoom does not move towards the pointer.
        QCOMPARE(map->zoom(), 19);
        QCOMPARE(map->center(), centre);
        // The camera goes no closer than 19 and no farther than 3.
        QTest::mouseDClick(map, Qt::LeftButton, {}, map->rect().center());
        // Sends one event worth several notches, so a single large step is held to the limits too:
        // 30 notches down from 19 would end at -11, but the zoom stops at 3.
        const auto wheel = [map](int notches) {
            QWheelEvent event(QPointF(100, 100), map->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(map, &event);
        };
        wheel(3);
        QCOMPARE(map->zoom(), 19);
        wheel(-30);
        QCOMPARE(map->zoom(), 3);
        QCOMPARE(ended, 0);
        QCOMPARE(screen->values().gpsCenterLat, std::optional<double>(centre.lat));
        QVERIFY(!screen->autoSavePending());
    }

    void plainCoordinatesWithoutATileHost()
    {
        // Swapped before the screen opens, so that the map is built with a source that has no
        // tiles. The last line of the case puts the usual one back for the cases after it.
        MapTileSource::setFactoryForTests([](QObject *parent) { return new FakeTileSource(false, parent); });
        OwnerSettingsScreen *screen = open();
        screen->values().gpsClockEnabled = true;
        SettingsSectionCard *card = openCard(screen, u"gps"_s);
        TileMapView *map = nullptr;
        QTRY_VERIFY((map = card->findChild<TileMapView *>(u"DaycareGpsMap"_s)) && map->isVisible());
        QTRY_VERIFY(map->showsCoordinates());
        // Five decimals with zeros kept, so 32.0853 reads 32.08530. Only the start is compared,
        // which leaves room for more text behind it.
        QVERIFY(map->coordinatesText().startsWith(u"32.08530, 34.78180"_s));
        shoot(u"map_offline"_s, map);
        MapTileSource::setFactoryForTests([](QObject *parent) { return new FakeTileSource(true, parent); });
    }

    void theCentreFromAFix()
    {
        OwnerSettingsScreen *screen = open();
        screen->values().gpsClockEnabled = true;
        // The seed has a centre, so it is taken away before the card opens to reach the state
        // where none is chosen.
        screen->values().gpsCenterLat.reset();
        screen->values().gpsCenterLng.reset();
        SettingsSectionCard *card = openCard(screen, u"gps"_s);
        QVERIFY(card->findChild<QLabel *>(u"GpsNoCentre"_s)->isVisibleTo(card));
        auto *here = card->findChild<QPushButton *>(u"GpsUseMyLocation"_s);

        // No position: the orange message, nothing changes.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * { return nullptr; });
        here->click();
        QTRY_COMPARE(lastSnack(), u"לא הצלחנו לקרוא את ה-GPS. ודא/י שהאפליקציה מורשית לקבל מיקום, ונסה/י שוב."_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::declined);
        QVERIFY(!screen->values().gpsCenterLat);
        shoot(u"no_fix"_s, card);

        // The grade of a fix, then "ביטול": nothing changes.
        struct Grade {
            // Accuracy is in metres; without a value the fix states none.
            std::optional<double> accuracy;
            QString quality;
            QString accuracyText;
        };
        // The limits belong to the better grade: 20.0 is still excellent and 50.0 still fair. 20.5
        // falls to fair and is shown rounded, as 21. A fix without an accuracy gets the weakest
        // grade.
        for (const Grade &grade :
             {Grade{20.0, u"איכות מצוינת ✓"_s, u"דיוק ±20 מ'"_s}, Grade{20.5, u"איכות סבירה"_s, u"דיוק ±21 מ'"_s},
              Grade{50.0, u"איכות סבירה"_s, u"דיוק ±50 מ'"_s},
              Grade{std::nullopt, u"איכות חלשה — מומלץ לצאת לחצר ולנסות שוב"_s, u"דיוק לא ידוע"_s}}) {
            answerWith(fixAt(32.0861234567, 34.7811234567, grade.accuracy));
            here->click();
            auto *dialog = popup<DismissibleModalCard>(u"GpsConfirmDialog"_s);
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLabel *>(u"GpsFixQuality"_s)->text(), grade.quality);
            QStringList values;
            for (QLabel *value : dialog->findChildren<QLabel *>(u"GpsInfoValue"_s))
                values.append(value->text());
            // The dialog rounds to seven decimals: 32.0861234567 becomes 32.0861235. The three
            // values are compared in the order latitude, longitude, accuracy.
            QCOMPARE(values, (QStringList{u"32.0861235"_s, u"34.7811235"_s, grade.accuracyText}));
            if (grade.accuracy == 20.0)
                shoot(u"confirm"_s, nullptr);
            dialog->findChild<QPushButton *>(u"GpsConfirmCancel"_s)->click();
            // A closed dialog may be hidden first and deleted later, so either state ends the
            // wait. Going on earlier could let the next round's popup() find this old dialog.
            QTRY_VERIFY(!nav()->findChild<DismissibleModalCard *>(u"GpsConfirmDialog"_s)
                        || !nav()->findChild<DismissibleModalCard *>(u"GpsConfirmDialog"_s)->isVisible());
            QVERIFY(!screen->values().gpsCenterLat);
        }

        // Confirmed: the centre, the map on it, and the message to five decimals.
        answerWith(fixAt(32.0861234567, 34.7811234567, 12.0));
        here->click();
        auto *dialog = popup<DismissibleModalCard>(u"GpsConfirmDialog"_s);
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(u"GpsConfirmUpdate"_s)->click();
        QTRY_COMPARE(lastSnack(), u"המיקום עודכן (32.08612, 34.78112). השמירה תבוצע אוטומטית."_s);
        // Rounding is for display only. The message shows five decimals, but the value kept here
        // and the one saved below hold all the digits of the fix.
        QCOMPARE(screen->values().gpsCenterLat, std::optional<double>(32.0861234567));
        QVERIFY(screen->autoSavePending());
        TileMapView *map = card->findChild<TileMapView *>(u"DaycareGpsMap"_s);
        QVERIFY(map);
        QCOMPARE(map->center().lat, 32.0861234567);
        // The radius was never touched in this case, so the zoom comes from the seeded 250 metres.
        QCOMPARE(map->zoom(), TileMapView::zoomForRadius(250));
        QVERIFY(!card->findChild<QLabel *>(u"GpsNoCentre"_s)->isVisibleTo(card));
        QCOMPARE(savedNow(screen).value(u"gps_center_lng"_s).toDouble(), 34.7811234567);
    }

    void theQrPrintPage()
    {
        RecordingPdfPrinter printer;
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"qr_codes"_s);
        // From here on `open` names the button and hides the open() helper, which is why the
        // screen is opened above.
        auto *open = card->findChild<QPushButton *>(u"QrPrintOpen"_s);
        QVERIFY(open->isEnabled());
        shoot(u"qr"_s, card);
        open->click();
        QrPrintPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<QrPrintPage *>(nav()->currentPage())), 10000);
        const QString text = page->view()->toPlainText();
        QVERIFY(text.contains(u"כניסה"_s));
        QVERIFY(text.contains(u"יציאה"_s));
        // The view asked for no images, so showing the page takes no further requests.
        QVERIFY(page->view()->images().requested().isEmpty());
        shoot(u"qr_page"_s, nullptr);
        page->printButton()->click();
        QTRY_COMPARE(printer.jobs.size(), 1);
        QVERIFY(printer.jobs.first().document.startsWith("%PDF"));
        QCOMPARE(printer.jobs.first().name, u"קודי QR לכניסה ויציאה"_s);
        nav()->pop();

        // A token that no longer passes: the page is refused and says so.
        const QString token = *auth()->token();
        // An unknown token gives 401. The owner's valid token gives 403 for daycare 2 and 200 for
        // daycare 1, and an employee's token gives 403 even for daycare 1.
        QVERIFY(backend->send("GET", u"/owner/qr-codes/print?token=x&daycare_id=1&t=1"_s).status == 401);
        QCOMPARE(backend->send("GET", u"/owner/qr-codes/print?token="_s + token + u"&daycare_id=2&t=1"_s).status, 403);
        QCOMPARE(backend->send("GET", u"/owner/qr-codes/print?token="_s + token + u"&daycare_id=1&t=1"_s).status, 200);
        const QString dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        QCOMPARE(backend->send("GET", u"/owner/qr-codes/print?token="_s + dana + u"&daycare_id=1&t=1"_s).status, 403);
    }

    void noTokenNoPrintPage()
    {
        // Logged out first, so the screen is built by hand: open() would dereference a token that
        // is no longer there.
        runTask(auth()->logout());
        auto *screen = new OwnerSettingsScreen(OwnerSettingsScreen::Holders{scope->owner(), scope->appLock(), nullptr});
        nav()->push(screen, RouteSettings(u"OwnerSettingsScreen"_s));
        SettingsSectionCard *card = openCard(screen, u"qr_codes"_s);
        QVERIFY(!card->findChild<QPushButton *>(u"QrPrintOpen"_s)->isEnabled());
        // The bell's card waits on its ring.
        SettingsSectionCard *bell = screen->sectionCard(u"bell_sound"_s);
        // This card is never opened, so visibility is asked relative to its own body; relative to
        // the window the ring would count as hidden.
        QVERIFY(bell->findChild<QWidget *>(u"BellSoundLoading"_s)->isVisibleTo(bell->bodyWidget()));
    }

    void theBell()
    {
        OwnerSettingsScreen *screen = open();
        // Read with the screen, the card closed: the bell gets the sound in force.
        QTRY_VERIFY_WITH_TIMEOUT(BellSoundService::instance().bellUrl().has_value(), 10000);
        QVERIFY(BellSoundService::instance().bellUrl()->endsWith(u"/bell-sounds/classic.wav"_s));
        SettingsSectionCard *card = openCard(screen, u"bell_sound"_s);
        QTRY_VERIFY(card->findChild<QLabel *>(u"BellCurrent"_s));
        QCOMPARE(card->findChild<QLabel *>(u"BellCurrent"_s)->text(), u"🔔 ברירת מחדל מערכת: פעמון קלאסי"_s);
        QList<QPushButton *> samples = card->findChildren<QPushButton *>(u"BellSample"_s);
        QCOMPARE(samples.size(), 3);
        shoot(u"bell"_s, card);

        // A preview plays the sample.
        samples.at(1)->findChild<QToolButton *>(u"BellSamplePlay"_s)->click();
        // The play button sits inside the sample's button, yet pressing it must not choose the
        // sample. The single PUT counted at the end of the case confirms that the preview stored
        // nothing.
        QTRY_COMPARE(audio->played.size(), 1);
        QVERIFY(audio->played.first().toString().endsWith(u"/bell-sounds/soft.wav"_s));

        // Another sample is stored, the card reads the document again.
        samples.at(1)->click();
        QTRY_COMPARE(lastSnack(), u"צליל \"צליל רך\" נשמר ✓"_s);
        const QJsonObject put = requestsTo(u"PUT"_s, u"/owner/bell-sound"_s).constLast().value(u"body"_s).toObject();
        // QJsonObject returns its keys sorted, so this checks that exactly these two fields are
        // sent, whatever order they were added in.
        QCOMPARE(put.keys(), (QStringList{u"bell_sound_name"_s, u"bell_sound_url"_s}));
        QCOMPARE(put.value(u"bell_sound_name"_s).toString(), u"צליל רך"_s);
        // The first GET came with opening the screen, the second follows the stored choice.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/owner/bell-sound"_s).size(), 2);
        QTRY_VERIFY(card->findChild<QLabel *>(u"BellCurrent"_s)
                    && card->findChild<QLabel *>(u"BellCurrent"_s)->text() == u"🔔 הצליל הנוכחי: צליל רך"_s);
        // Fetched again because the card has been filled anew, and the earlier pointers may belong
        // to buttons that are gone.
        samples = card->findChildren<QPushButton *>(u"BellSample"_s);
        QVERIFY(samples.at(1)->property("current").toBool());
        QVERIFY(BellSoundService::instance().bellUrl()->endsWith(u"/bell-sounds/soft.wav"_s));
        // The current one ignores a tap.
        samples.at(1)->click();
        // Gives an unwanted request time to arrive; without the pause the count below could pass
        // too early.
        QTest::qWait(200);
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/bell-sound"_s).size(), 1);
        QVERIFY(storedSettings().value(u"bell_sound_url"_s).toString().endsWith(u"soft.wav"_s));
    }

    void aFailedBellLoadWaitsBeforeTheNext()
    {
        BackendFault fault;
        fault.pathPrefix = u"/owner/bell-sound"_s;
        fault.method = u"GET"_s;
        fault.status = 500;
        fault.body = QJsonObject{{u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה"_s}};
        // Set before the screen opens, because the bell sound is read together with the screen.
        // The fault is not lifted later in the case, yet the second load succeeds.
        QVERIFY(backend->setFault(fault));
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"bell_sound"_s);
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/owner/bell-sound"_s).size(), 1);
        QVERIFY(card->findChild<QWidget *>(u"BellSoundLoading"_s)->isVisibleTo(card));
        // No retry may come during these 2.5 seconds, and one must come within the next 6. This
        // pins down that there is a delay without fixing its exact length.
        QTest::qWait(2500);
        QCOMPARE(requestsTo(u"GET"_s, u"/owner/bell-sound"_s).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"GET"_s, u"/owner/bell-sound"_s).size(), 2, 6000);
        QTRY_VERIFY(card->findChild<QLabel *>(u"BellCurrent"_s));
        // The failed load stays silent: the user sees only the waiting ring and no message.
        QVERIFY(lastSnack().isEmpty());
    }

    void theDailyLog()
    {
        OwnerSettingsScreen *screen = open();
        SettingsSectionCard *card = openCard(screen, u"caregiver_daily_log"_s);
        // Nothing stored: the log and its mirrors off, both notices on.
        auto *master = card->findChild<QCheckBox *>(u"DailyLogMaster"_s);
        // Addressed by position below: 0 is meal, 1 is sleep and 2 is mood, as the saved keys
        // show.
        QList<QCheckBox *> mirrors = card->findChildren<QCheckBox *>(u"DailyLogMirror"_s);
        QCOMPARE(mirrors.size(), 5);
        QVERIFY(!master->isChecked());
        for (QCheckBox *mirror : mirrors) {
            QVERIFY(!mirror->isChecked());
            QVERIFY(!mirror->isEnabled());
        }
        QVERIFY(card->findChild<QCheckBox *>(u"AttendanceInlineAutoupdate"_s)->isChecked());
        QVERIFY(card->findChild<QCheckBox *>(u"ParentAttendanceNotify"_s)->isChecked());

        // On, two mirrors, then off: all five go as 0 and stay off.
        master->click();
        mirrors.at(0)->click();
        mirrors.at(1)->click();
        shoot(u"daily_log"_s, card);
        QJsonObject sent = savedNow(screen);
        // Switches travel as the numbers 1 and 0. QJsonValue(1) does not equal a JSON true, so a
        // boolean would fail here.
        QCOMPARE(sent.value(u"mirror_meal_to_parents"_s), QJsonValue(1));
        QCOMPARE(sent.value(u"mirror_sleep_to_parents"_s), QJsonValue(1));
        master->click();
        for (QCheckBox *mirror : mirrors)
            QVERIFY(!mirror->isEnabled() && !mirror->isChecked());
        sent = savedNow(screen);
        for (const char *key : {"mirror_meal_to_parents", "mirror_sleep_to_parents", "mirror_mood_to_parents",
                                "mirror_diaper_to_parents", "mirror_drink_to_parents"})
            QCOMPARE(sent.value(QString::fromLatin1(key)), QJsonValue(0));
        // Turning the log on again only enables the mirrors; the two chosen earlier are not
        // restored.
        master->click();
        for (QCheckBox *mirror : mirrors)
            QVERIFY(mirror->isEnabled() && !mirror->isChecked());

        // A mirror stored on under a master off shows off and goes back as 1.
        screen->values().enableCaregiverDailyLog = false;
        // Writing the values directly skips the master's click, which is what clears the mirrors,
        // so this one stays stored as on.
        screen->values().mirrorMoodToParents = true;
        screen->controls().refreshAll();
        QVERIFY(!mirrors.at(2)->isChecked());
        mirrors.at(2)->click();
        // click() does nothing on a disabled button, so the stored value survives although the box
        // shows off.
        QVERIFY(screen->values().mirrorMoodToParents);
        QCOMPARE(savedNow(screen).value(u"mirror_mood_to_parents"_s), QJsonValue(1));

        // The notices' lines follow their switches.
        auto *notify = card->findChild<QCheckBox *>(u"ParentAttendanceNotify"_s);
        // The switch was on by default, so this click turns it off and the line changes to say
        // that parents will not be notified.
        notify->click();
        QVERIFY(notify->parentWidget()
                    ->findChild<QLabel *>(u"SettingsSwitchSubtitle"_s)
                    ->text()
                    .startsWith(u"הורים לא יקבלו"_s));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
NUVELA_TEST_MAIN(TstSettingsLocationSections)
#include "tst_settings_location_sections.moc"
