// The staff member form's cards after the employment card: health and
// allergies, location and permissions with the map preview, the emergency
// contact, bank, pay and pension, travel and fixed additions with the
// distance request, the holiday profile, face enrolment and certificates.

#include "screens/owner/staff/employee_form_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_widgets.h"
#include "screens/owner/security/biometric_change_otp_flow.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "screens/owner/staff/employee_form_helpers.h"
#include "screens/owner/staff/employee_gps_map_preview.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/employee_form_choices.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/labels/allergy_catalogue.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ef = employee_form;
using namespace child_form_ui;
using namespace employee_form_ui;

namespace {

// The radius slider counts whole steps because QSlider holds an int: step 0 stands for kMinRadius
// and step 200 for kMaxRadius, with equal distances between. The slot on the slider turns steps
// into metres and renderSections turns metres back into steps, both through these two constants,
// so a change here moves both directions together.
constexpr int kSliderSteps = 200;
constexpr double kSliderStep = (ef::kMaxRadius - ef::kMinRadius) / kSliderSteps;

// A field with its unit after it ("₪", "%", "מ׳").
QWidget *withSuffix(QLineEdit *field, const QString &suffix)
{
    // The box starts without a parent and takes over the field once the layout adds it, so the
    // caller has to put the box into a layout itself. The unit is a label beside the field and
    // never part of its text, so the bound value holds what was typed and no sign. Stretch 1 hands
    // the spare width to the field.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::xs);
    row->addWidget(field, 1);
    auto *unit = new QLabel(suffix, box);
    AppTheme::setStyle(unit, u"color: @secondaryText; font-size: @fs(14);"_s);
    row->addWidget(unit);
    return box;
}

// Returned without a parent; the layout it is added to becomes responsible for it. Word wrap lets
// a long heading break instead of forcing the card wider.
QLabel *boldCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    return label;
}

// The name serves twice, as the object name and as the id selector in the style, so the background
// and padding apply to this label alone. It has to be a valid style sheet id. The three values go
// in through a single arg call, which replaces them in one pass, so a percent sign inside one of
// them is not taken for another placeholder.
QLabel *tintedBox(const QString &name, const QString &text, const QString &background, const QString &color)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label,
                       u"#%1 { background: %2; color: %3; border-radius: 8px; padding: 10px;"
                       " font-size: @fs(13); }"_s.arg(name, background, color));
    return label;
}

// Applies a style only when it differs from the one the widget has: the
// form redraws on every change.
void restyle(QWidget *widget, const QString &style)
{
    // The last style is remembered in a dynamic property and compared as text before the theme
    // expands it. A widget that was never styled has no such property, which reads as an empty
    // string, so its first real style is applied. A widget handled here should get its later
    // styles here too: one set directly with AppTheme::setStyle leaves the remembered text stale,
    // and the next call may skip a change that is needed.
    if (widget->property("formStyle").toString() == style)
        return;
    widget->setProperty("formStyle", style);
    AppTheme::setStyle(widget, style);
}

// These are the keys that loadHolidayProfile copies from the reply into m_holiday. They have to
// match the keys given to the combos in buildHolidaySection, since renderSections looks the values
// up by the combo's key.
const QStringList kHolidayKeys{u"religion"_s, u"christian_denomination"_s, u"holiday_choice"_s};

// Stands in for a value the profile lacks. The denomination has no default here and stays empty in
// the state; renderSections picks what its combo displays in that case.
QString holidayDefault(const QString &key)
{
    if (key == u"religion")
        return u"jewish"_s;
    if (key == u"holiday_choice")
        return u"israeli"_s;
    return {};
}

} // namespace

// ---- Health and allergies ----

void EmployeeFormScreen::buildHealthSection(QVBoxLayout *body)
{
    using V = ef::Values;
    // The fund goes through the bound choice helper, while the allergies below are wired by hand
    // because many chips feed one list, m_v.allergies.
    body->addWidget(box(u"קופת חולים"_s, choice(u"hmo"_s, u"קופת חולים"_s, ef::hmoOptions(), &V::hmo)));
    auto *title = new QLabel(u"אלרגיות מקוטלגות (סמן לפי הצורך)"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    body->addWidget(title);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, AppTheme::Space::xs);
    flow->setContentsMargins(0, 0, 0, 0);
    // The chips come from the catalogue, one for each row, and are kept by key so that
    // renderSections can set their tick and text. An allergy key in the record that the catalogue
    // does not have gets no chip, and the chips' slots leave it in the list, as each removes or
    // adds its own key alone.
    for (const LabelRow &row : allergyCatalog()) {
        const QString key = row.key.toString();
        auto *chip = new QPushButton(row.label.toString(), chips);
        chip->setObjectName(u"EmployeeForm_allergy_"_s + key);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           u"QPushButton { background: white; border: 1px solid @border; border-radius: 14px;"
                           " padding: 5px 12px; color: @text; font-size: @fs(13); }"
                           " QPushButton:checked { background: @medicalBadge; border-color: @medicalBadgeBorder;"
                           " color: @emergencyNotice; }"_s);
        // Removing the key before adding it keeps the list free of duplicates, whatever it held
        // before. It also means the list follows the order of ticking: with a and b chosen,
        // unticking a and ticking it again gives b, a. The slot runs for the user's clicks;
        // renderSections sets the chips with their signals blocked, otherwise render would call
        // itself through this slot.
        connect(chip, &QPushButton::toggled, this, [this, key](bool on) {
            m_v.allergies.removeAll(key);
            if (on)
                m_v.allergies.append(key);
            touched();
            render();
        });
        flow->addWidget(chip);
        m_allergyChips.insert(key, chip);
    }
    body->addWidget(chips);
}

// ---- Location and permissions ----

