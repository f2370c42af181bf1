/*
 * Turns secrets into the forms that are kept and compares given secrets with them. Activation
 * codes are normalized first and then hashed, PINs go through a slow salted derivation, and the
 * seed's documents are converted in place with the same helpers, so seeded and later records match
 * alike.
 */
#include "core/auth/stored_secrets.h"

#include "core/auth/session_tokens.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

QString cleanDeviceKey(QStringView key)
{
    // Other characters are dropped, not refused: "ab-12" and "AB 12" both become "AB12". A key
    // with no ASCII letters or digits ends up empty.
    QString cleaned;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            cleaned.append(c);
        else if (u >= u'a' && u <= u'z')
            cleaned.append(QChar(char16_t(u - u'a' + u'A')));
    }
    return cleaned;
}

QString deviceKeyHash(QStringView key)
{
    return SessionTokens::hashOf(cleanDeviceKey(key));
}

QString deviceKeyHint(QStringView key)
{
    const QString cleaned = cleanDeviceKey(key);
    return u"••••-••••-"_s + cleaned.right(4);
}

QString faceTemplateFingerprint(const QString &base64)
{
    // The hash covers the base64 text, not the decoded bytes, so the same template encoded
    // differently gives another fingerprint.
    return QString::fromLatin1(QCryptographicHash::hash(base64.toLatin1(), QCryptographicHash::Sha256).toHex());
}

bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of stopping at the first one; a single
    // differing bit leaves `diff` non-zero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {
// The count is not stored with the record, so changing it makes every PIN hash kept so far stop
// matching.
constexpr int kPinRounds = 20000;
} // namespace

QString managerPinHash(const QString &pin, const QByteArray &salt)
{
    return QString::fromLatin1(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, kPinRounds, 32).toHex());
}

bool managerPinMatches(const QJsonObject &record, const QString &pin)
{
    const QByteArray salt = QByteArray::fromHex(record.value(u"pin_salt"_s).toString().toLatin1());
    const QByteArray kept = record.value(u"pin_hash"_s).toString().toLatin1();
    if (salt.isEmpty() || kept.isEmpty() || pin.isEmpty())
        return false;
    return sameSecret(managerPinHash(pin, salt).toLatin1(), kept);
}

void sealSeedSecrets(QHash<QString, QList<QJsonObject>> &collections)
{
    // The look-up by `[]` gives a reference, so the documents are changed in place, but it also
    // creates a missing collection, which the last loop removes.
    for (QJsonObject &tablet : collections[u"tablets"_s]) {
        if (!tablet.contains(u"device_key"_s))
            continue;
        // `take` removes the plain key from the document as it reads it, so only the hash and the
        // hint remain.
        const QString key = tablet.take(u"device_key"_s).toString();
        tablet.insert(u"device_key_hash"_s, deviceKeyHash(key));
        tablet.insert(u"device_key_hint"_s, deviceKeyHint(key));
    }
    for (QJsonObject &share : collections[u"gallery_shares"_s]) {
        if (share.contains(u"token"_s))
            share.insert(u"token_hash"_s, SessionTokens::hashOf(share.take(u"token"_s).toString()));
    }
    for (QJsonObject &enrolment : collections[u"biometric_enrollments"_s]) {
        if (enrolment.contains(u"face_embedding_base64"_s))
            enrolment.insert(u"face_template_sha256"_s,
                             faceTemplateFingerprint(enrolment.take(u"face_embedding_base64"_s).toString()));
    }
    // No empty collections are left behind by the look-ups above.
    for (const QString &name : {u"tablets"_s, u"gallery_shares"_s, u"biometric_enrollments"_s}) {
        if (collections.value(name).isEmpty())
            collections.remove(name);
    }
}

} // namespace nuvela::backend
