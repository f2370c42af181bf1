/*
 * Builds a cloud account record from JSON; a missing id, provider or primary flag gets a plain
 * default, while the e-mail and storage figures stay absent, so an unknown size is not mistaken
 * for zero bytes.
 */
#include "models/cloud_connection.h"

#include "utils/json_readers.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

CloudConnection CloudConnection::fromJson(const QJsonObject &json)
{
    CloudConnection c;
    c.id = safeInt(json.value(u"id"_s)).value_or(0);
    c.provider = safeString(json.value(u"provider"_s)).value_or(QString());
    c.accountEmail = safeString(json.value(u"account_email"_s));
    c.storageUsed = safeInt(json.value(u"storage_used"_s));
    c.storageLimit = safeInt(json.value(u"storage_limit"_s));
    c.isPrimary = safeBool(json.value(u"is_primary"_s)).value_or(false);
    return c;
}

} // namespace nuvela