QWidget *EmployeeFormScreen::gpsModeTileRow(const QString &value, const QString &title, const QString &subtitle)
{
    // The same object name is used for every tile because the selector in renderSections is
    // #GpsModeTile; the tiles are told apart through the hashes keyed by mode. Renaming it here
    // without changing the styles there would lose the background and border.
    auto *tile = new QFrame;
    tile->setObjectName(u"GpsModeTile"_s);
    tile->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    auto *radio = new QRadioButton(tile);
    radio->setObjectName(u"EmployeeForm_gps_mode_"_s + value);
    radio->setAccessibleName(title);
    // Qt groups radio buttons by their parent, and here each has its own tile as parent, so the
    // grouping could not link them. The single choice comes from m_v.gpsMode instead. Without
    // exclusivity a click on the selected radio unchecks it at first; the click still calls
    // setGpsMode, whose render checks it again.
    radio->setAutoExclusive(false);
    // The clicked signal comes from user action and not from setChecked, so the redraw cannot set
    // the mode by itself.
    connect(radio, &QRadioButton::clicked, this, [this, value] { setGpsMode(value); });
    row->addWidget(radio, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *heading = new QLabel(title, tile);
    AppTheme::setStyle(heading, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    auto *sub = new QLabel(subtitle, tile);
    sub->setWordWrap(true);
    AppTheme::setStyle(sub, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(heading);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // A tap on the tile takes the same path as a click on the radio, so the whole row is a target
    // and not just the small button.
    new TapFilter(tile, [this, value] { setGpsMode(value); });
    m_gpsTiles.insert(value, radio);
    m_gpsTileFrames.insert(value, tile);
    return tile;
}

// Builds the card in the order mode tiles, custom radius box, verified route box, permissions. The
// metres and kilometres fields, the quick chips and the slider are four ways to set one value,
// m_v.gpsCustomRadius, which is kept as text; the kilometres are a second text derived from it, or
// the source of it while they are being typed. Visibility is not decided here but in
// renderSections.
void EmployeeFormScreen::buildGpsSection(ExpandableSection *section)
{
    using V = ef::Values;
    m_gpsSection = section;
    QVBoxLayout *body = section->body();
    // Opening or closing the card changes no form value, so no render would follow from it. The
    // preview has to be told directly, because it exists only while the card is expanded.
    connect(section, &ExpandableSection::expandedChanged, this, [this] { renderGpsPreview(); });
    body->addWidget(boldCaption(u"הגבלת מיקום להחתמה"_s));
    for (const ef::GpsModeRow &mode : ef::gpsModeOptions())
        body->addWidget(gpsModeTileRow(mode.value.toString(), mode.title.toString(), mode.subtitle.toString()));

    m_customGpsBox = new QFrame;
    m_customGpsBox->setObjectName(u"EmployeeFormCustomGps"_s);
    AppTheme::setStyle(m_customGpsBox, u"#EmployeeFormCustomGps { background: @slateTint; border-radius: 10px; }"_s);
    auto *custom = new QVBoxLayout(m_customGpsBox);
    custom->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    custom->setSpacing(AppTheme::Space::xs);
    custom->addWidget(caption(u"בחירה מהירה:"_s));
    auto *chips = new QWidget(m_customGpsBox);
    auto *flow = new FlowLayout(chips, AppTheme::Space::xs);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int meters : ef::kQuickRadii) {
        auto *chip = new QPushButton(ef::quickRadiusLabel(meters), chips);
        chip->setObjectName(u"EmployeeForm_radius_chip_%1"_s.arg(meters));
        chip->setCursor(Qt::PointingHandCursor);
        // The metres are captured by value, one figure for each chip, and go through setGpsMeters,
        // so the kilometres text and the slider follow a chip as they follow any other source.
        connect(chip, &QPushButton::clicked, this, [this, meters] { setGpsMeters(QString::number(meters)); });
        flow->addWidget(chip);
        m_radiusChips.insert(meters, chip);
    }
    custom->addWidget(chips);

    custom->addWidget(caption(u"גרור לבחירת רדיוס:"_s));
    auto *sliderRow = new QHBoxLayout;
    m_radiusSlider = new QSlider(Qt::Horizontal, m_customGpsBox);
    m_radiusSlider->setObjectName(u"EmployeeForm_radius_slider"_s);
    m_radiusSlider->setAccessibleName(u"רדיוס"_s);
    m_radiusSlider->setRange(0, kSliderSteps);
    // Turns a step into metres and rounds to a whole metre, since the state holds metres as
    // digits. Step 0 gives kMinRadius, step 100 the middle of the range and step 200 kMaxRadius.
    // Moves made by renderSections do not arrive here, because it blocks the slider's signals;
    // without that a typed radius would be replaced by the nearest step.
    connect(m_radiusSlider, &QSlider::valueChanged, this,
            [this](int step) { setGpsMeters(QString::number(qRound64(ef::kMinRadius + step * kSliderStep))); });
    m_radiusSliderValue = new QLabel(m_customGpsBox);
    m_radiusSliderValue->setObjectName(u"EmployeeForm_radius_value"_s);
    m_radiusSliderValue->setMinimumWidth(AppTheme::scaledPx(64));
    AppTheme::setStyle(m_radiusSliderValue, u"color: @text; font-weight: bold; font-size: @fs(13);"_s);
    sliderRow->addWidget(m_radiusSlider, 1);
    sliderRow->addWidget(m_radiusSliderValue);
    custom->addLayout(sliderRow);
    auto *marks = new QHBoxLayout;
    for (const QString &mark : {u"50 מ׳"_s, u"500 מ׳"_s, u"5 ק\"מ"_s, u"50 ק\"מ"_s}) {
        auto *label = new QLabel(mark, m_customGpsBox);
        label->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(11);"_s);
        marks->addWidget(label, 1);
    }
    custom->addLayout(marks);

    custom->addWidget(caption(u"או הזן ידנית:"_s));
    auto *manual = new QHBoxLayout;
    manual->setSpacing(AppTheme::Space::xs);
    QLineEdit *meters = text(u"gps_custom_radius"_s, u"מטר"_s, &V::gpsCustomRadius, Qt::ImhDigitsOnly);
    meters->setAlignment(Qt::AlignCenter);
    // Every change of the metres, typed or set, rewrites the kilometres,
    // except one that came from typing the kilometres.
    connect(meters, &QLineEdit::textChanged, this, [this] {
        // The slot reads m_v.gpsCustomRadius and not the signal's text, so the field's own binding
        // must have stored the new text first. Qt runs the slots of a signal in the order they
        // were connected, which is why this connection has to come after the call to text().
        if (!m_kmTyping)
            m_v.gpsCustomRadiusKm = ef::kmFromMeters(m_v.gpsCustomRadius);
        render();
    });
    m_kmField = text(u"gps_custom_radius_km"_s, u"ק\"מ"_s, &V::gpsCustomRadiusKm, Qt::ImhFormattedNumbersOnly);
    m_kmField->setAlignment(Qt::AlignCenter);
    connect(m_kmField, &QLineEdit::textChanged, this, [this](const QString &typed) {
        const std::optional<qint64> fromKm = ef::metersFromKm(typed);
        // A kilometres text that gives no number, such as a half-finished entry, leaves the metres
        // as they were instead of clearing them.
        if (!fromKm)
            return;
        // The render below may write the new metres into the metres field, whose slot would then
        // derive the kilometres again and replace the text under the user's cursor. The flag stops
        // that for the length of this call. It must be set before render and cleared after it;
        // left on, later changes of the metres would no longer update the kilometres.
        m_kmTyping = true;
        m_v.gpsCustomRadius = QString::number(*fromKm);
        render();
        m_kmTyping = false;
    });
    const auto word = [this](const QString &text) {
        auto *label = new QLabel(text, m_customGpsBox);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(13);"_s);
        return label;
    };
    manual->addWidget(meters, 2);
    manual->addWidget(word(u"מטר"_s));
    manual->addWidget(word(u"או"_s));
    manual->addWidget(m_kmField, 2);
    manual->addWidget(word(u"ק\"מ"_s));
    custom->addLayout(manual);

    // A host of its own lets the map be added and removed in renderGpsPreview without disturbing
    // the rest of the box. The hint about the missing centre sits in the same column and is shown
    // when the settings have no centre.
    auto *previewHost = new QWidget(m_customGpsBox);
    m_previewColumn = new QVBoxLayout(previewHost);
    m_previewColumn->setContentsMargins(0, AppTheme::Space::xs, 0, 0);
    m_noCentre = new QLabel(u"לתצוגה מקדימה: הגדרו מרכז GPS במסך הגדרות המעון."_s, previewHost);
    m_noCentre->setObjectName(u"EmployeeFormNoGpsCentre"_s);
    m_noCentre->setWordWrap(true);
    AppTheme::setStyle(m_noCentre, u"color: @noCentreInk; font-size: @fs(13);"_s);
    m_previewColumn->addWidget(m_noCentre);
    custom->addWidget(previewHost);
    body->addWidget(m_customGpsBox);

    m_hardenedBox = new QFrame;
    m_hardenedBox->setObjectName(u"EmployeeFormHardened"_s);
    auto *hardened = new QVBoxLayout(m_hardenedBox);
    hardened->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::s);
    auto *hardenedTop = new QHBoxLayout;
    auto *shield = new QLabel(m_hardenedBox);
    shield->setPixmap(appIcon(u"shield_tick"_s, QColor::fromRgb(AppTheme::kRecoveryVerified)).pixmap(22, 22));
    hardenedTop->addWidget(shield);
    QWidget *hardenedSwitch = switchField(u"force_hardened"_s, u"מסלול מאומת תמיד פעיל"_s, &V::forceHardened);
    // The switch row builds its own title label, so the bold style is applied afterwards to the
    // first label found inside. If the row has no label, it simply keeps its look.
    if (auto *title = hardenedSwitch->findChild<QLabel *>())
        AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    hardenedTop->addWidget(hardenedSwitch, 1);
    hardened->addLayout(hardenedTop);
    auto *hardenedText =
        new QLabel(u"העובד יחויב לעבור OTP + צילום selfie בכל סימון נוכחות, ללא קשר ל-GPS. שימושי לעובדים"
                   " חיצוניים, מחליפים, או מקרים חריגים שדורשים אימות מוגבר."_s,
                   m_hardenedBox);
    hardenedText->setWordWrap(true);
    AppTheme::setStyle(hardenedText, u"color: @secondaryText; font-size: @fs(12);"_s);
    hardened->addWidget(hardenedText);
    body->addWidget(m_hardenedBox);

    body->addWidget(separator());
    body->addWidget(boldCaption(u"הרשאות"_s));
    body->addWidget(switchField(u"can_manage_attendance"_s, u"ניהול נוכחות"_s, &V::canManageAttendance));
    body->addWidget(switchField(u"can_message_parents"_s, u"שליחת הודעות להורים"_s, &V::canMessageParents));
    body->addWidget(switchField(u"can_verify_documents"_s, u"בודק/ת מסמכים (אימות תעודות)"_s, &V::canVerifyDocuments));
    body->addWidget(switchField(u"ai_assistant_enabled"_s, u"✨ גישה לתמריל (סדר יום, מסר להורים, רגע של יצירה ועוד)"_s,
                                &V::aiAssistantEnabled));
    // The separator, the switch and its caption share one box so that renderSections can show or
    // hide them together. Managers see it, by role or by the manager flag; for others the flag's
    // value is left as it is and merely not shown.
    m_prominentBox = new QWidget;
    m_prominentBox->setObjectName(u"EmployeeFormProminentClock"_s);
    auto *prominent = new QVBoxLayout(m_prominentBox);
    prominent->setContentsMargins(0, 0, 0, 0);
    prominent->addWidget(separator());
    prominent->addWidget(switchField(u"app_prominent_staff_clock"_s,
                                     u"מסומן/ת כעובד/ת לנוכחות — כפתור שעון בולט במסך הניהול"_s,
                                     &V::appProminentStaffClock));
    prominent->addWidget(caption(u"כבוי: שעון והדפסת כרטיס רק במגירה. מופעל: כמו לשאר הצוות — כפתור בראש המסך."_s));
    body->addWidget(m_prominentBox);
}

// Both the radio and the tile end here. The mode is stored before render, as the tiles, the custom
// box and the map preview are all drawn from it. Choosing another mode does not erase the custom
// radius, so going back to custom finds the earlier figure.
void EmployeeFormScreen::setGpsMode(const QString &mode)
{
    m_v.gpsMode = mode;
    touched();
    // A first switch to custom would leave the fields blank, so 100 metres are filled in, with the
    // matching kilometres. A text of blanks counts as empty. A radius that is already there, say
    // 750, is kept.
    if (mode == u"custom" && m_v.gpsCustomRadius.trimmed().isEmpty()) {
        m_v.gpsCustomRadius = u"100"_s;
        m_v.gpsCustomRadiusKm = ef::kmFromMeters(m_v.gpsCustomRadius);
    }
    render();
}

// Used by the chips and the slider, which deliver whole metres as text. The metres and kilometres
// are written together before render, so the redraw never shows a pair that disagrees.
void EmployeeFormScreen::setGpsMeters(const QString &meters)
{
    // The comparison is by text. An equal value ends here without marking the form as changed,
    // which matters because a changed form no longer takes over the refreshed record; pressing the
    // 500 chip while 500 is set is therefore not an edit.
    if (m_v.gpsCustomRadius == meters)
        return;
    m_v.gpsCustomRadius = meters;
    m_v.gpsCustomRadiusKm = ef::kmFromMeters(meters);
    touched();
    render();
}

// Null while no map is shown, so callers have to check. It is defined here and not in the header
// because the header only declares the preview class, and QPointer needs the full class to hand
// out a typed pointer.
EmployeeGpsMapPreview *EmployeeFormScreen::mapPreview() const
{
    return m_preview.data();
}

// Brings the map in line with the state: it is created when first needed, updated while it stays
// visible and removed once it is not. Called from renderSections and when the card opens or
// closes, so it must stay cheap and harmless to repeat.
void EmployeeFormScreen::renderGpsPreview()
{
    // The column is created late in buildGpsSection, after the card's signal has been connected,
    // so a call in between has nothing to draw into.
    if (!m_previewColumn)
        return;
    std::optional<GeoPoint> centre;
    // A centre needs both coordinates; with just a latitude or just a longitude it stays empty,
    // the hint is shown and no map is made. The settings may not be loaded yet, which counts the
    // same.
    if (m_owner && m_owner->settings() && m_owner->settings()->gpsCenterLat && m_owner->settings()->gpsCenterLng)
        centre = GeoPoint{*m_owner->settings()->gpsCenterLat, *m_owner->settings()->gpsCenterLng};
    m_noCentre->setVisible(!centre);
    // The map needs three things at once: a centre, the custom mode and an expanded card. If one
    // is missing, the branch below takes the map down.
    const bool shown = centre && m_v.gpsMode == u"custom" && m_gpsSection->isExpanded();
    const double radius = ef::radiusShown(m_v.gpsCustomRadius);
    if (!shown) {
        if (m_preview) {
            // deleteLater acts once control is back in the event loop, so the map is hidden first
            // to vanish at once. The pointer is cleared by hand for the same reason: QPointer
            // would go on naming the dying widget, and a card reopened before then would update
            // that one instead of creating a new map.
            m_preview->hide();
            m_preview->deleteLater();
            m_preview = nullptr;
        }
        return;
    }
    if (m_preview) {
        // An existing map gets new values and is not replaced, so dragging the slider does not
        // build a widget for each step.
        m_preview->setValues(radius, centre->lat, centre->lng);
        return;
    }
    m_preview = new EmployeeGpsMapPreview(radius, centre->lat, centre->lng);
    // The layout gives the map its parent and, as the host is already on screen, Qt shows the new
    // child without an explicit show().
    m_previewColumn->addWidget(m_preview);
}

// ---- Emergency contact ----

void EmployeeFormScreen::buildEmergencySection(QVBoxLayout *body)
{
    using V = ef::Values;
    body->addWidget(box(u"שם"_s, text(u"emergency_contact_name"_s, u"שם"_s, &V::emergencyContactName)));
    // The input hint guides an on-screen keyboard; it does not by itself check what is typed on a
    // physical one.
    body->addWidget(
        box(u"טלפון"_s,
            text(u"emergency_contact_phone"_s, u"טלפון"_s, &V::emergencyContactPhone, Qt::ImhDialableCharactersOnly)));
    body->addWidget(box(u"קרבה"_s,
                        choice(u"emergency_contact_relationship"_s, u"קרבה"_s, ef::relationshipOptions(),
                               &V::emergencyContactRelationship)));
}

// ---- Bank ----

void EmployeeFormScreen::buildBankSection(QVBoxLayout *body)
{
    using V = ef::Values;
    body->addWidget(box(u"בנק"_s, choice(u"bank_code"_s, u"בנק"_s, ef::bankOptions(), &V::bankCode)));
    // Branch and account are bound as text, so leading zeros survive in the form's state: 012
    // stays 012.
    body->addWidget(
        pair(box(u"מספר סניף"_s, text(u"bank_branch"_s, u"מספר סניף"_s, &V::bankBranch, Qt::ImhDigitsOnly)),
             box(u"מספר חשבון"_s, text(u"bank_account"_s, u"מספר חשבון"_s, &V::bankAccount, Qt::ImhDigitsOnly))));
    body->addWidget(box(u"שם בעל החשבון"_s, text(u"bank_owner_name"_s, u"שם בעל החשבון"_s, &V::bankOwnerName)));
}

// ---- Pay and pension ----

void EmployeeFormScreen::buildSalarySection(QVBoxLayout *body)
{
    using V = ef::Values;
    const auto number = Qt::ImhFormattedNumbersOnly;
    body->addWidget(box(u"סוג שכר"_s, choice(u"salary_type"_s, u"סוג שכר"_s, ef::salaryTypeOptions(), &V::salaryType)));
    body->addWidget(
        box(u"סכום שכר"_s, withSuffix(text(u"salary_amount"_s, u"סכום שכר"_s, &V::salaryAmount, number), u"₪"_s)));
    // Kept as a member because renderSections shows it for the monthly salary type alone. Hiding
    // the pair does not clear its two values.
    m_globalHoursBox =
        pair(box(u"שעות שבועיות גלובלי"_s,
                 text(u"global_weekly_hours"_s, u"שעות שבועיות גלובלי"_s, &V::globalWeeklyHours, number)),
             box(u"שעות חודשיות גלובלי"_s,
                 text(u"global_monthly_hours"_s, u"שעות חודשיות גלובלי"_s, &V::globalMonthlyHours, number)));
    body->addWidget(m_globalHoursBox);
    body->addWidget(switchField(u"travel_allowance_eligible"_s, u"זכאי/ת להחזר נסיעות (חופשי חודשי)"_s,
                                &V::travelAllowanceEligible));
    // Purely informative, and visible while the switch above is on. The distance request further
    // down does not change that switch.
    m_travelNote = caption(u"לפי חוק — רק אם גר לפחות 3 תחנות אוטובוס מהמעון"_s);
    m_travelNote->setObjectName(u"EmployeeFormTravelNote"_s);
    body->addWidget(m_travelNote);
    body->addWidget(
        box(u"תחילת הפרשה לפנסיה"_s,
            choice(u"pension_start_type"_s, u"תחילת הפרשה לפנסיה"_s, ef::pensionStartOptions(), &V::pensionStartType)));
    // The bound member is a choice and not a percentage, because one of its options is the word
    // custom. That option makes renderSections show the separate field below, which has its own
    // member for the number.
    body->addWidget(box(
        u"אחוז הפרשת מעסיק"_s,
        choice(u"pension_employer_rate"_s, u"אחוז הפרשת מעסיק"_s, ef::pensionRateOptions(), &V::pensionRateChoice)));
    m_customRateBox =
        box(u"אחוז מותאם"_s,
            withSuffix(text(u"pension_custom_rate"_s, u"אחוז מותאם"_s, &V::pensionCustomRate, number), u"%"_s));
    body->addWidget(m_customRateBox);
    body->addWidget(tintedBox(u"EmployeeFormPayNotice"_s,
                              u"שימו לב: נתוני השכר והפנסיה ישמשו לחישוב דוחות לרואה החשבון ולמחולל סידור העבודה."_s,
                              u"@pendingTint"_s, u"@warningInk"_s));
    body->addWidget(separator());
    body->addWidget(boldCaption(u"פרטי קופת פנסיה / פוליסה / בנק להפקדות (אופציונלי)"_s));
    body->addWidget(box(u"סוג קרן / מסלול"_s, text(u"pension_fund_type"_s, u"סוג קרן / מסלול"_s, &V::pensionFundType)));
    body->addWidget(box(u"מספר פוליסה / חשבון בקרן"_s,
                        text(u"pension_policy_number"_s, u"מספר פוליסה / חשבון בקרן"_s, &V::pensionPolicyNumber)));
    body->addWidget(
        pair(box(u"בנק להפקדות (שם)"_s, text(u"pension_bank_name"_s, u"בנק להפקדות (שם)"_s, &V::pensionBankName)),
             box(u"סניף"_s, text(u"pension_bank_branch"_s, u"סניף"_s, &V::pensionBankBranch, Qt::ImhDigitsOnly))));
    body->addWidget(
        box(u"מספר חשבון בנק להפקדות"_s,
            text(u"pension_bank_account"_s, u"מספר חשבון בנק להפקדות"_s, &V::pensionBankAccount, Qt::ImhDigitsOnly)));
}

// ---- Travel and fixed additions ----

void EmployeeFormScreen::buildTravelSection(QVBoxLayout *body)
{
    using V = ef::Values;
    const auto number = Qt::ImhFormattedNumbersOnly;
    body->addWidget(boldCaption(u"אופן חישוב החזר נסיעות"_s));
    body->addWidget(box(u"שיטת חישוב"_s,
                        choice(u"travel_calc_mode"_s, u"שיטת חישוב"_s, ef::travelModeOptions(), &V::travelCalcMode)));

    // This box and the two after it belong to one calculation mode each: auto_daily, monthly_pass
    // and fixed_monthly. renderSections shows the one that matches, or none for another mode. The
    // fields exist from the start, so switching modes back and forth keeps what was entered.
    m_autoDailyBox = new QWidget;
    auto *daily = new QVBoxLayout(m_autoDailyBox);
    daily->setContentsMargins(0, 0, 0, 0);
    daily->setSpacing(AppTheme::Space::s);
    daily->addWidget(pair(box(u"מרחק (מטרים)"_s,
                              withSuffix(text(u"travel_distance_meters"_s, u"מרחק (מטרים)"_s, &V::travelDistanceMeters,
                                              Qt::ImhDigitsOnly),
                                         u"מ׳"_s)),
                          box(u"עלות יומית הלוך-חזור"_s,
                              withSuffix(text(u"travel_daily_round_trip_cost"_s, u"עלות יומית הלוך-חזור"_s,
                                              &V::travelDailyRoundTripCost, number),
                                         u"₪"_s))));
    m_distanceButton = new QPushButton(u"חשב מרחק לפי כתובת"_s);
    m_distanceButton->setObjectName(u"EmployeeFormDistanceButton"_s);
    m_distanceButton->setIcon(appIcon(u"location"_s, QColor::fromRgb(AppTheme::kMain)));
    m_distanceButton->setCursor(Qt::PointingHandCursor);
    m_distanceButton->setMinimumHeight(AppTheme::scaledPx(40));
    AppTheme::setStyle(m_distanceButton,
                       u"QPushButton { background: white; border: 1px solid @main; border-radius: 8px;"
                       " color: @main; font-weight: bold; font-size: @fs(14); padding: 0 12px; }"
                       " QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    // The button carries a layout of its own so that the progress ring can lie on top of it at the
    // leading edge. The ring takes the place of the icon, which renderSections removes while a
    // request runs.
    auto *buttonRow = new QHBoxLayout(m_distanceButton);
    buttonRow->setContentsMargins(AppTheme::Space::s, 0, AppTheme::Space::s, 0);
    m_distanceRing = new ProgressRing(18, 2, m_distanceButton);
    m_distanceRing->setColor(QColor::fromRgb(AppTheme::kMain));
    m_distanceRing->hide();
    buttonRow->addWidget(m_distanceRing, 0, Qt::AlignLeading | Qt::AlignVCenter);
    buttonRow->addStretch();
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on without
    // being awaited. The coroutine is the member function and not the lambda, so nothing captured
    // by the lambda is needed after the first suspension.
    connect(m_distanceButton, &QPushButton::clicked, this, [this] { computeDistance(); });
    daily->addWidget(m_distanceButton);
    // Starts without text; renderSections fills and shows it once m_eligibleReason has a value.
    m_reasonBox = tintedBox(u"EmployeeFormEligibleReason"_s, {}, u"@offlineTint"_s, u"@statusBlue"_s);
    daily->addWidget(m_reasonBox);
    daily->addWidget(caption(u"לפי החוק (צו הרחבה 2016): מינימום 500 מ׳ מהמעון, תקרה ₪22.60 ליום."_s));
    body->addWidget(m_autoDailyBox);

    m_monthlyPassBox = new QWidget;
    auto *pass = new QVBoxLayout(m_monthlyPassBox);
    pass->setContentsMargins(0, 0, 0, 0);
    pass->setSpacing(AppTheme::Space::s);
    pass->addWidget(
        box(u"סוג חופשי-חודשי"_s,
            choice(u"travel_pass_type"_s, u"סוג חופשי-חודשי"_s, ef::passTypeOptions(), &V::travelPassType)));
    pass->addWidget(
        box(u"עלות מנוי חודשי"_s,
            withSuffix(text(u"travel_monthly_pass_cost"_s, u"עלות מנוי חודשי"_s, &V::travelMonthlyPassCost, number),
                       u"₪"_s)));
    body->addWidget(m_monthlyPassBox);

    m_fixedMonthlyBox = box(u"סכום חודשי קבוע לנסיעות"_s,
                            withSuffix(text(u"travel_monthly_fixed_amount"_s, u"סכום חודשי קבוע לנסיעות"_s,
                                            &V::travelMonthlyFixedAmount, number),
                                       u"₪"_s));
    body->addWidget(m_fixedMonthlyBox);

    body->addWidget(separator());
    body->addWidget(boldCaption(u"תוספת חודשית קבועה (בונוס)"_s));
    body->addWidget(pair(
        box(u"סכום"_s,
            withSuffix(text(u"fixed_monthly_bonus_amount"_s, u"סכום"_s, &V::fixedMonthlyBonusAmount, number), u"₪"_s)),
        box(u"סוג"_s,
            choice(u"fixed_monthly_bonus_type"_s, u"סוג"_s, ef::bonusTypeOptions(), &V::fixedMonthlyBonusType))));
    body->addWidget(box(u"תווית (לרואה החשבון)"_s,
                        text(u"fixed_monthly_bonus_label"_s, u"תווית (לרואה החשבון)"_s, &V::fixedMonthlyBonusLabel)));
    body->addWidget(separator());
    body->addWidget(box(u"מדיניות הפסקה (גובר על ההגדרה הכללית)"_s,
                        choice(u"break_policy_override"_s, u"מדיניות הפסקה (גובר על ההגדרה הכללית)"_s,
                               ef::breakPolicyOptions(), &V::breakPolicyOverride)));
}

// Sends the address as it stands in the form, saved or not, and puts the answer into the travel
// fields. The course is fixed: mark as busy, render, wait, check that the form still exists, store
// the result, clear the mark, render again.
QCoro::Task<> EmployeeFormScreen::computeDistance()
{
    // The form may be closed while the request runs, and the coroutine then resumes with a
    // dangling this. Both guarded pointers live in the coroutine's own frame, so they can still be
    // read at that point; members may be used again only after self was checked.
    const QPointer<EmployeeFormScreen> self(this);
    const QPointer<OwnerProvider> owner(m_owner);
    // Checked before anything is changed, so a second call during a request neither sends another
    // nor wipes the running one's state.
    if (m_computingDistance)
        co_return;
    m_computingDistance = true;
    // The old reason is dropped at the start, so the box disappears while the new answer is
    // awaited and cannot be mistaken for it.
    m_eligibleReason.reset();
    render();
    OwnerProvider::Reply reply;
    if (owner) {
        // A new staff member has no id yet, so the request goes out without one.
        const std::optional<qint64> id = isEdit() ? std::optional<qint64>(m_employee->id) : std::nullopt;
        reply = co_await owner->computeTravelDistance(m_v.address.trimmed(), m_v.houseNumber.trimmed(),
                                                      m_v.street.trimmed(), m_v.city.trimmed(), id);
    }
    if (!self)
        co_return;
    // Success has to be the JSON value true. A missing key, a number 1 or the text "true" all
    // count as failure, as does an empty reply, including the one left when there was no owner to
    // ask.
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        const QJsonValue distance = reply->value(u"distance_meters"_s);
        // The distance replaces whatever stood in the field, but a missing or null value leaves it
        // alone. Going through a variant accepts a number as well as text, so 850 arrives as
        // "850".
        if (!distance.isUndefined() && !distance.isNull())
            m_v.travelDistanceMeters = distance.toVariant().toString();
        const QJsonValue daily = reply->value(u"recommended_daily"_s);
        // The recommended amount fills an empty field only, because a cost the user entered has
        // precedence: with 15 in the field a recommendation of 12 is ignored, while a blank field
        // becomes 12.
        if (m_v.travelDailyRoundTripCost.trimmed().isEmpty() && !daily.isUndefined() && !daily.isNull())
            m_v.travelDailyRoundTripCost = daily.toVariant().toString();
        const QJsonValue reason = reply->value(u"eligible_reason"_s);
        m_eligibleReason = reason.isUndefined() || reason.isNull() ? QString() : reason.toVariant().toString();
    } else {
        // The owner's own message is preferred; a fixed text saying the address could not be found
        // covers a missing owner, no message and an empty one.
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        m_eligibleReason = error && !error->isEmpty() ? *error : u"לא ניתן לאתר את הכתובת"_s;
    }
    // Reached after success and failure alike. It has to come before render, which enables the
    // button and hides the ring according to this flag.
    m_computingDistance = false;
    render();
}

// ---- Holiday profile ----

void EmployeeFormScreen::buildHolidaySection(ExpandableSection *section)
{
    m_holidaySection = section;
    // Nothing shows until the profile has been read.
    section->hide();
    QVBoxLayout *body = section->body();
    // The combos are not bound to m_v: their values live in m_holiday and are sent one at a time
    // on change, apart from the form's save. The helper returns the whole captioned field so that
    // the denomination can be hidden together with its caption.
    const auto add = [this, body](const QString &key, const QString &label, std::span<const LabelRow> rows) {
        QComboBox *combo = dropDown(u"EmployeeForm_holiday_"_s + key, label, rows);
        // activated reports a choice by the user and not an index set in code, so showing the
        // loaded profile sends no request. It also fires when the current entry is picked again,
        // which sends the same value once more.
        connect(combo, &QComboBox::activated, this,
                [this, combo, key](int index) { changeHolidayProfile(key, combo->itemData(index).toString()); });
        m_holidayCombos.insert(key, combo);
        QWidget *field = box(label, combo);
        body->addWidget(field);
        return field;
    };
    add(u"religion"_s, u"דת / מגזר"_s, ef::religionOptions());
    m_denominationBox = add(u"christian_denomination"_s, u"עדה נוצרית"_s, ef::denominationOptions());
    add(u"holiday_choice"_s, u"בחירת חגים לשכר"_s, ef::holidayChoiceOptions());
    QLabel *note = caption(u"ימי עבודה בשבוע ויום מנוחה שבועי מוגדרים בסקציה «פרטי עבודה והיקף משרה» למעלה — מקור"
                           " אמת אחד, בלי כפילות."_s);
    AppTheme::setStyle(note, u"color: @secondaryText; font-style: italic; font-size: @fs(12);"_s);
    body->addWidget(note);
}

// Fills m_holiday and then reveals the card. The card must have been built before, since its
// section is used without a check.
QCoro::Task<> EmployeeFormScreen::loadHolidayProfile()
{
    const QPointer<EmployeeFormScreen> self(this);
    OwnerProvider::Reply reply;
    if (m_owner && m_employee)
        reply = co_await m_owner->getEmployeeHolidayProfile(m_employee->id);
    if (!self)
        co_return;
    // A failed request, a missing owner and a form without a record all end up as an empty object,
    // so the card appears with the defaults. They are placed in the state only; nothing is written
    // back from here.
    const QJsonObject profile = reply.value_or(QJsonObject());
    for (const QString &key : kHolidayKeys) {
        const QJsonValue value = profile.value(key);
        // Values that are not text are treated like missing ones, and so is an empty text. A
        // religion of null, for example, becomes jewish.
        const QString text = value.isString() ? value.toString() : QString();
        m_holiday.insert(key, text.isEmpty() ? holidayDefault(key) : text);
    }
    // Set before render because renderSections leaves the holiday combos alone until this flag is
    // on.
    m_holidayLoaded = true;
    m_holidaySection->show();
    render();
}

// Saves a single choice straight away, independent of the form's save button. Key and value are
// taken by value: the coroutine copies them into its frame, whereas references to the caller's
// temporaries would dangle after the wait.
QCoro::Task<> EmployeeFormScreen::changeHolidayProfile(QString key, QString value)
{
    const QPointer<EmployeeFormScreen> self(this);
    // The new value is stored and drawn before the request, so choosing christian brings up the
    // denomination at once and does not wait for the server.
    m_holiday.insert(key, value);
    render();
    if (!m_owner || !m_employee)
        co_return;
    QJsonObject change;
    // The change holds just the key that was picked, so the other two settings are not part of the
    // request.
    change.insert(key, value);
    const OwnerProvider::TextResult failure = co_await m_owner->updateEmployeeHolidayProfile(m_employee->id, change);
    // A result with a value is the error text, and an empty one means success. The form is checked
    // first, so no message appears for a form that has been closed meanwhile.
    if (self && failure)
        UiBridge::snack(*failure);
}

// ---- Face enrolment ----

QString EmployeeFormScreen::faceFlowName() const
{
    // Uses the names now in the fields, including unsaved edits. Trimming removes the joining
    // space when one part is missing, and if both are empty nothing but that space was there, so
    // the general word for an employee is returned. The explicit QString matters where + yields a
    // string builder, which has no trimmed().
    const QString name = QString(m_v.firstName + u' ' + m_v.lastName).trimmed();
    return name.isEmpty() ? u"עובד/ת"_s : name;
}

// Both buttons lead to openFaceFlow and differ in the flag alone: false for the first enrolment,
// true for a replacement.
void EmployeeFormScreen::buildBiometricSection(QVBoxLayout *body)
{
    body->addWidget(caption(u"רישום פנים מאפשר לעובד/ת להחתים נוכחות בקיוסק ללא קוד. הרישום הראשוני דורש PIN של"
                            " מנהל. שינוי לאחר מכן דורש OTP חד-פעמי שיישלח אליך ב-Push או מייל (לפי הצורך)."_s));
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    m_faceEnrol = new QPushButton(u"רישום ראשוני"_s);
    m_faceEnrol->setObjectName(u"EmployeeFormFaceEnrol"_s);
    m_faceEnrol->setIcon(appIcon(u"camera"_s, Qt::white));
    AppTheme::setStyle(m_faceEnrol,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       " padding: 10px; font-weight: bold; font-size: @fs(14); }"
                       " QPushButton:disabled { background: @border; }"_s);
    m_faceChange = new QPushButton(u"החלפה"_s);
    m_faceChange->setObjectName(u"EmployeeFormFaceChange"_s);
    m_faceChange->setIcon(appIcon(u"refresh"_s, QColor::fromRgb(AppTheme::kMain)));
    AppTheme::setStyle(m_faceChange,
                       u"QPushButton { background: white; color: @main; border: 1px solid @main;"
                       " border-radius: 8px; padding: 10px; font-weight: bold; font-size: @fs(14); }"
                       " QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    for (QPushButton *button : {m_faceEnrol, m_faceChange}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button, 1);
    }
    connect(m_faceEnrol, &QPushButton::clicked, this, [this] { openFaceFlow(false); });
    connect(m_faceChange, &QPushButton::clicked, this, [this] { openFaceFlow(true); });
    body->addLayout(row);
}

QCoro::Task<> EmployeeFormScreen::openFaceFlow(bool change)
{
    Navigator *navigator = Navigator::of(this);
    // The pages need the id of a stored record, so a new staff member gets none. Nothing is opened
    // while a save is running either.
    if (!navigator || !m_employee || m_saving)
        co_return;
    QWidget *page = nullptr;
    if (change)
        page = new BiometricChangeOtpFlow(m_employee->id, faceFlowName());
    else
        page = new BiometricEnrollmentFlow(m_employee->id, faceFlowName());
    const RouteSettings route(change ? u"BiometricChangeOtpFlow"_s : u"BiometricEnrollmentFlow"_s);
    // Waits until the navigator reports the page as finished. No member is used after this point,
    // which is why the form needs no guarded pointer here; code added below would need one.
    co_await navigator->push(page, route);
}

// ---- Certificates ----

void EmployeeFormScreen::buildCertificationsSection(QVBoxLayout *body)
{
    using V = ef::Values;
    body->addWidget(box(u"קורס עזרה ראשונה"_s,
                        choice(u"first_aid_type"_s, u"קורס עזרה ראשונה"_s, ef::firstAidOptions(), &V::firstAidType)));
    // The date and its caption share a box, as both make sense only once a course type was chosen;
    // an empty type hides them.
    m_firstAidDateBox = new QWidget;
    auto *firstAid = new QVBoxLayout(m_firstAidDateBox);
    firstAid->setContentsMargins(0, 0, 0, 0);
    firstAid->addWidget(
        box(u"תאריך קורס ע״ר"_s, dateField(u"first_aid_date"_s, u"תאריך קורס ע״ר"_s, &V::firstAidDate)));
    firstAid->addWidget(caption(u"לפי חוק הפיקוח: קורס מלא 22 שעות או ריענון 8 שעות — ריענון כל שנתיים"_s));
    body->addWidget(m_firstAidDateBox);

    auto *safeRow = new QWidget;
    auto *safe = new QHBoxLayout(safeRow);
    safe->setContentsMargins(0, AppTheme::Space::xxs, 0, AppTheme::Space::xxs);
    m_safeConduct = new QCheckBox(safeRow);
    m_safeConduct->setObjectName(u"EmployeeForm_safe_conduct"_s);
    m_safeConduct->setAccessibleName(u"קורס התנהלות בטוחה (14 שעות)"_s);
    // Unlike the switches this check box is wired by hand, because its title and caption are
    // separate labels beside it. The slot redraws so that the date field below appears or
    // disappears with the tick.
    connect(m_safeConduct, &QCheckBox::toggled, this, [this](bool on) {
        m_v.safeConduct = on;
        touched();
        render();
    });
    safe->addWidget(m_safeConduct, 0, Qt::AlignTop);
    auto *safeTexts = new QVBoxLayout;
    safeTexts->setSpacing(0);
    auto *safeTitle = new QLabel(u"קורס התנהלות בטוחה (14 שעות)"_s, safeRow);
    AppTheme::setStyle(safeTitle, u"color: @text; font-size: @fs(14);"_s);
    safeTexts->addWidget(safeTitle);
    safeTexts->addWidget(caption(u"חד־פעמי לפי חוק — סמן אם בוצע"_s));
    safe->addLayout(safeTexts, 1);
    // toggle() emits toggled like a click on the box, so a tap on the title runs the same slot and
    // needs no code of its own.
    new TapFilter(safeTitle, [this] { m_safeConduct->toggle(); });
    body->addWidget(safeRow);
    m_safeConductDateBox =
        box(u"תאריך ביצוע קורס התנהלות בטוחה"_s,
            dateField(u"safe_conduct_date"_s, u"תאריך ביצוע קורס התנהלות בטוחה"_s, &V::safeConductDate));
    body->addWidget(m_safeConductDateBox);

    body->addWidget(separator());
    body->addWidget(boldCaption(u"הכשרה מקצועית"_s));
    auto *rows = new QWidget;
    // Left empty here. The rows depend on the role, so rebuildQualificationRows fills the column
    // during render and uses its parent widget as the parent of the rows.
    m_qualificationColumn = new QVBoxLayout(rows);
    m_qualificationColumn->setContentsMargins(0, 0, 0, 0);
    m_qualificationColumn->setSpacing(0);
    body->addWidget(rows);
    // Two separate members hold the commitment dates of managers and of other staff. One of the
    // two fields is visible at a time, by role, and a change of role hides a date without clearing
    // it.
    m_managerCommitmentBox = box(u"תאריך התחייבות להשלמת הכשרה (מנהל/ת)"_s,
                                 dateField(u"qualification_commitment_date"_s,
                                           u"תאריך התחייבות להשלמת הכשרה (מנהל/ת)"_s, &V::qualificationCommitmentDate));
    m_caregiverCommitmentBox =
        box(u"תאריך התחייבות להשלמת הכשרה (מטפל/מחנך)"_s,
            dateField(u"caregiver_commitment_date"_s, u"תאריך התחייבות להשלמת הכשרה (מטפל/מחנך)"_s,
                      &V::caregiverCommitmentDate));
    body->addWidget(m_managerCommitmentBox);
    body->addWidget(m_caregiverCommitmentBox);
}

// There are two sets of rows, one for managers and one for everyone else, and they are rebuilt
// only when the role crosses that line. Changing between two roles that are not manager keeps the
// rows.
void EmployeeFormScreen::rebuildQualificationRows()
{
    const QString catalogue = m_v.role == u"manager" ? u"manager"_s : u"other"_s;
    // A tick in a row calls render, which comes back here, so without this return the row would be
    // torn down in the middle of handling its own click. The test for an empty list lets the first
    // call through.
    if (catalogue == m_qualificationRole && !m_qualificationRows.isEmpty())
        return;
    m_qualificationRole = catalogue;
    for (const auto &[check, key] : std::as_const(m_qualificationRows)) {
        // The old rows live on until the event loop deletes them. Hidden widgets take no room in a
        // layout, so old and new rows are not shown together in the meantime.
        check->hide();
        check->deleteLater();
    }
    // Only the widgets are forgotten. The keys in m_v.qualificationTypes are not pruned here, so a
    // role changed by mistake and changed back finds its ticks again.
    m_qualificationRows.clear();
    for (const LabelRow &row : ef::qualificationOptions(m_v.role)) {
        const QString key = row.key.toString();
        auto *check = new QCheckBox(row.label.toString(), m_qualificationColumn->parentWidget());
        check->setObjectName(u"EmployeeForm_qualification_"_s + key);
        AppTheme::setStyle(check, u"QCheckBox { color: @text; font-size: @fs(14); padding: 4px 0; }"_s);
        // The key is captured by value, since the catalogue row is gone when the slot runs. As
        // with the allergies, removing before adding rules out duplicates.
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
            m_v.qualificationTypes.removeAll(key);
            if (on)
                m_v.qualificationTypes.append(key);
            touched();
            render();
        });
        m_qualificationColumn->addWidget(check);
        m_qualificationRows.append({check, key});
    }
}

