// The report form of the missing-items screen: whom it is about, the
// catalogue and the typed items, the channels, notes and photo, the move to
// the class's next child, the recurring reminder, and the send.

#include "screens/owner/missing_items/missing_items_screen.h"

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Shared by the channel chips and the catalogue chips. The disabled rule stands last, so a chip
// that is both checked and disabled, like the in-app one, takes the disabled colours but keeps the
// checked border and bold text.
const QString kMissingItemChipStyle =
    u"QPushButton { padding: 6px 12px; border: 1px solid #CFD8DC; border-radius: 16px;"
    u" background: white; color: #37474F; font-size: 13pt; }"
    u" QPushButton:checked { background: #D7E3EA; border-color: #7C9EB2; font-weight: bold; }"
    u" QPushButton:disabled { color: #607D8B; background: #ECEFF1; }"_s;

QLabel *missingItemFormHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(u"font-weight: bold; font-size: 14pt; color: #263238;"_s);
    return label;
}

// StrongFocus takes focus by Tab and by click but, unlike a combo box's default, not by the mouse
// wheel.
QComboBox *formDropDown(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

// Puts a small caption above a field. Adding the field to the column makes the new box its parent,
// whatever parent it was created with, so hiding or deleting the box takes the field along.
QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption, box);
    label->setStyleSheet(u"color: #757575; font-size: 11pt;"_s);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

} // namespace

