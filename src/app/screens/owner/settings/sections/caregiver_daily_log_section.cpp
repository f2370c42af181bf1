// The body of the card "📝 לוג יומי למטפלת ושיקוף להורים": the caregivers'
// structured daily log of each child, which of its entries parents see on
// their home, and two behaviours of the parents' attendance notices. A
// mirror switch shows on only while the log is on; turning the log off
// turns all five mirrors off with it.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Ties a set of switches to the shared SettingsValues. The table of mirrors drives the building of
// the rows, the clearing of their flags and their redraw, so a checkbox's place in the mirrors
// list must match its place in the table. A switch writes its value through its setter or bound
// field, and showMirrors and the refresh handler carry values back to the widgets. The two notice
// switches work apart from the log and change their subtitle with their state.
struct DailyLogMirror {
    QString title;
    QString subtitle;
    // A pointer to member, so one loop can read or write whichever field belongs to the row.
    bool SettingsValues::*flag;
};

// Built once on the first call and kept for the life of the program, so references to its entries
// stay valid. An entry added here gets its row, its clearing and its redraw without further code.
const QList<DailyLogMirror> &dailyLogMirrors()
{
    static const QList<DailyLogMirror> mirrors{
        {u"ארוחות"_s, u"מה אכל הילד, איזה סוג ארוחה, איך אכל."_s, &SettingsValues::mirrorMealToParents},
        {u"שינה"_s, u"מתי נרדם, מתי התעורר, איכות השינה."_s, &SettingsValues::mirrorSleepToParents},
        {u"מצב רוח"_s, u"דירוג כללי + הערה קצרה של המטפלת."_s, &SettingsValues::mirrorMoodToParents},
        {u"חיתולים"_s, u"זמן החלפה, האם היה שתן, סוג צואה (רגילה, רכה, מימית, שלשול, קשה)."_s,
         &SettingsValues::mirrorDiaperToParents},
        {u"שתייה"_s, u"זמן, סוג (מים, מיץ, חלב), כמות."_s, &SettingsValues::mirrorDrinkToParents},
    };
    return mirrors;
}

// Used for the first text, after a change and on refresh, so the subtitle follows the value in all
// three cases.
QString autoupdateSubtitle(bool on)
{
    return on ? u"תגובת הורה לתזכורת נוכחות מעדכנת את הסטטוס אוטומטית וגם מודיעה לך."_s
              : u"תגובת הורה רק מודיעה לך — הנוכחות לא משתנה עד שתאשר ידנית."_s;
}

QString notifySubtitle(bool on)
{
    return on ? u"הורים מקבלים פוש כשהילד נכנס וכשהילד יוצא מהמעון (כל הורה יכול לבטל לעצמו)."_s
              : u"הורים לא יקבלו התראות הגעה/יציאה (רק \"הילד התקבל\" כשהצוות קולט)."_s;
}

} // namespace

