// The body of the card "פרטי רואה חשבון": a titled line until its settings are built.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"

namespace nuvela::settings_section {

QWidget *accountant(SettingsSectionContext &context)
{
    return context.controls.comingLater(context.section.title);
}

} // namespace nuvela::settings_section
