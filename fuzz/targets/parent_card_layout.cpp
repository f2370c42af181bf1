// The parent home's card layout as read back from the preferences store:
// the stored text is the input. Loading never fails and always gives the
// eight known cards once each, with only known cards hidden; what is saved
// loads back equal, also after rows are moved and cards turned off and on.

#include "services/parent/parent_home_card_layout.h"
#include "services/platform/preferences.h"
#include "support/fuzz_support.h"
#include "support/memory_preferences.h"

#include <QMap>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

void requireClean(const ParentHomeLayout &layout)
{
    const QStringList &known = ParentHomeLayout::knownIds();
    static const QStringList knownSorted = sorted(known);
    require(sorted(layout.order) == knownSorted, "a layout that is not the known cards once each",
            [&]() -> QString { return layout.order.join(u','); });
    const QStringList hidden = sorted(layout.hidden);
    require(std::adjacent_find(hidden.cbegin(), hidden.cend()) == hidden.cend(), "a card hidden twice");
    for (const QString &id : layout.hidden)
        require(known.contains(id), "an unknown card hidden", id);
    for (const QString &id : layout.visibleOrdered())
        require(!layout.hidden.contains(id), "a hidden card shown", id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    Preferences::setInstance(&fuzz::memoryPreferences());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = fuzz::bytesOf(data, size);
    const QString scope = parentHomeLayoutScope(QString::fromUtf8(raw.left(20)));
    require(scope.size() <= 12, "a scope longer than 12 characters", scope);
    fuzz::memoryPreferences().m_values.clear();
    fuzz::memoryPreferences().setValue(ParentHomeLayoutStore::key(scope), QString::fromUtf8(raw));

    ParentHomeLayout layout = ParentHomeLayoutStore::load(scope);
    requireClean(layout);
    ParentHomeLayoutStore::save(scope, layout);
    require(ParentHomeLayoutStore::load(scope) == layout, "a saved layout loads back different");

    // A few moves and switches driven by the input's first bytes.
    const QStringList &known = ParentHomeLayout::knownIds();
    for (qsizetype i = 0; i + 1 < qMin<qsizetype>(raw.size(), 16); i += 2) {
        const int from = int(std::uint8_t(raw.at(i)) % 10) - 1;
        const int to = int(std::uint8_t(raw.at(i + 1)) % 10) - 1;
        layout.moveRow(from, to);
        layout.setShown(known.at(std::uint8_t(raw.at(i)) % known.size()), (raw.at(i + 1) & 1) != 0);
    }
    requireClean(layout);
    ParentHomeLayoutStore::save(scope, layout);
    require(ParentHomeLayoutStore::load(scope) == layout, "a changed layout loads back different");
    return 0;
}
