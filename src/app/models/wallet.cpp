/*
 * Reads a wallet from a JSON record and writes it back under the same keys. The two functions
 * mirror each other, so a key added to one belongs in the other as well.
 */
#include "models/wallet.h"

#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

Wallet Wallet::fromJson(const QJsonObject &json)
{
    Wallet w;
    w.id = optInt(json, u"id"_s);
    w.daycareId = integer(json, u"daycare_id"_s);
    w.walletType = walletTypeFromJson(json.value(u"wallet_type"));
    w.walletName = text(json, u"wallet_name"_s);
    w.accountIdentifier = optText(json, u"account_identifier"_s);
    w.phoneNumber = optText(json, u"phone_number"_s);
    w.last4Digits = text(json, u"last_4_digits"_s);
    // Unset stays apart from a balance of 0: only a set one is written back.
    w.balance = optReal(json, u"balance"_s);
    w.isActive = flag(json, u"is_active"_s);
    w.isDefault = flag(json, u"is_default"_s);
    return w;
}

OrderedJson Wallet::toOrderedJson() const
{
    // The order of these calls is the order of the keys. toJson() gives it up, as QJsonObject
    // sorts its keys.
    OrderedJson out;
    out.insertIfPresent(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"wallet_type"_s, wireName(walletType));
    out.insert(u"wallet_name"_s, walletName);
    out.insertIfPresent(u"account_identifier"_s, accountIdentifier);
    out.insertIfPresent(u"phone_number"_s, phoneNumber);
    out.insert(u"last_4_digits"_s, last4Digits);
    out.insertIfPresent(u"balance"_s, balance);
    out.insert(u"is_active"_s, isActive ? 1 : 0);
    out.insert(u"is_default"_s, isDefault ? 1 : 0);
    return out;
}

} // namespace nuvela
