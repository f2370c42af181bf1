// A class's staff and children, the registered children and the class
// generator end to end: the role router against the local backend. The demo
// owner opens "📂 כיתות" from the drawer, gives "כיתת השקדים" two staff
// members (one past 100% after a confirmation) and three children, reads
// the registered children by class, and creates a class from the
// generator's proposal; the cards follow each step.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/classes/assign_children_sheet.h"
#include "screens/owner/classes/class_generator_sheet.h"
#include "screens/owner/classes/classes_screen.h"
#include "screens/owner/classes/staff_assignment_sheet.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/registered_children_tab.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Finds the number on a class card by the label it belongs to: each value widget carries that
// label in its dynamic property "statLabel", so the order of the figures on the card doesn't
// matter. Gives an empty string when no value has the label, which then fails the comparison with
// the expected text. The card itself must not be null.
QString statValueText(QWidget *card, const QString &label)
{
    for (QLabel *value : card->findChildren<QLabel *>(u"ClassStatValue"_s))
        if (value->property("statLabel").toString() == label)
            return value->text();
    return {};
}

// Collects the texts of the card's note labels so that a test can look for one note without
// knowing its place. The card must not be null; a card without notes gives an empty list.
QStringList notes(QWidget *card)
{
    QStringList out;
    for (QLabel *note : card->findChildren<QLabel *>(u"ClassStatNote"_s))
        out << note->text();
    return out;
}

} // namespace

// One long scenario whose steps build on each other's data. Class 6 starts with no children and no
// assigned staff, takes two staff members and then three children, and the generator afterwards
// works with the two children it still counts as unassigned. Moving or dropping a step changes the
// figures that later steps expect.
class TstClassStaffingFlow : public QObject, public RouterProgram {
    Q_OBJECT

    ClassesScreen *classesScreen() const { return qobject_cast<ClassesScreen *>(navigator->currentPage()); }

    // The short wait runs the event loop, so pending layout and painting finish before the picture
    // is taken. `showing` is the part of the page the picture should include, or null when it
    // doesn't matter.
    void shoot(const QString &name, QWidget *showing = nullptr)
    {
        QTest::qWait(100);
        saveShotShowing(window->root.get(), showing, u"class_staffing_flow_"_s + name);
    }

