#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvela {

// The most recent errors, kept on this device in the preferences store so a
// user can show them to support even when the backend cannot be reached.
class LocalErrorLog {
public:
    // Adds an entry at the front and keeps the newest ones only.
    static QCoro::Task<> record(QString context, QString message,
                                std::optional<QString> code = std::nullopt);
    // The stored entries, newest first.
    static QCoro::Task<QList<QVariantMap>> load();
    static QCoro::Task<> clear();
};

} // namespace nuvela
