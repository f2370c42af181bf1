// The classes screen's staff, children and generator sheets and its
// registered children tab, against a scripted server: what each row
// shows, what a save sends (and when it sends nothing), the confirmation
// over 100%, a save that gets no reply, and the generator's choices.

#include "providers/owner_provider.h"
#include "screens/owner/classes/assign_children_sheet.h"
#include "screens/owner/classes/class_generator_sheet.h"
#include "screens/owner/classes/class_ui_callout.h"
#include "screens/owner/classes/classes_screen.h"
#include "screens/owner/classes/staff_assignment_sheet.h"
#include "screens/owner/people/registered_children_tab.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// One reply for every request: the staff list, the class with its staff,
// the children, the class list and an analysis.
QJsonObject reply()
{
    // The keys of several endpoints sit side by side, so requests may come in any order and still
    // find their part. Odd entries are planted on purpose: employee 4 has empty names, employee 5
    // has no total, staff member 9 is in the class but not among the employees and carries its
    // numbers as text, and "x" and 7 are not objects at all. The tests below count on each of
    // these, so a changed value here shifts their expected texts.
    return jsonObject(R"({"success": true,
        "employees": [
            {"id": 1, "first_name": "דנה", "last_name": "אברהם", "total_assigned_percent": 80,
             "assigned_classes": [{"class_name": "פרפרים", "percent": 50}, {"class_name": "דקלים", "percent": 30}]},
            {"id": 2, "first_name": "רונית", "last_name": "כהן", "total_assigned_percent": 100},
            {"id": 3, "first_name": "שירה", "last_name": "מזרחי", "total_assigned_percent": 60},
            {"id": 4, "first_name": "", "last_name": "", "total_assigned_percent": 40},
            {"id": 5, "first_name": "גלית", "last_name": "אדלר"}],
        "class": {"id": 7, "name": "פרפרים",
                  "staff": [{"id": 1, "position_percent": 50, "start_time": "07:30:00", "end_time": "12:00"},
                            {"id": "9", "position_percent": "30", "start_time": "8:00", "end_time": "14:30:00"}, "x"]},
        "children": [{"id": 11, "first_name": "נועה", "last_name": "ביטון", "class_id": 7},
                     {"id": 12, "first_name": "איתי", "last_name": "פרץ", "class_id": 7},
                     {"id": 13, "first_name": "", "last_name": "", "class_id": 3}],
        "classes": [{"id": 7, "name": "פרפרים", "capacity": 10, "children_count": 2}],
        "total_children": 20, "assigned_children": 17, "unassigned_children": 3,
        "recommendations": [
            {"suggested_name": "כיתת פעוטות", "age_group": "15_24", "children_count": 2, "child_ids": [1, 2]},
            7,
            {"age_label": "מעל 24 חודשים", "capacity": 12},
            {}]})");
}

// Holds an id and a name but no staff or children, so what a sheet preselects has to come from the
// server's reply.
const DaycareClass kClass = DaycareClass::fromJson(jsonObject(R"({"id": 7, "name": "פרפרים"})"));

} // namespace

// The server, navigator and owner are set up once and shared by the tests, while errors and saved
// record what the sheets' callbacks report. A test that changes shared state, such as the token,
// has to put it back before it ends.
class TstClassStaffingSheets : public QObject, OwnerScreenFixture {
    Q_OBJECT

    QStringList errors;
    // Goes back to 0 before each test. A test that saves several times resets it by hand, because
    // a wait for saved to become 1 would otherwise pass at once on the earlier save.
    int saved = 0;

    QList<RecordedRequest> posts(const QString &path) const { return requestsTo("POST", path); }

    // Works for a sheet type that takes the owner, a class and the two callbacks and has an opened
    // signal; the generator sheet is built differently and is opened by hand. The QPointer lets
    // the caller see when the sheet has been deleted.
    template <typename Sheet>
    QPointer<Sheet> open()
    {
        auto *sheet = new Sheet(
            owner.get(), kClass, [this] { ++saved; }, [this](const QString &text) { errors << text; });
        BottomSheet::open(nav.get(), sheet, u"/sheet"_s);
        // The spy is attached after the sheet is pushed, so this relies on opened arriving later
        // from the event loop. A signal emitted inside BottomSheet::open would be missed and the
        // wait would run out.
        QSignalSpy ready(sheet, &Sheet::opened);
        // QVERIFY leaves its function with a bare return, which a function returning a pointer
        // cannot have, so the lambda takes that return. A timeout is still recorded as a failure,
        // but open() goes on and hands back the sheet.
        [&] { QVERIFY(ready.wait(10000)); }();
        return sheet;
    }

