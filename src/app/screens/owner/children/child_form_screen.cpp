/*
 * Registers a new child or edits an existing one in a form of sections. m_v holds the form's
 * state: the controls write into it as the user types or picks, and render() copies it back into
 * them. The contact cards are the exception, keeping their own input until values() collects it.
 * When editing, the form is filled from the child it was given and then again from the backend's
 * reply. save() checks the fields, may ask about allergies, sends the data, uploads a newly chosen
 * photo and closes the page with true.
 */
#include "screens/owner/children/child_form_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_widgets.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/labels/allergy_catalogue.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/confirm_dialog.h"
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

namespace cf = child_form;
using namespace child_form_ui;

namespace {

// Limits for the calendar behind the form's date fields, from birth to planned entry, as they all
// open through pickDate().
const QDate kChildFirstDay(2015, 1, 1);
const QDate kChildLastDay(2030, 1, 1);

// Makes a checkable chip. Qt flips the check before it emits clicked, so the handlers receive the
// new state; the render() that follows then sets the chip to what m_v says.
QPushButton *chipButton(const QString &label, const QString &name, QWidget *parent)
{
    auto *chip = new QPushButton(label, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(
        chip,
        u"QPushButton { background: @surface; color: @text; border: 1px solid @border;"
        " border-radius: 16px; padding: 6px 12px; font-size: @fs(13); }"
        " QPushButton:checked { background: @medicalBadge; color: @medicalBadgeText; border-color: @medicalBadgeBorder; }"_s);
    return chip;
}

// A type other than mother or guardian, the empty one included, gets the father's title.
QString parentBlockTitle(const QString &type, const QString &role)
{
    if (type == u"mother")
        return u"פרטי האם — "_s + role;
    if (type == u"guardian")
        return u"פרטי האפוטרופוס — "_s + role;
    return u"פרטי האב — "_s + role;
}

} // namespace

// The sections are built before any values are shown, because render() uses their controls without
// testing for null. A new child keeps the defaults of m_v; an existing one is filled in at once
// and refreshed later.
ChildFormScreen::ChildFormScreen(std::optional<Child> child, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_child(std::move(child)),
      m_owner(owner)
{
    const QString title = isEdit() ? u"עריכת ילד/ה"_s : u"רישום ילד/ה חדש/ה"_s;
    m_frame.build(this, u"ChildForm"_s, title, [this] { save(); });
    connect(m_frame.photo, &QAbstractButton::clicked, this, [this] { pickPhoto(); });

    // This section and the parents' section are kept as members because validate() asks whether
    // they are open.
    m_childSection = m_frame.addSection(u"פרטי הילד/ה"_s, u"child"_s, true);
    buildChildSection(m_childSection->body());
    buildRegistrationSection(m_frame.addSection(u"רישום, קופ״ח וביטוח"_s, u"clipboard_text"_s, true)->body());
    buildAllergySection(m_frame.addSection(u"אלרגיות (קטלוג)"_s, u"health"_s, false)->body());
    m_parentsSection = m_frame.addSection(u"פרטי הורים"_s, u"family"_s, false);
    buildParentsSection(m_parentsSection->body());
    buildContactsSection(m_frame.addSection(u"אנשי קשר נוספים / מורשי איסוף"_s, u"people"_s, false)->body());
    buildHealthSection(m_frame.addSection(u"מידע בריאותי"_s, u"health"_s, false)->body());
    buildNotificationsSection(m_frame.addSection(u"התראות"_s, u"notification"_s, true)->body());
    buildNotesSection(m_frame.addSection(u"הערות"_s, u"note_add"_s, true)->body());
    m_frame.addMainButton(isEdit() ? u"שמור שינויים"_s : u"הוסף ילד/ה"_s, isEdit() ? u"save"_s : u"child"_s,
                          [this] { save(); });

    // The classes come from the provider and may arrive after the form is open, so the list is
    // refilled on its changed signal, and filled once now with what is already there.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &ChildFormScreen::rebuildClassChoices);
    rebuildClassChoices();
    // render() does not touch the contact cards, so they are made here from the populated values.
    if (m_child) {
        m_v = cf::populate(*m_child, m_v);
        setContacts(m_v.contacts);
        m_frame.photo->setAddress(m_child->profilePhotoUrl.value_or(QString()));
    }
    render();

    // After the first frame: the settings when missing, and the record as the backend has it now.
    QTimer::singleShot(0, this, [this] {
        loadSettingsIfNeeded();
        if (m_child)
            refreshFromBackend();
    });
}

ChildFormScreen::~ChildFormScreen() = default;

// ---- Building ----

QLineEdit *ChildFormScreen::text(const QString &key, const QString &label, TextMember member,
                                 Qt::InputMethodHints digits)
{
    const QString name = u"ChildForm_"_s + key;
    // A field without input hints is a plain line; with hints it becomes a digits field, and the
    // same hints pick its input format.
    QLineEdit *field = digits == Qt::ImhNone ? lineField(name, label) : digitsField(name, label, digits);
    owner_form::setFormat(field, owner_form::formatForHints(digits));
    // The pointer to member ties the field to one string of m_v. This handler carries typing into
    // the state, and the pair stored in m_bound lets render() carry the state back. A field with
    // only one of the two would either lose its input or never show its stored value.
    connect(field, &QLineEdit::textChanged, this, [this, member](const QString &typed) { m_v.*member = typed; });
    m_bound.texts.append({field, member});
    return field;
}

// The counterpart of text() for several lines. QPlainTextEdit sends no text with its signal, so
// the handler reads the field itself.
QPlainTextEdit *ChildFormScreen::longText(const QString &key, const QString &label, TextMember member, int lines)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(u"ChildForm_"_s + key);
    field->setAccessibleName(label);
    // Tab goes on to the next field and does not put a tab character into the notes.
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + AppTheme::scaledPx(18));
    connect(field, &QPlainTextEdit::textChanged, this, [this, field, member] { m_v.*member = field->toPlainText(); });
    m_bound.texts.append({field, member});
    return field;
}

