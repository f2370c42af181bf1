/*
 * Hands out the tile store in use and implements the desktop's own on top of the preferences and
 * the secure storage. A group has to be set first: saves and refreshes answer false until then. A
 * saved batch is split by key, the sign-in token going to the secure storage and the rest to the
 * preferences in one call. A single save is a batch of one.
 */
#include "services/platform/home_tile_storage.h"

#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"

#include <vector>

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

QCoro::Task<bool> HomeTileStorage::saveAll(QList<QPair<QString, QString>> values)
{
    // QCoro tasks start when called, so each save is under way before the first is awaited.
    std::vector<QCoro::Task<bool>> saves;
    for (const auto &[key, value] : values)
        saves.push_back(save(key, value));
    bool all = true;
    // The co_await stands left of && so that a failed save does not stop the later ones from being
    // awaited.
    for (QCoro::Task<bool> &saved : saves)
        all = (co_await std::move(saved)) && all;
    co_return all;
}

namespace {

// The token stays in the keyring; an empty one is removed.
QCoro::Task<bool> saveToken(QString key, QString value)
{
    if (value.isEmpty()) {
        co_await SecureStorage::instance().remove(key);
        co_return true;
    }
    co_return co_await SecureStorage::instance().write(key, value);
}

} // namespace

QCoro::Task<bool> SettingsHomeTileStorage::save(QString key, QString value)
{
    return saveAll({{std::move(key), std::move(value)}});
}

QCoro::Task<bool> SettingsHomeTileStorage::saveAll(QList<QPair<QString, QString>> values)
{
    if (m_group.isEmpty())
        co_return false;
    std::vector<QCoro::Task<bool>> tokens;
    QList<QPair<QString, QVariant>> stored;
    for (auto &[key, value] : values) {
        if (key == kAuthTokenKey)
            tokens.push_back(saveToken(key, value));
        else // An empty value is no value: the key goes.
            stored.append({m_group + QLatin1Char('/') + key, value.isEmpty() ? QVariant() : QVariant(value)});
    }
    // With the group "g", the pair ("title", "x") is stored as "g/title". The result below counts
    // the token saves alone.
    if (!stored.isEmpty())
        Preferences::instance().setValues(stored);
    bool all = true;
    for (QCoro::Task<bool> &saved : tokens)
        all = (co_await std::move(saved)) && all;
    co_return all;
}

QCoro::Task<bool> SettingsHomeTileStorage::refresh(QString kind)
{
    if (m_group.isEmpty())
        co_return false;
    m_refreshed.append(kind);
    co_return true;
}

} // namespace nuvela