// Builds the widgets and wires them to m_draft, but leaves the pickers and the catalogue empty:
// rebuildPickers(), rebuildCatalogue() and rebuildForm() fill them. Handlers write to m_draft
// first and then rebuild what depends on it, so the draft and not the widgets holds the choices.
// The notes are the exception, read from their field when the report is sent.
QWidget *MissingItemsScreen::buildFormTab(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(u"MissingFormTab"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 16, 16, 24);
    rows->setSpacing(10);

    // 1. The class and the child.
    m_classBox = formDropDown(u"MissingClassBox"_s, body);
    m_classBox->setAccessibleName(u"כיתה"_s);
    m_childBox = formDropDown(u"MissingChildBox"_s, body);
    m_childBox->setAccessibleName(u"ילד/ה"_s);
    auto *pickers = new QHBoxLayout;
    pickers->addWidget(captioned(u"כיתה"_s, m_classBox, body), 1);
    pickers->addWidget(captioned(u"ילד/ה"_s, m_childBox, body), 1);
    rows->addLayout(pickers);
    // activated fires for a choice by the user and not for setCurrentIndex(), so rebuildPickers()
    // cannot trigger this handler. The placeholder row carries no data, which gives an invalid
    // QVariant and clears the class.
    connect(m_classBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_classBox->itemData(index);
        m_draft.classId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        // The old child belongs to the previous class. It is cleared before the pickers are
        // rebuilt, so that the child box falls back to its placeholder.
        m_draft.childId.reset();
        loadClassChildren();
        rebuildPickers();
    });
    connect(m_childBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_childBox->itemData(index);
        m_draft.childId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });

    // 2. The whole class.
    m_wholeClass = new QCheckBox(u"דיווח לכל הכיתה (ללא ילד ספציפי)"_s, body);
    m_wholeClass->setObjectName(u"MissingWholeClass"_s);
    // The child stays in m_draft while the whole class is reported, so clearing the tick brings
    // the same child back in the box.
    connect(m_wholeClass, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.wholeClass = on;
        rebuildPickers();
    });
    rows->addWidget(m_wholeClass);

    // 3 and 4. The catalogue.
    auto *divider = new QFrame(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: #E0E0E0; border: none;"_s);
    rows->addWidget(divider);
    rows->addWidget(missingItemFormHeading(u"פריטים נפוצים — לחיצה מסמנת"_s, body));
    auto *catalogue = new QWidget(body);
    catalogue->setObjectName(u"MissingCatalogue"_s);
    // rebuildCatalogue() and templateChips() reach the container through this layout's
    // parentWidget(), so the layout must stay installed on it.
    m_catalogue = new QVBoxLayout(catalogue);
    m_catalogue->setContentsMargins(0, 0, 0, 0);
    m_catalogue->setSpacing(6);
    rows->addWidget(catalogue);

    // 5. A typed item.
    auto *customRow = new QHBoxLayout;
    m_custom = new QLineEdit(body);
    m_custom->setObjectName(u"MissingCustomItem"_s);
    m_custom->setPlaceholderText(u"פריט מותאם אישית…"_s);
    connect(m_custom, &QLineEdit::returnPressed, this, [this] { addCustomItem(); });
    m_customAdd = new QPushButton(u"הוסף"_s, body);
    m_customAdd->setObjectName(u"MissingCustomAdd"_s);
    m_customAdd->setCursor(Qt::PointingHandCursor);
    connect(m_customAdd, &QPushButton::clicked, this, [this] { addCustomItem(); });
    customRow->addWidget(m_custom, 1);
    customRow->addWidget(m_customAdd);
    rows->addLayout(customRow);

    // 6. The items chosen.
    rows->addWidget(missingItemFormHeading(u"פריטים נבחרים"_s, body));
    m_selectedBox = new QFrame(body);
    m_selectedBox->setObjectName(u"MissingSelectedPanel"_s);
    m_selectedBox->setStyleSheet(u"#MissingSelectedPanel { background: #FFF3E0; border: 1px solid #FFCC80;"
                                 u" border-radius: 10px; }"_s);
    auto *selectedFlow = new FlowLayout(m_selectedBox, 6);
    selectedFlow->setContentsMargins(10, 10, 10, 10);
    // Stays in the panel for good; rebuildForm() shows it while the list is empty and hides it
    // otherwise.
    m_noItems = new QLabel(u"עדיין לא נבחרו פריטים"_s, m_selectedBox);
    m_noItems->setObjectName(u"MissingNoItems"_s);
    m_noItems->setStyleSheet(u"color: #9E9E9E; border: none;"_s);
    selectedFlow->addWidget(m_noItems);
    rows->addWidget(m_selectedBox);

    // 7. The channels.
    rows->addWidget(missingItemFormHeading(u"ערוצי שליחה"_s, body));
    auto *channels = new QWidget(body);
    auto *channelFlow = new FlowLayout(channels, 6);
    channelFlow->setContentsMargins(0, 0, 0, 0);
    // The keys double as the chips' "channel" property, by which rebuildForm() and channelChip()
    // recognise them.
    const std::pair<QString, QString> channelRows[] = {{u"inapp"_s, u"📱 באפליקציה (תמיד)"_s},
                                                       {u"push"_s, u"🔔 פוש"_s},
                                                       {u"email"_s, u"📧 מייל"_s},
                                                       {u"whatsapp"_s, u"💬 וואטסאפ"_s}};
    for (const auto &[key, label] : channelRows) {
        auto *chip = new QPushButton(label, channels);
        chip->setObjectName(u"MissingChannelChip"_s);
        chip->setProperty("channel", key);
        chip->setCheckable(true);
        chip->setStyleSheet(kMissingItemChipStyle);
        if (key == u"inapp") {
            chip->setChecked(true);
            chip->setEnabled(false); // always sent
        } else {
            chip->setCursor(Qt::PointingHandCursor);
            const QString channel = key;
            // The last branch stands for WhatsApp. A further channel would need its own branch
            // here and its own term in rebuildForm(), or it would switch WhatsApp.
            connect(chip, &QPushButton::toggled, this, [this, channel](bool on) {
                if (channel == u"push")
                    m_draft.sendPush = on;
                else if (channel == u"email")
                    m_draft.sendEmail = on;
                else
                    m_draft.sendWhatsapp = on;
            });
        }
        channelFlow->addWidget(chip);
        m_channelChips.append(chip);
    }
    rows->addWidget(channels);

    // 8. Notes.
    m_notes = new QPlainTextEdit(body);
    m_notes->setObjectName(u"MissingNotes"_s);
    m_notes->setPlaceholderText(u"הערות (אופציונלי)"_s);
    m_notes->setAccessibleName(u"הערות (אופציונלי)"_s);
    // Tab leaves the notes for the next field instead of inserting a tab character.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    rows->addWidget(captioned(u"הערות (אופציונלי)"_s, m_notes, body));

    // 9. The photo.
    auto *photoRow = new QHBoxLayout;
    m_photoButton = new QPushButton(appIcon(u"camera"_s, QColor(0x7C, 0x9E, 0xB2)), u"הוסף תמונה"_s, body);
    m_photoButton->setObjectName(u"MissingPhoto"_s);
    m_photoButton->setCursor(Qt::PointingHandCursor);
    connect(m_photoButton, &QPushButton::clicked, this, [this] { pickPhoto(); });
    m_photoRemove = new QPushButton(appIcon(u"close"_s, QColor(0xE8, 0xA8, 0xA8)), QString(), body);
    m_photoRemove->setObjectName(u"MissingPhotoRemove"_s);
    m_photoRemove->setToolTip(u"הסר תמונה"_s);
    m_photoRemove->setAccessibleName(u"הסר תמונה"_s);
    // Forgets the path alone; the picked file is not touched. rebuildForm() then restores the
    // button's text and hides this cross.
    connect(m_photoRemove, &QPushButton::clicked, this, [this] {
        m_photoPath.reset();
        rebuildForm();
    });
    photoRow->addWidget(m_photoButton, 1);
    photoRow->addWidget(m_photoRemove);
    rows->addLayout(photoRow);

    // 10. The next child.
    m_nextChild = new QCheckBox(u"פתח דיווח לילד הבא בכיתה אחרי שליחה"_s, body);
    m_nextChild->setObjectName(u"MissingNextChild"_s);
    connect(m_nextChild, &QCheckBox::toggled, this, [this](bool on) { m_draft.openNextChild = on; });
    rows->addWidget(m_nextChild);

    // 11. The recurring reminder, folded.
    m_recurringToggle = new QPushButton(u"⏰ הפוך לתזכורת חוזרת"_s, body);
    m_recurringToggle->setObjectName(u"MissingRecurringToggle"_s);
    m_recurringToggle->setCheckable(true);
    m_recurringToggle->setCursor(Qt::PointingHandCursor);
    m_recurringToggle->setProperty("buttonStyle", u"light"_s);
    AppTheme::setStyle(m_recurringToggle,
                       u"QPushButton { text-align: @leading; padding: 8px; border: 1px solid #E0E0E0;"
                       u" border-radius: 8px; background: white; font-size: 13pt; }"_s);
    rows->addWidget(m_recurringToggle);
    m_recurringBody = new QWidget(body);
    auto *recurringColumn = new QVBoxLayout(m_recurringBody);
    recurringColumn->setContentsMargins(8, 0, 8, 0);
    m_saveRecurring = new QCheckBox(u"שמור גם כתזכורת חוזרת"_s, m_recurringBody);
    m_saveRecurring->setObjectName(u"MissingSaveRecurring"_s);
    // The rebuild shows or hides the row with the day and time, which matters only while a
    // reminder is wanted.
    connect(m_saveRecurring, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.saveAsRecurring = on;
        rebuildForm();
    });
    recurringColumn->addWidget(m_saveRecurring);
    m_recurringRow = new QWidget(m_recurringBody);
    auto *recurringLine = new QHBoxLayout(m_recurringRow);
    recurringLine->setContentsMargins(0, 0, 0, 0);
    m_recurringDay = formDropDown(u"MissingRecurringDay"_s, m_recurringRow);
    // "Every day" has no item data and so becomes an empty recurringDay. The weekdays carry 0 for
    // Sunday to 6 for Saturday and sit one row lower than their number: Tuesday is day 2 in row 3.
    // rebuildForm() relies on this offset.
    m_recurringDay->addItem(u"כל יום"_s);
    const QStringList days{u"ראשון"_s, u"שני"_s, u"שלישי"_s, u"רביעי"_s, u"חמישי"_s, u"שישי"_s, u"שבת"_s};
    for (int day = 0; day < days.size(); ++day)
        m_recurringDay->addItem(days.at(day), day);
    connect(m_recurringDay, &QComboBox::activated, this, [this](int index) {
        const QVariant day = m_recurringDay->itemData(index);
        m_draft.recurringDay = day.isValid() ? std::optional<int>(day.toInt()) : std::nullopt;
    });
    recurringLine->addWidget(captioned(u"יום"_s, m_recurringDay, m_recurringRow), 1);
    m_recurringTime = new QPushButton(appIcon(u"clock"_s, QColor(0x7C, 0x9E, 0xB2)), QString(), m_recurringRow);
    m_recurringTime->setObjectName(u"MissingRecurringTime"_s);
    m_recurringTime->setCursor(Qt::PointingHandCursor);
    connect(m_recurringTime, &QPushButton::clicked, this, [this] { pickRecurringTime(); });
    recurringLine->addWidget(m_recurringTime, 0, Qt::AlignBottom);
    recurringColumn->addWidget(m_recurringRow);
    rows->addWidget(m_recurringBody);
    // The folding lives in the button and not in m_draft, so resetForm() leaves the section as the
    // user had it.
    connect(m_recurringToggle, &QPushButton::toggled, m_recurringBody, &QWidget::setVisible);
    // Matches the button, which starts unchecked. Without it the section would appear together
    // with the form.
    m_recurringBody->hide();

    // 12. Send.
    m_send = new QPushButton(appIcon(u"send"_s, Qt::white), u"שלח להורים"_s, body);
    m_send->setObjectName(u"MissingSend"_s);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setMinimumHeight(48);
    m_send->setStyleSheet(u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 12px;"
                          u" padding: 12px; font-size: 16pt; font-weight: bold; }"
                          u" QPushButton:disabled { background: #B0BEC5; }"_s);
    connect(m_send, &QPushButton::clicked, this, [this] { submitReport(); });
    rows->addWidget(m_send);
    rows->addStretch();
    // Comes after the layout is filled, because QScrollArea expects the widget to have its layout
    // when it is set.
    scroll->setWidget(body);
    return scroll;
}

