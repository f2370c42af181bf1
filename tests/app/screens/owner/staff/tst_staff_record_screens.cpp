// The staff record screens against a scripted server: the card's rows and
// deactivation, the documents' expiry mark and upload, the work-log month's
// range, summary and corrections, the certificates' batches and states, and
// the bulk grids' update bodies, counts and exports.

#include "providers/owner_provider.h"
#include "screens/owner/staff/certificates_screen.h"
#include "screens/owner/staff/employee_detail_screen.h"
#include "screens/owner/staff/employee_documents_screen.h"
#include "screens/owner/work_hours/bulk_records_screen.h"
#include "screens/owner/work_hours/employee_attendance_screen.h"
#include "services/api/api_core.h"
#include "services/staff/staff_records_rules.h"
#include "theme/theme.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/fake_clock.h"
#include "support/fake_image_picker.h"
#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;
namespace sr = nuvela::staff_records;

namespace {

// Gives the text of each label with this object name, in findChildren order, which the index
// checks below lean on. Labels hidden under the window, or inside a hidden parent, are left out,
// so an exact list also proves that nothing else is showing.
QStringList shownTextsAfterEvents(QWidget *root, const QString &name)
{
    // Rows added to a shown page show on the next pass of the event loop.
    QCoreApplication::processEvents();
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root->window()))
            out << label->text();
    return out;
}

// Finds a card row by its "rowLabel" property, since the value labels share one object name. A
// missing row gives a null string, which compares equal to an empty one, so a check against
// QString() means "no value shown", not "the row exists". Visibility is not looked at.
QString rowValue(QWidget *root, const QString &label)
{
    for (QLabel *value : root->findChildren<QLabel *>(u"EmployeeRowValue"_s))
        if (value->property("rowLabel").toString() == label)
            return value->text();
    return {};
}

} // namespace

