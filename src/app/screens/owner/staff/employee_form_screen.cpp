/*
 * Adds a staff member or edits an existing one through a form whose state lives in m_v, an
 * employee_form::Values. The builders bind controls to members of it: user input writes into m_v
 * and calls touched(), and render() copies m_v back into the controls. When asked to refresh, an
 * edit starts from the record passed in and refreshFromBackend() replaces it with the stored one,
 * unless the owner has already changed something. save() validates, sends the data collected from
 * m_v, uploads a new photo under the saved id and then closes the page. Coroutines hold a QPointer
 * to the screen and test it after an await before using members.
 */
#include "screens/owner/staff/employee_form_screen.h"

#include "models/user_type.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_widgets.h"
#include "screens/owner/staff/employee_form_helpers.h"
#include "screens/owner/staff/employee_gps_map_preview.h"
#include "services/children/child_form_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/log_categories.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ef = employee_form;
using namespace child_form_ui;
using namespace employee_form_ui;

namespace {

// Both date fields share these limits; pickDate() clamps the opening day to them and also hands
// them to the calendar.
const QDate kEmployeeFirstDay(1950, 1, 1);
const QDate kEmployeeLastDay(2050, 1, 1);

const QString kPersonalTitle = u"פרטים אישיים"_s;

} // namespace

// The order matters: m_v is filled first, then the frame and the sections are built, then the
// class choices and render() read m_v into controls that must exist by then.
EmployeeFormScreen::EmployeeFormScreen(std::optional<Employee> employee, OwnerProvider *owner, AuthProvider *auth,
                                       bool refresh, QWidget *parent)
    : QWidget(parent),
      m_employee(std::move(employee)),
      m_owner(owner),
      m_auth(auth)
{
    const QString title = isEdit() ? u"עריכת עובד"_s : u"הוספת עובד חדש"_s;
    // Without a record m_v keeps the default values of a new form.
    if (m_employee)
        m_v = ef::populate(*m_employee);
    // Built before anything else on the page, because the photo button, the sections and the main
    // button all belong to the frame. save() is handed over here and again to the main button; its
    // own m_saving test covers both.
    m_frame.build(this, u"EmployeeForm"_s, title, [this] { save(); });
    m_frame.photo->setObjectName(u"EmployeePhoto"_s);
    connect(m_frame.photo, &QAbstractButton::clicked, this, [this] { pickPhoto(); });
    if (m_employee && m_employee->profilePhotoUrl && !m_employee->profilePhotoUrl->isEmpty())
        m_frame.photo->setAddress(*m_employee->profilePhotoUrl);

    m_personal = m_frame.addSection(kPersonalTitle, u"person"_s, true);
    buildPersonalSection(m_personal->body());
    buildHealthSection(m_frame.addSection(u"קופ״ח ואלרגיות (רישום)"_s, u"health"_s)->body());
    buildEmploymentSection(m_frame.addSection(u"פרטי עבודה והיקף משרה"_s, u"work"_s)->body());
    buildGpsSection(m_frame.addSection(u"הגדרות מיקום (GPS)"_s, u"location"_s));
    buildEmergencySection(m_frame.addSection(u"איש קשר לחירום"_s, u"phone"_s)->body());
    buildBankSection(m_frame.addSection(u"פרטי בנק"_s, u"card"_s)->body());
    buildSalarySection(m_frame.addSection(u"שכר ופנסיה"_s, u"money"_s)->body());
    buildTravelSection(m_frame.addSection(u"נסיעות ותוספות קבועות"_s, u"car"_s)->body());
    // These two sections exist only when editing, so code that reaches their controls must allow
    // for null pointers, as setSaving() does for the face buttons.
    if (isEdit()) {
        buildHolidaySection(m_frame.addSection(u"פרופיל חגים לשכר"_s, u"calendar"_s));
        buildBiometricSection(m_frame.addSection(u"אימות אישי (פנים)"_s, u"verified_user"_s)->body());
    }
    buildCertificationsSection(m_frame.addSection(u"הכשרות ותעודות"_s, u"shield_tick"_s)->body());
    buildNotesSection(m_frame.addSection(u"הערות"_s, u"note_add"_s)->body());
    m_frame.addMainButton(isEdit() ? u"שמור שינויים"_s : u"הוסף עובד"_s, isEdit() ? u"save"_s : u"person"_s,
                          [this] { save(); });

    // The class list may arrive or change while the form is open, so the picker is refilled each
    // time the provider reports a change.
    if (m_owner) {
        connect(m_owner, &OwnerProvider::changed, this, &EmployeeFormScreen::rebuildClassChoices);
        // The preview follows the daycare's GPS centre as the settings arrive.
        connect(m_owner, &OwnerProvider::changed, this, &EmployeeFormScreen::renderGpsPreview);
    }
    // The choices come before render(), which looks up the row of m_v.classId and needs the rows
    // in place to find it.
    rebuildClassChoices();
    render();

    // After the first frame: the settings when missing, and the record as the backend has it now.
    QTimer::singleShot(0, this, [this, refresh] {
        // Settings are requested only when none are held and there is a token to ask with.
        if (m_owner && !m_owner->settings() && m_owner->token())
            m_owner->loadSettings();
        if (refresh && m_employee)
            refreshFromBackend();
    });
    // Read once for this opening: later redraws never read it again, so a
    // late answer cannot undo a choice the owner has made meanwhile.
    if (isEdit())
        loadHolidayProfile();
}

