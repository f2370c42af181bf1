// The kiosk home and its emergency page over a scripted backend: a class
// kiosk lists its class's children and every staff entry; a tap sends the
// arrival alone and tells how it went (green only when the mark was
// saved); the emergency page sends one alert, says it reached the managers
// only after the backend took it, offers "נסה שוב" otherwise, and copies
// the emergency numbers.

#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/tablet/emergency_kiosk_screen.h"
#include "screens/tablet/tablet_kiosk_home.h"
#include "widgets/shell/search_bar_visibility.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// All children share one last name, so a tile's full name differs only by its first name.
QJsonObject child(int id, const QString &first, int classId)
{
    return QJsonObject{{u"id"_s, id}, {u"first_name"_s, first}, {u"last_name"_s, u"כהן"_s}, {u"class_id"_s, classId}};
}

// One body that answers every read of the kiosk: the children, today's
// attendance and the staff.
QJsonObject kioskReplies()
{
    // The class ids 3, 4, 3 make the class filter visible: a kiosk for class 3 must drop child 2
    // and keep 1 and 3. The middle staff entry carries the text "x" as its id, so it can be listed
    // but not marked.
    return QJsonObject{
        {u"success"_s, true},
        {u"children"_s, QJsonArray{child(1, u"נועה"_s, 3), child(2, u"איתי"_s, 4), child(3, u"מאיה"_s, 3)}},
        {u"attendance"_s, QJsonArray()},
        {u"employees"_s,
         QJsonArray{QJsonObject{{u"id"_s, 7}, {u"name"_s, u"רונית כהן"_s}},
                    QJsonObject{{u"id"_s, u"x"_s}, {u"name"_s, u"ללא מזהה"_s}},
                    QJsonObject{{u"id"_s, 8}, {u"name"_s, u"דנה אברהם"_s}}}},
    };
}

// Keeps the order of the tiles, so comparing the result checks their order as well as their names.
QStringList names(const QList<QWidget *> &tiles)
{
    QStringList out;
    for (QWidget *tile : tiles)
        out << tile->accessibleName();
    return out;
}

} // namespace

