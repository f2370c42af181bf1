// The parent's home tab and its sheets against a recording server: the
// attendance sheet's marks (their bodies, the family of one, the second
// tap, the location refusal and the recovery sheet), the gate bell and its
// chooser, the absence and health sheets' sends and failures, the stuck-load
// watchdog and the empty menu. With NUVELA_SCREENSHOT_DIR set it saves
// pictures of the sheets.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/parent/attendance/parent_attendance_sheet.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_menu_card.h"
#include "screens/parent/home/parent_report_sheets.h"
#include "services/attendance/attendance_gps.h"
#include "services/shell/app_lifecycle.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/date_picker_dialog.h"

#include "parent_replies.h"
#include "support/auth_test_fixture.h"
#include "support/fake_position_source.h"
#include "support/home_window.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Builds one entry for the children reply. With `full` empty the today_attendance_full_status key
// is left out altogether, not sent as an empty string, so the reply reads as one that carries no
// detailed status.
QJsonObject homeTabChild(qint64 id, const QString &first, const QString &status = u"not_marked"_s,
                         const QString &full = {})
{
    QJsonObject child{{u"id"_s, id},
                      {u"first_name"_s, first},
                      {u"last_name"_s, u"פרץ"_s},
                      {u"class_name"_s, u"כיתת החצבים"_s},
                      {u"attendance_status"_s, status}};
    if (!full.isEmpty())
        child.insert(u"today_attendance_full_status"_s, full);
    return child;
}

// The reply body of a children load. The attendance model inside daycare_preferences steers the
// cases: "combined" comes back as the flow_source of a check-in, while "bell" makes the home tab
// offer the gate bell.
QJsonObject homeChildrenBody(const QJsonArray &children, const QString &model)
{
    return {{u"success"_s, true},
            {u"children"_s, children},
            {u"menus"_s, QJsonArray()},
            {u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, model}}}};
}

// Scripts the location that the next mark will find. An empty `fix` yields a source that reports
// AccessError, which is how a case gets a mark without coordinates. Call it before the sheet
// sends; the factory is global and stays in place until cleanup() clears it.
void useFix(std::optional<QGeoPositionInfo> fix)
{
    // `fix` is captured by value because the factory is called long after this function has
    // returned.
    setAttendancePositionSourceFactory([fix](QObject *) -> QGeoPositionInfoSource * {
        return new ScriptedPositionSource(fix,
                                          fix ? QGeoPositionInfoSource::NoError : QGeoPositionInfoSource::AccessError);
    });
}

} // namespace

// Each case gets a new fixture from init() and builds the rest through setUp(), except the
// watchdog case, which needs its load left hanging. A case then queues the server's replies,
// starts a sheet's show() as a task, taps its widgets, and checks three places: the requests
// recorded, the snack bar texts and the children in the holder. Replies must be queued before the
// tap that uses them.
class TestParentHomeTab : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<ChildrenProvider> holder;
    std::unique_ptr<HomeWindow> window;

    // Usable only once `window` exists, so after setUp() or after the case has made the window
    // itself.
    Navigator *nav() const { return window->navigator; }

    // The home cards load on their own; these tests script the tab's replies only.
    void hideHomeCards()
    {
        // The stored layout is keyed with the same "tok" that the cases store for their session,
        // so a case with another token would need another key. It must be written before the tab
        // is built and pushed.
        fx->prefs.setValue(u"parent_home_layout_tok"_s,
                           uR"({"order":[],"hidden":["missing_items","recent_messages","attendance","payment",)"
                           uR"("reminders","routine","daily_log","gallery"]})"_s);
    }

    // A signed-in parent (no daycare name) whose children are loaded.
    void setUp(const QJsonArray &children, const QString &model = u"combined"_s)
    {
        // The session has to be stored first, since the provider is restored from it. The load
        // then names the provider as the cache's owner, so `auth` must exist before `holder` is
        // filled.
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        holder = std::make_unique<ChildrenProvider>();
        fx->server.enqueue(CannedReply::json(200, homeChildrenBody(children, model)));
        QVERIFY(runTask(holder->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth), true)).ok());
        QCOMPARE(holder->children().size(), children.size());
        // Forgets the children load just made, so a case counts only what its own steps send: zero
        // requests before a tap, or exactly one reload of /children.
        fx->server.clearRequests();
        window = std::make_unique<HomeWindow>(480, 860);
    }

    // Moves the fake clock on (sheet transitions, queued snack bars) until
    // `done` holds; false after 8 seconds.
    bool settle(const std::function<bool()> &done)
    {
        // The limit runs on real time while the fake clock moves 100 ms a round. A round waits at
        // least 10 ms, so 8 seconds allow at most about 800 rounds, or 80 fake seconds. That is
        // enough to run out a fake-clock timeout, so a case with a delayed reply should wait with
        // QTRY_ macros first.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 8000) {
            fx->clock.advance(100);
            QTest::qWait(10);
        }
        // Asked once more, so a condition met by the very last round still counts.
        return done();
    }

    // Matches the path exactly and returns copies, so the list stays valid after clearRequests().
    // Filtering by path keeps a case's count free of other calls, such as a children reload after
    // a report.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : fx->server.requests()) {
            if (r.apiPath() == path)
                out.append(r);
        }
        return out;
    }

