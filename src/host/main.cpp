// The host program: records its start-up, opens the one window and runs the
// application file (data/libapp.so) in it.
#include "host/command_line.h"
#include "host/crash_handler.h"
#include "host/crash_notice.h"
#include "host/emoji_glyph_cache.h"
#include "host/font_config_warmup.h"
#include "host/font_match_cache.h"
#include "host/font_substitute_cache.h"
#include "host/gui_start.h"
#include "host/host_window.h"
#include "host/paint_probe.h"
#include "host/session_bus_warmup.h"
#include "host/startup_log.h"
#include "host/window_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <cstring>

using namespace nuvela::host;

namespace {

// Test hooks: end the program right after the first frame, or crash there.
constexpr char kExitAfterFirstFrameEnv[] = "NUVELA_HOST_EXIT_AFTER_FIRST_FRAME";
constexpr char kTestCrashEnv[] = "NUVELA_HOST_TEST_CRASH";

// The graphics layer renders in software, as on machines whose drivers
// cannot be trusted; a value the user set stays.
void setRendererEnvironment()
{
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

// The program's icon on its window and the desktop entry it belongs to, so
// the desktop shows the window, its entry and its notifications as one. The
// icon's sizes are bundled as their ready pixels: an X window gets all of
// them as it is made, before the first frame, where decoding the three PNG
// files was most of the window's making.
void setDesktopIdentity()
{
    QMap<int, QString> files;
    for (const int size : {48, 128, 256})
        files.insert(size, QStringLiteral(":/nuvela/icon/%1%2").arg(size).arg(QLatin1StringView(kReadyPixelsSuffix)));
    QGuiApplication::setWindowIcon(iconFromSquareFiles(files));
    QGuiApplication::setDesktopFileName(QStringLiteral("nuvela_attendance"));
}

void logWindowCreateFailed()
{
    LogStartupPhase(phase::kWindowCreateFailed);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kCrashNoticeOption) == 0)
        return runCrashNotice(argc, argv);

    InstallCrashHandler();
    LogStartupPhase(phase::kProgramEntry);
    setRendererEnvironment();
    startFontConfigWarmup();
    setEmojiGlyphCacheEnabled(true);
    setFontMatchCacheEnabled(true);
    setFontEditCacheEnabled(true);
    LogStartupPhase(phase::kRendererEnvSet);

    ProjectDescription project =
        ProjectDescription::forExecutableFolder(hostExecutableFolder(argv[0]), CommandLineArgumentsUtf8(argc, argv));
    LogStartupPhase(phase::kBeforeWindowCreate);

    // Without a display Qt cannot start: that, too, is a window that could
    // not be created.
    const std::unique_ptr<QApplication> app = startGuiOrExit(argc, argv, logWindowCreateFailed);
    app->setQuitOnLastWindowClosed(false);
    if (const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        !cacheFolder.isEmpty()) {
        openEmojiPictureFile(QFile::encodeName(cacheFolder + QStringLiteral("/emoji-pictures")).toStdString());
        openFontEditAskFile(QFile::encodeName(cacheFolder + QStringLiteral("/font-edits")).toStdString());
    }
    fillFontDatabaseAhead();
    connectSessionBusAhead();
    setDesktopIdentity();
    PaintProbe::installFromEnvironment();

    int exitCode = 1;
    {
        HostWindow window(std::move(project));
        if (window.openWindow(QStringLiteral("nuvela_attendance"), QPoint(10, 10), QSize(1280, 720))) {
            window.setExitOnClose(true);
            if (qEnvironmentVariable(kExitAfterFirstFrameEnv) == u"1")
                QObject::connect(&window, &HostWindow::firstFrameReported, &window, &QWidget::close,
                                 Qt::QueuedConnection);
            if (qEnvironmentVariable(kTestCrashEnv) == u"1")
                QObject::connect(&window, &HostWindow::firstFrameReported, [] { std::raise(SIGSEGV); });
            LogStartupPhase(phase::kWindowCreated);
            app->exec();
            LogStartupPhase(phase::kCleanExit);
            exitCode = 0;
        } else {
            LogStartupPhase(phase::kWindowCreateFailed);
        }
    }
    // A start that ends before the application (a window or an application
    // file that failed) lets the font database's fill and the pooled session
    // bus connection end before the GUI application goes: the application
    // waits for its pool only once it has stopped taking events.
    waitForFontConfigWarmup();
    QThreadPool::globalInstance()->waitForDone();
    saveEmojiPictureFile();
    waitForFontEditsAhead();
    saveFontEditAsks();
    return exitCode;
}