void MissingItemsScreen::loadClassChildren()
{
    m_classChildren.clear();
    if (m_draft.classId && m_owner)
        m_classChildren = missing_items::childrenOfClass(m_owner->children(), m_draft.classId);
}

// Fills both boxes anew from the owner's data and restores the selection from m_draft. It also
// locks the child box while the whole class is reported.
void MissingItemsScreen::rebuildPickers()
{
    {
        // Clearing and refilling would otherwise send out index changes for states that exist only
        // halfway through.
        const QSignalBlocker quiet(m_classBox);
        m_classBox->clear();
        m_classBox->addItem(u"-- בחר --"_s);
        if (m_owner)
            for (const DaycareClass &cls : m_owner->classes())
                m_classBox->addItem(cls.name, cls.id);
        // Row 0 is the placeholder, so the second class in the list is row 2. findData() returns
        // -1 for an id that is not listed, and max() turns that into 0 to show the placeholder.
        m_classBox->setCurrentIndex(m_draft.classId ? std::max(0, m_classBox->findData(*m_draft.classId)) : 0);
    }
    const QSignalBlocker quiet(m_childBox);
    m_childBox->clear();
    m_childBox->addItem(u"-- בחר --"_s);
    if (m_owner)
        for (const Child &child : missing_items::childrenOfClass(m_owner->children(), m_draft.classId))
            m_childBox->addItem(child.fullName(), child.id);
    m_childBox->setCurrentIndex(m_draft.childId ? std::max(0, m_childBox->findData(*m_draft.childId)) : 0);
    m_childBox->setEnabled(!m_draft.wholeClass);
    // The box's toggled handler calls this method, so an unblocked change here would run the
    // rebuild inside itself.
    const QSignalBlocker quietWhole(m_wholeClass);
    m_wholeClass->setChecked(m_draft.wholeClass);
}