// The slots run in the order they are declared, on one server, owner provider and navigator that
// live for the whole run. What a test leaves in the provider, such as the cached staff, is there
// for the next one unless it is cleared. QObject has to stay the first base, as moc requires.
class TstStaffRecordScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    template <typename Screen>
    Screen *open(Screen *screen)
    {
        // The wait counts only signals that come while it runs. The load therefore has to end from
        // the event loop after push has returned; one that ended inside push would run into the
        // timeout and give nullptr. Callers check the pointer before they use it.
        QSignalSpy loaded(screen, &Screen::loadEnded);
        nav->push(screen, {screen->objectName()});
        if (!loaded.wait(10000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // navigator to push onto.
        QVERIFY(showNavigator(QSize(480, 900)));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        server->clearRequests();
        // Answers the requests for which a test has queued nothing. Tests rely on it for plain
        // successes, and one that replaces it gets it back here before the next test.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true})")));
        bridge->clear();
        // The provider outlives the test, so an error left by one would otherwise still stand when
        // the next one starts.
        owner->_setError(std::nullopt);
    }
    // Runs after a failed test too, so pages left open by an early return do not reach the next
    // test's findChild calls.
    void cleanup() { closePages(); }

    // ---- what the screens work out ----

    void cardAddressAndMoney()
    {
        // Street and house number form the first part, trimmed, and the floor follows the bullet:
        // " הרצל " with 5 and 2 gives "הרצל 5 • קומה 2".
        Employee e;
        e.addressStreet = u" הרצל "_s;
        e.addressHouseNumber = u"5"_s;
        e.addressFloor = u"2"_s;
        QCOMPARE(sr::composedAddress(e), std::optional<QString>(u"הרצל 5 • קומה 2"_s));
        // The same record goes on with an empty street: the free-text address takes its place, the
        // house number 5 that is still set is dropped, and the entrance comes before the floor.
        e.addressStreet = u""_s;
        e.address = u"רחוב חופשי"_s;
        e.addressEntrance = u"ב"_s;
        QCOMPARE(sr::composedAddress(e), std::optional<QString>(u"רחוב חופשי • כניסה ב, קומה 2"_s));
        // A record without an address gives nullopt, not an empty string.
        QCOMPARE(sr::composedAddress(Employee{}), std::nullopt);
        // Whole money has no decimals and the other form has two; zero counts as no amount, which
        // is why the card below shows no monthly pass cost.
        QCOMPARE(sr::wholeMoneyOrNull(8500.0), std::optional<QString>(u"₪8500"_s));
        QCOMPARE(sr::wholeMoneyOrNull(0.0), std::nullopt);
        QCOMPARE(sr::moneyOrNull(12.5), std::optional<QString>(u"₪12.50"_s));
        QCOMPARE(sr::realText(42), u"42.0"_s);
    }

    // The rows stand on both sides of each limit, counted from 2026-12-15 09:00: 2027-01-14 is 30
    // days on and still marked, 2027-01-15 09:00 is 31 full days on and is not. A past date is not
    // "soon" either, and text that is no date, or null, gives false instead of an error.
    void documentExpiryMark_data()
    {
        QTest::addColumn<QJsonValue>("expiry");
        QTest::addColumn<bool>("soon");
        QTest::newRow("tomorrow") << QJsonValue(u"2026-12-16"_s) << true;
        QTest::newRow("later today") << QJsonValue(u"2026-12-15 18:00:00"_s) << true;
        QTest::newRow("30 days") << QJsonValue(u"2027-01-14"_s) << true;
        QTest::newRow("31 days") << QJsonValue(u"2027-01-15 09:00:00"_s) << false;
        QTest::newRow("yesterday") << QJsonValue(u"2026-12-14"_s) << false;
        QTest::newRow("not a date") << QJsonValue(u"בקרוב"_s) << false;
        QTest::newRow("none") << QJsonValue() << false;
    }
    void documentExpiryMark()
    {
        QFETCH(QJsonValue, expiry);
        QFETCH(bool, soon);
        // The present moment is passed in, so this check needs no fake clock.
        QCOMPARE(sr::expiringSoon(expiry, QDateTime(QDate(2026, 12, 15), QTime(9, 0))), soon);
    }

    void certificateSelectionAndStates()
    {
        // Case does not matter, and "certificate" counts inside a longer type, but the short
        // "cert" only as the whole value: "certs" below is refused.
        for (const QString &type : {u"Certificate"_s, u"first_aid_certificate"_s, u"תעודת עזרה ראשונה"_s, u"cert"_s})
            QVERIFY2(sr::isCertificateDoc({{u"document_type"_s, type}}), qPrintable(type));
        for (const QString &type : {u"certs"_s, u"license"_s, u""_s})
            QVERIFY2(!sr::isCertificateDoc({{u"document_type"_s, type}}), qPrintable(type));
        // The time is 15:00 while at() gives midnight, as a null time with a valid date does. The
        // 10 January case is therefore already past by the clock, yet it must be expiringSoon:
        // days are compared, not times.
        const QDateTime now(QDate(2026, 1, 10), QTime(15, 0));
        const auto at = [](int month, int day) {
            return std::optional<QDateTime>(QDateTime(QDate(2026, month, day), {}));
        };
        QCOMPARE(sr::certStatusFor(at(1, 9), now), sr::CertStatus::expired);
        QCOMPARE(sr::certStatusFor(at(1, 10), now), sr::CertStatus::expiringSoon);
        // 9 February is 30 days after 10 January and is the last day that counts as soon; 10
        // February, 31 days on, is valid.
        QCOMPARE(sr::certStatusFor(at(2, 9), now), sr::CertStatus::expiringSoon);
        QCOMPARE(sr::certStatusFor(at(2, 10), now), sr::CertStatus::valid);
        // A certificate without an expiry date counts as valid.
        QCOMPARE(sr::certStatusFor(std::nullopt, now), sr::CertStatus::valid);
    }

    void bulkBodies()
    {
        const QMap<QString, QString> stored{
            {u"email"_s, u"a@b.c"_s}, {u"city"_s, u"חיפה"_s}, {u"monthly_payment"_s, u"1200"_s}};
        const QStringList keys{u"email"_s, u"city"_s, u"monthly_payment"_s};
        // Puts the three edited texts against the stored row; the result is the update body, and
        // an empty object means there is nothing to send.
        const auto diff = [&](const QString &email, const QString &city, const QString &payment) {
            return sr::bulkDiff(keys, stored,
                                {{u"email"_s, email}, {u"city"_s, city}, {u"monthly_payment"_s, payment}});
        };
        // Edits are trimmed before they are compared, so added spaces alone are no change.
        QCOMPARE(diff(u" a@b.c "_s, u"חיפה"_s, u"1200"_s), QJsonObject{});
        // A cleared text field is sent as an empty string, which is how a value is erased, and a
        // changed one goes out trimmed.
        QCOMPARE(diff(u""_s, u" עכו "_s, u"1200"_s), (QJsonObject{{u"email"_s, u""_s}, {u"city"_s, u"עכו"_s}}));
        // The payment takes a comma as the decimal mark and goes out as a JSON number, not as
        // text.
        QCOMPARE(diff(u"a@b.c"_s, u"חיפה"_s, u"1250,5"_s), (QJsonObject{{u"monthly_payment"_s, 1250.5}}));
        // A payment that does not read as one number is left out of the body. "1,250.5" has both
        // marks and fails, as does a word. An emptied payment is left out too, unlike the emptied
        // email above.
        QCOMPARE(diff(u"a@b.c"_s, u"חיפה"_s, u"1,250.5"_s), QJsonObject{});
        QCOMPARE(diff(u"a@b.c"_s, u"חיפה"_s, u"אלף"_s), QJsonObject{});
        QCOMPARE(diff(u"a@b.c"_s, u"חיפה"_s, u""_s), QJsonObject{});
        // Two ways to write a number: a loaded payment drops the empty fraction (1200), while
        // realText keeps it (1300.0). The bulk grid test below meets both, before and after a
        // save.
        QCOMPARE(sr::bulkChildText(QJsonValue(1200.0)), u"1200"_s);
        QCOMPARE(sr::bulkChildText(QJsonValue(1250.5)), u"1250.5"_s);
        QCOMPARE(sr::realText(1300), u"1300.0"_s);
    }

    // ---- the card ----

    void cardShowsTheRecordAndDeactivates()
    {
        // The cached list knows the staff member's photo.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "employees": [
            {"id": 7, "first_name": "נטע", "last_name": "שחר", "profile_photo_url": "/files/7.png"}]})")));
        QCoro::waitFor(owner->loadEmployees());
        QCOMPARE(owner->employees().size(), 1);
        // Queued before the card is opened, because the card asks for its record as it loads. The
        // photo is empty here on purpose, so the avatar can only come from the cached list.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "employee": {
            "id": 7, "first_name": "נטע", "last_name": "שחר", "role": "assistant", "employment_status": "active",
            "profile_photo_url": "", "address_street": "הרצל", "address_house_number": "5", "address_floor": "2",
            "salary_amount": 8500, "weekly_hours": 42, "position_percent": 100, "employment_type": "full",
            "travel_calc_mode": "auto_daily", "travel_daily_round_trip_cost": 12.5, "travel_monthly_pass_cost": 0}})")));
        auto *card = open(new EmployeeDetailScreen(7, owner.get()));
        QVERIFY(card);
        QCOMPARE(card->avatarPhoto(), u"/files/7.png"_s);
        QCOMPARE(rowValue(card, u"כתובת מגורים"_s), u"הרצל 5 • קומה 2"_s);
        QCOMPARE(rowValue(card, u"סכום"_s), u"₪8500"_s);
        QCOMPARE(rowValue(card, u"עלות יומית"_s), u"₪12.50"_s);
        // The cost in the reply is 0, which shows as no value rather than as a zero amount.
        QCOMPARE(rowValue(card, u"עלות מנוי חודשי"_s), QString());
        // The reply has no field for attendance management or travel entitlement; the rows then
        // show no for the first and yes for the second.
        QCOMPARE(rowValue(card, u"ניהול נוכחות"_s), u"לא"_s);
        QCOMPARE(rowValue(card, u"זכאות נסיעות"_s), u"כן"_s);
        QCOMPARE(rowValue(card, u"שעות שבועיות"_s), u"42.0"_s);
        // The employment type is shown as the server wrote it, while the status "active" is turned
        // into its Hebrew word.
        QCOMPARE(rowValue(card, u"סוג העסקה"_s), u"full"_s);
        QCOMPARE(shownTextsAfterEvents(card, u"EmployeeDetailStatus"_s), QStringList{u"פעיל"_s});
        saveShot(nav.get(), u"staff_records_card"_s);

        // A refused deactivation keeps the card open with the reason.
        const QPointer<EmployeeDetailScreen> guard(card);
        server->clearRequests();
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": false, "message": "לא ניתן להשבית"})")));
        // Returns before the dialog is answered, so the test polls for the dialog and then presses
        // its button.
        card->confirmDeactivate();
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = nav->findChild<ConfirmDialog *>()) != nullptr, 10000);
        dialog->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("PUT", u"/owner/employees/7"_s).size(), 1, 10000);
        QCOMPARE(requestsTo("PUT", u"/owner/employees/7"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"status"_s, u"inactive"_s}}));
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"לא ניתן להשבית"_s), 10000);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
        // The refusal goes to a failure snack only; the card's own error text stays unset, so the
        // record remains on show. The guard has to come first in the condition, as it stops the
        // rest from reading a deleted card.
        QVERIFY(guard && nav->currentPage() == card && !card->errorText());

        // An accepted one closes it with true.
        QVariant result;
        bool closed = false;
        nav->popPage(card);
        // Deletes at once what was left to deleteLater. Otherwise the search for a dialog below
        // could find the one from the first card.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Answers the second card's load. The deactivation that follows gets the default success
        // reply.
        server->enqueue(
            CannedReply::json(200, jsonObject(R"({"success": true, "employee": {"id": 7, "first_name": "נטע",
            "last_name": "שחר"}})")));
        auto *again = new EmployeeDetailScreen(7, owner.get());
        QSignalSpy loaded(again, &EmployeeDetailScreen::loadEnded);
        // This page is pushed by hand because open() drops the result of push. The lambda captures
        // nothing and takes pointers as parameters: they are copied into the coroutine's frame,
        // while captures would be gone with the temporary lambda at the first suspension. The
        // result and the flag must outlive the page.
        [](Navigator *n, QWidget *page, QVariant *out, bool *done) -> QCoro::Task<> {
            *out = co_await n->push(page, {u"EmployeeDetailScreen"_s});
            *done = true;
        }(nav.get(), again, &result, &closed);
        QVERIFY(loaded.wait(10000));
        again->confirmDeactivate();
        QTRY_VERIFY_WITH_TIMEOUT((dialog = nav->findChild<ConfirmDialog *>()) != nullptr, 10000);
        dialog->confirmButton()->click();
        // The flag shows that push has really ended; only then does the result hold the page's
        // answer.
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
        QCOMPARE(result, QVariant(true));
    }

    // ---- the work-log month ----

    void workLogMonthSummaryAndCorrection()
    {
        // Sets today to 10 March 2026, so the screen opens on March and asks for the 1st to the
        // 31st.
        FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // The entries mix both spellings of the date and time fields, hours as a number and as
        // text, one item that is no object, and hours that are no number. The string item is
        // dropped, so three days remain.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "entries": [
            {"work_date": "2026-03-02", "clock_in": "07:30", "clock_out": "15:00", "total_hours": 7.5},
            {"date": "2026-03-03", "check_in": "08:00", "hours": "8"},
            "skipped",
            {"work_date": "2026-03-04", "total_hours": "abc"}]})")));
        Employee employee;
        employee.id = 3;
        employee.firstName = u"שירה"_s;
        employee.lastName = u"מזרחי"_s;
        auto *screen = open(new EmployeeAttendanceScreen(employee, owner.get()));
        QVERIFY(screen);
        const RecordedRequest asked = requestsTo("GET", u"/owner/work-log"_s).constFirst();
        QCOMPARE(asked.queryValue(u"start_date"_s), u"2026-03-01"_s);
        QCOMPARE(asked.queryValue(u"end_date"_s), u"2026-03-31"_s);
        QCOMPARE(asked.queryValue(u"employee_id"_s), u"3"_s);
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogMonth"_s), QStringList{u"03/2026"_s});
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogRange"_s), QStringList{u"01/03/2026 – 31/03/2026"_s});
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogDays"_s), QStringList{u"ימי רישום: 3"_s});
        // 7.5 and 8 make 15.50; the "abc" day adds no hours but still counts as a day, so the
        // average is 15.5 / 3 = 5.17.
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogHours"_s), QStringList{u"סה״כ שעות: 15.50"_s});
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogAverage"_s), QStringList{u"ממוצע שעות ליום: 5.17"_s});
        const QStringList lines = shownTextsAfterEvents(screen, u"WorkLogCardLines"_s);
        QCOMPARE(lines.at(1), u"כניסה: 08:00   יציאה: —\nסה״כ שעות: 8.00"_s);
        // With unreadable hours the card leaves out the total line instead of showing zero.
        QCOMPARE(lines.at(2), u"כניסה: —   יציאה: —"_s);
        saveShot(nav.get(), u"staff_records_work_log"_s);

        // The sheet starts a missing time empty, and "שמור" sends the day's times.
        server->clearRequests();
        // The stale error must not turn the accepted correction below into a failure: the
        // "updated" snack still has to appear.
        owner->_setError(u"שגיאה קודמת"_s); // left by an earlier failure
        screen->editEntry(screen->entries().at(1));
        WorkDayCorrectionSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = nav->findChild<WorkDayCorrectionSheet *>()) != nullptr, 10000);
        QCOMPARE(sheet->clockInField()->text(), u"08:00"_s);
        QCOMPARE(sheet->clockOutField()->text(), QString());
        // The spaces are trimmed before sending. The body uses clock_in and clock_out even though
        // this entry came with check_in.
        sheet->clockOutField()->setText(u" 16:00 "_s);
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("PUT", u"/owner/employees/3/attendance"_s).size(), 1, 10000);
        QCOMPARE(
            requestsTo("PUT", u"/owner/employees/3/attendance"_s).constFirst().json.toObject(),
            (QJsonObject{{u"date"_s, u"2026-03-03"_s}, {u"clock_in"_s, u"08:00"_s}, {u"clock_out"_s, u"16:00"_s}}));
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"עודכן"_s), 10000);
        // One reload follows an accepted correction; the requests were cleared above, so the
        // opening load is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", u"/owner/work-log"_s).size(), 1, 10000);

        // A day without a date sends none; a refusal shows its reason and does not reload.
        server->clearRequests();
        bridge->clear();
        server->enqueue(
            CannedReply::json(400, jsonObject(R"({"code": "rest_invalid_param", "message": "שעה לא תקינה."})")));
        // Called directly, without the sheet. A null date leaves its key out, while a null time is
        // sent as an empty string. waitFor runs the event loop until the task ends, so the checks
        // after it need no polling.
        QCoro::waitFor(screen->saveCorrection(QString(), u"x"_s, QString()));
        QCOMPARE(requestsTo("PUT", u"/owner/employees/3/attendance"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"clock_in"_s, u"x"_s}, {u"clock_out"_s, u""_s}}));
        QCOMPARE(bridge->snacks, QStringList{u"שעה לא תקינה."_s});
        QVERIFY(requestsTo("GET", u"/owner/work-log"_s).isEmpty());

        // From January the month before is December of the year before.
        server->clearRequests();
        // One spy serves both shifts, since each wait looks only for a signal newer than its own
        // start.
        QSignalSpy loaded(screen, &EmployeeAttendanceScreen::loadEnded);
        // Two months back from March gives January 2026; one more crosses the year, and the
        // request must end on 2025-12-31.
        screen->shiftMonth(-2);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen->shownMonth(), QDate(2026, 1, 1));
        screen->shiftMonth(-1);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(requestsTo("GET", u"/owner/work-log"_s).constLast().queryValue(u"end_date"_s), u"2025-12-31"_s);
    }

    // An employee without a valid id gets the error text and no request at all. The load must
    // still report its end, or open() would give nullptr.
    void workLogOfAnUnknownStaffMember()
    {
        auto *screen = open(new EmployeeAttendanceScreen(Employee{}, owner.get()));
        QVERIFY(screen);
        QCOMPARE(shownTextsAfterEvents(screen, u"WorkLogError"_s), QStringList{u"מזהה עובד לא תקין"_s});
        QCOMPARE(server->count(), 0);
    }

    // ---- documents ----

    void documentsMarkAndUpload()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // The list comes under "data", and the entries differ in field names: type for
        // document_type, created_at for upload_date, expires_at for expiry_date. The screen has to
        // read each of these.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "data": [
            {"document_type": "certificate", "upload_date": "2026-11-01 10:00:00", "expiry_date": "2026-12-16",
             "status": "approved"},
            {"type": "id_card", "created_at": "2026-10-01", "expiry_date": "2027-01-16"},
            {"document_type": "permit", "expires_at": "2026-12-14"},
            {"document_type": "other", "expiry_date": "בקרוב"}]})")));
        Employee employee;
        employee.id = 2;
        employee.firstName = u"דנה"_s;
        employee.lastName = u"אברהם"_s;
        auto *screen = open(new EmployeeDocumentsScreen(employee, owner.get()));
        QVERIFY(screen);
        // A type without a translation, here "permit", is shown as it came.
        QCOMPARE(shownTextsAfterEvents(screen, u"EmployeeDocumentTitle"_s),
                 (QStringList{u"תעודה"_s, u"תעודת זהות"_s, u"permit"_s, u"אחר"_s}));
        // Only the certificate is marked, one day before its expiry. The card expiring on
        // 2027-01-16 is 32 days away, the permit is past, and the last has no readable date.
        QCOMPARE(shownTextsAfterEvents(screen, u"EmployeeDocumentExpiringSoon"_s).size(), 1);
        QCOMPARE(shownTextsAfterEvents(screen, u"EmployeeDocumentLines"_s).at(0),
                 u"הועלה: 01/11/2026\nתפוגה: 16/12/2026\nסטטוס: approved"_s);
        // A missing upload date shows a dash, but an unreadable expiry is shown as written; with
        // no status in the reply there is no status line.
        QCOMPARE(shownTextsAfterEvents(screen, u"EmployeeDocumentLines"_s).at(3), u"הועלה: —\nתפוגה: בקרוב"_s);
        saveShot(nav.get(), u"staff_records_documents"_s);

        // "העלה" waits for a picture; the expiry goes only when chosen.
        FakeImagePicker picker;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"diploma.png"_s);
        // Writes a real picture file, its format taken from the suffix. The directory object
        // removes it when the test ends, so it also has to outlive the second upload below.
        QImage(4, 4, QImage::Format_RGB32).save(file);
        picker.answer = PickedImage{file, false};
        server->clearRequests();
        screen->addButton()->click();
        DocumentUploadSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = nav->findChild<DocumentUploadSheet *>()) != nullptr, 10000);
        QVERIFY(!sheet->uploadButton()->isEnabled());
        // Choosing a type alone does not enable the upload; a file must be picked too. Index 2 is
        // the entry sent as "diploma".
        sheet->typePicker()->setCurrentIndex(2);
        QVERIFY(!sheet->uploadButton()->isEnabled());
        sheet->fileButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->uploadButton()->isEnabled(), 10000);
        QCOMPARE(sheet->fileButton()->text(), u"diploma.png"_s);
        saveShot(nav.get(), u"staff_records_upload_sheet"_s);
        sheet->uploadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("POST", u"/owner/employees/2/documents"_s).size(), 1, 10000);
        const RecordedRequest sent = requestsTo("POST", u"/owner/employees/2/documents"_s).constFirst();
        // Checked before the next line dereferences the part.
        QVERIFY(sent.part(u"file"_s));
        QCOMPARE(*sent.part(u"file"_s)->fileName, u"diploma.png"_s);
        QCOMPARE(sent.part(u"document_type"_s)->text(), u"diploma"_s);
        // With no date chosen the part is missing from the form, not sent empty.
        QVERIFY(!sent.part(u"expiry_date"_s));
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הקובץ הועלה"_s), 10000);

        // With a date, sent as yyyy-MM-dd.
        server->clearRequests();
        QCoro::waitFor(screen->upload({u"certificate"_s, file, QDate(2027, 6, 13)}));
        QCOMPARE(requestsTo("POST", u"/owner/employees/2/documents"_s).constFirst().part(u"expiry_date"_s)->text(),
                 u"2027-06-13"_s);
    }

    // ---- certificates ----

    void certificatesInBatchesOfFive()
    {
        // Twelve members, ids 101 to 112, make two full batches of five and a last one of two.
        QJsonArray staff;
        for (int i = 1; i <= 12; ++i)
            staff.append(
                QJsonObject{{u"id"_s, 100 + i}, {u"first_name"_s, u"עובד"_s}, {u"last_name"_s, QString::number(i)}});
        // Staff cached by earlier tests would stand in for the queued list, so the provider is
        // emptied first; the token is set again after that.
        owner->clearData();
        owner->setToken(u"tok"_s);
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"employees"_s, staff}}));
        // Two members' lists fail; the others hold one expired certificate and a licence.
        server->enqueue(CannedReply::json(500, jsonObject(R"({"message": "boom"})")), 2);
        // Each successful reply yields one row: the type match ignores case, the licence is no
        // certificate, and the string item is skipped.
        server->setDefaultReply(CannedReply::json(200, jsonObject(R"({"success": true, "documents": [
            {"document_type": "Certificate", "created_at": "2025-01-01", "expiry_date": "2020-01-01"},
            {"document_type": "license", "expiry_date": "2020-01-01"}, "not a map"]})")));
        auto *screen = open(new CertificatesScreen(owner.get()));
        QVERIFY(screen);
        QList<qint64> asked;
        for (const RecordedRequest &request : server->requests())
            if (request.apiPath().endsWith(u"/documents"))
                asked << request.apiPath().section(u'/', 3, 3).toLongLong();
        QCOMPARE(asked.size(), 12);
        // Requests of one batch may arrive in any order, so each slice is sorted before comparing.
        // If a batch started before the one ahead of it was done, ids could land in the wrong
        // slice.
        const auto batch = [&](int from, int to) {
            QList<qint64> part = asked.mid(from, to - from);
            std::sort(part.begin(), part.end());
            return part;
        };
        QCOMPARE(batch(0, 5), (QList<qint64>{101, 102, 103, 104, 105}));
        QCOMPARE(batch(5, 10), (QList<qint64>{106, 107, 108, 109, 110}));
        QCOMPARE(batch(10, 12), (QList<qint64>{111, 112}));
        // Twelve members less the two failures, one certificate each.
        QCOMPARE(screen->rows().size(), 10);
        QCOMPARE(screen->rows().constLast().employeeName, u"עובד 12"_s);
        QCOMPARE(screen->expiredCount(), 10);
        // The failures are gathered into one snack with their count, not one snack per member.
        QCOMPARE(bridge->snacks, QStringList{u"לא ניתן היה לטעון מסמכים של 2 עובדים"_s});
        QTRY_COMPARE(shownTextsAfterEvents(screen, u"CertificatesSummaryText"_s),
                     QStringList{u"יש 10 תעודות שפגו תוקף. יש לטפל מיד."_s});
        // Since the certificates have all expired, this filter leaves nothing and the hint takes
        // the place of the rows.
        screen->setFilter(CertificatesScreen::Filter::valid);
        QTRY_COMPARE(shownTextsAfterEvents(screen, u"CertificatesHint"_s), QStringList{u"אין פריטים במסנן הנבחר"_s});
        // Drops the twelve members, so the bulk test after this one starts from its own staff
        // list.
        owner->clearData();
        owner->setToken(u"tok"_s);
    }

    // ---- bulk records ----

    void bulkGridsSaveOnlyWhatChanged()
    {
        // Fixes the month that the report export at the end asks for.
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        // The replies are queued in the order the screen asks: children first, then staff.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "children": [
            {"id": 31, "class_name": "כיתת החצבים", "first_name": "נועה", "monthly_payment": 1200.0, "city": "חיפה"},
            {"id": 32, "first_name": "איתי", "monthly_payment": 900}]})")));
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "employees": [
            {"id": 1, "first_name": "רונית", "email": "r@x.il", "bank_branch": 12},
            {"id": 2, "first_name": "דנה", "email": "d@x.il"},
            {"id": 3, "first_name": "שירה"}]})")));
        auto *screen = open(new BulkRecordsScreen(owner.get()));
        QVERIFY(screen);
        // cell() takes the tab, the record's id and the field; tab 0 is children and tab 1 is
        // staff. The JSON 1200.0 is shown as 1200, and a numeric branch as plain text.
        QCOMPARE(screen->cell(0, 31, u"monthly_payment"_s)->text(), u"1200"_s);
        QCOMPARE(screen->cell(1, 1, u"bank_branch"_s)->text(), u"12"_s);
        saveShot(nav.get(), u"staff_records_bulk_children"_s);

        // Staff: a trimmed change, a cleared cell; the second row's reply is not `success` true.
        screen->cell(0, 31, u"monthly_payment"_s)->setText(u"1300"_s); // stays until the children's save
        screen->cell(1, 1, u"first_name"_s)->setText(u"  רונית כהן "_s);
        screen->cell(1, 2, u"email"_s)->setText(QString());
        screen->cell(1, 3, u"first_name"_s)->setText(u" שירה "_s); // only spaces: unchanged
        // The save button writes only the grid of the current tab.
        screen->setCurrentTab(1);
        saveShot(nav.get(), u"staff_records_bulk_staff"_s);
        server->clearRequests();
        // Rows are saved in order, so the first reply goes to employee 1 and the second to
        // employee 2. The number 1 is not the boolean true, so the second save counts as failed
        // despite its status 200.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": 1})")));
        QSignalSpy saved(screen, &BulkRecordsScreen::saveEnded);
        screen->saveButton()->click();
        QVERIFY(saved.wait(10000));
        QCOMPARE(requestsTo("PUT", u"/owner/employees/1"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"first_name"_s, u"רונית כהן"_s}}));
        QCOMPARE(requestsTo("PUT", u"/owner/employees/2"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"email"_s, u""_s}}));
        QVERIFY(requestsTo("PUT", u"/owner/employees/3"_s).isEmpty());
        // The child's pending edit must not be sent with the staff, nor a staff id go to the
        // children's address.
        QCOMPARE(server->countFor(u"/owner/children/1"_s) + server->countFor(u"/owner/children/31"_s), 0);
        QCOMPARE(bridge->snacks.constLast(), u"עובדים: עודכנו 1, נכשלו 1"_s);
        // After a successful save the cell shows the trimmed value that was sent.
        QCOMPARE(screen->cell(1, 1, u"first_name"_s)->text(), u"רונית כהן"_s);
        QCOMPARE(screen->cell(1, 2, u"email"_s)->text(), QString()); // the failed row keeps its edit
        QCOMPARE(screen->cell(0, 31, u"monthly_payment"_s)->text(), u"1300"_s);

        // Children: the payment as a number, shown as the saved number; "1250,5" as 1250.5.
        screen->cell(0, 32, u"monthly_payment"_s)->setText(u"1250,5"_s);
        screen->setCurrentTab(0);
        server->clearRequests();
        bridge->clear();
        // Both updates get the default success reply. Child 31 still carries the edit made before
        // the staff save, so two rows are written.
        screen->saveButton()->click();
        QVERIFY(saved.wait(10000));
        QCOMPARE(requestsTo("PUT", u"/owner/children/31"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"monthly_payment"_s, 1300}}));
        QCOMPARE(requestsTo("PUT", u"/owner/children/32"_s).constFirst().json.toObject(),
                 (QJsonObject{{u"monthly_payment"_s, 1250.5}}));
        // The saved cell now shows the number through the other form, 1300.0, though the same kind
        // of value was loaded as 1200.
        QCOMPARE(screen->cell(0, 31, u"monthly_payment"_s)->text(), u"1300.0"_s);
        QCOMPARE(bridge->snacks, QStringList{u"ילדים: עודכנו 2, נכשלו 0"_s});

        // The exports: replies without a file name.
        bridge->clear();
        // The default reply carries no file name, so the snack says "ok" for each of the two
        // reports; the month is 12, from the fake clock.
        QCoro::waitFor(screen->exportMonthlyReports());
        QCOMPARE(requestsTo("GET", u"/owner/reports/employees/export"_s).constFirst().queryValue(u"month"_s), u"12"_s);
        QCOMPARE(bridge->snacks, QStringList{u"עובדים: ok | ילדים: ok"_s});
    }
};

// The class is declared in this .cpp, so its moc file has to be included here, or the Q_OBJECT
// members would have no definitions to link.
NUVELA_TEST_MAIN(TstStaffRecordScreens)
#include "tst_staff_record_screens.moc"
