#pragma once

// What the data file keeps of a secret: tablet activation codes and gallery
// share tokens only as hashes, face templates only as a fingerprint. The
// secret itself is answered once, to the one who asked for it.

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

namespace nuvela::backend {

// The activation code as the service compares it: ASCII letters and digits
// only, upper case.
QString cleanDeviceKey(QStringView key);
// The kept hash of an activation code (SHA-256 of the cleaned code, hex).
QString deviceKeyHash(QStringView key);
// What the owner's list shows of a code: its last four characters after
// masked groups ("••••-••••-0001").
QString deviceKeyHint(QStringView key);
// The kept form of a face template: its SHA-256, hex.
QString faceTemplateFingerprint(const QString &base64);

// Whether two secrets (or their hashes) are the same, in time that does not
// depend on where they differ.
bool sameSecret(QByteArrayView a, QByteArrayView b);

// A daycare manager's PIN as it is kept: PBKDF2-SHA256 of the PIN under the
// record's own salt, hex.
QString managerPinHash(const QString &pin, const QByteArray &salt);
// Whether the PIN is the one a kept record (`pin_salt`, `pin_hash`) holds;
// false for a record without them.
bool managerPinMatches(const QJsonObject &record, const QString &pin);

// The seed's documents with their secrets in the kept form: a tablet's
// `device_key` as `device_key_hash` and `device_key_hint`, a gallery share's
// `token` as `token_hash`, a face enrolment's `face_embedding_base64` as
// `face_template_sha256`.
void sealSeedSecrets(QHash<QString, QList<QJsonObject>> &collections);

} // namespace nuvela::backend
