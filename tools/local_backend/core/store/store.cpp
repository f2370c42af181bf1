/*
 * Keeps JSON documents, token records, session phones and one-time codes in one SQLite connection,
 * whose SQL goes through run() with one prepared query per SQL text. open() has to succeed before
 * the data calls, as it registers the connection and creates the tables. Document writes drop the
 * parsed copies of their collection, so that the next read goes back to the database. A statement
 * that fails to prepare or run throws StoreError, and the bulk replacements and inOneTransaction()
 * roll back before passing it on.
 */
#include "core/store/store.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

// open() runs the whole list each time, on a new file and on one made earlier; a table that
// already exists keeps the columns it has. The id and daycare of a document stand in columns
// beside its JSON, to serve the key and the index.
const QString kSchema[] = {
    u"CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"_s,
    u"CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id INTEGER NOT NULL, "
    "daycare_id INTEGER NOT NULL DEFAULT 0, doc TEXT NOT NULL, PRIMARY KEY (collection, id))"_s,
    u"CREATE INDEX IF NOT EXISTS documents_by_daycare ON documents (collection, daycare_id)"_s,
    u"CREATE TABLE IF NOT EXISTS tokens (token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, "
    "session_id TEXT NOT NULL, user_type TEXT NOT NULL, user_id INTEGER NOT NULL, "
    "daycare_id INTEGER NOT NULL, expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0)"_s,
    u"CREATE INDEX IF NOT EXISTS tokens_by_session ON tokens (session_id)"_s,
    u"CREATE INDEX IF NOT EXISTS tokens_by_identity ON tokens (user_type, user_id)"_s,
    u"CREATE TABLE IF NOT EXISTS sessions (session_id TEXT PRIMARY KEY, phone TEXT NOT NULL)"_s,
    u"CREATE TABLE IF NOT EXISTS otp_codes (phone TEXT NOT NULL, user_type TEXT NOT NULL, "
    "code_hash TEXT NOT NULL, expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, "
    "PRIMARY KEY (phone, user_type))"_s,
};