// Replaces the whole catalogue with one caption and one row of chips for each group of templates.
// The chosen items live in m_draft and are not affected.
void MissingItemsScreen::rebuildCatalogue()
{
    while (QLayoutItem *item = m_catalogue->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() leaves the old widgets among the container's children until the event
            // loop runs. The mark lets templateChips() skip them in the meantime.
            widget->setProperty("removed", true);
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *holder = m_catalogue->parentWidget();
    for (const missing_items::TemplateGroup &group : missing_items::templateGroups(m_templates)) {
        auto *name = new QLabel(group.category, holder);
        name->setStyleSheet(u"color: #757575; font-size: 11pt;"_s);
        m_catalogue->addWidget(name);
        auto *chips = new QWidget(holder);
        auto *flow = new FlowLayout(chips, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const MissingItemTemplate &item : group.templates) {
            // A template without an icon, or with an empty one, shows its label alone, without a
            // leading space.
            const QString icon = item.icon.value_or(QString());
            auto *chip = new QPushButton(icon.isEmpty() ? item.label : icon + u' ' + item.label, chips);
            chip->setObjectName(u"MissingTemplateChip"_s);
            chip->setProperty("templateKey", item.key);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(kMissingItemChipStyle);
            // The lambda holds its own copy of the template, so the chip does not depend on the
            // loop's group or on m_templates staying unchanged.
            connect(chip, &QPushButton::clicked, this, [this, item] {
                m_draft.addTemplate(item);
                rebuildForm();
            });
            flow->addWidget(chip);
        }
        m_catalogue->addWidget(chips);
    }
}

// Lists the chips of the present catalogue. The search also finds those waiting for deletion,
// whose direct parent, the row widget, carries the "removed" mark set by rebuildCatalogue().
QList<QPushButton *> MissingItemsScreen::templateChips() const
{
    QList<QPushButton *> out;
    for (QPushButton *chip : m_catalogue->parentWidget()->findChildren<QPushButton *>(u"MissingTemplateChip"_s))
        if (!chip->parentWidget()->property("removed").toBool())
            out.append(chip);
    return out;
}

// Brings the chosen items, channels, photo, ticks and reminder into line with m_draft and
// m_photoPath. The pickers are left to rebuildPickers(), and the notes and the typed item are not
// touched.
void MissingItemsScreen::rebuildForm()
{
    // This can run from the click of one of these very chips, so they are hidden now and deleted
    // later; deleting at once would destroy the button while it is still emitting its signal.
    for (QPushButton *chip : m_selectedBox->findChildren<QPushButton *>(u"MissingSelectedChip"_s)) {
        chip->hide();
        chip->deleteLater();
    }
    m_noItems->setVisible(m_draft.items.isEmpty());
    // Each chip remembers its position in the list, so a change to m_draft.items must be followed
    // by this rebuild. After the second of three items is removed, the third one's new chip holds
    // index 1 instead of 2.
    for (qsizetype i = 0; i < m_draft.items.size(); ++i) {
        auto *chip = new QPushButton(appIcon(u"close"_s, QColor(0x8D, 0x6E, 0x63)), m_draft.items.at(i).displayLabel(),
                                     m_selectedBox);
        chip->setObjectName(u"MissingSelectedChip"_s);
        // Keeps the cross to the left of the text even though the label is Hebrew.
        chip->setLayoutDirection(Qt::LeftToRight);
        chip->setProperty("itemIndex", qint64(i));
        chip->setToolTip(u"הסר"_s);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(u"QPushButton { padding: 4px 10px; border: 1px solid #FFB74D; border-radius: 14px;"
                            u" background: white; color: #37474F; font-size: 13pt; }"_s);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_draft.removeAt(i);
            rebuildForm();
        });
        m_selectedBox->layout()->addWidget(chip);
        // Shown at once instead of waiting for the layout to do it, because selectedChips() passes
        // over hidden chips.
        chip->show();
    }
    for (QPushButton *chip : std::as_const(m_channelChips)) {
        const QString channel = chip->property("channel").toString();
        // Keeps setChecked() from running the toggled handler, which writes back to m_draft.
        const QSignalBlocker quiet(chip);
        chip->setChecked(channel == u"inapp" || (channel == u"push" && m_draft.sendPush)
                         || (channel == u"email" && m_draft.sendEmail)
                         || (channel == u"whatsapp" && m_draft.sendWhatsapp));
    }
    m_photoButton->setText(m_photoPath ? u"תמונה נבחרה ✓"_s : u"הוסף תמונה"_s);
    m_photoRemove->setVisible(m_photoPath.has_value());
    {
        // Without the blocker, a changed tick would call rebuildForm() from within itself.
        const QSignalBlocker quiet(m_saveRecurring);
        m_saveRecurring->setChecked(m_draft.saveAsRecurring);
    }
    {
        const QSignalBlocker quiet(m_nextChild);
        m_nextChild->setChecked(m_draft.openNextChild);
    }
    m_recurringRow->setVisible(m_draft.saveAsRecurring);
    // Reverses the offset of the day list: no day selects row 0, "every day", and day 0 selects
    // row 1. The box listens to activated, so setting the index here does not write to m_draft.
    m_recurringDay->setCurrentIndex(m_draft.recurringDay ? *m_draft.recurringDay + 1 : 0);
    m_recurringTime->setText(m_draft.recurringTime.toString(u"HH:mm"_s));
}

