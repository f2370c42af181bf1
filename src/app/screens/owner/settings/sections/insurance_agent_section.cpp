// The body of the card "🛡️ סוכן ביטוח": the insurance agent's details, the
// agency preset that fills them in, and the agency's three online claim
// forms.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/safety/dorvan_insurance_urls.h"
#include "services/settings/insurance_agent_preset.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Builds the insurance agent card from two fixed tables, one of text fields and one of buttons
// that open web forms. The preset switch, the fields and the fill step all work on the same
// insuranceAgent object inside context.values. Switching the preset on overwrites fields in that
// object and then refreshes the controls, so that the screen follows the data. The buttons touch
// no settings and only pass an address to the shared controls object. The callbacks run long after
// the builder has returned, so the values and the controls must outlive the card.
struct InsuranceFieldRow {
    const char16_t *label;
    QString SettingsInsuranceAgent::*member;
    SettingsKeyboard keyboard;
    const char16_t *icon;
};

// The order of the rows is the order of the fields on screen. A new field needs only a row here,
// as long as its member is a QString of SettingsInsuranceAgent.
const QList<InsuranceFieldRow> &insuranceFieldRows()
{
    using A = SettingsInsuranceAgent;
    using K = SettingsKeyboard;
    // Built on the first call and kept until the program ends, so the returned reference and the
    // rows' pointers to literals stay valid.
    static const QList<InsuranceFieldRow> rows{
        {u"שם הסוכן", &A::agentName, K::text, u"person"},
        {u"כתובת המשרד", &A::agencyAddress, K::text, u"location"},
        {u"טלפון משרד", &A::agencyPhone, K::phone, u"phone"},
        {u"פקס", &A::agencyFax, K::phone, u"document_text"},
        {u"נייד", &A::mobilePhone, K::phone, u"phone"},
        {u"מחלקת תביעות (אופציונלי)", &A::claimsDepartment, K::text, u"briefcase"},
        {u"איש קשר חידושים", &A::renewalContactName, K::text, u"person"},
        {u"איש קשר תביעות", &A::claimsContactName, K::text, u"person"},
        {u"מייל סוכנות", &A::emailAgency, K::email, u"mail"},
        {u"מייל תביעות", &A::emailClaims, K::email, u"mail"},
    };
    return rows;
}

struct ClaimFormButton {
    const char16_t *text;
    const char16_t *spoken;
    const char16_t *icon;
    // The row holds a function and not a QUrl, so building the table asks for no address; the
    // function is called when the button is clicked.
    const QUrl &(*url)();
};

const QList<ClaimFormButton> &claimFormButtons()
{
    static const QList<ClaimFormButton> buttons{
        {u"דיווח תאונה/צד ג", u"דיווח תאונה או צד ג׳ — נפתח בדפדפן החיצוני, אתר סוכנות Dorvan", u"open_in_new",
         &DorvanInsuranceUrls::thirdPartyPersonalIncidentForm},
        {u"דיווח פציעה/תאונה", u"דיווח פציעה או תאונה — נפתח בדפדפן החיצוני, אתר סוכנות Dorvan", u"open_in_new",
         &DorvanInsuranceUrls::educationInstitutionsOnlineForm},
        {u"הסבר על דיווח פציעה/תאונה", u"הנחיות לתביעה לגננות — קובץ PDF באתר Dorvan, נפתח בדפדפן החיצוני", u"document",
         &DorvanInsuranceUrls::nurseryClaimGuidelines},
    };
    return buttons;
}

} // namespace

QWidget *insuranceAgent(SettingsSectionContext &context)
{
    // A pointer is taken because the switch's callback copies it and uses it after this function,
    // and perhaps the context itself, is gone.
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"InsuranceAgentSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        controls.helperText(u"פרטי סוכן וטפסי תביעה אונליין — כמו בהגדרות באתר (REST: insurance_agent)."_s));
    // Turning the preset on fills the fields in the same step; turning it
    // off leaves them as they are.
    SettingsControls *shared = &controls;
    column->addWidget(controls
                          .switchRow(u"ערכת ברירת מחדל «Dorvan»"_s, u"ממלא את השדות לפי המפרט המוצרי"_s,
                                     &values->insuranceAgent.presetDorvan,
                                     [values, shared] {
                                         // The callback reads the flag to learn which way the
                                         // switch went, so it relies on the new state being stored
                                         // before it is called.
                                         if (!values->insuranceAgent.presetDorvan)
                                             return;
                                         insurance_agent_preset::fill(values->insuranceAgent);
                                         // fill() changes only the data, so without this call the
                                         // fields would go on showing the old text. It has to come
                                         // after the fill.
                                         shared->refreshAll();
                                     })
                          .row);
    for (const InsuranceFieldRow &row : insuranceFieldRows()) {
        SettingsControls::FieldOptions options;
        options.keyboard = row.keyboard;
        // Member access binds tighter than the .* operator, so row.member is read first and then
        // applied to insuranceAgent. For the first row the whole expression equals
        // &values->insuranceAgent.agentName, the address of the live string.
        column->addWidget(controls.textField(QString::fromUtf16(row.label), &(values->insuranceAgent.*row.member),
                                             QString::fromUtf16(row.icon), options));
    }
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addWidget(divider);
    column->addWidget(controls.heading(u"טפסי תביעה אונליין (Dorvan)"_s));
    for (const ClaimFormButton &form : claimFormButtons()) {
        auto *button = new QPushButton(QString::fromUtf16(form.text), body);
        button->setObjectName(u"InsuranceClaimForm"_s);
        button->setProperty("buttonStyle", u"outlined"_s);
        // The accessible name tells screen reader users that the form opens in the external
        // browser, which the visible text leaves out. Keep the two texts in step when a form
        // changes.
        button->setAccessibleName(QString::fromUtf16(form.spoken));
        button->setIcon(appIcon(QString::fromUtf16(form.icon), QColor::fromRgb(AppTheme::kMain)));
        button->setCursor(Qt::PointingHandCursor);
        // The function pointer is copied so that the click handler doesn't depend on the loop
        // variable.
        const auto url = form.url;
        // The button is also the connection's context object, so the handler is dropped together
        // with the button.
        QObject::connect(button, &QPushButton::clicked, button,
                         [shared, url] { shared->openExternalWeb(url().toString()); });
        column->addWidget(button);
        column->addSpacing(6);
    }
    return body;
}

} // namespace nuvela::settings_section
