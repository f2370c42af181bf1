#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

class QSqlQuery;

namespace nuvela::backend {

// A failure of the database itself; the server answers it with 500.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TokenRecord {
    QString hash; // SHA-256 of the token; the token itself is never stored
    QString kind; // "access" or "refresh"
    QString sessionId; // shared by every token of one sign-in
    QString userType;
    qint64 userId = 0;
    qint64 daycareId = 0;
    qint64 expiresAt = 0; // seconds since the epoch
    bool revoked = false;
    QString sessionPhone; // the phone its session's sign-in proved, empty for none; read, not saved, with the token
};

struct OtpRecord {
    QString codeHash;
    qint64 expiresAt = 0;
    int attempts = 0;
};

// The SQLite file of the backend: JSON documents in named collections
// (each keyed by id and daycare), issued tokens and pending one-time codes.
// Every statement binds its values; none is built from request input.
class Store {
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens (creating when missing) the file; an empty path keeps the data in memory.
    bool open(const QString &path, QString *error);

    QString metaValue(const QString &key) const;
    void setMetaValue(const QString &key, const QString &value);

    // Replaces every document, token and code by the given collections, in one transaction.
    void replaceAll(const QHash<QString, QList<QJsonObject>> &collections);
    // Keeps a copy of every document as it stands now, in memory beside the
    // file, for restoreDocuments().
    void keepDocuments();
    // Replaces every document, token and code by the copy keepDocuments()
    // made, in one transaction, as replaceAll() with the same collections
    // would; false (nothing changed) when no copy is kept.
    bool restoreDocuments();
    // Runs `work` as one transaction: its writes (the rows of an import) go
    // to the disk in one commit rather than one each, and none of them stays
    // when it throws. Inside another, it is part of that one; inside a
    // transaction opened on the database itself, its writes go with that one.
    void inOneTransaction(const std::function<void()> &work);

    // Keeps the documents read by collection and daycare, parsed, for the
    // next read of the same ones until a document of their collection is
    // written through this store (a write to another collection leaves them
    // kept). Only for a store nothing else writes to (the server's own): a
    // caller that changes the database around it (a savepoint rolled back
    // from outside) would be answered from the copy.
    void keepParsedDocuments() { m_keepParsed = true; }

    QList<QJsonObject> documents(const QString &collection) const;
    QList<QJsonObject> documents(const QString &collection, qint64 daycareId) const;
    std::optional<QJsonObject> document(const QString &collection, qint64 id) const;
    std::optional<QJsonObject> document(const QString &collection, qint64 id, qint64 daycareId) const;
    // Stores a new document under the next free id; the stored copy carries
    // `id` and `daycare_id`. Returns the id.
    qint64 insert(const QString &collection, qint64 daycareId, QJsonObject doc);
    // Replaces the document (its `id` and `daycare_id` stay as stored).
    void update(const QString &collection, qint64 id, QJsonObject doc);
    void remove(const QString &collection, qint64 id);

    void saveToken(const TokenRecord &token);
    // Access tokens neither revoked nor expired at `now` (seconds), counted by user type.
    QHash<QString, int> activeAccessTokensByRole(qint64 now) const;
    std::optional<TokenRecord> token(const QString &hash) const;
    void revokeToken(const QString &hash);
    void revokeSession(const QString &sessionId);
    // Ends every session that holds a token of the identity (role and user
    // id), all but `keepSessionId` (empty: none kept).
    void revokeSessionsOf(const QString &userType, qint64 userId, const QString &keepSessionId = {});
    // The phone a session's sign-in proved by its code (read with the
    // session's tokens, TokenRecord::sessionPhone); empty for none (a tablet).
    void saveSessionPhone(const QString &sessionId, const QString &phone);
    // Moves the tokens of one identity within a session (role and user id) to
    // another user id and daycare.
    void rescopeTokens(const QString &sessionId, const QString &userType, qint64 fromUserId, qint64 toUserId,
                       qint64 toDaycareId);

    void saveOtp(const QString &phone, const QString &userType, const OtpRecord &otp);
    std::optional<OtpRecord> otp(const QString &phone, const QString &userType) const;
    void setOtpAttempts(const QString &phone, const QString &userType, int attempts);
    void removeOtp(const QString &phone, const QString &userType);

private:
    // A kept statement run with its values, read through `->`; reset when
    // this goes (no read of it is left open), and kept for its next run.
    class Ran {
    public:
        explicit Ran(QSqlQuery &query) : m_query(query) { }
        ~Ran();
        Ran(const Ran &) = delete;
        Ran &operator=(const Ran &) = delete;
        QSqlQuery *operator->() const { return &m_query; }
        QSqlQuery &operator*() const { return m_query; }

    private:
        QSqlQuery &m_query;
    };
    // The statement of `sql`, prepared at its first use and kept as long as
    // the store: a request runs a few dozen statements, and preparing one
    // (SQLite parsing and planning it) costs more than running it.
    QSqlQuery &statement(const QString &sql) const;
    Ran run(const QString &sql, const QVariantList &values = {}) const;
    static QList<QJsonObject> readDocuments(QSqlQuery &query);
    void insertRow(const QString &collection, qint64 id, qint64 daycareId, QJsonObject doc);
    // Drops the parsed copies of `collection`'s documents (every daycare's).
    void forgetParsed(const QString &collection);
    // Deletes every document, token, session and code (inside the caller's transaction).
    void clearAll();

    QString m_connection;
    mutable QHash<QString, QSqlQuery> m_statements;
    int m_transactions = 0; // how deep inOneTransaction runs
    bool m_copyAttached = false; // the in-memory database keepDocuments() writes to
    bool m_hasCopy = false;
    bool m_keepParsed = false;
    // What documents(collection, daycare) read since the last write, when kept.
    mutable QHash<std::pair<QString, qint64>, QList<QJsonObject>> m_parsed;
};

} // namespace nuvela::backend
