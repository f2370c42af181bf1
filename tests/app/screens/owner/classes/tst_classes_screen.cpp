// The classes screen and its class form against a scripted server: what a
// card shows of a class, how the form fills itself from the regulation
// check, what a save sends and when it sends nothing, and the deletion.

#include "providers/owner_provider.h"
#include "screens/owner/classes/class_form_sheet.h"
#include "screens/owner/classes/class_ui_callout.h"
#include "screens/owner/classes/classes_screen.h"
#include "screens/owner/people/registered_children_tab.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/form_input.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

DaycareClass classFrom(const char *json)
{
    return DaycareClass::fromJson(jsonObject(json));
}

// One reply for every request: the class list, no registered children and
// a class detail (the reply of a save too).
QJsonObject listsReply()
{
    // The detail under "class" differs from entry 7 of the list in name, room size and age group,
    // so a test can tell which of the two filled a field. Entry 8 collects the edge cases: an
    // empty name, a capacity of 0, a negative sort order and a ratio of 0.
    return jsonObject(R"({"success": true,
        "classes": [
            {"id": 7, "name": "פרפרים", "age_group_type": "24_plus", "capacity": 10, "children_count": 12,
             "room_size_sqm": 12.34, "licensed_staff": 0, "sort_order": 9, "min_age": 24, "max_age": 72},
            {"id": 8, "name": "", "age_group": "mixed", "capacity": 0, "children_count": 4, "sort_order": -3,
             "children_per_staff": 0, "staff_count": 2, "regulation_type": "extended"}],
        "registered_unassigned_count": 0,
        "children": [],
        "class": {"id": 7, "name": "פרפרים מהשרת", "age_group_type": "mixed", "regulation_type": "standard",
                  "capacity": 9, "room_size_sqm": 45, "mixed_count_0_15": 3, "mixed_count_15_24": 3,
                  "mixed_count_24_plus": 3, "licensed_staff": 2, "children_per_staff": 8, "notes": "הערה"}})");
}

// The value labels share one object name and are told apart by their statLabel property. A row
// that is not on the card gives an empty string, so a comparison fails without a crash.
QString statValue(QWidget *card, const QString &label)
{
    for (QLabel *value : card->findChildren<QLabel *>(u"ClassStatValue"_s))
        if (value->property("statLabel").toString() == label)
            return value->text();
    return {};
}

// An absent row gives an invalid colour, which equals none of the expected ones.
QColor statColor(QWidget *card, const QString &label)
{
    for (QLabel *value : card->findChildren<QLabel *>(u"ClassStatValue"_s))
        if (value->property("statLabel").toString() == label)
            return value->property("valueColor").value<QColor>();
    return {};
}

} // namespace

