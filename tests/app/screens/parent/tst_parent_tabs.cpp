// The parent home's attendance, messages and journal tabs and the events,
// weekend-rota and monthly-report pages against a recording server: one
// day request per child, the gate button and its reports, the incoming
// merge and its empty texts, the journal's requests, the rota's chips and
// certificates, and the report's check, download and print. With
// NUVELA_SCREENSHOT_DIR set it saves pictures of each.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/parent/attendance/monthly_report_dialog.h"
#include "screens/parent/attendance/parent_attendance_tab.h"
#include "screens/parent/services/parent_events_screen.h"
#include "screens/parent/services/parent_journal_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "screens/parent/services/parent_shabbat_screen.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/fake_position_source.h"
#include "support/fake_url_launcher.h"
#include "support/home_window.h"
#include "support/recording_pdf_printer.h"
#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A child as the children list returns it. The default status is the one from which a gate report
// starts, and the failed-report test checks that it is still there afterwards.
QJsonObject tabsChild(qint64 id, const QString &first, const QString &status = u"not_marked"_s)
{
    return {{u"id"_s, id},
            {u"first_name"_s, first},
            {u"last_name"_s, u"גולן"_s},
            {u"class_name"_s, u"כיתת החצבים"_s},
            {u"attendance_status"_s, status}};
}

// The attendance model travels in the same reply as the children, so loading the provider also
// decides which kind of gate report the tab sends.
QJsonObject tabsChildrenBody(const QJsonArray &children, const QString &model)
{
    return {{u"success"_s, true},
            {u"children"_s, children},
            {u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, model}}}};
}

// Takes any JSON value, because the tests send the attendance both as an array of rows and as a
// single bare object.
CannedReply rows(const QJsonValue &attendance)
{
    return CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"attendance"_s, attendance}});
}

// Unlike a check of what is on screen, this also returns hidden labels. They come in the order of
// the widget tree, which the tests compare as the order of rows or steps.
QStringList texts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

// Reads the application's clock instead of the system date, so that the expected day comes from
// the same place as the rest of the date checks here.
QString today()
{
    return Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
}

} // namespace

