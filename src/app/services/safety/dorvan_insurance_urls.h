#pragma once

// The insurance agency's online forms, which screens that record an
// incident offer while the daycare has switched on the agency's preset in
// its settings (`insurance_agent.preset_dorvan`): the emergency report's
// accident and unusual-event tabs, the manager's work journal and the page
// that adds an entry to a child's journal. The three addresses are
// settings of the build (NUVELA_DORVAN_*_URL).
//
//   if (dorvanInsuranceFormsShown(owner->settings()))
//       for (const InsuranceFormButton &button : insuranceFormButtons())
//           ... a button that calls openInsuranceWebView(button.url());

#include "models/daycare_settings.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvela {

class DorvanInsuranceUrls {
public:
    // The agency's guide for daycare staff on filing a claim (a PDF).
    static const QUrl &nurseryClaimGuidelines();
    // Its online form for the insurance of education institutions: an injury or accident.
    static const QUrl &educationInstitutionsOnlineForm();
    // Its form for a personal incident involving a third party.
    static const QUrl &thirdPartyPersonalIncidentForm();
};

// One of the three buttons, in the order shown.
struct InsuranceFormButton {
    QString label;
    QString icon; // key of the bundled icon set
    const QUrl &(*url)();
};
// "דיווח תאונה/צד ג", "דיווח פציעה/תאונה", "הסבר על דיווח פציעה/תאונה".
const QList<InsuranceFormButton> &insuranceFormButtons();

// Whether the buttons show for the settings a screen holds: off while the
// settings are not loaded.
bool dorvanInsuranceFormsShown(const std::optional<DaycareSettings> &settings);

// Opens a form. There is no browser view inside the program, so the
// address goes to the user's browser; when it cannot be opened the snack
// bar "לא ניתן לפתוח את הקישור" shows. False then.
bool openInsuranceWebView(const QUrl &url);

} // namespace nuvela
