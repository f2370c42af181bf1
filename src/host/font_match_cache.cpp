#include "host/font_match_cache.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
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
    FcLangResult (*hasLang)(const FcLangSet *, const FcChar8 *) = nullptr;
    FcResult (*getString)(const FcPattern *, const char *, int, FcChar8 **) = nullptr;
    FcPattern *(*renderPrepare)(FcConfig *, FcPattern *, FcPattern *) = nullptr;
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
        find(f.hasLang, "FcLangSetHasLang");
        find(f.getString, "FcPatternGetString");
        find(f.renderPrepare, "FcFontRenderPrepare");
        f.complete = f.fontMatch && f.currentConfig && f.fonts && f.hash && f.equal && f.duplicate && f.destroy
            && f.getString && f.renderPrepare;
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

// The one font of the configuration stored in the file the pattern names,
// or none (no file named, several named, or not exactly one font there).
// fontconfig ranks a font's file before anything else it compares, so that
// font is the best match whatever else the pattern asks.
FcPattern *onlyFontInFile(const MatchFonts &fonts, FcPattern *pattern)
{
    const Fontconfig &fc = fontconfig();
    FcChar8 *file = nullptr;
    FcChar8 *another = nullptr;
    if (fc.getString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file
        || fc.getString(pattern, FC_FILE, 1, &another) == FcResultMatch)
        return nullptr;
    FcPattern *found = nullptr;
    for (FcFontSet *set : {fonts.system, fonts.application}) {
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8 *fontFile = nullptr;
            if (fc.getString(set->fonts[i], FC_FILE, 0, &fontFile) != FcResultMatch || !fontFile
                || std::strcmp(reinterpret_cast<const char *>(fontFile), reinterpret_cast<const char *>(file)) != 0)
                continue;
            if (found)
                return nullptr;
            found = set->fonts[i];
        }
    }
    return found;
}

// What fontconfig's match answers: the best font, with the pattern's and the
// configuration's settings for drawing it applied.
FcPattern *askFontconfig(FcConfig *config, FcConfig *used, const MatchFonts &fonts, FcPattern *pattern,
                         FcResult *result)
{
    const Fontconfig &fc = fontconfig();
    if (FcPattern *font = onlyFontInFile(fonts, pattern)) {
        *result = FcResultMatch;
        return fc.renderPrepare(used, pattern, font);
    }
    return fc.fontMatch(config, pattern, result);
}

std::atomic<bool> g_hebrewFacesWriteLatin{true};

FcLangResult langSetHasLang(const FcLangSet *languages, const FcChar8 *language)
{
    const auto hasLang = fontconfig().hasLang;
    if (!hasLang)
        return FcLangDifferentLang;
    const FcLangResult answer = hasLang(languages, language);
    if (answer != FcLangDifferentLang || !g_hebrewFacesWriteLatin.load(std::memory_order_relaxed) || !languages
        || !language || std::strcmp(reinterpret_cast<const char *>(language), "en") != 0)
        return answer;
    // Qt asks this only to learn which writing systems a face serves, and
    // asks with "en" for Latin.
    return hasLang(languages, reinterpret_cast<const FcChar8 *>("he")) == FcLangEqual ? FcLangEqual : answer;
}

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
    FcPattern *answer = askFontconfig(config, used, fonts, pattern, &answered);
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

void setHebrewFacesWriteLatin(bool enabled)
{
    g_hebrewFacesWriteLatin.store(enabled, std::memory_order_relaxed);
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

// Qt's font database reads each face's writing systems through here.
extern "C" __attribute__((visibility("default"))) FcLangResult FcLangSetHasLang(const FcLangSet *ls,
                                                                                const FcChar8 *lang)
{
    return nuvela::host::langSetHasLang(ls, lang);
}
