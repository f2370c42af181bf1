/*
 * Makes and checks keys for addresses opened without a token. A plain key is random hex, while a
 * reusable one is an HMAC-SHA256 of a stored seed under a secret held only in memory. Both kinds
 * are checked by matches() against their SHA-256.
 */
#include "core/files/address_keys.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::address_keys {

namespace {

QString randomHex(int words)
{
    QString hex;
    // Each word is padded to 8 digits, so 4 words always give 32.
    for (int i = 0; i < words; ++i)
        hex += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return hex;
}

// The secret of this run; a restart makes another.
const QByteArray &runSecret()
{
    // A local static is initialised once, even with several threads, so all seeds of a run meet
    // the same secret.
    static const QByteArray secret = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        return bytes;
    }();
    return secret;
}

QString keyOfSeed(const QString &seed)
{
    // The 64 hex digits are cut to 32, the length of newKey().
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(seed.toLatin1(), runSecret(), QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

QString newKey()
{
    return randomHex(4);
}

QString hashOf(QStringView key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool matches(const QJsonObject &doc, QStringView given)
{
    const QString stored = doc.value(u"key_hash"_s).toString();
    if (given.isEmpty() || stored.isEmpty())
        return false;
    const QString hash = hashOf(given);
    if (hash.size() != stored.size())
        return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= hash.at(i).unicode() ^ stored.at(i).unicode();
    return diff == 0;
}

Reusable newReusableKey()
{
    const QString seed = randomHex(4);
    const QString key = keyOfSeed(seed);
    return {key, {{u"key_hash"_s, hashOf(key)}, {u"key_seed"_s, seed}}};
}

QString reusedKey(const QJsonObject &doc)
{
    const QString seed = doc.value(u"key_seed"_s).toString();
    if (seed.isEmpty())
        return {};
    const QString key = keyOfSeed(seed);
    // After a restart the secret differs, so the key made here fails the hash check and the answer
    // is empty.
    return matches(doc, key) ? key : QString();
}

} // namespace nuvela::backend::address_keys
