// The staff member form's later cards against a scripted server: pay and
// pension, the distance request of the travel card, the location card with
// its radius controls and map preview, the holiday profile (read once per
// opening), certificates and allergies, and the face card's pages.

#include "providers/owner_provider.h"
#include "screens/owner/security/biometric_change_otp_flow.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "screens/owner/staff/employee_gps_map_preview.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"

#include "support/fake_tile_source.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The default reply for this file. Its settings hold a GPS centre, without which the location card
// shows a text in place of the map. It also answers the holiday profile reads for which a test
// queues nothing.
QJsonObject gpsListsReply()
{
    return jsonObject(R"({"success": true, "employees": [], "classes": [],
        "settings": {"store_name": "גן", "gps_center_lat": 32.0853, "gps_center_lng": 34.7818}})");
}

// Builds the staff member from JSON text as a server would send it, so the record goes through the
// same parsing as in the first test file.
Employee record(const char *text)
{
    return Employee::fromJson(jsonObject(text));
}

// The address is split into street, house number and city, because the distance request must send
// these three parts. The id 12 turns up again in the request paths and bodies.
const char *kTeacherRecord = R"({"id": 12, "first_name": "מיה", "last_name": "בר", "phone": "0529998877",
    "role": "teacher", "address_street": "דיזנגוף", "address_house_number": "5", "city": "תל אביב"})";

} // namespace

// Most checks here read body(), the data the form would save, without saving. The server comes in
// for the distance request and the holiday profile, both of which talk to it while the form is
// open. Two providers exist for one difference: the shared one has a GPS centre and the second has
// none. Opening an existing staff member sends a profile read by itself, so tests that queue
// replies must allow for it.
class TstEmployeeFormSections : public QObject, OwnerScreenFixture {
    Q_OBJECT

    std::unique_ptr<OwnerProvider> ownerWithoutCentre;

