#pragma once

// Shared by the local backend tests: a copy of the backend's seed to extend,
// and a token for each role of the demo daycare.

#include "support/local_backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace nuvela::test {

// Copies the backend's seed (with its fixtures) into `dir`; false when a file could not be copied.
inline bool copyBackendSeed(const QString &dir)
{
    using namespace Qt::Literals::StringLiterals;
    const QDir source(QStringLiteral(NUVELA_TEST_SOURCE_DIR "/../tools/local_backend/seed"));
    const QDir target(dir);
    bool ok = target.mkpath(u"fixtures"_s);
    for (const QString &name : source.entryList({u"*.json"_s}, QDir::Files))
        ok = QFile::copy(source.filePath(name), target.filePath(name)) && ok;
    for (const QString &name : QDir(source.filePath(u"fixtures"_s)).entryList({u"*.json"_s}, QDir::Files))
        ok = QFile::copy(source.filePath(u"fixtures/"_s + name), target.filePath(u"fixtures/"_s + name)) && ok;
    return ok;
}

// A token by who: "owner", "employee" (the manager), "parent" (0541000002),
// "support_admin" and "tablet"; an empty token where signing in failed.
inline QHash<QString, QString> signInEveryRole(LocalBackend &backend)
{
    using namespace Qt::Literals::StringLiterals;
    QHash<QString, QString> tokens;
    tokens.insert(u"owner"_s, backend.signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString());
    tokens.insert(u"employee"_s, backend.signIn(u"0502345678"_s, u"employee"_s).value(u"token"_s).toString());
    tokens.insert(u"parent"_s, backend.signIn(u"0541000002"_s, u"parent"_s).value(u"token"_s).toString());
    tokens.insert(u"support_admin"_s, backend.signIn(u"0509876543"_s, u"support_admin"_s).value(u"token"_s).toString());
    tokens.insert(u"tablet"_s, backend.send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"DEMOTABL0001"_s}})
                                   .json()
                                   .value(u"token"_s)
                                   .toString());
    return tokens;
}

} // namespace nuvela::test
