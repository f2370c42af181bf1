#pragma once

// The platform's store for the home-screen tiles outside the program window:
// a shared group, text values under fixed keys, and a refresh of the tiles of
// one kind. Each operation answers whether it took effect. This desktop has
// no such tiles; its stand-in keeps the values in a group of the preferences
// (the sign-in token in the secure storage only) and records the refreshes.
// Tests install their own.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nuvela {

class HomeTileStorage {
public:
    virtual ~HomeTileStorage() = default;

    virtual QCoro::Task<bool> setGroup(QString group) = 0;
    virtual QCoro::Task<bool> save(QString key, QString value) = 0;
    virtual QCoro::Task<bool> refresh(QString kind) = 0;
    // Saves every pair, all started together; false when any failed.
    virtual QCoro::Task<bool> saveAll(QList<QPair<QString, QString>> values);

    static HomeTileStorage &instance();
    // Installs a replacement (tests); nullptr restores the desktop's stand-in.
    // The caller keeps ownership.
    static void setInstance(HomeTileStorage *storage);

    // The group the tiles share (a setting of the build).
    static QString groupId();
    // The key whose value only the secure storage may hold.
    static inline const QString kAuthTokenKey = QStringLiteral("nuvela_widget_auth_token");
};

// The desktop's stand-in.
class SettingsHomeTileStorage final : public HomeTileStorage {
public:
    QCoro::Task<bool> setGroup(QString group) override;
    QCoro::Task<bool> save(QString key, QString value) override;
    QCoro::Task<bool> refresh(QString kind) override;
    // The values for the preferences go there with one save.
    QCoro::Task<bool> saveAll(QList<QPair<QString, QString>> values) override;

    QString group() const { return m_group; }
    // The tile kinds asked to refresh, oldest first.
    QStringList refreshed() const { return m_refreshed; }

private:
    QString m_group;
    QStringList m_refreshed;
};

} // namespace nuvela