// Tests call setUp() themselves, since the children and the attendance model differ between them;
// init() makes just the fixture. A test then queues its replies, shows a page, and checks both the
// labels and the requests recorded by the server.
class TestParentTabs : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    // The attendance tab reads its children from here and a gate report writes the new status
    // back, so a test can see the result without looking at the widgets.
    std::unique_ptr<ChildrenProvider> holder;
    std::unique_ptr<HomeWindow> window;

    // Builds everything a page needs, in order: the session, the children and the model from one
    // scripted reply, then the window. It must come first in a test, as show() uses the window and
    // the pages take the two providers.
    void setUp(const QJsonArray &children, const QString &model = u"combined"_s)
    {
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        holder = std::make_unique<ChildrenProvider>();
        fx->server.enqueue(CannedReply::json(200, tabsChildrenBody(children, model)));
        QVERIFY(runTask(holder->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth), true)).ok());
        // The sign-in and the children request are dropped here, so the counts in a test cover the
        // page's own traffic.
        fx->server.clearRequests();
        window = std::make_unique<HomeWindow>(480, 900);
    }

    // Returns copies, oldest first, so the result stays valid after the server's list is cleared.
    // It matches the path alone: a GET and a POST to /attendance both appear.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : fx->server.requests()) {
            if (r.apiPath() == path)
                out.append(r);
        }
        return out;
    }

    // Hands the page to the navigator and returns the same pointer with its own type, so a test
    // can create and show a page in one expression.
    template <typename Page>
    Page *show(Page *page)
    {
        window->navigator->push(page, RouteSettings(u"/test"_s));
        return page;
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup()
    {
        // The window and its pages are destroyed before the providers they point at.
        window.reset();
        // Pages released with deleteLater() are still alive at this point. Running the deferred
        // deletes now keeps them from outliving the providers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        holder.reset();
        auth.reset();
        fx.reset();
        // The factory is set for the whole process, so a scripted location source would otherwise
        // carry over into the next test.
        setAttendancePositionSourceFactory({});
    }

    // One request per child with the day and the child; each card takes its
    // child's row whatever order the replies came in; the button only on the
    // current day for a child not yet in; the chain in each gate state.
    void theTabLoadsEachChildAndShowsTheChains()
    {
        setUp({tabsChild(7, u"תמר"_s), tabsChild(8, u"אלון"_s), tabsChild(9, u"נועה"_s), tabsChild(10, u"איתי"_s)},
              u"direct"_s);
        // Replies are handed out in the order requests arrive, so this row for child 8 need not
        // answer child 8's request. The tab has to go by child_id in the row.
        fx->server.enqueue(rows(QJsonArray{QJsonObject{{u"child_id"_s, 8},
                                                       {u"status"_s, u"being_received"_s},
                                                       {u"check_in_time"_s, u"08:02"_s},
                                                       {u"acknowledged_by_name"_s, u"דנה"_s},
                                                       {u"acknowledged_at"_s, u"08:07:10"_s}}}));
        // The attendance is one object here instead of an array, and it must be read as a single
        // row.
        fx->server.enqueue(rows(QJsonObject{{u"child_id"_s, 9}, {u"status"_s, u"present"_s}}));
        // The repeat count is text and the array ends in an entry that is not an object; the first
        // must read as 3 and the second be passed over.
        fx->server.enqueue(rows(QJsonArray{QJsonObject{{u"child_id"_s, 10},
                                                       {u"status"_s, u"waiting_at_gate"_s},
                                                       {u"bell_repeat_count"_s, u"3"_s},
                                                       {u"check_in_1"_s, u"2025-03-02 08:05:31"_s}},
                                           u"not an object"_s}));
        // One of the four requests fails. No row names child 7, so that card falls back to "not
        // marked", and the tab as a whole shows no error.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        auto *tab = show(new ParentAttendanceTab(auth.get(), holder.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isLoading(), 10000);
        const QList<RecordedRequest> asked = requestsTo(u"/attendance"_s);
        QCOMPARE(asked.size(), 4);
        // A set, because the order in which the requests go out is not part of what is tested.
        QSet<QString> children;
        for (const RecordedRequest &r : asked) {
            QCOMPARE(r.queryValue(u"date"_s), today());
            QVERIFY(!r.hasQuery(u"person_type"_s));
            children.insert(r.queryValue(u"child_id"_s));
        }
        QCOMPARE(children, (QSet<QString>{u"7"_s, u"8"_s, u"9"_s, u"10"_s}));
        QVERIFY(!tab->errorText());
        QCOMPARE(tab->findChild<QPushButton *>(u"AttendanceDateBox"_s)->text(), u"היום"_s);

        QWidget *notIn = tab->findChild<QWidget *>(u"AttendanceCard_7"_s);
        QWidget *receiving = tab->findChild<QWidget *>(u"AttendanceCard_8"_s);
        QWidget *present = tab->findChild<QWidget *>(u"AttendanceCard_9"_s);
        QWidget *waiting = tab->findChild<QWidget *>(u"AttendanceCard_10"_s);
        QVERIFY(notIn && receiving && present && waiting);
        QCOMPARE(notIn->findChild<QPushButton *>(u"AttendanceGateButton"_s)->text(), u"דיווח כניסה"_s);
        QCOMPARE(texts(notIn, u"AttendanceStatusBadge"_s), QStringList{u"לא סומן"_s});
        QVERIFY(!notIn->findChild<QWidget *>(u"GateChainBanner"_s));
        // The acknowledging person's name, when the row has one, replaces the general staff
        // wording in the second and third steps. The last step is listed even though the child has
        // not been received yet.
        QCOMPARE(texts(receiving, u"GateChainTitle"_s),
                 (QStringList{u"הילד/ה דווח/ה בשער"_s, u"דנה ראה/תה את ההתראה"_s, u"דנה בדרך לקבל את הילד/ה"_s,
                              u"הילד/ה התקבל/ה"_s}));
        // The seconds are cut from the acknowledgement time: 08:07:10 is shown as 08:07.
        QVERIFY(texts(receiving, u"GateChainSubtitle"_s).contains(u"בשעה 08:07 — הצליל הופסק במכשירי הצוות"_s));
        QVERIFY(texts(receiving, u"GateChainSubtitle"_s).contains(u"ממתינים לקבלה במעון"_s));
        // The banner carries its state in a dynamic property. It is false while the child is being
        // received and true once the status is present.
        QCOMPARE(receiving->findChild<QWidget *>(u"GateChainBanner"_s)->property("received").toBool(), false);
        QCOMPARE(texts(receiving, u"AttendanceTimeText"_s), QStringList{u"כניסה: 08:02"_s});
        // This row has no acknowledging name, so the same four steps appear with the general
        // wording.
        QCOMPARE(texts(present, u"GateChainTitle"_s),
                 (QStringList{u"הילד/ה דווח/ה בשער"_s, u"הצוות עודכן"_s, u"מטפל/ת בדרך"_s, u"הילד/ה התקבל/ה"_s}));
        QCOMPARE(present->findChild<QWidget *>(u"GateChainBanner"_s)->property("received").toBool(), true);
        QCOMPARE(texts(present, u"AttendanceStatusBadge"_s), QStringList{u"הגיע/ה"_s});
        QCOMPARE(texts(waiting, u"GateChainAlert"_s), QStringList{u"התראה 3 — הצליל יתקבל אצל הצוות עד אישור"_s});
        // Here the entry time comes from check_in_1, a full date and time, of which 08:05 is
        // shown.
        QVERIFY(texts(waiting, u"GateChainSubtitle"_s).contains(u"נשלח בשעה 08:05"_s));
        saveShot(window->root.get(), u"parent_attendance_tab_gate_states"_s);

        // The day before: no button, even for a child marked absent.
        fx->server.clearRequests();
        fx->server.enqueue(rows(QJsonArray{QJsonObject{{u"child_id"_s, 7}, {u"status"_s, u"absent"_s}}}));
        tab->findChild<QToolButton *>(u"AttendancePrevDay"_s)->click();
        // The request count is part of the condition because isLoading() by itself could be read
        // as false before the new load has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isLoading() && requestsTo(u"/attendance"_s).size() == 4, 10000);
        QCOMPARE(requestsTo(u"/attendance"_s).at(0).queryValue(u"date"_s),
                 Clock::instance().now().date().addDays(-1).toString(u"yyyy-MM-dd"_s));
        QVERIFY(tab->findChild<QPushButton *>(u"AttendanceDateBox"_s)->text() != u"היום"_s);
        QVERIFY(!tab->findChild<QPushButton *>(u"AttendanceGateButton"_s));
    }

    // Direct and combined reports share one path and differ in the model named in the body and in
    // the confirmation. The bell has a path of its own that names the child.
    void aGateReportConfirmsByTheModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("direct") << u"direct"_s << u"/attendance"_s << u"הכניסה נרשמה."_s;
        QTest::newRow("combined") << u"combined"_s << u"/attendance"_s << u"הכניסה נרשמה והצוות קיבל התראה."_s;
        QTest::newRow("bell") << u"bell"_s << u"/parent/children/7/arrive-at-gate"_s
                              << u"הצוות יודע שהילד/ה בשער. הצליל יישמע אצל המטפלים."_s;
    }
    void aGateReportConfirmsByTheModel()
    {
        QFETCH(QString, model);
        QFETCH(QString, path);
        QFETCH(QString, confirmation);
        setUp({tabsChild(7, u"תמר"_s)}, model);
        // The location source reports refused access and never gives a position. The report is
        // expected to go out all the same, so a missing location does not stop it.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(std::nullopt, QGeoPositionInfoSource::AccessError);
        });
        fx->server.enqueue(rows(QJsonArray()));
        auto *tab = show(new ParentAttendanceTab(auth.get(), holder.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isLoading(), 10000);
        // Two replies in order: the first answers the report, the second the reload of the day
        // that follows it. The tab needs that row to show the chain.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueue(rows(QJsonArray{QJsonObject{{u"child_id"_s, 7}, {u"status"_s, u"waiting_at_gate"_s}}}));
        // Watching starts before the click, so that the signal cannot be missed.
        QSignalSpy ended(tab, &ParentAttendanceTab::gateReportEnded);
        tab->findChild<QPushButton *>(u"AttendanceGateButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->snacks.contains(confirmation), 10000);
        QList<RecordedRequest> sent;
        // The tab reads the day from /attendance as well, so the GET requests are filtered out
        // before the reports are counted.
        for (const RecordedRequest &r : requestsTo(path)) {
            if (r.verb == "POST")
                sent.append(r);
        }
        QCOMPARE(sent.size(), 1);
        // The body is checked for the two models that post to the attendance path, where
        // flow_source is what tells them apart.
        if (model != u"bell"_s) {
            QCOMPARE(sent.constLast().json.toObject().value(u"flow_source"_s).toString(), model);
            QCOMPARE(sent.constLast().json.toObject().value(u"action"_s).toString(), u"check_in"_s);
        }
        // The provider is updated in two fields. The short status becomes "arrived" in all three
        // models, while the full status keeps the difference: the bell leaves the child waiting at
        // the gate.
        QCOMPARE(holder->children().at(0).attendanceStatus, u"arrived"_s);
        QCOMPARE(holder->children().at(0).todayAttendanceFullStatus,
                 std::optional<QString>(model == u"bell"_s ? u"waiting_at_gate"_s : u"arrived"_s));
        // The tab loads the day again and shows the chain.
        QTRY_VERIFY_WITH_TIMEOUT(tab->findChild<QWidget *>(u"GateChainBanner"_s), 10000);
        if (model == u"bell"_s)
            saveShot(window->root.get(), u"parent_attendance_tab_after_bell"_s);
    }

    // A refusal shows its own text; there is no recovery sheet here.
    void aFailedReportShowsItsOwnText()
    {
        setUp({tabsChild(7, u"תמר"_s)}, u"direct"_s);
        // A position is available in this test, so the refusal comes from the server's reply and
        // not from a failed location read.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(fixAt(31.0, 35.0, 10), QGeoPositionInfoSource::NoError);
        });
        fx->server.enqueue(rows(QJsonArray()));
        auto *tab = show(new ParentAttendanceTab(auth.get(), holder.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!tab->isLoading(), 10000);
        fx->server.enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"gps_out_of_range"_s}, {u"message"_s, u"המיקום שלך מחוץ לטווח המעון."_s}}));
        QSignalSpy ended(tab, &ParentAttendanceTab::gateReportEnded);
        tab->findChild<QPushButton *>(u"AttendanceGateButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->snacks.isEmpty(), 10000);
        // The text has two parts: the general error prefix and the message from the server's
        // reply, which must reach the parent unchanged.
        QVERIFY2(window->snacks.constLast().startsWith(u"שגיאה: "_s), qPrintable(window->snacks.constLast()));
        QVERIFY(window->snacks.constLast().contains(u"המיקום שלך מחוץ לטווח המעון."_s));
        QVERIFY(!window->navigator->findChild<BottomSheet *>());
        // The provider's status must change only after an accepted report, so after a refusal it
        // is still the one from setUp().
        QCOMPARE(holder->children().at(0).attendanceStatus, u"not_marked"_s);
        // The mark that a report is under way has to be cleared after a failure too, or the button
        // would stay blocked for this child.
        QVERIFY(!tab->isSending(7));
        // A button that was replaced may still be waiting for its deferred delete, and findChild()
        // would return it. Destroying such widgets first makes the lookup find the live button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPushButton *button = tab->findChild<QPushButton *>(u"AttendanceGateButton"_s);
        QVERIFY(button && button->isEnabled());
        QCOMPARE(button->text(), u"דיווח כניסה"_s);
    }

    // Both incoming calls failing read as nothing: the empty text, no error;
    // a blank search filters nothing but changes the empty text.
    void theIncomingTabsEmptyTexts()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        // A default reply serves any number of requests, so both incoming calls fail whichever is
        // sent first.
        fx->server.setDefaultReply(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        auto *inbox = show(new ParentInboxTab(auth.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->isLoading() && fx->server.count() >= 2, 10000);
        QVERIFY(!inbox->errorText());
        QCOMPARE(inbox->findChild<QLabel *>(u"ParentInboxMessage"_s)->text(), u"אין הודעות נכנסות"_s);
        // value(0) gives an empty request when none was recorded, so a missing call fails the
        // comparisons below instead of reading past the end of the list.
        const RecordedRequest outbox = requestsTo(u"/messages/outbox"_s).value(0);
        QCOMPARE(outbox.queryValue(u"limit"_s), u"100"_s);
        QCOMPARE(outbox.queryValue(u"offset"_s), u"0"_s);
        QVERIFY(!outbox.hasQuery(u"channel"_s));
        QCOMPARE(requestsTo(u"/messages"_s).size(), 1);
        // Three spaces are not a search, yet the box is not empty: the text for "no match" is
        // shown and the clear button appears. Clearing the box brings back the first text.
        inbox->searchField()->setText(u"   "_s);
        QCOMPARE(inbox->findChild<QLabel *>(u"ParentInboxMessage"_s)->text(), u"לא נמצאו הודעות התואמות לחיפוש"_s);
        QVERIFY(inbox->findChild<QToolButton *>(u"ParentInboxClear"_s)->isVisibleTo(inbox));
        inbox->findChild<QToolButton *>(u"ParentInboxClear"_s)->click();
        QCOMPARE(inbox->searchField()->text(), QString());
        QCOMPARE(inbox->findChild<QLabel *>(u"ParentInboxMessage"_s)->text(), u"אין הודעות נכנסות"_s);
    }

    // The three tabs over one scripted reply: the merged incoming rows with
    // their badges, and the parent's replies with a code of 0.
    void theMessageTabs()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        // The internal message lies in time between the first and second channel items below, so
        // its place in the merged list shows that the rows are sorted by time and not by source.
        const QJsonArray messages{QJsonObject{{u"id"_s, 1},
                                              {u"sender_name"_s, u"רונית כהן"_s},
                                              {u"subject"_s, u"טיול מחר"_s},
                                              {u"body"_s, u"נא להביא כובע ובקבוק מים"_s},
                                              {u"created_at"_s, u"2025-03-02 09:00:00"_s}}};
        // Each item leaves out different fields. The first has a reply, a code of 0 and a matched
        // topic; the second has a channel without a special label and no code; the third has
        // neither a channel nor a reply.
        const QJsonArray items{
            QJsonObject{{u"id"_s, 1},
                        {u"channel"_s, u"sms"_s},
                        {u"sender_name"_s, u"דנה"_s},
                        {u"topic_summary"_s, u"בגדים להחלפה"_s},
                        {u"sent_at"_s, u"2025-03-02 10:00:00"_s},
                        {u"reply_text"_s, u"אביא מחר"_s},
                        {u"parsed_code"_s, 0},
                        {u"received_at"_s, u"2025-03-02 10:05:00"_s},
                        {u"matched_template"_s, u"spare_clothes"_s},
                        {u"matched_topic"_s, u"בגדים להחלפה"_s}},
            QJsonObject{{u"id"_s, 2},
                        {u"channel"_s, u"telegram"_s},
                        {u"template_key"_s, u"gate_update"_s},
                        {u"sent_at"_s, u"2025-03-01 08:00:00"_s},
                        {u"reply_text"_s, u"תודה"_s}},
            QJsonObject{{u"id"_s, 3}, {u"sent_at"_s, u"2025-02-28 08:00:00"_s}, {u"topic_summary"_s, u"איסוף"_s}}};
        // One body holds both "messages" and "items", so it fits either request, and the order in
        // which the two calls arrive does not matter.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"messages"_s, messages}, {u"items"_s, items}}));
        auto *screen = show(new ParentMessagesScreen(auth.get()));
        ParentMessagesContent *content = screen->content();
        QCOMPARE(content->tabs()->count(), 3);
        QCOMPARE(content->tabs()->tabText(0), u"שלח"_s);
        QCOMPARE(content->tabs()->tabText(1), u"נכנס"_s);
        QCOMPARE(content->tabs()->tabText(2), u"יוצא"_s);
        QCOMPARE(content->tabs()->currentIndex(), 0);
        // Both lists load while the first tab is still the current one; neither waits to be
        // opened.
        QTRY_VERIFY_WITH_TIMEOUT(!content->inbox()->isLoading() && !content->outbox()->isLoading(), 10000);
        content->tabs()->setCurrentIndex(1);
        // The rows run newest first: the text message at 10:00, the internal one at 09:00, then 1
        // March and 28 February. A channel without its own label, such as telegram, is shown as it
        // came, and a missing one reads as WhatsApp.
        QCOMPARE(texts(content->inbox(), u"ParentInboxBadge"_s),
                 (QStringList{u"הודעה"_s, u"פנים"_s, u"telegram"_s, u"WhatsApp"_s}));
        QCOMPARE(content->inbox()->shownRows().at(1).sender, u"רונית כהן"_s);
        saveShot(window->root.get(), u"parent_messages_incoming"_s);
        // The word occurs in the body of the internal message and not in its subject, so the
        // search must cover the body.
        content->inbox()->searchField()->setText(u"כובע"_s);
        QCOMPARE(content->inbox()->shownRows().size(), 1);
        content->inbox()->searchField()->clear();

        content->tabs()->setCurrentIndex(2);
        QCOMPARE(content->outbox()->items().size(), 3);
        // A code of 0 is a value and gets its label, so the test must be whether the code is
        // present and not whether it is nonzero. The items without a code show none.
        QCOMPARE(texts(content->outbox(), u"ParentOutboxCode"_s), QStringList{u"קוד 0"_s});
        // Only the first item says which topic the reply was matched to, so there is one such
        // line.
        QCOMPARE(content->outbox()->findChildren<QWidget *>(u"ParentOutboxReplyTo"_s).size(), 1);
        saveShot(window->root.get(), u"parent_messages_outgoing"_s);
        content->tabs()->setCurrentIndex(0);
        saveShot(window->root.get(), u"parent_messages_compose"_s);
    }

    // One child: no chips and no child_id; two: the chips, and a chosen
    // child goes as child_id; the entries grouped by child in reply order.
    void theJournal()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        // Each entry tries one reading rule: the kind may come as "type" or "entry_type", a
        // missing kind becomes a note, an unknown kind is shown as it is, and a missing child name
        // becomes a dash.
        const QJsonArray entries{
            QJsonObject{{u"child_name"_s, u"תמר גולן"_s},
                        {u"type"_s, u"meal"_s},
                        {u"time"_s, u"08:30:00"_s},
                        {u"content"_s, u"דייסה"_s}},
            QJsonObject{{u"child_name"_s, u"אלון גולן"_s}, {u"entry_type"_s, u"incident"_s}, {u"content"_s, u"נפל"_s}},
            QJsonObject{{u"child_name"_s, u"תמר גולן"_s}, {u"content"_s, u"שיחקה"_s}},
            QJsonObject{{u"type"_s, u"xyz"_s}}};
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"entries"_s, entries}}));
        auto *journal = show(new ParentJournalScreen(auth.get(), holder.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading() && requestsTo(u"/journal"_s).size() == 1, 10000);
        // With a single child the date is the whole query; no child_id is sent.
        QCOMPARE(requestsTo(u"/journal"_s).at(0).queryKeys(), QStringList{u"date"_s});
        QCOMPARE(requestsTo(u"/journal"_s).at(0).queryValue(u"date"_s), today());
        // The chip row exists but is hidden for one child, so the check is on visibility and not
        // on whether the widget is found.
        QVERIFY(!journal->findChild<QWidget *>(u"JournalChildChips"_s)->isVisibleTo(journal));
        QCOMPARE(texts(journal, u"JournalGroupName"_s), (QStringList{u"תמר גולן"_s, u"אלון גולן"_s, u"—"_s}));
        // Grouping moves the third entry up to join the first, as both belong to the same child.
        // The kinds therefore read meal, note, incident, xyz, although the reply has the incident
        // second.
        QCOMPARE(texts(journal, u"JournalEntryLabel"_s),
                 (QStringList{u"ארוחה"_s, u"הערה"_s, u"אירוע חריג"_s, u"xyz"_s}));
        // Seconds are dropped, so 08:30:00 becomes 08:30, and entries without a time add no label,
        // which leaves one.
        QCOMPARE(texts(journal, u"JournalEntryTime"_s), QStringList{u"08:30"_s});
        saveShot(window->root.get(), u"parent_journal"_s);
    }

    void theJournalOfSeveralChildren()
    {
        setUp({tabsChild(7, u"תמר"_s), tabsChild(8, u"אלון"_s)});
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"entries"_s, QJsonArray()}}));
        auto *journal = show(new ParentJournalScreen(auth.get(), holder.get()));
        // The first request must be over before a chip is pressed; otherwise the count of 2 below
        // could not be tied to that press.
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading() && requestsTo(u"/journal"_s).size() == 1, 10000);
        QCOMPARE(journal->findChild<QLabel *>(u"JournalEmpty"_s)->text(), u"אין רשומות ליום זה"_s);
        QVERIFY(journal->findChild<QWidget *>(u"JournalChildChips"_s)->isVisibleTo(journal));
        // The chip is named after the child's id, 8, and not after its place in the row.
        journal->findChild<QPushButton *>(u"JournalChip_8"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading() && requestsTo(u"/journal"_s).size() == 2, 10000);
        QCOMPARE(requestsTo(u"/journal"_s).at(1).queryValue(u"child_id"_s), u"8"_s);
        // Changing the day sends a new request, which has to combine the new date with the child
        // chosen before.
        journal->findChild<QToolButton *>(u"JournalPrevDay"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading() && requestsTo(u"/journal"_s).size() == 3, 10000);
        QCOMPARE(requestsTo(u"/journal"_s).at(2).queryValue(u"child_id"_s), u"8"_s); // the choice stays
        QCOMPARE(requestsTo(u"/journal"_s).at(2).queryValue(u"date"_s),
                 Clock::instance().now().date().addDays(-1).toString(u"yyyy-MM-dd"_s));
        // The vacation-day warning follows the shown day, in the parent's calendar.
        QCOMPARE(journal->dayBanner()->role(), CalendarRole::parent);
        QCOMPARE(journal->dayBanner()->date(), Clock::instance().now().date().addDays(-1));
    }

    void theEventsSoonestFirst()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        // The reply is deliberately out of order. It mixes a time with seconds and one without, an
        // event without a time and one without a date.
        const QJsonArray events{
            QJsonObject{{u"id"_s, 1},
                        {u"title"_s, u"עשר"_s},
                        {u"event_date"_s, u"2025-03-05"_s},
                        {u"event_time"_s, u"10:00"_s},
                        {u"location"_s, u"החצר"_s},
                        {u"description"_s, u"כל הכיתות"_s}},
            QJsonObject{{u"id"_s, 2}, {u"title"_s, u"בלי תאריך"_s}},
            QJsonObject{{u"id"_s, 3},
                        {u"title"_s, u"תשע"_s},
                        {u"event_date"_s, u"2025-03-05"_s},
                        {u"event_time"_s, u"09:00:00"_s}},
            QJsonObject{{u"id"_s, 4}, {u"title"_s, u"כל היום"_s}, {u"event_date"_s, u"2025-03-05"_s}}};
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"events"_s, events}}));
        auto *screen = show(new ParentEventsScreen(auth.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && fx->server.count() == 1, 10000);
        QCOMPARE(fx->server.last().queryValue(u"from"_s), today());
        QCOMPARE(fx->server.last().queryValue(u"limit"_s), u"200"_s);
        // On the same day the event without a time comes first, then 09:00 and 10:00. The event
        // without a date goes last, and the next check shows its time as a dash.
        QCOMPARE(texts(screen, u"EventTitle"_s), (QStringList{u"כל היום"_s, u"תשע"_s, u"עשר"_s, u"בלי תאריך"_s}));
        QCOMPARE(texts(screen, u"EventWhen"_s).constLast(), u"—"_s);
        saveShot(window->root.get(), u"parent_events"_s);
    }

    // A girl's completed ceremony with a boy still scheduled: the tick, both
    // chips and the certificate that is a web address; another kind of
    // address opens nothing.
    void theWeekendRota()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        FakeUrlLauncher launcher;
        // The boy has no status, which reads as scheduled, while the girl is completed. The second
        // entry has free text in place of a date, no boy and no certificate, so its card must do
        // without those parts.
        const QJsonArray schedule{QJsonObject{{u"class_name"_s, u"כיתת החצבים"_s},
                                              {u"ceremony_date"_s, u"2025-03-07"_s},
                                              {u"boy_name"_s, u"יונתן"_s},
                                              {u"girl_name"_s, u"תמר"_s},
                                              {u"girl_status"_s, u"completed"_s},
                                              {u"certificate_girl_url"_s, u"https://files.example/cert-girl.pdf"_s},
                                              {u"certificate_boy_url"_s, u"tel:0501234567"_s}},
                                  QJsonObject{{u"ceremony_date"_s, u"שישי הבא"_s}, {u"girl_name"_s, u"תמר"_s}}};
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"schedule"_s, schedule}}));
        auto *screen = show(new ParentShabbatScreen(auth.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->entries().size() == 2, 10000);
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(u"ShabbatCard"_s);
        QCOMPARE(cards.size(), 2);
        // The cards are told apart by their "completed" property, so the test does not depend on
        // their order on the page.
        QWidget *done = cards.at(0)->property("completed").toBool() ? cards.at(0) : cards.at(1);
        QWidget *later = done == cards.at(0) ? cards.at(1) : cards.at(0);
        QVERIFY(done->findChild<QLabel *>(u"ShabbatDoneIcon"_s));
        // The chips run boy first, then girl, so scheduled comes before completed.
        QCOMPARE(texts(done, u"ShabbatStatusChip"_s), (QStringList{u"מתוזמן"_s, u"בוצע"_s}));
        QCOMPARE(texts(later, u"ShabbatDate"_s), QStringList{u"שישי הבא"_s});
        QVERIFY(!later->findChild<QWidget *>(u"ShabbatBoyRow"_s));
        QVERIFY(!later->findChild<QPushButton *>(u"ShabbatGirlCertificate"_s));
        saveShot(window->root.get(), u"parent_weekend_rota"_s);
        // The button is there for any address given, and the address is judged when it is pressed:
        // tel: opens nothing. The https address below is then the single one recorded.
        done->findChild<QPushButton *>(u"ShabbatBoyCertificate"_s)->click();
        QVERIFY(launcher.opened.isEmpty());
        done->findChild<QPushButton *>(u"ShabbatGirlCertificate"_s)->click();
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://files.example/cert-girl.pdf"_s)});
    }

    // Only the JSON value true counts as ready; an empty PDF is not printed;
    // a PDF on another origin gets no token; a ready one prints as "דוח חודשי".
    void theMonthlyReport()
    {
        setUp({tabsChild(7, u"תמר"_s), tabsChild(8, u"אלון"_s)});
        RecordingPdfPrinter printer;
        // A second server has a different origin from the one the session belongs to. That is what
        // lets the test see whether the token is sent elsewhere.
        RecordingServer files;
        auto *dialog = new MonthlyReportDialog(auth.get(), holder->children(), std::make_shared<ApiService>());
        // The popup's task lasts as long as the dialog is open, so it is started and not waited
        // for.
        auto opened = startTask(openPopup(window->navigator, dialog, u"/parent/monthly-report"_s));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(u"MonthlyReportPrompt"_s)->text(),
                 u"לחץ \"בדוק\" כדי לחפש דוח חודשי זמין"_s);
        QCOMPARE(dialog->findChild<QComboBox *>(u"MonthlyReportChild"_s)->itemText(1), u"אלון גולן"_s);
        saveShot(window->root.get(), u"parent_monthly_report_prompt"_s);

        // The reply holds the text "true", which must be treated the same as no report.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"available"_s, u"true"_s}}));
        // Picks the second child, so the path checked below ends in 8 and cannot pass by using the
        // first child of the list.
        dialog->selectChild(8);
        QSignalSpy checked(dialog, &MonthlyReportDialog::checkEnded);
        dialog->findChild<QPushButton *>(u"MonthlyReportCheck"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 10000);
        QCOMPARE(fx->server.last().apiPath(), u"/parent/reports/monthly/8"_s);
        QVERIFY(fx->server.last().queryKeys().isEmpty());
        QCOMPARE(dialog->message(), std::optional<QString>(u"אין דוח זמין"_s));
        QVERIFY(!dialog->reportAddress());

        // Ready, on another origin, empty.
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"available"_s, true}, {u"pdf_url"_s, QString(files.siteUrl() + u"/report.pdf"_s)}}));
        // The status is 200 and the type is right, but the body has no bytes. The dialog therefore
        // has to check the content and not just the status.
        files.enqueue(CannedReply::text(200, QByteArray(), "application/pdf"));
        dialog->findChild<QPushButton *>(u"MonthlyReportCheck"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 2, 10000);
        QVERIFY(dialog->reportAddress());
        // Once a report is ready the check button is hidden and the open button takes over.
        QVERIFY(!dialog->findChild<QPushButton *>(u"MonthlyReportCheck"_s)->isVisibleTo(dialog));
        QCOMPARE(dialog->findChild<QLabel *>(u"MonthlyReportReady"_s)->text(), u"הדוח מוכן!"_s);
        saveShot(window->root.get(), u"parent_monthly_report_ready"_s);
        QSignalSpy openedReport(dialog, &MonthlyReportDialog::openEnded);
        dialog->findChild<QPushButton *>(u"MonthlyReportOpen"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(openedReport.size(), 1, 10000);
        QCOMPARE(files.count(), 1);
        // The request still names the PDF type it accepts, but carries no sign-in header, because
        // the address is not on the session's own server.
        QVERIFY(!files.last().hasHeader("Authorization"));
        QCOMPARE(files.last().header("Accept"), QByteArray("application/pdf"));
        QVERIFY(window->snacks.contains(u"הדוח התקבל ריק. נסה שוב."_s));
        QVERIFY(printer.jobs.isEmpty());
        QVERIFY(dialog->reportAddress()); // it can be opened again
    }

    void aReadyReportGoesToThePrintDialog()
    {
        setUp({tabsChild(7, u"תמר"_s)});
        RecordingPdfPrinter printer;
        auto *dialog = new MonthlyReportDialog(auth.get(), holder->children(), std::make_shared<ApiService>());
        auto opened = startTask(openPopup(window->navigator, dialog, u"/parent/monthly-report"_s));
        QTRY_VERIFY(dialog->isVisible());
        // The address is on the same server as the session this time, so the download is expected
        // to carry the token.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"available"_s, true},
                        {u"pdf_url"_s, QString(fx->server.siteUrl() + u"/wp-json/nuvela/v1/r.pdf"_s)}}));
        fx->server.enqueue(CannedReply::text(200, "%PDF-1.4 report", "application/pdf"));
        // Both spies are attached before the first press, since checking and opening each end with
        // their own signal.
        QSignalSpy checked(dialog, &MonthlyReportDialog::checkEnded);
        QSignalSpy openedReport(dialog, &MonthlyReportDialog::openEnded);
        dialog->findChild<QPushButton *>(u"MonthlyReportCheck"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 10000);
        dialog->findChild<QPushButton *>(u"MonthlyReportOpen"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(openedReport.size(), 1, 10000);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.at(0).name, u"דוח חודשי"_s);
        // The printer receives exactly the bytes that were downloaded, and the dialog stays open
        // afterwards so that the report can be opened again.
        QCOMPARE(printer.jobs.at(0).document, QByteArray("%PDF-1.4 report"));
        QVERIFY(dialog->isVisible());

        // A download that fails keeps the address and says so.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        dialog->findChild<QPushButton *>(u"MonthlyReportOpen"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(openedReport.size(), 2, 10000);
        // After the failure the printer still has one job, the one from the first download, and
        // the address is kept for another try.
        QVERIFY(window->snacks.constLast().startsWith(u"שגיאה: "_s));
        QVERIFY(dialog->reportAddress());
        QCOMPARE(printer.jobs.size(), 1);
    }

    // No child: a snack bar and no dialog.
    void noChildNoDialog()
    {
        setUp({});
        // With no children there is no dialog to wait for, so the task finishes by itself after
        // showing the message.
        auto shown = startTask(showMonthlyReportDialog(window->navigator, auth.get(), holder.get()));
        QTRY_VERIFY(shown->finished);
        // The whole list is compared, so a second message would fail the test as well.
        QCOMPARE(window->snacks, QStringList{u"אין ילדים רשומים"_s});
        QVERIFY(!window->navigator->findChild<MonthlyReportDialog *>());
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
NUVELA_TEST_MAIN(TestParentTabs)
#include "tst_parent_tabs.moc"