    // Accepts a sheet that is already gone. It waits until the object is really deleted, not just
    // told to finish, so the next sheet opens without the old one beside it.
    template <typename Sheet>
    void close(QPointer<Sheet> sheet)
    {
        if (sheet)
            sheet->finish();
        QTRY_VERIFY(!sheet);
    }

    // The label is used without a null check, so the row has to exist: employee 9, who has no row,
    // cannot be passed here.
    static QString statusText(QWidget *row) { return row->findChild<QLabel *>(u"StaffRowStatus"_s)->text(); }
    static QLineEdit *percent(QWidget *row) { return row->findChild<QLineEdit *>(u"StaffRowPercent"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        // The default answers whatever is not queued. A test that needs another reply enqueues
        // one, which serves a single request before this one applies again.
        server->setDefaultReply(CannedReply::json(200, reply()));
        QVERIFY(showNavigator(QSize(520, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // A load left over from the previous test must end before the records are cleared, or its
        // request would be counted in the next test.
        QTRY_VERIFY_WITH_TIMEOUT(!owner->isLoading(), 10000);
        server->clearRequests();
        bridge->clear();
        errors.clear();
        saved = 0;
    }

    void staffRowsShowHowBusyEachOneIs()
    {
        QPointer<StaffAssignmentSheet> sheet = open<StaffAssignmentSheet>();
        QCOMPARE(sheet->titleLabel()->text(), u"שיוך צוות לכיתה — פרפרים"_s);
        // The class's staff are selected in its order, the missing member too.
        QCOMPARE(sheet->selection(), (QList<qint64>{1, 9}));
        // The id "9" and the percentage "30" arrive as text and are read as numbers.
        QCOMPARE(sheet->storedPercent(9), std::optional<qint64>(30));
        // Member 9 is not in the employee list, so there is no row to draw. The selection and the
        // stored values keep the member, which is what lets the save further down send it
        // unchanged.
        QVERIFY(!sheet->row(9));
        QWidget *dana = sheet->row(1);
        // The 50 is the share in this class, taken from the class's staff. The 80 in
        // total_assigned_percent covers both of her classes and is not what a selected row shows.
        QCOMPARE(statusText(dana), u"(משובץ כאן (50%))"_s);
        QCOMPARE(dana->property("rowBackground").value<QColor>(), QColor(0xFFE3F2FD));
        QCOMPARE(dana->findChild<ElidedLabel *>(u"StaffRowClasses"_s)->text(), u"משויך ל: פרפרים (50%), דקלים (30%)"_s);
        QCOMPARE(percent(dana)->text(), u"50"_s);
        // The server's "07:30:00" is shown without its seconds.
        QCOMPARE(dana->findChild<QPushButton *>(u"StaffRowStart"_s)->text(), u"07:30"_s);
        QCOMPARE(dana->findChild<QPushButton *>(u"StaffRowEnd"_s)->text(), u"12:00"_s);
        // A total of exactly 100 has its own wording and colour, while 60 and 40 are shown as a
        // taken percentage.
        QCOMPARE(statusText(sheet->row(2)), u"(משרה מלאה)"_s);
        QCOMPARE(sheet->row(2)->findChild<QLabel *>(u"StaffRowStatus"_s)->property("statusColor").value<QColor>(),
                 QColor(0xFFDC3545));
        QCOMPARE(statusText(sheet->row(3)), u"(60% תפוס)"_s);
        QCOMPARE(sheet->row(4)->findChild<ElidedLabel *>(u"StaffRowName"_s)->text(), u"עובד #4"_s);
        QCOMPARE(statusText(sheet->row(4)), u"(40% תפוס)"_s);
        // Employee 5 came without a total, so there is nothing to say and the label is hidden
        // instead of showing 0%.
        QVERIFY(sheet->row(5)->findChild<QLabel *>(u"StaffRowStatus"_s)->isHidden());
        // Unselected rows do not take input.
        QVERIFY(!percent(sheet->row(3))->isEnabled());
        QVERIFY(!sheet->row(3)->findChild<QPushButton *>(u"StaffRowStart"_s)->isEnabled());
        // An invalid colour stands for a row without a tint, as opposed to the blue of a selected
        // one.
        QVERIFY(!sheet->row(2)->property("rowBackground").value<QColor>().isValid());
        saveShot(nav.get(), u"class_staffing_staff_sheet"_s);

        // Raised to 70: 30 + 70 is not over 100, so nothing is asked.
        percent(dana)->setText(u"70"_s);
        // Her stored 50 is taken out of the total before the typed 70 is added: 80 - 50 + 70 =
        // 100, which is still allowed. Adding 70 to the plain total would give 150 and bring up
        // the dialog.
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 10000);
        QVERIFY(!shown<ConfirmDialog>(nav.get()));
        const QList<RecordedRequest> sent = posts(u"/owner/classes/7/assign-staff"_s);
        QCOMPARE(sent.size(), 1);
        // The whole array is compared, so order and types count too. Member 9 goes along with the
        // stored values although no row shows them, and the times are brought to one form: "8:00"
        // becomes "08:00" and "14:30:00" becomes "14:30".
        QCOMPARE(sent.first().json[u"assignments"].toArray(),
                 (QJsonArray{QJsonObject{{u"employee_id"_s, 1},
                                         {u"position_percent"_s, 70},
                                         {u"start_time"_s, u"07:30"_s},
                                         {u"end_time"_s, u"12:00"_s}},
                             QJsonObject{{u"employee_id"_s, 9},
                                         {u"position_percent"_s, 30},
                                         {u"start_time"_s, u"08:00"_s},
                                         {u"end_time"_s, u"14:30"_s}}}));
        QVERIFY(errors.isEmpty());
        close(sheet);
    }

    void overOneHundredAsksFirst()
    {
        QPointer<StaffAssignmentSheet> sheet = open<StaffAssignmentSheet>();
        // Employee 3 is ticked before employee 2, against the order of the list, so the selection
        // and the dialog's lines can show that the ticking order is kept.
        sheet->row(3)->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        percent(sheet->row(3))->setText(u"50"_s);
        sheet->row(2)->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        percent(sheet->row(2))->setText(u"20"_s);
        QCOMPARE(sheet->selection(), (QList<qint64>{1, 9, 3, 2}));
        sheet->saveButton()->click();
        QTRY_VERIFY(shown<ConfirmDialog>(nav.get()));
        ConfirmDialog *dialog = shown<ConfirmDialog>(nav.get());
        QStringList texts;
        // All the label texts are gathered first so that a failed check can print what the dialog
        // did say.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(u"סך אחוזי משרה יעלה על 100%"_s), qPrintable(texts.join(u'|')));
        // Neither of the two is in this class yet, so nothing is subtracted: 60 + 50 = 110 and 100
        // + 20 = 120. Dana keeps her 50 and stays at 80, so she is not listed.
        QVERIFY2(texts.contains(u"לעובדים הבאים סך אחוזי המשרה יעלה על 100%:\n\nשירה מזרחי: 60% + 50% = 110%\nרונית "
                                u"כהן: 100% + 20% = 120%\n\nהאם להמשיך בכל זאת?"_s),
                 qPrintable(texts.join(u'|')));
        QCOMPARE(dialog->cancelButton()->text(), u"ביטול"_s);
        QCOMPARE(dialog->confirmButton()->text(), u"המשך"_s);
        saveShot(nav.get(), u"class_staffing_overflow_dialog"_s);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!shown<ConfirmDialog>(nav.get()));
        // Cancelling must leave the sheet open with its entries, because the second save below
        // repeats the same question without typing anything again.
        QVERIFY(posts(u"/owner/classes/7/assign-staff"_s).isEmpty());
        QVERIFY(sheet);

        sheet->saveButton()->click();
        QTRY_VERIFY(shown<ConfirmDialog>(nav.get()));
        shown<ConfirmDialog>(nav.get())->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 10000);
        const QJsonArray sent = posts(u"/owner/classes/7/assign-staff"_s).first().json[u"assignments"].toArray();
        QCOMPARE(sent.size(), 4);
        // Indexes 2 and 3 follow the selection 1, 9, 3, 2, so they are the two rows ticked here,
        // in that order.
        QCOMPARE(sent.at(2)[u"employee_id"].toInt(), 3);
        QCOMPARE(sent.at(3)[u"position_percent"].toInt(), 20);
        close(sheet);
    }

    // The first four rows hold text typed as the percentage. "start" and "same" are not typed;
    // they tell the test which times to pick.
    void validationStopsAtTheFirstBadRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"יש להזין אחוז משרה (1-100) עבור שירה מזרחי"_s;
        QTest::newRow("0") << u"0"_s << u"יש להזין אחוז משרה (1-100) עבור שירה מזרחי"_s;
        QTest::newRow("101") << u"101"_s << u"יש להזין אחוז משרה (1-100) עבור שירה מזרחי"_s;
        QTest::newRow("text") << u"abc"_s << u"יש להזין אחוז משרה (1-100) עבור שירה מזרחי"_s;
        QTest::newRow("a start alone") << u"start"_s << u"יש להזין שעת התחלה וסיום (או להשאיר ריק) עבור שירה מזרחי"_s;
        QTest::newRow("08:00 to 08:00") << u"same"_s << u"שעת הסיום חייבת להיות אחרי שעת ההתחלה עבור שירה מזרחי"_s;
    }
    void validationStopsAtTheFirstBadRow()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QPointer<StaffAssignmentSheet> sheet = open<StaffAssignmentSheet>();
        // The class's own row comes first and is sound; the rows after שירה
        // (an empty percentage) are never reached.
        sheet->setSelected(9, false);
        QWidget *row = sheet->row(3);
        row->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        sheet->row(4)->findChild<QCheckBox *>(u"StaffRowCheck"_s)->click();
        // For the time cases the percentage is a valid 40, so the check gets past it and reaches
        // the times.
        const bool times = text == u"start" || text == u"same";
        percent(row)->setText(times ? u"40"_s : text);
        if (times) {
            row->findChild<QPushButton *>(u"StaffRowStart"_s)->click();
            QTRY_VERIFY(shown<TimePickerDialog>(nav.get()));
            TimePickerDialog *picker = shown<TimePickerDialog>(nav.get());
            // With no time stored the picker starts at 07:00. Only the hour is changed below, so
            // the minutes stay 0 and the result is 08:00.
            QCOMPARE(picker->time(), QTime(7, 0));
            picker->hourBox()->setValue(8);
            picker->okButton()->click();
            QTRY_COMPARE(sheet->startTime(3), std::optional<QTime>(QTime(8, 0)));
            // The button that clears the times appears once one of them is set, even while the end
            // is still empty.
            QVERIFY(row->findChild<QToolButton *>(u"StaffRowClearTimes"_s)->isVisibleTo(sheet));
            if (text == u"same") {
                row->findChild<QPushButton *>(u"StaffRowEnd"_s)->click();
                QTRY_VERIFY(shown<TimePickerDialog>(nav.get()));
                shown<TimePickerDialog>(nav.get())->hourBox()->setValue(8);
                shown<TimePickerDialog>(nav.get())->okButton()->click();
                // Start and end are now both 08:00. The end has to be later than the start, so
                // equal times are refused as well.
                QTRY_COMPARE(sheet->endTime(3), std::optional<QTime>(QTime(8, 0)));
            }
        }
        sheet->saveButton()->click();
        // Comparing the whole list proves that a single message came: the ticked row 4, whose
        // percentage is empty, adds none of its own.
        QTRY_COMPARE(errors, QStringList{message});
        QVERIFY(posts(u"/owner/classes/7/assign-staff"_s).isEmpty());
        QVERIFY(sheet);
        // Cleared times are sent without time keys.
        if (times) {
            row->findChild<QToolButton *>(u"StaffRowClearTimes"_s)->click();
            QCOMPARE(sheet->startTime(3), std::nullopt);
            QCOMPARE(row->findChild<QPushButton *>(u"StaffRowStart"_s)->text(), u"--:--"_s);
        }
        close(sheet);
    }

    void aSaveWithoutAReplyIsAFailure()
    {
        QPointer<StaffAssignmentSheet> sheet = open<StaffAssignmentSheet>();
        // An error text left in the owner would be passed on in place of the general message, so
        // it is removed first.
        owner->_setError(std::nullopt);
        // Queued after the sheet has opened, so that the save takes this reply and not one of the
        // sheet's own reads. The delay of 1.5 seconds leaves time to change the token while the
        // request is under way.
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}).delayed(1500));
        sheet->saveButton()->click();
        // The request has to reach the server before the token changes, or the save would simply
        // run under the new session.
        QTRY_COMPARE_WITH_TIMEOUT(posts(u"/owner/classes/7/assign-staff"_s).size(), 1, 10000);
        // The session changes while the request runs: its failure is dropped
        // and the holder keeps no text.
        owner->setToken(u"tok2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(errors, QStringList{u"שגיאה בשמירה"_s}, 10000);
        QCOMPARE(saved, 0);
        QVERIFY(sheet);
        // The saving state has to end on this path too, so that the user can try again.
        QVERIFY(!sheet->isSaving());
        close(sheet);
        // The owner is shared, so the first token is put back for the tests that follow.
        owner->setToken(u"tok"_s);
    }

    void childrenGoInTheOrderTheyWereTicked()
    {
        QPointer<AssignChildrenSheet> sheet = open<AssignChildrenSheet>();
        // Child 13 belongs to class 3 and therefore starts unticked.
        QCOMPARE(sheet->selection(), (QList<qint64>{11, 12}));
        QCOMPARE(sheet->childBox(13)->text(), u"ילד #13"_s);
        QVERIFY(sheet->childBox(11)->isChecked());
        saveShot(nav.get(), u"class_staffing_children_sheet"_s);
        // The two clicks untick and tick child 11 again, which moves it behind 12: 11, 12 becomes
        // 12 and then 12, 11. Ticking 13 adds it at the end.
        sheet->childBox(11)->click();
        sheet->childBox(11)->click();
        sheet->childBox(13)->click();
        QCOMPARE(sheet->selection(), (QList<qint64>{12, 11, 13}));
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 10000);
        QCOMPARE(posts(u"/owner/classes/7/assign-children"_s).first().json.toObject(),
                 (QJsonObject{{u"child_ids"_s, QJsonArray{12, 11, 13}}}));
        close(sheet);

        // Nothing ticked empties the class.
        server->clearRequests();
        saved = 0;
        sheet = open<AssignChildrenSheet>();
        sheet->childBox(11)->click();
        sheet->childBox(12)->click();
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 10000);
        // The raw bytes show that the key is sent with an empty list; a body without child_ids
        // would not tell the server to empty the class.
        QCOMPARE(posts(u"/owner/classes/7/assign-children"_s).first().body, QByteArray(R"({"child_ids":[]})"));
        close(sheet);

        // A failed save with no text from the holder keeps the sheet open.
        server->clearRequests();
        saved = 0;
        sheet = open<AssignChildrenSheet>();
        owner->_setError(std::nullopt);
        server->enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}).delayed(1500));
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(posts(u"/owner/classes/7/assign-children"_s).size(), 1, 10000);
        // Changing the session in mid-request drops the failure without a text, as in the staff
        // sheet, so the sheet has to supply its own message.
        owner->setToken(u"tok2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(errors, QStringList{u"שגיאה בשמירה"_s}, 10000);
        QCOMPARE(saved, 0);
        QVERIFY(sheet);
        close(sheet);
        owner->setToken(u"tok"_s);
    }

    // Text that does not read as a number falls back to 45. The decimal comma counts as unreadable
    // here, so "52,5" gives 45 and not 52.5, while blanks around a number are ignored.
    void generatorFigures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("area");
        QTest::newRow("letters") << u"abc"_s << 45.0;
        QTest::newRow("empty") << QString() << 45.0;
        QTest::newRow("decimal comma") << u"52,5"_s << 45.0;
        QTest::newRow("blanks around") << u" 52.5 "_s << 52.5;
    }
    void generatorFigures()
    {
        QFETCH(QString, text);
        QFETCH(double, area);
        QCOMPARE(class_generator::roomArea(text), area);
    }

    void theGeneratorSendsTheTickedProposalsAsTheyCame()
    {
        // A count that is missing shows as a dash and a count of 0 shows as 0, so "unknown" and
        // "none" stay apart.
        QCOMPARE(class_generator::summaryLine(jsonObject(R"({"assigned_children": 2, "unassigned_children": 0})")),
                 u"סה״כ ילדים: — · משויכים: 2 · לא משויכים: 0 · כיתות קיימות: —"_s);
        auto *sheet = new ClassGeneratorSheet(owner.get(), {}, [this] { ++saved; });
        QPointer<ClassGeneratorSheet> guard(sheet);
        BottomSheet::open(nav.get(), sheet, u"/generator"_s);
        QTRY_VERIFY(sheet->isVisible());
        // The button does not exist before an analysis has brought proposals, so callers have to
        // expect null here.
        QVERIFY(!sheet->generateButton());

        // No proposals and nobody waiting.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"unassigned_children": 0, "recommendations": []})")));
        sheet->areaField()->setText(u"abc"_s);
        QSignalSpy analysed(sheet, &ClassGeneratorSheet::analyzeEnded);
        sheet->analyzeButton()->click();
        QVERIFY(analysed.wait(10000));
        QCOMPARE(sheet->noResultsLine()->text(), u"אין ילדים לא משויכים — אין המלצות ליצירה."_s);
        // Comparing bytes also fixes the order of the keys. The "abc" typed as the area goes out
        // as the fallback 45.
        QCOMPARE(
            posts(u"/owner/classes/generator/analyze"_s).first().body,
            QByteArray(R"({"daycare_type":"standard","allow_mixed":false,"room_size":45,"calc_method":"weighted"})"));

        server->clearRequests();
        sheet->areaField()->setText(u" 52.5 "_s);
        sheet->mixedSwitch()->setChecked(true);
        sheet->averageSegment()->click();
        sheet->analyzeButton()->click();
        QVERIFY(analysed.wait(10000));
        QCOMPARE(
            posts(u"/owner/classes/generator/analyze"_s).first().body,
            QByteArray(R"({"daycare_type":"standard","allow_mixed":true,"room_size":52.5,"calc_method":"average"})"));
        // The last figure stays a dash although the reply holds a list of classes: the line does
        // not count that list.
        QCOMPARE(sheet->summary()->text(), u"סה״כ ילדים: 20 · משויכים: 17 · לא משויכים: 3 · כיתות קיימות: —"_s);
        // The non-object is skipped; every kept one is ticked.
        QCOMPARE(sheet->recommendations().size(), 3);
        // The numbers are positions in the kept list, not in the reply. With the 7 skipped, the
        // reply's third entry has index 1 and the empty object index 2.
        QCOMPARE(sheet->selection(), (QList<int>{0, 1, 2}));
        QStringList titles;
        for (QLabel *label : sheet->findChildren<QLabel *>(u"ClassRecommendationTitle"_s))
            if (!label->isHidden())
                titles << label->text();
        // The title is the suggested name, else the age label, else a general word, so even an
        // empty object gets a readable row.
        QCOMPARE(titles, (QStringList{u"כיתת פעוטות"_s, u"מעל 24 חודשים"_s, u"המלצה"_s}));
        QCOMPARE(class_generator::recommendationSubtitle(sheet->recommendations().at(0)), u"15_24 · ילדים: 2"_s);
        // With no children_count the capacity of 12 takes its place, and with neither the subtitle
        // is empty.
        QCOMPARE(class_generator::recommendationSubtitle(sheet->recommendations().at(1)), u"ילדים: 12"_s);
        QCOMPARE(class_generator::recommendationSubtitle(sheet->recommendations().at(2)), QString());
        saveShot(nav.get(), u"class_staffing_generator_sheet"_s);

        // Each starts ticked, so one click on each leaves nothing selected and the button has to
        // be disabled.
        for (int i : {0, 1, 2})
            sheet->recommendationBox(i)->click();
        QVERIFY(sheet->generateButton()->isDisabledFlag());
        sheet->recommendationBox(1)->click();
        sheet->recommendationBox(0)->click();
        QVERIFY(!sheet->generateButton()->isDisabledFlag());
        sheet->daycareTypeBox()->setCurrentIndex(sheet->daycareTypeBox()->findData(u"extended"_s));
        sheet->generateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved, 1, 10000);
        const QJsonObject body = posts(u"/owner/classes/generator/generate"_s).first().json.toObject();
        QCOMPARE(body.value(u"daycare_type"_s).toString(), u"extended"_s);
        // The proposals go back unchanged and in the order of ticking, 1 before 0, although the
        // list shows them the other way round.
        QCOMPARE(body.value(u"recommendations"_s).toArray(),
                 (QJsonArray{sheet->recommendations().at(1), sheet->recommendations().at(0)}));
        sheet->finish();
        QTRY_VERIFY(!guard);
    }

    void registeredTabTexts()
    {
        QCOMPARE(registered_ui::formatAgeMonths(11), u"11 חודשים"_s);
        QCOMPARE(registered_ui::formatAgeMonths(24), u"2 שנים"_s);
        // 30 months are 2 × 12 + 6. At exactly 24 the months part is left out, and below a year
        // only months are shown.
        QCOMPARE(registered_ui::formatAgeMonths(30), u"2 שנים ו-6 חודשים"_s);
        QCOMPARE(registered_ui::formatAgeMonths(0), u"0 חודשים"_s);
        QCOMPARE(registered_ui::formatAgeMonths(std::nullopt), u"—"_s);
        // Null answers are left out, yes and no are written as words and other text is kept as it
        // is. If nothing remains, the summary says that there is no data.
        QCOMPARE(registered_ui::checklistSummary(jsonObject(R"({"a": true, "b": false, "c": null, "d": "x"})")),
                 u"a: כן · b: לא · d: x"_s);
        QCOMPARE(registered_ui::checklistSummary(jsonObject(R"({"a": null, "b": null})")), u"אין נתוני שאלון"_s);
        QCOMPARE(registered_ui::checklistSummary({}), u"אין נתוני שאלון"_s);

        const QList<DaycareClass> classes{DaycareClass::fromJson(jsonObject(R"({"id": 1, "name": "א"})")),
                                          DaycareClass::fromJson(jsonObject(R"({"id": 2, "name": ""})")),
                                          DaycareClass::fromJson(jsonObject(R"({"id": 3, "name": "ג"})"))};
        QList<RegisteredPipelineChild> pipeline;
        // The children come in an order unlike the expected sections: 15 is last but belongs to
        // the first class, and 11 has no class but comes second.
        for (const char *json :
             {R"({"id": 10, "class_id": 9, "class_name": "נמחקה"})", R"({"id": 11})", R"({"id": 12, "class_id": 2})",
              R"({"id": 13, "class_id": 8})", R"({"id": 14, "class_id": 9})", R"({"id": 15, "class_id": 1})"})
            pipeline << RegisteredPipelineChild::fromJson(jsonObject(json));
        QStringList titles;
        QList<QList<qint64>> ids;
        for (const registered_ui::Section &section : registered_ui::sections(classes, pipeline)) {
            titles << section.title;
            QList<qint64> members;
            for (const RegisteredPipelineChild &child : section.children)
                members << child.id;
            ids << members;
        }
        // Known classes come first in their own order, then unknown class ids, then the children
        // without a class. Class 3 has no children and gets no section. Child 14 carries no class
        // name but shares id 9 with child 10 and joins its section; id 8 has no name anywhere and
        // is shown by its number.
        QCOMPARE(titles, (QStringList{u"א"_s, u"ללא שם"_s, u"נמחקה"_s, u"כיתה #8"_s, u"ללא כיתה"_s}));
        QCOMPARE(ids, (QList<QList<qint64>>{{15}, {12}, {10, 14}, {13}, {11}}));
    }
};

NUVELA_TEST_MAIN(TstClassStaffingSheets)
#include "tst_class_staffing_sheets.moc"
