/*
 * Keeps files on a shelf in the store and answers them to whoever holds the full address. offer()
 * stores only the hash of the key, so the address it returns cannot be rebuilt later from the
 * stored document. serve() checks id, key, name and expiry together and gives one 404 for any
 * mismatch.
 */
#include "core/files/download_links.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/address_keys.h"
#include "core/store/store.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::download_links {

QString offer(Backend &backend, const Shelf &shelf, qint64 daycareId, const QString &fileName,
              const QByteArray &contentType, const QByteArray &data)
{
    const qint64 now = backend.now();
    // No daycare is given, so each offer clears the expired files of the whole shelf.
    for (const QJsonObject &old : backend.store().documents(shelf.collection))
        if (old.value(u"expires_at"_s).toInteger() < now)
            backend.store().remove(shelf.collection, old.value(u"id"_s).toInteger());
    const QString key = address_keys::newKey();
    const qint64 id = backend.store().insert(shelf.collection, daycareId,
                                             {{u"key_hash"_s, address_keys::hashOf(key)},
                                              {u"file_name"_s, fileName},
                                              {u"content_type"_s, QString::fromLatin1(contentType)},
                                              {u"data"_s, QString::fromLatin1(data.toBase64())},
                                              {u"expires_at"_s, now + shelf.lifetimeSeconds}});
    // Percent-encoding keeps the name in one path segment: "a/b.csv" becomes "a%2Fb.csv". Key and
    // name go in with one arg() call, so such escapes are not taken for place markers.
    return backend.apiBase() + shelf.path
        + u"/%1/%2/%3"_s.arg(id).arg(key, QString::fromUtf8(QUrl::toPercentEncoding(fileName)));
}

RouteReply serve(RouteRequest &request, Backend &backend, const Shelf &shelf)
{
    const qint64 id = request.idParam();
    const std::optional<QJsonObject> file = backend.store().document(shelf.collection, id);
    const bool found = file && address_keys::matches(*file, request.params.value(u"key"_s))
        && file->value(u"file_name"_s).toString() == request.params.value(u"name"_s)
        && file->value(u"expires_at"_s).toInteger() >= backend.now();
    if (!found)
        throw ApiError(404, u"not_found"_s, u"הקובץ לא נמצא או שפג תוקפו."_s);
    // Removed only after every check has passed, so a wrong key or name does not use up a one-time
    // link.
    if (shelf.once)
        backend.store().remove(shelf.collection, id);
    return RouteReply::file(QByteArray::fromBase64(file->value(u"data"_s).toString().toLatin1()),
                            file->value(u"content_type"_s).toString().toLatin1());
}

} // namespace nuvela::backend::download_links
