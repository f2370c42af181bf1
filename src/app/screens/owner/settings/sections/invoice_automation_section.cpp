// The body of the card "אוטומציית חשבוניות": whether an invoice is issued
// by itself after a parent's payment, and on which channels the parent
// receives it. Turning the automation off hides the channels but keeps
// and sends their values; the SMS channel has no control and goes back as
// it was read.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

QWidget *invoiceAutomation(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"InvoiceAutomationSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(controls.helperText(u"הגדרות שליחה אוטומטית של חשבוניות להורים אחרי תשלום — כמו באתר."_s));

    auto *channels = new QWidget(body);
    channels->setObjectName(u"InvoiceChannels"_s);
    auto *channelColumn = new QVBoxLayout(channels);
    channelColumn->setContentsMargins(0, 0, 0, 0);
    channelColumn->setSpacing(0);
    const QPointer<QWidget> shown(channels);
    const auto showChannels = [shown, values] {
        if (shown)
            shown->setVisible(values->autoInvoiceEnabled);
    };
    column->addWidget(
        controls.switchRow(u"הפק חשבונית אוטומטית אחרי תשלום"_s, QString(), &values->autoInvoiceEnabled, showChannels)
            .row);
    channelColumn->addWidget(controls.heading(u"ערוצי שליחה:"_s));
    channelColumn->addWidget(controls.switchRow(u"אימייל"_s, QString(), &values->sendInvoiceEmail).row);
    channelColumn->addWidget(controls.switchRow(u"WhatsApp"_s, QString(), &values->sendInvoiceWhatsapp).row);
    channelColumn->addWidget(
        controls.helperText(u"ההורה יקבל הודעה עם קישור לצפייה והורדת החשבונית בערוצים שנבחרו — כמו באתר."_s));
    column->addWidget(channels);
    showChannels();
    controls.onRefresh(showChannels);
    return body;
}

} // namespace nuvela::settings_section