QString toText(const QJsonObject &doc)
{
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace

// Qt lists connections by name for the whole process; the random part keeps two stores from
// sharing one.
Store::Store() : m_connection(u"nuvela_local_backend_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)) { }

Store::~Store()
{
    // The kept queries hold on to the connection, so they have to go before it is removed.
    m_statements.clear();
    {
        // The inner block ends this handle before removeDatabase(), which expects none to be left
        // in use. Passing false keeps the lookup from opening the database just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Store::open(const QString &path, QString *error)
{
    // The file holds people's records: readable and writable by its owner
    // only, made so before SQLite first writes to it (its journal files take
    // the same mode), and set again on a file made earlier.
    if (!path.isEmpty()) {
        QFile file(path);
        // Opening with WriteOnly empties a file, so it is done only when none exists.
        if (!file.exists() && !file.open(QIODevice::WriteOnly)) {
            *error = u"cannot create "_s + path;
            return false;
        }
        file.close();
        // SQLite's write-ahead log and its shared-memory index may remain from an earlier run,
        // with the mode they had then.
        for (const QString &name : QStringList{path, path + u"-wal"_s, path + u"-shm"_s}) {
            if (QFile::exists(name))
                QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(path.isEmpty() ? u":memory:"_s : path);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // run() throws, while open() reports through its result and the error text, so the exception
    // is turned into those here.
    try {
        run(u"PRAGMA journal_mode = WAL"_s);
        for (const QString &statement : kSchema)
            run(statement);
    } catch (const StoreError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

Store::Ran::~Ran()
{
    m_query.finish();
}

// The reference points into m_statements, where an insertion may move the entries, and a second
// run of the same SQL would reset the rows being read. A read therefore has to be over before the
// next statement runs, which is why insert() and update() close theirs in an inner block before
// they write.
QSqlQuery &Store::statement(const QString &sql) const
{
    const auto kept = m_statements.find(sql);
    if (kept != m_statements.end())
        return *kept;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // Its rows are read once, in order: none is kept for going back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(query.lastError().text().toStdString());
    // Kept only once prepare() has succeeded, so SQL that failed is prepared afresh the next time.
    return *m_statements.insert(sql, std::move(query));
}

Store::Ran Store::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery &query = statement(sql);
    // Positions count from 0, so the values must come in the order of the ? marks.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        // The text is taken before the reset, and the reset is done here because no Ran exists yet
        // to do it.
        const QString error = query.lastError().text();
        query.finish();
        throw StoreError(error.toStdString());
    }
    // Ran cannot be copied: it is built directly in the caller's place, and its destructor resets
    // the statement once the caller is done reading. Where the result is ignored, that happens at
    // the end of the calling expression.
    return Ran(query);
}

QString Store::metaValue(const QString &key) const
{
    const Ran query = run(u"SELECT value FROM meta WHERE key = ?"_s, {key});
    return query->next() ? query->value(0).toString() : QString();
}

void Store::setMetaValue(const QString &key, const QString &value)
{
    run(u"INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"_s, {key, value});
}

void Store::replaceAll(const QHash<QString, QList<QJsonObject>> &collections)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    try {
        clearAll();
        for (auto it = collections.begin(); it != collections.end(); ++it) {
            // The ids come from the documents themselves. Two equal ids in a collection, or two
            // documents without one (both read as 0), break the primary key, and the whole
            // replacement is rolled back.
            for (const QJsonObject &doc : it.value())
                insertRow(it.key(), doc.value(u"id"_s).toInteger(), doc.value(u"daycare_id"_s).toInteger(), doc);
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(db.lastError().text().toStdString());
}

// The meta table is left as it is. The prefix main. names the store's own tables, since the
// attached copy has a documents table too.
void Store::clearAll()
{
    m_parsed.clear();
    run(u"DELETE FROM main.documents"_s);
    run(u"DELETE FROM main.tokens"_s);
    run(u"DELETE FROM main.sessions"_s);
    run(u"DELETE FROM main.otp_codes"_s);
}

void Store::keepDocuments()
{
    // An attached database cannot come or go inside a transaction.
    if (m_transactions > 0)
        throw StoreError("the documents cannot be copied inside a transaction");
    if (!m_copyAttached) {
        run(u"ATTACH DATABASE ':memory:' AS kept"_s);
        m_copyAttached = true;
    }
    // Lowered before the old copy is dropped and raised only when the new one is complete: after a
    // failure in between, restoreDocuments() answers false instead of reading a missing table.
    m_hasCopy = false;
    run(u"DROP TABLE IF EXISTS kept.documents"_s);
    run(u"CREATE TABLE kept.documents AS SELECT collection, id, daycare_id, doc FROM main.documents"_s);
    m_hasCopy = true;
}

bool Store::restoreDocuments()
{
    if (!m_hasCopy)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    try {
        // The copy holds documents only, so tokens, sessions and codes are deleted here and not
        // put back.
        clearAll();
        run(u"INSERT INTO main.documents (collection, id, daycare_id, doc) "
            "SELECT collection, id, daycare_id, doc FROM kept.documents"_s);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw StoreError(db.lastError().text().toStdString());
    return true;
}

void Store::inOneTransaction(const std::function<void()> &work)
{
    // A nested call only runs its work. An exception it lets out undoes everything if it also
    // leaves the outermost call; if the outer work catches it, the nested writes made so far stay
    // and are committed with the rest.
    if (m_transactions > 0) {
        work();
        return;
    }
    // A savepoint rather than BEGIN: the same transaction when none is open,
    // and a part of one a caller of the database opened around it.
    run(u"SAVEPOINT one_transaction"_s);
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE has to follow to
    // close it.
    const auto undo = [this] {
        m_parsed.clear();
        try {
            run(u"ROLLBACK TO one_transaction"_s);
            run(u"RELEASE one_transaction"_s);
        } catch (const StoreError &) {
            // The first failure is the one reported.
        }
    };
    // Raised only after the savepoint is set, and lowered on both ways out. While it is above 0,
    // documents() bypasses the parsed copies and keepDocuments() refuses to run.
    ++m_transactions;
    try {
        work();
    } catch (...) {
        --m_transactions;
        undo();
        throw;
    }
    --m_transactions;
    // Releasing an outermost savepoint is the commit itself and can still fail, in which case the
    // writes are undone like those of failed work.
    try {
        run(u"RELEASE one_transaction"_s);
    } catch (const StoreError &) {
        undo();
        throw;
    }
}

QList<QJsonObject> Store::readDocuments(QSqlQuery &query)
{
    QList<QJsonObject> docs;
    // The statements read `doc` as a blob: its UTF-8 bytes as stored, with no
    // turn through UTF-16.
    while (query.next())
        docs.append(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
    return docs;
}

QList<QJsonObject> Store::documents(const QString &collection) const
{
    const Ran query = run(u"SELECT CAST(doc AS BLOB) FROM documents WHERE collection = ? ORDER BY id"_s, {collection});
    return readDocuments(*query);
}

QList<QJsonObject> Store::documents(const QString &collection, qint64 daycareId) const
{
    // Inside a transaction nothing is kept: it may still be rolled back.
    const bool keep = m_keepParsed && m_transactions == 0;
    const std::pair<QString, qint64> key{collection, daycareId};
    if (keep) {
        const auto kept = m_parsed.constFind(key);
        if (kept != m_parsed.cend())
            return *kept;
    }
    QList<QJsonObject> docs;
    {
        const Ran query =
            run(u"SELECT CAST(doc AS BLOB) FROM documents WHERE collection = ? AND daycare_id = ? ORDER BY id"_s,
                {collection, daycareId});
        docs = readDocuments(*query);
    }
    // An empty list is kept as well, so a daycare without documents is not queried again until the
    // collection is written to.
    if (keep)
        m_parsed.insert(key, docs);
    return docs;
}

std::optional<QJsonObject> Store::document(const QString &collection, qint64 id) const
{
    const Ran query =
        run(u"SELECT CAST(doc AS BLOB) FROM documents WHERE collection = ? AND id = ?"_s, {collection, id});
    const QList<QJsonObject> docs = readDocuments(*query);
    if (docs.isEmpty())
        return std::nullopt;
    return docs.first();
}

// A document that belongs to another daycare gives the same empty answer as one that does not
// exist.
std::optional<QJsonObject> Store::document(const QString &collection, qint64 id, qint64 daycareId) const
{
    const Ran query =
        run(u"SELECT CAST(doc AS BLOB) FROM documents WHERE collection = ? AND id = ? AND daycare_id = ?"_s,
            {collection, id, daycareId});
    const QList<QJsonObject> docs = readDocuments(*query);
    if (docs.isEmpty())
        return std::nullopt;
    return docs.first();
}

void Store::forgetParsed(const QString &collection)
{
    m_parsed.removeIf([&collection](const auto &kept) { return kept.key().first == collection; });
}

void Store::insertRow(const QString &collection, qint64 id, qint64 daycareId, QJsonObject doc)
{
    forgetParsed(collection);
    // The arguments replace whatever id and daycare the document brought, so the stored JSON
    // agrees with its columns.
    doc.insert(u"id"_s, id);
    doc.insert(u"daycare_id"_s, daycareId);
    run(u"INSERT INTO documents (collection, id, daycare_id, doc) VALUES (?, ?, ?, ?)"_s,
        {collection, id, daycareId, toText(doc)});
}

qint64 Store::insert(const QString &collection, qint64 daycareId, QJsonObject doc)
{
    qint64 id = 1;
    {
        // Ids count per collection across all daycares: with 3 and 7 stored, the next is 8. When
        // the document with the highest id is removed, its number is given out again.
        const Ran query = run(u"SELECT COALESCE(MAX(id), 0) + 1 FROM documents WHERE collection = ?"_s, {collection});
        if (query->next())
            id = query->value(0).toLongLong();
    }
    insertRow(collection, id, daycareId, std::move(doc));
    return id;
}

void Store::update(const QString &collection, qint64 id, QJsonObject doc)
{
    {
        // A missing document ends the update without an error and without creating a row. The
        // stored daycare is copied into the JSON because the UPDATE changes only the doc column; a
        // different daycare sent by the caller would otherwise make the two disagree.
        const Ran query = run(u"SELECT daycare_id FROM documents WHERE collection = ? AND id = ?"_s, {collection, id});
        if (!query->next())
            return;
        doc.insert(u"daycare_id"_s, query->value(0).toLongLong());
    }
    doc.insert(u"id"_s, id);
    forgetParsed(collection);
    run(u"UPDATE documents SET doc = ? WHERE collection = ? AND id = ?"_s, {toText(doc), collection, id});
}

void Store::remove(const QString &collection, qint64 id)
{
    forgetParsed(collection);
    run(u"DELETE FROM documents WHERE collection = ? AND id = ?"_s, {collection, id});
}

// A plain INSERT: a hash that is already stored throws instead of overwriting its row.
void Store::saveToken(const TokenRecord &token)
{
    run(u"INSERT INTO tokens (token_hash, kind, session_id, user_type, user_id, daycare_id, expires_at, revoked) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {token.hash, token.kind, token.sessionId, token.userType, token.userId, token.daycareId, token.expiresAt,
         token.revoked ? 1 : 0});
}

std::optional<TokenRecord> Store::token(const QString &hash) const
{
    // The left join keeps a token whose session has no phone row; its phone then reads as empty.
    // Revoked and expired tokens are returned too, so the caller has to check both fields.
    const Ran query =
        run(u"SELECT t.kind, t.session_id, t.user_type, t.user_id, t.daycare_id, t.expires_at, t.revoked, s.phone "
            "FROM tokens t LEFT JOIN sessions s ON s.session_id = t.session_id WHERE t.token_hash = ?"_s,
            {hash});
    if (!query->next())
        return std::nullopt;
    TokenRecord token;
    token.hash = hash;
    token.kind = query->value(0).toString();
    token.sessionId = query->value(1).toString();
    token.userType = query->value(2).toString();
    token.userId = query->value(3).toLongLong();
    token.daycareId = query->value(4).toLongLong();
    token.expiresAt = query->value(5).toLongLong();
    token.revoked = query->value(6).toInt() != 0;
    token.sessionPhone = query->value(7).toString();
    return token;
}

QHash<QString, int> Store::activeAccessTokensByRole(qint64 now) const
{
    QHash<QString, int> counts;
    // A user type without such a token has no entry at all, and a token that expires exactly at
    // `now` is not counted.
    const Ran query = run(u"SELECT user_type, COUNT(*) FROM tokens WHERE kind = 'access' AND revoked = 0 "
                          "AND expires_at > ? GROUP BY user_type"_s,
                          {now});
    while (query->next())
        counts.insert(query->value(0).toString(), query->value(1).toInt());
    return counts;
}

void Store::revokeToken(const QString &hash)
{
    run(u"UPDATE tokens SET revoked = 1 WHERE token_hash = ?"_s, {hash});
}

void Store::revokeSession(const QString &sessionId)
{
    run(u"UPDATE tokens SET revoked = 1 WHERE session_id = ?"_s, {sessionId});
}

void Store::revokeSessionsOf(const QString &userType, qint64 userId, const QString &keepSessionId)
{
    // The inner query finds the sessions, and the outer one revokes all their tokens, including
    // those of other identities signed in within them. A null QString would bind as SQL NULL, and
    // comparing with NULL is true for no row, so nothing would be revoked; hence the replacement
    // by a text that is not null.
    run(u"UPDATE tokens SET revoked = 1 WHERE session_id <> ? AND session_id IN "
        "(SELECT session_id FROM tokens WHERE user_type = ? AND user_id = ?)"_s,
        {keepSessionId.isNull() ? u""_s : keepSessionId, userType, userId});
}

void Store::saveSessionPhone(const QString &sessionId, const QString &phone)
{
    run(u"INSERT OR REPLACE INTO sessions (session_id, phone) VALUES (?, ?)"_s, {sessionId, phone});
}

void Store::rescopeTokens(const QString &sessionId, const QString &userType, qint64 fromUserId, qint64 toUserId,
                          qint64 toDaycareId)
{
    // The kind is not part of the condition, so access and refresh tokens move together, while
    // other identities in the session keep theirs.
    run(u"UPDATE tokens SET user_id = ?, daycare_id = ? WHERE session_id = ? AND user_type = ? AND user_id = ?"_s,
        {toUserId, toDaycareId, sessionId, userType, fromUserId});
}

void Store::saveOtp(const QString &phone, const QString &userType, const OtpRecord &otp)
{
    // Phone and user type form the key, so a new code replaces the pending one along with its
    // expiry and attempt count.
    run(u"INSERT OR REPLACE INTO otp_codes (phone, user_type, code_hash, expires_at, attempts) VALUES (?, ?, ?, ?, ?)"_s,
        {phone, userType, otp.codeHash, otp.expiresAt, otp.attempts});
}

// Expiry and attempts are handed back unchecked; judging them is up to the caller.
std::optional<OtpRecord> Store::otp(const QString &phone, const QString &userType) const
{
    const Ran query = run(u"SELECT code_hash, expires_at, attempts FROM otp_codes WHERE phone = ? AND user_type = ?"_s,
                          {phone, userType});
    if (!query->next())
        return std::nullopt;
    return OtpRecord{query->value(0).toString(), query->value(1).toLongLong(), query->value(2).toInt()};
}

void Store::setOtpAttempts(const QString &phone, const QString &userType, int attempts)
{
    // Writes the count as given rather than adding to it, and does nothing when no code is
    // pending.
    run(u"UPDATE otp_codes SET attempts = ? WHERE phone = ? AND user_type = ?"_s, {attempts, phone, userType});
}

void Store::removeOtp(const QString &phone, const QString &userType)
{
    run(u"DELETE FROM otp_codes WHERE phone = ? AND user_type = ?"_s, {phone, userType});
}

} // namespace nuvela::backend
