// The body of the card "פרטי רואה חשבון": the accounting office that
// receives the payroll reports and the bookkeeping software it uses.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Pairs the key kept in accountantSoftware with the label the user sees. The list is built on the
// first call and lives until the program ends, so the returned reference stays valid. The key
// "other" is also compared in accountant(), so the two must change together.
const SettingsControls::Options &accountingSoftware()
{
    static const SettingsControls::Options options{
        {u"hashavshevet"_s, u"חשבשבת"_s}, {u"priority"_s, u"Priority"_s}, {u"hila"_s, u"הילה"_s},
        {u"malam"_s, u"מלם שכר"_s},       {u"rivhit"_s, u"ריווחית"_s},    {u"other"_s, u"אחר"_s},
    };
    return options;
}

} // namespace

// Returns a body without a parent, so the caller has to place it or delete it. The controls and
// the callbacks below receive addresses inside context.values, which must therefore outlive the
// card.
QWidget *accountant(SettingsSectionContext &context)
{
    SettingsValues &values = context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"AccountantSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(controls.helperText(u"הגדר פרטי משרד רו\"ח לשליחת דוחות שכר אוטומטיים — כמו באתר."_s));
    SettingsControls::FieldOptions phone;
    phone.keyboard = SettingsKeyboard::phone;
    SettingsControls::FieldOptions mail;
    mail.keyboard = SettingsKeyboard::email;
    column->addWidget(controls.textField(u"שם משרד רו\"ח"_s, &values.accountantOfficeName, u"briefcase"_s));
    column->addWidget(controls.textField(u"איש קשר"_s, &values.accountantContactName, u"person"_s));
    column->addWidget(controls.textField(u"טלפון"_s, &values.accountantPhone, u"phone"_s, phone));
    column->addWidget(controls.textField(u"מייל לשליחת דוחות"_s, &values.accountantEmail, u"mail"_s, mail));

    // The name of another software shows only while "אחר" is chosen; its
    // text is sent whatever is chosen.
    auto *other = new QWidget(body);
    other->setObjectName(u"AccountantSoftwareOther"_s);
    auto *otherColumn = new QVBoxLayout(other);
    otherColumn->setContentsMargins(0, 0, 0, 0);
    otherColumn->setSpacing(0);
    otherColumn->addWidget(controls.helperText(u"פרטו את שם התוכנה כפי שמוגדר אצל רואה החשבון."_s));
    otherColumn->addWidget(controls.textField(u"שם תוכנה (אחר)"_s, &values.accountantSoftwareOther, u"edit"_s));
    // The refresh callback is handed to the controls, which may keep it after this body is gone.
    // The guarded pointer then reads as null and the callback does nothing.
    const QPointer<QWidget> shown(other);
    SettingsValues *held = &values;
    const auto showOther = [shown, held] {
        if (shown)
            shown->setVisible(held->accountantSoftware == u"other");
    };
    column->addWidget(controls.dropdown(u"תוכנת הנהלת חשבונות"_s, &values.accountantSoftware, accountingSoftware(),
                                        [showOther](const QString &) { showOther(); }));
    column->addWidget(other);
    // The first call sets the state for the stored value; later calls come from a choice in the
    // dropdown or from a refresh. With "priority" stored the extra field is hidden, with "other"
    // it is shown.
    showOther();
    controls.onRefresh(showOther);
    column->addWidget(controls.helperText(u"שליחת דוח חודשי / MOVEIN / Excel — רק באתר (כפתורים בטופס ההגדרות)."_s));
    return body;
}

} // namespace nuvela::settings_section
