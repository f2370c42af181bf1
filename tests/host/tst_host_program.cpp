// Runs the built program (bundle/nuvela_attendance with data/libapp.so) as a
// user would, offscreen, and reads what it leaves in the diagnostics folder.
#include "host/crash_notice.h"
#include "host/startup_log.h"
#include "support/test_main.h"

#include <QtTest>

#include <sys/resource.h>

using namespace nuvela::host;
using namespace Qt::Literals::StringLiterals;

namespace {

// The defaults stand for a program that never started: no test expects exit code -1, and process
// id 0 matches no run's lines in the log.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    qint64 pid = 0;
    QByteArray errors;
};

// One record of startup.log. A process id of -1 marks a line that did not parse, and phase then
// holds that whole line.
struct LogLine {
    QString phase;
    qint64 pid = 0;
};

} // namespace

// Each test starts the program as a process of its own with a fresh temporary folder, then judges
// it by exit status, error output and the files left there. Log lines are matched to a run by
// process id.
class TestHostProgram : public QObject {
    Q_OBJECT

    QString m_bundle;

    static QString program(const QString &bundle) { return bundle + u"/nuvela_attendance"; }

    // Blocks until the program ends, waiting up to 10 seconds for the start and 30 for the end.
    // Only standard error is kept from its output.
    Run run(const QString &executable, const QString &diagnostics, const QMap<QString, QString> &extra,
            const QStringList &unset = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDiagnosticsDirEnv), diagnostics);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The order matters: the caller's values replace the defaults above, as when a test asks
        // for xcb instead of offscreen, and a name in unset is gone even if it was just inserted.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        for (const QString &name : unset)
            env.remove(name);
        process.setProcessEnvironment(env);
        // Runs in the child between fork and exec, so the limit binds the program and not the test
        // process. With it, the deliberate crash writes no core file.
        process.setChildProcessModifier([] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        });
        process.start(executable, {u"--some-argument"_s});
        Run result;
        if (!process.waitForStarted(10000))
            return result;
        // Taken while the program is running, since QProcess reports 0 once it has ended.
        result.pid = process.processId();
        // A program that hangs is killed, which QProcess reports as CrashExit, so a test expecting
        // NormalExit fails. The second wait lets the exit status be collected before it is read.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.errors = process.readAllStandardError();
        return result;
    }

    // A log that can't be opened gives an empty list. One malformed line replaces the whole result
    // with a single entry of process id -1, so phasesOf finds nothing for a real run and the
    // comparison fails.
    static QList<LogLine> readLog(const QString &folder)
    {
        QFile file(folder + u"/startup.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<LogLine> lines;
        const QRegularExpression format(uR"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] phase=(\S+) pid=(\d+)$)"_s);
        const QList<QByteArray> raw = file.readAll().split('\n');
        for (const QByteArray &line : raw) {
            // A final newline leaves an empty last piece after the split.
            if (line.isEmpty())
                continue;
            const auto m = format.match(QString::fromUtf8(line));
            if (!m.hasMatch())
                return {{QString::fromUtf8(line), -1}};
            lines.append({m.captured(1), m.captured(2).toLongLong()});
        }
        return lines;
    }

    // Keeps the order of the file, so comparing the result also checks the sequence of phases,
    // even where several runs share one log.
    static QStringList phasesOf(const QList<LogLine> &lines, qint64 pid)
    {
        QStringList phases;
        for (const LogLine &line : lines) {
            if (line.pid == pid)
                phases << line.phase;
        }
        return phases;
    }

    // The phases expected of every run here, whether its window is then created or not; each test
    // appends what should follow.
    static const QStringList &startPhases()
    {
        static const QStringList phases{u"wwinmain-enter"_s, u"renderer-env-set"_s, u"before-window-create"_s};
        return phases;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If this setup fails, Qt Test runs none of the tests, so they can rely on m_bundle.
        m_bundle = qEnvironmentVariable("NUVELA_BUNDLE_DIR");
        QVERIFY2(QFileInfo::exists(program(m_bundle)), qPrintable(program(m_bundle)));
        QVERIFY(QFileInfo::exists(m_bundle + u"/data/libapp.so"));
    }

    void cleanRunsLogEveryPhaseInOrder()
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + u"/Nuvela-Crash-Dumps";
        const QMap<QString, QString> env{{u"NUVELA_HOST_EXIT_AFTER_FIRST_FRAME"_s, u"1"_s}};
        const Run first = run(program(m_bundle), folder, env);
        const Run second = run(program(m_bundle), folder, env);

        // Three start phases and these two make five, so the shared log must hold exactly ten
        // lines after two runs.
        const QStringList clean =
            startPhases() + QStringList{u"window-created-entering-message-loop"_s, u"clean-exit"_s};
        const QList<LogLine> lines = readLog(folder);
        for (const Run &r : {first, second}) {
            QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, r.errors.constData());
            QCOMPARE(phasesOf(lines, r.pid), clean);
        }
        // Both runs appended to the one log, the second after the first.
        QCOMPARE(lines.size(), 2 * clean.size());
        QCOMPARE(lines.first().pid, first.pid);
        QCOMPARE(lines.last().pid, second.pid);
    }

    void withoutADisplayNoWindowIsCreated()
    {
        QTemporaryDir temp;
        // The offscreen default is overridden, and with both display variables removed xcb has
        // nothing to connect to. The failure must be an orderly exit with code 1, leaving no crash
        // file.
        const Run r = run(program(m_bundle), temp.path(), {{u"QT_QPA_PLATFORM"_s, u"xcb"_s}},
                          {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s});
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(phasesOf(readLog(temp.path()), r.pid), startPhases() + QStringList{u"window-create-failed"_s});
        QVERIFY(QDir(temp.path()).entryList({u"crash-*"_s}, QDir::Files).isEmpty());
    }

    void withoutTheApplicationFileNoWindowIsCreated()
    {
        QTemporaryDir temp;
        // Only the executable is copied, so there is no data folder beside it.
        const QString lonely = temp.path() + u"/nuvela_attendance";
        QVERIFY(QFile::copy(program(m_bundle), lonely));
        const Run r = run(lonely, temp.path() + u"/diag", {});
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(phasesOf(readLog(temp.path() + u"/diag"), r.pid),
                 startPhases() + QStringList{u"window-create-failed"_s});
        QVERIFY2(r.errors.contains("libapp.so"), r.errors.constData());
    }

    // A bundle of the real host with the stand-in application file.
    static QString fixtureBundle(const QTemporaryDir &temp)
    {
        const QString bundle = temp.path() + u"/bundle";
        // The data folder comes first because QFile::copy does not create missing folders. Any
        // failed step yields an empty path, which the callers check.
        if (!QDir().mkpath(bundle + u"/data")
            || !QFile::copy(qEnvironmentVariable("NUVELA_BUNDLE_DIR") + u"/nuvela_attendance", program(bundle))
            || !QFile::copy(qEnvironmentVariable("NUVELA_FIXTURE_APP"), bundle + u"/data/libapp.so"))
            return {};
        return bundle;
    }

    void withoutAFirstFrameTheWindowShowsAfter2000Ms()
    {
        QTemporaryDir temp;
        const QString bundle = fixtureBundle(temp);
        QVERIFY(!bundle.isEmpty());
        const QString appLog = temp.path() + u"/app.log";
        const Run r = run(program(bundle), temp.path() + u"/diag", {{u"NUVELA_FIXTURE_APP_LOG"_s, appLog}});
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, r.errors.constData());

        QFile file(appLog);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // What crossed: the arguments, the services, the channel's answer.
        QVERIFY(lines.contains("args=--some-argument"));
        // The list is searched for an equal element, so the whole line must match: a service
        // added, reordered or with its sign flipped fails.
        QVERIFY(
            lines.contains("services=-app_links +audio_playback -connectivity +file_selector -firebase_core -web_view "
                           "+secure_storage +geolocation -local_auth +printing +share -sms_autofill "
                           "-speech_to_text +url_launcher +toast_notifications"));
        QVERIFY(lines.contains("subscribe=WNS_NATIVE_ERROR hresult=-2143420155"));
        // The number varies between runs, so the line is found by its prefix.
        const auto shown = std::find_if(lines.begin(), lines.end(),
                                        [](const QByteArray &l) { return l.startsWith("shown_after_ms="); });
        QVERIFY(shown != lines.end());
        const int ms = shown->mid(int(qstrlen("shown_after_ms="))).toInt();
        // A reading of 2013 passes; 1500 is too early. Text that is no number converts to 0 and
        // fails too.
        QVERIFY2(ms >= 1900 && ms < 10000, shown->constData());
    }

    // Here the application file is present but told to refuse, and the outcome must equal that of
    // a missing file.
    void anApplicationThatDoesNotStartIsAFailedWindow()
    {
        QTemporaryDir temp;
        const QString bundle = fixtureBundle(temp);
        QVERIFY(!bundle.isEmpty());
        const Run r = run(program(bundle), temp.path() + u"/diag", {{u"NUVELA_FIXTURE_APP_MODE"_s, u"refuse"_s}});
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(phasesOf(readLog(temp.path() + u"/diag"), r.pid),
                 startPhases() + QStringList{u"window-create-failed"_s});
    }

    void aCrashLeavesADumpAndTellsTheUser()
    {
        QTemporaryDir temp;
        const QString folder = temp.path() + u"/Nuvela-Crash-Dumps";
        const QString notice = temp.path() + u"/notice.txt";
        const Run r = run(program(m_bundle), folder,
                          {{u"NUVELA_HOST_TEST_CRASH"_s, u"1"_s}, {QString::fromLatin1(kCrashNoticeFileEnv), notice}});
        QCOMPARE(r.status, QProcess::CrashExit);

        const QStringList dumps = QDir(folder).entryList({u"crash-*"_s}, QDir::Files);
        // QCOMPARE leaves the test on a mismatch, so dumps[0] exists below.
        QCOMPARE(dumps.size(), 1);
        QVERIFY2(QRegularExpression(uR"(^crash-\d{8}-\d{6}\.dmp$)"_s).match(dumps[0]).hasMatch(), qPrintable(dumps[0]));
        QFile dump(folder + u'/' + dumps[0]);
        // Neither group nor others may read the report: mode 0600 passes, 0640 does not.
        QCOMPARE(dump.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray report = dump.readAll();
        QVERIFY(report.contains("signal: 11 (SIGSEGV)"));
        // The newline keeps process id 123 from matching a report that says 1234.
        QVERIFY(report.contains(QByteArray("pid: " + QByteArray::number(r.pid) + "\n")));
        QVERIFY(report.contains("backtrace:\n"));
        QVERIFY(report.contains("libQt6Core"));

        QFile noticeFile(notice);
        QVERIFY(noticeFile.open(QIODevice::ReadOnly));
        // The expected text is built with the host's own functions, so this checks that the notice
        // names this folder and this dump, not the wording itself.
        QCOMPARE(QString::fromUtf8(noticeFile.readAll()),
                 crashNoticeCaption() + u'\n' + crashNoticeText(folder, folder + u'/' + dumps[0]) + u'\n');

        // A crashed run is recognised in the log by the absence of clean-exit after the message
        // loop phase.
        QCOMPARE(phasesOf(readLog(folder), r.pid),
                 startPhases() + QStringList{u"window-created-entering-message-loop"_s});
    }
};

NUVELA_TEST_GUILESS_MAIN(TestHostProgram)
#include "tst_host_program.moc"