EmployeeFormScreen::~EmployeeFormScreen() = default;

// ---- Builders ----

QLineEdit *EmployeeFormScreen::text(const QString &key, const QString &label, TextMember member,
                                    Qt::InputMethodHints hints)
{
    // The key becomes part of the object name: "phone" gives "EmployeeForm_phone".
    const QString name = u"EmployeeForm_"_s + key;
    // Fields without input hints are plain lines; any hint, such as digits or e-mail characters,
    // takes the digits variant.
    QLineEdit *field = hints == Qt::ImhNone ? lineField(name, label) : digitsField(name, label, hints);
    owner_form::setFormat(field, owner_form::formatForHints(hints));
    // Text put in by the form itself comes with its signals blocked.
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString &typed) {
        // The pointer to member lets one handler serve every field made here. Text is stored
        // exactly as typed, without trimming.
        m_v.*member = typed;
        touched();
    });
    // Registering the pair is what lets render() write the value back; a field left out would keep
    // old text after a refresh or a suggestion.
    m_bound.texts.append({field, member});
    return field;
}

// Made through text(), so the field is bound like any other, with a tap that opens the calendar.
// pickDate() writes the stored text and render() shows it.
QLineEdit *EmployeeFormScreen::dateField(const QString &key, const QString &label, TextMember member)
{
    QLineEdit *field = text(key, label, member);
    owner_form::makeDateField(field, [this, field, member] { pickDate(field, member); });
    return field;
}

QComboBox *EmployeeFormScreen::choice(const QString &key, const QString &label, std::span<const LabelRow> rows,
                                      TextMember member)
{
    QComboBox *combo = dropDown(u"EmployeeForm_"_s + key, label, rows);
    // The activated signal comes only from the user's own choice, not from setCurrentIndex(), so
    // render() cannot set off this handler. It redraws because some choices affect other controls:
    // the day-off type shows or hides the fixed day, and the sector changes the position
    // percentage.
    connect(combo, &QComboBox::activated, this, [this, combo, member](int index) {
        m_v.*member = combo->itemData(index).toString();
        touched();
        render();
    });
    m_bound.choices.append({combo, member});
    return combo;
}

// Builds a labelled switch for a flag stored as a number: 1 is on, and render() shows any other
// value as off. The box emits toggled for setChecked() too, which is why render() blocks its
// signals.
QWidget *EmployeeFormScreen::switchField(const QString &key, const QString &label, FlagMember member)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::Space::xxs, 0, AppTheme::Space::xxs);
    auto *title = new QLabel(label, row);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(14);"_s);
    layout->addWidget(title, 1);
    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(u"EmployeeForm_"_s + key);
    toggle->setAccessibleName(label);
    AppTheme::setSwitchLook(toggle);
    connect(toggle, &QCheckBox::toggled, this, [this, member](bool on) {
        m_v.*member = on ? 1 : 0;
        touched();
        render();
    });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    m_switches.append({toggle, member});
    return row;
}

// One picker for one side of one day. The day indexes both ef::kDays and m_v.week, so it has to be
// valid for both; buildDayRow() passes its own row number on.
QComboBox *EmployeeFormScreen::quarterHourPicker(int day, bool end, const QString &label)
{
    auto *combo = new QComboBox;
    combo->setObjectName(u"EmployeeForm_%1_%2"_s.arg(ef::kDays[std::size_t(day)], end ? u"end"_s : u"start"_s));
    combo->setAccessibleName(label);
    combo->setMinimumHeight(AppTheme::scaledPx(38));
    setDirection(combo, Direction::digits);
    for (const QString &time : ef::quarterHourOptions())
        combo->addItem(time, time);
    connect(combo, &QComboBox::activated, this, [this, combo, day, end](int index) {
        // The conditional on the next line yields an lvalue, so one handler can assign to either
        // the start or the end.
        ef::DayHours &hours = m_v.week[std::size_t(day)];
        (end ? hours.end : hours.start) = combo->itemData(index).toString();
        touched();
        render();
    });
    return combo;
}