    // Sets a full hour through the time dialog that `box` opens. A failed QTRY_VERIFY leaves this
    // helper but not the slot that called it, so the chosen times are checked again by the caller:
    // the end on its button, the start in the stored record.
    void pick(QPushButton *box, int hour)
    {
        box->click();
        QTRY_VERIFY(nuvela::test::shown<TimePickerDialog>(window->root.get()));
        TimePickerDialog *picker = nuvela::test::shown<TimePickerDialog>(window->root.get());
        picker->hourBox()->setValue(hour);
        picker->minuteBox()->setValue(0);
        picker->okButton()->click();
        // The dialog has to be gone before the next call, which would otherwise find this one and
        // set its hour there.
        QTRY_VERIFY(!nuvela::test::shown<TimePickerDialog>(window->root.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(560, 940));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerStaffsAClassAndGeneratesAnother()
    {
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        // The code goes with the same phone number and role it was requested for.
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->itemLabelled(u"📂 כיתות"_s));
        home->drawer()->itemLabelled(u"📂 כיתות"_s)->click();
        QTRY_VERIFY(classesScreen());
        // A QPointer turns null if the screen is destroyed, where a plain pointer would dangle.
        QPointer<ClassesScreen> screen = classesScreen();
        OwnerProvider *owner = scope->owner();
        QTRY_COMPARE_WITH_TIMEOUT(owner->classes().size(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->classCard(6), 10000);
        // The starting point for the later checks: 0 of 12 here becomes 3 of 12, and the
        // assigned-staff note that is absent now must appear after the save.
        QCOMPARE(statValueText(screen->classCard(6), u"רשומים:"_s), u"0 מתוך 12"_s);
        QVERIFY(!notes(screen->classCard(6)).join(u'|').contains(u"צוות משויך"_s));

        // Two staff members for "כיתת השקדים"; שירה goes past 100%.
        bridge->clear();
        screen->classCard(6)->findChild<QPushButton *>(u"ClassAssignStaff"_s)->click();
        QTRY_VERIFY(nuvela::test::shown<StaffAssignmentSheet>(window->root.get()));
        QPointer<StaffAssignmentSheet> staff = nuvela::test::shown<StaffAssignmentSheet>(window->root.get());
        // The selection and the rows are read once loading has ended; before that an empty
        // selection would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!staff->isLoading(), 10000);
        QVERIFY(staff->selection().isEmpty());
        QTRY_VERIFY(staff->row(2) && staff->row(3));
        QCOMPARE(staff->row(1)->findChild<QLabel *>(u"StaffRowStatus"_s)->text(), u"(משרה מלאה)"_s);
        QCOMPARE(staff->row(2)->findChild<QLabel *>(u"StaffRowStatus"_s)->text(), u"(80% תפוס)"_s);
        QCOMPARE(staff->row(8)->findChild<QLabel *>(u"StaffRowStatus"_s)->text(), u"(40% תפוס)"_s);
        // Staff member 2 is 80% taken, so 20% more makes exactly 100% and needs no question. Staff
        // member 3 gets 50% on top of 60%, which makes 110% and brings up the confirmation.
        staff->row(2)->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        staff->row(2)->findChild<QLineEdit *>(u"StaffRowPercent"_s)->setText(u"20"_s);
        staff->row(3)->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        staff->row(3)->findChild<QLineEdit *>(u"StaffRowPercent"_s)->setText(u"50"_s);
        pick(staff->row(3)->findChild<QPushButton *>(u"StaffRowStart"_s), 8);
        pick(staff->row(3)->findChild<QPushButton *>(u"StaffRowEnd"_s), 13);
        QCOMPARE(staff->row(3)->findChild<QPushButton *>(u"StaffRowEnd"_s)->text(), u"13:00"_s);
        shoot(u"1_staff_sheet"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!staff->saveButton()->isDisabledFlag(), 20000);
        staff->saveButton()->click();
        QTRY_VERIFY(nuvela::test::shown<ConfirmDialog>(window->root.get()));
        QStringList texts;
        // The labels of the dialog are joined into one text, so the check doesn't depend on which
        // label holds the sum. Only the sum past 100% may be named there.
        for (QLabel *label : nuvela::test::shown<ConfirmDialog>(window->root.get())->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.join(u'\n').contains(u"שירה מזרחי: 60% + 50% = 110%"_s), qPrintable(texts.join(u'|')));
        QVERIFY(!texts.join(u'\n').contains(u"דנה אברהם"_s));
        shoot(u"2_over_100"_s);
        nuvela::test::shown<ConfirmDialog>(window->root.get())->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הצוות עודכן"_s), 20000);
        // The sheet's QPointer turns null when the sheet is deleted, which is how the test knows
        // that it has closed.
        QTRY_VERIFY(!staff);
        // The card is looked up again on each try and tested for null first, since it may be
        // missing while the list is rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->classCard(6) && notes(screen->classCard(6)).contains(u"צוות משויך במערכת: 2"_s), 10000);
        // Asks the backend directly with the owner's token, so the check covers what was stored
        // and not just what the screen shows.
        const QJsonArray stored =
            backend->send("GET", u"/owner/classes/6"_s, {}, scope->auth()->token().value_or(QString()))
                .json()
                .value(u"staff"_s)
                .toArray();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1)[u"start_time"].toString(), u"08:00"_s);
        // The total counts the work in other classes too: 60% from before plus the 50% given here.
        QCOMPARE(stored.at(1)[u"total_assigned_percent"].toInt(), 110);

        // Three children without a class join it.
        bridge->clear();
        screen->classCard(6)->findChild<QPushButton *>(u"ClassAssignChildren"_s)->click();
        QTRY_VERIFY(nuvela::test::shown<AssignChildrenSheet>(window->root.get()));
        QPointer<AssignChildrenSheet> children = nuvela::test::shown<AssignChildrenSheet>(window->root.get());
        QTRY_VERIFY_WITH_TIMEOUT(!children->isLoading(), 10000);
        QVERIFY(children->selection().isEmpty());
        // A click toggles a box, so these three clicks select the children only because the
        // selection was empty just before.
        for (qint64 id : {6001, 6002, 6003})
            children->childBox(id)->click();
        shoot(u"3_children_sheet"_s, children->childBox(6003));
        QTRY_VERIFY_WITH_TIMEOUT(!children->saveButton()->isDisabledFlag(), 20000);
        children->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הילדים עודכנו"_s), 20000);
        QTRY_VERIFY(!children);
        // A missing card gives an empty string, which differs from the expected text and keeps the
        // wait going instead of dereferencing null.
        QTRY_COMPARE_WITH_TIMEOUT(screen->classCard(6) ? statValueText(screen->classCard(6), u"רשומים:"_s) : QString(),
                                  u"3 מתוך 12"_s, 10000);

        // The registered children by class.
        screen->tabBar()->setCurrentIndex(1);
        RegisteredChildrenTab *registered = screen->registeredTab();
        QTRY_COMPARE(registered->state(), u"list"_s);
        QVERIFY(!screen->addButton()->isVisible());
        QStringList headers;
        // isHidden() tells whether the header itself was hidden, so it doesn't depend on whether
        // its parents are on show.
        for (QLabel *header : registered->list()->widget()->findChildren<QLabel *>(u"RegisteredSectionHeader"_s))
            if (!header->isHidden())
                headers << header->text();
        // The order counts as well: a class can appear by its number alone, as #6901 does, and the
        // children without a class come last.
        QCOMPARE(headers, (QStringList{u"כיתת הדקלים"_s, u"כיתת הסחלבים"_s, u"כיתה #6901"_s, u"ללא כיתה"_s}));
        const QStringList lines = registered->shownTexts();
        QVERIFY(lines.contains(u"רשומים ללא כיתה: 1"_s));
        QVERIFY(lines.contains(u"שיוך לפי גיל בכניסה: לא תואם (בדקו שיוך לכיתה)"_s));
        QVERIFY(lines.contains(u"גיל עכשיו: 11 חודשים"_s));
        QVERIFY(lines.contains(u"שאלון / רישום: אין נתוני שאלון"_s));
        shoot(u"4_registered_tab"_s);
        shoot(u"5_registered_tab_end"_s, registered->childCard(6016));
        // Back to the classes tab, whose cards the last step reads.
        screen->tabBar()->setCurrentIndex(0);

        // The generator proposes a class for the two children still waiting.
        bridge->clear();
        screen->generatorAction()->click();
        QTRY_VERIFY(nuvela::test::shown<ClassGeneratorSheet>(window->root.get()));
        QPointer<ClassGeneratorSheet> generator = nuvela::test::shown<ClassGeneratorSheet>(window->root.get());
        QTRY_VERIFY_WITH_TIMEOUT(!generator->analyzeButton()->isDisabledFlag(), 20000);
        // The spy is connected before the click. wait() returns true only for a signal that
        // arrives after it has started, so this relies on the analysis ending later and not within
        // the click.
        QSignalSpy analysed(generator.data(), &ClassGeneratorSheet::analyzeEnded);
        generator->analyzeButton()->click();
        QVERIFY(analysed.wait(10000));
        QCOMPARE(generator->analysis()->value(u"unassigned_children"_s).toInt(), 2);
        QCOMPARE(generator->recommendations().size(), 1);
        // The proposed name matters beyond this check: the new class is found by it below.
        QCOMPARE(generator->recommendations().first().value(u"suggested_name"_s).toString(), u"כיתת בוגרים"_s);
        shoot(u"6_generator"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!generator->generateButton()->isDisabledFlag(), 20000);
        generator->generateButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הכיתות נוצרו"_s), 20000);
        QTRY_VERIFY(!generator);
        QTRY_COMPARE_WITH_TIMEOUT(owner->classes().size(), 5, 10000);
        // The backend chooses the id, so it is looked up by name. Zero stands for "not found" and
        // fails the check after the loop.
        qint64 created = 0;
        for (const DaycareClass &c : owner->classes())
            if (c.name == u"כיתת בוגרים")
                created = c.id;
        QVERIFY(created > 0);
        QTRY_VERIFY_WITH_TIMEOUT(screen->classCard(created), 10000);
        // Takes the text up to the first space, the "2" of "2 מתוך ...", so the capacity the
        // generator chose is left open. The 2 matches the unassigned children counted by the
        // analysis.
        QTRY_COMPARE_WITH_TIMEOUT(statValueText(screen->classCard(created), u"רשומים:"_s).section(u' ', 0, 0), u"2"_s,
                                  10000);
        shoot(u"7_new_class"_s, screen->classCard(created));
    }
};

NUVELA_TEST_MAIN(TstClassStaffingFlow)
#include "tst_class_staffing_flow.moc"
