// The application log screen: the entries' text forms, the server request's
// filters, the export file, the empty ring, the full report's fall-back to
// the clipboard when sharing fails, and that only the latest refresh counts.

#include "screens/common/app_logs_screen.h"
#include "services/shell/app_log_service.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Runs the log screen on its two sources, the entries kept in AppLogService and those fetched from
// a scripted /app/logs. open() pushes the screen and returns it when its first refresh has ended,
// so a test scripts the server's reply before calling it. The tests then search, filter, export,
// copy or share, and read the outcome from the recorded requests, the written file, the clipboard
// and the snacks. The log service and the output folder are global to the process, so init() sets
// them up and cleanup() resets them to keep tests apart.
class TstAppLogsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;
    // Exports are written here, and QTemporaryDir removes the folder with its files when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> folder;

    // Keeps only the GET requests for the logs, so other traffic doesn't disturb the counts. The
    // server's order is kept, which lets last() stand for the newest refresh.
    QList<RecordedRequest> logQueries() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.verb == "GET" && request.apiPath() == u"/app/logs"_s)
                out.append(request);
        return out;
    }
    AppLogsScreen *open()
    {
        auto *screen = new AppLogsScreen;
        QSignalSpy ended(screen, &AppLogsScreen::refreshEnded);
        nav->push(screen, {u"/app-logs"_s});
        // Only a refresh that ends after wait() has started is seen, so the reply must come
        // through the event loop. A timeout gives null.
        return ended.wait(10000) ? screen : nullptr;
    }
    // Numbers the messages from 0, so logsReply(3) holds "server 0" to "server 2". The entries are
    // otherwise alike, and tests tell replies apart by their size.
    static QJsonObject logsReply(int count)
    {
        QJsonArray logs;
        for (int i = 0; i < count; ++i)
            logs.append(QJsonObject{{u"level"_s, u"error"_s},
                                    {u"source"_s, u"api"_s},
                                    {u"message"_s, u"server %1"_s.arg(i)},
                                    {u"created_at"_s, u"2025-01-31T09:45:02.123"_s}});
        return {{u"logs"_s, logs}};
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
        // The service is a singleton, and entries left by an earlier test would show up as rows in
        // this one.
        AppLogService::instance().resetForTesting();
        AppLogService::instance().setAuthToken(u"tok"_s);
        bridge = std::make_unique<RecordingUiBridge>();
        folder = std::make_unique<QTemporaryDir>();
        AppLogsScreen::setOutputFolderForTesting(folder->path());
        nav = std::make_unique<Navigator>();
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 800);
        nav->show();
    }
    void cleanup()
    {
        // The screens go first, while the bridge, the folder and the log service they may use are
        // still in place.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The static path is cleared before the directory is removed, so it doesn't go on naming a
        // folder that is gone.
        AppLogsScreen::setOutputFolderForTesting({});
        AppLogService::instance().resetForTesting();
        folder.reset();
        bridge.reset();
        fx.reset();
    }

    // The rows fix what happens to absent parts: no level reads as info, and no time leaves empty
    // brackets. A context that is present but empty is still printed as ctx={}, while an absent
    // one adds nothing.
    void textForms_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("line");
        QTest::newRow("no level") << QVariantMap{{u"source"_s, u"auth"_s}, {u"message"_s, u"m"_s}}
                                  << u"[] info/auth — m"_s;
        QTest::newRow("empty context") << QVariantMap{{u"level"_s, u"warn"_s},
                                                      {u"source"_s, u"s"_s},
                                                      {u"message"_s, u"m"_s},
                                                      {u"created_at"_s, u"2025-01-31T09:45:02.123"_s},
                                                      {u"context"_s, QVariantMap{}}}
                                       << u"[2025-01-31T09:45:02.123] warn/s — m | ctx={}"_s;
        // Nested values are written without quotes, so the string x and the boolean true look
        // alike in the list.
        QTest::newRow("map and list context")
            << QVariantMap{{u"level"_s, u"error"_s},
                           {u"source"_s, u"s"_s},
                           {u"message"_s, u"m"_s},
                           {u"context"_s, QVariantMap{{u"a"_s, 1}, {u"b"_s, QVariantList{u"x"_s, true}}}}}
            << u"[] error/s — m | ctx={a: 1, b: [x, true]}"_s;
    }
    void textForms()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, line);
        QCOMPARE(app_logs::formatLogLine(entry), line);
    }

    void datesAndColours()
    {
        // The year and the milliseconds are dropped, and the day comes before the month. Text that
        // doesn't parse as a date is returned unchanged, as the next check shows.
        QCOMPARE(app_logs::formatDate(u"2025-01-31T09:45:02.123"_s), u"31/01 09:45:02"_s);
        QCOMPARE(app_logs::formatDate(u"yesterday"_s), u"yesterday"_s);
        // Levels are matched without regard to case, and error and fatal share one colour.
        QCOMPARE(app_logs::levelColor(u"ERROR"_s), app_logs::levelColor(u"fatal"_s));
        QVERIFY(app_logs::levelColor(u"info"_s) != app_logs::levelColor(u"other"_s));
        // Each part is padded to two digits: 4 March 2026 at 07:05:09 gives 20260304-070509, so
        // names sort by time.
        QCOMPARE(app_logs::exportFileName(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9))),
                 u"nuvela-log-20260304-070509.json"_s);
    }

    // The row of an entry without a level: badge INFO; an empty context adds " · ctx".
    void rowOfAnEntry()
    {
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        // Logged before the screen opens. The server's reply holds no entries, so the row found
        // below can only come from the local ring.
        AppLogService::instance().log(u"strange"_s, u"src"_s, u"hello"_s);
        AppLogsScreen *screen = open();
        QVERIFY(screen);
        auto *badge = screen->findChild<QLabel *>(u"AppLogLevelBadge"_s);
        QVERIFY(badge);
        // A level the app doesn't know is shown as it was logged, in upper case.
        QCOMPARE(badge->text(), u"STRANGE"_s);
        QVERIFY(screen->findChild<QLabel *>(u"AppLogMeta"_s)->text().endsWith(u" · src · ctx"_s));
        QVERIFY(screen->findChild<QToolButton *>(u"AppLogsCopyAll"_s)->isEnabled());
    }

    // Filters go to the server only: trimmed search, no q when empty, no level for every level.
    void filtersAndExportOfServerEntries()
    {
        // A default reply is used because five requests follow: one on opening and one for each of
        // the four filter changes.
        fx->server.setDefaultReply(CannedReply::json(200, logsReply(3)));
        AppLogsScreen *screen = open();
        QVERIFY(screen);
        QCOMPARE(logQueries().size(), 1);
        QCOMPARE(logQueries().last().queryValue(u"limit"_s), u"200"_s);
        QVERIFY(!logQueries().last().hasQuery(u"q"_s));
        QVERIFY(!logQueries().last().hasQuery(u"level"_s));

        // One spy serves all four changes, since each wait() returns on the next refresh that ends
        // after it starts.
        QSignalSpy ended(screen, &AppLogsScreen::refreshEnded);
        screen->submitSearch(u"  boom "_s);
        QVERIFY(ended.wait(10000));
        QCOMPARE(logQueries().last().queryValue(u"q"_s), u"boom"_s);
        screen->chooseLevel(u"error"_s);
        QVERIFY(ended.wait(10000));
        QCOMPARE(logQueries().last().queryValue(u"level"_s), u"error"_s);
        screen->chooseLevel(QString());
        QVERIFY(ended.wait(10000));
        QVERIFY(!logQueries().last().hasQuery(u"level"_s));
        screen->submitSearch(u"   "_s);
        QVERIFY(ended.wait(10000));
        QVERIFY(!logQueries().last().hasQuery(u"q"_s));

        // With the local entries switched off, the list holds just the server's three, and the
        // export follows the same choice.
        screen->setShowsLocal(false);
        QCOMPARE(screen->shownEntries().size(), 3);
        QCoro::waitFor(screen->exportToFile());
        QVERIFY(bridge->snacks.last().startsWith(u"נשמר: nuvela-log-"_s));
        // The file name contains the time of the export, so it is found by pattern. The folder is
        // new for each test, so exactly one match is expected.
        const QStringList files = QDir(folder->path()).entryList({u"nuvela-log-*.json"_s});
        QCOMPARE(files.size(), 1);
        QFile file(folder->filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("{\n  \"exported_at\": "));
        // The key order is checked in the raw bytes because QJsonObject sorts its keys, and
        // parsing the file would lose the order in which they were written.
        const qsizetype at = bytes.indexOf("\"exported_at\""), source = bytes.indexOf("\"source\""),
                        count = bytes.indexOf("\"count\""), logs = bytes.indexOf("\"logs\"");
        QVERIFY(at < source && source < count && count < logs);
        const QJsonObject written = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(written.value(u"source"_s).toString(), u"server"_s);
        QCOMPARE(written.value(u"count"_s).toInt(), 3);
        QCOMPARE(written.value(u"logs"_s).toArray().size(), 3);
    }

    // With both sources empty, copy and share are switched off. Calling the export directly ends
    // in the failure snack, yet the full report can still be made: it states 0 lines and puts a
    // marker for empty between its usual first and last lines.
    void emptyRing()
    {
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        AppLogsScreen *screen = open();
        QVERIFY(screen);
        QVERIFY(!screen->findChild<QToolButton *>(u"AppLogsCopyAll"_s)->isEnabled());
        QVERIFY(!screen->findChild<QToolButton *>(u"AppLogsShare"_s)->isEnabled());
        QVERIFY(screen->findChild<QLabel *>(u"AppLogsEmpty"_s)->isVisibleTo(screen));
        QCoro::waitFor(screen->exportToFile());
        QCOMPARE(bridge->snacks.last(), u"ייצוא נכשל. נסה שוב."_s);
        QCoro::waitFor(screen->copyFullReport());
        const QString report = QGuiApplication::clipboard()->text();
        QVERIFY(report.contains(u"--- לוג אפליקציה (0 שורות) ---\n(ריק)\n"_s));
        QVERIFY(report.startsWith(u"=== Nuvela — דוח לוג מלא ===\n"_s));
        QVERIFY(report.endsWith(u"=== סוף הדוח ===\n"_s));
    }

    void failedReportShareCopiesIt()
    {
        RecordingShareSink shares;
        // Makes the sink report the share as failed, although it still records the payload.
        shares.answer = false;
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        AppLogService::instance().info(u"src"_s, u"kept for support"_s);
        AppLogsScreen *screen = open();
        QVERIFY(screen);
        QCoro::waitFor(screen->shareFullReport());
        // Sharing is tried once and not repeated before the clipboard takes over.
        QCOMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().subject, u"Nuvela — דוח לוג מלא"_s);
        QVERIFY(shares.payloads.first().fileName.startsWith(u"nuvela-full-log-"_s));
        // The clipboard must hold the logged entry itself, so the user can still send the log
        // after the failure.
        QVERIFY(QGuiApplication::clipboard()->text().contains(u"kept for support"_s));
        QCOMPARE(bridge->snacks.last(), u"השיתוף נכשל — הלוג המלא הועתק ללוח. הדביקו ושלחו לתמיכה."_s);
    }

    // An older refresh that answers last does not overwrite a newer one's entries.
    void onlyTheLatestRefreshCounts()
    {
        // Answers the refresh made on opening, so the two replies queued later go to the searches.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        AppLogsScreen *screen = open();
        QVERIFY(screen);
        // Replies are taken in the order of the requests: the older search gets five entries after
        // 400 ms, the newer one gets two at once.
        fx->server.enqueue(CannedReply::json(200, logsReply(5)).delayed(400));
        fx->server.enqueue(CannedReply::json(200, logsReply(2)));
        QSignalSpy ended(screen, &AppLogsScreen::refreshEnded);
        screen->submitSearch(u"old"_s);
        // Waits until the older search has reached the server, or the newer one could take the
        // delayed reply. The count is 2 because the request made on opening is included.
        QTRY_COMPARE(logQueries().size(), 2);
        screen->submitSearch(u"new"_s);
        QVERIFY(ended.wait(10000));
        QCOMPARE(screen->serverEntries().size(), 2);
        // 600 ms is longer than the 400 ms delay, so the late reply has had time to arrive. The
        // list must still hold two entries, not five.
        QTest::qWait(600);
        QCOMPARE(screen->serverEntries().size(), 2);
        // A refresh that was overtaken must not leave the screen marked as busy.
        QVERIFY(!screen->isBusy());
    }
};

NUVELA_TEST_MAIN(TstAppLogsScreen)
#include "tst_app_logs_screen.moc"