// The fields with a star in their label also pass their key to box(), unlike the optional ones
// beside them.
void EmployeeFormScreen::buildPersonalSection(QVBoxLayout *body)
{
    using V = ef::Values;
    body->addWidget(box(u"סטטוס"_s, choice(u"status"_s, u"סטטוס"_s, ef::statusOptions(), &V::status)));
    body->addWidget(caption(u"עובד שאינו פעיל לא יופיע בסידור עבודה ובשיוך לכיתות"_s));
    body->addWidget(pair(box(u"שם פרטי *"_s, text(u"first_name"_s, u"שם פרטי"_s, &V::firstName), u"first_name"_s),
                         box(u"שם משפחה *"_s, text(u"last_name"_s, u"שם משפחה"_s, &V::lastName), u"last_name"_s)));

    // The employee number with its suggestion button.
    auto *number = new QWidget;
    // The number field and its button share a row with the caption beneath, all in one widget, so
    // that pair() can treat them as a single field next to the identity number.
    auto *numberColumn = new QVBoxLayout(number);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->setSpacing(AppTheme::Space::xxs);
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(AppTheme::Space::xs);
    QLineEdit *numberField =
        text(u"external_employee_number"_s, u"מספר עובד"_s, &V::externalEmployeeNumber, Qt::ImhDigitsOnly);
    numberRow->addWidget(numberField, 1);
    m_suggestNumber = new QToolButton;
    m_suggestNumber->setObjectName(u"EmployeeFormSuggestNumber"_s);
    m_suggestNumber->setIcon(appIcon(u"flash"_s, QColor::fromRgb(AppTheme::kMain)));
    m_suggestNumber->setIconSize(QSize(22, 22));
    m_suggestNumber->setAutoRaise(true);
    m_suggestNumber->setToolTip(u"הצע את הבא"_s);
    m_suggestNumber->setAccessibleName(u"הצע את הבא"_s);
    // A suggestion replaces whatever number is in the field.
    connect(m_suggestNumber, &QToolButton::clicked, this, [this] { suggestEmpNumber(); });
    numberRow->addWidget(m_suggestNumber);
    numberColumn->addLayout(numberRow);
    QLabel *hint = caption(u"מזהה מעסיק (לרואה החשבון)"_s);
    // Limits the wrapped caption to two text lines plus 2 px: a line spacing of 15 gives 32 px.
    hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 2 + 2);
    numberColumn->addWidget(hint);
    body->addWidget(
        pair(box(u"תעודת זהות"_s, text(u"personal_id"_s, u"תעודת זהות"_s, &V::personalId, Qt::ImhDigitsOnly)),
             box(u"מספר עובד"_s, number)));

    body->addWidget(box(u"מגדר"_s, choice(u"gender"_s, u"מגדר"_s, ef::genderOptions(), &V::gender)));
    const auto phone = Qt::ImhDialableCharactersOnly;
    body->addWidget(pair(box(u"טלפון נייד *"_s, text(u"phone"_s, u"טלפון נייד"_s, &V::phone, phone), u"phone"_s),
                         box(u"טלפון נוסף"_s, text(u"phone_secondary"_s, u"טלפון נוסף"_s, &V::phoneSecondary, phone))));
    body->addWidget(box(u"אימייל"_s, text(u"email"_s, u"אימייל"_s, &V::email, Qt::ImhEmailCharactersOnly)));
    body->addWidget(box(u"תאריך לידה"_s, dateField(u"date_of_birth"_s, u"תאריך לידה"_s, &V::dateOfBirth)));
    buildAddressBlock(body);
}

