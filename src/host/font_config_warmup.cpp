#include "host/font_config_warmup.h"

#include "host/font_match_cache.h"
#include "host/font_substitute_cache.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <cstdlib>

#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace nuvela::host {

namespace {

// Where fontconfig is not loaded (another platform's font system), there is
// nothing to read ahead.
using FcInitFunction = int (*)();

// fontconfig's functions for reading the configuration step by step, found
// at run time as FcInit is.
struct ConfigReadFunctions {
    FcInitFunction init = nullptr;
    FcConfig *(*create)() = nullptr;
    FcBool (*parseAndLoad)(FcConfig *, const FcChar8 *, FcBool) = nullptr;
    FcStrList *(*cacheDirs)(FcConfig *) = nullptr;
    FcChar8 *(*next)(FcStrList *) = nullptr;
    void (*listDone)(FcStrList *) = nullptr;
    FcBool (*buildFonts)(FcConfig *) = nullptr;
    FcBool (*setCurrent)(FcConfig *) = nullptr;
    void (*destroy)(FcConfig *) = nullptr;

    static ConfigReadFunctions find()
    {
        ConfigReadFunctions f;
        const auto look = [](auto &into, const char *name) {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(RTLD_DEFAULT, name));
        };
        look(f.init, "FcInit");
        look(f.create, "FcConfigCreate");
        look(f.parseAndLoad, "FcConfigParseAndLoad");
        look(f.cacheDirs, "FcConfigGetCacheDirs");
        look(f.next, "FcStrListNext");
        look(f.listDone, "FcStrListDone");
        look(f.buildFonts, "FcConfigBuildFonts");
        look(f.setCurrent, "FcConfigSetCurrent");
        look(f.destroy, "FcConfigDestroy");
        return f;
    }
    bool stepByStep() const
    {
        return create && parseAndLoad && cacheDirs && next && listDone && buildFonts && setCurrent && destroy;
    }
};

bool hasCacheFolder(const ConfigReadFunctions &fc, FcConfig *config)
{
    FcStrList *folders = fc.cacheDirs(config);
    if (!folders)
        return false;
    const bool any = fc.next(folders) != nullptr;
    fc.listDone(folders);
    return any;
}

// The configuration FcInit loads, read as FcInit reads it but for one step:
// FcInit also parses every file of fontconfig's folder of configuration
// templates (conf.avail), which applies none of them and only lists them for
// tools that show them, and that parse is about a third of the read. The
// configuration is made the current one before anything else asks fontconfig
// for it (the fill and the font edits wait for this read). Where fontconfig's
// read would take another way (its debugging output asked for, a file that
// does not parse, no cache folder named) FcInit reads it itself.
void readConfiguration(const ConfigReadFunctions &fc)
{
    if (fc.stepByStep() && std::getenv("FC_DEBUG") == nullptr) {
        if (FcConfig *config = fc.create()) {
            const bool read = fc.parseAndLoad(config, nullptr, FcTrue) && hasCacheFolder(fc, config)
                && fc.buildFonts(config) && fc.setCurrent(config);
            // The current configuration holds a reference of its own.
            fc.destroy(config);
            if (read)
                return;
        }
    }
    fc.init();
}

struct Warmup {
    std::thread thread;
    // The font engines' edits of the last start, made ahead (started by the
    // fill, not waited for by the application's start).
    std::thread edits;
    // Whether a read was started before.
    bool readStarted = false;
    // Set once the fill's thread has made ready what it asks of the loader.
    std::future<void> fillPrepared;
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
    const ConfigReadFunctions fc = ConfigReadFunctions::find();
    if (!fc.init || warmup().thread.joinable())
        return;
    // The configuration is loaded once per process; a later FcInit (Qt's)
    // finds it loaded. Only the start's first read, before the GUI
    // application exists, is sure that nothing has asked fontconfig yet:
    // a read step by step must not replace a configuration made meanwhile.
    const bool first = !std::exchange(warmup().readStarted, true) && !QCoreApplication::instance();
    warmup().thread = std::thread([fc, first] {
        if (first)
            readConfiguration(fc);
        else
            fc.init();
    });
}

void fillFontDatabaseAhead()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // After the configuration's read, on the same thread's turn: two reads
    // at once would each load the configuration. The fill's first ask would
    // wait for a library being loaded (the application file), so the thread
    // makes ready what that ask needs before such a load starts
    // (waitForFontFillPrepared); the caller goes on meanwhile.
    std::promise<void> prepared;
    warmup().fillPrepared = prepared.get_future();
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
}

void waitForFontFillPrepared()
{
    if (warmup().fillPrepared.valid())
        warmup().fillPrepared.get();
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