    // Without a holder the form gets the shared provider. The outcome of the push is dropped, as
    // these tests look at the open form and not at what it closes with.
    EmployeeFormScreen *open(std::optional<Employee> employee, OwnerProvider *holder = nullptr)
    {
        auto *form = new EmployeeFormScreen(std::move(employee), holder ? holder : owner.get(), nullptr);
        startTask(nav->push(form, {u"EmployeeFormScreen"_s}));
        return form;
    }
    static QLineEdit *field(EmployeeFormScreen *form, const QString &key)
    {
        return form->findChild<QLineEdit *>(u"EmployeeForm_"_s + key);
    }
    static QComboBox *combo(EmployeeFormScreen *form, const QString &key)
    {
        return form->findChild<QComboBox *>(u"EmployeeForm_"_s + key);
    }
    // Finds a tick box by the same naming rule as the other inputs. It gives null when the form
    // has no such box, a case that certificatesAndAllergies allows for.
    static QCheckBox *check(EmployeeFormScreen *form, const QString &key)
    {
        return form->findChild<QCheckBox *>(u"EmployeeForm_"_s + key);
    }
    static void type(QLineEdit *line, const QString &text)
    {
        line->setText(text);
        // Sent by hand because setText() does not count as typing in Qt; the kilometre and metre
        // fields that follow each other depend on it.
        Q_EMIT line->textEdited(text);
    }
    // Chooses by the stored value and then reports the choice as the user's own, since
    // setCurrentIndex() does not emit activated.
    static void choose(QComboBox *box, const QString &value)
    {
        const int index = box->findData(value);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // A fresh snapshot at each call: it must be called again after a change, and a copy kept in a
    // variable shows the earlier state.
    static QJsonObject body(EmployeeFormScreen *form) { return form->collectData().toObject(); }
    // Besides ending each test, this is called in the middle of some, so that a second form starts
    // on a clean navigator.
    void closeForm()
    {
        while (nav->depth() > 1)
            nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void shootSection(EmployeeFormScreen *form, const QString &title, const QString &name)
    {
        ExpandableSection *section = form->section(title);
        // Gives the event loop time to lay out and paint the card before the picture is taken.
        QTest::qWait(120);
        saveShotShowing(nav.get(), section, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Put in place before a form can build a map, so that the preview takes its tiles from the
        // fake source and the tests need no network.
        FakeTileSource::install();
        startOwner();
        server->setDefaultReply(CannedReply::json(200, gpsListsReply()));
        QVERIFY(runTask(owner->loadSettings()).ok());
        // Checks the set-up itself: without the centre the map tests would fail later for a reason
        // that is hard to see.
        QVERIFY(owner->settings() && owner->settings()->gpsCenterLat);
        // The second provider is made by hand, so it needs a token of its own. The queued reply
        // goes ahead of the default one and leaves the centre out, which is what sets this
        // provider apart.
        ownerWithoutCentre = std::make_unique<OwnerProvider>();
        ownerWithoutCentre->setToken(u"tok"_s);
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "settings": {"store_name": "גן"}})")));
        QVERIFY(runTask(ownerWithoutCentre->loadSettings()).ok());
        QVERIFY(ownerWithoutCentre->settings() && !ownerWithoutCentre->settings()->gpsCenterLat);
        QVERIFY(showNavigator(QSize(520, 960)));
    }
    void cleanupTestCase()
    {
        FakeTileSource::uninstall();
        stopOwner();
        ownerWithoutCentre.reset();
    }
    void init()
    {
        server->clearRequests();
        bridge->clear();
    }
    void cleanup() { closeForm(); }

    void payAndPension()
    {
        EmployeeFormScreen *form = open(std::nullopt);
        form->section(u"שכר ופנסיה"_s)->setExpanded(true);
        // Hourly: the global hours stay out although their fields hold 42 and 182.
        QCOMPARE(field(form, u"global_weekly_hours"_s)->text(), u"42"_s);
        QCOMPARE(field(form, u"global_monthly_hours"_s)->text(), u"182"_s);
        QVERIFY(!field(form, u"global_weekly_hours"_s)->isVisible());
        QVERIFY(!body(form).contains(u"global_weekly_hours"_s));
        QVERIFY(!body(form).contains(u"global_monthly_hours"_s));
        QCOMPARE(body(form).value(u"pension_employer_rate"_s).toDouble(), 6.33);
        choose(combo(form, u"salary_type"_s), u"monthly"_s);
        QVERIFY(field(form, u"global_weekly_hours"_s)->isVisible());
        QCOMPARE(body(form).value(u"global_weekly_hours"_s).toDouble(), 42.0);
        QCOMPARE(body(form).value(u"global_monthly_hours"_s).toDouble(), 182.0);

        choose(combo(form, u"pension_employer_rate"_s), u"8.33"_s);
        QCOMPARE(body(form).value(u"pension_employer_rate"_s).toDouble(), 8.33);
        QVERIFY(!field(form, u"pension_custom_rate"_s)->isVisible());
        choose(combo(form, u"pension_employer_rate"_s), u"custom"_s);
        QVERIFY(field(form, u"pension_custom_rate"_s)->isVisible());
        type(field(form, u"pension_custom_rate"_s), u"שבע"_s);
        // Text that is not a number falls back to the default of 6.33, not to the 8.33 chosen just
        // before.
        QCOMPARE(body(form).value(u"pension_employer_rate"_s).toDouble(), 6.33);
        type(field(form, u"pension_custom_rate"_s), u"7.5"_s);
        QCOMPARE(body(form).value(u"pension_employer_rate"_s).toDouble(), 7.5);
        type(field(form, u"salary_amount"_s), u"9200"_s);
        // The bank combo belongs to a card that has not been opened; it can still be set, and its
        // value is read from the body at the end of the test.
        choose(combo(form, u"bank_code"_s), u"12"_s);
        shootSection(form, u"שכר ופנסיה"_s, u"employee_form_pay_card"_s);

        // The travel switch: off saves 0 and hides the legal note.
        auto *note = form->findChild<QLabel *>(u"EmployeeFormTravelNote"_s);
        QVERIFY(note->isVisible());
        QCheckBox *travel = check(form, u"travel_allowance_eligible"_s);
        QVERIFY(travel->isChecked());
        travel->click();
        // The switch is saved as the number 0 and not as false, so the test reads it with toInt().
        QCOMPARE(body(form).value(u"travel_allowance_eligible"_s).toInt(), 0);
        QVERIFY(!note->isVisible());
        QCOMPARE(body(form).value(u"bank_code"_s).toString(), u"12"_s);
        QCOMPARE(body(form).value(u"salary_amount"_s).toDouble(), 9200.0);
    }

    void travelModesKeepWhatWasTyped()
    {
        EmployeeFormScreen *form = open(std::nullopt);
        form->section(u"נסיעות ותוספות קבועות"_s)->setExpanded(true);
        QVERIFY(!form->distanceButton()->isVisible());
        choose(combo(form, u"travel_calc_mode"_s), u"auto_daily"_s);
        QVERIFY(form->distanceButton()->isVisible());
        type(field(form, u"travel_distance_meters"_s), u"1800"_s);
        type(field(form, u"travel_daily_round_trip_cost"_s), u"15.5"_s);
        choose(combo(form, u"travel_calc_mode"_s), u"none"_s);
        QVERIFY(!field(form, u"travel_distance_meters"_s)->isVisible());
        // Taken with the mode at "none" and the two fields out of sight. Their values are saved
        // all the same, so changing the mode back and forth loses nothing.
        const QJsonObject saved = body(form);
        QCOMPARE(saved.value(u"travel_calc_mode"_s).toString(), u"none"_s);
        QCOMPARE(saved.value(u"travel_distance_meters"_s).toInteger(), 1800);
        QCOMPARE(saved.value(u"travel_daily_round_trip_cost"_s).toDouble(), 15.5);
        choose(combo(form, u"travel_calc_mode"_s), u"monthly_pass"_s);
        QVERIFY(combo(form, u"travel_pass_type"_s)->isVisible());
        choose(combo(form, u"travel_calc_mode"_s), u"fixed_monthly"_s);
        QVERIFY(field(form, u"travel_monthly_fixed_amount"_s)->isVisible());
        // A distance that is not a whole number is sent as null.
        type(field(form, u"travel_distance_meters"_s), u"12.5"_s);
        // The key stays in the body with a null value, unlike an emptied GPS radius, whose key is
        // left out.
        QVERIFY(body(form).value(u"travel_distance_meters"_s).isNull());
    }

    void theDistanceRequest()
    {
        EmployeeFormScreen *form = open(record(kTeacherRecord));
        // Opening an existing staff member reads the holiday profile. That read must be over
        // before a reply is queued, or it could take the answer meant for the distance request.
        QTRY_VERIFY_WITH_TIMEOUT(form->holidayProfileLoaded(), 10000);
        server->clearRequests();
        form->section(u"נסיעות ותוספות קבועות"_s)->setExpanded(true);
        choose(combo(form, u"travel_calc_mode"_s), u"auto_daily"_s);
        const QString reason = u"מרחק 1.25 ק\"מ מהמעון — זכאי/ת להחזר"_s;
        // The delay of 150 ms keeps the request under way long enough for the checks on the
        // waiting state right after the click.
        server->enqueue(CannedReply::json(200,
                                          QJsonObject{{u"success"_s, true},
                                                      {u"distance_meters"_s, 1250},
                                                      {u"recommended_daily"_s, 22.6},
                                                      {u"eligible_reason"_s, reason}})
                            .delayed(150));
        form->distanceButton()->click();
        // One request at a time: the button waits for the answer.
        QVERIFY(form->isComputingDistance());
        QVERIFY(!form->distanceButton()->isEnabled());
        QVERIFY(!form->reasonBox()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!form->isComputingDistance(), 10000);
        QVERIFY(form->distanceButton()->isEnabled());
        QCOMPARE(field(form, u"travel_distance_meters"_s)->text(), u"1250"_s);
        // The cost field was empty, so the recommended daily amount goes into it. The second
        // request shows the other case.
        QCOMPARE(field(form, u"travel_daily_round_trip_cost"_s)->text(), u"22.6"_s);
        QVERIFY(form->reasonBox()->isVisible());
        QCOMPARE(form->reasonBox()->text(), reason);
        const QList<RecordedRequest> sent = requestsTo("POST", u"/owner/compute-travel-distance"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject request = sent.first().json.toObject();
        QCOMPARE(request.value(u"address_street"_s).toString(), u"דיזנגוף"_s);
        QCOMPARE(request.value(u"address_house_number"_s).toString(), u"5"_s);
        QCOMPARE(request.value(u"city"_s).toString(), u"תל אביב"_s);
        // The id is sent for an existing staff member; the end of this test shows that a new one's
        // request leaves the key out.
        QCOMPARE(request.value(u"employee_id"_s).toInteger(), 12);
        shootSection(form, u"נסיעות ותוספות קבועות"_s, u"employee_form_travel_card"_s);

        // A cost already typed stays.
        type(field(form, u"travel_daily_round_trip_cost"_s), u"12"_s);
        // The recommendation is 22.6 again, but the field now holds a typed 12, which must win.
        // The distance is replaced either way, from 1250 to 900.
        server->enqueue(CannedReply::json(
            200, QJsonObject{{u"success"_s, true}, {u"distance_meters"_s, 900}, {u"recommended_daily"_s, 22.6}}));
        form->distanceButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isComputingDistance(), 10000);
        QCOMPARE(field(form, u"travel_distance_meters"_s)->text(), u"900"_s);
        QCOMPARE(field(form, u"travel_daily_round_trip_cost"_s)->text(), u"12"_s);
        // No reason in the reply: an empty box.
        QCOMPARE(form->eligibilityReason(), std::optional<QString>(QString()));

        // An address that cannot be placed.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        // The refusal comes with status 200 and success false, so it must be told from the body.
        // The box then shows the form's own text, and the last good distance of 900 stays.
        form->distanceButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isComputingDistance(), 10000);
        QCOMPARE(form->reasonBox()->text(), u"לא ניתן לאתר את הכתובת"_s);
        QCOMPARE(field(form, u"travel_distance_meters"_s)->text(), u"900"_s);
        closeForm();

        // A new staff member's request names no staff member.
        server->clearRequests();
        EmployeeFormScreen *fresh = open(std::nullopt);
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
        // Called directly because the travel card of this form is still closed and its button is
        // not on show.
        fresh->computeDistance();
        QTRY_VERIFY_WITH_TIMEOUT(!fresh->isComputingDistance(), 10000);
        const QList<RecordedRequest> freshSent = requestsTo("POST", u"/owner/compute-travel-distance"_s);
        QCOMPARE(freshSent.size(), 1);
        QVERIFY(!freshSent.first().json.toObject().contains(u"employee_id"_s));
    }

