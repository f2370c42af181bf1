// The body of the card "מדיניות הפסקות": how breaks are counted, and, for
// the automatic deduction only, after how many hours and how many minutes.
// The two fields keep their texts while hidden and still go with every
// save when they read as numbers.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

QWidget *breakPolicy(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"BreakPolicySection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *deduction = new QWidget(body);
    deduction->setObjectName(u"BreakDeduction"_s);
    auto *deductionColumn = new QVBoxLayout(deduction);
    deductionColumn->setContentsMargins(0, 0, 0, 0);
    deductionColumn->setSpacing(0);
    SettingsControls::FieldOptions hours;
    hours.keyboard = SettingsKeyboard::decimal;
    deductionColumn->addWidget(controls.textField(u"ניכוי לאחר (שעות)"_s, &values->breakAfterHours, u"clock"_s, hours));
    SettingsControls::FieldOptions minutes;
    minutes.keyboard = SettingsKeyboard::number;
    deductionColumn->addWidget(controls.textField(u"דקות לניכוי"_s, &values->breakMinutes, u"timer_1"_s, minutes));

    const auto show = [values, deduction] { deduction->setVisible(values->breakPolicy == u"auto_deduct"); };
    column->addWidget(controls.dropdown(u"אופן חישוב"_s, &values->breakPolicy,
                                        {{u"auto_deduct"_s, u"ניכוי אוטומטי"_s},
                                         {u"manual"_s, u"דיווח ידני"_s},
                                         {u"no_deduct"_s, u"ללא ניכוי"_s},
                                         {u"ask_accountant"_s, u"להתייעצות עם רו\"ח"_s}},
                                        [show](const QString &) { show(); }));
    column->addWidget(deduction);
    column->addWidget(controls.textArea(u"הערות למדיניות הפסקות (אופציונלי)"_s, &values->breakPolicyNote));
    show();
    controls.onRefresh(show);
    return body;
}

} // namespace nuvela::settings_section