// The suggestion box sits in the street's own column under the field, so an open list pushes the
// following rows down instead of covering them.
void EmployeeFormScreen::buildAddressBlock(QVBoxLayout *body)
{
    using V = ef::Values;
    // The street with its suggestions, three quarters of the row.
    auto *street = new QWidget;
    auto *streetColumn = new QVBoxLayout(street);
    streetColumn->setContentsMargins(0, 0, 0, 0);
    streetColumn->setSpacing(AppTheme::Space::xxs);
    QLineEdit *streetField = text(u"address_street"_s, u"רחוב"_s, &V::street);
    // textEdited fires only for the user's typing, so a street set by render() or by a tapped
    // suggestion does not start another search. The textChanged handler from text() still does the
    // storing in m_v.
    connect(streetField, &QLineEdit::textEdited, this, [this](const QString &typed) { onStreetChanged(typed); });
    streetColumn->addWidget(box(u"רחוב"_s, streetField));
    m_suggestionBox = new QFrame(street);
    m_suggestionBox->setObjectName(u"StreetSuggestions"_s);
    // The rule names the box, so its border and background do not pass to the suggestion buttons
    // inside.
    AppTheme::setStyle(m_suggestionBox,
                       u"#StreetSuggestions { background: white; border: 1px solid @border; border-radius: 8px; }"_s);
    m_suggestionColumn = new QVBoxLayout(m_suggestionBox);
    m_suggestionColumn->setContentsMargins(AppTheme::Space::xxs, AppTheme::Space::xxs, AppTheme::Space::xxs,
                                           AppTheme::Space::xxs);
    m_suggestionColumn->setSpacing(0);
    m_suggestionBox->hide();
    streetColumn->addWidget(m_suggestionBox);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(AppTheme::Space::s);
    // Top alignment keeps the house number level with the street field when the suggestions make
    // the street column taller.
    rowLayout->addWidget(street, 3, Qt::AlignTop);
    rowLayout->addWidget(box(u"בית"_s, text(u"address_house_number"_s, u"בית"_s, &V::houseNumber)), 1, Qt::AlignTop);
    body->addWidget(row);

    auto *parts = new QWidget;
    auto *partsLayout = new QHBoxLayout(parts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    partsLayout->setSpacing(AppTheme::Space::s);
    partsLayout->addWidget(box(u"כניסה"_s, text(u"address_entrance"_s, u"כניסה"_s, &V::entrance)), 1);
    partsLayout->addWidget(box(u"קומה"_s, text(u"address_floor"_s, u"קומה"_s, &V::floor, Qt::ImhDigitsOnly)), 1);
    partsLayout->addWidget(box(u"דירה"_s, text(u"address_apartment"_s, u"דירה"_s, &V::apartment, Qt::ImhDigitsOnly)),
                           1);
    body->addWidget(parts);
    body->addWidget(box(u"עיר"_s, text(u"city"_s, u"עיר"_s, &V::city)));
}

void EmployeeFormScreen::buildEmploymentSection(QVBoxLayout *body)
{
    using V = ef::Values;
    body->addWidget(box(u"תפקיד"_s, choice(u"role"_s, u"תפקיד"_s, ef::roleOptions(), &V::role)));
    // The class is a number in m_v, not text, so the picker is not in m_bound; it has its own
    // handler here and its own line in render().
    m_class = owner_form::classPicker(u"EmployeeForm_class_id"_s);
    connect(m_class, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        // The row's data is text: "12" stores 12, and a row whose data is not a number stores 0.
        const qint64 id = m_class->itemData(index).toString().toLongLong(&ok);
        m_v.classId = ok ? id : 0;
        touched();
        render();
    });
    body->addWidget(box(u"כיתה"_s, m_class));
    body->addWidget(box(u"תאריך תחילת עבודה"_s, dateField(u"start_date"_s, u"תאריך תחילת עבודה"_s, &V::startDate)));
    body->addWidget(separator());
    body->addWidget(
        box(u"מגזר תעסוקה"_s, choice(u"sector_type"_s, u"מגזר תעסוקה"_s, ef::sectorOptions(), &V::sectorType)));
    body->addWidget(box(u"סוג משרה"_s,
                        choice(u"employment_type"_s, u"סוג משרה"_s, ef::employmentTypeOptions(), &V::employmentType)));
    body->addWidget(
        box(u"סוג יום חופשי (אופציונלי)"_s,
            choice(u"day_off_type"_s, u"סוג יום חופשי (אופציונלי)"_s, ef::dayOffTypeOptions(), &V::dayOffType)));
    // Kept as a member because render() shows it only while the day-off type is "fixed".
    m_dayOffBox = box(u"יום חופשי קבוע"_s, choice(u"day_off"_s, u"יום חופשי קבוע"_s, ef::dayOffOptions(), &V::dayOff));
    body->addWidget(m_dayOffBox);
    body->addWidget(separator());
    body->addWidget(caption(u"ימי ושעות עבודה (זמינות שבועית קבועה) — מקור האמת לסידור הידני ולמחולל."_s));
    // The row number is the index into m_days, m_v.week and ef::kDays alike. render() goes through
    // m_days without null checks, so its rows must be built before the first render().
    for (int day = 0; day < 6; ++day)
        body->addWidget(buildDayRow(day));
    body->addWidget(buildSummary());

    // These fields show only while the weekly rows add up to zero hours. Hiding them does not
    // clear what was typed; it stays in m_v.
    m_manualBox = new QWidget;
    m_manualBox->setObjectName(u"EmployeeFormManualHours"_s);
    auto *manual = new QHBoxLayout(m_manualBox);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->setSpacing(AppTheme::Space::s);
    QLineEdit *hours =
        text(u"weekly_hours"_s, u"שעות שבועיות (ידני)"_s, &V::manualWeeklyHours, Qt::ImhFormattedNumbersOnly);
    QLineEdit *percent =
        text(u"position_percent"_s, u"אחוז משרה (ידני)"_s, &V::manualPositionPercent, Qt::ImhDigitsOnly);
    // The sign is a separate label, so the bound field and m_v hold the number alone.
    auto *percentSign = new QLabel(u"%"_s);
    AppTheme::setStyle(percentSign, u"color: @secondaryText; font-size: @fs(14);"_s);
    auto *percentBox = new QWidget;
    auto *percentRow = new QHBoxLayout(percentBox);
    percentRow->setContentsMargins(0, 0, 0, 0);
    percentRow->addWidget(percent, 1);
    percentRow->addWidget(percentSign);
    manual->addWidget(box(u"שעות שבועיות (ידני)"_s, hours), 1);
    manual->addWidget(box(u"אחוז משרה (ידני)"_s, percentBox), 1);
    body->addWidget(m_manualBox);

    body->addWidget(separator());
    body->addWidget(caption(u"העדפות מחולל סידור עבודה — משפיעות על שיבוץ אוטומטי בלבד."_s));
    // These switches go through switchField(), which also registers them for render().
    body->addWidget(switchField(u"can_open"_s, u"רשאית לפתיחת המעון (בוקר)"_s, &V::canOpen));
    body->addWidget(switchField(u"can_close"_s, u"רשאית לסגירת המעון"_s, &V::canClose));
    body->addWidget(
        switchField(u"prefers_morning"_s, u"מעדיפה משמרת בוקר (כשמשבצים פתיחה/סגירה)"_s, &V::prefersMorning));
    body->addWidget(switchField(u"prefers_afternoon"_s, u"מעדיפה משמרת אחר הצהריים"_s, &V::prefersAfternoon));
    body->addWidget(switchField(u"can_substitute"_s, u"מתאימה כמחליפה (עדיפות במיון מחולל)"_s, &V::canSubstitute));
}

