// The classes screen end to end: the role router against the local
// backend. The demo owner opens "📂 כיתות" from the drawer, sees the seed's
// classes (one of them over its capacity, in red), adds a class, edits it as
// a mixed class while the regulation panel follows, saves it and deletes it.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/classes/class_form_sheet.h"
#include "screens/owner/classes/classes_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/form_input.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Returns the label itself and not its text, because the test also reads the colour kept in its
// "valueColor" property. The result is null when no value has that label, and the callers use it
// unchecked, so they must ask for a label the card has.
QLabel *statValueLabel(QWidget *card, const QString &label)
{
    for (QLabel *value : card->findChildren<QLabel *>(u"ClassStatValue"_s))
        if (value->property("statLabel").toString() == label)
            return value;
    return nullptr;
}

} // namespace

// A single scenario that follows one class through its whole life. The class is created by name,
// then tracked by the id the backend gave it, and its deletion brings the list back to the four
// classes it started with.
class TstClassesFlow : public QObject, public RouterProgram {
    Q_OBJECT

    ClassesScreen *classesScreen() const { return qobject_cast<ClassesScreen *>(navigator->currentPage()); }

    // Searches the provider's current list on each call and returns a copy, which stays valid when
    // the list is loaded again. No match gives nullopt, which is how the test sees that the class
    // is gone.
    std::optional<DaycareClass> classNamed(const QString &name) const
    {
        for (const DaycareClass &c : scope->owner()->classes())
            if (c.name == name)
                return c;
        return std::nullopt;
    }

