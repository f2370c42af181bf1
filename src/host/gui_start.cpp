/*
 * Builds the QApplication under a temporary message handler that turns a fatal Qt message into a
 * printed line, the caller's callback and exit code 1.
 */
#include "host/gui_start.h"

#include <cstdio>
#include <unistd.h>

namespace nuvela::host {

namespace {

QtMessageHandler g_previousHandler = nullptr;
void (*g_onFailure)() = nullptr;

void guardStartMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    // Qt aborts once a handler returns from a fatal message, so the process must end here, after
    // the callback has run.
    if (g_onFailure)
        g_onFailure();
    ::_exit(1);
}

} // namespace

std::unique_ptr<QApplication> startGuiOrExit(int &argc, char **argv, void (*onFailure)())
{
    g_onFailure = onFailure;
    g_previousHandler = qInstallMessageHandler(guardStartMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    g_onFailure = nullptr;
    return app;
}

} // namespace nuvela::host
