// The built tree installed as a package installs it (into a staging folder,
// DESTDIR, under a prefix of its own): the desktop entry the desktop's
// tools accept, whose program and icon are there, and the installed program
// started to its first frame; and installed straight into a prefix, as
// `cmake --install --prefix` does: the handler of "nuvela:" links there.
#include "host/startup_log.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela::host;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPrefix = u"/opt/nuvela"_s;

struct Ran {
    int exitCode = -1;
    QByteArray out;
};

Ran runTool(const QString &program, const QStringList &arguments, const QMap<QString, QString> &env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, "could not start " + program.toUtf8()};
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// The keys of the desktop entry's main group.
QMap<QString, QString> entryKeys(const QString &path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

} // namespace

class TestInstalledTree : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;
    QString m_stage;
    QString m_prefix;

    QString staged(const QString &path) const { return m_stage + path; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        m_stage = m_temp.path() + u"/stage"_s;
        const Ran install = runTool(qEnvironmentVariable("NUVELA_CMAKE"),
                                    {u"--install"_s, qEnvironmentVariable("NUVELA_BUILD_TREE"), u"--prefix"_s, kPrefix},
                                    {{u"DESTDIR"_s, m_stage}});
        QVERIFY2(install.exitCode == 0, install.out.constData());
        m_prefix = m_temp.path() + u"/prefix"_s;
        const Ran direct =
            runTool(qEnvironmentVariable("NUVELA_CMAKE"),
                    {u"--install"_s, qEnvironmentVariable("NUVELA_BUILD_TREE"), u"--prefix"_s, m_prefix});
        QVERIFY2(direct.exitCode == 0, direct.out.constData());
    }

    void theEntryIsValidAndNamesWhatWasInstalled()
    {
        const QString entry = staged(kPrefix + u"/share/applications/nuvela_attendance.desktop"_s);
        const Ran validate = runTool(u"desktop-file-validate"_s, {entry});
        QVERIFY2(validate.exitCode == 0, validate.out.constData());
        // Not even a hint or a warning.
        QVERIFY2(validate.out.trimmed().isEmpty(), validate.out.constData());

        const QMap<QString, QString> keys = entryKeys(entry);
        const QString program = kPrefix + u"/bin/nuvela_attendance"_s;
        QCOMPARE(keys.value(u"Exec"_s), program + u" %u"_s);
        QCOMPARE(keys.value(u"TryExec"_s), program);
        QCOMPARE(keys.value(u"StartupWMClass"_s), u"nuvela_attendance"_s);
        QCOMPARE(keys.value(u"MimeType"_s), u"x-scheme-handler/nuvela;"_s);
        // The launcher leads to the program beside its application file.
        const QFileInfo launcher(staged(program));
        QVERIFY2(launcher.isSymLink(), qPrintable(launcher.filePath()));
        const QFileInfo real(launcher.canonicalFilePath());
        QVERIFY2(real.isExecutable() && real.filePath().startsWith(staged(kPrefix)), qPrintable(real.filePath()));
        QVERIFY(QFileInfo::exists(real.absolutePath() + u"/data/libapp.so"_s));
        // The icon is in the prefix's icon theme at every size.
        QCOMPARE(keys.value(u"Icon"_s), u"nuvela_attendance"_s);
        for (const int size : {48, 128, 256}) {
            const QString icon = staged(kPrefix + u"/share/icons/hicolor/%1x%1/apps/nuvela_attendance.png"_s.arg(size));
            QVERIFY2(QImage(icon).size() == QSize(size, size), qPrintable(icon));
        }
    }

    void nuvelaLinksResolveToTheEntry()
    {
        // The desktop lists an entry only where its TryExec program is, so
        // this looks in the prefix installed into directly.
        const QString share = m_prefix + u"/share"_s;
        QCOMPARE(entryKeys(share + u"/applications/nuvela_attendance.desktop"_s).value(u"TryExec"_s),
                 m_prefix + u"/bin/nuvela_attendance"_s);
        const Ran database = runTool(u"update-desktop-database"_s, {share + u"/applications"_s});
        QVERIFY2(database.exitCode == 0, database.out.constData());
        // Only the installed prefix, and nothing of this machine's own.
        const QString home = m_temp.path() + u"/home"_s;
        const QMap<QString, QString> env{{u"XDG_DATA_DIRS"_s, share},
                                         {u"XDG_DATA_HOME"_s, home + u"/data"_s},
                                         {u"XDG_CONFIG_HOME"_s, home + u"/config"_s},
                                         {u"XDG_CONFIG_DIRS"_s, home + u"/etc"_s}};
        const Ran mime = runTool(u"gio"_s, {u"mime"_s, u"x-scheme-handler/nuvela"_s}, env);
        QVERIFY2(mime.exitCode == 0 && mime.out.contains("Default application")
                     && mime.out.contains("nuvela_attendance.desktop"),
                 mime.out.constData());
    }

    void theInstalledProgramStartsToItsFirstFrame()
    {
        const QString diagnostics = m_temp.path() + u"/diagnostics"_s;
        const Ran run = runTool(staged(kPrefix + u"/bin/nuvela_attendance"_s), {},
                                {{u"QT_QPA_PLATFORM"_s, u"offscreen"_s},
                                 {u"NUVELA_HOST_EXIT_AFTER_FIRST_FRAME"_s, u"1"_s},
                                 {QString::fromLatin1(kDiagnosticsDirEnv), diagnostics}});
        QVERIFY2(run.exitCode == 0, run.out.constData());
        QFile log(diagnostics + u"/startup.log"_s);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray phases = log.readAll();
        QVERIFY2(phases.contains("phase=window-created-entering-message-loop") && phases.contains("phase=clean-exit"),
                 phases.constData());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestInstalledTree)

#include "tst_installed_tree.moc"
