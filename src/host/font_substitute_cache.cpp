#include "host/font_substitute_cache.h"

#include "host/cache_file.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace nuvela::host {
namespace font_edits {
namespace {

// fontconfig's own functions, found where Qt's library found them: the
// program itself does not link fontconfig.
struct Fontconfig {
    FcBool (*substitute)(FcConfig *, FcPattern *, FcMatchKind) = nullptr;
    FcConfig *(*currentConfig)() = nullptr;
    FcFontSet *(*fonts)(FcConfig *, FcSetName) = nullptr;
    FcChar32 (*hash)(const FcPattern *) = nullptr;
    FcBool (*equal)(const FcPattern *, const FcPattern *) = nullptr;
    FcPattern *(*duplicate)(const FcPattern *) = nullptr;
    void (*destroy)(FcPattern *) = nullptr;
    FcResult (*getString)(const FcPattern *, const char *, int, FcChar8 **) = nullptr;
    FcBool (*remove)(FcPattern *, const char *) = nullptr;
    FcBool (*add)(FcPattern *, const char *, FcValue, FcBool) = nullptr;
    FcBool (*addWeak)(FcPattern *, const char *, FcValue, FcBool) = nullptr;
    void (*iterStart)(const FcPattern *, FcPatternIter *) = nullptr;
    FcBool (*iterNext)(const FcPattern *, FcPatternIter *) = nullptr;
    FcBool (*iterIsValid)(const FcPattern *, FcPatternIter *) = nullptr;
    const char *(*iterObject)(const FcPattern *, FcPatternIter *) = nullptr;
    int (*iterCount)(const FcPattern *, FcPatternIter *) = nullptr;
    FcResult (*iterValue)(const FcPattern *, FcPatternIter *, int, FcValue *, FcValueBinding *) = nullptr;
    FcChar8 *(*unparse)(FcPattern *) = nullptr;
    FcPattern *(*parse)(const FcChar8 *) = nullptr;
    void (*freeString)(FcChar8 *) = nullptr;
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
        find(f.substitute, "FcConfigSubstitute");
        find(f.currentConfig, "FcConfigGetCurrent");
        find(f.fonts, "FcConfigGetFonts");
        find(f.hash, "FcPatternHash");
        find(f.equal, "FcPatternEqual");
        find(f.duplicate, "FcPatternDuplicate");
        find(f.destroy, "FcPatternDestroy");
        find(f.getString, "FcPatternGetString");
        find(f.remove, "FcPatternDel");
        find(f.add, "FcPatternAdd");
        find(f.addWeak, "FcPatternAddWeak");
        find(f.iterStart, "FcPatternIterStart");
        find(f.iterNext, "FcPatternIterNext");
        find(f.iterIsValid, "FcPatternIterIsValid");
        find(f.iterObject, "FcPatternIterGetObject");
        find(f.iterCount, "FcPatternIterValueCount");
        find(f.iterValue, "FcPatternIterGetValue");
        find(f.unparse, "FcNameUnparse");
        find(f.parse, "FcNameParse");
        find(f.freeString, "FcStrFree");
        f.complete = f.substitute && f.currentConfig && f.fonts && f.hash && f.equal && f.duplicate && f.destroy
            && f.getString && f.remove && f.add && f.addWeak && f.iterStart && f.iterNext && f.iterIsValid
            && f.iterObject && f.iterCount && f.iterValue && f.unparse && f.parse && f.freeString;
        return f;
    }();
    return found;
}

// What an edit depends on besides the pattern: the configuration's rules,
// read anew (a new configuration, with a new set of the desktop's fonts)
// when the configuration is loaded again.
struct Rules {
    FcConfig *config = nullptr;
    FcFontSet *system = nullptr;
    bool operator==(const Rules &) const = default;
};

Rules rulesOf(FcConfig *config)
{
    return {config, fontconfig().fonts(config, FcSetSystem)};
}

struct Entry {
    FcChar32 hash = 0;
    FcPattern *asked = nullptr;
    FcPattern *edited = nullptr;
};

struct Asked {
    FcChar32 hash = 0;
    FcPattern *pattern = nullptr;
};

struct Cache {
    std::mutex mutex;
    Rules rules;
    std::vector<Entry> entries;
    // This start's asks, in the order first asked (copies, owned).
    std::vector<Asked> asked;
    std::string path;
    std::vector<std::string> fileAsks;
    long long hits = 0;
    long long misses = 0;