    void theRadiusControlsAndThePreview()
    {
        EmployeeFormScreen *form = open(std::nullopt);
        ExpandableSection *gps = form->section(u"הגדרות מיקום (GPS)"_s);
        gps->setExpanded(true);
        // The preview is created when it is needed, so it is null here and not just hidden. It
        // takes an open card, the custom mode and a GPS centre.
        QVERIFY(!form->mapPreview());
        QVERIFY(form->gpsModeTile(u"default"_s)->isChecked());
        form->gpsModeTile(u"custom"_s)->click();
        // Custom mode starts from 100 metres when the staff member has no radius yet, and the
        // second field shows the same distance in kilometres with three decimals.
        QCOMPARE(field(form, u"gps_custom_radius"_s)->text(), u"100"_s);
        QCOMPARE(field(form, u"gps_custom_radius_km"_s)->text(), u"0.100"_s);
        // The raised property marks the chip whose distance equals the current radius, so 100 is
        // marked and 50 is not.
        QVERIFY(form->radiusChip(100)->property("raised").toBool());
        QVERIFY(!form->radiusChip(50)->property("raised").toBool());
        QCOMPARE(form->radiusChip(50)->text(), u"50 מ'"_s);
        QCOMPARE(form->radiusChip(5000)->text(), u"5 ק\"מ"_s);
        QCOMPARE(form->radiusSliderValue()->text(), u"100 מ׳"_s);
        QVERIFY(form->mapPreview());
        QCOMPARE(form->mapPreview()->map()->zoom(), 17);
        QVERIFY(!form->noGpsCentreText()->isVisible());
        // Tiles load asynchronously, so the test waits for the first one before the picture is
        // taken.
        QTRY_VERIFY_WITH_TIMEOUT(form->mapPreview()->map()->loadedTiles() > 0, 10000);
        QCOMPARE(body(form).value(u"gps_custom_radius"_s).toInteger(), 100);
        QTest::qWait(100);
        saveShotShowing(nav.get(), form->mapPreview(), u"employee_form_location_card"_s);

        // Kilometres typed with a comma set the metres and stay as typed.
        type(field(form, u"gps_custom_radius_km"_s), u"1,5"_s);
        // The comma is read as a decimal point: 1,5 km gives 1500 m. The kilometre field is not
        // rewritten, as that would change the text under the user's hands.
        QCOMPARE(field(form, u"gps_custom_radius"_s)->text(), u"1500"_s);
        QCOMPARE(field(form, u"gps_custom_radius_km"_s)->text(), u"1,5"_s);
        // Zero is not taken as a distance, so the metres keep the 1500 from before.
        type(field(form, u"gps_custom_radius_km"_s), u"0"_s);
        QCOMPARE(field(form, u"gps_custom_radius"_s)->text(), u"1500"_s);
        form->radiusChip(500)->click();
        // A chip is not typing, so this time both fields are rewritten and the 0 left in the
        // kilometres becomes 0.500.
        QCOMPARE(field(form, u"gps_custom_radius_km"_s)->text(), u"0.500"_s);

        // 100 → 120 keeps the camera's zoom (17 against 16); 100 → 5000 moves it to 12.
        form->radiusChip(100)->click();
        QTRY_COMPARE_WITH_TIMEOUT(form->mapPreview()->map()->zoom(), 17, 10000);
        type(field(form, u"gps_custom_radius"_s), u"120"_s);
        // The circle follows the new radius at once, whether or not the camera moves.
        QCOMPARE(form->mapPreview()->radius(), 120.0);
        QCOMPARE(form->mapPreview()->map()->circleRadius(), 120.0);
        // Gives a camera move the chance to happen, so that finding the zoom still at 17 means
        // something.
        QTest::qWait(50);
        QCOMPARE(form->mapPreview()->map()->zoom(), 17);
        // Back to 100 first, so that the next step is the large one. From 17 to 12 is five zoom
        // levels, enough to move the camera, where the single level for 120 metres was not.
        form->radiusChip(100)->click();
        form->radiusChip(5000)->click();
        QTRY_COMPARE_WITH_TIMEOUT(form->mapPreview()->map()->zoom(), 12, 10000);

        // The slider writes the metres to the nearest whole metre.
        form->radiusSlider()->setValue(200);
        QCOMPARE(field(form, u"gps_custom_radius"_s)->text(), u"50000"_s);
        QCOMPARE(field(form, u"gps_custom_radius_km"_s)->text(), u"50.000"_s);
        // Emptying the metres empties the kilometres; the preview shows 100.
        type(field(form, u"gps_custom_radius"_s), QString());
        QCOMPARE(field(form, u"gps_custom_radius_km"_s)->text(), QString());
        // The preview needs some radius to draw, so it falls back to 100 while the fields stay
        // empty. The fallback is for the picture alone; the body has no radius.
        QCOMPARE(form->mapPreview()->radius(), 100.0);
        QVERIFY(!body(form).contains(u"gps_custom_radius"_s));
        type(field(form, u"gps_custom_radius"_s), u"250"_s);

        // The radius is saved whatever the mode; the preview goes with the mode.
        form->gpsModeTile(u"default"_s)->click();
        QVERIFY(!form->mapPreview());
        QCOMPARE(body(form).value(u"gps_mode"_s).toString(), u"default"_s);
        QCOMPARE(body(form).value(u"gps_custom_radius"_s).toInteger(), 250);
        form->gpsModeTile(u"custom"_s)->click();
        QCOMPARE(field(form, u"gps_custom_radius"_s)->text(), u"250"_s);
        QVERIFY(form->mapPreview());
        // Closing the card removes the preview just as leaving the custom mode does, so code that
        // uses mapPreview() has to expect null.
        gps->setExpanded(false);
        QVERIFY(!form->mapPreview());

        // The verified route and the manager's prominent clock.
        check(form, u"force_hardened"_s)->click();
        QCOMPARE(body(form).value(u"force_hardened"_s).toInt(), 1);
        // isHidden() asks for the row's own state and so does not depend on whether its card is
        // open. The location card was closed a few lines above.
        QVERIFY(form->prominentClockRow()->isHidden());
        form->section(u"פרטי עבודה והיקף משרה"_s)->setExpanded(true);
        choose(combo(form, u"role"_s), u"manager"_s);
        QVERIFY(!form->prominentClockRow()->isHidden());
        check(form, u"app_prominent_staff_clock"_s)->click();
        QCOMPARE(body(form).value(u"app_prominent_staff_clock"_s).toInt(), 1);
        choose(combo(form, u"role"_s), u"teacher"_s);
        QVERIFY(form->prominentClockRow()->isHidden());
        // The box was ticked while the role was manager. With another role the saved value is 0,
        // so the tick cannot stay in force unseen.
        QCOMPARE(body(form).value(u"app_prominent_staff_clock"_s).toInt(), 0);
    }

