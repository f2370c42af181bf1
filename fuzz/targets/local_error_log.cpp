// The local error log as read back from the preferences store: the stored
// text is the input. Loading never fails; a record after it stores a list
// that holds the new entry first and at most the cap, and loads again.

#include "services/shell/local_error_log.h"
#include "services/platform/preferences.h"
#include "support/finished_task.h"
#include "support/fuzz_support.h"
#include "support/memory_preferences.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

const QString &key()
{
    static const QString text = QString::fromUtf16(LocalErrorLog::kKey);
    return text;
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
    const QString stored = QString::fromUtf8(fuzz::bytesOf(data, size));
    fuzz::memoryPreferences().m_values.clear();
    fuzz::memoryPreferences().setValue(key(), stored);

    (void)fuzz::finished(LocalErrorLog::load());

    fuzz::finished(LocalErrorLog::record(u"fuzz"_s, u"שגיאה בתקשורת עם השרת"_s, u"rest_forbidden"_s));
    const QString written = fuzz::memoryPreferences().value(key()).toString();
    const QJsonDocument doc = QJsonDocument::fromJson(written.toUtf8());
    require(doc.isArray(), "the stored log is no JSON list after a record", written);
    require(doc.array().size() <= LocalErrorLog::kCap, "the stored log holds more than the cap");

    const QList<QVariantMap> after = fuzz::finished(LocalErrorLog::load());
    require(!after.isEmpty(), "the new entry is not loaded");
    const QVariantMap &first = after.constFirst();
    require(first.value(u"context"_s) == u"fuzz"_s && first.value(u"code"_s) == u"rest_forbidden"_s
                && first.value(u"message"_s) == u"שגיאה בתקשורת עם השרת"_s && first.contains(u"t"_s),
            "the new entry is not first, or not as recorded", written);
    require(after.size() <= LocalErrorLog::kCap, "more entries loaded than the cap");
    return 0;
}
