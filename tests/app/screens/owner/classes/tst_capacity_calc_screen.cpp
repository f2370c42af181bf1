// The capacity calculator's page: editing classrooms and staff, the check
// and its banner, saved scenarios, the time fields, the single-room and
// protected-room calculators.

#include "screens/owner/classes/capacity_calc_screen.h"
#include "screens/owner/classes/capacity_calc_sections.h"
#include "services/children/capacity_scenarios.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/fake_preferences.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// setText() emits textChanged() but not textEdited(), which Qt keeps for typing. The signal is
// sent by hand so that handlers of user edits run as they would for a real key press.
void edit(QLineEdit *field, const QString &text)
{
    // Stops a missing field from being dereferenced. It returns from this helper only, so the
    // calling test runs on with the failure recorded.
    QVERIFY(field);
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

// As with edit(), setCurrentIndex() alone doesn't emit activated(), the signal of a user's choice,
// so it is sent as well. The entry is found by its data, such as a classroom id or a role key.
void chooseEntry(QComboBox *box, const QVariant &data)
{
    QVERIFY(box);
    const int index = box->findData(data);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// A null parent gives null, so the lookup of a card that doesn't exist ends in the QVERIFY of
// edit() or chooseEntry(). Tests that use the result directly need the card to be there.
template <typename T>
T *child(QWidget *parent, const QString &name)
{
    return parent ? parent->findChild<T *>(name) : nullptr;
}

// Asks isHidden() and not isVisible(): a label counts unless it was hidden itself, even when a
// parent keeps it off the screen. The texts come in the order of the widget tree, which the
// comparisons rely on.
QStringList texts(QWidget *parent, const QString &name)
{
    QStringList out;
    for (QLabel *label : parent->findChildren<QLabel *>(name)) {
        if (!label->isHidden())
            out << label->text();
    }
    return out;
}

} // namespace

// Each test builds its own page on fresh fakes, so classroom and staff ids start again from 1 and
// no saved scenario carries over.
class TstCapacityCalcScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;
    QPointer<CapacityCalcScreen> screen;

    // The page gets no providers (two null pointers), which is what loadWithoutSignIn() relies on.
    // Stored scenarios are read when the page starts, so a test has to write them to prefs before
    // calling this.
    void open(QSize size = QSize(500, 900))
    {
        screen = new CapacityCalcScreen(nullptr, nullptr);
        window = std::make_unique<NavigatorWindow>(screen, size);
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
    }

    // processEvents() comes first so that pending layout work, for instance after a window resize,
    // is done before the picture is taken.
    void shoot(const QString &name)
    {
        // The whole scrolling column, at the window's width.
        QCoreApplication::processEvents();
        saveShot(screen->body(), u"capacity_calc_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        // Set for the whole application before the first page is built, so the pages inherit it;
        // newPage() checks that they do.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        // The fakes have to stand before open(), because the page reads the preferences while it
        // starts.
        prefs = std::make_unique<FakePreferences>();
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        // The window goes first and its deferred deletes are sent while the fakes still exist, so
        // that nothing in the page's teardown meets a bridge or preferences already gone.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        prefs.reset();
    }

    void newPage()
    {
        open();
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen->body()->accessibleName(), u"מחשבון תקינה"_s);
        // isVisibleTo() tells whether the widget would show if the page did, so the answer doesn't
        // depend on the scroll position or on the window.
        QVERIFY(screen->classroomsHint()->isVisibleTo(screen));
        QVERIFY(screen->staffHint()->isVisibleTo(screen));
        QCOMPARE(screen->classroomsHint()->text(), u"לחץ \"הוסף כיתה\" להתחלה"_s);
        QCOMPARE(screen->classroomsTitle()->text(), u"כיתות (0)"_s);
        QCOMPARE(screen->staffTitle()->text(), u"צוות (0)"_s);
        // Seven buttons, the last being שבת: indexes 0 to 4 start checked, 5 and 6 don't. The
        // click on index 5 further down must reach the same index in the model.
        QList<bool> days;
        for (QPushButton *day : screen->dayButtons())
            days << day->isChecked();
        QCOMPARE(days, (QList<bool>{true, true, true, true, true, false, false}));
        QCOMPARE(screen->dayButtons().last()->text(), u"שבת"_s);
        QCOMPARE(screen->openTimeText(), u"07:00"_s);
        QCOMPARE(screen->closeTimeText(), u"16:00"_s);
        QCOMPARE(screen->regTypeBox()->currentText(), u"רגילה (1:6 / 1:9 / 1:11)"_s);
        QCOMPARE(screen->sectorBox()->currentText(), u"פרטי (42 שעות/שבוע)"_s);
        // There is nothing saved and nothing checked yet, so the scenarios, the results and the
        // save button are all out of sight.
        QVERIFY(!screen->scenariosSection()->isVisibleTo(screen));
        QVERIFY(!screen->resultsSection()->isVisibleTo(screen));
        QVERIFY(!screen->saveScenarioButton()->isVisibleTo(screen));
        screen->dayButtons().at(5)->click();
        QVERIFY(screen->model().workingDays[5]);
        shoot(u"1_new_500"_s);

        // The two legal sections open from their headers, both closed at first.
        QList<ExpandableSection *> legal;
        for (ExpandableSection *section : screen->body()->findChildren<ExpandableSection *>()) {
            if (section->title().startsWith(u"בסיס חוקי"_s))
                legal << section;
        }
        // Without this count, an empty list would let the loop below pass without checking
        // anything.
        QCOMPARE(legal.size(), 2);
        for (ExpandableSection *section : legal) {
            QVERIFY(!section->isExpanded());
            section->header()->click();
            QVERIFY(section->isExpanded());
        }
        window->root->resize(1400, 900);
        // Gives the wider layout time to settle before scrolling to a section whose position
        // depends on it.
        QTest::qWait(50);
        screen->scrollArea()->ensureWidgetVisible(legal.last(), 0, 0);
        shoot(u"1_legal_1400"_s);
    }

    void editingClassroomsAndStaff()
    {
        open();
        // Three clicks make classrooms with ids 1, 2 and 3. Cards are looked up by id, not by
        // position.
        for (int i = 0; i < 3; ++i)
            screen->addClassroomButton()->click();
        screen->addStaffButton()->click();
        screen->addStaffButton()->click();
        chooseEntry(child<QComboBox>(screen->staffCard(1), u"StaffAssignment"_s), 3);
        // kAllClassrooms is stored in the same field as a classroom id but names no single
        // classroom, so removing a classroom must not touch it.
        chooseEntry(child<QComboBox>(screen->staffCard(2), u"StaffAssignment"_s), capacity::kAllClassrooms);
        child<QToolButton>(screen->classroomCard(2), u"ClassroomRemove"_s)->click();
        screen->addClassroomButton()->click();
        // The removed card may still wait for its deferred delete. Sending it now keeps the
        // lookups below from seeing old widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QStringList names;
        for (qint64 id : {1, 3, 4})
            names << child<QLineEdit>(screen->classroomCard(id), u"ClassroomName"_s)->text();
        // The classroom added after the removal gets id 4, since ids aren't reused, but its name
        // comes from the count: two were left, so it is כיתה 3 as well. Names can repeat, and only
        // the id tells the two apart.
        QCOMPARE(names, (QStringList{u"כיתה 1"_s, u"כיתה 3"_s, u"כיתה 3"_s}));
        QVERIFY(!screen->classroomCard(2));
        QCOMPARE(screen->classroomsTitle()->text(), u"כיתות (3)"_s);
        QVERIFY(!screen->classroomsHint()->isVisibleTo(screen));

        // Removing classroom 3 clears its member; "כל הכיתות" stays.
        child<QToolButton>(screen->classroomCard(3), u"ClassroomRemove"_s)->click();
        // Staff member 1 pointed to classroom 3. Both the model and the box have to drop it, or
        // the member would stay assigned to an id that no longer exists.
        QCOMPARE(screen->model().staff.at(0).assignedClassId, std::nullopt);
        QCOMPARE(child<QComboBox>(screen->staffCard(1), u"StaffAssignment"_s)->currentText(), u"ללא"_s);
        QCOMPARE(screen->model().staff.at(1).assignedClassId, std::optional<qint64>(capacity::kAllClassrooms));
        QCOMPARE(child<QComboBox>(screen->staffCard(2), u"StaffAssignment"_s)->currentText(), u"כל הכיתות"_s);

        // A classroom's new name shows in the staff cards' choices.
        edit(child<QLineEdit>(screen->classroomCard(4), u"ClassroomName"_s), u"סגולים"_s);
        auto *assignment = child<QComboBox>(screen->staffCard(1), u"StaffAssignment"_s);
        // The entry is found by classroom id 4, so the renaming changed its text and left its data
        // alone.
        QCOMPARE(assignment->itemText(assignment->findData(4)), u"סגולים"_s);
        QCOMPARE(screen->model().classrooms.last().name, u"סגולים"_s);

        // The manager's switch goes off with the role and holds once set.
        QWidget *first = screen->staffCard(1);
        chooseEntry(child<QComboBox>(first, u"StaffRole"_s), u"manager"_s);
        // Choosing the manager role changes the box and the model together.
        QVERIFY(!child<QCheckBox>(first, u"StaffCounts"_s)->isChecked());
        QVERIFY(!screen->model().staff.at(0).countsForRatio);
        // setChecked() emits toggled() by itself, so a check box needs no helper like the ones for
        // text fields and combo boxes.
        child<QCheckBox>(first, u"StaffCounts"_s)->setChecked(true);
        QVERIFY(screen->model().staff.at(0).countsForRatio);

        // Numbers: text that is not a whole number counts 0; a mixed
        // classroom's counts make its children.
        QWidget *room = screen->classroomCard(1);
        edit(child<QLineEdit>(room, u"ClassroomChildren"_s), u"abc"_s);
        QCOMPARE(screen->model().classrooms.first().children, 0);
        // The area is read as a decimal number, unlike the number of children, so 32.5 is kept
        // whole.
        edit(child<QLineEdit>(room, u"ClassroomSqm"_s), u"32.5"_s);
        QCOMPARE(screen->model().classrooms.first().roomSqm, 32.5);
        // The three age fields belong to a mixed classroom and show only after that age group is
        // chosen.
        QVERIFY(!child<QLineEdit>(room, u"ClassroomMixed0_15"_s)->isVisibleTo(room));
        chooseEntry(child<QComboBox>(room, u"ClassroomAgeGroup"_s), capacity::kMixed);
        QVERIFY(child<QLineEdit>(room, u"ClassroomMixed0_15"_s)->isVisibleTo(room));
        // The three counts are added up into the children field and into the model: 2 + 3 + 4 = 9,
        // in place of the 0 left by "abc".
        edit(child<QLineEdit>(room, u"ClassroomMixed0_15"_s), u"2"_s);
        edit(child<QLineEdit>(room, u"ClassroomMixed15_24"_s), u"3"_s);
        edit(child<QLineEdit>(room, u"ClassroomMixed24_plus"_s), u"4"_s);
        QCOMPARE(child<QLineEdit>(room, u"ClassroomChildren"_s)->text(), u"9"_s);
        QCOMPARE(screen->model().classrooms.first().children, 9);

        child<QToolButton>(screen->staffCard(2), u"StaffRemove"_s)->click();
        QCOMPARE(screen->model().staff.size(), 1);
        QCOMPARE(screen->staffTitle()->text(), u"צוות (1)"_s);
        shoot(u"2_editing_500"_s);
    }

    void checkAndBanner()
    {
        open();
        // A check with no classrooms still opens the results section and shows the save button;
        // the banner then asks for input instead of giving a verdict.
        screen->checkButton()->click();
        QVERIFY(screen->resultsSection()->isVisibleTo(screen));
        QVERIFY(screen->saveScenarioButton()->isVisibleTo(screen));
        QCOMPARE(screen->bannerText(), u"הוסף כיתות וצוות כדי לבדוק"_s);

        screen->addClassroomButton()->click();
        // 21 children is one above the 20 named in the issue below. The area and the four staff
        // members raise no issue of their own, so the warning has a single cause.
        edit(child<QLineEdit>(screen->classroomCard(1), u"ClassroomChildren"_s), u"21"_s);
        edit(child<QLineEdit>(screen->classroomCard(1), u"ClassroomSqm"_s), u"50"_s);
        for (int i = 0; i < 4; ++i) {
            screen->addStaffButton()->click();
            chooseEntry(child<QComboBox>(screen->staffCard(i + 1), u"StaffAssignment"_s), capacity::kAllClassrooms);
        }
        // The old (empty) results stay until the next check; only the grey
        // banner follows the classrooms on the page.
        QCOMPARE(screen->bannerText(), u"עומד בכל התקנות!"_s);
        QVERIFY(screen->lastCheck().results.isEmpty());
        screen->checkButton()->click();
        QCOMPARE(screen->bannerText(), u"עומד בתנאים — יש אזהרות"_s);
        QStringList issues;
        // An issue row holds several labels. Those without text are skipped, so the list has just
        // the messages.
        for (QWidget *row : screen->resultsSection()->findChildren<QWidget *>(u"CapacityIssue"_s))
            for (QLabel *label : row->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    issues << label->text();
        QCOMPARE(issues, (QStringList{u"כיתה 1: מעל התקן (21 > 20) — דורש אישור ממונה"_s}));
        QCOMPARE(screen->resultsSection()->findChildren<QWidget *>(u"CapacityResultCard"_s).size(), 1);
        shoot(u"3_results_warning_500"_s);

        // 12 children is below 20, so the warning goes away, but only with the new check; editing
        // alone leaves the results as they were.
        edit(child<QLineEdit>(screen->classroomCard(1), u"ClassroomChildren"_s), u"12"_s);
        screen->checkButton()->click();
        QCOMPARE(screen->bannerText(), u"עומד בכל התקנות!"_s);
        QCOMPARE(screen->lastCheck().results.first().status, u"pass"_s);

        // Too few staff counted: the red banner.
        child<QCheckBox>(screen->staffCard(1), u"StaffCounts"_s)->setChecked(false);
        child<QCheckBox>(screen->staffCard(2), u"StaffCounts"_s)->setChecked(false);
        child<QCheckBox>(screen->staffCard(3), u"StaffCounts"_s)->setChecked(false);
        screen->checkButton()->click();
        QCOMPARE(screen->bannerText(), u"לא עומד בתקנות — יש חריגות!"_s);
        shoot(u"4_results_error_500"_s);
        window->root->resize(1400, 900);
        shoot(u"4_results_error_1400"_s);

        // The new classroom isn't in the last check, so the red banner and the single result stay.
        screen->addClassroomButton()->click();
        QCOMPARE(screen->bannerText(), u"לא עומד בתקנות — יש חריגות!"_s);
        QCOMPARE(screen->lastCheck().results.size(), 1);
        // With both classrooms gone the grey banner returns without a new check. The four staff
        // members are still there, so having no classroom is enough for it.
        child<QToolButton>(screen->classroomCard(1), u"ClassroomRemove"_s)->click();
        child<QToolButton>(screen->classroomCard(2), u"ClassroomRemove"_s)->click();
        QCOMPARE(screen->bannerText(), u"הוסף כיתות וצוות כדי לבדוק"_s);
    }

    void savingLoadingAndDeletingScenarios()
    {
        open();
        screen->addClassroomButton()->click();
        screen->addStaffButton()->click();
        chooseEntry(child<QComboBox>(screen->staffCard(1), u"StaffAssignment"_s), 1);
        screen->checkButton()->click();

        // Runs the name dialog once: open, wait for the field, type, then save or cancel. The
        // waits are needed because the dialog opens and closes through the event loop. A failure
        // inside returns from the lambda only.
        const auto answer = [this](const QString &text, bool save) {
            screen->saveScenarioButton()->click();
            QTRY_VERIFY(window->navigator->findChild<QLineEdit *>(u"ScenarioNameField"_s));
            auto *field = window->navigator->findChild<QLineEdit *>(u"ScenarioNameField"_s);
            QTRY_VERIFY(field->hasFocus());
            field->setText(text);
            window->navigator->findChild<QPushButton *>(save ? u"ScenarioNameSave"_s : u"ScenarioNameCancel"_s)
                ->click();
            // The next call looks for a field of the same name, so this one has to be gone first.
            QTRY_VERIFY(!window->navigator->findChild<QLineEdit *>(u"ScenarioNameField"_s));
        };
        // A name of spaces alone saves nothing even with the save button, and a good name saves
        // nothing when cancelled. Neither leaves an entry, a stored text or a snack.
        answer(u"   "_s, true);
        answer(u"ב"_s, false);
        QVERIFY(screen->scenarios().isEmpty());
        QVERIFY(!prefs->contains(capacity::kScenariosKey));
        QVERIFY(bridge->snacks.isEmpty());

        answer(u"  א  "_s, true);
        // The spaces around the name are cut before it is saved and shown.
        QCOMPARE(bridge->snacks, QStringList{u"תרחיש \"א\" נשמר"_s});
        const QString stored = prefs->string(capacity::kScenariosKey);
        // Only the start is compared, since the date depends on the day of the run. It also fixes
        // the key order, name before date; a QJsonObject would sort them the other way round.
        QVERIFY2(stored.startsWith(u"[{\"name\":\"א\",\"date\":\""_s), qPrintable(stored));
        QVERIFY(screen->scenariosSection()->isVisibleTo(screen));
        QCOMPARE(screen->scenariosSection()->title(), u"תרחישים שמורים (1)"_s);
        screen->scenariosSection()->setExpanded(true);
        QCOMPARE(texts(screen->scenariosSection(), u"ScenarioSubtitle"_s),
                 QStringList{QDate::currentDate().toString(u"d/M/yyyy"_s) + u" | 1 כיתות, 1 עובדים"_s});
        shoot(u"5_scenarios_500"_s);
        window->root->resize(1400, 900);
        shoot(u"5_scenarios_1400"_s);

        // A load replaces the model and hides the results.
        screen->addClassroomButton()->click();
        // The page now differs from the saved scenario in two ways, a second classroom and another
        // regulation type, and the load below must undo both.
        screen->regTypeBox()->setCurrentIndex(1);
        Q_EMIT screen->regTypeBox()->activated(1);
        // Clears the earlier snack, so that the next comparison sees the load's message alone.
        bridge->clear();
        screen->scenariosSection()->findChild<QToolButton *>(u"ScenarioLoad"_s)->click();
        QCOMPARE(bridge->snacks, QStringList{u"תרחיש \"א\" נטען"_s});
        QVERIFY(!screen->resultsSection()->isVisibleTo(screen));
        QVERIFY(!screen->saveScenarioButton()->isVisibleTo(screen));
        QCOMPARE(screen->model().classrooms.size(), 1);
        QCOMPARE(screen->model().regType, capacity::kStandard);
        QCOMPARE(screen->regTypeBox()->currentIndex(), 0);
        // The member's assignment comes back with the scenario and still points to classroom 1.
        QCOMPARE(screen->model().staff.first().assignedClassId, std::optional<qint64>(1));

        bridge->clear();
        screen->scenariosSection()->findChild<QToolButton *>(u"ScenarioDelete"_s)->click();
        QCOMPARE(bridge->snacks, QStringList{u"תרחיש \"א\" נמחק"_s});
        QVERIFY(!screen->scenariosSection()->isVisibleTo(screen));
        // Deleting the last scenario stores an empty array; the key itself stays.
        QCOMPARE(prefs->string(capacity::kScenariosKey), u"[]"_s);
    }

    void storedScenariosAtStart()
    {
        // Two incomplete entries: the first has no date, a broken hour and an empty classroom; the
        // second has a date and nothing else. Loading has to fill the gaps rather than refuse
        // them.
        prefs->setValue(capacity::kScenariosKey,
                        uR"([{"name":"ב","openTime":"x:30","classrooms":[{"name":"חדר"},{}],"staff":[{}]},)"
                        uR"({"date":"2026-12-14T09:30:12.345678"}])"_s);
        open();
        QCOMPARE(screen->scenarios().size(), 2);
        screen->scenariosSection()->setExpanded(true);
        // An entry without a name is titled by its position, counted from 1, hence תרחיש 2.
        QCOMPARE(texts(screen->scenariosSection(), u"ScenarioTitle"_s), (QStringList{u"ב"_s, u"תרחיש 2"_s}));
        // Without a date the part before the bar stays empty. Lists that are missing count as 0.
        QCOMPARE(texts(screen->scenariosSection(), u"ScenarioSubtitle"_s),
                 (QStringList{u" | 2 כיתות, 1 עובדים"_s, u"14/12/2026 | 0 כיתות, 0 עובדים"_s}));
        screen->addClassroomButton()->click();
        screen->scenariosSection()->findChildren<QToolButton *>(u"ScenarioLoad"_s).first()->click();
        // In "x:30" the hour can't be read and falls back to 7, while the minutes are kept, giving
        // 07:30.
        QCOMPARE(screen->openTimeText(), u"07:30"_s);
        QCOMPARE(screen->model().classrooms.size(), 2);
        // The stored classrooms carry no ids, so the second one gets 2. The classroom added before
        // the load is replaced, not kept beside them.
        QCOMPARE(screen->model().classrooms.at(1).id, 2);
        QCOMPARE(screen->classroomsTitle()->text(), u"כיתות (2)"_s);
        // The first page is closed before the stored text changes; the next open() then reads it
        // afresh.
        window.reset();

        // A stored text that is not an array: no scenarios, and the next
        // save writes a good one.
        prefs->setValue(capacity::kScenariosKey, u"oops"_s);
        // Has to be announced before open(), which is when the warning is printed. Qt Test also
        // fails the test if the message never comes, so this checks the warning too. The pattern
        // leaves the end open for the parser's own text.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^\\[capacityCalc/loadScenarios\\] jsonDecode failed"
                                                u" — scenarios list stays empty: "_s));
        open();
        QVERIFY(screen->scenarios().isEmpty());
        QVERIFY(!screen->scenariosSection()->isVisibleTo(screen));
    }

    void timeFields()
    {
        open();
        screen->openTimeButton()->click();
        // The dialog opens through the event loop, so it is waited for and only then fetched.
        QTRY_VERIFY(window->navigator->findChild<TimePickerDialog *>());
        auto *picker = window->navigator->findChild<TimePickerDialog *>();
        QCOMPARE(picker->hourBox()->value(), 7);
        // The box shows two digits although its value is 7.
        QCOMPARE(picker->hourBox()->text(), u"07"_s);
        picker->hourBox()->setValue(8);
        picker->minuteBox()->setValue(5);
        picker->okButton()->click();
        QTRY_COMPARE(screen->openTimeText(), u"08:05"_s);
        QCOMPARE(screen->model().openTime, QTime(8, 5));

        // The old dialog must be gone, or the next lookup could find it instead of the one for the
        // closing time.
        QTRY_VERIFY(!window->navigator->findChild<TimePickerDialog *>());
        screen->closeTimeButton()->click();
        QTRY_VERIFY(window->navigator->findChild<TimePickerDialog *>());
        picker = window->navigator->findChild<TimePickerDialog *>();
        QCOMPARE(picker->hourBox()->value(), 16);
        picker->hourBox()->setValue(18);
        // The hour 18 was set but not confirmed, so the closing time stays 16:00.
        picker->cancelButton()->click();
        QTRY_VERIFY(!window->navigator->findChild<TimePickerDialog *>());
        QCOMPARE(screen->closeTimeText(), u"16:00"_s);
    }

    void singleRoomAndShelter()
    {
        open();
        SingleClassCalculator *single = screen->singleClassCalculator();
        QCOMPARE(single->ageGroupBox()->count(), 3);
        // A mixed group isn't offered here: findData() gives -1, leaving three age groups.
        QCOMPARE(single->ageGroupBox()->findData(capacity::kMixed), -1);
        // A plain setText() is enough here, without edit(), as the calculators recompute on any
        // change of the text.
        single->areaField()->setText(u"56"_s);
        QCOMPARE(single->resultLabel()->text(), u"מקסימום ילדים: 20"_s);
        single->areaField()->setText(u"70"_s);
        QCOMPARE(single->resultLabel()->text(), u"מקסימום ילדים: 22"_s);
        // 70 m² has room for 25, but the limit is 20, or 22 with approval, so the result is the
        // smaller number, 22. With 56 m² the area itself was the limit, at 20.
        QCOMPARE(single->explanationLabel()->text(), u"לפי שטח: 25 | לפי תקן: 20 (22 באישור) | צוות נדרש: 4"_s);
        // The regulation type is chosen on the page and not in the calculator, yet the calculator
        // recomputes at once: the staff needed goes from 4 to 5 and the limits stay.
        chooseEntry(screen->regTypeBox(), capacity::kExtended);
        QCOMPARE(single->explanationLabel()->text(), u"לפי שטח: 25 | לפי תקן: 20 (22 באישור) | צוות נדרש: 5"_s);
        chooseEntry(single->ageGroupBox(), capacity::kSeniors);
        QCOMPARE(single->resultLabel()->text(), u"מקסימום ילדים: 31"_s);
        single->areaField()->setText(u"abc"_s);
        // Text that isn't a number gives no result at all, rather than a result of 0.
        QVERIFY(!single->result());
        QVERIFY(!single->resultLabel()->isVisibleTo(single));

        ShelterCalculator *shelter = screen->shelterCalculator();
        // The box is created with the first usable area; until then the accessor gives null.
        QVERIFY(!shelter->resultsBox());
        QCOMPARE(
            shelter->modeDescription()->text(),
            u"🟢🟡 מדרג ירוק/צהוב — בסמיכות למרחב מוגן\nילד: 0.2 מ\"ר | מבוגר: 0.4 מ\"ר | כניסה בהתרעה בלבד"_s);
        shelter->areaField()->setText(u"3"_s);
        QVERIFY(shelter->resultsBox());
        QCOMPARE(shelter->resultsTitle()->text(), u"📊 תוצאות — שהייה קצרה (התרעה)"_s);
        // 3 m² at 0.2 a child makes 15. Adults need 0.4, so 7.5 is rounded down to 7. The mix uses
        // the area up exactly: 11 × 0.2 + 2 × 0.4 = 3.
        QCOMPARE(shelter->childrenOnlyLabel()->text(), u"15"_s);
        QCOMPARE(shelter->adultsOnlyLabel()->text(), u"7"_s);
        QCOMPARE(shelter->mixLabel()->text(), u"11 ילדים + 2 מבוגרים"_s);
        single->areaField()->setText(u"56"_s);
        screen->scrollArea()->ensureWidgetVisible(shelter);
        shoot(u"6_single_and_shelter_500"_s);
        shelter->longButton()->click();
        shelter->areaField()->setText(u"10"_s);
        QCOMPARE(
            shelter->modeDescription()->text(),
            u"🟠 מדרג כתום — שהייה בתוך מרחב מוגן תקני\nילד: 0.5 מ\"ר | מבוגר: 1.25 מ\"ר | פעילות חינוכית בתוך המרחב"_s);
        QCOMPARE(shelter->resultsTitle()->text(), u"📊 תוצאות — שהייה ארוכה (פעילות חינוכית)"_s);
        // At 0.5 a child and 1.25 an adult, the mix takes 12 × 0.5 + 3 × 1.25 = 9.75 of the 10 m²;
        // one more child would need 10.25.
        QCOMPARE(shelter->mixLabel()->text(), u"12 ילדים + 3 מבוגרים"_s);
        window->root->resize(1400, 900);
        shoot(u"6_single_and_shelter_1400"_s);
        shelter->areaField()->setText(u"0"_s);
        // An area of 0 removes the box again, so the accessor returns to null.
        QVERIFY(!shelter->resultsBox());
    }

    void loadWithoutSignIn()
    {
        open();
        QCOMPARE(screen->loadButton()->accessibleName(), u"טען נתונים מהמעון"_s);
        QSignalSpy ended(screen.data(), &CapacityCalcScreen::daycareLoadEnded);
        screen->loadButton()->click();
        // Polling the count works whether the signal comes during the click or later, where wait()
        // would miss one that was already emitted.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(bridge->snacks, QStringList{u"יש להתחבר תחילה"_s});
        // Ending early must also reset the loading state, or the button would stay disabled and
        // the owner couldn't try again after signing in.
        QVERIFY(!screen->isLoadingFromDaycare());
        QVERIFY(screen->loadButton()->isEnabled());
    }
};

NUVELA_TEST_MAIN(TstCapacityCalcScreen)
#include "tst_capacity_calc_screen.moc"