    void noGpsCentreNoMap()
    {
        EmployeeFormScreen *form = open(std::nullopt, ownerWithoutCentre.get());
        form->section(u"הגדרות מיקום (GPS)"_s)->setExpanded(true);
        // Sets the mode through the form itself instead of clicking the tile. The mode is custom
        // and the card is open, so the missing centre is the one thing left that can hold back the
        // map.
        form->setGpsMode(u"custom"_s);
        QVERIFY(!form->mapPreview());
        QVERIFY(form->noGpsCentreText()->isVisible());
        QCOMPARE(form->noGpsCentreText()->text(), u"לתצוגה מקדימה: הגדרו מרכז GPS במסך הגדרות המעון."_s);
    }

    void theHolidayProfile()
    {
        // Queued before the form opens, because opening is what sends the read.
        server->enqueue(CannedReply::json(
            200, jsonObject(R"({"success": true, "religion": "jewish", "holiday_choice": "israeli"})")));
        EmployeeFormScreen *form = open(record(kTeacherRecord));
        // The card already exists but stays hidden until the profile has been read, so the user
        // does not see values that are about to change.
        QVERIFY(form->section(u"פרופיל חגים לשכר"_s)->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(form->holidayProfileLoaded(), 10000);
        QVERIFY(!form->section(u"פרופיל חגים לשכר"_s)->isHidden());
        form->section(u"פרופיל חגים לשכר"_s)->setExpanded(true);
        QCOMPARE(form->holidayCombo(u"religion"_s)->currentData().toString(), u"jewish"_s);
        QVERIFY(!form->holidayCombo(u"christian_denomination"_s)->isVisible());

        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // A choice on this card is written at once with a request of its own and does not wait for
        // the form's save.
        choose(form->holidayCombo(u"religion"_s), u"christian"_s);
        QVERIFY(form->holidayCombo(u"christian_denomination"_s)->isVisible());
        QCOMPARE(form->holidayCombo(u"christian_denomination"_s)->currentData().toString(), u"catholic"_s);
        const QString path = u"/owner/employees/12/holiday-profile"_s;
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("PUT", path).size(), 1, 10000);
        // The body has the changed key and nothing else. The denomination that appears with
        // "catholic" selected is not sent along.
        QCOMPARE(requestsTo("PUT", path).first().json.toObject(), (QJsonObject{{u"religion"_s, u"christian"_s}}));
        shootSection(form, u"פרופיל חגים לשכר"_s, u"employee_form_holiday_card"_s);

        // A refused write shows the server's message; the choice stays on screen.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": false, "message": "לא נשמר"})")));
        choose(form->holidayCombo(u"holiday_choice"_s), u"own_religion"_s);
        // The refusal has status 200 with success false, so it is the body that decides. The combo
        // is not set back, which means that screen and server differ after a refused write.
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"לא נשמר"_s), 10000);
        QCOMPARE(requestsTo("PUT", path).last().json.toObject(),
                 (QJsonObject{{u"holiday_choice"_s, u"own_religion"_s}}));
        QCOMPARE(form->holidayCombo(u"holiday_choice"_s)->currentData().toString(), u"own_religion"_s);
        // Read once for the opening: the form's redraws read nothing again.
        type(field(form, u"first_name"_s), u"מיה רות"_s);
        QTest::qWait(50);
        // The recordings were cleared before the test and not since, so this single read is the
        // one made by the opening, in spite of two writes and a typed name.
        QCOMPARE(requestsTo("GET", path).size(), 1);
        closeForm();

        // A failed read shows the defaults.
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "boom", "message": "תקלה"})")));
        EmployeeFormScreen *failed = open(record(kTeacherRecord));
        // A failed read also counts as loaded. If it did not, the card would stay hidden after an
        // error.
        QTRY_VERIFY_WITH_TIMEOUT(failed->holidayProfileLoaded(), 10000);
        QCOMPARE(failed->holidayCombo(u"religion"_s)->currentData().toString(), u"jewish"_s);
        QCOMPARE(failed->holidayCombo(u"holiday_choice"_s)->currentData().toString(), u"israeli"_s);
        closeForm();

        // A new staff member has neither the holiday nor the face card.
        EmployeeFormScreen *fresh = open(std::nullopt);
        // For a new staff member the cards are missing altogether, so section() gives null, unlike
        // the hidden card of the first form.
        QVERIFY(!fresh->section(u"פרופיל חגים לשכר"_s));
        QVERIFY(!fresh->section(u"אימות אישי (פנים)"_s));
        QVERIFY(!fresh->faceEnrolButton());
    }

    void theFaceCardsPages()
    {
        EmployeeFormScreen *form =
            open(record(R"({"id": 14, "first_name": " ", "last_name": "", "phone": "0520000000"})"));
        // The first name is a space and the last name is empty. Blanks do not count as a name, so
        // the general wording for a staff member takes its place on both face pages.
        QCOMPARE(form->faceFlowName(), u"עובד/ת"_s);
        form->section(u"אימות אישי (פנים)"_s)->setExpanded(true);
        QCOMPARE(form->faceEnrolButton()->text(), u"רישום ראשוני"_s);
        form->faceEnrolButton()->click();
        // Waits until the page on top is of the expected type. The cast gives null for another
        // page, so this also proves which flow the button opened.
        QTRY_VERIFY(qobject_cast<BiometricEnrollmentFlow *>(nav->currentPage()));
        auto *enrolment = qobject_cast<BiometricEnrollmentFlow *>(nav->currentPage());
        QCOMPARE(enrolment->displayName(), u"עובד/ת"_s);
        QCOMPARE(enrolment->staffId(), 14);
        nav->pop();
        // The form must be the current page again before its second button is used.
        QTRY_COMPARE(nav->currentPage(), form);
        QCOMPARE(form->faceChangeButton()->text(), u"החלפה"_s);
        form->faceChangeButton()->click();
        QTRY_VERIFY(qobject_cast<BiometricChangeOtpFlow *>(nav->currentPage()));
        auto *change = qobject_cast<BiometricChangeOtpFlow *>(nav->currentPage());
        QCOMPARE(change->displayName(), u"עובד/ת"_s);
        QCOMPARE(change->staffId(), 14);
        nav->pop();
        QTRY_COMPARE(nav->currentPage(), form);
        type(field(form, u"first_name"_s), u"מיה"_s);
        // The name comes from what the field holds now and not from the stored record, so a name
        // typed before saving already counts.
        QCOMPARE(form->faceFlowName(), u"מיה"_s);
    }

    void certificatesAndAllergies()
    {
        EmployeeFormScreen *form = open(std::nullopt);
        form->section(u"הכשרות ותעודות"_s)->setExpanded(true);
        check(form, u"qualification_training_220h"_s)->click();
        check(form, u"qualification_training_390h"_s)->click();
        // The ticked certificates are saved as one text, joined by commas without spaces.
        QCOMPARE(body(form).value(u"qualification_types"_s).toString(), u"training_220h,training_390h"_s);
        // First aid: the date and note only with a course; a date entered stays.
        QVERIFY(!field(form, u"first_aid_date"_s)->isVisible());
        choose(combo(form, u"first_aid_type"_s), u"refresh_8h"_s);
        QVERIFY(field(form, u"first_aid_date"_s)->isVisible());
        field(form, u"first_aid_date"_s)->setText(u"2026-03-01"_s);
        // An empty value stands for no course. The date goes out of sight but stays in the saved
        // body.
        choose(combo(form, u"first_aid_type"_s), QString());
        QVERIFY(!field(form, u"first_aid_date"_s)->isVisible());
        QCOMPARE(body(form).value(u"first_aid_date"_s).toString(), u"2026-03-01"_s);
        // The safe conduct date only while its row is ticked.
        check(form, u"safe_conduct"_s)->click();
        field(form, u"safe_conduct_date"_s)->setText(u"2025-11-20"_s);
        QCOMPARE(body(form).value(u"safe_conduct_date"_s).toString(), u"2025-11-20"_s);
        shootSection(form, u"הכשרות ותעודות"_s, u"employee_form_certifications_card"_s);
        check(form, u"safe_conduct"_s)->click();
        // Works differently from the first aid date: unticking drops the key from the body. The
        // field keeps its text, so ticking again brings the date back.
        QVERIFY(!body(form).contains(u"safe_conduct_date"_s));
        check(form, u"safe_conduct"_s)->click();
        QCOMPARE(field(form, u"safe_conduct_date"_s)->text(), u"2025-11-20"_s);

        // The manager's catalogue shows nothing ticked; both keys are still saved.
        form->section(u"פרטי עבודה והיקף משרה"_s)->setExpanded(true);
        choose(combo(form, u"role"_s), u"manager"_s);
        // The old tick box may be gone or just out of sight; both are accepted, since what matters
        // is that the user cannot see it.
        QVERIFY(!check(form, u"qualification_training_220h"_s)
                || !check(form, u"qualification_training_220h"_s)->isVisible());
        QTRY_VERIFY(check(form, u"qualification_ma_early_childhood"_s));
        QVERIFY(!check(form, u"qualification_ma_early_childhood"_s)->isChecked());
        QVERIFY(field(form, u"qualification_commitment_date"_s)->isVisible());
        QVERIFY(!field(form, u"caregiver_commitment_date"_s)->isVisible());
        // The two certificates ticked under the earlier role have no box on screen now. Saving
        // must still include them, or a change of role would wipe them.
        QCOMPARE(body(form).value(u"qualification_types"_s).toString(), u"training_220h,training_390h"_s);

        // Allergies in the order chosen; none leaves an empty list.
        form->section(u"קופ״ח ואלרגיות (רישום)"_s)->setExpanded(true);
        auto *milk = form->findChild<QPushButton *>(u"EmployeeForm_allergy_milk"_s);
        auto *peanuts = form->findChild<QPushButton *>(u"EmployeeForm_allergy_peanuts"_s);
        milk->click();
        peanuts->click();
        // The list follows the order of the clicks, so a test that clicks the other way round must
        // expect the other order.
        QCOMPARE(body(form).value(u"allergies_json"_s).toArray(), (QJsonArray{u"milk"_s, u"peanuts"_s}));
        QCOMPARE(milk->text(), u"✓ חלב"_s);
        choose(combo(form, u"hmo"_s), u"maccabi"_s);
        shootSection(form, u"קופ״ח ואלרגיות (רישום)"_s, u"employee_form_health_card"_s);
        milk->click();
        peanuts->click();
        // A second click takes an allergy out again. With none left the key remains and holds an
        // empty list.
        QCOMPARE(body(form).value(u"allergies_json"_s).toArray(), QJsonArray());
        QCOMPARE(body(form).value(u"hmo"_s).toString(), u"maccabi"_s);
    }
};

// Needs the moc include below it, because the class with Q_OBJECT is defined in this .cpp file and
// not in a header.
NUVELA_TEST_MAIN(TstEmployeeFormSections)
#include "tst_employee_form_sections.moc"
