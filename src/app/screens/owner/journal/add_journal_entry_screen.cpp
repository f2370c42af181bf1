/*
 * Builds the form for a new journal entry about one child and saves it. The draft holds nearly all
 * the choices: input handlers write to it, and refresh() derives from it which cards, texts and
 * warnings are on view. The camera, the AI description and the save are coroutines, so after each
 * wait they check that the screen still exists before touching its members. submit() moves the
 * visible text into the draft, stores the entry through the API for a staff session or through the
 * owner provider otherwise, then runs the saved callback and pops the page.
 */
#include "screens/owner/journal/add_journal_entry_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/journal/journal_parts.h"
#include "services/api_service.h"
#include "services/safety/dorvan_insurance_urls.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/platform/image_picker.h"
#include "widgets/safety/insurance_form_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A white card with a heading over its rows.
QFrame *subFormCard(const QString &objectName, const QString &heading, QWidget *parent, QVBoxLayout **rows)
{
    // The style is bound to the card's object name, so the border and background stay on the card
    // and don't reach the labels inside it. Two cards with one name would share the rule.
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(
        u"#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"_s.arg(objectName));
    // The heading goes in first and the same layout is handed back through rows, so whatever a
    // caller adds lands below the heading.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(journal_ui::sectionHeading(heading, card));
    *rows = column;
    return card;
}

QPlainTextEdit *entryTextBox(const QString &objectName, int lines, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(objectName);
    // Tab moves on to the next field instead of typing a tab character, which keeps the form
    // usable from the keyboard.
    box->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 20 pixels, 2 lines give 20 * 2 + 18 =
    // 58. The 18 is room beyond the text lines.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 18);
    return box;
}

QComboBox *slotBox(const QString &objectName, const QString &current, QWidget *parent)
{
    auto *box = new journal_ui::JournalDropDown(objectName, parent);
    // Each slot is stored both as the text shown and as the item data, since the handlers read the
    // choice back with itemData().
    for (const QString &slot : journal::timeSlots())
        box->addItem(slot, slot);
    // findData() gives -1 for a time that isn't among the slots, and max() turns that into 0, so
    // the box opens on its first slot rather than blank.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

QLabel *warningBox(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *box = new QLabel(u"⚠ "_s + text, parent);
    box->setObjectName(objectName);
    box->setWordWrap(true);
    box->setStyleSheet(u"background: #FFEBEE; color: #C62828; border-radius: 8px; padding: 8px; font-size: 13pt;"_s);
    return box;
}

} // namespace