// A text field with a calendar attached. A picked day goes into the same member of m_v that typing
// would change.
QLineEdit *ChildFormScreen::dateField(const QString &key, const QString &label, TextMember member)
{
    QLineEdit *field = text(key, label, member);
    owner_form::makeDateField(field, [this, field, member] { pickDate(field, member); });
    return field;
}

// Ties a drop-down to one string of m_v through the item data, not the label. It listens to
// activated, which only a user's choice emits, and then redraws, because other parts depend on the
// value: parent1_type, for example, changes the title of the parent's block.
QComboBox *ChildFormScreen::choice(const QString &key, const QString &label, std::span<const LabelRow> rows,
                                   TextMember member)
{
    QComboBox *box = dropDown(u"ChildForm_"_s + key, label, rows);
    connect(box, &QComboBox::activated, this, [this, box, member](int index) {
        m_v.*member = box->itemData(index).toString();
        render();
    });
    m_bound.choices.append({box, member});
    return box;
}

// Ties a check box to a flag in m_v and lists it in m_checks for render(). It does not redraw, so
// it suits flags that change nothing else on the form; buildHealthSection() makes its boxes by
// hand for that reason.
QCheckBox *ChildFormScreen::checkRow(const QString &key, const QString &label, FlagMember member)
{
    auto *check = new QCheckBox(label);
    check->setObjectName(u"ChildForm_"_s + key);
    connect(check, &QCheckBox::toggled, this, [this, member](bool on) { m_v.*member = on; });
    m_checks.append({check, member});
    return check;
}

void ChildFormScreen::buildChildSection(QVBoxLayout *body)
{
    using V = cf::Values;
    QComboBox *status = choice(u"status"_s, u"סטטוס"_s, cf::statusOptions(), &V::status);
    QWidget *payment = new QWidget;
    auto *paymentRow = new QHBoxLayout(payment);
    paymentRow->setContentsMargins(0, 0, 0, 0);
    auto *shekel = new QLabel(u"₪"_s, payment);
    AppTheme::setStyle(shekel, u"color: @secondaryText; font-size: @fs(15);"_s);
    paymentRow->addWidget(shekel);
    QLineEdit *amount = text(u"monthly_payment"_s, u"תשלום חודשי"_s, &V::monthlyPayment, Qt::ImhFormattedNumbersOnly);
    // Replaces the format that text() chose from the input hints with the one for amounts.
    owner_form::setFormat(amount, field_checks::Format::amount);
    amount->setParent(payment);
    paymentRow->addWidget(amount, 1);
    body->addWidget(pair(box(u"סטטוס"_s, status), box(u"תשלום חודשי"_s, payment)));
    // The keys given to these boxes are the ones validate() names for the required fields, so they
    // must stay the same in both places.
    body->addWidget(pair(box(u"שם פרטי *"_s, text(u"first_name"_s, u"שם פרטי"_s, &V::firstName), u"first_name"_s),
                         box(u"שם משפחה *"_s, text(u"last_name"_s, u"שם משפחה"_s, &V::lastName), u"last_name"_s)));
    body->addWidget(box(u"תעודת זהות"_s, text(u"personal_id"_s, u"תעודת זהות"_s, &V::personalId, Qt::ImhDigitsOnly)));
    body->addWidget(box(u"תאריך לידה"_s, dateField(u"date_of_birth"_s, u"תאריך לידה"_s, &V::dateOfBirth)));
    body->addWidget(box(u"מין"_s, choice(u"gender"_s, u"מין"_s, cf::genderOptions(), &V::gender)));
    m_class = owner_form::classPicker(u"ChildForm_class_id"_s);
    // The class id is stored as text in the item. Data that is not a number, such as an empty
    // text, sets classId to 0, while "17" sets 17.
    connect(m_class, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        const qint64 id = m_class->itemData(index).toString().toLongLong(&ok);
        m_v.classId = ok ? id : 0;
    });
    body->addWidget(box(u"כיתה"_s, m_class));
    body->addWidget(pair(box(u"כתובת"_s, text(u"address"_s, u"כתובת"_s, &V::address)),
                         box(u"עיר"_s, text(u"city"_s, u"עיר"_s, &V::city))));
}

