#pragma once

// Which addresses the settings sections open outside the program: web
// pages only (http and https with a host), in the system browser. Mail,
// telephone and every other scheme are refused here, whatever the
// system's launcher would take.

#include <QString>
#include <QUrl>

namespace nuvela::settings_links {

bool isExternalWebAddress(const QUrl &address);
// The address of a typed or stored text: trimmed, read strictly; an
// invalid address for anything else.
QUrl webAddressOf(const QString &text);

} // namespace nuvela::settings_links
