// The body of the card "מפקחת ומדריכה חינוכית": the education ministry's
// inspector and the educational advisor, who receive development reports.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

// Builds two like groups of name, mail and phone fields, one for the inspector and one for the
// advisor, with a line between them. Each field is handed the address of its own string in
// context.values instead of a copy, so that object has to stay in place while the controls use it.
// The function saves nothing itself and returns a widget without a parent, which the caller has to
// place or delete.
QWidget *inspector(SettingsSectionContext &context)
{
    SettingsValues &values = context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"InspectorSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        controls.helperText(u"פרטי מפקחת משרד החינוך ומדריכה חינוכית לשליחת דוחות התפתחות — כמו באתר."_s));
    // The phone and mail options serve both groups, so a change here reaches the inspector's
    // fields and the advisor's alike.
    SettingsControls::FieldOptions phone;
    phone.keyboard = SettingsKeyboard::phone;
    SettingsControls::FieldOptions mail;
    mail.keyboard = SettingsKeyboard::email;
    column->addWidget(controls.heading(u"מפקחת משרד החינוך"_s));
    column->addWidget(controls.textField(u"שם מלא"_s, &values.inspectorName, u"person"_s));
    column->addWidget(controls.textField(u"מייל"_s, &values.inspectorEmail, u"mail"_s, mail));
    column->addWidget(controls.textField(u"טלפון"_s, &values.inspectorPhone, u"phone"_s, phone));
    // A plain QFrame line is drawn in the foreground colour, which is why the style sets color and
    // not a background.
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addWidget(divider);
    column->addWidget(controls.heading(u"מדריכה חינוכית"_s));
    column->addWidget(controls.textField(u"שם מלא"_s, &values.advisorName, u"person"_s));
    column->addWidget(controls.textField(u"מייל"_s, &values.advisorEmail, u"mail"_s, mail));
    column->addWidget(controls.textField(u"טלפון"_s, &values.advisorPhone, u"phone"_s, phone));
    column->addWidget(controls.helperText(u"פרטים אלו ישמשו לשליחת דוחות התפתחות מטאב \"התפתחות\" — כמו באתר."_s));
    return body;
}

} // namespace nuvela::settings_section