void ChildFormScreen::buildRegistrationSection(QVBoxLayout *body)
{
    using V = cf::Values;
    body->addWidget(note(u"קופת חולים, ביטוח, תאריכי רישום, צ׳קליסט רישום ואמצעי תשלום — תואם לטופס באתר."_s));
    const QString insurance = u"עלות ביטוח (ש\"ח)"_s;
    body->addWidget(
        pair(box(u"קופת חולים"_s, choice(u"hmo"_s, u"קופת חולים"_s, cf::hmoOptions(), &V::hmo)),
             box(insurance, text(u"insurance_cost"_s, insurance, &V::insuranceCost, Qt::ImhFormattedNumbersOnly))));
    body->addWidget(pair(
        box(u"תאריך כניסה מתוכנן"_s, dateField(u"planned_entry_date"_s, u"תאריך כניסה מתוכנן"_s, &V::plannedEntryDate)),
        box(u"תאריך רישום"_s, dateField(u"registered_at"_s, u"תאריך רישום"_s, &V::registeredAt))));
    auto *heading = new QLabel(u"צ׳קליסט רישום"_s);
    AppTheme::setStyle(heading, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    body->addWidget(heading);
    body->addWidget(checkRow(u"entrance_questionnaire_ok"_s, u"שאלון כניסה"_s, &V::entranceQuestionnaireOk));
    body->addWidget(checkRow(u"contract_ok"_s, u"חוזה"_s, &V::contractOk));
    body->addWidget(checkRow(u"insurance_paid"_s, u"ביטוח שולם"_s, &V::insurancePaid));
    body->addWidget(checkRow(u"epipen_provided"_s, u"אפיפן סופק"_s, &V::epipenProvided));
    body->addWidget(note(u"אמצעי תשלום — בחירה מהירה או מלל חופשי"_s));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    // Each chip carries its value in the "choice" property, which render() compares with
    // m_v.paymentChoice and paymentChip() searches by.
    for (const cf::PaymentChip &chip : cf::paymentChips()) {
        const QString value = chip.choice.toString();
        QPushButton *button = chipButton(chip.label.toString(), u"PaymentChip_"_s + value, chips);
        button->setProperty("choice", value);
        // The rules of the choice live in choosePayment(); redrawing afterwards brings the other
        // chips in line. paymentChoice is a single value, so picking one chip turns off the one
        // picked before.
        connect(button, &QPushButton::clicked, this, [this, value](bool selected) {
            cf::choosePayment(m_v, value, selected);
            render();
        });
        flow->addWidget(button);
        m_paymentChips.append(button);
    }
    body->addWidget(chips);
    body->addWidget(box(u"פירוט אמצעי תשלום"_s, text(u"payment_method"_s, u"פירוט אמצעי תשלום"_s, &V::paymentMethod)));
    body->addWidget(box(u"תמיכה נוספת / הערות רישום"_s,
                        longText(u"additional_support"_s, u"תמיכה נוספת / הערות רישום"_s, &V::additionalSupport, 2)));
}

void ChildFormScreen::buildAllergySection(QVBoxLayout *body)
{
    body->addWidget(note(u"סמן את הרלוונטי. פרטים נוספים ניתן לרשום בשדה «אלרגיות» בסעיף «מידע בריאותי»."_s));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    // Unlike the payment chips, several of these can be on together, since m_v.allergyCodes is a
    // collection. The "code" property links a chip to its entry there.
    for (const LabelRow &row : allergyCatalog()) {
        const QString code = row.key.toString();
        QPushButton *button = chipButton(row.label.toString(), u"AllergyChip_"_s + code, chips);
        button->setProperty("code", code);
        // toggleAllergy() may change more of m_v than this one code, so the whole form is redrawn
        // and not just the chip.
        connect(button, &QPushButton::clicked, this, [this, code](bool selected) {
            cf::toggleAllergy(m_v, code, selected);
            render();
        });
        flow->addWidget(button);
        m_allergyChips.append(button);
    }
    body->addWidget(chips);
}

// Builds the main parent's fields, then the button and the block for a second parent. The button
// and the block are both created now, and render() shows one of them according to m_v.showParent2.
void ChildFormScreen::buildParentsSection(QVBoxLayout *body)
{
    using V = cf::Values;
    const auto phone = Qt::ImhDialableCharactersOnly;
    body->addWidget(note(u"מיושר לשדות באתר: בלוק אב, בלוק אם, והורה ראשי לפי הסוג."_s));
    body->addWidget(
        box(u"סוג הורה ראשי"_s, choice(u"parent1_type"_s, u"סוג הורה ראשי"_s, cf::parentTypes(), &V::parent1Type)));
    m_parent1Title = new QLabel;
    m_parent1Title->setObjectName(u"Parent1Title"_s);
    AppTheme::setStyle(m_parent1Title, u"color: @main; font-weight: bold; font-size: @fs(14);"_s);
    body->addWidget(m_parent1Title);
    body->addWidget(pair(
        box(u"שם פרטי *"_s, text(u"parent1_first_name"_s, u"שם פרטי"_s, &V::p1FirstName), u"parent1_first_name"_s),
        box(u"שם משפחה *"_s, text(u"parent1_last_name"_s, u"שם משפחה"_s, &V::p1LastName), u"parent1_last_name"_s)));
    body->addWidget(box(u"ת.ז."_s, text(u"parent1_personal_id"_s, u"ת.ז."_s, &V::p1PersonalId, Qt::ImhDigitsOnly)));
    body->addWidget(
        box(u"טלפון נייד *"_s, text(u"parent1_phone"_s, u"טלפון נייד"_s, &V::p1Phone, phone), u"parent1_phone"_s));
    body->addWidget(box(u"אימייל"_s, text(u"parent1_email"_s, u"אימייל"_s, &V::p1Email, Qt::ImhEmailCharactersOnly)));
    body->addWidget(box(u"טלפון בעבודה"_s, text(u"parent1_work_phone"_s, u"טלפון בעבודה"_s, &V::p1WorkPhone, phone)));
    body->addWidget(pair(box(u"עיסוק"_s, text(u"parent1_occupation"_s, u"עיסוק"_s, &V::p1Occupation)),
                         box(u"מקום עבודה"_s, text(u"parent1_workplace"_s, u"מקום עבודה"_s, &V::p1Workplace))));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    body->addWidget(divider);

    m_addParent = new QPushButton(u"+ הוסף הורה נוסף"_s);
    m_addParent->setObjectName(u"AddParent2"_s);
    m_addParent->setProperty("buttonStyle", u"text"_s);
    m_addParent->setCursor(Qt::PointingHandCursor);
    connect(m_addParent, &QPushButton::clicked, this, [this] {
        m_v.showParent2 = true;
        render();
    });
    body->addWidget(m_addParent, 0, Qt::AlignLeading);

    m_parent2Block = new QWidget;
    m_parent2Block->setObjectName(u"Parent2Block"_s);
    auto *block = new QVBoxLayout(m_parent2Block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(AppTheme::Space::s);
    auto *header = new QHBoxLayout;
    auto *headerText = new QLabel(u"הורה נוסף"_s, m_parent2Block);
    AppTheme::setStyle(headerText, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    header->addWidget(headerText, 1);
    m_closeParent2 = new QToolButton(m_parent2Block);
    m_closeParent2->setObjectName(u"CloseParent2"_s);
    m_closeParent2->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kSecondaryText)));
    m_closeParent2->setAutoRaise(true);
    m_closeParent2->setToolTip(u"הסר הורה נוסף"_s);
    m_closeParent2->setAccessibleName(u"הסר הורה נוסף"_s);
    // Closing only lowers the flag. What was typed for the second parent stays in m_v and is there
    // again if the block is reopened.
    connect(m_closeParent2, &QToolButton::clicked, this, [this] {
        m_v.showParent2 = false;
        render();
    });
    header->addWidget(m_closeParent2);
    block->addLayout(header);
    block->addWidget(box(u"סוג"_s, choice(u"parent2_type"_s, u"סוג"_s, cf::parentTypes(), &V::parent2Type)));
    m_parent2Title = new QLabel(m_parent2Block);
    m_parent2Title->setObjectName(u"Parent2Title"_s);
    AppTheme::setStyle(m_parent2Title, u"color: @main; font-weight: bold; font-size: @fs(14);"_s);
    block->addWidget(m_parent2Title);
    block->addWidget(pair(box(u"שם פרטי"_s, text(u"parent2_first_name"_s, u"שם פרטי"_s, &V::p2FirstName)),
                          box(u"שם משפחה"_s, text(u"parent2_last_name"_s, u"שם משפחה"_s, &V::p2LastName))));
    block->addWidget(box(u"ת.ז."_s, text(u"parent2_personal_id"_s, u"ת.ז."_s, &V::p2PersonalId, Qt::ImhDigitsOnly)));
    block->addWidget(box(u"טלפון נייד"_s, text(u"parent2_phone"_s, u"טלפון נייד"_s, &V::p2Phone, phone)));
    block->addWidget(box(u"אימייל"_s, text(u"parent2_email"_s, u"אימייל"_s, &V::p2Email, Qt::ImhEmailCharactersOnly)));
    block->addWidget(box(u"טלפון בעבודה"_s, text(u"parent2_work_phone"_s, u"טלפון בעבודה"_s, &V::p2WorkPhone, phone)));
    body->addWidget(m_parent2Block);
}

