/*
 * Keeps files in a store collection and hands them out at addresses that carry a random key, with
 * no look at who is calling. offer() clears expired files, stores the bytes as base64 text and
 * builds the address from the new id, the key and the name. serve() takes those three parts back
 * from the path and decodes the file only if all of them agree and it has not expired.
 */
#include "core/download_links.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store.h"

#include <QRandomGenerator>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::download_links {

namespace {

// 32 hex digits nobody can guess, for an address that needs no token.
QString unguessableKey()
{
    QString key;
    // Each 32-bit draw is padded to 8 digits, as 0xab would otherwise add only "ab"; four draws
    // give 32.
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return key;
}

// Compares in time that does not depend on where the keys differ.
bool keysMatch(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    char16_t diff = 0;
    // Differences are gathered with OR and the loop has no early exit; diff stays 0 only when
    // every character is equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    return diff == 0;
}

} // namespace

QString offer(Backend &backend, const Shelf &shelf, qint64 daycareId, const QString &fileName,
              const QByteArray &contentType, const QByteArray &data)
{
    const qint64 now = backend.now();
    // Strictly less than now, so a file in its last second stays, in step with the >= in serve().
    for (const QJsonObject &old : backend.store().documents(shelf.collection))
        if (old.value(u"expires_at"_s).toInteger() < now)
            backend.store().remove(shelf.collection, old.value(u"id"_s).toInteger());
    const QString key = unguessableKey();
    const qint64 id = backend.store().insert(shelf.collection, daycareId,
                                             {{u"key"_s, key},
                                              {u"file_name"_s, fileName},
                                              {u"content_type"_s, QString::fromLatin1(contentType)},
                                              {u"data"_s, QString::fromLatin1(data.toBase64())},
                                              {u"expires_at"_s, now + shelf.lifetimeSeconds}});
    return backend.apiBase() + shelf.path
        + u"/%1/%2/%3"_s.arg(id).arg(key, QString::fromUtf8(QUrl::toPercentEncoding(fileName)));
}

RouteReply serve(RouteRequest &request, Backend &backend, const Shelf &shelf)
{
    const qint64 id = request.idParam();
    const std::optional<QJsonObject> file = backend.store().document(shelf.collection, id);
    // The test of file comes first, so an empty optional is never dereferenced.
    const bool found = file && keysMatch(file->value(u"key"_s).toString(), request.params.value(u"key"_s))
        && file->value(u"file_name"_s).toString() == request.params.value(u"name"_s)
        && file->value(u"expires_at"_s).toInteger() >= backend.now();
    if (!found)
        throw ApiError(404, u"not_found"_s, u"הקובץ לא נמצא או שפג תוקפו."_s);
    // The document was copied out above, so its data can still be answered after the removal.
    if (shelf.once)
        backend.store().remove(shelf.collection, id);
    return RouteReply::file(QByteArray::fromBase64(file->value(u"data"_s).toString().toLatin1()),
                            file->value(u"content_type"_s).toString().toLatin1());
}

} // namespace nuvela::backend::download_links