private Q_SLOTS:
    // Runs once for the whole class, before any case creates a widget.
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup()
    {
        // Teardown goes from user to used: the widgets hold plain pointers to the holder and the
        // provider, so they must be gone before those two, and the fixture with its server and
        // clock goes last.
        window.reset();
        // Objects passed to deleteLater() die only when this event is delivered. Sending it here
        // destroys them while the providers they may point to are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        holder.reset();
        auth.reset();
        fx.reset();
        // The factory outlives the fixture, so without this the next case would inherit this one's
        // location.
        setAttendancePositionSourceFactory({});
    }

    // A family of one is reported at once, with the fix and the model's flow.
    void oneChildIsReportedWithoutATap()
    {
        setUp({homeTabChild(7, u"איתי"_s)});
        useFix(fixAt(32.1, 34.8, 8));
        // The 200 ms delay keeps the report running long enough to see the automatic state, its
        // progress text and the lack of rows before the reply closes the sheet.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(200));
        auto opened = startTask(ParentAttendanceSheet::show(nav(), auth.get(), holder.get(), u"check_in"_s));
        QTRY_VERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        auto *sheet = visibleChild<ParentAttendanceSheet>(nav());
        QTRY_VERIFY(sheet->isAutomatic());
        QCOMPARE(sheet->findChild<QLabel *>(u"ParentAttendanceProgressText"_s)->text(), u"מדווח כניסה..."_s);
        QVERIFY(sheet->childRows().isEmpty());
        saveShot(window->root.get(), u"parent_attendance_sheet_auto"_s);
        // Real time only: a moved clock would time the delayed reply out.
        QTRY_VERIFY_WITH_TIMEOUT(window->snacks.contains(u"הדיווח נשמר בהצלחה"_s), 8000);
        const QList<RecordedRequest> marks = requestsTo(u"/attendance"_s);
        QCOMPARE(marks.size(), 1);
        // The bytes are compared whole, so the key order and the number format (8, not 8.0) are
        // part of the check. "combined" is setUp()'s default model.
        QCOMPARE(marks.at(0).body,
                 QByteArray(R"({"person_type":"child","person_id":7,"action":"check_in",)"
                            R"("gps_lat":32.1,"gps_lng":34.8,"gps_accuracy":8,)"
                            R"("flow_source":"combined"})"));
        // No second children reply is queued, so the new status has to come from the sheet
        // patching the holder after the successful mark.
        QCOMPARE(holder->children().at(0).attendanceStatus, u"arrived"_s);
        QCOMPARE(holder->children().at(0).todayAttendanceFullStatus, std::optional<QString>(u"arrived"_s));
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נשמר בהצלחה"_s); }));
    }

    // Two children: nothing goes until a row is tapped; a second tap while
    // the first report runs sends nothing; a check-out's flow is "direct"
    // and, without a fix, the body has no location.
    void twoChildrenWaitForATap()
    {
        // Both children start as "arrived" because this case reports a departure. The "bell" model
        // also shows that a check-out's flow is not simply the model's name.
        setUp({homeTabChild(7, u"איתי"_s, u"arrived"_s), homeTabChild(8, u"נועה"_s, u"arrived"_s)}, u"bell"_s);
        useFix(std::nullopt);
        // Holds the first report open for 400 ms, so the second tap below falls inside it.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(400));
        auto opened = startTask(ParentAttendanceSheet::show(nav(), auth.get(), holder.get(), u"check_out"_s));
        QTRY_VERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        auto *sheet = visibleChild<ParentAttendanceSheet>(nav());
        // Gives a wrongly automatic report time to reach the server; without the wait a count of
        // zero would prove little.
        QTest::qWait(50);
        QVERIFY(!sheet->isAutomatic());
        QCOMPARE(fx->server.count(), 0);
        QCOMPARE(sheet->findChild<QLabel *>(u"ParentAttendancePrompt"_s)->text(), u"בחר ילד לדיווח יציאה"_s);
        QCOMPARE(sheet->childRows().size(), 2);
        saveShot(window->root.get(), u"parent_attendance_sheet_choose"_s);
        sheet->childRows().at(1)->click();
        // True straight after the click, with no event loop in between, so the guard against a
        // second tap is already up when the next line clicks.
        QVERIFY(sheet->isSending());
        sheet->childRows().at(0)->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->snacks.contains(u"הדיווח נשמר בהצלחה"_s), 8000);
        const QList<RecordedRequest> marks = requestsTo(u"/attendance"_s);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.at(0).body,
                 QByteArray(R"({"person_type":"child","person_id":8,"action":"check_out",)"
                            R"("flow_source":"direct"})"));
        // Row 1 is child 8, the one tapped. Child 7 was tapped during the send and must keep its
        // status.
        QCOMPARE(holder->children().at(1).attendanceStatus, u"left"_s);
        QCOMPARE(holder->children().at(0).attendanceStatus, u"arrived"_s);
    }

    // "gps_out_of_range" hands over to the recovery sheet in its parent
    // form; declined, the failure shows and the sheet stays; recorded by QR,
    // the children reload and the sheet closes.
    void aLocationRefusalOpensTheRecoverySheet()
    {
        setUp({homeTabChild(7, u"איתי"_s), homeTabChild(8, u"נועה"_s)});
        useFix(fixAt(31.0, 35.0, 10));
        // Stands in for the real QR page, so the recovery sheet's QR option has a route to open.
        // The object name is how the case finds the page later.
        Navigator::registerPage(kParentQrAttendanceRoute, [](const QVariantMap &) {
            auto *page = new QWidget;
            page->setObjectName(u"StubParentQrPage"_s);
            return page;
        });
        // Queued twice, one refusal for each of the two taps on child 7. The children reply queued
        // further down therefore comes after the second refusal and answers the reload.
        fx->server.enqueue(refusalReply(400, u"gps_out_of_range"_s, u"המיקום שלך מחוץ לטווח המעון."_s), 2);
        auto opened = startTask(ParentAttendanceSheet::show(nav(), auth.get(), holder.get(), u"check_in"_s));
        QTRY_VERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        auto *sheet = visibleChild<ParentAttendanceSheet>(nav());
        sheet->childRows().at(0)->click();
        QTRY_VERIFY(visibleChild<GpsFailureRecoverySheet>(nav()));
        auto *recovery = visibleChild<GpsFailureRecoverySheet>(nav());
        QVERIFY(recovery->request().forParent);
        QCOMPARE(recovery->request().personId, std::optional<qint64>(7));
        // The request carries a general word for the parent, not the child's name, and since this
        // parent has no daycare name a general word fills that field too.
        QCOMPARE(recovery->request().personName, u"הורה"_s);
        QCOMPARE(recovery->request().daycareName, u"מעון"_s);
        QCOMPARE(recovery->request().personType, u"child"_s);
        QCOMPARE(recovery->request().code, u"gps_out_of_range"_s);
        QVERIFY(!recovery->verifiedOption());
        saveShot(window->root.get(), u"parent_attendance_recovery"_s);
        recovery->cancelButton()->click();
        // Cancelling must also end the sending state, or the row could not be tapped again for the
        // second half of the case.
        QTRY_VERIFY(!sheet->isSending());
        QVERIFY(settle([&] { return window->snacks.contains(u"שגיאה: המיקום שלך מחוץ לטווח המעון."_s); }));
        QVERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        QCOMPARE(holder->children().at(0).attendanceStatus, u"not_marked"_s);

        // Again, and this time the QR page records the mark.
        fx->server.enqueue(CannedReply::json(
            200,
            homeChildrenBody({homeTabChild(7, u"איתי"_s, u"arrived"_s), homeTabChild(8, u"נועה"_s)}, u"combined"_s)));
        sheet->childRows().at(0)->click();
        QTRY_VERIFY(visibleChild<GpsFailureRecoverySheet>(nav()));
        visibleChild<GpsFailureRecoverySheet>(nav())->qrOption()->click();
        QTRY_VERIFY(visibleChild<QWidget>(nav(), u"StubParentQrPage"_s));
        // Popping with true is the page's way to say that the mark was recorded. The sheet then
        // reloads the children instead of sending the mark again.
        nav()->pop(true);
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נרשם דרך QR"_s); }));
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נרשם דרך QR"_s); }));
        QCOMPARE(requestsTo(u"/children"_s).size(), 1);
        // This status comes from the reload's body, where child 7 is "arrived"; the refused mark
        // itself patched nothing.
        QCOMPARE(holder->children().at(0).attendanceStatus, u"arrived"_s);
    }

    // Any other refusal: no recovery sheet, the friendly text, the sheet stays.
    void anotherRefusalKeepsTheSheet()
    {
        // Two children, so the sheet waits for a tap and the refusal answers a manual report.
        setUp({homeTabChild(7, u"איתי"_s), homeTabChild(8, u"נועה"_s)});
        useFix(std::nullopt);
        fx->server.enqueue(refusalReply(409, u"already_marked"_s, u"כבר נרשמה כניסה היום."_s));
        auto opened = startTask(ParentAttendanceSheet::show(nav(), auth.get(), holder.get(), u"check_in"_s));
        QTRY_VERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        auto *sheet = visibleChild<ParentAttendanceSheet>(nav());
        sheet->childRows().at(0)->click();
        QTRY_VERIFY(!sheet->isSending());
        QVERIFY(!visibleChild<GpsFailureRecoverySheet>(nav()));
        // Exactly one message, and only its prefix is checked, as the rest is the friendly wording
        // chosen for the error.
        QCOMPARE(window->snacks.size(), 1);
        QVERIFY(window->snacks.at(0).startsWith(u"שגיאה: "_s));
        QVERIFY(visibleChild<ParentAttendanceSheet>(nav()));
        // The task of show() ends when the sheet closes, so an unfinished task confirms that the
        // sheet is still open.
        QVERIFY(!opened->finished);
    }

    // "bell" with two waiting children opens the chooser; each ring patches
    // its child, and with both at the gate the action turns to departure.
    void theGateBellAndItsChooser()
    {
        setUp({homeTabChild(7, u"איתי"_s), homeTabChild(8, u"נועה"_s)}, u"bell"_s);
        // A default reply, not a queue, because the tab makes requests of its own in an order this
        // case does not fix. The same body satisfies the tab's menu load and both rings.
        fx->server.setDefaultReply(
            CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"menus"_s, QJsonArray()}}));
        hideHomeCards();
        auto *tab = new ParentHomeTab(
            auth.get(), holder.get(), [](int) {}, [](const QString &, const QVariantMap &) {});
        nav()->push(tab, RouteSettings(u"/"_s));
        QTRY_VERIFY(tab->callToAction());
        QCOMPARE(tab->callToActionText(), u"הילד/ה הגיע/ה לשער"_s);
        tab->callToAction()->click();
        QTRY_VERIFY(visibleChild<BottomSheet>(nav(), u"ParentGateBellChooser"_s));
        saveShot(window->root.get(), u"parent_gate_bell_chooser"_s);
        // Created before the click, so the signal cannot be missed.
        QSignalSpy rung(tab, &ParentHomeTab::gateBellEnded);
        visibleChild<BottomSheet>(nav(), u"ParentGateBellChooser"_s)
            ->findChildren<QPushButton *>(u"ParentChildSelectItem"_s)
            .at(1)
            ->click();
        QVERIFY(rung.wait(5000));
        const QList<RecordedRequest> bells = requestsTo(u"/parent/children/8/arrive-at-gate"_s);
        QCOMPARE(bells.size(), 1);
        QCOMPARE(bells.at(0).verb, QByteArray("POST"));
        // The child is named in the path alone, so the POST has no body.
        QVERIFY(bells.at(0).body.isEmpty());
        QCOMPARE(holder->children().at(1).todayAttendanceFullStatus, std::optional<QString>(u"waiting_at_gate"_s));
        QVERIFY(
            settle([&] { return window->snacks.contains(u"הצוות יודע שהילד/ה בשער. הצליל יישמע אצל המטפלים."_s); }));
        // One child left: it rings at once.
        QTRY_COMPARE(tab->callToActionText(), u"הילד/ה הגיע/ה לשער"_s);
        tab->callToAction()->click();
        // wait() returns only for a new emission, so the first ring's signal cannot satisfy it.
        QVERIFY(rung.wait(5000));
        QCOMPARE(requestsTo(u"/parent/children/7/arrive-at-gate"_s).size(), 1);
        QTRY_COMPARE(tab->callToActionText(), u"דיווח יציאה"_s);

        // A refused ring patches nothing.
        fx->server.enqueue(refusalReply(409, u"already_marked"_s, u"הילד/ה כבר סומן/ה היום."_s));
        runTask(tab->triggerGateBell(7));
        QVERIFY(settle([&] { return window->snacks.last() == u"שגיאה: הילד/ה כבר סומן/ה היום."_s; }));
    }

    // Walks one sheet through choosing, dates, a failed send and a successful one. The steps build
    // on each other: the child, reason and dates set early are what the final body is checked
    // against.
    void theAbsenceSheet()
    {
        setUp({homeTabChild(7, u"איתי"_s), homeTabChild(8, u"נועה"_s)});
        auto opened = startTask(ParentAbsenceSheet::show(nav(), auth.get(), holder.get()));
        QTRY_VERIFY(visibleChild<ParentAbsenceSheet>(nav()));
        auto *sheet = visibleChild<ParentAbsenceSheet>(nav());
        QCOMPARE(sheet->childChips().size(), 2);
        QVERIFY(!sheet->sendButton()->isEnabled());
        sheet->childChips().at(0)->click();
        QVERIFY(sheet->sendButton()->isEnabled());
        sheet->childChips().at(0)->click();
        QVERIFY(!sheet->sendButton()->isEnabled());
        // Chips toggle, so after on and off this third tap leaves child 7 chosen for the rest of
        // the case.
        sheet->childChips().at(0)->click();

        // The reason text shows only for "other" and goes only with it.
        QVERIFY(!sheet->reasonText()->isVisible());
        sheet->setReason(u"other"_s);
        QVERIFY(sheet->reasonText()->isVisible());
        // The fixture's clock makes this date today, and the sheet starts on it. The later dates
        // in this case are counted from it.
        QCOMPARE(sheet->startBox()->text(), u"יום שלישי, 15 בדצמבר 2026"_s);

        // The end picker runs from the start to 60 days after it.
        auto picking = startTask(sheet->pickEnd());
        QTRY_VERIFY(shownDatePicker(nav()));
        QCOMPARE(shownDatePicker(nav())->minimumDate(), QDate(2026, 12, 15));
        // 15 December plus 60 days: 16 days reach 31 December, 31 more cover January, and the last
        // 13 end on 13 February.
        QCOMPARE(shownDatePicker(nav())->maximumDate(), QDate(2027, 2, 13));
        // Popped without a result, which counts as a cancel and leaves the end date unset.
        nav()->pop();
        QTRY_VERIFY(picking->finished);
        QVERIFY(!sheet->endDate());
        sheet->setEndDate(QDate(2026, 12, 17));
        // Both ends count: the 15th, 16th and 17th make 3 days.
        QCOMPARE(sheet->totalLabel()->text(), u"סה\"כ: 3 ימים"_s);
        saveShot(window->root.get(), u"parent_absence_sheet"_s);
        // A start after the end clears the end.
        sheet->setStartDate(QDate(2026, 12, 18));
        QVERIFY(!sheet->endDate());
        QVERIFY(!sheet->totalLabel()->isVisible());
        sheet->setStartDate(QDate(2026, 12, 15));
        sheet->setEndDate(QDate(2026, 12, 17));

        // A failure keeps everything.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        QSignalSpy ended(sheet, &ParentAbsenceSheet::sendEnded);
        sheet->sendButton()->click();
        QVERIFY(ended.wait(5000));
        QVERIFY(settle([&] { return window->snacks.last().startsWith(u"שגיאה: "_s); }));
        QVERIFY(visibleChild<ParentAbsenceSheet>(nav()));
        QCOMPARE(sheet->chosenChild(), std::optional<qint64>(7));
        QCOMPARE(sheet->endDate(), std::optional<QDate>(QDate(2026, 12, 17)));

        // The backend's count wins; the children reload.
        fx->server.clearRequests();
        // 5 differs on purpose from the 3 days the sheet worked out, so the message shows whose
        // count was used. The replies are used in order: first the report, then the reload.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"days"_s, 5}}));
        fx->server.enqueue(CannedReply::json(
            200, homeChildrenBody({homeTabChild(7, u"איתי"_s), homeTabChild(8, u"נועה"_s)}, u"combined"_s)));
        sheet->sendButton()->click();
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נשמר בהצלחה (5 ימים)"_s); }));
        QTRY_COMPARE(requestsTo(u"/children"_s).size(), 1);
        const QList<RecordedRequest> sent = requestsTo(u"/parent/report-absence"_s);
        QCOMPARE(sent.size(), 1);
        // With "other" the reason_text key is sent even when the text is empty.
        QCOMPARE(sent.at(0).body,
                 QByteArray(R"({"child_id":7,"reason":"other","reason_text":"","date":"2026-12-15",)"
                            R"("end_date":"2026-12-17"})"));
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נשמר בהצלחה (5 ימים)"_s); }));
    }

    // Covers the shortest body. Text typed under "other" is dropped once the reason changes to
    // "sick", and with no end date chosen there is no end_date key.
    void aOneDayAbsenceAfterOtherText()
    {
        setUp({homeTabChild(7, u"איתי"_s)});
        auto opened = startTask(ParentAbsenceSheet::show(nav(), auth.get(), holder.get()));
        QTRY_VERIFY(visibleChild<ParentAbsenceSheet>(nav()));
        auto *sheet = visibleChild<ParentAbsenceSheet>(nav());
        sheet->childChips().at(0)->click();
        sheet->setReason(u"other"_s);
        sheet->reasonText()->setPlainText(u"חתונה"_s);
        sheet->setReason(u"sick"_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"days"_s, 1}}));
        fx->server.setDefaultReply(
            CannedReply::json(200, homeChildrenBody({homeTabChild(7, u"איתי"_s)}, u"combined"_s)));
        sheet->sendButton()->click();
        // The list is searched for the whole text, so a message with a day count added would not
        // match: a single day is reported without one.
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נשמר בהצלחה"_s); }));
        QCOMPARE(requestsTo(u"/parent/report-absence"_s).at(0).body,
                 QByteArray(R"({"child_id":7,"reason":"sick","date":"2026-12-15"})"));
        QVERIFY(settle([&] { return window->snacks.contains(u"הדיווח נשמר בהצלחה"_s); }));
    }

    // Checks when sending is allowed, then a refusal followed by a second send from the same open
    // sheet. The boxes start ticked, so choosing the child is enough to enable the button.
    void theHealthDeclarationSheet()
    {
        setUp({homeTabChild(7, u"איתי"_s)});
        auto opened = startTask(ParentHealthDeclarationSheet::show(nav(), auth.get(), holder.get()));
        QTRY_VERIFY(visibleChild<ParentHealthDeclarationSheet>(nav()));
        auto *sheet = visibleChild<ParentHealthDeclarationSheet>(nav());
        // One child must still be tapped; every box must stay ticked.
        QVERIFY(!sheet->sendButton()->isEnabled());
        sheet->childChips().at(0)->click();
        QVERIFY(sheet->sendButton()->isEnabled());
        sheet->confirmations().at(1)->click();
        QVERIFY(!sheet->sendButton()->isEnabled());
        sheet->confirmations().at(1)->click();
        QVERIFY(sheet->sendButton()->isEnabled());
        saveShot(window->root.get(), u"parent_health_sheet"_s);

        fx->server.enqueue(refusalReply(400, u"declaration_incomplete"_s, u"יש לאשר את כל סעיפי ההצהרה."_s));
        QSignalSpy ended(sheet, &ParentHealthDeclarationSheet::sendEnded);
        sheet->sendButton()->click();
        QVERIFY(ended.wait(5000));
        QVERIFY(settle([&] { return window->snacks.last() == u"שגיאה: יש לאשר את כל סעיפי ההצהרה."_s; }));
        QCOMPARE(sheet->chosenChild(), std::optional<qint64>(7));

        // Nothing is tapped again before this send, so it succeeds only if the refusal left the
        // child and the ticks as they were.
        fx->server.enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}}));
        sheet->sendButton()->click();
        QVERIFY(settle([&] { return window->snacks.contains(u"הצהרת הבריאות נשלחה בהצלחה"_s); }));
        const QList<RecordedRequest> sent = requestsTo(u"/health-declaration"_s);
        // Both attempts are recorded here because the requests were not cleared in between; index
        // 1 is the one that was accepted.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).body,
                 QByteArray(R"({"child_id":7,"is_healthy":true,"no_contact":true,"no_symptoms":true})"));
        QVERIFY(settle([&] { return window->snacks.contains(u"הצהרת הבריאות נשלחה בהצלחה"_s); }));
    }

    // A load that hangs with no children: nothing at a foreground check
    // 17 s in, the notice when the watchdog fires at 20 s, and "נסה שוב"
    // loads again. The menu without a menu shows its two placeholders.
    void theWatchdogAndTheEmptyMenu()
    {
        // Built by hand because setUp() waits for its children load to finish, and this load must
        // never do so.
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        holder = std::make_unique<ChildrenProvider>();
        window = std::make_unique<HomeWindow>(480, 860);
        fx->server.enqueue(CannedReply::neverAnswer());
        auto hanging = startTask(holder->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth)));
        // Waits until the hanging request has reached the server and taken the queued reply, so
        // the requests that follow get the default one.
        QTRY_COMPARE(fx->server.count(), 1);
        QVERIFY(holder->isLoading());
        fx->server.setDefaultReply(CannedReply::json(200, homeChildrenBody({homeTabChild(7, u"איתי"_s)}, u"direct"_s)));
        hideHomeCards();
        auto *tab = new ParentHomeTab(
            auth.get(), holder.get(), [](int) {}, [](const QString &, const QVariantMap &) {});
        nav()->push(tab, RouteSettings(u"/"_s));
        // The menu loads apart from the children, so its card finishes while the children are
        // still pending.
        QTRY_VERIFY(!tab->menuCard()->isLoading());
        QStringList times;
        for (QLabel *time : tab->menuCard()->findChildren<QLabel *>(u"ParentMenuRowTime"_s))
            times << time->text();
        QCOMPARE(times, (QStringList{u"08:00"_s, u"12:30"_s}));
        QCOMPARE(tab->menuCard()->rows().at(0).description, u"לא פורסם עדיין"_s);
        // Without a loaded child there is nobody to report, so no action is offered.
        QVERIFY(!tab->callToAction());

        // The watchdog runs on the fake clock, so 17 s and then 3 s make its 20 s without real
        // waiting. Resuming in between must neither show the notice early nor restart the count,
        // or the last 3 s would not be enough.
        fx->clock.advance(17000);
        AppLifecycle::instance().notifyResumed();
        QVERIFY(!tab->showsSlowNotice());
        fx->clock.advance(3000);
        QVERIFY(tab->showsSlowNotice());
        QCOMPARE(tab->childrenNoticeText(), u"הטעינה נמשכת מעבר לרגיל. ייתכן שהחיבור לאינטרנט איטי."_s);
        saveShot(window->root.get(), u"parent_home_slow_notice"_s);

        QSignalSpy retried(tab, &ParentHomeTab::retryEnded);
        tab->retryButton()->click();
        QVERIFY(retried.wait(5000));
        QVERIFY(!tab->showsSlowNotice());
        // The retry gets through although the first load is still unanswered. Its body has one
        // unmarked child under the "direct" model, so the action is a check-in, not a gate bell.
        QTRY_COMPARE(tab->callToActionText(), u"דיווח כניסה"_s);
    }
};

// Supplies main() for this class. The .moc include after it is needed because the Q_OBJECT class
// is defined in a .cpp file.
NUVELA_TEST_MAIN(TestParentHomeTab)
#include "tst_parent_home_tab.moc"