    // `showing` is asked for the part to scroll to once the page has
    // settled (the list may have been built again by then).
    void shoot(const QString &name, const std::function<QWidget *()> &showing = {})
    {
        QTest::qWait(100);
        // An empty std::function tests as false, so a call without `showing` passes null.
        saveShotShowing(window->root.get(), showing ? showing() : nullptr, u"classes_flow_"_s + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerAddsEditsAndDeletesAClass()
    {
        QVERIFY(runTask(scope->auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(scope->auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->itemLabelled(u"📂 כיתות"_s));
        home->drawer()->itemLabelled(u"📂 כיתות"_s)->click();
        QTRY_VERIFY(classesScreen());
        QPointer<ClassesScreen> screen = classesScreen();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"כיתות"_s);

        // The seed's classes, in age-group order; "כיתת הכלניות" is over its capacity.
        OwnerProvider *owner = scope->owner();
        // The count of four is also the figure the deletion at the end must restore.
        QTRY_COMPARE_WITH_TIMEOUT(owner->classes().size(), 4, 10000);
        QTRY_COMPARE(screen->classesTabState(), u"list"_s);
        QStringList names;
        for (const DaycareClass &c : owner->classes())
            names << c.name;
        // Compares the names as a sequence, so a change in the sorting fails here even if all four
        // classes are present.
        QCOMPARE(names, (QStringList{u"כיתת החצבים"_s, u"כיתת הכלניות"_s, u"כיתת הדקלים"_s, u"כיתת השקדים"_s}));
        QTRY_VERIFY(screen->classCard(2));
        QLabel *over = statValueLabel(screen->classCard(2), u"רשומים:"_s);
        QCOMPARE(over->text(), u"7 מתוך 6"_s);
        // 7 children in 6 places give the red value, while class 1 below has the green one. The
        // colour comes from the label's property, so the check needs no rendered pixels.
        QCOMPARE(over->property("valueColor").value<QColor>(), QColor(0xFFDC3545));
        QCOMPARE(statValueLabel(screen->classCard(1), u"רשומים:"_s)->property("valueColor").value<QColor>(),
                 QColor(0xFF28A745));
        shoot(u"1_list"_s, [&] { return screen->classCard(1); });
        shoot(u"2_list_over_capacity"_s, [&] { return screen->classCard(6); });

        // A new class from the floating button.
        bridge->clear();
        screen->addButton()->click();
        QTRY_VERIFY(nuvela::test::shown<ClassFormSheet>(window->root.get()));
        QPointer<ClassFormSheet> sheet = nuvela::test::shown<ClassFormSheet>(window->root.get());
        // The sheet fills this field itself; the wait lets that happen before the test types into
        // the others.
        QTRY_COMPARE(sheet->licensedStaffField()->text(), u"3"_s);
        sheet->nameField()->setText(u"כיתת הרימונים"_s);
        sheet->roomSizeField()->setText(u"60"_s);
        sheet->capacityField()->setText(u"20"_s);
        // A plain QCOMPARE is enough because the snapshot follows the fields at once, without a
        // round trip to the backend.
        QCOMPARE(sheet->snapshot().messages.first().text, u"הכיתה עומדת בדרישות התקנות ✓"_s);
        // Saving waits while the holder is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->saveButton()->isDisabledFlag(), 20000);
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הכיתה נוספה"_s), 20000);
        // Waits for the first sheet to be deleted, since the same pointer is used again for the
        // edit sheet.
        QTRY_VERIFY(!sheet);
        QVERIFY(classNamed(u"כיתת הרימונים"_s));
        // The line above has made sure that the class exists, so the optional can be dereferenced.
        const qint64 id = classNamed(u"כיתת הרימונים"_s)->id;
        QTRY_VERIFY(screen->classCard(id));

        // Edited as a mixed class: the panel follows every change.
        bridge->clear();
        screen->classCard(id)->findChild<QToolButton *>(u"ClassEdit"_s)->click();
        QTRY_VERIFY(nuvela::test::shown<ClassFormSheet>(window->root.get()));
        sheet = nuvela::test::shown<ClassFormSheet>(window->root.get());
        QSignalSpy read(sheet.data(), &ClassFormSheet::detailRead);
        // The stored details must have arrived before the fields are compared or changed. The spy
        // counts from its creation, just after the sheet is found.
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 10000);
        QCOMPARE(sheet->nameField()->text(), u"כיתת הרימונים"_s);
        // The size typed as "60" comes back with one decimal.
        QCOMPARE(sheet->roomSizeField()->text(), u"60.0"_s);
        const QStringList before = sheet->panelLines();
        selectData(sheet->ageGroupBox(), u"mixed"_s);
        selectData(sheet->methodBox(), u"weighted"_s);
        // The three age counts add up to the capacity: 2 + 3 + 10 = 15, which the capacity field
        // shows below without being typed.
        sheet->mixed0Field()->setText(u"2"_s);
        sheet->mixed15Field()->setText(u"3"_s);
        sheet->mixed24Field()->setText(u"10"_s);
        sheet->roomSizeField()->setText(u"30"_s);
        QVERIFY(sheet->panelLines() != before);
        QCOMPARE(sheet->snapshot().messages.size(), 2);
        // The room of 30 is 5.4 short, so these children need 35.4 square metres. The 40,5 entered
        // later is above that and clears the message.
        QCOMPARE(sheet->snapshot().messages.at(0).text, u"חריגה ממרחב! חסרים 5.4 מ\"ר"_s);
        QCOMPARE(sheet->snapshot().messages.at(1).text, u"צוות נדרש: 2.0 מטפלות | שיטת חישוב: שיקלול"_s);
        QCOMPARE(sheet->capacityField()->text(), u"15"_s);
        QCOMPARE(sheet->childrenPerStaffField()->text(), u"9.5"_s);
        // The sheet is checked when the picture is taken, not when the lambda is made, because its
        // QPointer may have turned null by then.
        shoot(u"3_form_panel"_s, [&] { return sheet ? static_cast<QWidget *>(sheet->compliancePanel()) : nullptr; });
        // The error holds the save back until the room is large enough.
        // Saving waits while the holder is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->saveButton()->isDisabledFlag(), 20000);
        sheet->saveButton()->click();
        // Comparing the whole list shows that the refusal was the one message and that no success
        // message came with it.
        QCOMPARE(bridge->snacks, QStringList{u"יש חריגה מהתקנות. יש לסמן עקיפת בדיקה או לתקן את הנתונים."_s});
        // The size is typed with a decimal comma, which the form must read as 40.5 for the room to
        // pass.
        sheet->roomSizeField()->setText(u"40,5"_s);
        QCOMPARE(sheet->snapshot().messages.first().text, u"הכיתה המעורבת עומדת בדרישות התקנות ✓"_s);
        shoot(u"4_form_compliant"_s,
              [&] { return sheet ? static_cast<QWidget *>(sheet->compliancePanel()) : nullptr; });
        // Drops the refusal, so the list holds just what the second save reports.
        bridge->clear();
        // Saving waits while the holder is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->saveButton()->isDisabledFlag(), 20000);
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הכיתה עודכנה"_s), 10000);
        QTRY_VERIFY(!sheet);
        const QJsonObject stored =
            backend->send("GET", u"/owner/classes/%1"_s.arg(id), {}, scope->auth()->token().value_or(QString()))
                .json()
                .value(u"class"_s)
                .toObject();
        QCOMPARE(stored.value(u"age_group_type"_s).toString(), u"mixed"_s);
        // The size is stored as text exactly as typed, comma included.
        QCOMPARE(stored.value(u"room_size_sqm"_s).toString(), u"40,5"_s);
        QCOMPARE(stored.value(u"mixed_count_24_plus"_s).toInt(), 10);
        // The field showed 9.5 but the stored value is 10. toInt() gives 0 for a number with a
        // fraction, so this also shows that a whole number was stored.
        QCOMPARE(stored.value(u"children_per_staff"_s).toInt(), 10);
        // The provider's own list must have the new type too, not only the backend.
        QCOMPARE(classNamed(u"כיתת הרימונים"_s)->ageGroupType, std::optional<QString>(u"mixed"_s));

        // Deleted after the question.
        bridge->clear();
        // The card is awaited again because saving may have rebuilt the list.
        QTRY_VERIFY(screen->classCard(id));
        screen->classCard(id)->findChild<QToolButton *>(u"ClassDelete"_s)->click();
        QTRY_VERIFY(nuvela::test::shown<ConfirmDialog>(window->root.get()));
        shoot(u"5_delete_dialog"_s);
        // Connected before the confirmation, so the signal is counted even if it comes during the
        // click.
        QSignalSpy ended(screen.data(), &ClassesScreen::deleteEnded);
        nuvela::test::shown<ConfirmDialog>(window->root.get())->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(bridge->snacks, QStringList{u"הכיתה נמחקה"_s});
        // The provider's list must already lack the class when deleteEnded arrives, while the card
        // is given time to disappear.
        QVERIFY(!classNamed(u"כיתת הרימונים"_s));
        QTRY_VERIFY(!screen->classCard(id));
        QCOMPARE(owner->classes().size(), 4);
    }
};

NUVELA_TEST_MAIN(TstClassesFlow)
#include "tst_classes_flow.moc"