// Creates only the empty column and the button; the cards come from setContacts() for stored
// contacts and from the button for blank ones.
void ChildFormScreen::buildContactsSection(QVBoxLayout *body)
{
    auto *cards = new QWidget;
    m_cardsColumn = new QVBoxLayout(cards);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(AppTheme::Space::s);
    body->addWidget(cards);
    m_addContact = new QPushButton(u"+ הוסף איש קשר נוסף"_s);
    m_addContact->setObjectName(u"AddContact"_s);
    m_addContact->setProperty("buttonStyle", u"text"_s);
    m_addContact->setCursor(Qt::PointingHandCursor);
    connect(m_addContact, &QPushButton::clicked, this, [this] { addContactCard(cf::Contact()); });
    body->addWidget(m_addContact, 0, Qt::AlignLeading);
}

// Two statements that nothing is known, on medical issues and on allergies, each with a text box
// that is hidden while its statement is ticked.
void ChildFormScreen::buildHealthSection(QVBoxLayout *body)
{
    using V = cf::Values;
    QCheckBox *noIssues = new QCheckBox(u"לא ידוע לי על בעיות רפואיות מיוחדות"_s);
    noIssues->setObjectName(u"ChildForm_no_known_medical_issues"_s);
    // Goes through setNoKnownMedicalIssues() and not straight to the flag, and then redraws so
    // that the text box below disappears or returns.
    connect(noIssues, &QCheckBox::toggled, this, [this](bool on) {
        cf::setNoKnownMedicalIssues(m_v, on);
        render();
    });
    // Registered by hand because checkRow() was not used; without this render() would not show the
    // stored flag.
    m_checks.append({noIssues, &V::noKnownMedicalIssues});
    body->addWidget(noIssues);
    m_healthIssuesBox = box(u"בעיות בריאות"_s, longText(u"health_issues"_s, u"בעיות בריאות"_s, &V::healthIssues, 3));
    body->addWidget(m_healthIssuesBox);
    QCheckBox *noAllergies = new QCheckBox(cf::kNoKnownAllergies.toString());
    noAllergies->setObjectName(u"ChildForm_no_known_allergies"_s);
    connect(noAllergies, &QCheckBox::toggled, this, [this](bool on) {
        cf::setNoKnownAllergies(m_v, on);
        render();
    });
    m_checks.append({noAllergies, &V::noKnownAllergies});
    body->addWidget(noAllergies);
    m_allergiesBox = box(u"אלרגיות"_s, longText(u"allergies"_s, u"אלרגיות"_s, &V::allergies, 3));
    body->addWidget(m_allergiesBox);
}