// Creates the controls of one day and leaves pointers to them in m_days, where render() finds
// them. A day outside the array makes at() throw instead of writing past its end.
QWidget *EmployeeFormScreen::buildDayRow(int day)
{
    DayRow &row = m_days.at(std::size_t(day));
    auto *line = new QWidget;
    line->setObjectName(u"EmployeeFormDay_"_s + ef::kDays[std::size_t(day)]);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    row.caption = new QLabel(ef::dayCaption(day), line);
    row.caption->setMinimumWidth(AppTheme::scaledPx(48));
    layout->addWidget(row.caption);
    row.check = new QCheckBox(line);
    row.check->setObjectName(u"EmployeeForm_works_"_s + ef::kDays[std::size_t(day)]);
    row.check->setAccessibleName(ef::dayCaption(day));
    // Unticking a day changes only this flag; the start and end stay in m_v and come back when the
    // day is ticked again.
    connect(row.check, &QCheckBox::toggled, this, [this, day](bool on) {
        m_v.week[std::size_t(day)].works = on;
        touched();
        render();
    });
    layout->addWidget(row.check);
    row.start = quarterHourPicker(day, false, u"התחלה"_s);
    row.end = quarterHourPicker(day, true, u"סיום"_s);
    // render() hides a picker through its parentWidget(), which is meant to be this box, so that
    // the caption disappears with it. Putting another widget between the two would leave the
    // caption behind.
    auto *startBox = fieldBox(u"התחלה"_s, row.start);
    auto *endBox = fieldBox(u"סיום"_s, row.end);
    startBox->setParent(line);
    endBox->setParent(line);
    layout->addWidget(startBox, 1);
    layout->addWidget(endBox, 1);
    row.off = new QLabel(u"חופשי"_s, line);
    AppTheme::setStyle(row.off, u"color: @disabledText; font-size: @fs(14);"_s);
    // The stretch of 2 equals the two boxes' 1 + 1, so the day-off label fills the space they
    // leave when hidden.
    layout->addWidget(row.off, 2);
    return line;
}

// Only the frame and empty labels are made here; render() fills in the figures.
QWidget *EmployeeFormScreen::buildSummary()
{
    auto *summary = new QFrame;
    summary->setObjectName(u"EmployeeFormSummary"_s);
    AppTheme::setStyle(summary, u"#EmployeeFormSummary { background: @offlineTint; border-radius: 10px; }"_s);
    auto *layout = new QHBoxLayout(summary);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    // The new label is handed back through the pointer argument, which is how m_weekHours and
    // m_percent get their values.
    const auto figure = [summary, layout](const QString &title, const QString &color, QLabel **value) {
        auto *column = new QVBoxLayout;
        column->setSpacing(AppTheme::Space::xxs);
        auto *heading = new QLabel(title, summary);
        heading->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(heading, u"color: @secondaryText; font-size: @fs(12);"_s);
        *value = new QLabel(summary);
        (*value)->setAlignment(Qt::AlignCenter);
        // The colour name is put into the text first, so setStyle() sees a complete token such as
        // @channelBlue.
        AppTheme::setStyle(*value, u"color: %1; font-weight: bold; font-size: @fs(20);"_s.arg(color));
        column->addWidget(heading);
        column->addWidget(*value);
        layout->addLayout(column, 1);
    };
    figure(u"סה״כ שעות שבועיות"_s, u"@channelBlue"_s, &m_weekHours);
    m_weekHours->setObjectName(u"EmployeeFormWeekHours"_s);
    figure(u"אחוז משרה"_s, u"@successDark"_s, &m_percent);
    m_percent->setObjectName(u"EmployeeFormPercent"_s);
    return summary;
}

