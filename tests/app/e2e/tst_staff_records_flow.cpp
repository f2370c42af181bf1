// The staff records end to end: the role router against the local backend.
// The demo owner opens "צוות", a staff member's card, uploads a document,
// opens the work-log month and corrects a day, then the certificates from
// the dashboard; the owner of daycare 2 opens "📝 עריכה מרוכזת" from the
// built-in drawer and saves a change in the staff grid.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/staff/certificates_screen.h"
#include "screens/owner/staff/employee_detail_screen.h"
#include "screens/owner/staff/employee_documents_screen.h"
#include "screens/owner/work_hours/bulk_records_screen.h"
#include "screens/owner/work_hours/employee_attendance_screen.h"
#include "widgets/base/expansion_card.h"
#include "widgets/frame/navigator.h"

#include "support/fake_image_picker.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Takes an owner through the staff records and then a second owner through the bulk grid, all
// against one running backend. The home pointer is shared by the tests: initTestCase sets it, and
// the last test sets it again after signing in as someone else. Saved changes are confirmed by a
// snack, and the corrected day and the grid's change are also read back from the backend. The
// certificates test starts by popping to the first page, so it doesn't depend on where the one
// before it stopped.
class TstStaffRecordsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;
    QTemporaryDir dir;

    // Waits a moment so that page changes and repaints are finished, then saves the window under
    // this flow's prefix.
    void shoot(const QString &name)
    {
        QTest::qWait(150);
        saveShot(window->root.get(), u"staff_records_flow_"_s + name);
    }
    // Null while another type of page is on top. The tests poll it first and then keep the pointer
    // for the steps that follow.
    template <typename T>
    T *current() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Read anew on each call, because the last test changes the user; a token kept from the start
    // would belong to the first owner.
    QString token() const { return scope->auth()->token().value_or(QString()); }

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
        // The first test looks a staff member up in the provider's list, which has to be loaded by
        // then.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->employees().isEmpty(), 15000);
    }
    void cleanupTestCase() { stopAll(); }

    void cardDocumentsAndWorkLog()
    {
        auto *strip = home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s);
        QVERIFY(strip);
        QCOMPARE(strip->text(), u"צוות"_s);
        strip->click();
        auto *tab = home->findChild<OwnerEmployeesTab *>();
        // The tab exists as soon as the home screen does, so it is looked up once; its cards come
        // with the data and are polled.
        QTRY_VERIFY(tab && !tab->cards().isEmpty());
        // מיכל לוי's own staff record, clocked in today.
        Employee michal;
        for (const Employee &employee : scope->owner()->employees())
            if (employee.id == 4)
                michal = employee;
        // If id 4 weren't in the list, michal would still be a default Employee, and this
        // comparison would stop the test.
        QCOMPARE(michal.firstName, u"מיכל"_s);
        tab->handleEmployeeAction(u"view"_s, michal);
        QTRY_VERIFY(current<EmployeeDetailScreen>());
        auto *card = current<EmployeeDetailScreen>();
        // The page opens before its record arrives, so the optional is empty at first.
        QTRY_VERIFY_WITH_TIMEOUT(card->employee().has_value(), 15000);
        QCOMPARE(card->employee()->fullName(), u"מיכל לוי"_s);
        QTRY_VERIFY(card->findChild<ExpansionCard *>(u"EmployeeSection"_s));
        card->findChild<ExpansionCard *>(u"EmployeeSection"_s)->setExpanded(true);
        shoot(u"1_card"_s);

        // Documents: none yet; a picture is uploaded with the default type.
        card->handleMenuAction(u"documents"_s);
        QTRY_VERIFY(current<EmployeeDocumentsScreen>());
        auto *documents = current<EmployeeDocumentsScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!documents->isLoading(), 15000);
        // The later check is relative to this count, so the test doesn't rely on how many
        // documents the seed holds.
        const qsizetype before = documents->documents().size();
        // Stands in for the system's picker and hands out the answer set below. It isn't passed to
        // the sheet, so it must stay in scope until the file button has been used.
        FakeImagePicker picker;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0xA8, 0xC5, 0xD8));
        const QString file = dir.filePath(u"first_aid.png"_s);
        QVERIFY(image.save(file));
        picker.answer = PickedImage{file, false};
        documents->addButton()->click();
        DocumentUploadSheet *sheet = nullptr;
        // The sheet opens inside the navigator as an overlay and not as the current page, so it is
        // searched for among its children.
        QTRY_VERIFY((sheet = navigator->findChild<DocumentUploadSheet *>()) != nullptr);
        sheet->fileButton()->click();
        // The upload button becomes usable once a file has been chosen, which happens
        // asynchronously.
        QTRY_VERIFY(sheet->uploadButton()->isEnabled());
        shoot(u"3_upload_sheet"_s);
        sheet->uploadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הקובץ הועלה"_s), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(documents->documents().size(), before + 1, 15000);
        // The new document is last in the list. No type was picked in the sheet, so "certificate"
        // is its default.
        QCOMPARE(documents->documents().constLast().value(u"document_type"_s).toString(), u"certificate"_s);
        shoot(u"2_documents"_s);
        navigator->pop();

        // The work-log month: today's day is corrected.
        QTRY_VERIFY(current<EmployeeDetailScreen>());
        // The documents page was popped, so card is on top again and its pointer is still valid.
        card->handleMenuAction(u"attendance"_s);
        QTRY_VERIFY(current<EmployeeAttendanceScreen>());
        auto *month = current<EmployeeAttendanceScreen>();
        // Not busy alone could be true before the load begins; entries must be there as well,
        // since constLast() needs a list that isn't empty.
        QTRY_VERIFY_WITH_TIMEOUT(!month->isBusy() && !month->entries().isEmpty(), 15000);
        shoot(u"4_work_log"_s);
        const QJsonObject day = month->entries().constLast();
        // Old snacks are dropped before the correction is saved, so the text awaited below comes
        // from it.
        bridge->clear();
        // Calls the page's edit action for this entry directly and gets the same sheet to fill in.
        month->editEntry(day);
        WorkDayCorrectionSheet *correction = nullptr;
        QTRY_VERIFY((correction = navigator->findChild<WorkDayCorrectionSheet *>()) != nullptr);
        correction->clockInField()->setText(u"07:15"_s);
        correction->clockOutField()->setText(u"15:45"_s);
        shoot(u"5_correction"_s);
        correction->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"עודכן"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!month->isBusy(), 15000);
        const QString date = day.value(u"work_date"_s).toString();
        // arg() replaces both places marked %1 with the same date, so the range covers exactly one
        // day.
        const QJsonArray entries =
            backend->send("GET", u"/owner/work-log?start_date=%1&end_date=%1&employee_id=4"_s.arg(date), {}, token())
                .json()
                .value(u"entries"_s)
                .toArray();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).toObject().value(u"clock_in"_s).toString(), u"07:15"_s);
        // From 07:15 to 15:45 is 8 hours and 30 minutes, so 8.5. The test never enters the total;
        // it follows from the corrected times.
        QCOMPARE(entries.at(0).toObject().value(u"total_hours"_s).toDouble(), 8.5);
        // Two pages are on the stack, the month and the card below it, hence two pops back to the
        // home screen.
        navigator->pop();
        navigator->pop();
    }

    void certificatesFromTheDashboard()
    {
        // Goes back to the home page whatever the test before left open.
        navigator->popUntilFirst();
        if (auto *first = home->findChild<QToolButton *>(u"OwnerTabButton_dashboard"_s))
            first->click();
        // The dashboard's row of certificates about to expire.
        QWidget *row = nullptr;
        // The lambda is called at once inside the macro, so each poll searches the labels again.
        // The text label itself isn't the row; its parent is, and that is what gets clicked.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QLabel *text : home->findChildren<QLabel *>(u"DashboardPendingText"_s))
                    if (text->text().contains(u"תעודות"_s))
                        row = text->parentWidget();
                return row != nullptr;
            }(),
            15000);
        // The row is a plain QWidget without click(), so it gets a mouse click in its middle.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QTRY_VERIFY(current<CertificatesScreen>());
        auto *certificates = current<CertificatesScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!certificates->isLoading() && !certificates->rows().isEmpty(), 15000);
        QStringList titles;
        for (const CertificatesScreen::Row &r : certificates->rows())
            titles << r.title;
        // The list must hold two first aid certificates under different titles, while the entries
        // "license" and "certs" must stay out of it.
        QVERIFY(titles.contains(u"first_aid_certificate"_s));
        QVERIFY(titles.contains(u"תעודת עזרה ראשונה"_s));
        QVERIFY(!titles.contains(u"license"_s));
        QVERIFY(!titles.contains(u"certs"_s));
        QVERIFY(certificates->expiredCount() >= 1);
        shoot(u"6_certificates"_s);
        navigator->pop();
    }

    void bulkEditingFromTheBuiltInDrawer()
    {
        // The second owner can sign in only from the login view, so the first session has to end
        // here.
        QVERIFY(runTask(scope->auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(signIn(u"0505678901"_s, u"owner"_s).isEmpty());
        // The home screen of the ended session must not be used any more, so the shared pointer is
        // set again.
        home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        // The drawer's items depend on loaded data, so the item is awaited before it is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"📝 עריכה מרוכזת"_s), 15000);
        home->drawer()->itemLabelled(u"📝 עריכה מרוכזת"_s)->click();
        QTRY_VERIFY(current<BulkRecordsScreen>());
        auto *bulk = current<BulkRecordsScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!bulk->isLoading() && !bulk->employeeRows().isEmpty(), 15000);
        QVERIFY(!bulk->childRows().isEmpty());
        shoot(u"7_bulk_children"_s);
        // Tab 1 holds the staff and the first one the children; the same 1 is passed to cell()
        // below to name the grid.
        bulk->setCurrentTab(1);
        const qint64 id = bulk->employeeRows().constFirst().id;
        // Typed with spaces around it: " 615 " must reach the backend as "615".
        bulk->cell(1, id, u"bank_branch"_s)->setText(u" 615 "_s);
        shoot(u"8_bulk_staff"_s);
        bridge->clear();
        bulk->saveButton()->click();
        // One cell was changed, so the summary must say 1 updated and 0 failed. Rows that weren't
        // touched don't count as updates.
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"עובדים: עודכנו 1, נכשלו 0"_s), 15000);
        // The snack alone doesn't show the value, so the record is read back with the second
        // owner's token.
        QCOMPARE(backend->send("GET", u"/owner/employees/%1"_s.arg(id), {}, token())
                     .json()
                     .value(u"employee"_s)
                     .toObject()
                     .value(u"bank_branch"_s)
                     .toString(),
                 u"615"_s);
    }
};

NUVELA_TEST_MAIN(TstStaffRecordsFlow)
#include "tst_staff_records_flow.moc"