void ChildFormScreen::buildNotificationsSection(QVBoxLayout *body)
{
    using V = cf::Values;
    const struct {
        QString key;
        QString title;
        QString subtitle;
        FlagMember member;
    } rows[] = {
        {u"notify_push"_s, u"התראות Push במכשיר"_s,
         u"כבוי = לא לשלוח התראות דחיפה להורים בנוגע לילד/ה זה/ת (למשל סיכום יום, התראות חיזוי)"_s, &V::notifyPush},
        {u"notify_in_app"_s, u"הודעות בתוך האפליקציה"_s,
         u"נשמר בשרת כהעדפה לתוכן שמוצג במסכי הודעות באפליקציה (הרחבת שימוש בצד שרת תתווסף בהדרגה)"_s, &V::notifyInApp},
    };
    // Builds a row per setting, with the texts at the start and the switch at the end, and keeps
    // the switch in the member that fits its key.
    for (const auto &row : rows) {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppTheme::Space::xxs);
        auto *title = new QLabel(row.title, line);
        AppTheme::setStyle(title, u"color: @text; font-size: @fs(15);"_s);
        auto *subtitle = new QLabel(row.subtitle, line);
        subtitle->setWordWrap(true);
        AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(12);"_s);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        // The label is empty because the title stands beside the switch; the title is therefore
        // set as the accessible name, so that a screen reader has something to say.
        QCheckBox *toggle = checkRow(row.key, QString(), row.member);
        toggle->setAccessibleName(row.title);
        toggle->setParent(line);
        AppTheme::setSwitchLook(toggle);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        body->addWidget(line);
        (row.key == u"notify_push" ? m_pushSwitch : m_inAppSwitch) = toggle;
    }
}

