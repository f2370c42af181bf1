#pragma once

#include <QString>

#include <exception>

namespace nuvela {

// One short Hebrew sentence for any failure, to show in a snack bar or an
// error panel: a fixed text for an expired session, a missing permission,
// no connection, a time-out or an unreadable reply, and one for each kind
// of the program's own transport failures; otherwise the error's own
// message without its "Exception: " / "NuvelaApiException: " prefix.
// Never empty.
QString friendlyErrorMessage(const QString &errorTextForm);
QString friendlyErrorMessage(const std::exception &error);
QString friendlyErrorMessage(const std::exception_ptr &error);

} // namespace nuvela
