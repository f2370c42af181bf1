#pragma once

// One child of the gate list as the backend sends it: whose child, whether
// someone is already on the way, and the id the two actions send.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela::gate {

struct WaitingChild {
    std::optional<qint64> childId; // none unless `child_id` is a whole JSON number
    QString name; // first and last name, trimmed
    QString className; // empty for none
    QString classLine; // "כיתת " and the name (not twice when the name has it); empty for none
    QString arrivedAt; // as sent; empty for none
    QString photoUrl; // empty for none
    bool requiresMedicalClearance = false; // only for exactly true
    bool beingReceived = false; // `status` "being_received"; anything else is still waiting
    QString onTheWayText; // the box shown while someone is on the way

    static WaitingChild fromJson(const QJsonObject &entry);
};

} // namespace nuvela::gate
