/*
 * Checks what the host does around startup and a crash: the log lines and the folder they go to,
 * the dump file's name, the crash notice, the decoding of arguments and the list of platform
 * services. The pure formatting functions are called with fixed values, while the log tests write
 * real files below a temporary folder and read them back. Those tests steer the folder through
 * environment variables, which the whole process shares, so a test clears or restores what it set
 * before the next one runs.
 */
#include "host/command_line.h"
#include "host/crash_handler.h"
#include "host/crash_notice.h"
#include "host/platform_plugins.h"
#include "host/startup_log.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela::host;
using namespace Qt::Literals::StringLiterals;

class TestStartupDiagnostics : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;

    QString logPath(const QString &folder) const { return folder + u"/startup.log"; }

    // A file that cannot be opened reads as empty, so a log that was never written fails the
    // content checks that follow.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Month, day and time fields are padded with zeros to two digits, while the process id is
    // written as it is.
    void startupLineHasTheFixedFormat()
    {
        const CivilTime at{2025, 3, 9, 7, 5, 2};
        QCOMPARE(formatStartupLine("clean-exit", at, 4312),
                 QByteArray("[2025-03-09 07:05:02] phase=clean-exit pid=4312\n"));
    }

    void startupLineIsAtMost255Bytes()
    {
        const CivilTime at{2025, 3, 9, 7, 5, 2};
        // "[2025-03-09 07:05:02] phase=" and " pid=4312\n" take 38 bytes.
        const QByteArray fits(255 - 38, 'p');
        // 217 letters and the 38 fixed bytes make exactly 255. One letter more makes 256, and the
        // result is then empty, not a shortened line.
        QCOMPARE(formatStartupLine(fits, at, 4312).size(), 255);
        QVERIFY(formatStartupLine(fits + 'p', at, 4312).isEmpty());
    }

    void phasesAppendAndRecreateADeletedFolder()
    {
        // None of these three nested folders exists yet, so the first logged phase has to create
        // them all.
        const QString folder = m_temp.path() + u"/a/b/Nuvela-Crash-Dumps";
        qputenv(kDiagnosticsDirEnv, folder.toUtf8());
        QCOMPARE(diagnosticsFolderPath(), folder);

        LogStartupPhase(phase::kProgramEntry);
        LogStartupPhase(phase::kRendererEnvSet);
        LogStartupPhase(QByteArray(300, 'x').constData()); // too long: dropped
        const QList<QByteArray> lines = readAll(logPath(folder)).split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last line feed
        const QRegularExpression format(
            QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] phase=(\S+) pid=(\d+)$)"));
        const auto first = format.match(QString::fromUtf8(lines[0]));
        QVERIFY2(first.hasMatch(), lines[0].constData());
        QCOMPARE(first.captured(1), QStringLiteral("wwinmain-enter"));
        // The id in the line must be that of the running process, which the format check alone
        // would not show.
        QCOMPARE(first.captured(2).toLongLong(), QCoreApplication::applicationPid());
        QVERIFY(lines[1].contains(" phase=renderer-env-set pid="));

        // Removing the top folder takes the log with it. The next phase must build the path and
        // file anew, so a file handle kept open from before would not do: its line would go to the
        // deleted file.
        QVERIFY(QDir(m_temp.path() + u"/a").removeRecursively());
        LogStartupPhase(phase::kCleanExit);
        const QByteArray fresh = readAll(logPath(folder));
        QVERIFY(fresh.endsWith("\n"));
        QCOMPARE(fresh.count('\n'), 1);
        QVERIFY(fresh.contains(" phase=clean-exit pid="));
        qunsetenv(kDiagnosticsDirEnv);
    }

    // Without the override the log goes to the user's desktop folder: the
    // one the user's folder settings name, else Desktop in the home folder.
    void desktopFolderIsTheDefault()
    {
        // Both variables are saved because the test points them at a fake home; they are put back
        // at the end for the tests that follow.
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const QString fakeHome = m_temp.path() + u"/home"_s;
        QVERIFY(QDir().mkpath(fakeHome + u"/config"_s));
        qputenv("HOME", fakeHome.toUtf8());
        qputenv("XDG_CONFIG_HOME", (fakeHome + u"/config"_s).toUtf8());
        // The override must be unset, as it would win over the desktop folder.
        qunsetenv(kDiagnosticsDirEnv);

        QCOMPARE(diagnosticsFolderPath(), fakeHome + u"/Desktop/Nuvela-Crash-Dumps"_s);
        LogStartupPhase(phase::kProgramEntry);
        QVERIFY(readAll(logPath(fakeHome + u"/Desktop/Nuvela-Crash-Dumps"_s)).contains(" phase=wwinmain-enter pid="));

        // Written only after the first lookup, which had to fall back to Desktop. The next lookup
        // in the same process must see the new file and replace $HOME in it with the fake home, so
        // a remembered path would fail here.
        QFile dirs(fakeHome + u"/config/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/\xd7\xa9\xd7\x95\xd7\x9c\xd7\x97\xd7\x9f\"\n"); // "שולחן"
        dirs.close();
        QCOMPARE(diagnosticsFolderPath(), fakeHome + u"/שולחן/Nuvela-Crash-Dumps"_s);

        qputenv("HOME", home);
        if (config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
    }

    void aFolderPathTooLongIsNoFolder()
    {
        // With "/tmp/" in front, the path is five bytes over kMaxPathBytes. It must give an empty
        // path, not a shortened one that names some other folder.
        qputenv(kDiagnosticsDirEnv, "/tmp/" + QByteArray(kMaxPathBytes, 'd'));
        QVERIFY(diagnosticsFolderPath().isEmpty());
        LogStartupPhase(phase::kProgramEntry); // silently nothing
        qunsetenv(kDiagnosticsDirEnv);
    }

    void crashDumpNameHasTheLocalTime()
    {
        // The name takes 25 characters and a closing null, so it fits in 64 bytes but not in the
        // 10 below, where the function must return false.
        char name[64];
        QVERIFY(formatCrashDumpFileName(CivilTime{2025, 3, 9, 7, 5, 2}, name, sizeof name));
        QCOMPARE(QByteArray(name), QByteArray("crash-20250309-070502.dmp"));
        char small[10];
        QVERIFY(!formatCrashDumpFileName(CivilTime{2025, 3, 9, 7, 5, 2}, small, sizeof small));
    }

    // The values sit on calendar edges. -1 is 1969-12-31 23:59:59, which needs rounding down and
    // not towards zero; 951782400 and 951868799 are the first and last second of 29 February 2000;
    // 4102444800 starts 2100, and 253402300799 is the last second of 9999.
    void crashTimeConvertsLikeTheCalendar_data()
    {
        QTest::addColumn<qint64>("seconds");
        for (const qint64 s : {qint64(0), qint64(-1), qint64(951782400), qint64(951868799), qint64(1741503902),
                               qint64(4102444800), qint64(-3155760000), qint64(253402300799)})
            QTest::addRow("%lld", static_cast<long long>(s)) << s;
    }
    void crashTimeConvertsLikeTheCalendar()
    {
        QFETCH(qint64, seconds);
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        const CivilTime t = civilTimeFromUnixSeconds(seconds);
        QCOMPARE(QDate(t.year, t.month, t.day), expected.date());
        QCOMPARE(QTime(t.hour, t.minute, t.second), expected.time());
    }

    void crashNoticeNamesTheFolderAndTheSupportMail()
    {
        QCOMPARE(crashNoticeCaption(), QStringLiteral("Nuvela — שגיאה"));
        const QStringList lines =
            crashNoticeText(QStringLiteral("/home/u/Desktop/Nuvela-Crash-Dumps"), QStringLiteral("/x/crash.dmp"))
                .split(u'\n');
        // The folder takes the fourth line. The dump's path does not appear when a folder is
        // known.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Nuvela נתקלה בשגיאה ונסגרה."));
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2], QStringLiteral("נשמרו קבצי דיאגנוסטיקה על שולחן העבודה בתיקייה:"));
        QCOMPARE(lines[3], QStringLiteral("/home/u/Desktop/Nuvela-Crash-Dumps"));
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[5],
                 QStringLiteral("התיקייה נפתחה עבורך כעת. אנא גרור את כל הקבצים שבתוכה למייל לכתובת ")
                     + supportMailAddress() + QStringLiteral(" כדי שנוכל לאתר את הבעיה ולתקן."));
    }

    void crashNoticeFallsBackToTheDumpAndIsBounded()
    {
        // With no folder, the dump's own path takes the same fourth line.
        QCOMPARE(crashNoticeText(QString(), QStringLiteral("/x/crash.dmp")).split(u'\n').value(3),
                 QStringLiteral("/x/crash.dmp"));
        // A folder name of 2000 letters would pass the limit, and the text must then be cut to
        // exactly that length and not left out.
        const QString text = crashNoticeText(QString(2000, u'f'), QString());
        QCOMPARE(text.size(), kMaxCrashNoticeLength);
    }

    void argumentsAfterTheProgramNameAsStrictUtf8()
    {
        const char *argv[] = {"/opt/nuvela/nuvela_attendance", "--kiosk", "", "ילד", "bad\xff\xfe", "last"};
        // The program name is dropped. The argument with invalid bytes becomes an empty string but
        // keeps its place, so "last" is still the fifth entry.
        const QList<QByteArray> args = CommandLineArgumentsUtf8(6, argv);
        QCOMPARE(args, (QList<QByteArray>{"--kiosk", "", QStringLiteral("ילד").toUtf8(), "", "last"}));
        QVERIFY(CommandLineArgumentsUtf8(1, argv).isEmpty());
        QVERIFY(strictUtf8("\xed\xa0\x80").isEmpty()); // an encoded lone surrogate
    }

    void fifteenPlatformServicesInTheirOrder()
    {
        ServiceRegistry registry;
        RegisterPlatformPlugins(registry);
        QStringList keys;
        QStringList available;
        for (const PlatformService &s : registry.entries()) {
            keys << s.key;
            if (s.available)
                available << s.key;
            // A service names an implementation exactly when it is available, so the two fields
            // may not disagree.
            QCOMPARE(s.implementation.isEmpty(), !s.available);
        }
        // Both lists are compared in order, so moving, adding or removing a service means changing
        // them here too. Eight of the fifteen are available.
        QCOMPARE(keys,
                 (QStringList{u"app_links"_s, u"audio_playback"_s, u"connectivity"_s, u"file_selector"_s,
                              u"firebase_core"_s, u"web_view"_s, u"secure_storage"_s, u"geolocation"_s, u"local_auth"_s,
                              u"printing"_s, u"share"_s, u"sms_autofill"_s, u"speech_to_text"_s, u"url_launcher"_s,
                              u"toast_notifications"_s}));
        QCOMPARE(available,
                 (QStringList{u"audio_playback"_s, u"file_selector"_s, u"secure_storage"_s, u"geolocation"_s,
                              u"printing"_s, u"share"_s, u"url_launcher"_s, u"toast_notifications"_s}));
        QVERIFY(!registry.isAvailable(u"speech_to_text"_s));
        // An unknown key gives the same answer as a known service that is not available.
        QVERIFY(!registry.isAvailable(u"no_such_service"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestStartupDiagnostics)
#include "tst_startup_diagnostics.moc"