// A multi-line field with no digits or date variant, so it is built by hand and does its own
// binding instead of going through text().
void EmployeeFormScreen::buildNotesSection(QVBoxLayout *body)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(u"EmployeeForm_notes"_s);
    field->setAccessibleName(u"הערות"_s);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    field->setTabChangesFocus(true);
    // Room for four text lines plus scaled padding: with a line spacing of 17 and no scaling, 68 +
    // 18 = 86 px.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + AppTheme::scaledPx(18));
    // QPlainTextEdit sends this signal without the text, and it can fire when the text is the
    // same. Comparing first keeps touched() for real edits; a false one would stop
    // refreshFromBackend() from applying the stored record.
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
        if (m_v.notes == field->toPlainText())
            return;
        m_v.notes = field->toPlainText();
        touched();
    });
    m_bound.texts.append({field, &ef::Values::notes});
    body->addWidget(box(u"הערות"_s, field));
}

// ---- State into the controls ----

void EmployeeFormScreen::render()
{
    // The way from m_v to the controls, repeated in full after each choice, switch or coroutine
    // result. Typing in a text field does not come through here, since the control already shows
    // what was typed.
    m_bound.show(m_v);
    // The picker's rows carry their ids as text, so the number is converted before the lookup.
    showValue(m_class, QString::number(m_v.classId));
    for (const auto &[toggle, member] : m_switches) {
        // Without the blocker setChecked() would run the toggled handler, which marks the form as
        // touched and calls render() again from inside itself.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(m_v.*member == 1);
    }
    // Hiding the fixed day leaves its value in m_v, so switching back shows the earlier choice.
    m_dayOffBox->setVisible(m_v.dayOffType == u"fixed");
    for (std::size_t day = 0; day < m_days.size(); ++day) {
        const ef::DayHours &hours = m_v.week[day];
        DayRow &row = m_days[day];
        {
            const QSignalBlocker blocker(row.check);
            row.check->setChecked(hours.works);
        }
        AppTheme::setStyle(row.caption,
                           hours.works ? u"color: @text; font-weight: bold; font-size: @fs(14);"_s
                                       : u"color: @disabledText; font-size: @fs(14);"_s);
        for (auto [combo, time] : {std::pair{row.start, hours.start}, std::pair{row.end, hours.end}}) {
            // Trimmed so that stray spaces around a stored time do not make the lookup miss its
            // row.
            const QString shown = time.trimmed();
            const QSignalBlocker blocker(combo);
            // findData() gives -1 for a time that is not on the list, which clears the selection,
            // and the placeholder then shows the stored time. "07:10" is no quarter hour, so it
            // appears that way and stays in m_v until another time is picked. An empty time shows
            // the prompt to choose.
            combo->setCurrentIndex(combo->findData(shown));
            combo->setPlaceholderText(shown.isEmpty() ? u"בחר/י"_s : shown);
            combo->parentWidget()->setVisible(hours.works);
        }
        row.off->setVisible(!hours.works);
    }
    // Computed afresh from the day rows on each render(), so the totals are not stored and cannot
    // drift from the hours shown.
    const double week = ef::computePartialWeekHours(m_v.week);
    // One decimal place: 38.75 hours shows as 38.8.
    m_weekHours->setText(QString::number(week, 'f', 1));
    m_percent->setText(QString::number(ef::computePositionPercentRounded(m_v.week, m_v.sectorType)) + u"%"_s);
    // The manual fields appear only when the rows give no hours; the first day with counted hours
    // hides them.
    m_manualBox->setVisible(week == 0);
    renderSections();
}

void EmployeeFormScreen::rebuildClassChoices()
{
    // The chosen class id goes along with the refill, since the rows it referred to are being
    // replaced.
    owner_form::fillClasses(m_class, m_owner, m_v.classId);
}