class TstTabletKioskHome : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<RecordingUiBridge> bridge;
    // Declared last, so even without cleanup() it would be destroyed before the bridge and the
    // fixture.
    std::unique_ptr<AppScope> scope;

    // Call this before building a screen. With tablet true it stores a tablet session and class 3
    // ahead of the scope, which then starts signed in; with false the scope finds no token.
    void startScope(bool tablet)
    {
        if (tablet) {
            fx->storeSession(u"tablet"_s, u"tab-token"_s, QString(), u"1"_s, u"גן נובלה הדגמה"_s);
            fx->secure.values.insert(AuthProvider::kTabletClassIdKey, u"3"_s);
            // Start-up uses this reply up. A leftover 200 would be served to the first request of
            // the test instead of the reply that the test queues itself.
            fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        }
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // The sign-in state must settle before the default reply changes and the log is cleared;
        // otherwise start-up traffic would count in the tests that compare request numbers.
        QTRY_VERIFY(!scope->auth()->isLoading());
        fx->server.setDefaultReply(CannedReply::json(200, kioskReplies()));
        fx->server.clearRequests();
    }

    // Path and verb must both match, so a GET of a path is not counted as a POST to it. Matches
    // stay in the order they were received.
    QList<RecordedRequest> requestsTo(const QString &path, const QByteArray &verb) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : fx->server.requests())
            if (r.apiPath() == path && r.verb == verb)
                out.append(r);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        // Widgets waiting in deleteLater() are destroyed here, while the scope they may point to
        // still exists. The resets then run in the reverse order of creation, with the fixture and
        // its server last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        bridge.reset();
        fx.reset();
    }

    void classKioskListsItsChildrenAndAllStaff()
    {
        startScope(true);
        auto *kiosk = new TabletKioskHome(3);
        NavigatorWindow window(kiosk);
        // The spy is connected after the window is built, so this relies on loadEnded arriving in
        // a later turn of the event loop. A load that ended during construction would be missed
        // and the wait would time out.
        QSignalSpy loaded(kiosk, &TabletKioskHome::loadEnded);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(kiosk->title(), u"גן נובלה הדגמה"_s);
        QCOMPARE(kiosk->classLabel(), u"כיתה 3"_s);
        // Child 2 belongs to class 4 and is left out; the other two keep the order of the reply.
        QCOMPARE(names(kiosk->personTiles(u"child"_s)), (QStringList{u"נועה כהן"_s, u"מאיה כהן"_s}));
        // Staff are not filtered, and the entry with the unusable id still gets a tile.
        QCOMPARE(names(kiosk->personTiles(u"employee"_s)),
                 (QStringList{u"רונית כהן"_s, u"ללא מזהה"_s, u"דנה אברהם"_s}));
        QCOMPARE(requestsTo(u"/tablet/employees"_s, "GET").size(), 1);
        saveShot(window.root.get(), u"kiosk_home_entry"_s);

        // A child's tap sends the arrival and nothing else.
        fx->server.clearRequests();
        // This spy serves all the later taps too, so the checks below read its last entry rather
        // than its first.
        QSignalSpy marked(kiosk, &TabletKioskHome::markEnded);
        QTest::mouseClick(kiosk->personTiles(u"child"_s).first(), Qt::LeftButton);
        QVERIFY(marked.wait(10000));
        const QList<RecordedRequest> posts = requestsTo(u"/attendance"_s, "POST");
        QCOMPARE(posts.size(), 1);
        // Comparing the whole object makes an added field fail the test as well as a wrong one.
        QCOMPARE(posts.first().json.toObject(),
                 (QJsonObject{{u"person_type"_s, u"child"_s}, {u"person_id"_s, 1}, {u"action"_s, u"check_in"_s}}));
        QCOMPARE(bridge->snacks.last(), u"כניסת ילד נרשמה"_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::success);

        // A refused staff mark shows the holder's text on red.
        fx->server.enqueue(CannedReply::json(
            403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"העובדת כבר סומנה היום."_s}}));
        QTest::mouseClick(kiosk->personTiles(u"employee"_s).first(), Qt::LeftButton);
        QVERIFY(marked.wait(10000));
        QCOMPARE(marked.last().first().toBool(), false);
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        // The text must be the provider's own error, not a wording the kiosk makes up.
        QCOMPARE(bridge->snacks.last(), *scope->attendance()->error());
        QVERIFY(bridge->snacks.last() != u"כניסת עובד נרשמה"_s);

        // A staff entry without a numeric id marks nothing.
        const int before = fx->server.count();
        const qsizetype snacks = bridge->snacks.size();
        // Index 1 is the entry whose id is "x".
        QTest::mouseClick(kiosk->personTiles(u"employee"_s).at(1), Qt::LeftButton);
        // A tap that does nothing emits no signal to wait for, so a fixed pause gives a stray
        // request or message time to appear before the counts are compared.
        QTest::qWait(200);
        QCOMPARE(fx->server.count(), before);
        QCOMPARE(bridge->snacks.size(), snacks);

        // The mark the provider cannot send (offline: the desktop keeps none) is red.
        scope->attendance()->setOnlineCheck([] { return false; });
        // The count is taken before the tap and then polled, because an offline mark may end
        // inside the click itself. marked.wait() would only notice a signal emitted after it
        // began.
        const qsizetype ends = marked.size();
        QTest::mouseClick(kiosk->personTiles(u"child"_s).first(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(marked.size(), ends + 1, 10000);
        QCOMPARE(marked.last().first().toBool(), false);
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        QVERIFY(bridge->snacks.last() != u"כניסת ילד נרשמה"_s);
        scope->attendance()->setOnlineCheck({});

        kiosk->tabs()->setCurrentIndex(1);
        saveShot(window.root.get(), u"kiosk_home_exit"_s);
        kiosk->tabs()->setCurrentIndex(2);
        QCOMPARE(kiosk->findChild<QLabel *>(u"KioskScheduleTitle"_s)->text(), u"סדר יום — כיתה 3"_s);
        saveShot(window.root.get(), u"kiosk_home_schedule"_s);
    }

    // The quick search another home left on goes when the kiosk shows.
    void kioskHasNoQuickSearch()
    {
        startScope(true);
        // The visibility is shared by the whole process, so it is switched on explicitly here
        // rather than relying on what earlier tests left.
        SearchBarVisibility::instance().setVisible(true);
        auto *kiosk = new TabletKioskHome(3);
        NavigatorWindow window(kiosk);
        QVERIFY(!SearchBarVisibility::instance().isVisible());
    }

    void emptyKioskSaysSo()
    {
        startScope(true);
        // This has to follow startScope(), which installs its own default reply, and precede the
        // kiosk, which loads from it.
        fx->server.setDefaultReply(CannedReply::json(
            200, QJsonObject{{u"success"_s, true}, {u"children"_s, QJsonArray()}, {u"employees"_s, QJsonArray()}}));
        auto *kiosk = new TabletKioskHome;
        NavigatorWindow window(kiosk);
        QSignalSpy loaded(kiosk, &TabletKioskHome::loadEnded);
        QVERIFY(loaded.wait(10000));
        QVERIFY(kiosk->findChild<QLabel *>(u"KioskEmpty"_s)->isVisible());
        QVERIFY(kiosk->personTiles(u"child"_s).isEmpty());
    }

    // The emergency button opens the page, which sends one alert.
    void emergencyAlertIsSentOnce()
    {
        startScope(true);
        auto *kiosk = new TabletKioskHome(3);
        NavigatorWindow window(kiosk, QSize(420, 900));
        QSignalSpy loaded(kiosk, &TabletKioskHome::loadEnded);
        QVERIFY(loaded.wait(10000));
        fx->server.clearRequests();
        kiosk->emergencyButton()->click();
        // The page is polled for, since it need not be on top as soon as click() returns. It sends
        // its alert without a further tap, so the spy is attached right after it appears.
        QTRY_VERIFY(window.top<EmergencyKioskScreen>());
        auto *page = window.top<EmergencyKioskScreen>();
        QSignalSpy ended(page, &EmergencyKioskScreen::alertEnded);
        QVERIFY(ended.wait(10000));
        const QList<RecordedRequest> sent = requestsTo(u"/owner/notifications/send"_s, "POST");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json.toObject(),
                 (QJsonObject{{u"title"_s, u"🚨 חירום בקיוסק"_s},
                              {u"message"_s, u"נלחץ כפתור חירום בקיוסק של המעון. אנא צרו קשר עם הצוות מיידית."_s},
                              {u"target"_s, u"all"_s}}));
        QCOMPARE(page->status(), EmergencyKioskScreen::Status::sent);
        QCOMPARE(page->statusText()->text(), u"הודעה נשלחה למנהלי המעון"_s);
        QVERIFY(!page->retryButton()->isVisible());
        saveShot(window.root.get(), u"kiosk_emergency_sent"_s);

        for (const QString &number : {u"101"_s, u"100"_s, u"102"_s}) {
            page->copyButton(number)->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), number);
            QCOMPARE(bridge->snacks.last(), u"הועתק: "_s + number);
        }
        // Leaves time for a late second alert. The log was not cleared since the first one, so the
        // total must still be 1 after the three copies.
        QTest::qWait(100);
        QCOMPARE(requestsTo(u"/owner/notifications/send"_s, "POST").size(), 1);
    }

    // A refused send says so and offers a retry; without a token nothing is
    // sent and the page never claims the managers were told.
    void failedAlertOffersARetry()
    {
        startScope(true);
        // Queued before the page exists because the page sends by itself. Only this one answer is
        // a 500; later requests fall back to the default 200.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"server_error"_s}, {u"message"_s, u"x"_s}}));
        auto *page = new EmergencyKioskScreen(scope->auth());
        NavigatorWindow window(page, QSize(420, 900));
        QSignalSpy ended(page, &EmergencyKioskScreen::alertEnded);
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.last().first().toBool(), false);
        QCOMPARE(page->status(), EmergencyKioskScreen::Status::failed);
        QVERIFY(page->statusText()->text() != u"הודעה נשלחה למנהלי המעון"_s);
        QVERIFY(page->retryButton()->isVisible());
        saveShot(window.root.get(), u"kiosk_emergency_failed"_s);
        // The next answer is the default one, a success.
        QCOMPARE(fx->server.pendingReplies(), 0);
        // With the queue empty, the retry gets the 200 and the status moves from failed to sent on
        // the same page.
        page->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), EmergencyKioskScreen::Status::sent, 20000);
    }

    void noTokenSendsNothing()
    {
        startScope(false);
        auto *page = new EmergencyKioskScreen(scope->auth());
        NavigatorWindow window(page);
        QSignalSpy ended(page, &EmergencyKioskScreen::alertEnded);
        // alertEnded is expected even though no request goes out, so the page reports the failure
        // instead of staying in progress.
        QVERIFY(ended.wait(10000));
        QCOMPARE(page->status(), EmergencyKioskScreen::Status::failed);
        // Counts requests to every path, not just the alert's; startScope() cleared the log
        // beforehand.
        QCOMPARE(fx->server.count(), 0);
    }
};

// The .moc include below must come after the class, because Q_OBJECT is used in a source file and
// the generated code needs the full definition.
NUVELA_TEST_MAIN(TstTabletKioskHome)
#include "tst_tablet_kiosk_home.moc"
