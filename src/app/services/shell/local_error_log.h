#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvela {

// The most recent errors, kept on this device in the preferences store so a
// user can show them to support even when the backend cannot be reached.
// Stored under kKey as a JSON array (text) of objects with `t`, `context`,
// `code` (only when given) and `message`, newest first, at most kCap.
// Nothing is kept in memory between calls; no operation throws.
class LocalErrorLog {
public:
    static constexpr int kCap = 150;
    static inline const char16_t *const kKey = u"nuvela_local_error_log_v1";

    // Adds an entry at the front and keeps the newest kCap. An empty code
    // counts as none. A stored value that cannot be read is replaced by a
    // fresh list.
    static QCoro::Task<> record(QString context, QString message, std::optional<QString> code = std::nullopt);
    // The stored entries, newest first.
    static QCoro::Task<QList<QVariantMap>> load();
    static QCoro::Task<> clear();
};

} // namespace nuvela
