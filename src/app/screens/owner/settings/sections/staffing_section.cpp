// The body of the card "תקינת כוח אדם": the staffing standard the schedule
// generator works by, the staff needed to open and to close (1 to 10, checked
// by "שמירה"), cover across classes and skipping holidays in the generator.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "services/settings/settings_hours.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

// Collects the staffing rules in one column: a choice of standard, two staff counts side by side
// and two switches. Each control is given the address of its member in context.values, and the
// function does no staffing calculation of its own. No control here shows or hides another, so
// nothing is registered for a refresh, unlike in the cards with hidden details.
QWidget *staffing(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"StaffingSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The first string of each pair is the key written to staffingStandard and the second is only
    // shown, so a label can be reworded but a changed key would no longer match stored settings.
    column->addWidget(controls.dropdown(u"סוג תקינה"_s, &values->staffingStandard,
                                        {{u"minimum"_s, u"תקן מינימלי (חוק הפיקוח)"_s},
                                         {u"expanded"_s, u"תקינה מורחבת"_s},
                                         {u"custom"_s, u"תקינה מותאמת אישית"_s}}));
    column->addWidget(controls.helperText(
        u"המחולל ב«סידור עבודה» מחשב כמה מטפלות נדרשות לפי מספר ילדים בכיתה ויחס «ילדים למטפלת» (בכרטיס הכיתה). מינימום ומותאם — לפי היחס כפי שבכרטיס, בלי מקדם מרכז; מורחב — מקדם רחב יותר על היחס. מותאם: מתאים כשהיחסים מנוהלים דרך הכיתות, לא מחוק כללי אחד."_s));
    SettingsControls::FieldOptions count;
    count.keyboard = SettingsKeyboard::number;
    // One validator serves both counts, so opening and closing share the same limits.
    count.validator = &settings_hours::validateStaffCount;
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    // The equal stretch of 1 gives both fields the same share of the row's width.
    pair->addWidget(controls.textField(u"צוות לפתיחה"_s, &values->staffForOpening, u"login"_s, count), 1);
    pair->addWidget(controls.textField(u"צוות לסגירה"_s, &values->staffForClosing, u"logout"_s, count), 1);
    column->addLayout(pair);
    column->addWidget(controls.switchRow(u"אפשר כיסוי בין כיתות"_s, QString(), &values->allowCrossClassCoverage).row);
    // On means skipping: the generator then assigns nobody on a marked holiday. Turning the
    // label's sense around would also turn around the meaning of values already stored.
    column->addWidget(
        controls
            .switchRow(
                u"מחולל סידור: דילוג בימי יו״ט (לוח Hebcal)"_s,
                u"כבוי — המחולל משבץ גם בחגי יו״ט לפי הלוח; מופעל — אין שיבוץ אוטומטי ביום שמסומן יו״ט. ימי «סגור» מהלוח מדלגים תמיד."_s,
                &values->scheduleAutofillSkipYomtov)
            .row);
    return body;
}

} // namespace nuvela::settings_section
