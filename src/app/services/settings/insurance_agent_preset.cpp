/*
 * Overwrites an insurance agent's contact fields with one agency's details, taking the name from
 * agencyName and eight other values from build definitions decoded as UTF-8. Whatever those fields
 * held before is lost.
 */
#include "services/settings/insurance_agent_preset.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::insurance_agent_preset {

QString agencyName()
{
    return u"Dorvan"_s;
}

void fill(SettingsInsuranceAgent &agent)
{
    agent.agentName = agencyName();
    agent.agencyAddress = QString::fromUtf8(NUVELA_DORVAN_AGENCY_ADDRESS);
    agent.agencyPhone = QString::fromUtf8(NUVELA_DORVAN_AGENCY_PHONE);
    agent.agencyFax = QString::fromUtf8(NUVELA_DORVAN_AGENCY_FAX);
    agent.mobilePhone = QString::fromUtf8(NUVELA_DORVAN_MOBILE_PHONE);
    // Cleared rather than skipped, so that a department entered earlier does not remain beside the
    // preset's contacts.
    agent.claimsDepartment.clear();
    agent.renewalContactName = QString::fromUtf8(NUVELA_DORVAN_RENEWAL_CONTACT);
    agent.claimsContactName = QString::fromUtf8(NUVELA_DORVAN_CLAIMS_CONTACT);
    agent.emailAgency = QString::fromUtf8(NUVELA_DORVAN_EMAIL_AGENCY);
    agent.emailClaims = QString::fromUtf8(NUVELA_DORVAN_EMAIL_CLAIMS);
}

} // namespace nuvela::insurance_agent_preset