// ---- State into the controls ----

void EmployeeFormScreen::renderSections()
{
    // Pay, travel and bank.
    m_globalHoursBox->setVisible(m_v.salaryType == u"monthly");
    // The flags are ints and not bools, so the tests here ask for exactly 1.
    m_travelNote->setVisible(m_v.travelAllowanceEligible == 1);
    m_customRateBox->setVisible(m_v.pensionRateChoice == u"custom");
    m_autoDailyBox->setVisible(m_v.travelCalcMode == u"auto_daily");
    m_monthlyPassBox->setVisible(m_v.travelCalcMode == u"monthly_pass");
    m_fixedMonthlyBox->setVisible(m_v.travelCalcMode == u"fixed_monthly");
    m_distanceButton->setEnabled(!m_computingDistance);
    m_distanceButton->setIcon(m_computingDistance ? QIcon() : appIcon(u"location"_s, QColor::fromRgb(AppTheme::kMain)));
    m_distanceRing->setVisible(m_computingDistance);
    m_reasonBox->setVisible(m_eligibleReason.has_value());
    m_reasonBox->setText(m_eligibleReason.value_or(QString()));

    // Location and permissions.
    for (auto it = m_gpsTiles.cbegin(); it != m_gpsTiles.cend(); ++it) {
        const bool selected = it.key() == m_v.gpsMode;
        {
            // The blocker has a scope of its own, so the radio's signals are live again before the
            // tile is restyled.
            const QSignalBlocker blocker(it.value());
            it.value()->setChecked(selected);
        }
        restyle(m_gpsTileFrames.value(it.key()),
                selected ? u"#GpsModeTile { background: @offlineTint; border: 1px solid @channelOff;"
                           " border-radius: 10px; }"_s
                         : u"#GpsModeTile { background: @tileIdle; border: 1px solid @divider;"
                           " border-radius: 10px; }"_s);
    }
    m_customGpsBox->setVisible(m_v.gpsMode == u"custom");
    for (auto it = m_radiusChips.cbegin(); it != m_radiusChips.cend(); ++it) {
        // Compared as text with the exact metres: 500 raises the 500 chip, while a radius that
        // matches no quick figure leaves every chip flat.
        const bool raised = QString::number(it.key()) == m_v.gpsCustomRadius;
        // The style below does not select on this property; it is chosen from the same flag, so
        // the two agree.
        it.value()->setProperty("raised", raised);
        restyle(it.value(),
                u"QPushButton { background: %1; color: white; font-weight: bold; border: none;"
                " border-radius: 14px; padding: 5px 12px; font-size: @fs(13); %2 }"_s.arg(
                    raised ? u"@main"_s : u"@slate"_s, raised ? u"border-bottom: 2px solid @mainDeep;"_s : QString()));
    }
    // One number feeds both the slider and its label, so they cannot drift apart.
    const double shown = ef::radiusShown(m_v.gpsCustomRadius);
    {
        const QSignalBlocker blocker(m_radiusSlider);
        // The reverse of the slider's slot: kMinRadius gives step 0, the middle of the range step
        // 100. The knob goes to the nearest step, while the label and the state keep the exact
        // metres. A result outside the range is limited by QSlider itself.
        m_radiusSlider->setValue(int(std::lround((shown - ef::kMinRadius) / kSliderStep)));
    }
    m_radiusSliderValue->setText(QString::number(qRound64(shown)) + u" מ׳"_s);
    const bool hardened = m_v.forceHardened == 1;
    restyle(m_hardenedBox,
            hardened ? u"#EmployeeFormHardened { background: @hardenedTint; border: 1px solid"
                       " @hardenedBorder; border-radius: 10px; }"_s
                     : u"#EmployeeFormHardened { background: @hoverGrey; border: 1px solid"
                       " @divider; border-radius: 10px; }"_s);
    m_prominentBox->setVisible(m_v.isManager == 1 || m_v.role == u"manager");
    renderGpsPreview();

    // Health.
    for (auto it = m_allergyChips.cbegin(); it != m_allergyChips.cend(); ++it) {
        const bool on = m_v.allergies.contains(it.key());
        // Blocked because the chip's slot would change the list being drawn and call render again.
        const QSignalBlocker blocker(it.value());
        it.value()->setChecked(on);
        const QString label = lookupLabel(allergyCatalog(), it.key()).value_or(it.key());
        // The text is built from the catalogue label each time and not from the chip's present
        // text, so repeated redraws do not pile up ticks.
        it.value()->setText(on ? u"✓ "_s + label : label);
    }

    // Certificates.
    m_firstAidDateBox->setVisible(!m_v.firstAidType.isEmpty());
    {
        const QSignalBlocker blocker(m_safeConduct);
        m_safeConduct->setChecked(m_v.safeConduct);
    }
    m_safeConductDateBox->setVisible(m_v.safeConduct);
    // Has to run before the loop below, which ticks the rows; new rows start unticked and get
    // their state there.
    rebuildQualificationRows();
    for (const auto &[check, key] : std::as_const(m_qualificationRows)) {
        const QSignalBlocker blocker(check);
        check->setChecked(m_v.qualificationTypes.contains(key));
    }
    m_managerCommitmentBox->setVisible(m_v.role == u"manager");
    m_caregiverCommitmentBox->setVisible(m_v.role != u"manager");

    // Holiday profile.
    if (m_holidayLoaded) {
        for (auto it = m_holidayCombos.cbegin(); it != m_holidayCombos.cend(); ++it) {
            QString value = m_holiday.value(it.key());
            // Affects the display alone: m_holiday keeps its empty value and nothing is sent until
            // the user picks a denomination.
            if (it.key() == u"christian_denomination" && value.isEmpty())
                value = u"catholic"_s;
            showValue(it.value(), value);
        }
        m_denominationBox->setVisible(m_holiday.value(u"religion"_s) == u"christian");
    }
}

} // namespace nuvela