// The handlers keep plain pointers to the context's values, which must therefore outlive the body.
QWidget *caregiverDailyLog(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls &controls = context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"CaregiverDailyLogSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(controls.helperText(
        u"אם פעיל, המטפלת תקבל באפליקציה כפתורים מהירים לדווח לכל ילד על ארוחה, שינה, מצב רוח, חיתול ושתייה. תוכל לבחור בנפרד מה מהמידע יוצג להורה בווידג'ט בעמוד הבית שלו. ברירת המחדל היא הכל כבוי."_s));

    // Shared because showMirrors is made before any row exists: the lambda holds the same list
    // that the loop below fills later. The QPointers turn null if a checkbox is deleted.
    auto mirrors = std::make_shared<QList<QPointer<QCheckBox>>>();
    // A mirror shows on only while the log is on too; while it is off the row cannot change.
    const auto showMirrors = [values, mirrors] {
        // While the list is still empty this does nothing, so an early call is harmless.
        for (qsizetype i = 0; i < mirrors->size() && i < dailyLogMirrors().size(); ++i) {
            QCheckBox *box = mirrors->at(i);
            if (!box)
                continue;
            // setChecked() would otherwise emit its change signals as if the owner had flipped the
            // switch.
            const QSignalBlocker quiet(box);
            // With the log off and a meal flag of true in the values, the box shows off and
            // disabled, yet the flag itself is not altered here.
            box->setChecked(values->enableCaregiverDailyLog && values->*dailyLogMirrors().at(i).flag);
            box->setEnabled(values->enableCaregiverDailyLog);
        }
    };
    const SettingsControls::SwitchRow master = controls.switchRow(
        u"הפעלת לוג יומי מובנה למטפלת"_s, u"המטפלת תוכל לדווח בלחיצה לכל ילד על ארוחה, שינה, מצב רוח, חיתול ושתייה."_s,
        [values] { return values->enableCaregiverDailyLog; },
        [values](bool on) {
            // The flags are cleared in the values and not just on screen. Turning the log off and
            // on again therefore brings all mirrors back as off, whatever they were before.
            values->enableCaregiverDailyLog = on;
            if (!on)
                for (const DailyLogMirror &mirror : dailyLogMirrors())
                    values->*mirror.flag = false;
        },
        showMirrors);
    master.toggle->setObjectName(u"DailyLogMaster"_s);
    column->addWidget(master.row);
    column->addWidget(controls.divider());
    column->addWidget(controls.heading(u"שיקוף סלקטיבי להורים"_s));
    for (const DailyLogMirror &mirror : dailyLogMirrors()) {
        // Copied out of the table entry so that the two lambdas capture the member pointer by
        // value.
        const auto flag = mirror.flag;
        const SettingsControls::SwitchRow row = controls.switchRow(
            mirror.title, mirror.subtitle, [values, flag] { return values->enableCaregiverDailyLog && values->*flag; },
            [values, flag](bool on) {
                // Repeats the rule of the disabled row at the level of the data: a mirror cannot
                // be set while the log is off.
                if (values->enableCaregiverDailyLog)
                    values->*flag = on;
            });
        row.toggle->setObjectName(u"DailyLogMirror"_s);
        // Appended in table order, which showMirrors relies on when it pairs the two by index.
        mirrors->append(row.toggle);
        column->addWidget(row.row);
    }
    column->addWidget(controls.helperText(
        u"הערה: גם אם המתג הראשי כבוי, רשומות קיימות לא נמחקות. אם תפעיל שוב, הווידג'ט להורה יציג את הרשומות שנכנסות באישור שלך לפי המתגים הסלקטיביים."_s));

    column->addWidget(controls.divider());
    // The callback has to be handed to switchRow() before the subtitle label exists. This shared
    // holder is filled right after the call, and until then the null check skips the text.
    auto autoupdate = std::make_shared<QPointer<QLabel>>();
    const SettingsControls::SwitchRow inline_ = controls.switchRow(
        u"עדכון נוכחות אוטומטי מתגובת הורה"_s, autoupdateSubtitle(values->attendanceInlineAutoupdate),
        &values->attendanceInlineAutoupdate, [values, autoupdate] {
            if (*autoupdate)
                (*autoupdate)->setText(autoupdateSubtitle(values->attendanceInlineAutoupdate));
        });
    inline_.toggle->setObjectName(u"AttendanceInlineAutoupdate"_s);
    *autoupdate = inline_.subtitle;
    column->addWidget(inline_.row);
    column->addWidget(controls.divider());
    // The same late-filled holder for the second notice.
    auto notify = std::make_shared<QPointer<QLabel>>();
    const SettingsControls::SwitchRow notices =
        controls.switchRow(u"התראות הגעה ויציאה להורים"_s, notifySubtitle(values->parentAttendanceNotify),
                           &values->parentAttendanceNotify, [values, notify] {
                               if (*notify)
                                   (*notify)->setText(notifySubtitle(values->parentAttendanceNotify));
                           });
    notices.toggle->setObjectName(u"ParentAttendanceNotify"_s);
    *notify = notices.subtitle;
    column->addWidget(notices.row);

    // Needed once all rows are in the list, since this is what disables the mirrors when the card
    // opens with the log off.
    showMirrors();
    // Reads everything from the values again, because a refresh can follow a change that no switch
    // on this card made.
    controls.onRefresh([showMirrors, values, autoupdate, notify] {
        showMirrors();
        if (*autoupdate)
            (*autoupdate)->setText(autoupdateSubtitle(values->attendanceInlineAutoupdate));
        if (*notify)
            (*notify)->setText(notifySubtitle(values->parentAttendanceNotify));
    });
    return body;
}

} // namespace nuvela::settings_section
