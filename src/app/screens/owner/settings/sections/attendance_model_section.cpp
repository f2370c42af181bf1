// The body of the card "מודל דיווח נוכחות": how a parent's arrival mark
// reaches the daycare (a direct mark, the staff's bell only, or both), and
// whether a sick child without a verified clearance is kept out.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// One radio button with its explanation. The key is what gets stored and compared; the two texts
// are for display only, so they can be reworded without touching saved settings.
struct AttendanceModelChoice {
    QString key;
    QString title;
    QString subtitle;
};

// The order here is the order on screen. A new model needs only a new entry, since the loop below
// builds the buttons and the key travels with each one as a property.
const QList<AttendanceModelChoice> &attendanceModelChoices()
{
    static const QList<AttendanceModelChoice> choices{
        {u"direct"_s, u"סימון כניסה ישיר"_s, u"ההורה לוחץ כניסה, הילד מסומן נכנס במערכת. אין צלצול לצוות."_s},
        {u"bell"_s, u"פעמון בלבד"_s, u"ההורה מסמן בשער, המערכת מצלצלת אצל הצוות עד שמישהו מקבל את הילד."_s},
        {u"combined"_s, u"משולב (ברירת מחדל)"_s, u"לחיצה אחת רושמת כניסה וגם שולחת התראת צלצול לצוות."_s},
    };
    return choices;
}

} // namespace

QWidget *attendanceModel(SettingsSectionContext &context)
{
    // The lambdas below run long after this function returns, so they capture these two pointers
    // and not the context parameter itself.
    SettingsValues *values = &context.values;
    SettingsControls *controls = &context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"AttendanceModelSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(controls->heading(u"מודל דיווח נוכחות להורים"_s));

    auto *group = new QButtonGroup(body);
    group->setExclusive(true);
    for (const AttendanceModelChoice &choice : attendanceModelChoices()) {
        auto *radio = new QRadioButton(choice.title, body);
        radio->setObjectName(u"AttendanceModel_"_s + choice.key);
        radio->setProperty("modelKey", choice.key);
        radio->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(radio, u"QRadioButton { color: @text; font-size: @fs(14); font-weight: 600; }"_s);
        group->addButton(radio);
        column->addWidget(radio);
        auto *subtitle = new QLabel(choice.subtitle, body);
        subtitle->setWordWrap(true);
        subtitle->setContentsMargins(26, 0, 0, 4);
        AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(12);"_s);
        column->addWidget(subtitle);
    }
    // Checks the button whose key equals the stored model, and the exclusive group unchecks the
    // others. A stored value that matches no key leaves the buttons as they are. The blocker keeps
    // the group's toggle signals quiet, since this shows a value and is not a choice by the user.
    const auto show = [group, values] {
        for (QAbstractButton *button : group->buttons())
            if (button->property("modelKey").toString() == values->attendanceModel) {
                const QSignalBlocker quiet(group);
                button->setChecked(true);
            }
    };
    show();
    controls->onRefresh(show);
    // Clicking the model already stored returns early and schedules no save. With "combined"
    // stored, a click on "bell" writes "bell" and then schedules the save, in that order, so the
    // save finds the new value.
    QObject::connect(group, &QButtonGroup::buttonClicked, body, [values, controls](QAbstractButton *button) {
        const QString key = button->property("modelKey").toString();
        if (key.isEmpty() || key == values->attendanceModel)
            return;
        values->attendanceModel = key;
        controls->scheduleAutoSave();
    });

    column->addWidget(controls->divider());
    column->addWidget(controls
                          ->switchRow(u"חסום כניסה של ילד חולה ללא אישור רפואי מאומת"_s,
                                      u"כבוי = הכניסה נשמרת תמיד, ונשלחת התראה למנהל. דלוק = חסימה מלאה."_s,
                                      &values->blockSickWithoutClearance)
                          .row);
    return body;
}

} // namespace nuvela::settings_section