// One classes screen stays on the navigator for the whole run. A test that opens a sheet or
// changes the tab has to undo it, since the next test starts from the same screen.
class TstClassesScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    QPointer<ClassesScreen> screen;

    // Goes through the screen, so the screen's own callbacks handle the save. Tests that want to
    // see the errors or count the saves build a ClassFormSheet themselves. The result is null if
    // no sheet is showing right after the call.
    ClassFormSheet *openSheet(std::optional<DaycareClass> existing = std::nullopt)
    {
        screen->showClassSheet(std::move(existing));
        ClassFormSheet *sheet = shown<ClassFormSheet>(nav.get());
        return sheet;
    }

    void closeSheet(ClassFormSheet *sheet)
    {
        QPointer<ClassFormSheet> guard(sheet);
        sheet->finish();
        // Waiting for the deletion keeps a closing sheet from being found by the next lookup of a
        // shown ClassFormSheet.
        QTRY_VERIFY(!guard);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(showNavigator(QSize(480, 900)));
        screen = new ClassesScreen(nullptr, owner.get());
        nav->push(screen, {u"ClassesScreen"_s});
        QTRY_COMPARE_WITH_TIMEOUT(owner->classes().size(), 2, 10000);
        // The holder having its two classes does not mean that they are drawn; the card tests need
        // the tab to have reached its list state as well.
        QTRY_COMPARE_WITH_TIMEOUT(screen->classesTabState(), u"list"_s, 10000);
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // Saves and deletions make the holder reload, so a load may still be running here.
        // Clearing the requests earlier would let it show up in the next test's counts.
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
        server->clearRequests();
        bridge->clear();
    }

    // Each case pairs a class with the rows it should give and one colour for each row, both in
    // the order shown.
    void cardFigures_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QRgb>>("colors");
        QTest::newRow("capacity missing: bare count in green")
            << uR"({"children_count": 5})"_s << QStringList{u"קיבולת: 0 ילדים"_s, u"רשומים: 5"_s}
            << QList<QRgb>{0xFF424242, 0xFF28A745};
        // Zero is treated differently by field: a licensed staff of 0 is a figure worth showing,
        // while a ratio of 0 children for each carer drops its row.
        QTest::newRow("full: green")
            << uR"({"capacity": 8, "children_count": 8, "licensed_staff": 0, "children_per_staff": 0})"_s
            << QStringList{u"קיבולת: 8 ילדים"_s, u"רשומים: 8 מתוך 8"_s, u"תקן צוות: 0 עובדות"_s}
            << QList<QRgb>{0xFF424242, 0xFF28A745, 0xFF424242};
        // 9 children in 8 places turn the count red; the case above shows that 8 of 8 is still
        // green. The room size 12.34 is shown with one decimal as 12.3.
        QTest::newRow("one more: red; every row")
            << uR"({"capacity": 8, "children_count": 9, "min_age": 3, "max_age": 15, "children_per_staff": 6,
                    "staff_count": 2, "room_size_sqm": 12.34})"_s
            << QStringList{u"גילאים: 3-15 חודשים"_s,     u"קיבולת: 8 ילדים"_s,      u"רשומים: 9 מתוך 8"_s,
                           u"יחס: 1:6 (ילדים למטפלת)"_s, u"צוות משויך במערכת: 2"_s, u"גודל כיתה: 12.3 מ״ר"_s}
            << QList<QRgb>{0xFF424242, 0xFF424242, 0xFFDC3545, 0xFF757575, 0xFF757575, 0xFF424242};
        // An age range needs both ends, so a minimum alone gives no row, and a room of 0 gives
        // none either. With a capacity of 0 the count stands alone, without "of 0", and stays
        // green.
        QTest::newRow("one age only, room 0")
            << uR"({"capacity": 0, "children_count": 3, "min_age": 3, "room_size_sqm": 0})"_s
            << QStringList{u"קיבולת: 0 ילדים"_s, u"רשומים: 3"_s} << QList<QRgb>{0xFF424242, 0xFF28A745};
    }
    void cardFigures()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, rows);
        QFETCH(QList<QRgb>, colors);
        const DaycareClass c = DaycareClass::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QStringList texts;
        QList<QRgb> shownColors;
        for (const classes_ui::StatRow &row : classes_ui::statRows(c)) {
            // A row without a label contributes its value alone, so no leading blank gets into the
            // comparison.
            texts << (row.label.isEmpty() ? row.value : row.label + u' ' + row.value);
            shownColors << row.color;
        }
        QCOMPARE(texts, rows);
        QCOMPARE(shownColors, colors);
    }

    void cardLinesAndAccent()
    {
        // A sort order of 9, a negative one and a missing one each have to give a usable colour.
        // The first two are those of classes 7 and 8, whose drawn cards are checked for the same
        // colours below.
        QCOMPARE(classes_ui::accentColor(classFrom(R"({"sort_order": 9})")), QRgb(0xFF2196F3));
        QCOMPARE(classes_ui::accentColor(classFrom(R"({"sort_order": -3})")), QRgb(0xFF9C27B0));
        QCOMPARE(classes_ui::accentColor(classFrom("{}")), QRgb(0xFF4CAF50));
        QCOMPARE(classes_ui::ageGroupLine(classFrom(R"({"age_group": "mixed"})")), u"סוג כיתה: כיתה מעורבת גילאים"_s);
        // A group without a known translation is shown as the server wrote it, and a class without
        // a group gets no line at all.
        QCOMPARE(classes_ui::ageGroupLine(classFrom(R"({"age_group": "גן חובה"})")), u"סוג כיתה: גן חובה"_s);
        QCOMPARE(classes_ui::ageGroupLine(classFrom("{}")), QString());
        // A missing regulation type reads as the standard one, so this line is not empty even for
        // an empty class.
        QCOMPARE(classes_ui::regulationLine(classFrom("{}")), u"סוג תקינה: תקינה רגילה"_s);
        QCOMPARE(classes_ui::regulationLine(classFrom(R"({"regulation_type": "custom"})")),
                 u"סוג תקינה: תקינה עצמאית"_s);

        // The cards as drawn, after the callout.
        QWidget *first = screen->classCard(7);
        QVERIFY(first);
        QCOMPARE(first->property("accentColor").value<QColor>(), QColor(0xFF2196F3));
        QCOMPARE(statValue(first, u"רשומים:"_s), u"12 מתוך 10"_s);
        // 12 children against 10 places, so the drawn label has to carry the red that the row
        // function chose.
        QCOMPARE(statColor(first, u"רשומים:"_s), QColor(0xFFDC3545));
        QCOMPARE(statValue(first, u"גודל כיתה:"_s), u"12.3 מ״ר"_s);
        QCOMPARE(statValue(first, u"תקן צוות:"_s), u"0 עובדות"_s);
        // Class 8 shows what the card does with bad input: an empty name gets the "no name" text
        // and sort order -3 still gets a colour.
        QWidget *second = screen->classCard(8);
        QCOMPARE(second->findChild<QLabel *>(u"ClassCardName"_s)->text(), u"ללא שם"_s);
        QCOMPARE(second->property("accentColor").value<QColor>(), QColor(0xFF9C27B0));
        QCOMPARE(second->findChild<QLabel *>(u"ClassRegulationLine"_s)->text(), u"סוג תקינה: תקינה מורחבת"_s);
        // 4 children with a capacity of 0 are not an overflow, since 0 stands for no known limit.
        QCOMPARE(statColor(second, u"רשומים:"_s), QColor(0xFF28A745));
        auto *callout = screen->classesList()->findChild<ClassUiCallout *>();
        QVERIFY(callout);
        QCOMPARE(callout->variant(), CalloutVariant::listTeal);
        QCOMPARE(callout->accessibleName(), callout->text());
        saveShot(nav.get(), u"classes_screen_list"_s);
    }

    void addButtonOnlyOnTheClassesTab()
    {
        QVERIFY(screen->addButton()->isVisible());
        screen->tabBar()->setCurrentIndex(1);
        QVERIFY(!screen->addButton()->isVisible());
        QVERIFY(screen->registeredTab()->isVisible());
        // The action still opens the form while the second tab hides the floating button.
        screen->addAction()->click();
        ClassFormSheet *sheet = shown<ClassFormSheet>(nav.get());
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), u"כיתה חדשה"_s);
        closeSheet(sheet);
        // The screen is shared, so the first tab is restored for the tests that follow.
        screen->tabBar()->setCurrentIndex(0);
        QVERIFY(screen->addButton()->isVisible());
    }

    void newClassFillsItselfFromTheCheck()
    {
        ClassFormSheet *sheet = openSheet();
        QVERIFY(sheet);
        // After the first frame: the defaults checked as "24_plus", standard, 30 children.
        QTRY_COMPARE(sheet->licensedStaffField()->text(), u"3"_s);
        // With 30 children at 11 for each carer, two carers cover 22 and three cover 33, hence the
        // 3 above.
        QCOMPARE(sheet->childrenPerStaffField()->text(), u"11"_s);
        QCOMPARE(sheet->minAgeField()->text(), u"24"_s);
        QCOMPARE(sheet->maxAgeField()->text(), u"72"_s);
        QCOMPARE(sheet->minStaffField()->text(), u"1"_s);
        QVERIFY(sheet->panelLines().contains(u"יחס: 1:11"_s));
        // No room size has been entered, so the limit by area is a dash and the last line asks for
        // the size.
        QVERIFY(sheet->panelLines().contains(u"מקס׳ לפי שטח: -"_s));
        QCOMPARE(sheet->panelLines().last(), u"הזן גודל כיתה במ\"ר לחישוב דרישות"_s);
        QVERIFY(!sheet->agesRow()->isVisibleTo(sheet));

        // Mixed: the capacity is the sum of the head counts and cannot be typed.
        selectData(sheet->ageGroupBox(), u"mixed"_s);
        QVERIFY(sheet->mixedSection()->isVisibleTo(sheet));
        sheet->mixed0Field()->setText(u"5"_s);
        sheet->mixed15Field()->setText(u"5"_s);
        QCOMPARE(sheet->capacityField()->text(), u"10"_s);
        QVERIFY(sheet->capacityField()->isReadOnly());
        QVERIFY(sheet->capacityHint()->isVisibleTo(sheet));
        // The ages run from 0 to 72 although no child of the oldest group has been entered yet.
        QCOMPARE(sheet->minAgeField()->text(), u"0"_s);
        QCOMPARE(sheet->maxAgeField()->text(), u"72"_s);
        // The field keeps the calculated 7.2, but the request carries a whole number, so 7.2 goes
        // out as 7.
        QCOMPARE(sheet->childrenPerStaffField()->text(), u"7.2"_s);
        QCOMPARE(sheet->requestBody().value(u"children_per_staff"_s), QJsonValue(7));

        // A comma in the room size is read as a point by the check, and sent
        // as typed: seventeen children need 45.2 square metres.
        sheet->mixed15Field()->setText(u"12"_s);
        QCOMPARE(sheet->capacityField()->text(), u"17"_s);
        sheet->roomSizeField()->setText(u"45"_s);
        // 45 square metres against the 45.2 needed leaves 0.2 short; the 45,5 typed next is
        // enough.
        QCOMPARE(sheet->snapshot().messages.first().text, u"חריגה ממרחב! חסרים 0.2 מ\"ר"_s);
        sheet->roomSizeField()->setText(u"45,5"_s);
        QCOMPARE(sheet->snapshot().messages.first().text, u"הכיתה המעורבת עומדת בדרישות התקנות ✓"_s);
        sheet->childrenPerStaffField()->setText(u"7.5"_s);
        // A half is rounded up, 7.5 to 8, and the next lines show that a decimal comma gives the
        // same result.
        QCOMPARE(sheet->requestBody().value(u"children_per_staff"_s), QJsonValue(8));
        sheet->childrenPerStaffField()->setText(u"7,5"_s);
        QCOMPARE(sheet->requestBody().value(u"children_per_staff"_s), QJsonValue(8));
        sheet->nameField()->setText(u"  פרפרים  "_s);
        const OrderedJson body = sheet->requestBody();
        // The list fixes the order of the keys as well as their presence; the mixed counts come
        // last.
        QCOMPARE(body.keys(),
                 (QStringList{u"name"_s, u"age_group_type"_s, u"regulation_type"_s, u"min_age"_s, u"max_age"_s,
                              u"capacity"_s, u"room_size_sqm"_s, u"licensed_staff"_s, u"min_staff"_s,
                              u"children_per_staff"_s, u"notes"_s, u"override_compliance"_s, u"mixed_count_0_15"_s,
                              u"mixed_count_15_24"_s, u"mixed_count_24_plus"_s}));
        QCOMPARE(body.value(u"name"_s), QJsonValue(u"פרפרים"_s));
        // The room size goes out as the typed text, comma included, whereas the ratio above is
        // turned into a number first.
        QCOMPARE(body.value(u"room_size_sqm"_s), QJsonValue(u"45,5"_s));
        QCOMPARE(body.value(u"capacity"_s), QJsonValue(17));
        QCOMPARE(body.value(u"age_group_type"_s), QJsonValue(u"mixed"_s));
        // Gives the event loop time to lay out and paint the sheet before the picture is taken.
        QTest::qWait(100);
        saveShot(nav.get(), u"classes_form_mixed"_s);

        // All head counts back to 0: the capacity and ages stay as they were.
        sheet->mixed0Field()->setText(u"0"_s);
        sheet->mixed15Field()->setText(u"0"_s);
        // The first count set to 0 leaves 0 + 12 = 12 children from 15 months up. Setting the
        // second to 0 makes the sum 0, which is not written into the fields, so the 12 and the
        // minimum age 15 of the step before remain.
        QCOMPARE(sheet->capacityField()->text(), u"12"_s);
        QCOMPARE(sheet->minAgeField()->text(), u"15"_s);

        // The independent regulation: no panel, no field changed, the ages shown.
        sheet->mixed24Field()->setText(u"2"_s);
        // The 2 just typed has been summed into the capacity by now. Both values are remembered
        // before the regulation changes, so the checks below can show that nothing recalculates
        // them.
        const QString capacity = sheet->capacityField()->text();
        const QString staff = sheet->licensedStaffField()->text();
        selectData(sheet->regulationBox(), u"custom"_s);
        QVERIFY(sheet->panelLines().isEmpty());
        QVERIFY(!sheet->compliancePanel()->isVisibleTo(sheet));
        QVERIFY(sheet->agesRow()->isVisibleTo(sheet));
        QVERIFY(!sheet->capacityField()->isReadOnly());
        // Under the standard regulation 30 more children would change the capacity and the staff;
        // here the fields belong to the user and must stay put.
        sheet->mixed0Field()->setText(u"30"_s);
        QCOMPARE(sheet->capacityField()->text(), capacity);
        QCOMPARE(sheet->licensedStaffField()->text(), staff);
        closeSheet(sheet);
    }

    void saveChecksBeforeSending()
    {
        // The callbacks hold references to these locals, so the sheet has to be closed before the
        // function ends.
        QStringList errors;
        int saved = 0;
        // Built here and not through the screen, with callbacks that only record. A successful
        // save therefore does not close the sheet, and the same one can be saved several times
        // below.
        auto *sheet = new ClassFormSheet(
            owner.get(), std::nullopt, [&saved] { ++saved; }, [&errors](const QString &text) { errors << text; });
        QPointer<ClassFormSheet> guard(sheet);
        BottomSheet::open(screen, sheet, u"/test/class"_s);
        // The first check fills the fields a moment after opening. Typing before that would risk
        // having the values overwritten.
        QTRY_COMPARE(sheet->licensedStaffField()->text(), u"3"_s);

        sheet->saveButton()->click();
        // Checked without waiting, because the refusal happens within the click itself.
        QCOMPARE(errors, QStringList{u"נא להזין שם כיתה"_s});

        // 40 older children: more than the approval allows.
        sheet->nameField()->setText(u"דקלים"_s);
        sheet->roomSizeField()->setText(u"100"_s);
        sheet->capacityField()->setText(u"40"_s);
        QVERIFY(sheet->snapshot().hasError);
        sheet->saveButton()->click();
        QCOMPARE(errors.last(), u"יש חריגה מהתקנות. יש לסמן עקיפת בדיקה או לתקן את הנתונים."_s);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).size(), 0);

        // A warning alone does not block.
        sheet->capacityField()->setText(u"32"_s);
        // 32 children give a warning without an error, which is the border between what is sent
        // and what is held back.
        QCOMPARE(sheet->snapshot().messages.first().type, ComplianceMessageType::warning);
        // Created after the refused clicks, so the counts 1, 2 and 3 below belong to the three
        // saves that are sent.
        QSignalSpy ended(sheet, &ClassFormSheet::saveEnded);
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(saved, 1);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).size(), 1);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).first().json[u"capacity"], QJsonValue(32));
        // The holder reloads the classes after the save.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", u"/owner/classes"_s).size() >= 1, 10000);
        // The reload must be over before the next save, so that the two do not mix in the requests
        // or in the loading state.
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);

        // An error with the override on is sent.
        sheet->capacityField()->setText(u"40"_s);
        // The same 40 children that were refused above now pass, and the body has to tell the
        // server that the check was overridden.
        sheet->overrideSwitch()->setChecked(true);
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        QCOMPARE(saved, 2);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).last().json[u"override_compliance"], QJsonValue(true));
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);

        // A refused save passes the holder's text on and keeps the sheet open with everything typed.
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "db", "message": "תקלה במסד הנתונים"})")));
        // Queued only after the reload has ended; otherwise that GET would take the 500 meant for
        // the save.
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 10000);
        QCOMPARE(saved, 2);
        QVERIFY(owner->error());
        // The text is compared with the holder's own error and not with a literal, so this checks
        // that it is passed on unchanged.
        QCOMPARE(errors.last(), *owner->error());
        QVERIFY(guard);
        QCOMPARE(sheet->nameField()->text(), u"דקלים"_s);
        QCOMPARE(sheet->capacityField()->text(), u"40"_s);
        closeSheet(sheet);
    }

    // A count that is not a number, or ages whose maximum is below their
    // minimum, are refused under their fields; the ages saved are the ages typed.
    void unreadableCountsAndRangesAreRefused()
    {
        QStringList errors;
        auto *sheet = new ClassFormSheet(
            owner.get(), std::nullopt, [] {}, [&errors](const QString &text) { errors << text; });
        QPointer<ClassFormSheet> guard(sheet);
        BottomSheet::open(screen, sheet, u"/test/class"_s);
        // The automatic fill has to be done first, or it could replace the "abc" typed below.
        QTRY_COMPARE(sheet->licensedStaffField()->text(), u"3"_s);
        sheet->nameField()->setText(u"פרפרים"_s);
        sheet->capacityField()->setText(u"abc"_s);
        QSignalSpy ended(sheet, &ClassFormSheet::saveEnded);
        sheet->saveButton()->click();
        // A refused save ends too, and at once: the signal comes within the click, and no request
        // follows.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(sheet->fieldError(sheet->capacityField()), u"נא להזין מספר שלם"_s);
        // The unreadable text stays for the user to correct; it is not replaced by 0 or by an
        // earlier value.
        QCOMPARE(sheet->capacityField()->text(), u"abc"_s);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).size(), 0);
        sheet->capacityField()->setText(u"12"_s);
        // Editing the field removes its error straight away, without another save.
        QCOMPARE(sheet->fieldError(sheet->capacityField()), QString());

        // The independent regulation shows the ages: 15 to 3 is no range.
        selectData(sheet->regulationBox(), u"custom"_s);
        sheet->minAgeField()->setText(u"15"_s);
        sheet->maxAgeField()->setText(u"3"_s);
        sheet->saveButton()->click();
        QCOMPARE(ended.size(), 2);
        // The message sits under the maximum, the field that breaks the rule. 15 to 3 is refused
        // and 3 to 15 passes below.
        QCOMPARE(sheet->fieldError(sheet->maxAgeField()), u"הגיל המקסימלי קטן מהגיל המינימלי"_s);
        saveShot(nav.get(), u"class_form_refused_range"_s);
        QCOMPARE(requestsTo("POST", u"/owner/classes"_s).size(), 0);
        sheet->minAgeField()->setText(u"3"_s);
        sheet->maxAgeField()->setText(u"15"_s);
        QCOMPARE(sheet->fieldError(sheet->maxAgeField()), QString());
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 10000);
        QCOMPARE(errors, QStringList());
        const QJsonObject body = requestsTo("POST", u"/owner/classes"_s).constFirst().json.toObject();
        // With the independent regulation the typed ages are sent as they are, with no values of
        // the check put over them.
        QCOMPARE(body.value(u"min_age"_s), QJsonValue(3));
        QCOMPARE(body.value(u"max_age"_s), QJsonValue(15));
        QCOMPARE(body.value(u"capacity"_s), QJsonValue(12));
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
        // The guard covers a sheet that has already been deleted, in which case closing it would
        // use a dangling pointer.
        if (guard)
            closeSheet(sheet);
    }

    void saveWithoutAReplyIsAFailure()
    {
        // Nobody signed in: nothing is sent and the holder keeps no text.
        OwnerProvider signedOut;
        // These locals and the signed-out owner above are used by the sheet through a pointer and
        // references, so closeSheet at the end has to run before they go out of scope.
        QStringList errors;
        int saved = 0;
        auto *sheet = new ClassFormSheet(
            &signedOut, std::nullopt, [&saved] { ++saved; }, [&errors](const QString &text) { errors << text; });
        QPointer<ClassFormSheet> guard(sheet);
        BottomSheet::open(screen, sheet, u"/test/class"_s);
        // The form fills itself even with nobody signed in: the check runs locally and, as the
        // count at the end shows, asks the server for nothing.
        QTRY_COMPARE(sheet->licensedStaffField()->text(), u"3"_s);
        sheet->nameField()->setText(u"חדשה"_s);
        QSignalSpy ended(sheet, &ClassFormSheet::saveEnded);
        sheet->saveButton()->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(saved, 0);
        // The holder has no error text to pass on, so the sheet falls back to its general message.
        // Without it the save would seem to do nothing.
        QCOMPARE(errors, QStringList{u"שגיאה בשמירה"_s});
        QVERIFY(guard);
        // Counts every request since init(), so it covers opening the sheet as well as the save.
        QCOMPARE(server->count(), 0);
        closeSheet(sheet);
    }

    void editingAppliesTheServersDetail()
    {
        const DaycareClass shownClass = owner->classes().first();
        QCOMPARE(shownClass.id, qint64(7));
        // Queued before the sheet opens, because opening it sends the request for the detail. The
        // 400 ms leave time to type into the form before the answer arrives.
        server->enqueue(CannedReply::json(200, listsReply()).delayed(400));
        ClassFormSheet *sheet = openSheet(shownClass);
        QVERIFY(sheet);
        // The spy can be attached after the sheet has opened only because the reply is delayed.
        QSignalSpy read(sheet, &ClassFormSheet::detailRead);
        QCOMPARE(sheet->titleLabel()->text(), u"עריכת כיתה"_s);
        // The card's class at once, its room size with a decimal.
        QCOMPARE(sheet->nameField()->text(), u"פרפרים"_s);
        QCOMPARE(sheet->roomSizeField()->text(), u"12.34"_s);
        QCOMPARE(sheet->ageGroupType(), u"24_plus"_s);
        // These edits are made to be lost: they show that the detail, once it arrives, replaces
        // what was entered in the meantime.
        sheet->nameField()->setText(u"הוקלד לפני התשובה"_s);
        selectData(sheet->ageGroupBox(), u"mixed"_s);
        selectData(sheet->methodBox(), u"weighted"_s);
        QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 10000);
        QCOMPARE(requestsTo("GET", u"/owner/classes/7"_s).size(), 1);
        QCOMPARE(sheet->nameField()->text(), u"פרפרים מהשרת"_s);
        // A whole number gets one decimal, 45 as "45.0", while 12.34 above kept both of its own.
        QCOMPARE(sheet->roomSizeField()->text(), u"45.0"_s);
        QCOMPARE(sheet->notesField()->toPlainText(), u"הערה"_s);
        // The detail names no method, so the "weighted" chosen above goes back to "dominant", in
        // the stored value and in the box alike.
        QCOMPARE(sheet->mixedCalcMethod(), u"dominant"_s);
        QCOMPARE(sheet->methodBox()->currentData().toString(), u"dominant"_s);
        QCOMPARE(sheet->ageGroupBox()->currentData().toString(), u"mixed"_s);
        // And checked again: nine children in three groups.
        QCOMPARE(sheet->capacityField()->text(), u"9"_s);
        // Three children in each of the three groups make 9, so the check has run on the server's
        // counts and not on the list entry's capacity of 10.
        QCOMPARE(sheet->snapshot().totalChildren, std::optional<int>(9));
        QVERIFY(sheet->panelLines().contains(u"הכיתה המעורבת עומדת בדרישות התקנות ✓"_s));
        QTest::qWait(100);
        saveShot(nav.get(), u"classes_form_edit"_s);

        // Saved: the sheet closes, the list is read again and the snack says so.
        sheet->saveButton()->click();
        // This sheet was opened through the screen, whose callbacks show the snack and close the
        // sheet, unlike the sheets built by hand above.
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks, QStringList{u"הכיתה עודכנה"_s}, 10000);
        QCOMPARE(requestsTo("PUT", u"/owner/classes/7"_s).size(), 1);
        QCOMPARE(requestsTo("PUT", u"/owner/classes/7"_s).first().json[u"name"], QJsonValue(u"פרפרים מהשרת"_s));
        QTRY_VERIFY(!shown<ClassFormSheet>(nav.get()));
    }

    void deletion()
    {
        // A copy, because a deletion makes the holder read its list again and a reference into the
        // old one would not survive.
        const DaycareClass target = owner->classes().at(1);
        // "ביטול" sends nothing.
        QSignalSpy ended(screen.data(), &ClassesScreen::deleteEnded);
        screen->deleteClass(target);
        QTRY_VERIFY(shown<ConfirmDialog>(nav.get()));
        auto *dialog = shown<ConfirmDialog>(nav.get());
        QCOMPARE(dialog->confirmButton()->text(), u"מחק"_s);
        saveShot(nav.get(), u"classes_delete_dialog"_s);
        dialog->cancelButton()->click();
        // Cancelling ends the deletion with the same signal, so waiting for it proves that the
        // flow is over before the absence of a request is checked.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(requestsTo("DELETE", u"/owner/classes/8"_s).size(), 0);

        screen->deleteClass(target);
        QTRY_VERIFY(shown<ConfirmDialog>(nav.get()));
        // The scripted list still holds class 8 after this, so the same target can be used again
        // for the refused deletion.
        shown<ConfirmDialog>(nav.get())->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        QCOMPARE(requestsTo("DELETE", u"/owner/classes/8"_s).size(), 1);
        QCOMPARE(bridge->snacks, QStringList{u"הכיתה נמחקה"_s});

        // A refusal: the holder's text on dark red.
        bridge->clear();
        // The reload after the successful deletion has to finish first, or it would take the
        // queued 404 instead of the DELETE.
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
        server->enqueue(CannedReply::json(404, jsonObject(R"({"code": "not_found", "message": "הפריט לא נמצא."})")));
        screen->deleteClass(target);
        QTRY_VERIFY(shown<ConfirmDialog>(nav.get()));
        shown<ConfirmDialog>(nav.get())->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 10000);
        QVERIFY(owner->error());
        // The snacks were cleared above, so a list of one also shows that no success message came
        // along with the refusal.
        QCOMPARE(bridge->snacks, QStringList{*owner->error()});
        QCOMPARE(bridge->kinds, QList<SnackKind>{SnackKind::destructive});
    }
};

NUVELA_TEST_MAIN(TstClassesScreen)
#include "tst_classes_screen.moc"
