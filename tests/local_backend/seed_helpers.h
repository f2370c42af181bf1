#pragma once

// Shared by the local backend tests: a backend that takes one code from
// everyone, a copy of the backend's seed to extend (or to run with other
// settings), tokens of the seed's people, and raw exchanges over a
// connection of a test's own.

#include "support/local_backend_fixture.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTcpSocket>

namespace nuvela::test {

// The phones of seed people many tests sign in as.
inline const QString kSeedOwnerPhone = QStringLiteral("0501234567"); // the owner of daycare 1
inline const QString kSeedNorthOwnerPhone = QStringLiteral("0505678901"); // the owner of daycare 2
inline const QString kSeedDanaPhone = QStringLiteral("0503456789"); // a staff member of daycare 1
inline const QString kSeedPeretzPhone = QStringLiteral("0541000002"); // אורית פרץ, child 2 at daycare 1
inline const QString kSeedGolanPhone = QStringLiteral("0541000003"); // רונן גולן, children 3 and 4

// A time limit for a request's head short enough for the tests that wait it
// out (the setting `http_head_timeout_ms`).
inline constexpr int kTestHeadTimeoutMs = 800;

// A backend that takes the code "123456" from everyone.
inline LocalBackend::Options demoBackendOptions()
{
    LocalBackend::Options options;
    options.demoOtp = QStringLiteral("123456");
    return options;
}

// The `id` of each row of a list.
inline QList<qint64> rowIds(const QJsonArray &rows)
{
    QList<qint64> out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value(QStringLiteral("id")).toInteger());
    return out;
}

// The date `offset` days from today, as the routes write it.
inline QString dayFromToday(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// A multipart form (boundary "XyZ") posted with the bearer's token.
inline BackendReply postForm(const LocalBackend &backend, const QString &path, const QByteArray &form,
                             const QString &bearer)
{
    return backend.sendRaw(
        "POST", path, form,
        {{"Content-Type", "multipart/form-data; boundary=XyZ"}, {"Authorization", "Bearer " + bearer.toLatin1()}});
}

// The row of a list whose `key` is `id`; empty when there is none.
inline QJsonObject byId(const QJsonArray &rows, qint64 id, const QString &key = QStringLiteral("id"))
{
    for (const QJsonValue &row : rows)
        if (row[key].toInteger() == id)
            return row.toObject();
    return {};
}

// The tokens of the seed's people, each signed in on first use and kept
// until clear() (a reset of the backend ends every session); an empty token
// where signing in failed.
class DemoTokens {
public:
    explicit DemoTokens(LocalBackend &backend) : m_backend(backend) { }

    QString token(const QString &phone, const QString &role)
    {
        const QString key = phone + role;
        if (!m_tokens.contains(key))
            m_tokens.insert(key, m_backend.signIn(phone, role).value(QStringLiteral("token")).toString());
        return m_tokens.value(key);
    }
    void clear() { m_tokens.clear(); }

private:
    LocalBackend &m_backend;
    QHash<QString, QString> m_tokens;
};

// For a test class, after QObject among its bases: a demo backend and the
// tokens of the seed's people, by phone and role or by who they are.
class DemoBackendFixture {
protected:
    LocalBackend backend{demoBackendOptions()};
    DemoTokens tokens{backend};

    QString token(const QString &phone, const QString &role) { return tokens.token(phone, role); }
    QString owner() { return token(QStringLiteral("0501234567"), QStringLiteral("owner")); }
    QString northOwner() { return token(QStringLiteral("0505678901"), QStringLiteral("owner")); } // daycare 2
    QString staff() { return token(QStringLiteral("0502345678"), QStringLiteral("employee")); } // the manager
    BackendReply upload(const QString &path, const QByteArray &form, const QString &bearer)
    {
        return postForm(backend, path, form, bearer);
    }
};

// The documents of one collection of a daycare as the backend stored them, in id order.
inline QList<QJsonObject> storedDocuments(const LocalBackend &backend, const QString &collection, qint64 daycareId)
{
    using namespace Qt::Literals::StringLiterals;
    const QString connection = u"stored_"_s + collection;
    QList<QJsonObject> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(backend.dataFile());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(u"SELECT doc FROM documents WHERE collection = ? AND daycare_id = ? ORDER BY id"_s);
            query.addBindValue(collection);
            query.addBindValue(daycareId);
            query.exec();
            while (query.next())
                rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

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

// A copy of the backend's seed in `dir` with `settings` laid over its
// config.json: the options of a backend that runs on it (the seed dir set
// over `options`). A missing seed dir when the copy failed, so the backend
// does not start.
inline LocalBackend::Options backendWithSettings(const QString &dir, const QJsonObject &settings,
                                                 LocalBackend::Options options = {})
{
    using namespace Qt::Literals::StringLiterals;
    options.seedDir = dir + u"/missing"_s;
    if (!copyBackendSeed(dir))
        return options;
    QFile file(dir + u"/config.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return options;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        config.insert(it.key(), it.value());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(config).toJson()) > 0)
        options.seedDir = dir;
    return options;
}

// What comes back on a connection of its own to the backend after `sent`
// is written to it: read until the backend closes the connection, or
// `quietMs` pass without a byte after the first, or `maxMs` in all.
inline QByteArray rawExchange(quint16 port, const QByteArray &sent, int quietMs = 1000, int maxMs = 10000)
{
    using namespace Qt::Literals::StringLiterals;
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(sent);
    QByteArray answer;
    QElapsedTimer all;
    all.start();
    QElapsedTimer quiet;
    quiet.start();
    while (socket.state() == QAbstractSocket::ConnectedState && all.elapsed() < maxMs
           && (answer.isEmpty() || quiet.elapsed() < quietMs)) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(100);
        else
            socket.waitForReadyRead(50);
        if (socket.bytesAvailable() > 0) {
            answer += socket.readAll();
            quiet.restart();
        }
    }
    return answer + socket.readAll();
}

// The statuses of the HTTP answers one after another in `answers`.
inline QList<int> answerStatuses(const QByteArray &answers)
{
    QList<int> statuses;
    for (qsizetype at = answers.indexOf("HTTP/1.1 "); at >= 0; at = answers.indexOf("HTTP/1.1 ", at + 1))
        statuses.append(answers.mid(at + 9, 3).toInt());
    return statuses;
}

// The token of a tablet connected by its device key; empty where it was refused.
inline QString tabletToken(const LocalBackend &backend, const QString &deviceKey)
{
    return backend
        .send("POST", QStringLiteral("/tablet/connect"), QJsonObject{{QStringLiteral("device_key"), deviceKey}})
        .json()
        .value(QStringLiteral("token"))
        .toString();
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
    tokens.insert(u"tablet"_s, tabletToken(backend, u"DEMOTABL0001"_s));
    return tokens;
}

} // namespace nuvela::test
