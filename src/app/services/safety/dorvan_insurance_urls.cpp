/*
 * Supplies the insurance form addresses, the buttons that lead to them and the call that opens one
 * in the browser. A button holds a function pointer, so its address is built only when the
 * button's url is called.
 */
#include "services/safety/dorvan_insurance_urls.h"

#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

const QUrl &DorvanInsuranceUrls::nurseryClaimGuidelines()
{
    // Parsed at the first call and kept, so the returned reference stays valid. Strict mode makes
    // a malformed address an invalid QUrl instead of correcting it.
    static const QUrl url(QString::fromUtf8(NUVELA_DORVAN_CLAIM_GUIDELINES_URL), QUrl::StrictMode);
    return url;
}

const QUrl &DorvanInsuranceUrls::educationInstitutionsOnlineForm()
{
    static const QUrl url(QString::fromUtf8(NUVELA_DORVAN_EDUCATION_FORM_URL), QUrl::StrictMode);
    return url;
}

const QUrl &DorvanInsuranceUrls::thirdPartyPersonalIncidentForm()
{
    static const QUrl url(QString::fromUtf8(NUVELA_DORVAN_THIRD_PARTY_FORM_URL), QUrl::StrictMode);
    return url;
}

const QList<InsuranceFormButton> &insuranceFormButtons()
{
    static const QList<InsuranceFormButton> buttons{
        {u"דיווח תאונה/צד ג"_s, u"clipboard_text"_s, &DorvanInsuranceUrls::thirdPartyPersonalIncidentForm},
        {u"דיווח פציעה/תאונה"_s, u"clipboard_text"_s, &DorvanInsuranceUrls::educationInstitutionsOnlineForm},
        {u"הסבר על דיווח פציעה/תאונה"_s, u"document"_s, &DorvanInsuranceUrls::nurseryClaimGuidelines},
    };
    return buttons;
}

bool dorvanInsuranceFormsShown(const std::optional<DaycareSettings> &settings)
{
    // The presence test comes first, so empty settings are never dereferenced.
    return settings && settings->insuranceFormsDorvanEnabled();
}

bool openInsuranceWebView(const QUrl &url)
{
    UrlLauncher &launcher = UrlLauncher::instance();
    // open() is tried only if canOpen() agrees; a false from either leads to the snack bar.
    if (launcher.canOpen(url) && launcher.open(url))
        return true;
    UiBridge::snack(u"לא ניתן לפתוח את הקישור"_s);
    return false;
}

} // namespace nuvela
