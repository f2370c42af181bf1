#pragma once

// The Hebrew name of a staff member's role key.

#include <QJsonValue>

namespace nuvela {

// "—" for absent, null or blank; the label of the key looked up in lower
// case; otherwise the trimmed text in its own case.
QString employeeRoleLabel(const QJsonValue &role);

} // namespace nuvela
