#include "host/font_config_warmup.h"

#include "host/font_match_cache.h"
#include "host/font_substitute_cache.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <dlfcn.h>

#include <future>
#include <thread>

namespace nuvela::host {

namespace {

// Where fontconfig is not loaded (another platform's font system), there is
// nothing to read ahead.
using FcInitFunction = int (*)();

struct Warmup {
    std::thread thread;
    // The font engines' edits of the last start, made ahead (started by the
    // fill, not waited for by the application's start).
    std::thread edits;
    // A start that ends before the application (a window that could not be
    // made) still waits for the read.
    ~Warmup()
    {
        if (thread.joinable())
            thread.join();
        if (edits.joinable())
            edits.join();
    }
};

Warmup &warmup()
{
    static Warmup instance;
    return instance;
}

} // namespace

void startFontConfigWarmup()
{
    const auto init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init || warmup().thread.joinable())
        return;
    // FcInit loads the configuration once per process, whichever thread asks
    // first; a later call (Qt's) finds it loaded.
    warmup().thread = std::thread([init] { init(); });
}

void fillFontDatabaseAhead()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // After the configuration's read, on the same thread's turn: two reads
    // at once would each load the configuration. The fill's first ask would
    // wait for a library being loaded (the application file, next), so the
    // thread makes ready what that ask needs before this one goes on.
    std::promise<void> prepared;
    std::future<void> preparedDone = prepared.get_future();
    warmup().thread = std::thread([configRead = std::move(warmup().thread), prepared = std::move(prepared)]() mutable {
        prepareFontMatchCacheOnThisThread();
        // On the configuration read, beside the fill and the application's
        // start: the edits the application's first font engines ask for.
        // Their thread is made now, before the application file is loaded:
        // a thread made while a library is being loaded waits for the
        // loader, and the fill would wait behind it.
        std::promise<void> configured;
        if (warmup().edits.joinable())
            warmup().edits.join();
        warmup().edits = std::thread([configuredDone = configured.get_future()] {
            configuredDone.wait();
            editAskedPatternsAhead();
        });
        prepared.set_value();
        if (configRead.joinable())
            configRead.join();
        configured.set_value();
        // Qt's font database is one for the process, filled once and behind
        // its own lock; the application's fonts are added to it as before.
        QFontDatabase::families();
    });
    preparedDone.wait();
}

void waitForFontConfigWarmup()
{
    if (warmup().thread.joinable())
        warmup().thread.join();
}

void waitForFontEditsAhead()
{
    // The fill that started them has ended first.
    waitForFontConfigWarmup();
    if (warmup().edits.joinable())
        warmup().edits.join();
}

} // namespace nuvela::host
