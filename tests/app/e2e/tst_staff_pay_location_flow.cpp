// The staff member form's pay, location and certificate cards end to end:
// the role router against the local backend as the demo owner, with map
// tiles from a fake source. On "צוות" נועה ברק's form gets a personal
// radius on the map, the distance from her address, a holiday profile, two
// certifications and a salary; after saving, the form opened again shows
// every value, and the face card's buttons open their pages.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/security/biometric_change_otp_flow.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "screens/owner/staff/employee_gps_map_preview.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"

#include "employee_form_fields.h"
#include "support/fake_tile_source.h"
#include "support/form_input.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// The backend's id of the staff member under test; it builds paths such as "/owner/employees/8".
constexpr qint64 kNoaId = 8;

// Finds a field by object name, "EmployeeForm_" plus the record's key, so "salary_type" gives
// "EmployeeForm_salary_type". A key without a combo box gives null, and the callers use the result
// unchecked.
QComboBox *combo(QWidget *form, const QString &key)
{
    return form->findChild<QComboBox *>(u"EmployeeForm_"_s + key);
}

// The same naming as for combo boxes. The type is part of the search, so a key that belongs to
// another kind of field gives null.
QCheckBox *check(QWidget *form, const QString &key)
{
    return form->findChild<QCheckBox *>(u"EmployeeForm_"_s + key);
}

} // namespace

