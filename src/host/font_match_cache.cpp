#include "host/font_match_cache.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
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
    FcChar32 (*langSetHash)(const FcLangSet *) = nullptr;
    FcBool (*langSetEqual)(const FcLangSet *, const FcLangSet *) = nullptr;
    FcLangSet *(*langSetCopy)(const FcLangSet *) = nullptr;
    void (*langSetDestroy)(FcLangSet *) = nullptr;
    bool complete = false;
    bool langSetsComparable = false;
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
        find(f.langSetHash, "FcLangSetHash");
        find(f.langSetEqual, "FcLangSetEqual");
        find(f.langSetCopy, "FcLangSetCopy");
        find(f.langSetDestroy, "FcLangSetDestroy");
        f.langSetsComparable = f.hasLang && f.langSetHash && f.langSetEqual && f.langSetCopy && f.langSetDestroy;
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

// fontconfig's answers to "does this set of languages have that one", kept
// per set of languages (compared by content) and language, on the thread
// that asked: the answer depends on nothing else. Filling Qt's font database
// asks it once per face and writing system (about 10,000 times for this
// desktop's 291 faces), and the faces of one family (its weights and styles)
// mostly share one set.
constexpr int kLangSlots = 64; // per set; Qt asks about 35 languages
constexpr std::size_t kLangNameRoom = 16;

struct LangAnswer {
    std::array<char, kLangNameRoom> name{}; // empty: a free slot
    FcLangResult result = FcLangDifferentLang;
};

struct LangSetAnswers {
    FcLangSet *languages = nullptr; // a copy, owned
    FcChar32 hash = 0;
    std::array<LangAnswer, kLangSlots> answers{};
    int kept = 0;
};

struct LangAnswerCache {
    std::vector<std::unique_ptr<LangSetAnswers>> sets;
    LangSetAnswers *last = nullptr;
    long long asked = 0;
    long long answered = 0;

    void clear()
    {
        for (const std::unique_ptr<LangSetAnswers> &set : sets)
            fontconfig().langSetDestroy(set->languages);
        sets.clear();
        last = nullptr;
    }
    ~LangAnswerCache() { clear(); }
};

LangAnswerCache &langAnswerCache()
{
    thread_local LangAnswerCache cache;
    return cache;
}

LangSetAnswers *keptSet(LangAnswerCache &cache, const FcLangSet *languages)
{
    const Fontconfig &fc = fontconfig();
    // Qt asks about one face's languages one after another.
    if (cache.last && fc.langSetEqual(cache.last->languages, languages))
        return cache.last;
    const FcChar32 hash = fc.langSetHash(languages);
    for (const std::unique_ptr<LangSetAnswers> &set : cache.sets) {
        if (set->hash == hash && fc.langSetEqual(set->languages, languages))
            return cache.last = set.get();
    }
    if (int(cache.sets.size()) >= kLangAnswerSets)
        cache.clear();
    FcLangSet *copy = fc.langSetCopy(languages);
    if (!copy)
        return nullptr;
    auto set = std::make_unique<LangSetAnswers>();
    set->languages = copy;
    set->hash = hash;
    cache.sets.push_back(std::move(set));
    return cache.last = cache.sets.back().get();
}

FcLangResult fontconfigHasLang(const FcLangSet *languages, const FcChar8 *language)
{
    const Fontconfig &fc = fontconfig();
    if (!fc.langSetsComparable || !languages || !language)
        return fc.hasLang(languages, language);
    // The name, padded with zeros, and its slot.
    std::array<char, kLangNameRoom> name{};
    unsigned slot = 0;
    std::size_t length = 0;
    for (const FcChar8 *c = language; *c; ++c, ++length) {
        if (length + 1 >= kLangNameRoom)
            return fc.hasLang(languages, language);
        name[length] = char(*c);
        slot = slot * 31 + *c;
    }
    if (length == 0)
        return fc.hasLang(languages, language);
    LangAnswerCache &cache = langAnswerCache();
    ++cache.asked;
    LangSetAnswers *set = keptSet(cache, languages);
    if (!set)
        return fc.hasLang(languages, language);
    for (int probe = 0; probe < kLangSlots; ++probe) {
        LangAnswer &answer = set->answers[(slot + unsigned(probe)) % kLangSlots];
        if (answer.name == name) {
            ++cache.answered;
            return answer.result;
        }
        if (answer.name[0] == 0) {
            const FcLangResult result = fc.hasLang(languages, language);
            // A few slots stay free, so a search always ends at one.
            if (set->kept < kLangSlots - 8) {
                answer.name = name;
                answer.result = result;
                ++set->kept;
            }
            return result;
        }
    }
    return fc.hasLang(languages, language);
}

FcLangResult langSetHasLang(const FcLangSet *languages, const FcChar8 *language)
{
    if (!fontconfig().hasLang)
        return FcLangDifferentLang;
    const FcLangResult answer = fontconfigHasLang(languages, language);
    if (answer != FcLangDifferentLang || !g_hebrewFacesWriteLatin.load(std::memory_order_relaxed) || !languages
        || !language || std::strcmp(reinterpret_cast<const char *>(language), "en") != 0)
        return answer;
    // Qt asks this only to learn which writing systems a face serves, and
    // asks with "en" for Latin.
    return fontconfigHasLang(languages, reinterpret_cast<const FcChar8 *>("he")) == FcLangEqual ? FcLangEqual : answer;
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
    // Found now, before the application file is loaded: a lookup waits for
    // the loader's lock, which a library being loaded holds for the whole
    // load, and the first ask comes from the thread that fills Qt's font
    // database meanwhile. Where fontconfig is not loaded yet they are found
    // at the first ask.
    if (enabled && dlsym(RTLD_NEXT, "FcFontMatch"))
        static_cast<void>(fontconfig());
}

void prepareFontMatchCacheOnThisThread()
{
    static_cast<void>(langAnswerCache());
}

void setHebrewFacesWriteLatin(bool enabled)
{
    g_hebrewFacesWriteLatin.store(enabled, std::memory_order_relaxed);
}

LangAnswerStats langAnswerStats()
{
    const LangAnswerCache &cache = langAnswerCache();
    return {cache.asked, cache.answered, int(cache.sets.size())};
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
