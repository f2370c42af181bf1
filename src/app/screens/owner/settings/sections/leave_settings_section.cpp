// The body of the card "הגדרות חופשות": the yearly vacation and illness
// days, the shortest notice before a vacation and whether vacation requests
// need a manager's approval. "שמירה" checks the three numbers' ranges; the
// automatic save sends whatever reads as a number.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "services/settings/settings_hours.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

QWidget *leaveSettings(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"LeaveSettingsSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SettingsControls::FieldOptions days;
    days.keyboard = SettingsKeyboard::number;
    days.validator = &settings_hours::validateLeaveDays;
    column->addWidget(controls.textField(u"ימי חופשה שנתיים"_s, &values->vacationDaysPerYear, u"sun"_s, days));
    column->addWidget(controls.textField(u"ימי מחלה שנתיים"_s, &values->sickDaysPerYear, u"health"_s, days));
    column->addWidget(controls.helperText(
        u"ימי הודעה מינימלית לפני חופשה — שדה ב־API/DB (`min_vacation_notice_days`). בטופס ההגדרות באתר (`render_settings_section`) אין שדה תואם; עריכה כאן."_s));
    SettingsControls::FieldOptions notice;
    notice.keyboard = SettingsKeyboard::number;
    notice.validator = &settings_hours::validateMinVacNotice;
    column->addWidget(
        controls.textField(u"ימי הודעה מינימלית לפני חופשה"_s, &values->minVacationNoticeDays, u"calendar"_s, notice));
    column->addWidget(
        controls.switchRow(u"דרוש אישור מנהל לבקשות חופשה"_s, QString(), &values->requireVacationApproval).row);
    return body;
}

} // namespace nuvela::settings_section