// Returns the chips in the order of m_draft.items. Those replaced by rebuildForm() may still be
// children of the panel, but they are hidden and so left out.
QList<QPushButton *> MissingItemsScreen::selectedChips() const
{
    QList<QPushButton *> out;
    for (QPushButton *chip : m_selectedBox->findChildren<QPushButton *>(u"MissingSelectedChip"_s))
        if (!chip->isHidden())
            out.append(chip);
    std::sort(out.begin(), out.end(), [](QPushButton *a, QPushButton *b) {
        return a->property("itemIndex").toLongLong() < b->property("itemIndex").toLongLong();
    });
    return out;
}

// Returns null for a key that has no chip.
QPushButton *MissingItemsScreen::channelChip(const QString &channel) const
{
    for (QPushButton *chip : m_channelChips)
        if (chip->property("channel").toString() == channel)
            return chip;
    return nullptr;
}

void MissingItemsScreen::addCustomItem()
{
    // When the draft does not accept the text, it stays in the field for the user to correct and
    // nothing is rebuilt.
    if (m_draft.addCustom(m_custom->text())) {
        m_custom->clear();
        rebuildForm();
    }
}

// Waits for the picker and keeps just the path; the upload happens in submitReport(), once the
// report has an id.
QCoro::Task<> MissingItemsScreen::pickPhoto()
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QString> path = co_await pickAndCropProfilePhoto(this);
    // The screen may be destroyed while the picker is open, so self is checked before any member
    // is written. An empty result leaves an earlier photo in place.
    if (self && path) {
        m_photoPath = path;
        rebuildForm();
    }
}

