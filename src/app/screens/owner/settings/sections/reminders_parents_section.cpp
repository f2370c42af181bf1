// The body of the card "תזכורות אוטומטיות להורים": the chain of reminders
// the backend sends when a child has not been marked in the morning. The
// controls under the switch hide while it is off; their values stay and
// still go with every save.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "services/settings/settings_hours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

// Lays out one main switch and, below it, a details widget with the start time, the channels and
// the two waits of the reminder chain. The switch's callback, the first display and every refresh
// run the same lambda, which sets the visibility from autoReminderEnabled. The fields are bound to
// context.values and exist even while hidden, so switching off and on again loses nothing.
QWidget *remindersParents(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"RemindersParentsSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(controls.helperText(u"הגדרות שליחת תזכורות אוטומטיות להורים כשילד לא סומן בבוקר — כמו באתר."_s));

    // Created before the switch because the switch's callback needs the pointer, yet added to the
    // column after it, so it appears underneath.
    auto *details = new QWidget(body);
    details->setObjectName(u"RemindersParentsDetails"_s);
    const auto show = [values, details] { details->setVisible(values->autoReminderEnabled); };
    column->addWidget(
        controls.switchRow(u"הפעל תזכורות אוטומטיות"_s, QString(), &values->autoReminderEnabled, show).row);

    auto *inner = new QVBoxLayout(details);
    inner->setContentsMargins(0, 6, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(controls.textField(u"שעת תחילת תזכורות"_s, &values->reminderTime, u"clock"_s));
    inner->addWidget(controls.helperText(u"תזכורת ראשונה תישלח בשעה זו אם ילד לא סומן — כמו באתר."_s));
    // One string holds the whole combination of channels, such as "push_email" for both, so the
    // keys must stay as they are stored.
    inner->addWidget(controls.dropdown(
        u"ערוצי תזכורת"_s, &values->reminderChannels,
        {{u"push_email"_s, u"פוש + מייל"_s}, {u"push"_s, u"פוש בלבד"_s}, {u"email"_s, u"מייל בלבד"_s}}));
    inner->addWidget(controls.heading(u"זמני המתנה בין שלבים:"_s));
    inner->addSpacing(6);
    SettingsControls::FieldOptions delay;
    delay.keyboard = SettingsKeyboard::number;
    delay.validator = &settings_hours::validateReminderDelay;
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    // Going by the labels, smsDelay1 is the wait in minutes before the push reminder and smsDelay2
    // the further wait before the manager is alerted. With a start at 08:00 and waits of 30 and
    // 15, the steps fall at 08:00, 08:30 and 08:45.
    pair->addWidget(controls.textField(u"פוש+מייל → תזכורת פוש (דק׳)"_s, &values->smsDelay1, u"timer_1"_s, delay), 1);
    pair->addWidget(controls.textField(u"תזכורת פוש → התראת מנהל (דק׳)"_s, &values->smsDelay2, u"timer_1"_s, delay), 1);
    inner->addLayout(pair);
    inner->addWidget(controls.helperText(
        u"שלב 1: פוש ומייל לשני ההורים. שלב 2: תזכורת פוש. שלב 3: התראה למנהל. תגובה ראשונה — סימון באפליקציה (הורה או מנהל) או קישור במייל — עוצרת את הסדרה."_s));
    column->addWidget(details);
    // Nothing has set the visibility up to this point, so without this call the details would show
    // at first even with the switch off.
    show();
    controls.onRefresh(show);
    return body;
}

} // namespace nuvela::settings_section
