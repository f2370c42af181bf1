#pragma once

// Files a browser fetches without a token: a produced export is kept under a
// random key (only its hash is stored, see address_keys.h) and answered at
// an address on this backend, <api base><path>/<id>/<key>/<name>, until it
// expires or, for a shelf of one-time links, once. Any other key, name or
// id answers 404.

#include "core/route_table.h"

#include <QByteArray>
#include <QString>

namespace nuvela::backend {

class Backend;

namespace download_links {

struct Shelf {
    QString collection; // where the files are kept
    QString path; // the route's prefix, e.g. "/finance-exports"
    bool once = false; // the first fetch takes the file off the shelf
    qint64 lifetimeSeconds = 3600;
};

// Keeps the daycare's file on the shelf (dropping the expired ones first)
// and answers its address.
QString offer(Backend &backend, const Shelf &shelf, qint64 daycareId, const QString &fileName,
              const QByteArray &contentType, const QByteArray &data);

// GET <path>/{id}/{key:text}/{name:text}: the file with its content type.
RouteReply serve(RouteRequest &request, Backend &backend, const Shelf &shelf);

} // namespace download_links

} // namespace nuvela::backend
