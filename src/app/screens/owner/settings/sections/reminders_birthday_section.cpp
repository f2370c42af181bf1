// The body of the card "🎂 תזכורות יום הולדת": the greeting the backend sends
// parents on a child's birthday and the reminder some days before the
// celebration, each with its time, its message and its channels (Push and
// Email; the document always carries at least Push). Hidden controls keep
// their values, which go with every save.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// The heading "ערוצי שליחה:" and the Push and Email boxes of one track.
QWidget *birthdayChannels(SettingsControls &controls, bool *push, bool *email, const QString &name)
{
    // The box has no parent yet; it gets one when the caller adds it to a layout that is already
    // installed on a widget.
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(controls.heading(u"ערוצי שליחה:"_s));
    auto *row = new QHBoxLayout;
    QCheckBox *pushBox = controls.checkRow(u"Push"_s, push);
    // Both tracks use the same object names for their boxes, so a lookup has to start from the
    // enclosing box, whose name differs for each track.
    pushBox->setObjectName(u"BirthdayChannelPush"_s);
    QCheckBox *emailBox = controls.checkRow(u"Email"_s, email);
    emailBox->setObjectName(u"BirthdayChannelEmail"_s);
    row->addWidget(pushBox);
    row->addWidget(emailBox);
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

// Makes the empty container that a switch shows or hides as a whole. The caller fetches the layout
// back and fills it, so the layout made here must remain a QVBoxLayout.
QWidget *birthdayTrack(const QString &name)
{
    auto *track = new QWidget;
    track->setObjectName(name);
    auto *column = new QVBoxLayout(track);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    return track;
}

} // namespace

// Builds two tracks that work alike, the birthday greeting and the reminder before the
// celebration. In each, a switch controls a details widget placed below it, and the fields inside
// are created whether or not the track is on. Hiding touches only the widget, never the values.
QWidget *remindersBirthday(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"RemindersBirthdaySection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // On the birthday.
    column->addWidget(controls.helperText(u"שליחת ברכת יום הולדת אוטומטית להורים ביום ההולדת של הילד."_s));
    QWidget *day = birthdayTrack(u"BirthdayDayDetails"_s);
    // Visibility is taken from the stored flag and not passed in, so the same lambda serves the
    // switch, the first display and later refreshes.
    const auto showDay = [values, day] { day->setVisible(values->birthdayReminderEnabled); };
    column->addWidget(
        controls.switchRow(u"שליחה אוטומטית ביום ההולדת"_s, QString(), &values->birthdayReminderEnabled, showDay).row);
    // The cast is unchecked and rests on birthdayTrack() having installed a QVBoxLayout.
    auto *dayColumn = static_cast<QVBoxLayout *>(day->layout());
    dayColumn->addWidget(controls.timeField(u"שלח לאחר השעה"_s, &values->birthdayTime));
    dayColumn->addWidget(controls.textArea(u"מלל ההודעה"_s, &values->birthdayMessage, 2, 5, u"ריק = ברירת מחדל"_s));
    dayColumn->addWidget(controls.helperText(
        u"קודים זמינים: {first_name}, {full_name}, {daycare_name}, {class_name}, {manager_name}, {birthday_text}"_s));
    dayColumn->addWidget(birthdayChannels(controls, &values->birthdayChannelPush, &values->birthdayChannelEmail,
                                          u"BirthdayDayChannels"_s));
    // Adding the track to the column makes it a child of body. This has to happen before show()
    // below, because making a widget without a parent visible would open it as a separate window.
    column->addWidget(day);

    // Before the celebration.
    column->addSpacing(6);
    column->addWidget(controls.divider());
    column->addSpacing(6);
    column->addWidget(controls.heading(u"🎈 תזכורת לפני חגיגה"_s));
    QWidget *celebration = birthdayTrack(u"BirthdayCelebrationDetails"_s);
    const auto showCelebration = [values, celebration] { celebration->setVisible(values->celebrationEnabled); };
    column->addWidget(
        controls.switchRow(u"הפעל שליחה לפני החגיגה"_s, QString(), &values->celebrationEnabled, showCelebration).row);
    auto *celebrationColumn = static_cast<QVBoxLayout *>(celebration->layout());
    SettingsControls::FieldOptions daysBefore;
    daysBefore.keyboard = SettingsKeyboard::number;
    celebrationColumn->addWidget(
        controls.textField(u"ימים לפני"_s, &values->celebrationDaysBefore, u"calendar"_s, daysBefore));
    celebrationColumn->addWidget(controls.timeField(u"שלח לאחר השעה"_s, &values->celebrationTime));
    celebrationColumn->addWidget(
        controls.textArea(u"מלל ההודעה"_s, &values->celebrationMessage, 2, 5, u"ריק = ברירת מחדל"_s));
    celebrationColumn->addWidget(birthdayChannels(controls, &values->celebrationChannelPush,
                                                  &values->celebrationChannelEmail, u"BirthdayCelebrationChannels"_s));
    column->addWidget(celebration);

    // Sets both tracks together, each from its own flag. With birthdayReminderEnabled false and
    // celebrationEnabled true, the greeting's details hide and the celebration's stay on view.
    const auto show = [showDay, showCelebration] {
        showDay();
        showCelebration();
    };
    show();
    // A refresh can follow a change of the values that no click on these switches made, so the
    // visibility has to be worked out again then.
    controls.onRefresh(show);
    return body;
}

} // namespace nuvela::settings_section
