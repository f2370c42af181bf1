// The body of the card "💳 הגדרות סליקה וחשבוניות": the daycare's default
// card-clearing provider and its default invoicing provider. A stored key
// that neither list knows marks "לא נבחר" and goes back unchanged until a
// row is chosen.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Offers two independent single choices, the clearing provider and the invoicing provider, each
// drawn as radio rows from a fixed table. A table pairs the key kept in the settings with the name
// shown to the user. Each group gets the address of its own string in context.values, so a choice
// in one leaves the other alone. The tables are built on first use and live until the program
// ends.
const SettingsControls::Options &clearingProviders()
{
    // The keys are stored data, while the names can be reworded freely. If the key "payplus" were
    // renamed here, a daycare already stored with "payplus" would be shown as "לא נבחר".
    static const SettingsControls::Options options{
        {QString(), u"לא נבחר"_s},    {u"cardcom"_s, u"CardCom"_s},         {u"tranzila"_s, u"Tranzila"_s},
        {u"payplus"_s, u"PayPlus"_s}, {u"meshulam"_s, u"Meshulam/Grow"_s},  {u"icredit"_s, u"iCredit"_s},
        {u"yaadpay"_s, u"YaadPay"_s}, {u"paypal"_s, u"PayPal"_s},           {u"icount"_s, u"iCount"_s},
        {u"payme"_s, u"PayMe"_s},     {u"creditguard"_s, u"CreditGuard"_s}, {u"credit2000"_s, u"Credit2000"_s},
    };
    return options;
}

const SettingsControls::Options &invoicingProviders()
{
    // "cardcom" and "icount" are in both tables. That causes no clash, because the two choices are
    // written to different members.
    static const SettingsControls::Options options{
        {QString(), u"לא נבחר"_s},  {u"cardcom"_s, u"CardCom"_s}, {u"greeninvoice"_s, u"GreenInvoice"_s},
        {u"rivhit"_s, u"Rivhit"_s}, {u"ezcount"_s, u"EZcount"_s}, {u"invoice4u"_s, u"Invoice4U"_s},
        {u"paper"_s, u"Paper"_s},   {u"icount"_s, u"iCount"_s},
    };
    return options;
}

} // namespace

QWidget *paymentProviders(SettingsSectionContext &context)
{
    SettingsValues &values = context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"PaymentProvidersSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(controls.heading(u"ספק סליקה:"_s));
    column->addWidget(controls.radioRows(u"ClearingProviders"_s, &values.defaultPaymentProvider, clearingProviders()));
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    // The column's own spacing is zero, so the gaps around the line have to be added by hand.
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(6);
    column->addWidget(controls.heading(u"ספק חשבוניות:"_s));
    column->addWidget(
        controls.radioRows(u"InvoicingProviders"_s, &values.defaultInvoiceProvider, invoicingProviders()));
    return body;
}

} // namespace nuvela::settings_section