QCoro::Task<> MissingItemsScreen::pickRecurringTime()
{
    const QPointer<MissingItemsScreen> self(this);
    const std::optional<QTime> time = co_await TimePickerDialog::pick(this, m_draft.recurringTime);
    if (self && time) {
        // Built from hour and minute so that seconds are dropped: 08:30:45 becomes 08:30:00.
        m_draft.recurringTime = QTime(time->hour(), time->minute());
        rebuildForm();
    }
}

// Clears what belongs to one report. The class, child, channels, next-child tick and the
// reminder's day and time stay, ready for another report.
void MissingItemsScreen::resetForm()
{
    m_draft.items.clear();
    m_notes->clear();
    m_photoPath.reset();
    m_draft.saveAsRecurring = false;
    m_custom->clear();
    rebuildForm();
}

// Moves the form to the child after the current one in m_classChildren. When there is none, it
// resets the form and returns to the first tab. Unlike resetForm(), the move leaves the reminder
// tick and a half-typed item as they are.
void MissingItemsScreen::advanceToNextChild()
{
    const std::optional<Child> next = missing_items::nextChild(m_classChildren, m_draft.childId);
    if (!next) {
        resetForm();
        selectTab(0);
        UiBridge::snack(u"סיימת את כל הילדים בכיתה"_s);
        return;
    }
    m_draft.childId = next->id;
    m_draft.items.clear();
    m_notes->clear();
    m_photoPath.reset();
    // Both rebuilds are needed: this one selects the new child in its box, and rebuildForm()
    // clears the old items and photo from view.
    rebuildPickers();
    rebuildForm();
    UiBridge::snack(u"עברנו ל: "_s + next->fullName());
}