// Replaces the whole suggestion list; an empty list clears and hides it.
void EmployeeFormScreen::showStreetSuggestions(const QStringList &streets)
{
    // Remembered so that onStreetChanged() can tell whether there is anything to clear.
    m_streets = streets;
    // takeAt() gives up the layout item, so it is deleted here, while its button still belongs to
    // the box. The button goes through deleteLater() because this may be running inside that
    // button's own clicked handler; hide() takes it off the screen until then.
    while (QLayoutItem *item = m_suggestionColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const QString &name : streets) {
        auto *line = new QPushButton(name, m_suggestionBox);
        line->setObjectName(u"StreetSuggestion"_s);
        line->setFlat(true);
        line->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(line,
                           u"QPushButton { text-align: @leading; padding: 8px 10px; border: none;"
                           " color: @text; font-size: @fs(14); }"
                           " QPushButton:hover { background: @slateHover; }"_s);
        // The name is captured by value because the loop's list may be gone when the tap comes.
        // The street is stored first, the list is cleared, and render() then puts the name in the
        // field without starting a new search.
        connect(line, &QPushButton::clicked, this, [this, name] {
            m_v.street = name;
            touched();
            showStreetSuggestions({});
            render();
        });
        m_suggestionColumn->addWidget(line);
    }
    m_suggestionBox->setVisible(!streets.isEmpty());
}

// isHidden() tells whether the box itself was hidden, whereas isVisible() would also be false
// while the window is not on screen.
QList<QPushButton *> EmployeeFormScreen::streetSuggestions() const
{
    QList<QPushButton *> out;
    if (m_suggestionBox->isHidden())
        return out;
    for (int i = 0; i < m_suggestionColumn->count(); ++i)
        if (auto *line = qobject_cast<QPushButton *>(m_suggestionColumn->itemAt(i)->widget()))
            out.append(line);
    return out;
}

OrderedJson EmployeeFormScreen::collectData() const
{
    // Works from m_v alone, never from the controls, so a new control must write into m_v to be
    // saved. The photo travels separately, in save().
    return ef::collectData(m_v);
}

// ---- Actions ----

QCoro::Task<> EmployeeFormScreen::pickDate(QLineEdit *field, TextMember member)
{
    const QPointer<EmployeeFormScreen> self(this);
    // The field gets its own guard because it is a raw pointer that came from a signal handler and
    // is held across the await.
    const QPointer<QLineEdit> guard(field);
    // Stored dates are year-month-day text, such as "2026-03-05". Empty or unreadable text gives
    // an invalid date, and the calendar then opens on today.
    QDate shown = QDate::fromString(m_v.*member, u"yyyy-MM-dd"_s);
    if (!shown.isValid())
        shown = QDate::currentDate();
    // A stored date outside the calendar's years opens it at the nearer end.
    shown = std::clamp(shown, kEmployeeFirstDay, kEmployeeLastDay);
    // The qualification is needed: inside the class the plain name finds this member function and
    // hides the free one.
    const std::optional<QDate> day = co_await nuvela::pickDate(this, shown, kEmployeeFirstDay, kEmployeeLastDay);
    if (!self || !guard || !day)
        co_return;
    m_v.*member = day->toString(u"yyyy-MM-dd"_s);
    touched();
    render();
}

QCoro::Task<> EmployeeFormScreen::pickPhoto()
{
    const QPointer<EmployeeFormScreen> self(this);
    // No new photo is picked once a save is running, because save() reads m_newPhoto after its
    // first await.
    if (m_saving)
        co_return;
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!self || !file)
        co_return;
    // The file is only shown here and is sent by save() once the record has an id. This does not
    // call touched(), so a late refresh may still fill in the fields; refreshFromBackend() keeps
    // the new picture on its own.
    m_newPhoto = *file;
    m_frame.photo->setLocalFile(*file);
}

QCoro::Task<> EmployeeFormScreen::onStreetChanged(QString typed)
{
    const QPointer<EmployeeFormScreen> self(this);
    const QString query = typed.trimmed();
    const QString city = m_v.city.trimmed();
    // A search needs a city and at least two characters after trimming, so " a" does not start
    // one.
    if (query.size() >= 2 && !city.isEmpty() && m_owner) {
        const QStringList streets = co_await m_owner->searchStreets(city, query);
        if (self)
            showStreetSuggestions(streets);
        co_return;
    }
    // The input no longer allows a search, so suggestions left from earlier are removed; with none
    // shown there is nothing to redraw.
    if (!m_streets.isEmpty())
        showStreetSuggestions({});
}

QCoro::Task<> EmployeeFormScreen::suggestEmpNumber()
{
    const QPointer<EmployeeFormScreen> self(this);
    if (!m_owner)
        co_return;
    const std::optional<QString> next = co_await m_owner->suggestNextEmpNumber();
    if (!self || !next)
        co_return;
    // Written as if the owner had typed it: touched() keeps a late refresh from putting the old
    // number back.
    m_v.externalEmployeeNumber = *next;
    touched();
    render();
}

