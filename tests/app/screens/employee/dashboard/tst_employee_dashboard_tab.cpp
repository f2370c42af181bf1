// The staff dashboard against the local backend: a seed staff member signs
// in, clocks in and out; the schedule conversation, the recovery sheet, the
// verified route, the understaffing warning, the history reconciliation,
// the stored clock state, leave balance and figures. Replies the seed does
// not give come from the backend's fault switches.

#include "navigator_keys.h"
#include "providers/auth_provider.h"
#include "screens/attendance_route_pages.h"
#include "screens/employee/attendance/hardened_attendance_flow.h"
#include "screens/employee/attendance/qr_attendance_screen.h"
#include "screens/employee/dashboard/employee_clock_card.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/dashboard/employee_week_strip.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api/api_core.h"
#include "services/attendance/attendance_marked_tick.h"
#include "services/attendance/employee_clock_state.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/frame/snack_bar.h"

#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Gives the zero-padded year-month-day text that the faked history row carries as its
// attendance_date, so that the row counts as today's.
QString today()
{
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// Only builds the fault; nothing happens until it is handed to setFault(). The tests rely on one
// request using it up, so that the next request to the same path gets the following fault or the
// backend's own answer.
BackendFault replyOnce(const QString &method, const QString &path, int status, const QJsonObject &body)
{
    BackendFault fault;
    fault.method = method;
    fault.pathPrefix = path;
    fault.status = status;
    fault.body = body;
    return fault;
}

// Builds an error body in the WordPress REST shape: message, an optional code, and the status
// repeated under data. The HTTP status itself is set apart from it in replyOnce(), so both calls
// must be given the same number.
QJsonObject refusal(int status, const QString &code, const QString &message)
{
    QJsonObject body{{u"message"_s, message}, {u"data"_s, QJsonObject{{u"status"_s, status}}}};
    // An empty code leaves the key out altogether; conflictRefusal() uses this to send a 409 that
    // can be told only by its status.
    if (!code.isEmpty())
        body.insert(u"code"_s, code);
    return body;
}

} // namespace

