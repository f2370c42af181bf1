// The children cache as read back from disk: the file's bytes. Bytes that
// are not JSON throw the cache's own error and nothing else; what is read
// and written again reads back as equal children (each run of equal
// children written once).

#include "providers/children_cache.h"
#include "support/fuzz_support.h"
#include "utils/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<Child> children;
    try {
        children = readChildrenCache(fuzz::bytesOf(data, size));
    } catch (const AppException &) {
        return 0;
    }
    if (children.isEmpty())
        return 0; // written as an empty list, which reads back as none
    // Written as the holder writes the cache, and read back. A child equal
    // to the one before it is written the same, so of such a run only the
    // first is written (a list of many empty objects was mostly this).
    QList<qsizetype> kept;
    QJsonArray array;
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (i > 0 && children.at(i) == children.at(i - 1))
            continue;
        kept.append(i);
        array.append(children.at(i).toCacheJson());
    }
    const QByteArray written = QJsonDocument(array).toJson(QJsonDocument::Compact);
    const QList<Child> again = readChildrenCache(written);
    const auto same = [&] {
        if (again.size() != kept.size())
            return false;
        for (qsizetype k = 0; k < kept.size(); ++k)
            if (!(again.at(k) == children.at(kept.at(k))))
                return false;
        return true;
    };
    require(same(), "the cache written again reads back other children",
            [&]() -> QString { return QString::fromUtf8(written); });
    return 0;
}
