#pragma once

// The insurance agency preset of the settings' insurance agent: the
// agency's own details, which are settings of the build
// (NUVELA_DORVAN_AGENCY_ADDRESS and its seven neighbours).

#include "services/settings/settings_document.h"

namespace nuvela::insurance_agent_preset {

// The agency's name as the preset fills it in.
QString agencyName();

// Fills the ten fields with the agency's details: its name, the office
// address, telephone and fax, the contact person's mobile number, the
// renewals and claims contacts and the two mail addresses; the claims
// department becomes empty. The switch itself is left alone.
void fill(SettingsInsuranceAgent &agent);

} // namespace nuvela::insurance_agent_preset
