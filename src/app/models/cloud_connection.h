#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// One account of the daycare at a cloud storage provider.
struct CloudConnection {
    qint64 id = 0;
    QString provider; // "google_drive", "dropbox", "onedrive"
    std::optional<QString> accountEmail;
    std::optional<qint64> storageUsed; // bytes
    std::optional<qint64> storageLimit; // bytes
    bool isPrimary = false; // as the backend decided

    static CloudConnection fromJson(const QJsonObject &json);
};

} // namespace nuvela