// Fills the cards of one staff member's form, saves it and compares three places: the fields right
// after input, the record read back from the backend, and the form opened again. The two tests
// share the backend and the signed-in owner, and the second reads what the first one saved, so
// their order matters. openNoa() is the way into the form for both; it returns once the record and
// the holiday profile have been fetched. The holiday profile goes to the backend while it is being
// edited, and the other cards wait for the main button.
class TstStaffPayLocationFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;

    // Takes a QPointer because the waits run the event loop, in which the widget may be deleted.
    // It then reads as null, the scrolling is skipped and the picture is still taken.
    void shootShowing(QPointer<QWidget> shown, const QString &name)
    {
        QTest::qWait(150);
        for (QWidget *up = shown ? shown->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                // Scrolls the nearest enclosing scroll area and stops there; areas further out
                // keep their position.
                area->ensureWidgetVisible(shown, 0, 0);
                break;
            }
        // Gives the scrolled page time to repaint before the picture.
        QTest::qWait(100);
        saveShot(window->root.get(), u"staff_pay_location_flow_"_s + name);
    }
    OwnerEmployeesTab *tab() const { return home->findChild<OwnerEmployeesTab *>(); }
    // Null whenever another page is on top. The tests use this both ways: non-null means the form
    // has opened, null that it has closed.
    EmployeeFormScreen *form() const { return qobject_cast<EmployeeFormScreen *>(navigator->currentPage()); }
    // Returns a copy, and a default Employee when the id isn't in the list, so the caller has to
    // compare the id before relying on it.
    Employee listed(qint64 id) const
    {
        for (const Employee &employee : scope->owner()->employees())
            if (employee.id == id)
                return employee;
        return {};
    }
    // Reads the record from the backend and not from the owner provider, so the checks see what
    // was really stored.
    QJsonObject stored(qint64 id) const
    {
        const QString token = scope->auth()->token().value_or(QString());
        return backend->send("GET", u"/owner/employees/%1"_s.arg(id), {}, token).json().value(u"employee"_s).toObject();
    }
    // Opens the form and waits until it has fresh data, or returns null on a timeout. readsBefore
    // is how many times the record had been fetched before: with 0 the first GET is enough, with 2
    // it waits for a third. It uses qWaitFor because the QTRY macros leave with a bare return,
    // which doesn't compile in a function with a result.
    EmployeeFormScreen *openNoa(int readsBefore)
    {
        tab()->handleEmployeeAction(u"edit"_s, listed(kNoaId));
        if (!QTest::qWaitFor([this] { return form() != nullptr; }, 10000))
            return nullptr;
        EmployeeFormScreen *f = form();
        const QString path = u"/owner/employees/%1"_s.arg(kNoaId);
        // The record as the backend has it now, and the holiday profile.
        if (!QTest::qWaitFor([&] { return backend->requestsTo(u"GET"_s, path).size() > readsBefore; }, 10000)
            || !QTest::qWaitFor([f] { return f->holidayProfileLoaded(); }, 10000))
            return nullptr;
        // The request count tells that the record was asked for, not that the fields are filled,
        // hence a short pause.
        QTest::qWait(100);
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the router starts, so that no map can ask a real tile server. The
        // cleanup takes it out again after everything has stopped.
        FakeTileSource::install();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
        // signIn() here gives back a text, and an empty one means success.
        QVERIFY(signIn(u"0501234567"_s, u"owner"_s).isEmpty());
        home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        // listed() searches the provider's list, so the tests can't begin before it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->employees().isEmpty(), 15000);
    }
    void cleanupTestCase()
    {
        stopAll();
        FakeTileSource::uninstall();
    }

    void setTheCardsAndSave()
    {
        auto *strip = home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s);
        QVERIFY(strip);
        QCOMPARE(strip->text(), u"צוות"_s);
        strip->click();
        QTRY_VERIFY(tab() && !tab()->cards().isEmpty());
        // A missing record would come back as a default Employee, and this comparison catches it
        // before the form is opened with it.
        QVERIFY(listed(kNoaId).id == kNoaId);
        EmployeeFormScreen *f = openNoa(0);
        QVERIFY(f);
        // The daycare's own position comes with the settings. It is awaited before the map card is
        // used.
        QTRY_VERIFY_WITH_TIMEOUT(scope->owner()->settings() && scope->owner()->settings()->gpsCenterLat, 10000);

        // The address the distance is computed from.
        typeText(employeeFormLine(f, u"address_street"_s), u"דיזנגוף"_s);
        typeText(employeeFormLine(f, u"address_house_number"_s), u"40"_s);
        typeText(employeeFormLine(f, u"city"_s), u"תל אביב"_s);

        // A personal radius on the map.
        ExpandableSection *gps = f->section(u"הגדרות מיקום (GPS)"_s);
        gps->setExpanded(true);
        // The map preview is checked right after the custom mode is chosen.
        f->gpsModeTile(u"custom"_s)->click();
        QVERIFY(f->mapPreview());
        f->radiusChip(500)->click();
        // The chip is in metres and the field in kilometres with three decimals: 500 / 1000 gives
        // "0.500".
        QCOMPARE(employeeFormLine(f, u"gps_custom_radius_km"_s)->text(), u"0.500"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f->mapPreview()->map()->zoom(), 15, 10000);
        // Tiles arrive asynchronously even from the fake source, so one loaded tile is awaited
        // before the picture is taken.
        QTRY_VERIFY_WITH_TIMEOUT(f->mapPreview()->map()->loadedTiles() > 0, 10000);
        QVERIFY(!f->mapPreview()->map()->showsCoordinates());
        shootShowing(f->mapPreview(), u"1_location_card"_s);
        gps->setExpanded(false);

        // Pay and the distance from the address.
        f->section(u"שכר ופנסיה"_s)->setExpanded(true);
        // Choices are made by the item's data and not by its label, so the test doesn't depend on
        // the wording.
        chooseData(combo(f, u"salary_type"_s), u"monthly"_s);
        typeText(employeeFormLine(f, u"salary_amount"_s), u"9800"_s);
        chooseData(combo(f, u"pension_employer_rate"_s), u"8.33"_s);
        shootShowing(f->section(u"שכר ופנסיה"_s), u"2_pay_card"_s);
        f->section(u"שכר ופנסיה"_s)->setExpanded(false);
        f->section(u"נסיעות ותוספות קבועות"_s)->setExpanded(true);
        chooseData(combo(f, u"travel_calc_mode"_s), u"auto_daily"_s);
        f->distanceButton()->click();
        // Right after the click the computing flag alone might still be false from before. The
        // reason arrives with the answer, so the two together mean that the result is in.
        QTRY_VERIFY_WITH_TIMEOUT(!f->isComputingDistance() && f->eligibilityReason(), 10000);
        // The distance and the cost are filled in by the form from the answer; the test types
        // neither.
        QCOMPARE(employeeFormLine(f, u"travel_distance_meters"_s)->text(), u"1250"_s);
        QCOMPARE(employeeFormLine(f, u"travel_daily_round_trip_cost"_s)->text(), u"22.6"_s);
        QVERIFY(f->reasonBox()->isVisible());
        shootShowing(f->reasonBox(), u"3_travel_card"_s);
        f->section(u"נסיעות ותוספות קבועות"_s)->setExpanded(false);

        // The holiday profile is written at once.
        f->section(u"פרופיל חגים לשכר"_s)->setExpanded(true);
        chooseData(f->holidayCombo(u"religion"_s), u"christian"_s);
        chooseData(f->holidayCombo(u"christian_denomination"_s), u"orthodox"_s);
        chooseData(f->holidayCombo(u"holiday_choice"_s), u"own_religion"_s);
        const QString profilePath = u"/owner/employees/%1/holiday-profile"_s.arg(kNoaId);
        // Three choices make three PUT requests, and they are sent before the main button is
        // touched. A form that saved the profile together with the rest would have sent none by
        // now.
        QTRY_COMPARE_WITH_TIMEOUT(backend->requestsTo(u"PUT"_s, profilePath).size(), 3, 10000);
        f->section(u"פרופיל חגים לשכר"_s)->setExpanded(false);

        // Two certifications.
        f->section(u"הכשרות ותעודות"_s)->setExpanded(true);
        // The two boxes are stored as one field, checked after saving as
        // "training_220h,training_390h".
        check(f, u"qualification_training_220h"_s)->click();
        check(f, u"qualification_training_390h"_s)->click();
        chooseData(combo(f, u"first_aid_type"_s), u"full_22h"_s);
        shootShowing(check(f, u"qualification_training_390h"_s), u"4_certifications_card"_s);

        // Drops earlier snacks, so that the success text found below belongs to this save.
        bridge->clear();
        f->mainButton()->click();
        // The form closes itself after a successful save. If the save is refused it stays open and
        // this wait runs out.
        QTRY_VERIFY_WITH_TIMEOUT(!form(), 15000);
        QTRY_VERIFY(bridge->snacks.contains(u"העובד עודכן בהצלחה"_s));
        const QJsonObject saved = stored(kNoaId);
        QCOMPARE(saved.value(u"gps_mode"_s).toString(), u"custom"_s);
        // The backend keeps the radius in whole metres, although the form shows kilometres as
        // well.
        QCOMPARE(saved.value(u"gps_custom_radius"_s).toInteger(), 500);
        QCOMPARE(saved.value(u"travel_calc_mode"_s).toString(), u"auto_daily"_s);
        QCOMPARE(saved.value(u"travel_distance_meters"_s).toInteger(), 1250);
        // QCOMPARE compares doubles with a small tolerance, so 22.6 needn't survive JSON bit for
        // bit.
        QCOMPARE(saved.value(u"travel_daily_round_trip_cost"_s).toDouble(), 22.6);
        // Joined with a comma and no space, in the order 220 before 390.
        QCOMPARE(saved.value(u"qualification_types"_s).toString(), u"training_220h,training_390h"_s);
        QCOMPARE(saved.value(u"salary_type"_s).toString(), u"monthly"_s);
        QCOMPARE(saved.value(u"pension_employer_rate"_s).toDouble(), 8.33);
    }

    // Relies on the values saved by the test before; alone it would find the seed's record.
    void reopeningShowsEveryValue()
    {
        // Counted just before opening, so that reads made by the first test can't satisfy the wait
        // in openNoa().
        const int reads = int(backend->requestsTo(u"GET"_s, u"/owner/employees/%1"_s.arg(kNoaId)).size());
        EmployeeFormScreen *f = openNoa(reads);
        QVERIFY(f);
        // The first field is polled, as the record may still be on its way into the form. The ones
        // after it are read at once.
        QTRY_COMPARE_WITH_TIMEOUT(employeeFormLine(f, u"gps_custom_radius"_s)->text(), u"500"_s, 10000);
        QCOMPARE(employeeFormLine(f, u"gps_custom_radius_km"_s)->text(), u"0.500"_s);
        QVERIFY(f->gpsModeTile(u"custom"_s)->isChecked());
        QCOMPARE(employeeFormLine(f, u"travel_distance_meters"_s)->text(), u"1250"_s);
        QCOMPARE(employeeFormLine(f, u"travel_daily_round_trip_cost"_s)->text(), u"22.6"_s);
        QCOMPARE(combo(f, u"travel_calc_mode"_s)->currentData().toString(), u"auto_daily"_s);
        QCOMPARE(combo(f, u"salary_type"_s)->currentData().toString(), u"monthly"_s);
        // "9800" was typed, but the stored number comes back formatted with one decimal.
        QCOMPARE(employeeFormLine(f, u"salary_amount"_s)->text(), u"9800.0"_s);
        // The combo's data is the text "8.33" while the backend holds a number, so this also
        // covers the conversion back to a matching item.
        QCOMPARE(combo(f, u"pension_employer_rate"_s)->currentData().toString(), u"8.33"_s);
        QCOMPARE(combo(f, u"first_aid_type"_s)->currentData().toString(), u"full_22h"_s);
        QVERIFY(check(f, u"qualification_training_220h"_s)->isChecked());
        QVERIFY(check(f, u"qualification_training_390h"_s)->isChecked());
        QCOMPARE(f->holidayCombo(u"religion"_s)->currentData().toString(), u"christian"_s);
        QCOMPARE(f->holidayCombo(u"christian_denomination"_s)->currentData().toString(), u"orthodox"_s);
        QCOMPARE(f->holidayCombo(u"holiday_choice"_s)->currentData().toString(), u"own_religion"_s);
        QCOMPARE(employeeFormLine(f, u"address_street"_s)->text(), u"דיזנגוף"_s);

        // The face card's pages.
        f->section(u"אימות אישי (פנים)"_s)->setExpanded(true);
        shootShowing(f->faceEnrolButton(), u"5_face_card"_s);
        f->faceEnrolButton()->click();
        BiometricEnrollmentFlow *enrolment = nullptr;
        QTRY_VERIFY((enrolment = qobject_cast<BiometricEnrollmentFlow *>(navigator->currentPage())));
        QCOMPARE(enrolment->displayName(), u"נועה ברק"_s);
        // A new enrolment must begin at the consent step. The test leaves the page there and
        // enrols nothing.
        QCOMPARE(enrolment->step(), int(BiometricEnrollmentFlow::consentStep));
        navigator->pop();
        // Compares with the same pointer: the form stayed on the stack under the page and was not
        // built anew.
        QTRY_COMPARE(navigator->currentPage(), f);
        f->faceChangeButton()->click();
        BiometricChangeOtpFlow *change = nullptr;
        QTRY_VERIFY((change = qobject_cast<BiometricChangeOtpFlow *>(navigator->currentPage())));
        QCOMPARE(change->displayName(), u"נועה ברק"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->currentPage(), f);
        navigator->pop();
        // With the form popped no second one may be left below it.
        QTRY_VERIFY(!form());
    }
};

NUVELA_TEST_MAIN(TstStaffPayLocationFlow)
#include "tst_staff_pay_location_flow.moc"
