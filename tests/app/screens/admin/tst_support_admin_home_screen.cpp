// The support administrator's home against a scripted server: first-visit
// loads, the daycare search's query, the entry's confirmation and what it
// posts, the broadcast dialog, status changes and the failed reload, and
// the record texts of the tabs.

#include "screens/admin/support_admin_home_screen.h"
#include "screens/admin/system_stats_tab.h"
#include "screens/admin/user_search_tab.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/support/support_help_request_button.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Drives the support home, the statistics tab and the user search tab as real widgets, while a
// scripted server hands out canned replies and records what was sent. init() gives each test its
// own fixture, restored session, bridge and navigator. A test queues a reply before the step that
// consumes it, then checks the recorded request, the widgets or the last snack. Signal spies and
// QCoro::waitFor mark the moment when results can be read, and replies queued together are taken
// in order.
class TstSupportAdminHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<RecordingUiBridge> bridge;
    // Dialogs are looked up under the navigator, not under the home, so the tests search nav for
    // their buttons and fields.
    std::unique_ptr<Navigator> nav;

    // Counts by verb and path; the path carries no query, so searches with different q values
    // count together.
    int countFor(const QByteArray &verb, const QString &path) const
    {
        int n = 0;
        // The comparison is a bool, added as 0 or 1.
        for (const RecordedRequest &r : fx->server.requests())
            n += r.verb == verb && r.apiPath() == path;
        return n;
    }
    // The scan goes on to the end, so the newest match wins, whatever its verb, and no match gives
    // null. The result points at a recorded entry instead of copying it, so the tests read it
    // before they cause more requests.
    const RecordedRequest *lastTo(const QString &path) const
    {
        const RecordedRequest *found = nullptr;
        for (const RecordedRequest &r : fx->server.requests())
            if (r.apiPath() == path)
                found = &r;
        return found;
    }
    // Opens the home and waits for its first requests load, giving null if that takes over ten
    // seconds; callers check this before using the pointer. The spy is attached before the push,
    // so a load started by the push is seen. A test that needs certain requests in the list queues
    // their reply before calling this.
    SupportAdminHomeScreen *open()
    {
        auto *home = new SupportAdminHomeScreen(auth.get());
        QSignalSpy loaded(home, &SupportAdminHomeScreen::requestsLoaded);
        nav->push(home, {u"/support-admin"_s});
        return loaded.wait(10000) ? home : nullptr;
    }
    // One usable daycare and one whose id "x" reads as 0 and whose name is blank, so a single
    // reply covers both the row with an entry button and the row without.
    static QJsonObject daycaresReply()
    {
        return {{u"daycares"_s,
                 QJsonArray{QJsonObject{{u"id"_s, 1}, {u"name"_s, u"גן נובלה הדגמה"_s}, {u"city"_s, u"תל אביב"_s}},
                            QJsonObject{{u"id"_s, u"x"_s}, {u"name"_s, u""_s}}}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The session has to be in storage before restoreWithProbe() reads it; the token check
        // below stops a test from running without one.
        fx->storeSession(u"support_admin"_s, u"tok"_s, u"ref"_s, u"0"_s);
        // The probe's acting state reads as none (the default reply).
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        nav->resize(500, 800);
        nav->show();
        // Answers whatever a test does not script, so the tests queue just the replies whose
        // content or order matters to them.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{}));
        // The statistics tab loads beside the requests when the home opens;
        // it takes none of the replies these tests script in order.
        fx->server.setApart(u"/admin/support/system-stats"_s, CannedReply::json(200, QJsonObject{}));
    }
    void cleanup()
    {
        // The navigator goes first because its screens hold a plain pointer to auth. Deferred
        // deletions are then run by hand while auth and the server still exist; the fixture goes
        // last.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        auth.reset();
        fx.reset();
    }

    void recordTexts()
    {
        // The id is text and the name is blank: the id still reads as 7, the title falls back to
        // the number, and the subtitle joins id, city and phone.
        const QJsonObject daycare{{u"id"_s, u"7"_s}, {u"name"_s, u""_s}, {u"city"_s, u"חיפה"_s}, {u"phone"_s, u"04"_s}};
        QCOMPARE(support_admin::daycareId(daycare), 7);
        // An id that is not a number reads as 0, which the daycares list treats as not enterable.
        QCOMPARE(support_admin::daycareId(QJsonObject{{u"id"_s, u"x"_s}}), 0);
        QCOMPARE(support_admin::daycareTitle(daycare), u"מעון #7"_s);
        QCOMPARE(support_admin::daycareSubtitle(daycare), u"מזהה: 7 · חיפה · 04"_s);
        QCOMPARE(support_admin::auditText(QJsonObject{
                     {u"action"_s, u"a"_s}, {u"entity_type"_s, u"e"_s}, {u"entity_id"_s, 3}, {u"actor_user_id"_s, 1}}),
                 u"פעולה: a\nישות: e #3\nאדמין (מזהה אפליקציה): 1"_s);
        // Has no message, so the details end with the fixed "no further message" text after the
        // status.
        const QJsonObject request{{u"id"_s, 4},
                                  {u"status"_s, u"cancelled_by_user"_s},
                                  {u"daycare_id"_s, 1},
                                  {u"requester_user_type"_s, u"parent"_s},
                                  {u"requester_user_id"_s, 9}};
        QCOMPARE(support_admin::requestTitle(request), u"מעון 1 · parent #9"_s);
        QCOMPARE(support_admin::requestSubtitle(request), u"קריאה 4"_s);
        QCOMPARE(support_admin::requestDetails(request), u"סטטוס: בוטל על ידי המשתמש\n\nללא הודעה נוספת"_s);
        // The same status is worded differently for the user than in the details above, and an
        // unknown status passes through unchanged.
        QCOMPARE(support_help::userStatusLabel(u"cancelled_by_user"_s), u"בוטל על ידך"_s);
        QCOMPARE(support_help::userStatusLabel(u"weird"_s), u"weird"_s);
        // Numeric text is accepted, a value that is not an object gives 0, and a fraction is cut,
        // not rounded: 2.9 gives 2.
        QCOMPARE(system_stats::intOf(QJsonObject{{u"n"_s, u"12"_s}}, u"n"_s), 12);
        QCOMPARE(system_stats::intOf(QJsonValue(3), u"n"_s), 0);
        QCOMPARE(system_stats::intOf(QJsonObject{{u"n"_s, 2.9}}, u"n"_s), 2);
        // The counts 3, 2, 1 would put parent first if sorted downwards and owner first if sorted
        // upwards; employee first and parent last shows the rows follow the role name.
        const auto rows = system_stats::roleRows(
            QJsonObject{{u"by_role"_s, QJsonObject{{u"parent"_s, 3}, {u"employee"_s, 2}, {u"owner"_s, 1}}}});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).first, u"  · employee"_s);
        QCOMPARE(rows.at(2).first, u"  · parent"_s);
        // The second argument is the fallback for text that is not a number; "7" is read and the 4
        // ignored.
        QCOMPARE(user_search::countOf(QJsonValue(u"x"_s), 4), 4);
        QCOMPARE(user_search::countOf(QJsonValue(u"7"_s), 4), 7);
    }

    // Daycares load on their first visit only; an empty search sends no q.
    void firstVisitAndSearch()
    {
        SupportAdminHomeScreen *home = open();
        QVERIFY(home);
        QCOMPARE(countFor("GET", u"/admin/support/daycares"_s), 0);
        // Queued after open(), since the requests load made there would otherwise take this reply.
        fx->server.enqueue(CannedReply::json(200, daycaresReply()));
        QSignalSpy daycares(home, &SupportAdminHomeScreen::daycaresLoaded);
        home->showTab(SupportAdminHomeScreen::daycaresTab);
        QVERIFY(daycares.wait(10000));
        const RecordedRequest *first = lastTo(u"/admin/support/daycares"_s);
        QVERIFY(first && !first->hasQuery(u"q"_s));
        QCOMPARE(first->queryValue(u"limit"_s), u"50"_s);
        // Only the daycare with an id of 1 or more has "כניסה".
        QCOMPARE(home->findChildren<QPushButton *>(u"SupportDaycareEnter"_s).size(), 1);
        // Leaving the tab and coming back must not load again, so the count stays at one.
        home->showTab(SupportAdminHomeScreen::requestsTab);
        home->showTab(SupportAdminHomeScreen::daycaresTab);
        QCOMPARE(countFor("GET", u"/admin/support/daycares"_s), 1);
        // Spaces alone count as an empty search: the text is trimmed before deciding whether to
        // send q. The next search shows the same trimming on a real word.
        home->daycareSearchField()->setText(u"   "_s);
        QCoro::waitFor(home->loadDaycares());
        QVERIFY(!lastTo(u"/admin/support/daycares"_s)->hasQuery(u"q"_s));
        home->daycareSearchField()->setText(u" צפון "_s);
        QCoro::waitFor(home->loadDaycares());
        QCOMPARE(lastTo(u"/admin/support/daycares"_s)->queryValue(u"q"_s), u"צפון"_s);
    }

    // "אני מאשר/ת" posts the acknowledgement and reads the acting state; a refusal shows without "Exception: ".
    void enteringADaycare()
    {
        SupportAdminHomeScreen *home = open();
        QVERIFY(home);
        QSignalSpy ended(home, &SupportAdminHomeScreen::actionEnded);
        // The order matters: the first reply answers the posted acknowledgement, the second the
        // reading of the acting state that follows it.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"assume"_s, QJsonObject{{u"active"_s, true}, {u"store_name"_s, u"גן נובלה הדגמה"_s}}}}));
        home->promptAssumeDaycare(1, u"גן נובלה הדגמה"_s);
        QPushButton *yes = nullptr;
        // The assignment inside the condition repeats the lookup until the dialog is there and
        // keeps the button for the click.
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(u"SupportAssumeConfirm"_s)));
        yes->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(lastTo(u"/admin/support/assume-daycare"_s)->json.toObject(),
                 (QJsonObject{{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}));
        QVERIFY(auth->supportAssumeActive());
        QCOMPARE(auth->supportAssumeStoreName(), std::optional<QString>(u"גן נובלה הדגמה"_s));

        // The second dialog uses the same object name, so the first must be gone or the lookup
        // below could find its old button.
        QTRY_VERIFY(!nav->findChild<QPushButton *>(u"SupportAssumeConfirm"_s));
        // One reply is enough here, since the refused post is what ends the action.
        fx->server.enqueue(CannedReply::json(403, QJsonObject{{u"message"_s, u"אין הרשאה למעון"_s}}));
        home->promptAssumeDaycare(2, u"x"_s);
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(u"SupportAssumeConfirm"_s)));
        yes->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(bridge->snacks.last(), u"אין הרשאה למעון"_s);
    }

    void broadcast()
    {
        SupportAdminHomeScreen *home = open();
        QVERIFY(home);
        home->showOrgBroadcastDialog();
        QPushButton *send = nullptr;
        QTRY_VERIFY((send = nav->findChild<QPushButton *>(u"OrgBroadcastSend"_s)));
        nav->findChild<QLineEdit *>(u"OrgBroadcastTitle"_s)->setText(u"עדכון"_s);
        // Title filled, message still empty: the dialog has to stay open and nothing may be
        // posted.
        send->click();
        QVERIFY(nav->findChild<QPushButton *>(u"OrgBroadcastSend"_s));
        QCOMPARE(countFor("POST", u"/admin/support/org-broadcast"_s), 0);
        // The spaces around the word are there to be trimmed; the posted message below has none.
        nav->findChild<QPlainTextEdit *>(u"OrgBroadcastMessage"_s)->setPlainText(u" שלום "_s);
        // Index 1 must be the entry that posts "parents_all", so reordering the audience list
        // breaks the check below.
        nav->findChild<QComboBox *>(u"OrgBroadcastAudience"_s)->setCurrentIndex(1);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"sent_count"_s, 12}}));
        QSignalSpy ended(home, &SupportAdminHomeScreen::actionEnded);
        send->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(lastTo(u"/admin/support/org-broadcast"_s)->json.toObject(),
                 (QJsonObject{{u"title"_s, u"עדכון"_s}, {u"message"_s, u"שלום"_s}, {u"audience"_s, u"parents_all"_s}}));
        // The 12 comes from sent_count in the reply.
        QCOMPARE(bridge->snacks.last(), u"נשלח פוש ל־12 מכשירים"_s);
    }

    // A status change reloads the requests, and the audit log only once it was loaded; a failed reload shows the error.
    void statusChangeAndFailedReload()
    {
        // Queued before open(), so that the first requests load takes it and the list starts with
        // one request.
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"requests"_s, QJsonArray{QJsonObject{{u"id"_s, 3}, {u"status"_s, u"open"_s}}}}}));
        SupportAdminHomeScreen *home = open();
        QVERIFY(home);
        QCOMPARE(home->requests().size(), 1);
        // Nothing is queued for the change or the reload after it; both get the default empty
        // object with status 200, which counts as success.
        QCoro::waitFor(home->changeStatus(3, u"closed"_s));
        QCOMPARE(lastTo(u"/admin/support/help-requests/3/status"_s)->json.toObject(),
                 (QJsonObject{{u"status"_s, u"closed"_s}}));
        QCOMPARE(bridge->snacks.last(), u"הסטטוס עודכן"_s);
        QCOMPARE(countFor("GET", u"/admin/support/audit-log"_s), 0);
        // First audit load. From here on a status change reloads the log as well, so the next
        // change brings the count from 1 to 2.
        QCoro::waitFor(home->loadAudit());
        QCOMPARE(lastTo(u"/admin/support/audit-log"_s)->queryValue(u"limit"_s), u"100"_s);
        QCoro::waitFor(home->changeStatus(3, u"open"_s));
        QCOMPARE(countFor("GET", u"/admin/support/audit-log"_s), 2);

        // Taken by the reload below; its message has to appear in the tab's error label together
        // with a retry button.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בשרת"_s}}));
        QCoro::waitFor(home->loadRequests());
        QLabel *error = home->findChild<QLabel *>(u"SupportRequestsError"_s);
        QVERIFY(error && error->text() == u"תקלה בשרת"_s);
        QVERIFY(home->findChild<QPushButton *>(u"SupportRequestsErrorRetry"_s));
    }

    // "רענן" loads the figures again and rebuilds the tab, header row
    // included: once per press, with nothing of the old build left behind.
    void statisticsRefresh()
    {
        const QJsonObject stats{
            {u"generated_at"_s, u"2026-12-15 10:00"_s},
            {u"daycares"_s, QJsonObject{{u"total"_s, 3}}},
            {u"sessions"_s, QJsonObject{{u"active_tokens"_s, 4}, {u"by_role"_s, QJsonObject{{u"owner"_s, 1}}}}}};
        // Replaces the empty statistics reply set in init(), and keeps answering each later load,
        // so the presses need no queue.
        fx->server.setApart(u"/admin/support/system-stats"_s, CannedReply::json(200, stats));
        // Stands alone without the home; the tab starts its first load itself, and the wait below
        // is for that load.
        SystemStatsTab tab(auth.get());
        tab.resize(500, 800);
        tab.show();
        QSignalSpy ended(&tab, &SystemStatsTab::loadEnded);
        QVERIFY(ended.wait(10000));
        for (int press = 1; press <= 3; ++press) {
            // Looked up again on each press, because the rebuild replaces the button and the
            // earlier pointer would no longer be valid.
            auto *refresh = tab.findChild<QPushButton *>(u"SystemStatsRefresh"_s);
            QVERIFY(refresh && refresh->isEnabled());
            QTest::mouseClick(refresh, Qt::LeftButton);
            QVERIFY(ended.wait(10000));
            // The replaced widgets are deleted later through the event queue. Without running
            // those deletions here, the counts below could include the old build.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(tab.findChildren<QPushButton *>(u"SystemStatsRefresh"_s).size(), 1);
            const QList<QLabel *> updated = tab.findChildren<QLabel *>(u"SystemStatsUpdated"_s);
            QCOMPARE(updated.size(), 1);
            QCOMPARE(updated.first()->text(), u"עודכן: 2026-12-15 10:00"_s);
            // Six cards after each of the three presses; a leftover build would raise the number.
            QCOMPARE(tab.findChildren<QWidget *>(u"SystemStatsCard"_s).size(), 6);
        }
    }

    // Under three characters nothing is sent and the old results stay.
    void userSearch()
    {
        UserSearchTab tab(auth.get());
        // The count "x" is not a number, so the number of results, 1, is used instead. The blank
        // name gives the "(no name)" text.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"results"_s, QJsonArray{QJsonObject{{u"role"_s, u"parent"_s}, {u"name"_s, u""_s}}}},
                        {u"count"_s, u"x"_s}}));
        // Three characters, the shortest search that is sent.
        tab.field()->setText(u"יעל"_s);
        QCoro::waitFor(tab.search());
        QCOMPARE(tab.resultCount(), 1);
        QCOMPARE(tab.findChild<QLabel *>(u"UserSearchResultName"_s)->text(), u"(ללא שם)"_s);
        const int sent = fx->server.count();
        // Four characters as typed but two once trimmed, so the minimum applies to the trimmed
        // text. The request count stays as it was, and the earlier result is still there beside
        // the error.
        tab.field()->setText(u" ab "_s);
        QCoro::waitFor(tab.search());
        QCOMPARE(fx->server.count(), sent);
        QCOMPARE(tab.errorText(), std::optional<QString>(u"נדרשים לפחות 3 תווים לחיפוש"_s));
        QCOMPARE(tab.results().size(), 1);
    }
};

NUVELA_TEST_MAIN(TstSupportAdminHomeScreen)
#include "tst_support_admin_home_screen.moc"
