#pragma once

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// A request for payment sent to a parent.
struct PaymentRequest {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<qint64> childId;
    std::optional<qint64> parentId;
    double amount = 0.0;
    std::optional<QString> currency;
    std::optional<QString> status; // the backend's state text
    std::optional<QString> description;
    std::optional<QString> requestNumber;
    std::optional<QString> paymentUrl; // the provider's payment page
    std::optional<QString> expiresAt;

    static PaymentRequest fromJson(const QJsonObject &json);
    // Keys in record order; id, daycare_id and amount always.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

} // namespace nuvela
