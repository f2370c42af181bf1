// The body of the card "מידע לעובדות (אפליקציה)": the texts staff members
// see on their daycare-information screen. The mission and the general
// information are sent as typed; the policy address trimmed.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

QWidget *employeeAppInfo(SettingsSectionContext &context)
{
    SettingsValues &values = context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"EmployeeAppInfoSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *intro = new QLabel(u"הטקסטים מוצגים במסך «פרטי המעון» לעובדות. שדות ריקים לא יוצגו."_s, body);
    intro->setObjectName(u"EmployeeAppInfoIntro"_s);
    intro->setWordWrap(true);
    AppTheme::setStyle(intro, u"color: #757575; font-size: @fs(13); padding-bottom: 6px;"_s);
    column->addWidget(intro);
    column->addWidget(controls.textArea(u"חזון / אודות (טקסט קצר)"_s, &values.mission, 3, 6));
    column->addWidget(controls.textArea(u"מידע כללי לצוות (מוצג לעובדות)"_s, &values.employeePublicInfo, 4, 10));
    SettingsControls::FieldOptions url;
    url.keyboard = SettingsKeyboard::url;
    column->addWidget(
        controls.textField(u"קישור למדיניות / מסמך מידע (URL)"_s, &values.employeePolicyUrl, u"global"_s, url));
    return body;
}

} // namespace nuvela::settings_section
