#pragma once

// The keys of the addresses a browser opens without a token: pay pages,
// files to fetch (exports, invoices, card-update pages) and consent pages.
// A key is random and shown only in the address answered; the data keep
// its SHA-256 (`key_hash`), so a copy of the data file opens none of them,
// and the access log shows none (RouteTable::maskedPath).

#include <QJsonObject>
#include <QString>
#include <QStringView>

namespace nuvela::backend::address_keys {

// 32 hex digits (128 random bits), for one address.
QString newKey();
// What the data keep of a key.
QString hashOf(QStringView key);
// Whether `given` is the key of the document's `key_hash`, compared in a
// time that does not depend on where they differ. An empty key or a
// document without a hash never matches.
bool matches(const QJsonObject &doc, QStringView given);

// A key this run can give again while its address lasts (a pay page
// handed out again): made from a random `seed` kept beside the hash under
// a secret of this run, so after a restart the key cannot be made again
// (a new address is handed out) while the old address still opens.
struct Reusable {
    QString key;
    QJsonObject kept; // `key_hash` and `key_seed`, for the document
};
Reusable newReusableKey();
// The key of a document made by newReusableKey() in this run; empty for
// one of an earlier run.
QString reusedKey(const QJsonObject &doc);

} // namespace nuvela::backend::address_keys