// Each test signs in with signIn(), opens the page with showDashboard(), then drives the clock
// card and compares the screen, the stored state and the backend's request log. Faults have to be
// armed before the request they answer: ahead of showDashboard() for the first loads, after it for
// clock presses. Two tests build the navigator themselves, because they need to watch the start or
// have no token.
class TstEmployeeDashboardTab : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // The two fakes are declared ahead of auth and nav, so implicit destruction, which runs in
    // reverse, also removes them after their users, as cleanup() does.
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<Navigator> nav;
    SnackBarMessenger *messenger = nullptr; // owned by the navigator
    // Handed to the navigator by push() and not deleted here; cleanup() only clears the pointer
    // once the navigator is gone.
    EmployeeDashboardTab *tab = nullptr;
    // Snack bar texts in the order they were shown. Only showDashboard() connects the messenger
    // that fills it, so it stays empty in tests that build their own navigator.
    QStringList snacks;

    // Goes through the real one-time-code exchange with the backend, so the phone number must
    // belong to a seed staff member. The number also decides the member's id and whether there is
    // a shift today.
    void signIn(const QString &phone)
    {
        auth = std::make_unique<AuthProvider>();
        // The provider starts out loading; asking for a code before that has ended would mix the
        // sign-in with its start-up.
        QTRY_VERIFY(!auth->isLoading());
        QVERIFY(runTask(auth->requestOtp(phone, u"employee"_s)).ok());
        // The code must equal the demoOtp option given to the backend in initTestCase().
        const auto verified = runTask(auth->verifyOtp(u"123456"_s, phone, u"employee"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        QVERIFY(auth->token().has_value());
    }
    // Shows the dashboard and waits for its first loads.
    void showDashboard()
    {
        nav = std::make_unique<Navigator>();
        messenger = new SnackBarMessenger(nav.get());
        attachWindowServices(nav.get(), nav.get(), messenger);
        // Connected before the page is pushed, so that a snack bar shown during the first loads is
        // recorded too.
        connect(messenger, &SnackBarMessenger::snackBarShown, this,
                [this](const QString &text) { snacks.append(text); });
        tab = new EmployeeDashboardTab(auth.get(), nullptr);
        nav->push(tab, {u"home"_s});
        nav->resize(440, 1800);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        // Waits for the leave balance to settle and for two later requests to appear in the log. A
        // logged request does not prove that its reply is on screen, so tests that depend on such
        // a reply poll for it with QTRY.
        QTRY_VERIFY(!tab->leaveLoading());
        QTRY_VERIFY(requestsTo(u"GET"_s, u"/employee/recent-activity"_s).size() >= 1);
        QTRY_VERIFY(requestsTo(u"GET"_s, u"/employee/work-hours-frame"_s).size() >= 1);
    }
    // Matches method and full path exactly, so "/attendance" does not pick up
    // "/employee/attendance-history", and a POST is not counted as a GET. The log's order is kept:
    // first() is the oldest match and last() the newest. Exact counts in the tests depend on
    // init() resetting the backend.
    QList<QJsonObject> requestsTo(const QString &method, const QString &path) const
    {
        QList<QJsonObject> out;
        for (const QJsonValue &r : backend->requests()) {
            const QJsonObject o = r.toObject();
            if (o.value(u"method"_s).toString() == method
                && o.value(u"path"_s).toString() == u"/wp-json/nuvela/v1"_s + path)
                out.append(o);
        }
        return out;
    }
    template <typename T = QWidget>
    T *shownPopup(const QString &name) const
    {
        // The search goes through the navigator's whole widget tree and passes over hidden
        // widgets, so a closed dialog that still exists is not taken for an open one. With no
        // visible match the result is null, which lets callers poll it with QTRY_VERIFY before
        // they use it.
        for (T *w : nav->findChildren<T *>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }
    void click(QWidget *within, const QString &buttonName)
    {
        // A null parent is accepted, so a popup that is not there ends in a failure naming the
        // button and not in a crash. If several buttons share the name, findChild() gives one of
        // them.
        QPushButton *button = within ? within->findChild<QPushButton *>(buttonName) : nullptr;
        QVERIFY2(button, qPrintable(buttonName));
        button->click();
    }
    // The stored clock state of seed staff member 2 today.
    static QString clockKey() { return EmployeeClockState::cacheKey(2, QDate::currentDate()); }
    QString status() const { return tab->clockCard()->statusLabel()->text(); }
    // One button serves both directions, and the current state decides which request goes out. The
    // reply comes later, so callers wait for the status or for clockActionRunning() to fall before
    // they press again.
    void pressClock() { tab->clockCard()->button()->click(); }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        AppTheme::apply(qApp, 1.0);
        LocalBackend::Options options;
        options.demoOtp = u"123456"_s;
        // One backend serves the whole class; init() puts it back to its seed before each test
        // function and each data row.
        backend = std::make_unique<LocalBackend>(options);
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        // The site address is static state, so it is set before the first AuthProvider can send
        // anything.
        ApiCore::setSiteUrl(backend->siteUrl());
    }
    void init()
    {
        QVERIFY(backend->reset());
        // The fakes are not passed to the provider or the page, so they have to exist before
        // signIn() and before a test stores a clock state.
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        snacks.clear();
    }
    void cleanup()
    {
        // The navigator goes first, because the dashboard in it was given a plain pointer to the
        // provider that is reset next.
        nav.reset();
        messenger = nullptr;
        auth.reset();
        // Objects waiting on deleteLater() are destroyed here, while the fake storage still
        // exists; otherwise their destructors could run during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        secure.reset();
        prefs.reset();
        tab = nullptr;
    }
    void cleanupTestCase() { backend.reset(); }

    // Follows one scheduled member through a whole day and checks after each step that the card,
    // the stored state and the backend's history tell the same story.
    void staffMemberClocksInAndOut()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        QCOMPARE(status(), u"לא נרשמת היום"_s);
        QCOMPARE(tab->clockState()->frameStart(), u"07:30"_s);
        QCOMPARE(tab->leaveBalance()->value(u"vacation_days_total"_s).toInt(), 12);
        saveShot(nav.get(), u"employee_dashboard_1_before"_s);

        pressClock();
        QTRY_VERIFY(status().startsWith(u"בעבודה מאז "_s));
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        const QString time = tab->clockState()->clockInTime().value_or(QString());
        // Five characters are an HH:mm time. It is kept, because the snack bar, the stored state
        // and the finished day's record must all repeat it.
        QCOMPARE(time.size(), 5);
        // value() gives an empty string while the list is still too short, so the comparison can
        // be polled safely; first() on an empty list could not.
        QTRY_COMPARE(snacks.value(0), u"כניסה נרשמה בהצלחה - "_s + time);
        // The stored state is a flag, a bar and the arrival time, as in "1|07:42". After the
        // clock-out it becomes "0|", with no time.
        QCOMPARE(prefs->value(clockKey()).toString(), u"1|"_s + time);
        // A scheduled member's clock-in carries no fields; force and force_reason appear only
        // after the unscheduled conversation.
        QVERIFY(requestsTo(u"POST"_s, u"/employee/clock-in"_s).first().value(u"body"_s).toObject().isEmpty());
        QCOMPARE(tab->clockCard()->buttonText(), u"יציאה מהעבודה"_s);
        // The auto clock-out banner stands right below the clock card, on
        // screen and in the page's order (as it is read out).
        auto *banner = tab->findChild<QWidget *>(u"AutoClockOutBanner"_s);
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        const QWidget *hoursCard = tab->findChild<QWidget *>(u"WorkHoursFrameCard"_s);
        // The layout moves only after the banner has become visible, so its place between the two
        // cards is polled.
        QTRY_VERIFY(banner->geometry().top() > tab->clockCard()->geometry().bottom()
                    && banner->geometry().bottom() < hoursCard->geometry().top());
        const QObjectList &onPage = banner->parentWidget()->children();
        QCOMPARE(onPage.indexOf(banner), onPage.indexOf(tab->clockCard()) + 1);

        // The history agrees after a refresh, and the week strip shows today as attended.
        QVERIFY(runTask(tab->refresh()).ok());
        // The refresh reads the backend's history again, and that must not undo the arrival
        // recorded by the press.
        QVERIFY(status().startsWith(u"בעבודה מאז "_s));
        // Qt counts Monday as 1 and Sunday as 7, while the strip begins with Sunday at 0. The
        // remainder turns Sunday's 7 into 0 and leaves the rest, so Wednesday stays 3 and Saturday
        // 6.
        const int dow = QDate::currentDate().dayOfWeek() % 7;
        QTRY_COMPARE(tab->weekStrip()->dayBoxes().at(dow)->property("cellState").toInt(), 3);
        saveShot(nav.get(), u"employee_dashboard_2_at_work"_s);

        // After the clock-out the card shows the finished day, and the
        // strip and the recent activity follow without a refresh.
        const qsizetype activityBefore = requestsTo(u"GET"_s, u"/employee/recent-activity"_s).size();
        pressClock();
        QTRY_COMPARE(status(), u"יום העבודה הסתיים"_s);
        QTRY_COMPARE(snacks.value(1), u"יציאה נרשמה בהצלחה"_s);
        QCOMPARE(prefs->value(clockKey()).toString(), u"0|"_s);
        // isHidden() is true only for a widget hidden explicitly, so this does not pass merely
        // because a parent is out of view.
        QVERIFY(banner->isHidden());
        QVERIFY(tab->clockCard()->dayRecordLabel()->isVisible());
        // Only the beginning is compared, with the arrival time kept from above; the leaving time
        // is left open, as the clock may have moved on a minute.
        QVERIFY(tab->clockCard()->dayRecordLabel()->text().startsWith(u"כניסה "_s + time + u"  ·  יציאה "_s));
        QCOMPARE(tab->clockCard()->buttonText(), u"כניסה לעבודה"_s);
        // The start and the refresh have already asked for the activity, so only growth over the
        // count taken before the press shows that the clock-out itself reloads it.
        QTRY_VERIFY(requestsTo(u"GET"_s, u"/employee/recent-activity"_s).size() > activityBefore);
        // Today's two entries lead, above the member's earlier months.
        QTRY_COMPARE(tab->recentActivity().first().value(u"title"_s).toString(), u"יציאה מהעבודה"_s);
        // Guards the access to the second entry in the next line.
        QVERIFY(tab->recentActivity().size() >= 2);
        QCOMPARE(tab->recentActivity().at(1).value(u"title"_s).toString(), u"כניסה לעבודה"_s);
        QCOMPARE(tab->weekStrip()->dayBoxes().at(dow)->property("cellState").toInt(), 3);
        // Its history agrees after a refresh.
        QVERIFY(runTask(tab->refresh()).ok());
        QCOMPARE(status(), u"יום העבודה הסתיים"_s);
        QVERIFY(tab->clockState()->finishedToday().has_value());
        saveShot(nav.get(), u"employee_dashboard_3_after"_s);
    }

    // This member has no shift today in the seed, so the refusal comes from the backend itself.
    // The first request is refused, the reason and the confirmation follow, and a second request
    // carries the force fields.
    void unscheduledMemberIsAskedForAReason()
    {
        signIn(u"0504567890"_s);
        showDashboard();
        pressClock();
        QTRY_VERIFY(shownPopup(u"UnscheduledReasonDialog"_s));
        QCOMPARE(shownPopup(u"UnscheduledReasonDialog"_s)->findChild<QLabel *>(u"ModalCardTitle"_s)->text(),
                 u"לא משובצ/ת להיום"_s);
        saveShot(nav.get(), u"employee_dashboard_4_reason"_s);
        click(shownPopup(u"UnscheduledReasonDialog"_s), u"ReasonScheduleMissing"_s);
        QTRY_VERIFY(shownPopup(u"UnscheduledConfirmDialog"_s));
        click(shownPopup(u"UnscheduledConfirmDialog"_s), u"ConfirmYes"_s);
        // The seed's backend answers 1: the pending-approval dialog instead of a snack bar.
        QTRY_VERIFY(shownPopup(u"PendingScheduleApprovalDialog"_s));
        QVERIFY(status().startsWith(u"בעבודה מאז "_s));
        // last() is the forced request, as the refused one came before it. The parentheses around
        // the object are needed, because the macro would otherwise split its arguments at the
        // commas inside the braces.
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/clock-in"_s).last().value(u"body"_s).toObject(),
                 (QJsonObject{{u"force"_s, 1}, {u"force_reason"_s, u"schedule_missing"_s}}));
        click(shownPopup(u"PendingScheduleApprovalDialog"_s), u"PendingApprovalOk"_s);
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QVERIFY(snacks.isEmpty());
    }

    void conflictRefusal_data()
    {
        QTest::addColumn<QJsonValue>("pendingFlag");
        QTest::addColumn<bool>("dialog");
        // The pending flag may arrive as text: "1" counts as set and opens the approval dialog,
        // while "true" does not and leads to the usual success snack bar.
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << true;
        QTest::newRow("text true") << QJsonValue(u"true"_s) << false;
    }
    void conflictRefusal()
    {
        QFETCH(QJsonValue, pendingFlag);
        QFETCH(bool, dialog);
        signIn(u"0503456789"_s);
        showDashboard();
        // The first of two faults for the same path. The 409 has no code, so the status alone has
        // to open the reason dialog; otherRefusalOpensTheRecoverySheet() sends the same words with
        // a 400 and gets the sheet.
        QVERIFY(backend->setFault(replyOnce(u"POST"_s, u"/employee/clock-in"_s, 409,
                                            refusal(409, QString(), u"אין לך משמרת לפי סידור היום"_s))));
        // Answers the second, forced request, so the order in which the two faults are set
        // matters.
        QVERIFY(backend->setFault(
            replyOnce(u"POST"_s, u"/employee/clock-in"_s, 200,
                      {{u"success"_s, true}, {u"pending_schedule_approval_required"_s, pendingFlag}})));
        pressClock();
        QTRY_VERIFY(shownPopup(u"UnscheduledReasonDialog"_s));
        click(shownPopup(u"UnscheduledReasonDialog"_s), u"ReasonScheduleMissing"_s);
        QTRY_VERIFY(shownPopup(u"UnscheduledConfirmDialog"_s));
        click(shownPopup(u"UnscheduledConfirmDialog"_s), u"ConfirmYes"_s);
        QTRY_VERIFY(status().startsWith(u"בעבודה מאז "_s));
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/clock-in"_s).last().value(u"body"_s).toObject(),
                 (QJsonObject{{u"force"_s, 1}, {u"force_reason"_s, u"schedule_missing"_s}}));
        if (dialog) {
            QTRY_VERIFY(shownPopup(u"PendingScheduleApprovalDialog"_s));
            QVERIFY(snacks.isEmpty());
        } else {
            QTRY_COMPARE(snacks.size(), 1);
            QVERIFY(snacks.first().startsWith(u"כניסה נרשמה בהצלחה - "_s));
            QVERIFY(!shownPopup(u"PendingScheduleApprovalDialog"_s));
        }
        // A refusal settled through the reason dialog is part of the normal flow and sends no
        // diagnostic report.
        QVERIFY(requestsTo(u"POST"_s, u"/client-diagnostic"_s).isEmpty());
    }

    void cancelledReasonLeavesTheCardQuiet()
    {
        signIn(u"0504567890"_s);
        showDashboard();
        pressClock();
        QTRY_VERIFY(shownPopup(u"UnscheduledReasonDialog"_s));
        click(shownPopup(u"UnscheduledReasonDialog"_s), u"ReasonCancel"_s);
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QCOMPARE(status(), u"לא נרשמת היום"_s);
        QVERIFY(snacks.isEmpty());
        // The single request is the one that was refused; cancelling must not send a forced one
        // after it.
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/clock-in"_s).size(), 1);
    }

    // Neither the schedule wording nor the code "conflict" is enough for the reason dialog when
    // the status is 400. The press ends in the recovery sheet, with one diagnostic report sent.
    void otherRefusalOpensTheRecoverySheet()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        QVERIFY(backend->setFault(replyOnce(u"POST"_s, u"/employee/clock-in"_s, 400,
                                            refusal(400, u"conflict"_s, u"אין לך משמרת לפי סידור היום"_s))));
        pressClock();
        QTRY_VERIFY(shownPopup<GpsFailureRecoverySheet>(u"GpsFailureRecoverySheet"_s));
        auto *sheet = shownPopup<GpsFailureRecoverySheet>(u"GpsFailureRecoverySheet"_s);
        // The sheet gets a general failure code of the app's own, not the backend's "conflict";
        // the backend's words reach it through the message.
        QCOMPARE(sheet->request().code, u"clock_in_failed"_s);
        QCOMPARE(sheet->request().action, u"check_in"_s);
        QCOMPARE(sheet->request().personType, u"employee"_s);
        // The same member id that clockKey() uses, so this test has to sign in with that member's
        // number.
        QCOMPARE(sheet->request().personId, std::optional<qint64>(2));
        QCOMPARE(sheet->promptLabel()->text(), u"בחר/י כיצד לרשום כניסה:"_s);
        QVERIFY(sheet->messageLabel()->text().contains(u"אין לך משמרת"_s));
        QVERIFY(sheet->verifiedOption());
        QVERIFY(!shownPopup(u"UnscheduledReasonDialog"_s));
        const QList<QJsonObject> reports = requestsTo(u"POST"_s, u"/client-diagnostic"_s);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().value(u"body"_s).toObject().value(u"context"_s).toString(), u"employee_clock_in"_s);
        saveShot(nav.get(), u"employee_dashboard_5_recovery"_s);

        // "סרוק QR" opens the staff QR screen; leaving it by the back arrow
        // records nothing and closes the sheet.
        registerAttendanceRoutePages();
        sheet->qrOption()->click();
        QTRY_VERIFY(qobject_cast<QrAttendanceScreen *>(nav->currentPage()));
        nav->pop();
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QTRY_COMPARE(snacks.size(), 1);
        // With the sheet left and nothing recorded, the first refusal comes back as an error snack
        // bar, and the card stays as it was.
        QCOMPARE(snacks.last(), u"שגיאה: אין לך משמרת לפי סידור היום"_s);
        QCOMPARE(status(), u"לא נרשמת היום"_s);
    }

    // A clock-in the backend declines in a 200 reply records no arrival: the
    // card stays out and the recovery sheet shows the backend's words.
    void declinedClockInIsNoArrival()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        // The HTTP status says success while the body says false, so an arrival may be shown only
        // after the body has been read.
        QVERIFY(backend->setFault(replyOnce(u"POST"_s, u"/employee/clock-in"_s, 200,
                                            {{u"success"_s, false}, {u"message"_s, u"השעון מושבת היום"_s}})));
        pressClock();
        QTRY_VERIFY(shownPopup<GpsFailureRecoverySheet>(u"GpsFailureRecoverySheet"_s));
        auto *sheet = shownPopup<GpsFailureRecoverySheet>(u"GpsFailureRecoverySheet"_s);
        QVERIFY(sheet->messageLabel()->text().contains(u"השעון מושבת היום"_s));
        saveShot(nav.get(), u"employee_dashboard_7_declined"_s);
        sheet->cancelButton()->click();
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QCOMPARE(status(), u"לא נרשמת היום"_s);
        QVERIFY(!tab->clockState()->atWork());
        // An error snack bar is allowed here; only the arrival text is ruled out. std::as_const
        // keeps the loop from detaching the shared list.
        for (const QString &snack : std::as_const(snacks))
            QVERIFY2(!snack.startsWith(u"כניסה נרשמה"_s), qPrintable(snack));
    }

    // A 403 with the code "hardened_required" skips both the reason dialog and the sheet and opens
    // the verified flow as a page of its own, which is why currentPage() is checked and not
    // shownPopup().
    void hardenedRequiredOpensTheVerifiedRoute()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        QVERIFY(backend->setFault(
            replyOnce(u"POST"_s, u"/employee/clock-in"_s, 403, refusal(403, u"hardened_required"_s, u"נדרש אימות"_s))));
        pressClock();
        QTRY_VERIFY(qobject_cast<HardenedAttendanceFlow *>(nav->currentPage()));
        auto *page = qobject_cast<HardenedAttendanceFlow *>(nav->currentPage());
        QCOMPARE(page->appBar()->titleLabel()->text(), u"מסלול מאומת — כניסה"_s);
        QCOMPARE(page->input().failReason, u"forced_hardened"_s);
        QCOMPARE(page->input().action, u"check_in"_s);
        QCOMPARE(page->input().personType, u"employee"_s);
        // Leaving the flow early gives it no result: the action ends, the card stays out, and
        // neither a report nor a snack bar follows.
        nav->pop();
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QCOMPARE(status(), u"לא נרשמת היום"_s);
        QVERIFY(requestsTo(u"POST"_s, u"/client-diagnostic"_s).isEmpty());
        QVERIFY(snacks.isEmpty());
    }

    // The first clock-out is held back by a warning, and pressing again after reading it counts as
    // consent.
    void understaffedClockOutNeedsASecondPress()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        pressClock();
        QTRY_VERIFY(status().startsWith(u"בעבודה מאז "_s));
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        // Replaces only the first clock-out reply; the confirmed second press reaches the
        // backend's own handling, which needs the clock-in made above.
        QVERIFY(backend->setFault(
            replyOnce(u"POST"_s, u"/employee/clock-out"_s, 200,
                      {{u"success"_s, false},
                       {u"understaffed_warning"_s,
                        QJsonObject{{u"class_name"_s, u"כיתת החצבים"_s}, {u"required"_s, 2}, {u"will_be"_s, 1}}}})));
        pressClock();
        QTRY_VERIFY(shownPopup(u"UnderstaffedWarningDialog"_s));
        QCOMPARE(shownPopup(u"UnderstaffedWarningDialog"_s)->findChild<QLabel *>(u"UnderstaffedWarningText"_s)->text(),
                 u"בכיתת כיתת החצבים נדרשים 2 אנשי צוות לפי חוק הפיקוח. אם תצא/י כעת — יישארו רק 1."_s);
        saveShot(nav.get(), u"employee_dashboard_6_understaffed"_s);
        click(shownPopup(u"UnderstaffedWarningDialog"_s), u"UnderstaffedOk"_s);
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QVERIFY(status().startsWith(u"בעבודה מאז "_s));
        // Closing the warning sends nothing by itself. The acknowledgement is kept in the clock
        // state, and the next press turns it into confirm_understaffed.
        QVERIFY(tab->clockState()->understaffingAcknowledged());

        pressClock();
        QTRY_COMPARE(status(), u"יום העבודה הסתיים"_s);
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/clock-out"_s).last().value(u"body"_s).toObject(),
                 (QJsonObject{{u"confirm_understaffed"_s, 1}}));
        QTRY_COMPARE(snacks.last(), u"יציאה נרשמה. נשלחה הודעה למנהל/ת."_s);
        // The acknowledgement is used up by the clock-out, so a later one would have to be warned
        // about again.
        QVERIFY(!tab->clockState()->understaffingAcknowledged());
    }

    void failedClockOutStaysAtWork()
    {
        signIn(u"0503456789"_s);
        // Stored before the page is built, because the card takes its first state from there.
        // "1|08:00" reads as at work since 08:00.
        prefs->setValue(clockKey(), u"1|08:00"_s);
        showDashboard();
        QCOMPARE(status(), u"בעבודה מאז 08:00"_s);
        QVERIFY(tab->findChild<QWidget *>(u"AutoClockOutBanner"_s)->isVisible());
        // The backend has no clock-in of today: its refusal leaves the card at work.
        pressClock();
        QTRY_COMPARE(snacks.size(), 1);
        QVERIFY(snacks.first().startsWith(u"שגיאה: "_s));
        QTRY_VERIFY(!tab->clockState()->clockActionRunning());
        QCOMPARE(status(), u"בעבודה מאז 08:00"_s);
        // The failed clock-out is reported under a context of its own, apart from the
        // "employee_clock_in" of a failed arrival.
        QCOMPARE(requestsTo(u"POST"_s, u"/client-diagnostic"_s)
                     .last()
                     .value(u"body"_s)
                     .toObject()
                     .value(u"context"_s)
                     .toString(),
                 u"employee_clock_out"_s);
    }

    // The flag alone decides whether the member is at work. "1|" gives at work with no arrival
    // time, and the status line then ends after its fixed words.
    void storedStateWithoutTime()
    {
        signIn(u"0503456789"_s);
        prefs->setValue(clockKey(), u"1|"_s);
        showDashboard();
        QVERIFY(tab->clockState()->atWork());
        QVERIFY(!tab->clockState()->clockInTime());
        QCOMPARE(status(), u"בעבודה מאז "_s);
    }

    // The key holds the member id, so an entry stored for member 2 must not put another member at
    // work on the same device.
    void anotherStaffMembersStateIsNotRead()
    {
        prefs->setValue(clockKey(), u"1|08:00"_s);
        signIn(u"0504567890"_s);
        showDashboard();
        QCOMPARE(status(), u"לא נרשמת היום"_s);
    }

    void historyRowSetsTheCard()
    {
        signIn(u"0503456789"_s);
        // Armed before the page opens, since the history is among the first loads. The row has an
        // arrival and no departure, which means still at work.
        QVERIFY(backend->setFault(
            replyOnce(u"GET"_s, u"/employee/attendance-history"_s, 200,
                      {{u"success"_s, true},
                       {u"days"_s,
                        QJsonArray{QJsonObject{{u"attendance_date"_s, today()}, {u"check_in_1"_s, u"07:42:10"_s}}}}})));
        showDashboard();
        QTRY_COMPARE(status(), u"בעבודה מאז 07:42"_s);
        // The history wins over the empty local state and is stored as well, with the seconds cut:
        // "07:42:10" becomes "07:42".
        QCOMPARE(prefs->value(clockKey()).toString(), u"1|07:42"_s);
        QVERIFY(tab->findChild<QWidget *>(u"AutoClockOutBanner"_s)->isVisible());
        // The banner and the work-hours card name one end of the day.
        QTRY_COMPARE(tab->findChild<QLabel *>(u"PlannedEndLine"_s)->text(), u"שעת סיום מתוכננת: 16:00"_s);
        QVERIFY(tab->findChild<QLabel *>(u"WorkHoursFrameLine"_s)->text().endsWith(u"סיום: 16:00"_s));
    }

    void leaveBalanceFailureAndRetry()
    {
        signIn(u"0503456789"_s);
        QVERIFY(
            backend->setFault(replyOnce(u"GET"_s, u"/employee/leave-balance"_s, 500, refusal(500, u"db"_s, u"x"_s))));
        showDashboard();
        // Can be compared at once, because showDashboard() has waited for the leave load to end.
        // The text is the app's own and not the message from the 500 reply.
        QCOMPARE(*tab->leaveError(), u"לא ניתן לטעון את יתרת החופשות"_s);
        click(tab, u"LeaveRetry"_s);
        // The fault was used up by the first load, so the retry gets the seed's balance and must
        // clear the error.
        QTRY_VERIFY(tab->leaveBalance().has_value());
        QVERIFY(!tab->leaveError());
        QTRY_COMPARE(tab->findChildren<LeaveTypeMiniCard *>().size(), 3);
        QCOMPARE(tab->leaveBalance()->value(u"vacation_days_total"_s).toInt(), 12);
    }

    void figuresReloadOnTheTickAndOpenAttendance()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        // The figures arrive after showDashboard() has returned; a count above zero shows that
        // they are in, so the baseline below is not taken too early.
        QTRY_VERIFY_WITH_TIMEOUT(tab->counts().arrived > 0, 10000);
        const int arrivedBefore = tab->counts().arrived;
        const QString token = *auth->token();
        // Sent straight to the backend and past the app, so the dashboard cannot know of the new
        // arrival until the tick is signalled.
        const BackendReply marked = backend->send(
            "POST", u"/attendance"_s,
            QJsonObject{{u"person_type"_s, u"child"_s}, {u"person_id"_s, 1}, {u"action"_s, u"check_in"_s}}, token);
        QCOMPARE(marked.status, 200);
        // Taken after the POST and before the tick, so any growth comes from the reload.
        const int before = int(requestsTo(u"GET"_s, u"/attendance"_s).size());
        AttendanceMarkedTick::signalAttendanceMarked();
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(u"GET"_s, u"/attendance"_s).size() > before, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tab->counts().arrived, arrivedBefore + 1, 10000);
        QSignalSpy tabs(tab, &EmployeeDashboardTab::openTabRequested);
        click(tab, u"StatCard"_s);
        QCOMPARE(tabs.size(), 1);
        // The signal's argument is the index of the tab to open.
        QCOMPARE(tabs.first().first().toInt(), 1);
    }

    // The history, today's figures and the activity go out together: the
    // figures and the activity are asked while the history's answer is still
    // on its way, and are shown only after it. Figures that failed drop the
    // activity, answered or not; the start's loads end together once.
    void theDataAreAskedAtOnceAndShownInTheirOrder()
    {
        signIn(u"0503456789"_s);
        BackendFault slowHistory;
        slowHistory.pathPrefix = u"/employee/attendance-history"_s;
        // Longer than the 2000 ms allowed below for the activity request. If that request waited
        // for the history, it would come after 2500 ms at the earliest and the test would fail.
        slowHistory.delayMs = 2500;
        QVERIFY(backend->setFault(slowHistory));
        QVERIFY(backend->setFault(replyOnce(u"GET"_s, u"/attendance"_s, 500, refusal(500, u"db"_s, u"x"_s))));
        // Built by hand, because showDashboard() would wait through the very phase under test and
        // return too late to attach the spy.
        nav = std::make_unique<Navigator>();
        tab = new EmployeeDashboardTab(auth.get(), nullptr);
        // Attached before the push, so that an early signal is not missed.
        QSignalSpy ended(tab, &EmployeeDashboardTab::startLoadsEnded);
        nav->push(tab, {u"home"_s});
        nav->resize(440, 1800);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"GET"_s, u"/employee/recent-activity"_s).size(), 1, 2000);
        QCOMPARE(requestsTo(u"GET"_s, u"/attendance"_s).size(), 1);
        QVERIFY(ended.isEmpty());
        QVERIFY(!tab->startLoadsDone());
        QVERIFY(ended.wait(10000));
        QVERIFY(tab->startLoadsDone());
        // The activity's own request was not made to fail; the list is empty because the figures
        // before it did.
        QVERIFY(tab->recentActivity().isEmpty());
        QVERIFY(tab->findChild<QLabel *>(u"NoRecentActivity"_s));
        QCOMPARE(tab->counts().arrived + tab->counts().absent + tab->counts().waiting, 0);
        // Leaves time for a second, unwanted signal before the count is compared.
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
    }

    // With nobody signed in, the page shows its own error at once, and a press on the clock must
    // neither start an action nor reach the backend.
    void withoutATokenNothingIsSent()
    {
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        nav = std::make_unique<Navigator>();
        tab = new EmployeeDashboardTab(auth.get(), nullptr);
        nav->push(tab, {u"home"_s});
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        QCOMPARE(*tab->leaveError(), u"לא מחובר למערכת"_s);
        pressClock();
        // Gives a request sent by mistake time to reach the log before it is searched.
        QTest::qWait(100);
        QVERIFY(!tab->clockState()->clockActionRunning());
        for (const QJsonValue &request : backend->requests())
            QVERIFY(!request.toObject().value(u"path"_s).toString().contains(u"/employee/"_s));
    }

    void quickActionsOpenTheirPages()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        QStringList labels;
        for (QAbstractButton *chip : tab->actionChips())
            labels.append(chip->text());
        QCOMPARE(labels,
                 (QStringList{u"סימון נוכחות"_s, u"שליחת הודעה"_s, u"דוח יומי"_s, u"אירוע חריג"_s, u"בקשת חופשה"_s,
                              u"יומן עבודה"_s, u"יומן ילד"_s}));
        // The first opens the quick attendance sheet over the dashboard.
        tab->actionChips().at(0)->click();
        QTRY_VERIFY(shownPopup(u"MarkAttendanceSheet"_s));
        nav->pop();
        QTRY_COMPARE(nav->currentPage(), static_cast<QWidget *>(tab));
        // The others: the two sheets over the dashboard, the rest as pages.
        const QList<std::pair<QString, bool>> opened{
            {u"EmployeeMessagesScreen"_s, false},    {u"DailyReportSheet"_s, true},
            {u"IncidentReportSheet"_s, true},        {u"LeaveRequestSheet"_s, true},
            {u"EmployeeWorkJournalScreen"_s, false}, {u"JournalScreen"_s, false}};
        // The first chip was tried above, so entry i belongs to chip i + 1: entry 0 is chip 1 and
        // entry 5 is chip 6.
        for (int i = 0; i < opened.size(); ++i) {
            const auto &[name, popup] = opened.at(i);
            tab->actionChips().at(i + 1)->click();
            if (popup)
                QTRY_VERIFY2(shownPopup(name), qPrintable(name));
            else
                QTRY_COMPARE(nav->currentPage()->objectName(), name);
            nav->pop();
            // The dashboard has to be the current page again before the next chip is pressed, or
            // the next check could see the page before it.
            QTRY_COMPARE(nav->currentPage(), static_cast<QWidget *>(tab));
        }

        // Without the messaging feature the chip is gone.
        QJsonObject user = *auth->user();
        // value() and toObject() give copies, so the changed features object is put back level by
        // level from the inside out; leaving out one insert would lose the change.
        QJsonObject employee = user.value(u"employee"_s).toObject();
        QJsonObject permissions = employee.value(u"permissions"_s).toObject();
        QJsonObject features = permissions.value(u"features"_s).toObject();
        features.insert(u"can_send_messages"_s, false);
        permissions.insert(u"features"_s, features);
        employee.insert(u"permissions"_s, permissions);
        user.insert(u"employee"_s, employee);
        auth->setUser(user);
        auth->notifyListeners();
        // Seven chips less the messaging one make six, and the daily report moves up from index 2
        // to 1.
        QTRY_COMPARE(tab->actionChips().size(), 6);
        QCOMPARE(tab->actionChips().at(1)->text(), u"דוח יומי"_s);
    }

    void weekDaySheetOpens()
    {
        signIn(u"0503456789"_s);
        showDashboard();
        QTRY_COMPARE(tab->weekStrip()->dayBoxes().size(), 7);
        // The days are drawn before the week's slots have come.
        QTRY_VERIFY(!tab->clockState()->weeklySchedule().isEmpty());
        // With Sunday at 0, index 6 is Saturday, the day for which the seed has the 09:00–13:00
        // duty checked below.
        tab->weekStrip()->dayBoxes().at(6)->click();
        QTRY_VERIFY(shownPopup(u"WeekDaySheet"_s));
        const QList<QLabel *> values = shownPopup(u"WeekDaySheet"_s)->findChildren<QLabel *>(u"WeekDayValue"_s);
        QCOMPARE(values.first()->text(), u"תורנות שבת 09:00–13:00"_s);
        click(shownPopup(u"WeekDaySheet"_s), u"WeekDayClose"_s);
        QTRY_VERIFY(!shownPopup(u"WeekDaySheet"_s));
    }
};

// The .moc include that follows has to stay, because Q_OBJECT is used in a class defined in this
// .cpp.
NUVELA_TEST_MAIN(TstEmployeeDashboardTab)
#include "tst_employee_dashboard_tab.moc"