// The QWidget base is constructed before the members, so apiFor(this) gets a widget that already
// has its parent. The body then builds all the widgets once, for all entry types; changing the
// type later only shows or hides them.
AddJournalEntryScreen::AddJournalEntryScreen(Child child, std::function<void()> onSaved,
                                             std::optional<QString> initialType, JournalHolders holders,
                                             QWidget *parent)
    : QWidget(parent),
      m_child(std::move(child)),
      m_onSaved(std::move(onSaved)),
      m_holders(JournalHolders::resolved(std::move(holders))),
      m_api(AppScope::apiFor(this)),
      m_draft(initialType)
{
    setObjectName(u"AddJournalEntryScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A plain QWidget subclass doesn't paint a style sheet background by itself; this attribute
    // makes the @page colour appear.
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(this, u"#AddJournalEntryScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"דיווח חדש: "_s + m_child.firstName, this);
    m_bar->setColors(QColor::fromRgba(journal_ui::kAccent), Qt::white);
    column->addWidget(m_bar);

    m_pages = new QStackedWidget(this);
    auto *ring = new ProgressRing(36, 3, m_pages);
    ring->setColor(QColor::fromRgba(journal_ui::kAccent));
    m_savingPage = new QWidget(m_pages);
    auto *savingColumn = new QVBoxLayout(m_savingPage);
    savingColumn->addWidget(ScreenA11y::loading(ring, u"שומר דיווח"_s), 0, Qt::AlignCenter);
    // Added first, so the saving page has index 0 and the form added further down has index 1.
    // refresh() switches between them by these numbers, so the order of the two addWidget() calls
    // must hold.
    m_pages->addWidget(m_savingPage);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(u"AddJournalEntryScroll"_s);
    // The form takes the width of the scroll area, so the chips and the wrapped labels reflow with
    // the window. That matters because the horizontal scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new QWidget(scroll);
    m_form->setObjectName(u"AddJournalEntryForm"_s);
    auto *rows = new QVBoxLayout(m_form);
    rows->setContentsMargins(16, 16, 16, 24);
    rows->setSpacing(12);

    // 1. The type chips.
    auto *chipsBox = new QWidget(m_form);
    auto *flow = new FlowLayout(chipsBox, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const journal::Choice &type : journal::childEntryTypes()) {
        QPushButton *chip =
            journal_ui::choiceChip(type.icon + u' ' + type.label, type.value, u"JournalTypeChip"_s, chipsBox);
        flow->addWidget(chip);
        m_typeChips.append(chip);
        // The handler outlives the loop, so it captures its own copy of the value and not the
        // loop's reference.
        const QString value = type.value;
        connect(chip, &QPushButton::clicked, this, [this, value] { chooseType(value); });
    }
    rows->addWidget(chipsBox);

    // 2. The sub-form of the type.
    m_mealCard = buildMealCard(m_form);
    m_diaperCard = buildDiaperCard(m_form);
    m_illnessCard = buildIllnessCard(m_form);
    m_sleepCard = buildSleepCard(m_form);
    // The four cards sit one after another in the column, but refresh() shows at most one, and a
    // hidden widget takes no room in the layout.
    for (QWidget *card : {m_mealCard, m_diaperCard, m_illnessCard, m_sleepCard})
        rows->addWidget(card);

    // 3 and 4. The description, or the sleep notes, on one text.
    m_descriptionBox = new QWidget(m_form);
    auto *descriptionColumn = new QVBoxLayout(m_descriptionBox);
    descriptionColumn->setContentsMargins(0, 0, 0, 0);
    descriptionColumn->setSpacing(4);
    m_descriptionLabel = new QLabel(m_descriptionBox);
    m_descriptionLabel->setStyleSheet(u"color: #546E7A; font-size: 12pt;"_s);
    descriptionColumn->addWidget(m_descriptionLabel);
    m_description = entryTextBox(u"JournalDescription"_s, 4, m_descriptionBox);
    descriptionColumn->addWidget(m_description);
    m_descriptionError = new QLabel(u"חובה"_s, m_descriptionBox);
    m_descriptionError->setObjectName(u"JournalDescriptionError"_s);
    m_descriptionError->setStyleSheet(u"color: #D32F2F; font-size: 11pt;"_s);
    m_descriptionError->hide();
    descriptionColumn->addWidget(m_descriptionError);
    // Typing keeps the draft in step and clears the "required" mark at once. refresh() blocks this
    // signal when it writes the text itself, so this runs for changes made in the box.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.description = m_description->toPlainText();
        m_descriptionError->hide();
    });
    rows->addWidget(m_descriptionBox);

    // 5. The severity.
    m_severity = new journal_ui::JournalDropDown(u"JournalSeverity"_s, m_form);
    m_severity->setAccessibleName(u"רמת חומרה"_s);
    // activated comes from a choice by the user and not from a change made in code. refresh()
    // refills this box on each run, so a handler on the index change could call refresh() again
    // from within it.
    connect(m_severity, &QComboBox::activated, this, [this](int index) {
        m_draft.severity = m_severity->itemData(index).toString();
        refresh();
    });
    m_severityBox = labelledField(u"רמת חומרה"_s, m_severity, m_form);
    rows->addWidget(m_severityBox);

    // 6. The insurance agency's forms.
    m_insurance = buildInsuranceCard(m_form);
    rows->addWidget(m_insurance);

    // 7. The two switches.
    m_share = new QCheckBox(u"שתף עם ההורים"_s, m_form);
    m_share->setObjectName(u"JournalShare"_s);
    // Set before the handler is connected, so the draft's own default shows without being written
    // back.
    m_share->setChecked(m_draft.shareWithParents);
    connect(m_share, &QCheckBox::toggled, this, [this](bool on) { m_draft.shareWithParents = on; });
    rows->addWidget(m_share);
    m_followUp = new QCheckBox(u"נדרש מעקב"_s, m_form);
    m_followUp->setObjectName(u"JournalFollowUp"_s);
    connect(m_followUp, &QCheckBox::toggled, this, [this](bool on) { m_draft.followUpRequired = on; });
    rows->addWidget(m_followUp);

    // 8. The photo.
    auto *photoRow = new TapFrame([this] { pickPhoto(); }, m_form);
    m_photoRow = photoRow;
    photoRow->setObjectName(u"JournalPhotoRow"_s);
    photoRow->setAccessibleName(u"הוסף תמונה"_s);
    photoRow->setStyleSheet(
        u"#JournalPhotoRow { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"_s);
    auto *photoLine = new QHBoxLayout(photoRow);
    photoLine->setContentsMargins(12, 8, 12, 8);
    auto *cameraIcon = new QLabel(photoRow);
    cameraIcon->setPixmap(appIcon(u"camera"_s, QColor::fromRgba(journal_ui::kAccent)).pixmap(22, 22));
    cameraIcon->setStyleSheet(u"border: none;"_s);
    photoLine->addWidget(cameraIcon);
    auto *photoTexts = new QVBoxLayout;
    auto *photoTitle = new QLabel(u"הוסף תמונה"_s, photoRow);
    photoTitle->setStyleSheet(u"border: none; font-size: 14pt;"_s);
    photoTexts->addWidget(photoTitle);
    m_photoSubtitle = new QLabel(u"תמונה נבחרה"_s, photoRow);
    m_photoSubtitle->setObjectName(u"JournalPhotoSubtitle"_s);
    m_photoSubtitle->setStyleSheet(u"border: none; color: #757575; font-size: 12pt;"_s);
    photoTexts->addWidget(m_photoSubtitle);
    photoLine->addLayout(photoTexts, 1);
    m_photoRemove = new QPushButton(appIcon(u"delete"_s, QColor::fromRgba(0xFFF44336)), QString(), photoRow);
    m_photoRemove->setObjectName(u"JournalPhotoRemove"_s);
    m_photoRemove->setAccessibleName(u"הסר תמונה"_s);
    m_photoRemove->setFlat(true);
    // Only the chosen photo is dropped; a description already taken from the AI stays in the draft
    // and on the form.
    connect(m_photoRemove, &QPushButton::clicked, this, [this] {
        m_photo.reset();
        refresh();
    });
    photoLine->addWidget(m_photoRemove);
    rows->addWidget(photoRow);

    // 9 and 10. The AI description.
    auto *aiRow = new TapFrame(
        [this] {
            // A tap while a description is being made does nothing. refresh() also disables the
            // row for that time; this check holds independently of the row's enabled state.
            if (!m_aiDescribing)
                pickPhotoWithAi();
        },
        m_form);
    m_aiRow = aiRow;
    aiRow->setObjectName(u"JournalAiRow"_s);
    aiRow->setAccessibleName(u"תעד פעילות עם AI"_s);
    aiRow->setStyleSheet(u"#JournalAiRow { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"_s);
    auto *aiLine = new QHBoxLayout(aiRow);
    aiLine->setContentsMargins(12, 8, 12, 8);
    auto *aiIcon = new QLabel(aiRow);
    aiIcon->setPixmap(appIcon(u"ai"_s, QColor::fromRgba(0xFF8E24AA)).pixmap(22, 22));
    aiIcon->setStyleSheet(u"border: none;"_s);
    aiLine->addWidget(aiIcon);
    auto *aiTexts = new QVBoxLayout;
    auto *aiTitle = new QLabel(u"תעד פעילות עם AI"_s, aiRow);
    aiTitle->setStyleSheet(u"border: none; font-size: 14pt;"_s);
    aiTexts->addWidget(aiTitle);
    auto *aiSubtitle = new QLabel(u"צלם ו-AI יתאר את הפעילות"_s, aiRow);
    aiSubtitle->setStyleSheet(u"border: none; color: #757575; font-size: 12pt;"_s);
    aiTexts->addWidget(aiSubtitle);
    aiLine->addLayout(aiTexts, 1);
    auto *aiRing = new ProgressRing(18, 2, aiRow);
    aiRing->setColor(QColor::fromRgba(0xFF8E24AA));
    m_aiRing = aiRing;
    aiLine->addWidget(aiRing);
    rows->addWidget(aiRow);
    auto *aiCard = new QLabel(u"תיאור AI — ניתן לערוך למעלה"_s, m_form);
    m_aiCard = aiCard;
    aiCard->setObjectName(u"JournalAiCard"_s);
    aiCard->setStyleSheet(u"background: #F3E5F5; color: #6A1B9A; border-radius: 8px; padding: 8px; font-size: 12pt;"_s);
    rows->addWidget(aiCard);

    // 11. Save.
    m_save = new QPushButton(u"שמור דיווח"_s, m_form);
    m_save->setObjectName(u"JournalSave"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(48);
    m_save->setStyleSheet(u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 12px;"
                          u" padding: 12px; font-size: 16pt; font-weight: bold; }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    rows->addWidget(m_save);
    // Takes up the spare height, so the rows stay together at the top when the cards of other
    // types are hidden.
    rows->addStretch();
    scroll->setWidget(m_form);
    m_pages->addWidget(ScreenA11y::body(scroll, u"דיווח יומי חדש, "_s + m_child.firstName));
    // The form is shown at first; index 0 would show the saving ring.
    m_pages->setCurrentIndex(1);
    column->addWidget(m_pages, 1);

    // The insurance card depends on the owner's settings, which can change while the form is open,
    // so each change of the provider runs refresh(). With this screen as context, the connection
    // ends when the screen is destroyed.
    if (m_holders.owner)
        connect(m_holders.owner, &OwnerProvider::changed, this, [this] { refresh(); });
    // Must come after all the widgets are built, as refresh() uses them without null checks. It
    // also gives the severity box its items and hides what doesn't fit the initial type.
    refresh();
}

AddJournalEntryScreen::~AddJournalEntryScreen() = default;

// Makes a flowing row of chips, adds it to the end of the parent's layout and files the chips
// under the group name. A click first hands the value to the chosen callback, which writes the
// draft, and then refresh() marks the chip from the draft. The names must match those refresh()
// looks up.
QList<QPushButton *> AddJournalEntryScreen::chipGroup(const QString &group, const QList<journal::Choice> &choices,
                                                      const std::function<void(const QString &)> &chosen,
                                                      QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *flow = new FlowLayout(box, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<QPushButton *> chips;
    for (const journal::Choice &choice : choices) {
        QPushButton *chip = journal_ui::choiceChip(choice.label, choice.value, u"JournalChip_"_s + group, box);
        flow->addWidget(chip);
        chips.append(chip);
        const QString value = choice.value;
        // Both the callback and the value are copied into the handler, because the references end
        // with this call while the chips live on.
        connect(chip, &QPushButton::clicked, this, [this, chosen, value] {
            chosen(value);
            refresh();
        });
    }
    // The parent must already have a layout here, which is why callers set one up before asking
    // for chips. The position on the card follows the order of the calls.
    parent->layout()->addWidget(box);
    m_groups.insert(group, chips);
    return chips;
}

QList<QPushButton *> AddJournalEntryScreen::chipsOf(const QString &group) const
{
    // An unknown group name gives an empty list and adds nothing to the table.
    return m_groups.value(group);
}

// The bottle slider and the "how much was eaten" chips are alternatives: refresh() shows the
// slider for the meal type "bottle" and the chips for the others. The meal kind chips above them
// stay on view for both.
QWidget *AddJournalEntryScreen::buildMealCard(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = subFormCard(u"JournalMealCard"_s, u"סוג ארוחה"_s, parent, &rows);
    chipGroup(
        u"meal_kind"_s, journal::mealKinds(), [this](const QString &value) { m_draft.mealType = value; }, card);
    m_bottleBox = new QWidget(card);
    auto *bottleColumn = new QVBoxLayout(m_bottleBox);
    bottleColumn->setContentsMargins(0, 0, 0, 0);
    m_bottleText = new QLabel(m_bottleBox);
    m_bottleText->setObjectName(u"JournalBottleText"_s);
    bottleColumn->addWidget(m_bottleText);
    m_bottle = new QSlider(Qt::Horizontal, m_bottleBox);
    m_bottle->setObjectName(u"JournalBottleSlider"_s);
    // One step stands for 30 ml, so the slider covers 1 * 30 = 30 ml up to 12 * 30 = 360 ml. A
    // change of the factor has to be made here, in the starting value and in the handler together.
    m_bottle->setRange(1, 12);
    m_bottle->setPageStep(1);
    // Whole-number division back to steps: 150 ml gives step 5, while 100 ml would give step 3,
    // shown as 90 ml by the slider. The value is set before the connection, since refresh() can't
    // run until the whole form is built.
    m_bottle->setValue(m_draft.bottleMl / 30);
    connect(m_bottle, &QSlider::valueChanged, this, [this](int step) {
        m_draft.bottleMl = step * 30;
        refresh();
    });
    bottleColumn->addWidget(m_bottle);
    rows->addWidget(m_bottleBox);
    m_amountBox = new QWidget(card);
    auto *amountColumn = new QVBoxLayout(m_amountBox);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->addWidget(new QLabel(u"כמה אכל/ה?"_s, m_amountBox));
    chipGroup(
        u"meal_amount"_s, journal::mealAmounts(), [this](const QString &value) { m_draft.mealRating = value; },
        m_amountBox);
    rows->addWidget(m_amountBox);
    return card;
}

// The count and its warning share one box, which refresh() shows for the kind "diarrhea". The
// warning has its own condition in the draft, so it can stay hidden while the slider is on view.
QWidget *AddJournalEntryScreen::buildDiaperCard(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = subFormCard(u"JournalDiaperCard"_s, u"סוג חיתול"_s, parent, &rows);
    chipGroup(
        u"diaper_kind"_s, journal::diaperKinds(), [this](const QString &value) { m_draft.diaperType = value; }, card);
    m_diarrheaBox = new QWidget(card);
    auto *column = new QVBoxLayout(m_diarrheaBox);
    column->setContentsMargins(0, 0, 0, 0);
    m_diarrheaText = new QLabel(m_diarrheaBox);
    column->addWidget(m_diarrheaText);
    m_diarrhea = new QSlider(Qt::Horizontal, m_diarrheaBox);
    m_diarrhea->setObjectName(u"JournalDiarrheaSlider"_s);
    m_diarrhea->setRange(1, 5);
    m_diarrhea->setPageStep(1);
    // Set ahead of the connection for the same reason as the bottle slider: the handler calls
    // refresh(), which needs widgets that don't exist yet.
    m_diarrhea->setValue(m_draft.diarrheaCount);
    connect(m_diarrhea, &QSlider::valueChanged, this, [this](int count) {
        m_draft.diarrheaCount = count;
        refresh();
    });
    column->addWidget(m_diarrhea);
    m_diarrheaWarning = warningBox(u"JournalDiarrheaWarning"_s, u"3+ שלשולים — מומלץ לשלוח הביתה"_s, m_diarrheaBox);
    column->addWidget(m_diarrheaWarning);
    rows->addWidget(m_diarrheaBox);
    return card;
}

// Choosing an illness and ticking "sent home" are separate: the illness decides whether the notice
// shows, and the tick decides whether the time field shows. The notice doesn't tick the box by
// itself.
QWidget *AddJournalEntryScreen::buildIllnessCard(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = subFormCard(u"JournalIllnessCard"_s, u"סוג מחלה"_s, parent, &rows);
    m_illness = new journal_ui::JournalDropDown(u"JournalIllness"_s, card);
    journal_ui::fillDropDown(m_illness, journal::illnessKinds(), m_draft.illnessType);
    connect(m_illness, &QComboBox::activated, this, [this](int index) {
        m_draft.illnessType = m_illness->itemData(index).toString();
        refresh();
    });
    rows->addWidget(m_illness);
    m_sendHomeNotice = warningBox(u"JournalSendHomeNotice"_s, u"מחייב שליחה הביתה לפי הנחיות משרד הבריאות"_s, card);
    rows->addWidget(m_sendHomeNotice);
    // This box has no change handler. submit() reads it for an illness entry and puts its text in
    // the draft's description, so until then the draft doesn't know what was typed here.
    m_illnessDetails = entryTextBox(u"JournalIllnessDetails"_s, 2, card);
    rows->addWidget(labelledField(u"פרטים נוספים"_s, m_illnessDetails, card));
    m_sentHome = new QCheckBox(u"הילד/ה נשלח/ה הביתה"_s, card);
    m_sentHome->setObjectName(u"JournalSentHome"_s);
    connect(m_sentHome, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.sentHome = on;
        refresh();
    });
    rows->addWidget(m_sentHome);
    m_sentHomeTime = slotBox(u"JournalSentHomeTime"_s, m_draft.sentHomeTime, card);
    // No refresh() here, as nothing else on the form depends on the time. The two sleep times work
    // the same way.
    connect(m_sentHomeTime, &QComboBox::activated, this,
            [this](int index) { m_draft.sentHomeTime = m_sentHomeTime->itemData(index).toString(); });
    m_sentHomeTimeBox = labelledField(u"שעת שליחה"_s, m_sentHomeTime, card);
    rows->addWidget(m_sentHomeTimeBox);
    return card;
}

// The start and end are stored as the slot texts and aren't compared with each other here, so this
// card puts no order on them.
QWidget *AddJournalEntryScreen::buildSleepCard(QWidget *parent)
{
    QVBoxLayout *rows = nullptr;
    QFrame *card = subFormCard(u"JournalSleepCard"_s, u"שעות שינה"_s, parent, &rows);
    m_sleepStart = slotBox(u"JournalSleepStart"_s, m_draft.sleepStart, card);
    m_sleepEnd = slotBox(u"JournalSleepEnd"_s, m_draft.sleepEnd, card);
    connect(m_sleepStart, &QComboBox::activated, this,
            [this](int index) { m_draft.sleepStart = m_sleepStart->itemData(index).toString(); });
    connect(m_sleepEnd, &QComboBox::activated, this,
            [this](int index) { m_draft.sleepEnd = m_sleepEnd->itemData(index).toString(); });
    auto *times = new QHBoxLayout;
    times->addWidget(labelledField(u"שעת התחלה"_s, m_sleepStart, card), 1);
    times->addWidget(labelledField(u"שעת סיום"_s, m_sleepEnd, card), 1);
    rows->addLayout(times);
    rows->addWidget(new QLabel(u"איכות שינה"_s, card));
    chipGroup(
        u"sleep_quality"_s, journal::sleepQualities(), [this](const QString &value) { m_draft.sleepQuality = value; },
        card);
    return card;
}

QWidget *AddJournalEntryScreen::buildInsuranceCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"JournalInsuranceCard"_s);
    card->setStyleSheet(
        u"#JournalInsuranceCard { background: #E0F2F1; border: 1px solid #80CBC4; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *title = new QLabel(u"דיווח תביעה לסוכנות (Dorvan)"_s, card);
    title->setStyleSheet(u"color: #00695C; font-weight: bold; font-size: 14pt; border: none;"_s);
    column->addWidget(title);
    auto *intro = new QLabel(u"לאחר שמירת הדיווח ניתן למלא טופס מקוון:"_s, card);
    intro->setWordWrap(true);
    intro->setStyleSheet(u"color: #004D40; font-size: 12pt; border: none;"_s);
    column->addWidget(intro);
    // The buttons sit in a column made by the shared helper; the texts passed in tell that each
    // form opens as an outside site within the app.
    column->addWidget(
        insuranceFormButtonColumn(card,
                                  {u"דיווח תאונה או צד ג׳ — נפתח בתצוגת אתר בתוך האפליקציה, אתר חיצוני של Dorvan"_s,
                                   u"דיווח פציעה או תאונה — נפתח בתצוגת אתר בתוך האפליקציה, אתר חיצוני של Dorvan"_s,
                                   u"הנחיות לתביעה לגננות — קובץ PDF, נפתח בתצוגת אתר בתוך האפליקציה (אתר Dorvan)"_s}));
    return card;
}

QList<QPushButton *> AddJournalEntryScreen::insuranceButtons() const
{
    // The button column is found by its object name inside the card, so that name has to stay the
    // same in the helper and here.
    return insuranceFormButtonsOf(m_insurance->findChild<QWidget *>(u"InsuranceFormButtons"_s));
}

// Compares the value stored on the chip and not its label, so the icon and the wording can change
// freely. Gives null for a type that has no chip.
QPushButton *AddJournalEntryScreen::typeChip(const QString &type) const
{
    for (QPushButton *chip : m_typeChips)
        if (chip->property("chipValue").toString() == type)
            return chip;
    return nullptr;
}

// The draft changes first, since refresh() reads the new type from it.
void AddJournalEntryScreen::chooseType(const QString &type)
{
    m_draft.chooseType(type);
    refresh();
}

// Brings the whole form in line with the draft and the few state members. It can run at any
// moment, also on a provider change while the user is typing, so it must not disturb the text
// being edited or set off handlers that call it again.
void AddJournalEntryScreen::refresh()
{
    const QString type = m_draft.entryType;
    journal_ui::checkChips(m_typeChips, type);
    m_mealCard->setVisible(type == u"meal");
    m_diaperCard->setVisible(type == u"diaper");
    m_illnessCard->setVisible(type == u"illness");
    m_sleepCard->setVisible(type == u"sleep");

    journal_ui::checkChips(m_groups.value(u"meal_kind"_s), m_draft.mealType);
    journal_ui::checkChips(m_groups.value(u"meal_amount"_s), m_draft.mealRating);
    journal_ui::checkChips(m_groups.value(u"diaper_kind"_s), m_draft.diaperType);
    journal_ui::checkChips(m_groups.value(u"sleep_quality"_s), m_draft.sleepQuality);
    const bool bottle = m_draft.mealType == u"bottle";
    m_bottleBox->setVisible(bottle);
    // The opposite of the bottle box, so exactly one of the two is set visible, also when no meal
    // kind matches.
    m_amountBox->setVisible(!bottle);
    m_bottleText->setText(u"כמות: "_s + journal::millilitres(m_draft.bottleMl));
    m_bottle->setToolTip(journal::millilitres(m_draft.bottleMl));
    m_diarrheaBox->setVisible(m_draft.diaperType == u"diarrhea");
    m_diarrheaText->setText(u"תדירות: "_s + QString::number(m_draft.diarrheaCount));
    m_diarrheaWarning->setVisible(m_draft.showsDiarrheaWarning());
    m_sendHomeNotice->setVisible(journal::illnessRequiresSendingHome(m_draft.illnessType));
    m_sentHomeTimeBox->setVisible(m_draft.sentHome);

    const bool sleep = type == u"sleep";
    // Sleep shares this text box as optional notes: the label loses its star and the height drops
    // from 4 lines to 2. With a line spacing of 20 that is 98 pixels against 58.
    m_descriptionBox->setVisible(m_draft.needsDescription() || sleep);
    m_descriptionLabel->setText(sleep ? u"הערות (אופציונלי)"_s : u"תיאור הדיווח *"_s);
    m_description->setAccessibleName(m_descriptionLabel->text());
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * (sleep ? 2 : 4) + 18);
    // The text is replaced only if it differs, as after an AI description. Setting it on each run
    // would throw the cursor back to the start and clear the undo history while the user types.
    if (m_description->toPlainText() != m_draft.description) {
        // Without the block, the change would come back through the textChanged handler, which
        // would write the draft again and hide the error mark.
        const QSignalBlocker quiet(m_description);
        m_description->setPlainText(m_draft.description);
    }
    // Takes away a mark left by a failed save once the user moves to a type that needs no
    // description.
    if (!m_draft.needsDescription())
        m_descriptionError->hide();
    m_severityBox->setVisible(m_draft.showsSeverity());
    journal_ui::fillDropDown(m_severity, journal::severities(), m_draft.severity);
    // Three things are needed: an entry type that shows the severity, a live owner provider, and
    // settings that turn the forms on. The provider is checked before its settings are read.
    m_insurance->setVisible(m_draft.showsSeverity() && m_holders.owner
                            && dorvanInsuranceFormsShown(m_holders.owner->settings()));

    m_photoSubtitle->setVisible(m_photo.has_value());
    m_photoRemove->setVisible(m_photo.has_value());
    m_aiRing->setVisible(m_aiDescribing);
    m_aiRow->setEnabled(!m_aiDescribing);
    m_aiCard->setVisible(m_aiDescription.has_value());
    // The saving page covers the whole form, so nothing on it can be edited while the entry is
    // being stored.
    m_pages->setCurrentIndex(m_saving ? 0 : 1);
}

