/*
 * Registers the four security screens of the owner in the page table, each under its class name
 * with a factory for it.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/security/biometric_settings_screen.h"
#include "screens/owner/security/qr_generate_screen.h"
#include "screens/owner/security/qr_scanner_screen.h"
#include "screens/owner/security/tablet_management_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSecurityPages(PageTable &table)
{
    // The page argument is ignored in these factories; the screens are built with their default
    // constructor arguments.
    table.add(u"BiometricSettingsScreen"_s, [](const QVariant &) { return new BiometricSettingsScreen; });
    table.add(u"QrScannerScreen"_s, [](const QVariant &) { return new QrScannerScreen; });
    table.add(u"QrGenerateScreen"_s, [](const QVariant &) { return new QrGenerateScreen; });
    table.add(u"TabletManagementScreen"_s, [](const QVariant &) { return new TabletManagementScreen; });
}

} // namespace nuvela::owner_screens