QCoro::Task<> EmployeeFormScreen::refreshFromBackend()
{
    const QPointer<EmployeeFormScreen> self(this);
    if (!m_owner || !m_employee)
        co_return;
    const OwnerProvider::Reply reply = co_await m_owner->getEmployee(m_employee->id);
    // What the owner already changed is never undone by a late answer.
    if (!self || m_touched || m_saving || !reply || !reply->value(u"employee"_s).isObject())
        co_return;
    // Read into a separate record first, so that a reply with another id leaves the form and
    // m_employee unchanged.
    const Employee fresh = Employee::fromJson(reply->value(u"employee"_s).toObject());
    if (fresh.id != m_employee->id)
        co_return;
    m_employee = fresh;
    // The whole of m_v is replaced, which is acceptable only because the test above has ruled out
    // changes by the owner.
    m_v = ef::populate(fresh);
    // A photo picked but not yet saved stays in view; otherwise the stored address is shown, or an
    // empty one when the record has none.
    if (!m_newPhoto)
        m_frame.photo->setAddress(fresh.profilePhotoUrl.value_or(QString()));
    render();
}

// A false result stops save() before anything is sent.
bool EmployeeFormScreen::validate()
{
    // The sections of the fields marked open to show them.
    return m_required.mark(ef::kRequired);
}

// The flag and the look change together. While it is set, save() and pickPhoto() return at once
// and a late refresh is dropped.
void EmployeeFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_frame.showSaving(saving);
    // The face buttons may be null, since a new staff member's form does not have that section.
    for (QPushButton *button : {m_faceEnrol, m_faceChange})
        if (button)
            button->setEnabled(!saving);
}

QCoro::Task<> EmployeeFormScreen::save()
{
    const QPointer<EmployeeFormScreen> self(this);
    // m_saving is tested first, so a second tap during a save neither validates again nor sends
    // the record twice.
    if (m_saving || !validate())
        co_return;
    // Local guarded pointers live in the coroutine frame, and each turns null by itself if its
    // provider is destroyed during an await.
    const QPointer<OwnerProvider> owner(m_owner);
    const QPointer<AuthProvider> auth(m_auth);
    setSaving(true);
    // Taken before the first await, so the request carries the values as they were when the save
    // began.
    const QJsonObject body = collectData().toObject();
    // With no provider the reply stays empty, and the save ends in the failure message below.
    OwnerProvider::Reply reply;
    // One await per branch: an await inside a conditional expression is not safe with every compiler.
    if (owner && isEdit())
        reply = co_await owner->updateEmployee(m_employee->id, body);
    else if (owner)
        reply = co_await owner->addEmployee(body);
    if (!self)
        co_return;
    // Only a JSON true counts: the number 1 or the text "true" is taken as a failure.
    const bool success = reply && reply->value(u"success"_s) == QJsonValue(true);
    std::optional<qint64> savedId;
    // An edit already knows its id, while a new record gets it from the reply. If that holds no
    // positive number, the save still counts as a success, but the photo and the clock setting
    // below are skipped.
    if (success)
        savedId = isEdit() ? std::optional<qint64>(m_employee->id)
                           : child_form::parsePositiveInt(reply->value(u"employee_id"_s));
    // The photo comes second because a new staff member has no id to attach it to until the record
    // is saved.
    if (success && savedId && m_newPhoto && owner) {
        const bool uploaded = co_await owner->uploadEmployeeProfilePhoto(*savedId, *m_newPhoto);
        if (!self)
            co_return;
        // The record is already stored at this point, so a failed photo only gives a warning and
        // the page still closes as a success.
        if (!uploaded) {
            const std::optional<QString> error = owner ? owner->error() : std::nullopt;
            UiBridge::snack(error.value_or(u"העלאת התמונה נכשלה"_s), SnackKind::warning);
        }
    }
    // Done before the outcome is handled, so that after a failure the form can be used again.
    setSaving(false);
    if (success) {
        // The signed-in staff member's own home follows a change of their clock setting at once.
        if (auth && savedId && auth->userType() == UserType::employee && auth->employeeRecordId() == savedId)
            auth->patchEmployeeAppProminentStaffClock(ef::prominentStaffClockSent(m_v));
        UiBridge::snack(isEdit() ? u"העובד עודכן בהצלחה"_s : u"העובד נוסף בהצלחה"_s, SnackKind::success);
        // The page closes with true, its sign to whoever opened it that something was saved.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
        co_return;
    }
    // The page stays open after a failure with m_v and the picked photo intact, so the owner can
    // try again without typing anything twice.
    const std::optional<QString> error = owner ? owner->error() : std::nullopt;
    UiBridge::snack(error.value_or(u"שגיאה בשמירה"_s), SnackKind::failure);
}

} // namespace nuvela

#include "moc_employee_form_screen.cpp"
