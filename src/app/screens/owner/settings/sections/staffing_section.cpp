// The body of the card "תקינת כוח אדם": a titled line until its settings are built.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"

namespace nuvela::settings_section {

QWidget *staffing(SettingsSectionContext &context)
{
    return context.controls.comingLater(context.section.title);
}

} // namespace nuvela::settings_section