void ChildFormScreen::buildNotesSection(QVBoxLayout *body)
{
    body->addWidget(note(u"הערות כלליות על הילד/ה (נשמרות בכרטיס הילד במערכת)."_s));
    body->addWidget(box(u"תוכן ההערות"_s, longText(u"notes"_s, u"תוכן ההערות"_s, &cf::Values::notes, 4)));
}

// ---- State into the controls ----

void ChildFormScreen::render()
{
    // Copies m_v into the controls and sets what is visible. The handlers call it after a change
    // that affects more than their own control; it reads m_v and does not alter it.
    m_bound.show(m_v);
    showValue(m_class, QString::number(m_v.classId));
    for (const auto &[check, member] : m_checks) {
        // setChecked() emits toggled when the state changes. For the two health boxes that would
        // run their rules and call render() again from inside render(), so the signals are held
        // back here.
        const QSignalBlocker blocker(check);
        check->setChecked(m_v.*member);
    }
    // setChecked() does not emit clicked, so the chips need no blocking.
    for (QPushButton *chip : m_allergyChips)
        chip->setChecked(m_v.allergyCodes.contains(chip->property("code").toString()));
    for (QPushButton *chip : m_paymentChips)
        chip->setChecked(m_v.paymentChoice == chip->property("choice").toString());
    m_parent1Title->setText(parentBlockTitle(m_v.parent1Type, u"הורה ראשי"_s));
    m_parent2Title->setText(parentBlockTitle(m_v.parent2Type, u"הורה נוסף"_s));
    // The block and the button that opens it take turns: exactly one of them is shown.
    m_parent2Block->setVisible(m_v.showParent2);
    m_addParent->setVisible(!m_v.showParent2);
    m_healthIssuesBox->setVisible(!m_v.noKnownMedicalIssues);
    m_allergiesBox->setVisible(!m_v.noKnownAllergies);
}

// The chosen id goes along with each refill, because the class list can arrive after the child's
// values were set.
void ChildFormScreen::rebuildClassChoices()
{
    owner_form::fillClasses(m_class, m_owner, m_v.classId);
}