    void clearEntries()
    {
        for (const Entry &entry : entries) {
            fontconfig().destroy(entry.asked);
            fontconfig().destroy(entry.edited);
        }
        entries.clear();
    }
    void clearAsked()
    {
        for (const Asked &ask : asked)
            fontconfig().destroy(ask.pattern);
        asked.clear();
    }
};

Cache &cache()
{
    // Never destroyed: an edit asked for while the program's static objects
    // go at exit still finds it.
    static auto *instance = new Cache;
    return *instance;
}

std::atomic<bool> g_enabled{true};

// The engines' patterns: they name their font's file.
bool namesFile(const FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    return fontconfig().getString(pattern, FC_FILE, 0, &file) == FcResultMatch && file;
}

template <typename Each>
void forEachObject(const FcPattern *pattern, Each each)
{
    const Fontconfig &fc = fontconfig();
    FcPatternIter it;
    fc.iterStart(pattern, &it);
    if (!fc.iterIsValid(pattern, &it))
        return;
    do {
        each(fc.iterObject(pattern, &it), it);
    } while (fc.iterNext(pattern, &it));
}

// Every value of an edit is bound weakly or strongly, as fontconfig's own
// edits leave them: those are the bindings a pattern can be given again.
bool bindingsCanBeGiven(const FcPattern *pattern)
{
    const Fontconfig &fc = fontconfig();
    bool fits = true;
    forEachObject(pattern, [&](const char *, FcPatternIter &it) {
        for (int i = 0, n = fc.iterCount(pattern, &it); i < n; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            if (fc.iterValue(pattern, &it, i, &value, &binding) != FcResultMatch
                || (binding != FcValueBindingWeak && binding != FcValueBindingStrong))
                fits = false;
        }
    });
    return fits;
}

// Whether two patterns fontconfig finds equal are the same to the letter:
// fontconfig compares texts without their case and an integer with the
// equal double, and leaves bindings out, while an edit keeps the texts and
// types it was given, and a rule that edits with the binding of the value
// it matched reads that binding.
bool sameToTheLetter(const FcPattern *a, const FcPattern *b)
{
    const Fontconfig &fc = fontconfig();
    FcPatternIter i;
    FcPatternIter j;
    fc.iterStart(a, &i);
    fc.iterStart(b, &j);
    bool moreA = fc.iterIsValid(a, &i);
    bool moreB = fc.iterIsValid(b, &j);
    while (moreA && moreB) {
        if (std::strcmp(fc.iterObject(a, &i), fc.iterObject(b, &j)) != 0)
            return false;
        const int count = fc.iterCount(a, &i);
        if (count != fc.iterCount(b, &j))
            return false;
        for (int n = 0; n < count; ++n) {
            FcValue first;
            FcValue second;
            FcValueBinding firstBinding = FcValueBindingStrong;
            FcValueBinding secondBinding = FcValueBindingStrong;
            if (fc.iterValue(a, &i, n, &first, &firstBinding) != FcResultMatch
                || fc.iterValue(b, &j, n, &second, &secondBinding) != FcResultMatch || firstBinding != secondBinding
                || first.type != second.type)
                return false;
            if (first.type == FcTypeString
                && std::strcmp(reinterpret_cast<const char *>(first.u.s), reinterpret_cast<const char *>(second.u.s))
                    != 0)
                return false;
        }
        moreA = fc.iterNext(a, &i);
        moreB = fc.iterNext(b, &j);
    }
    return moreA == moreB;
}

// Makes `into` what `from` is: its values, in order, with their bindings.
bool becomeCopyOf(FcPattern *into, const FcPattern *from)
{
    const Fontconfig &fc = fontconfig();
    std::vector<const char *> objects;
    forEachObject(into, [&](const char *object, FcPatternIter &) { objects.push_back(object); });
    for (const char *object : objects)
        fc.remove(into, object);
    bool whole = true;
    forEachObject(from, [&](const char *object, FcPatternIter &it) {
        for (int i = 0, n = fc.iterCount(from, &it); i < n && whole; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            whole = fc.iterValue(from, &it, i, &value, &binding) == FcResultMatch
                && (binding == FcValueBindingWeak ? fc.addWeak(into, object, value, FcTrue)
                                                  : fc.add(into, object, value, FcTrue));
        }
    });
    return whole;
}

void noteAsk(Cache &c, FcChar32 hash, const FcPattern *pattern)
{
    if (int(c.asked.size()) >= kFontEditAsksKept)
        return;
    for (const Asked &ask : c.asked) {
        if (ask.hash == hash && fontconfig().equal(ask.pattern, pattern))
            return;
    }
    if (FcPattern *copy = fontconfig().duplicate(pattern))
        c.asked.push_back({hash, copy});
}

// `ahead`: an ask of the file's, made before the application's own.
FcBool substitute(FcConfig *config, FcPattern *pattern, FcMatchKind kind, bool ahead)
{
    const Fontconfig &fc = fontconfig();
    if (!fc.substitute)
        return FcFalse;
    if (!fc.complete || !g_enabled.load(std::memory_order_relaxed) || !pattern || kind != FcMatchPattern
        || !namesFile(pattern))
        return fc.substitute(config, pattern, kind);
    // The current configuration is the one fontconfig would use (made the
    // first time it is asked for, as fontconfig's edit would).
    FcConfig *used = config ? config : fc.currentConfig();
    if (!used)
        return fc.substitute(config, pattern, kind);

    const Rules rules = rulesOf(used);
    const FcChar32 hash = fc.hash(pattern);
    {
        Cache &c = cache();
        const std::lock_guard lock(c.mutex);
        if (!(c.rules == rules)) {
            c.clearEntries();
            c.rules = rules;
        }
        if (!ahead)
            noteAsk(c, hash, pattern);
        for (const Entry &entry : c.entries) {
            if (entry.hash == hash && fc.equal(entry.asked, pattern) && sameToTheLetter(entry.asked, pattern)) {
                if (!ahead)
                    ++c.hits;
                return becomeCopyOf(pattern, entry.edited) ? FcTrue : FcFalse;
            }
        }
    }

    FcPattern *asked = fc.duplicate(pattern);
    const FcBool done = fc.substitute(config, pattern, kind);
    FcPattern *edited = done && asked && bindingsCanBeGiven(pattern) ? fc.duplicate(pattern) : nullptr;
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (!ahead)
        ++c.misses;
    if (edited && c.rules == rules) {
        if (int(c.entries.size()) >= kFontEditCacheEntries)
            c.clearEntries();
        c.entries.push_back({hash, asked, edited});
        return done;
    }
    if (asked)
        fc.destroy(asked);
    if (edited)
        fc.destroy(edited);
    return done;
}

std::string nameOf(FcPattern *pattern)
{
    const Fontconfig &fc = fontconfig();
    FcChar8 *name = fc.unparse(pattern);
    if (!name)
        return {};
    std::string out(reinterpret_cast<const char *>(name));
    fc.freeString(name);
    return out;
}

// A line of the file: a pattern's name, no longer than this.
constexpr std::size_t kAskNameLimit = 4096;

} // namespace
} // namespace font_edits

