// The staff member form end to end: the role router against the local
// backend as the demo owner. On "צוות" a staff member is added with a
// street from the suggestions, the next employee number and a photo, shows
// in the list, is opened again and given another week; then "🧮 מחשבון משרה"
// from the drawer calculates the default week.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/children/child_form_widgets.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "screens/owner/staff/employment_calc_screen.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "employee_form_fields.h"
#include "support/form_input.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Drives one signed-in owner session through the staff screens and checks each result both in the
// widgets and in the record the backend holds. initTestCase starts the backend, signs in and keeps
// the home screen that the slots share. Qt Test runs the slots in the order they are declared, and
// that order matters here: the add slot leaves the new record's id in newId, and the edit slot
// opens that same record. The calculator slot needs only the home screen. Helpers look the tab,
// the form and the cards up afresh on each call, because pages come and go between steps.
class TstEmployeeFormFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;
    // Holds the picture that the photo chooser hands out. It is a member because the form still
    // needs the file after initTestCase has returned, and QTemporaryDir deletes its folder when
    // destroyed.
    QTemporaryDir dir;
    // Stays 0 until addAStaffMember finds the new record; editTheWeek refuses to run on 0.
    qint64 newId = 0;

    void shoot(const QString &name)
    {
        QTest::qWait(80);
        saveShot(window->root.get(), u"employee_form_flow_"_s + name);
    }
    // Scrolls the nearest enclosing scroll area until the widget is in view, then takes the
    // picture. The QPointer matters because the first wait runs the event loop, which may delete
    // the widget; the loop then starts from null and the shot is taken without scrolling. The
    // second wait lets the scrolled content settle.
    void shootShowing(QPointer<QWidget> shown, const QString &name)
    {
        QTest::qWait(150);
        for (QWidget *up = shown ? shown->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(shown, 0, 0);
                break;
            }
        QTest::qWait(80);
        saveShot(window->root.get(), u"employee_form_flow_"_s + name);
    }
    OwnerEmployeesTab *tab() const { return home->findChild<OwnerEmployeesTab *>(); }
    // Null whenever another kind of page is on top, so the slots use it both to wait for the form
    // to open and, negated, to wait for it to close after a save.
    EmployeeFormScreen *form() const { return qobject_cast<EmployeeFormScreen *>(navigator->currentPage()); }
    // Matches on the card's employeeId property and returns null while the list has no such card,
    // which lets callers poll it. The employees tab must already exist, as tab() is not checked.
    QWidget *cardOf(qint64 id) const
    {
        for (QWidget *card : tab()->cards())
            if (card->property("employeeId").toLongLong() == id)
                return card;
        return nullptr;
    }
    // Reads the record straight from the backend with the owner's own token, so the checks don't
    // depend on what the app has cached. A failed request or a missing "employee" key gives an
    // empty object, and comparisons with non-empty values then fail.
    QJsonObject stored(qint64 id) const
    {
        const QString token = scope->auth()->token().value_or(QString());
        return backend->send("GET", u"/owner/employees/%1"_s.arg(id), {}, token).json().value(u"employee"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(signIn(u"0501234567"_s, u"owner"_s).isEmpty());
        home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        // Both lists have to arrive first: the slots look up staff in one, and the form's class
        // choice needs the other.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->employees().isEmpty() && !scope->owner()->classes().isEmpty(), 15000);
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(QColor(0xB8, 0xD4, 0xE8));
        const QString photo = dir.filePath(u"neta.png"_s);
        QVERIFY(image.save(photo));
        // Replaces the photo chooser with a coroutine that finishes at once with the generated
        // picture, so no dialog waits for a person.
        setProfilePhotoChooserForTests(
            [photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
    }
    // The chooser is a global hook, so it is put back to its empty state before the program is
    // stopped.
    void cleanupTestCase()
    {
        setProfilePhotoChooserForTests({});
        stopAll();
    }

    // Fills the form in three stages (personal details, photo, employment), saves, and then
    // follows the new record from the snack bar to the list to the backend. The id it finds on the
    // way is what the next slot edits.
    void addAStaffMember()
    {
        auto *strip = home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s);
        QVERIFY(strip);
        QCOMPARE(strip->text(), u"צוות"_s);
        strip->click();
        QTRY_VERIFY(tab() && !tab()->cards().isEmpty());
        // Taken before the form opens, so that after the save the list can be checked for exactly
        // one more card.
        const qsizetype before = tab()->cards().size();
        tab()->addButton()->click();
        QTRY_VERIFY(form());
        EmployeeFormScreen *f = form();
        QVERIFY(!f->isEdit());
        typeText(employeeFormLine(f, u"first_name"_s), u"נטע"_s);
        typeText(employeeFormLine(f, u"last_name"_s), u"שחר"_s);
        typeText(employeeFormLine(f, u"phone"_s), u"0548000001"_s);
        typeText(employeeFormLine(f, u"city"_s), u"תל אביב"_s);
        typeText(employeeFormLine(f, u"address_street"_s), u"דיז"_s);
        // Three typed letters must narrow the list to a single street. Clicking it completes the
        // name, which is why the stored address below reads as the full street followed by the
        // house number 12.
        QTRY_COMPARE_WITH_TIMEOUT(f->streetSuggestions().size(), 1, 10000);
        shootShowing(employeeFormLine(f, u"address_street"_s), u"1_street_suggestion"_s);
        f->streetSuggestions().first()->click();
        typeText(employeeFormLine(f, u"address_house_number"_s), u"12"_s);
        f->suggestNumberButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(employeeFormLine(f, u"external_employee_number"_s)->text(), u"1003"_s, 10000);
        f->photoButton()->click();
        // "local" marks a picture that has been chosen but not uploaded; when the record is opened
        // again in editTheWeek the same button reports "network".
        QTRY_COMPARE(f->photoButton()->source(), u"local"_s);
        shoot(u"2_personal"_s);

        ExpandableSection *employment = f->section(u"פרטי עבודה והיקף משרה"_s);
        employment->setExpanded(true);
        chooseData(f->findChild<QComboBox *>(u"EmployeeForm_role"_s), u"assistant"_s);
        chooseData(f->findChild<QComboBox *>(u"EmployeeForm_class_id"_s), u"1"_s);
        // The preset week is five days of 9 hours plus a Friday of 6 (07:00-13:00): 45 + 6 = 51.
        // The percentage fits 42 hours as a full post: 51 / 42 = 1.214, shown as 121%.
        QCOMPARE(f->weekHoursLabel()->text(), u"51.0"_s);
        QCOMPARE(f->percentLabel()->text(), u"121%"_s);
        shootShowing(f->weekHoursLabel(), u"3_employment"_s);

        // Empties the recorded snacks so that the success text found below can only come from this
        // save.
        bridge->clear();
        f->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form(), 15000);
        QTRY_VERIFY(bridge->snacks.contains(u"העובד נוסף בהצלחה"_s));
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/employees"_s).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(tab()->cards().size(), int(before + 1), 10000);
        // The backend assigns the id, so the record is found by the name typed above. The loop
        // keeps the last match, and no match leaves newId at 0 and fails the check after it.
        for (const Employee &employee : scope->owner()->employees())
            if (employee.firstName == u"נטע" && employee.lastName == u"שחר")
                newId = employee.id;
        QVERIFY(newId > 0);
        // The photo goes up in a request of its own whose path contains the new id, so it can only
        // follow the creation of the record.
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/employees/%1/photo"_s.arg(newId)).size(), 1);
        const QJsonObject saved = stored(newId);
        QVERIFY(!saved.value(u"profile_photo_url"_s).toString().isEmpty());
        QCOMPARE(saved.value(u"address"_s).toString(), u"דיזנגוף 12"_s);
        QCOMPARE(saved.value(u"external_employee_number"_s).toString(), u"1003"_s);
        QCOMPARE(saved.value(u"role"_s).toString(), u"assistant"_s);
        QCOMPARE(saved.value(u"work_hours_friday"_s).toString(), u"07:00-13:00"_s);
        // The stored weekly_hours and position_percent are 42 and 100, while the label showed 51.0
        // and 121%: the record's two fields are not the figures displayed for the week.
        QCOMPARE(saved.value(u"weekly_hours"_s).toDouble(), 42.0);
        QCOMPARE(saved.value(u"position_percent"_s).toInteger(), 100);
        QTRY_VERIFY(cardOf(newId));
        tab()->findChild<QScrollArea *>(u"EmployeesList"_s)->ensureWidgetVisible(cardOf(newId));
        shoot(u"4_in_the_list"_s);
    }

    // Reopens the record made by addAStaffMember, changes two days and checks that the untouched
    // values survive the save. It calls the tab's action handler directly with the listed employee
    // instead of going through the card's menu.
    void editTheWeek()
    {
        QVERIFY(newId > 0);
        Employee listed;
        for (const Employee &employee : scope->owner()->employees())
            if (employee.id == newId)
                listed = employee;
        tab()->handleEmployeeAction(u"edit"_s, listed);
        QTRY_VERIFY(form());
        EmployeeFormScreen *f = form();
        QVERIFY(f->isEdit());
        QTRY_COMPARE(backend->requestsTo(u"GET"_s, u"/owner/employees/%1"_s.arg(newId)).size(), 1);
        // Waiting for the network picture shows that the form has taken over the stored record
        // before anything in it is changed.
        QTRY_COMPARE_WITH_TIMEOUT(f->photoButton()->source(), u"network"_s, 10000);
        QCOMPARE(employeeFormLine(f, u"address_street"_s)->text(), u"דיזנגוף"_s);
        f->section(u"פרטי עבודה והיקף משרה"_s)->setExpanded(true);
        // Friday off, Sunday from 08:00.
        f->dayCheck(5)->click();
        // Days count from Sunday as 0, so Friday is 5. The false picks the start of the day: the
        // record below has 08:00 as its start and keeps 16:00 as its end.
        chooseData(f->dayPicker(0, false), u"08:00"_s);
        // Dropping Friday takes 6 hours off and the later Sunday start takes 1: 51 - 6 - 1 = 44,
        // and 44 / 42 = 1.048 shows as 105%.
        QCOMPARE(f->weekHoursLabel()->text(), u"44.0"_s);
        QCOMPARE(f->percentLabel()->text(), u"105%"_s);
        shootShowing(f->dayCheck(5), u"5_edit_week"_s);
        bridge->clear();
        f->saveAction()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form(), 15000);
        QTRY_VERIFY(bridge->snacks.contains(u"העובד עודכן בהצלחה"_s));
        const QJsonObject saved = stored(newId);
        QCOMPARE(saved.value(u"work_hours_sunday"_s).toString(), u"08:00-16:00"_s);
        // A day off has no hours. toString() gives an empty string for null or a missing key too,
        // so this check accepts either form.
        QCOMPARE(saved.value(u"work_hours_friday"_s).toString(), QString());
        QCOMPARE(saved.value(u"work_days"_s).toArray().size(), 5);
        QCOMPARE(saved.value(u"work_days_per_week"_s).toInteger(), 5);
        QCOMPARE(saved.value(u"external_employee_number"_s).toString(), u"1003"_s);
    }

    // Opens the calculator from the drawer and runs it on its preset week without changing a
    // field, so the figures below are those of the defaults.
    void theCalculatorFromTheDrawer()
    {
        QTRY_VERIFY(home->drawer()->itemLabelled(u"🧮 מחשבון משרה"_s));
        home->drawer()->itemLabelled(u"🧮 מחשבון משרה"_s)->click();
        QTRY_VERIFY(qobject_cast<EmploymentCalcScreen *>(navigator->currentPage()));
        auto *calc = qobject_cast<EmploymentCalcScreen *>(navigator->currentPage());
        QCOMPARE(calc->appBar()->titleLabel()->text(), u"מחשבון אחוזי משרה"_s);
        QCOMPARE(calc->netLabel(0)->text(), u"8:36 נטו (-45ד׳)"_s);
        calc->calculateButton()->click();
        // The figures agree with each other: 42 hours × 52 weeks / 12 months = 182 a month, and
        // 225 break minutes are five breaks of the 45 shown on the first day.
        QCOMPARE(calc->figure(u"שעות שבועיות"_s), u"42.0"_s);
        QCOMPARE(calc->figure(u"שעות חודשיות"_s), u"182.0"_s);
        QCOMPARE(calc->figure(u"דקות הפסקה"_s), u"225"_s);
        QCOMPARE(calc->bandText(), u"משרה מלאה (100%)"_s);
        auto *scroll = calc->findChild<QScrollArea *>(u"EmploymentCalcScroll"_s);
        QTest::qWait(150);
        // The results lie at the end of the page, and the scroll range is only right once the
        // layout has taken them in, hence the wait before jumping to the maximum.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shoot(u"6_calculator_results"_s);
        navigator->pop();
    }
};

NUVELA_TEST_MAIN(TstEmployeeFormFlow)
#include "tst_employee_form_flow.moc"