// Replaces the cards with new ones for the given contacts. Whatever was typed into the old cards
// goes with them, so values() must be read first if it is still needed.
void ChildFormScreen::setContacts(const QList<cf::Contact> &contacts)
{
    for (ChildContactCard *card : std::as_const(m_cards)) {
        // deleteLater() waits for the event loop, so the card is hidden now; otherwise old and new
        // cards would stand together for a moment.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const cf::Contact &contact : contacts)
        addContactCard(contact);
}

// Appends a card and numbers it from 1: with two cards present the new one becomes number 3, the
// size of the list after the append.
void ChildFormScreen::addContactCard(const cf::Contact &contact)
{
    auto *card = new ChildContactCard(contact, m_cardsColumn->parentWidget());
    const QPointer<ChildContactCard> guard(card);
    // The guard turns null once the card is deleted, so a late request cannot pass on a dangling
    // pointer.
    connect(card, &ChildContactCard::removeRequested, this, [this, guard] {
        if (guard)
            removeContactCard(guard);
    });
    m_cardsColumn->addWidget(card);
    m_cards.append(card);
    card->setPosition(int(m_cards.size()));
}

void ChildFormScreen::removeContactCard(ChildContactCard *card)
{
    // A card that is no longer in the list, as after a repeated request, is ignored.
    if (!m_cards.removeOne(card))
        return;
    card->hide();
    // The request comes from a signal of this same card, so deleting it directly would destroy the
    // sender while its signal is still being handled.
    card->deleteLater();
    // Closes the gap in the numbers: with the second of three cards removed, the third becomes
    // number 2.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setPosition(int(i + 1));
}

// ---- Reading ----

cf::Values ChildFormScreen::values() const
{
    // m_v.contacts holds only what the cards were created from. The current contacts are in the
    // cards, so the copied list is emptied and filled from them in their order on screen.
    cf::Values out = m_v;
    out.contacts.clear();
    for (const ChildContactCard *card : m_cards)
        out.contacts.append(card->contact());
    return out;
}

QJsonObject ChildFormScreen::collectData() const
{
    return cf::collectData(values(), isEdit());
}

// Finds a chip by its stored code; a code outside the catalogue gives nullptr.
QPushButton *ChildFormScreen::allergyChip(const QString &code) const
{
    for (QPushButton *chip : m_allergyChips)
        if (chip->property("code").toString() == code)
            return chip;
    return nullptr;
}

QPushButton *ChildFormScreen::paymentChip(const QString &choice) const
{
    for (QPushButton *chip : m_paymentChips)
        if (chip->property("choice").toString() == choice)
            return chip;
    return nullptr;
}

// ---- Actions ----

QCoro::Task<> ChildFormScreen::pickDate(QLineEdit *field, TextMember member)
{
    // Both the form and the field may be gone when the calendar closes, so each has its own guard.
    const QPointer<ChildFormScreen> self(this);
    const QPointer<QLineEdit> guard(field);
    // The state keeps dates as text like "2021-03-05". An empty or unreadable text gives an
    // invalid QDate, and the calendar then opens on today.
    const QDate shown = QDate::fromString(m_v.*member, u"yyyy-MM-dd"_s);
    const std::optional<QDate> day =
        co_await nuvela::pickDate(this, shown.isValid() ? shown : QDate::currentDate(), kChildFirstDay, kChildLastDay);
    if (!self || !guard || !day)
        co_return;
    m_v.*member = day->toString(u"yyyy-MM-dd"_s);
    render();
}

// Takes a new photo and shows it from the local file. Nothing is uploaded yet: save() sends
// m_newPhoto once the child has an id.
QCoro::Task<> ChildFormScreen::pickPhoto()
{
    const QPointer<ChildFormScreen> self(this);
    // A photo chosen during a save could miss the upload, so the picker stays closed until the
    // save has ended.
    if (m_saving)
        co_return;
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!self || !file)
        co_return;
    m_newPhoto = *file;
    m_frame.photo->setLocalFile(*file);
}

// Asks for the settings only if the provider has none yet and there is a token to ask with.
void ChildFormScreen::loadSettingsIfNeeded()
{
    if (m_owner && !m_owner->settings() && m_owner->token())
        m_owner->loadSettings();
}

// Replaces the values from the opened record with the backend's current ones. If the request fails
// or the reply has no "child" object, the form keeps what it was filled with and m_recordRefreshed
// stays unset.
QCoro::Task<> ChildFormScreen::refreshFromBackend()
{
    const QPointer<ChildFormScreen> self(this);
    if (!m_owner || !m_child)
        co_return;
    const OwnerProvider::Reply reply = co_await m_owner->getChild(m_child->id);
    if (!self || !reply || !reply->value(u"child"_s).isObject())
        co_return;
    const Child fresh = Child::fromJson(reply->value(u"child"_s).toObject());
    m_v = cf::populate(fresh, m_v);
    // The cards have to be rebuilt separately, since render() covers only the controls bound to
    // m_v.
    setContacts(m_v.contacts);
    // The record's photo as the backend has it now, unless one was chosen.
    m_frame.photo->setAddress(fresh.profilePhotoUrl.value_or(QString()));
    render();
    m_recordRefreshed = true;
}

// Marks the missing required fields and checks the contact cards. Only the keys of open sections
// are listed as shown, so mark() can tell a field the user sees from one in a folded section.
bool ChildFormScreen::validate()
{
    QStringList shown;
    if (m_childSection->isExpanded())
        shown << u"first_name"_s << u"last_name"_s;
    if (m_parentsSection->isExpanded())
        shown << u"parent1_first_name"_s << u"parent1_last_name"_s << u"parent1_phone"_s;
    bool valid = m_required.mark(cf::kRequired, [&shown](const QString &key) { return shown.contains(key); });
    // checkFields() stands before the && so that it runs for each card even after one has failed.
    // The other way round, the first bad card would keep the later ones from being checked.
    for (ChildContactCard *card : std::as_const(m_cards))
        valid = card->checkFields() && valid;
    return valid;
}

