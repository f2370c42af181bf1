#include "services/platform/home_tile_storage.h"

#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"

#ifndef NUVELA_TILE_GROUP_ID
#define NUVELA_TILE_GROUP_ID "group.example.nuvela.tiles"
#endif

namespace nuvela {

namespace {
HomeTileStorage *g_tileOverride = nullptr;
}

HomeTileStorage &HomeTileStorage::instance()
{
    static SettingsHomeTileStorage desktop;
    return g_tileOverride ? *g_tileOverride : desktop;
}

void HomeTileStorage::setInstance(HomeTileStorage *storage)
{
    g_tileOverride = storage;
}

QString HomeTileStorage::groupId()
{
    return QStringLiteral(NUVELA_TILE_GROUP_ID);
}

QCoro::Task<bool> SettingsHomeTileStorage::setGroup(QString group)
{
    if (group.isEmpty())
        co_return false;
    m_group = group;
    co_return true;
}

QCoro::Task<bool> SettingsHomeTileStorage::save(QString key, QString value)
{
    if (m_group.isEmpty())
        co_return false;
    if (key == kAuthTokenKey) {
        // The token stays in the keyring; an empty one is removed.
        if (value.isEmpty()) {
            co_await SecureStorage::instance().remove(key);
            co_return true;
        }
        co_return co_await SecureStorage::instance().write(key, value);
    }
    // An empty value is no value: the key goes.
    const QString stored = m_group + QLatin1Char('/') + key;
    if (value.isEmpty())
        Preferences::instance().remove(stored);
    else
        Preferences::instance().setValue(stored, value);
    co_return true;
}

QCoro::Task<bool> SettingsHomeTileStorage::refresh(QString kind)
{
    if (m_group.isEmpty())
        co_return false;
    m_refreshed.append(kind);
    co_return true;
}

} // namespace nuvela
