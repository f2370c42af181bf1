/*
 * Keeps the preferences in an INI file and lets callers reach them through one shared instance.
 * The typed readers string(), integer() and flag() are built on the virtual value(), so they work
 * the same over a replacement store. In the file-backed store every change is followed by a sync,
 * so it does not wait for a later save.
 */
#include "services/platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace nuvela {
namespace {

// The preferences file, made readable by the user alone before anything is
// written to it. QSettings saves through a temporary file that takes over
// the permissions of the file it replaces, so the mode holds from then on.
QString preparedSettingsFile()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/nuvela");
    const QString path = folder + QStringLiteral("/preferences.ini");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Only a folder made here gets its mode set; one that already exists keeps the mode it has.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner);
    if (QFileInfo::exists(path)) {
        QFile::setPermissions(path, ownerOnly);
    } else {
        // Creates the empty file with the narrow mode from the start, so QSettings finds it in
        // place and there is no moment with wider access.
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly, ownerOnly);
    }
    return path;
}

// QSettings in INI form under the user's config folder, readable by the
// user alone.
class SettingsPreferences final : public Preferences {
public:
    // The file is prepared while the argument is evaluated, so before QSettings opens it.
    SettingsPreferences() : m_settings(preparedSettingsFile(), QSettings::IniFormat) { }

    QVariant value(const QString &key, const QVariant &fallback) const override
    {
        return m_settings.value(key, fallback);
    }
    void setValue(const QString &key, const QVariant &value) override
    {
        m_settings.setValue(key, value);
        m_settings.sync();
    }
    void remove(const QString &key) override
    {
        m_settings.remove(key);
        m_settings.sync();
    }
    void setValues(const QList<QPair<QString, QVariant>> &values) override
    {
        for (const auto &[key, value] : values) {
            if (value.isValid())
                m_settings.setValue(key, value);
            else
                m_settings.remove(key);
        }
        // One sync after the loop saves the whole batch, where the base version would save once
        // per key.
        m_settings.sync();
    }
    bool contains(const QString &key) const override { return m_settings.contains(key); }
    QStringList keys() const override { return m_settings.allKeys(); }

private:
    mutable QSettings m_settings;
};

Preferences *g_preferencesOverride = nullptr;

} // namespace

void Preferences::setValues(const QList<QPair<QString, QVariant>> &values)
{
    for (const auto &[key, value] : values) {
        if (value.isValid())
            setValue(key, value);
        else
            remove(key);
    }
}

QString Preferences::string(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    // The fallback is for a missing key only; a stored empty text is returned as it is.
    return v.isValid() ? v.toString() : fallback;
}

int Preferences::integer(const QString &key, int fallback) const
{
    bool ok = false;
    // Text converts too: "42" gives 42, while "abc" or a missing key leaves ok false and gives the
    // fallback.
    const int v = value(key).toInt(&ok);
    return ok ? v : fallback;
}

bool Preferences::flag(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // QSettings hands back INI values as text.
    if (v.typeId() == QMetaType::QString) {
        // Case and outer spaces do not matter: " True " reads as true, while "yes" matches neither
        // list and gives the fallback.
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"1")
            return true;
        if (s == u"false" || s == u"0")
            return false;
        return fallback;
    }
    return v.toBool();
}

Preferences &Preferences::instance()
{
    static SettingsPreferences settings;
    return g_preferencesOverride ? *g_preferencesOverride : settings;
}

void Preferences::setInstance(Preferences *preferences)
{
    g_preferencesOverride = preferences;
}

} // namespace nuvela
