#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace nuvela {

// The key-value preferences store: what the user chose, small caches and the
// local error log. Never holds secrets (those go to SecureStorage).
// Values are strings, integers, doubles, bools or string lists, as the
// key's owner writes them.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual QVariant value(const QString &key, const QVariant &fallback = {}) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;
    // Sets each key to its value in turn, and removes a key whose value is
    // none (an invalid QVariant). A store that saves to a file writes them
    // all with one save.
    virtual void setValues(const QList<QPair<QString, QVariant>> &values);

    QString string(const QString &key, const QString &fallback = {}) const;
    int integer(const QString &key, int fallback = 0) const;
    bool flag(const QString &key, bool fallback = false) const;

    static Preferences &instance();
    // Installs a replacement (tests); nullptr restores the real store.
    // The caller keeps ownership.
    static void setInstance(Preferences *preferences);
};

} // namespace nuvela
