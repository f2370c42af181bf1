#include "host/font_match_cache.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace nuvela::host {
namespace {

// fontconfig's own functions, found where Qt's library found them: the
// program itself does not link fontconfig.
struct Fontconfig {
    FcPattern *(*fontMatch)(FcConfig *, FcPattern *, FcResult *) = nullptr;
    FcConfig *(*currentConfig)() = nullptr;
    FcFontSet *(*fonts)(FcConfig *, FcSetName) = nullptr;
    FcChar32 (*hash)(const FcPattern *) = nullptr;
    FcBool (*equal)(const FcPattern *, const FcPattern *) = nullptr;
    FcPattern *(*duplicate)(const FcPattern *) = nullptr;
    void (*destroy)(FcPattern *) = nullptr;
    bool complete = false;
};

template <typename Function>
void find(Function &into, const char *name)
{
    into = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

const Fontconfig &fontconfig()
{
    static const Fontconfig found = [] {
        Fontconfig f;
        find(f.fontMatch, "FcFontMatch");
        find(f.currentConfig, "FcConfigGetCurrent");
        find(f.fonts, "FcConfigGetFonts");
        find(f.hash, "FcPatternHash");
        find(f.equal, "FcPatternEqual");
        find(f.duplicate, "FcPatternDuplicate");
        find(f.destroy, "FcPatternDestroy");
        f.complete = f.fontMatch && f.currentConfig && f.fonts && f.hash && f.equal && f.duplicate && f.destroy;
        return f;
    }();
    return found;
}

// What an answer depends on besides the pattern: the configuration, and the
// desktop's and the application's fonts in it (Qt adds the application's
// fonts to their set directly).
struct MatchFonts {
    FcConfig *config = nullptr;
    FcFontSet *system = nullptr;
    FcFontSet *application = nullptr;
    int systemCount = 0;
    int applicationCount = 0;
    bool operator==(const MatchFonts &) const = default;
};

MatchFonts fontsOf(FcConfig *config)
{
    MatchFonts fonts;
    fonts.config = config;
    fonts.system = fontconfig().fonts(config, FcSetSystem);
    fonts.application = fontconfig().fonts(config, FcSetApplication);
    fonts.systemCount = fonts.system ? fonts.system->nfont : 0;
    fonts.applicationCount = fonts.application ? fonts.application->nfont : 0;
    return fonts;
}

struct MatchEntry {
    FcChar32 hash = 0;
    FcPattern *pattern = nullptr;
    FcPattern *answer = nullptr;
    FcResult result = FcResultNoMatch;
};

struct MatchCache {
    std::mutex mutex;
    MatchFonts fonts;
    std::vector<MatchEntry> entries;
    long long hits = 0;
    long long misses = 0;

    void clear()
    {
        for (const MatchEntry &entry : entries) {
            fontconfig().destroy(entry.pattern);
            if (entry.answer)
                fontconfig().destroy(entry.answer);
        }
        entries.clear();
    }
};

MatchCache &matchCache()
{
    // Never destroyed: a match asked for while the program's static objects
    // go at exit still finds it.
    static auto *instance = new MatchCache;
    return *instance;
}

std::atomic<bool> g_matchCacheEnabled{true};

FcPattern *matchPattern(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    const Fontconfig &fc = fontconfig();
    if (!fc.fontMatch) {
        if (result)
            *result = FcResultNoMatch;
        return nullptr;
    }
    if (!fc.complete || !g_matchCacheEnabled.load(std::memory_order_relaxed) || !pattern)
        return fc.fontMatch(config, pattern, result);
    // The current configuration is the one fontconfig would use (made the
    // first time it is asked for, as fontconfig's match would).
    FcConfig *used = config ? config : fc.currentConfig();
    if (!used)
        return fc.fontMatch(config, pattern, result);

    const MatchFonts fonts = fontsOf(used);
    const FcChar32 hash = fc.hash(pattern);
    {
        MatchCache &c = matchCache();
        const std::lock_guard lock(c.mutex);
        if (!(c.fonts == fonts)) {
            c.clear();
            c.fonts = fonts;
        }
        for (const MatchEntry &entry : c.entries) {
            if (entry.hash == hash && fc.equal(entry.pattern, pattern)) {
                ++c.hits;
                if (result)
                    *result = entry.result;
                // A copy: the caller owns, changes and destroys what it gets.
                return entry.answer ? fc.duplicate(entry.answer) : nullptr;
            }
        }
    }

    FcResult answered = FcResultNoMatch;
    FcPattern *answer = fc.fontMatch(config, pattern, &answered);
    if (result)
        *result = answered;
    MatchCache &c = matchCache();
    const std::lock_guard lock(c.mutex);
    ++c.misses;
    if (c.fonts == fonts) {
        if (int(c.entries.size()) >= kFontMatchCacheEntries)
            c.clear();
        c.entries.push_back({hash, fc.duplicate(pattern), answer ? fc.duplicate(answer) : nullptr, answered});
    }
    return answer;
}

} // namespace

void setFontMatchCacheEnabled(bool enabled)
{
    g_matchCacheEnabled.store(enabled, std::memory_order_relaxed);
}

FontMatchCacheStats fontMatchCacheStats()
{
    MatchCache &c = matchCache();
    const std::lock_guard lock(c.mutex);
    return {c.hits, c.misses, int(c.entries.size())};
}

void clearFontMatchCache()
{
    MatchCache &c = matchCache();
    const std::lock_guard lock(c.mutex);
    c.clear();
    c.hits = 0;
    c.misses = 0;
}

} // namespace nuvela::host

// Qt's font database matches through here: the program's executable comes
// first in the search for this name, fontconfig's own is the next one.
extern "C" __attribute__((visibility("default"))) FcPattern *FcFontMatch(FcConfig *config, FcPattern *p,
                                                                         FcResult *result)
{
    return nuvela::host::matchPattern(config, p, result);
}