// Leaves an earlier photo in place when the user cancels or the camera fails. photoEnded follows
// in those cases too, but not when the screen went away during the wait.
QCoro::Task<> AddJournalEntryScreen::pickPhoto()
{
    // The screen can be destroyed while the camera is open, and this pointer then turns null. No
    // member may be used after a wait until it has been checked.
    const QPointer<AddJournalEntryScreen> self(this);
    std::optional<PickedImage> picked;
    try {
        ImagePickLimits limits;
        limits.quality = 80;
        picked = co_await ImagePicker::instance().pick(this, ImageSource::camera, limits);
    } catch (...) {
        // No camera source: the page stays as it was.
    }
    if (!self)
        co_return;
    if (picked) {
        m_photo = picked->path;
        refresh();
    }
    Q_EMIT photoEnded();
}

// Takes a photo, sends it to the AI and offers the reply as the description. While the screen
// lives, each way out emits aiEnded, also without a token, after a cancelled photo and after an
// error.
QCoro::Task<> AddJournalEntryScreen::pickPhotoWithAi()
{
    const QPointer<AddJournalEntryScreen> self(this);
    // Asked for before the camera opens, so a user without a session isn't made to take a photo
    // that can't be sent.
    const std::optional<QString> token = m_holders.token();
    if (!token) {
        Q_EMIT aiEnded();
        co_return;
    }
    std::optional<PickedImage> picked;
    try {
        ImagePickLimits limits;
        limits.quality = 80;
        picked = co_await ImagePicker::instance().pick(this, ImageSource::camera, limits);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!picked) {
        Q_EMIT aiEnded();
        co_return;
    }
    // The picture becomes the entry's photo before the AI answers, so it stays attached even if
    // the description fails.
    m_photo = picked->path;
    m_aiDescribing = true;
    refresh();
    // A local share of the service keeps it alive through the wait, even if the screen and its own
    // share are gone by then.
    const std::shared_ptr<ApiService> api = m_api;
    try {
        const QJsonObject reply = co_await api->journalAiDescribe(*token, picked->path);
        if (!self)
            co_return;
        m_aiDescribing = false;
        // The reply must hold the JSON value true; a missing field, the number 1 or the text
        // "true" all count as failure.
        if (reply.value(u"success"_s) == QJsonValue(true)) {
            const QString text = reply.value(u"description"_s).toString();
            m_aiDescription = text;
            m_draft.adoptAiDescription(text);
        } else {
            UiBridge::snack(u"AI לא הצליח לתאר את התמונה"_s, SnackKind::declined);
        }
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        // Cleared here as well as after a reply, or the ring would keep turning and the row would
        // stay disabled after an error.
        m_aiDescribing = false;
        UiBridge::snack(u"שגיאת AI: "_s + text, SnackKind::failure);
    }
    // Run after success and failure alike: it stops the ring, enables the row and copies a changed
    // description from the draft into the text box.
    refresh();
    Q_EMIT aiEnded();
}