void setFontEditCacheEnabled(bool enabled)
{
    // fontconfig's functions are found at the first edit, on the thread
    // that edits ahead as a rule: a lookup there may wait for a library
    // being loaded without holding up the start.
    font_edits::g_enabled.store(enabled, std::memory_order_relaxed);
}

FontEditCacheStats fontEditCacheStats()
{
    font_edits::Cache &c = font_edits::cache();
    const std::lock_guard lock(c.mutex);
    return {c.hits, c.misses, int(c.entries.size())};
}

void clearFontEditCache()
{
    font_edits::Cache &c = font_edits::cache();
    const std::lock_guard lock(c.mutex);
    c.clearEntries();
    c.clearAsked();
    c.hits = 0;
    c.misses = 0;
}

void openFontEditAskFile(const std::string &path)
{
    font_edits::Cache &c = font_edits::cache();
    const std::lock_guard lock(c.mutex);
    c.path = path;
    c.fileAsks.clear();
}

void editAskedPatternsAhead()
{
    const font_edits::Fontconfig &fc = font_edits::fontconfig();
    if (!fc.complete || !font_edits::g_enabled.load(std::memory_order_relaxed))
        return;
    std::string path;
    {
        font_edits::Cache &c = font_edits::cache();
        const std::lock_guard lock(c.mutex);
        path = c.path;
    }
    std::vector<std::string> asks;
    std::ifstream file(path);
    std::string line;
    while (file && int(asks.size()) < kFontEditAsksKept && std::getline(file, line)) {
        if (!line.empty() && line.size() <= font_edits::kAskNameLimit)
            asks.push_back(line);
    }
    {
        font_edits::Cache &c = font_edits::cache();
        const std::lock_guard lock(c.mutex);
        if (c.path != path)
            return;
        c.fileAsks = asks;
    }
    for (const std::string &name : asks) {
        FcPattern *pattern = fc.parse(reinterpret_cast<const FcChar8 *>(name.c_str()));
        if (!pattern)
            continue;
        font_edits::substitute(nullptr, pattern, FcMatchPattern, true);
        fc.destroy(pattern);
    }
}