// Asks whether no allergies are known and returns true only for a clear yes. Without a navigator
// the question cannot be shown, and false then stops the save.
QCoro::Task<bool> ChildFormScreen::confirmNoAllergies()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto *dialog = new ConfirmDialog(
        u"אלרגיות"_s,
        u"לא סומנו אלרגיות ולא הוזן טקסט. האם לא ידוע לך על אלרגיות אצל הילד/ה? אם כן — יירשם בטופס «לא ידוע לי על אלרגיות»."_s,
        u"חזרה לעריכה"_s, u"אישור — אין לי ידיעה על אלרגיות"_s, false);
    dialog->setObjectName(u"ChildFormAllergyDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/owner/child_form/allergies"_s));
    // A dialog closed without a choice gives an invalid QVariant, which counts as no.
    co_return answer.isValid() && answer.toBool();
}

// Changes the flag and the look together; m_saving is what stops a second save and the photo
// picker.
void ChildFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_frame.showSaving(saving);
}

// Runs the save from the checks to closing the page. The checks come before setSaving(true), so a
// refused save leaves the form usable; once it is set, the paths that still have a form reach
// setSaving(false).
QCoro::Task<> ChildFormScreen::save()
{
    const QPointer<ChildFormScreen> self(this);
    if (m_saving)
        co_return;
    if (!validate())
        co_return;
    if (cf::needsAllergyConfirmation(m_v)) {
        const bool confirmed = co_await confirmNoAllergies();
        if (!self || !confirmed)
            co_return;
        // The answer is stored like a tick in the health section, so it is sent with the rest, and
        // render() shows it in case the save fails and the form stays open.
        cf::setNoKnownAllergies(m_v, true);
        render();
    }
    // A second tap may have started a save while the question was open.
    if (m_saving)
        co_return;
    const QPointer<OwnerProvider> owner(m_owner);
    setSaving(true);
    // Collected before the await, so edits made while the request runs do not change what is sent.
    // Without a provider the reply stays empty and the save ends as a failure.
    const QJsonObject body = collectData();
    OwnerProvider::Reply reply;
    // One await per branch: an await inside a conditional expression is not safe with every compiler.
    if (owner && isEdit())
        reply = co_await owner->updateChild(m_child->id, body);
    else if (owner)
        reply = co_await owner->addChild(body);
    if (!self)
        co_return;
    // The reply must hold "success" as the boolean true; a missing key, the number 1 or the text
    // "true" counts as failure.
    const bool success = reply && reply->value(u"success"_s) == QJsonValue(true);
    if (success) {
        // An edited child has its id already, while a new one gets it from the reply's child_id.
        // If that is not a positive whole number there is no id, and the photo is skipped.
        const std::optional<qint64> id =
            isEdit() ? std::optional<qint64>(m_child->id) : cf::parsePositiveInt(reply->value(u"child_id"_s));
        if (id && m_newPhoto && owner) {
            // The photo goes second because it needs the child's id. If it fails, only a warning
            // appears: the child is already stored, so the page still closes as a success.
            const bool uploaded = co_await owner->uploadChildProfilePhoto(*id, *m_newPhoto);
            if (!uploaded && self) {
                const std::optional<QString> error = owner ? owner->error() : std::nullopt;
                UiBridge::snack(error.value_or(u"העלאת התמונה נכשלה"_s), SnackKind::warning);
            }
        }
    }
    // The upload was another await, so the form may have been destroyed since the last test.
    if (!self)
        co_return;
    setSaving(false);
    if (success) {
        UiBridge::snack(isEdit() ? u"הילד/ה עודכן/ה בהצלחה"_s : u"הילד/ה נוסף/ה בהצלחה"_s, SnackKind::success);
        // The true passed along tells whoever opened the page that a child was saved.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
        co_return;
    }
    // On failure the form stays open with its values, and since m_saving is off again the user can
    // retry. The provider's error is preferred, with a general text when it has none or is gone.
    const std::optional<QString> error = owner ? owner->error() : std::nullopt;
    UiBridge::snack(error.value_or(u"שגיאה בשמירה"_s), SnackKind::failure);
}

} // namespace nuvela

#include "moc_child_form_screen.cpp"