// Checks the text, freezes the values, stores the entry by one of two routes and then judges both
// by the same rule: an id of 1 or more is success. On failure the form comes back with its input,
// so the user can try again.
QCoro::Task<> AddJournalEntryScreen::submit()
{
    const QPointer<AddJournalEntryScreen> self(this);
    // A second call during a save ends at once, so one entry isn't sent twice.
    if (m_saving) {
        Q_EMIT submitEnded();
        co_return;
    }
    if (m_draft.needsDescription() && m_description->toPlainText().isEmpty()) {
        m_descriptionError->show();
        Q_EMIT submitEnded();
        co_return;
    }
    // Every free-text field shown gives the description.
    if (m_draft.entryType == u"illness")
        m_draft.description = m_illnessDetails->toPlainText();
    else if (m_draft.needsDescription() || m_draft.entryType == u"sleep")
        m_draft.description = m_description->toPlainText();
    // Set before the first wait, so the guard at the top already holds when control returns to the
    // event loop.
    m_saving = true;
    refresh();
    // Taken after the text has been moved into the draft, and as copies, so that the request
    // doesn't depend on the draft or the screen while it runs.
    const QJsonObject extra = m_draft.extraFields();
    const QString content = m_draft.content();
    const QString type = m_draft.entryType;
    const qint64 childId = m_child.id;
    const std::optional<QString> photo = m_photo;
    std::optional<qint64> id;
    std::optional<QString> failure;
    if (m_holders.staffSession()) {
        // A staff member stores the entry with the session itself.
        const std::optional<QString> token = m_holders.token();
        const std::shared_ptr<ApiService> api = m_api;
        // Without a token nothing is sent; id and failure both stay empty, and the general error
        // message is shown below.
        if (token) {
            try {
                id = co_await api->createJournalEntry(*token, extra, childId, content, type, photo);
            } catch (...) {
                failure = friendlyErrorMessage(std::current_exception());
            }
        }
    } else if (m_holders.owner) {
        // The provider may go away during the wait, so it is held weakly and checked again before
        // its error text is read.
        const QPointer<OwnerProvider> owner = m_holders.owner;
        id = co_await owner->addJournalEntry(extra, childId, content, type, photo);
        // This route tells of failure through the id: none, or a value below 1 such as 0. The
        // reason is then fetched from the provider.
        if (owner && (!id || *id < 1))
            failure = owner->error();
    }
    if (!self)
        co_return;
    m_saving = false;
    refresh();
    // Also covers the case with neither a staff session nor an owner provider, where no request
    // was made and id is still empty.
    if (!id || *id < 1) {
        // The reason is added only when there is one; an empty text would leave the message ending
        // in a bare colon.
        UiBridge::snack(failure && !failure->isEmpty() ? u"שגיאה בשמירה: "_s + *failure : u"שגיאה בשמירת הדיווח"_s,
                        SnackKind::destructive);
        Q_EMIT submitEnded();
        co_return;
    }
    // The callback runs while this page is still open and only after a stored entry, so the caller
    // can reload before the page closes.
    if (m_onSaved)
        m_onSaved();
    Q_EMIT submitEnded();
    // Without a navigator around it the screen simply stays open, still filled in.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
    // Uses no member of the screen, so it can follow the pop, and the message appears over the
    // page below.
    UiBridge::snack(u"דיווח נוסף בהצלחה"_s, SnackKind::paleSuccess);
}

} // namespace nuvela

#include "moc_add_journal_entry_screen.cpp"
