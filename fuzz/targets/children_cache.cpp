// The children cache as read back from disk: the file's bytes. Bytes that
// are not JSON throw the cache's own error and nothing else; what is read
// and written again reads back as equal children.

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
    // Written as the holder writes the cache, and read back.
    QJsonArray array;
    for (const Child &child : children)
        array.append(child.toCacheJson());
    const QByteArray written = QJsonDocument(array).toJson(QJsonDocument::Compact);
    const QList<Child> again = readChildrenCache(written);
    require(again == children, "the cache written again reads back other children",
            [&]() -> QString { return QString::fromUtf8(written); });
    return 0;
}
