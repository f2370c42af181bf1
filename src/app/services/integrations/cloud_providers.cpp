/*
 * Holds the fixed table of linkable storage providers and turns connection figures into display
 * values. Both key lookups scan that one table, so an added entry reaches them together. The usage
 * helpers chain: usageNearlyFull expects the fraction that usageRatio returns.
 */
#include "services/integrations/cloud_providers.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::cloud_providers {

namespace {
// The grey-blue of the program's buttons.
constexpr quint32 kNeutralAccent = 0xFF7C9EB2;
} // namespace

const QList<CloudProviderInfo> &table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<CloudProviderInfo> providers{
        {u"google_drive"_s, u"Google Drive"_s, 0xFF1E8E3E, u"cloud"_s},
        {u"dropbox"_s, u"Dropbox"_s, 0xFF0061FE, u"cloud"_s},
        {u"onedrive"_s, u"OneDrive"_s, 0xFF0078D4, u"cloud"_s},
    };
    return providers;
}

bool isKnown(const QString &key)
{
    return std::any_of(table().cbegin(), table().cend(), [&](const CloudProviderInfo &p) { return p.key == key; });
}

CloudProviderInfo displayOf(const QString &key)
{
    for (const CloudProviderInfo &provider : table())
        if (provider.key == key)
            return provider;
    return {key, key, kNeutralAccent, u"cloud"_s};
}

QString formatBytes(std::optional<qint64> bytes)
{
    if (!bytes)
        return u"?"_s;
    const qint64 b = *bytes;
    constexpr qint64 kKb = 1024;
    constexpr qint64 kMb = kKb * 1024;
    constexpr qint64 kGb = kMb * 1024;
    if (b < kKb)
        return QString::number(b) + u" B"_s;
    // The unit is chosen before rounding, so 1,048,575 bytes shows as "1024.0 KB", not "1.0 MB".
    if (b < kMb)
        return QString::number(double(b) / kKb, 'f', 1) + u" KB"_s;
    if (b < kGb)
        return QString::number(double(b) / kMb, 'f', 1) + u" MB"_s;
    return QString::number(double(b) / kGb, 'f', 1) + u" GB"_s;
}

double usageRatio(qint64 used, qint64 limit)
{
    if (limit <= 0)
        return 0.0;
    // Dividing as doubles keeps the fraction; usage over the limit, such as 15 of 10, gives 1.0.
    return std::clamp(double(used) / double(limit), 0.0, 1.0);
}

bool usageNearlyFull(double ratio)
{
    return ratio > 0.9;
}

} // namespace nuvela::cloud_providers