bool saveFontEditAsks()
{
    if (!font_edits::fontconfig().complete)
        return false;
    font_edits::Cache &c = font_edits::cache();
    const std::lock_guard lock(c.mutex);
    if (c.path.empty())
        return false;
    std::vector<std::string> asks;
    const auto add = [&asks](std::string name) {
        if (name.empty() || name.size() > font_edits::kAskNameLimit || name.find('\n') != std::string::npos
            || int(asks.size()) >= kFontEditAsksKept)
            return;
        for (const std::string &kept : asks) {
            if (kept == name)
                return;
        }
        asks.push_back(std::move(name));
    };
    for (const font_edits::Asked &ask : c.asked)
        add(font_edits::nameOf(ask.pattern));
    for (const std::string &name : c.fileAsks)
        add(name);
    // The same asks in another order (which engine a start makes first
    // depends on its threads) are the file's already: the file is written
    // only for an ask it does not hold, not at each start's end.
    if (asks.size() == c.fileAsks.size()
        && std::is_permutation(asks.begin(), asks.end(), c.fileAsks.begin(), c.fileAsks.end()))
        return false;
    std::string text;
    for (const std::string &name : asks)
        text += name + '\n';
    if (!replaceCacheFile(c.path, text.data(), text.size()))
        return false;
    c.fileAsks = std::move(asks);
    return true;
}

} // namespace nuvela::host

// Qt's font engines have their patterns edited through here: the program's
// executable comes first in the search for this name, fontconfig's own is
// the next one.
extern "C" __attribute__((visibility("default"))) FcBool FcConfigSubstitute(FcConfig *config, FcPattern *p,
                                                                            FcMatchKind kind)
{
    return nuvela::host::font_edits::substitute(config, p, kind, false);
}
