#pragma once

#include "utils/labels/expense_labels.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// A payment means of the daycare: an app wallet, a card or an account.
struct Wallet {
    std::optional<qint64> id;
    qint64 daycareId = 0;
    WalletType walletType = WalletType::cash;
    QString walletName;
    std::optional<QString> accountIdentifier;
    std::optional<QString> phoneNumber;
    QString last4Digits;
    std::optional<double> balance;
    bool isActive = false;
    bool isDefault = false;

    static Wallet fromJson(const QJsonObject &json);
    // Keys in record order; optional ones when set, flags as 1/0.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

} // namespace nuvela
