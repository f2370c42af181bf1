#pragma once

// The cloud storage providers a daycare or a person may link, in the order
// they are offered, with each one's brand colour and glyph; how a
// connection of another provider is shown; and the usage figures of a
// connection's card.

#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

struct CloudProviderInfo {
    QString key; // "google_drive", "dropbox", "onedrive"
    QString name;
    quint32 accent = 0; // ARGB
    QString icon; // a glyph of the bundled set
};

namespace cloud_providers {

const QList<CloudProviderInfo> &table();
// The provider's entry; for a key not in the table the key itself as the
// name, the neutral accent and the generic cloud glyph.
CloudProviderInfo displayOf(const QString &key);
bool isKnown(const QString &key);

// "?" for none; below 1024 "512 B"; then KB, MB and GB with one decimal
// (1,610,612,736 gives "1.5 GB").
QString formatBytes(std::optional<qint64> bytes);
// Used over limit, held between 0 and 1; 0 when the limit is 0 or less.
double usageRatio(qint64 used, qint64 limit);
// Whether the bar warns: only above nine tenths.
bool usageNearlyFull(double ratio);

} // namespace cloud_providers

} // namespace nuvela