// Sends the report first, then its photo, then the recurring reminder, and finally resets the form
// or moves it on. The photo comes second because its upload needs the id from the reply. After a
// wait, self is checked before the screen is used again.
QCoro::Task<> MissingItemsScreen::submitReport()
{
    const QPointer<MissingItemsScreen> self(this);
    if (const std::optional<QString> refusal = m_draft.refusal()) {
        showError(*refusal);
        // Early exits emit submitEnded as well, so a listener hears of an attempt that sent
        // nothing.
        Q_EMIT submitEnded();
        co_return;
    }
    const std::optional<QString> session = token();
    // m_loading turns away a second press while the first report is still on its way.
    if (!session || m_loading) {
        Q_EMIT submitEnded();
        co_return;
    }
    // The draft, notes and photo are copied before the first wait, so the later requests describe
    // the same report even if the form changes in between.
    const missing_items::ReportDraft draft = m_draft;
    const std::optional<QString> notes = missing_items::notesValue(m_notes->toPlainText());
    const std::optional<QString> photo = m_photoPath;
    m_loading = true;
    // Lets the frame reflect the loading state before the request starts.
    rebuildFrame();
    const std::shared_ptr<ApiService> api = m_api;
    try {
        const QJsonObject reply = co_await api->ownerMissingItemsCreate(
            *session, draft.sentChildId(), draft.sentClassId(), draft.itemsJson(), notes, draft.channels());
        if (!self)
            co_return;
        // Stays empty when the reply holds no report object; the photo is then skipped, while the
        // later steps still run.
        std::optional<qint64> id;
        if (reply.value(u"report"_s).isObject()) {
            const QJsonObject report = reply.value(u"report"_s).toObject();
            id = safeInt(report.value(u"id"_s));
            // A reminder of an open report is that report again: it moves to the front.
            const MissingItemReport made = MissingItemReport::fromJson(report);
            // With reports 5, 9 and 3 held and a reply for 9, the list becomes 9, 5, 3. The test
            // for a positive id keeps held reports without a real id from being removed because
            // they share the value 0.
            m_reports.removeIf([&made](const MissingItemReport &held) { return held.id > 0 && held.id == made.id; });
            m_reports.prepend(made);
        }
        if (id && photo) {
            // Has its own try so that a failed upload does not reach the outer catch, which would
            // tell the user that the report itself had failed.
            try {
                co_await api->ownerMissingItemsUploadPhoto(*session, *id, *photo);
                if (self)
                    co_await refreshReports();
            } catch (...) {
                // The report is sent; its photo is not essential.
            }
            // Placed after the inner catch because the screen may have gone during the upload or
            // the refresh, whether or not they succeeded.
            if (!self)
                co_return;
        }
        if (draft.saveAsRecurring) {
            try {
                co_await api->ownerMissingItemsRecurringCreate(*session, draft.sentChildId(), draft.sentClassId(),
                                                               draft.recurringDay, draft.itemsJson(), notes,
                                                               draft.scheduleTime());
                if (self)
                    co_await refreshRecurring();
            } catch (...) {
            }
            if (!self)
                co_return;
        }
        UiBridge::snack(u"הדיווח נשלח להורים"_s, SnackKind::paleSuccess);
        m_loading = false;
        // Reads the copy, so the choice made when the report was sent decides where the form goes
        // next.
        if (draft.openNextChild) {
            advanceToNextChild();
        } else {
            resetForm();
            selectTab(0);
        }
        // The list of reports may have gained or reordered an entry above, and the frame must
        // learn that loading has ended.
        rebuildReports();
        rebuildFrame();
    } catch (...) {
        // Built before the check on self, since it needs the exception and not the screen.
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        // The items, notes and photo are left as they were, so the user can send again without
        // filling in the form anew.
        m_loading = false;
        rebuildFrame();
        showError(u"שגיאה: "_s + text);
    }
    // Reached after success and after failure, but not when the screen was destroyed during a
    // wait.
    Q_EMIT submitEnded();
}

} // namespace nuvela
