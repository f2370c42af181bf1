/*
 * Builds the three popups of the weekly schedule and turns the user's choice into a plain variant
 * map. The shift editor keeps a working copy of the cell in m_cell; its place box, time buttons
 * and approval box write there and call refresh(), which asks the availability rules again and
 * shows or hides the warning part. Saving runs result() and toMap(), and the caller reads the
 * answer back with fromMap(). The setup gate closes with the target of the item chosen, while the
 * messages sheet lists text and leaves copying to whoever listens to copyAsked.
 */
#include "screens/owner/schedule/schedule_dialogs.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace sw = schedule_week;

namespace {

// The row is disabled so it shows as a caption that cannot be chosen. Its data is an invalid
// QVariant, so it carries neither a class id nor a role key.
void addHeading(QComboBox *box, const QString &text)
{
    box->addItem(text, QVariant());
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
        model->item(box->count() - 1)->setEnabled(false);
}

QLabel *scheduleLine(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Without AlignAbsolute Qt would mirror AlignRight to the left edge in these right-to-left
    // dialogs.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// Without an employee the dialog still works, but it shows no name line and warningDue() stays
// false. The widgets are filled from the cell before their signals are connected, so building the
// dialog does not change m_cell.
ShiftEditorDialog::ShiftEditorDialog(std::optional<Employee> employee, QString day, sw::Cell cell,
                                     const QList<DaycareClass> &classes, QWidget *parent)
    : DismissibleModalCard(u"ערוך שיבוץ"_s, QString(), parent),
      m_employee(std::move(employee)),
      m_day(std::move(day)),
      m_cell(std::move(cell))
{
    setObjectName(u"ShiftEditorDialog"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = box();
    if (m_employee)
        body()->addWidget(
            scheduleLine(m_employee->firstName + u' ' + m_employee->lastName + u" · "_s + sw::dayLabel(m_day),
                         u"color: @secondaryText; font-size: @fs(13);"_s, host));
    m_place = new QComboBox(host);
    m_place->setObjectName(u"ShiftEditorPlace"_s);
    m_place->setAccessibleName(u"שיוך — כיתה או תפקיד מיוחד"_s);
    m_place->addItem(u"— ללא שיבוץ —"_s, QString());
    if (!classes.isEmpty()) {
        addHeading(m_place, u"— כיתות —"_s);
        // Class ids are stored as text because they share the classId field with the role keys
        // below: class 7 gives "7", the opening role gives "opening".
        for (const DaycareClass &cls : classes)
            m_place->addItem(u"🏫 "_s + cls.name, QString::number(cls.id));
    }
    addHeading(m_place, u"— תפקידים מיוחדים —"_s);
    m_place->addItem(u"🌅 פתיחה"_s, u"opening"_s);
    m_place->addItem(u"🌙 סגירה"_s, u"closing"_s);
    m_place->addItem(u"🔄 עובר/ת בין כיתות"_s, u"floating"_s);
    // An empty cell leaves the box with nothing selected instead of on the row for no assignment.
    // An id without a row also gives -1, and m_cell keeps that id until the user picks something.
    const int chosen = m_cell.classId.isEmpty() ? -1 : m_place->findData(m_cell.classId);
    m_place->setCurrentIndex(chosen);
    // Connected only after the first selection: the handler calls refresh(), which uses the
    // buttons, warning and note that are created further down. The row for no assignment has an
    // empty string as data, so choosing it empties classId.
    connect(m_place, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_cell.classId = index < 0 ? QString() : m_place->itemData(index).toString();
        refresh();
    });
    body()->addWidget(labelledField(u"שיוך — כיתה או תפקיד מיוחד"_s, m_place, host));

    auto *times = new QHBoxLayout;
    m_startButton = new QPushButton(host);
    m_startButton->setObjectName(u"ShiftEditorStart"_s);
    m_startButton->setProperty("buttonStyle", u"outlined"_s);
    m_endButton = new QPushButton(host);
    m_endButton->setObjectName(u"ShiftEditorEnd"_s);
    m_endButton->setProperty("buttonStyle", u"outlined"_s);
    // The returned task is dropped on purpose; the coroutine keeps running and writes the time
    // itself when the picker closes.
    connect(m_startButton, &QPushButton::clicked, this, [this] { pick(true); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { pick(false); });
    times->addWidget(labelledField(u"התחלה"_s, m_startButton, host), 1);
    times->addWidget(labelledField(u"סיום"_s, m_endButton, host), 1);
    body()->addLayout(times);

    m_warningBox = new QFrame(host);
    m_warningBox->setObjectName(u"ShiftEditorWarningBox"_s);
    m_warningBox->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_warningBox,
                       u"#ShiftEditorWarningBox { background: #FFF3E0; border: 1px solid #FFB74D;"
                       u" border-radius: 8px; }"_s);
    auto *warningRow = new QHBoxLayout(m_warningBox);
    auto *icon = new QLabel(m_warningBox);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor(0xE6, 0x51, 0x00)).pixmap(20, 20));
    warningRow->addWidget(icon, 0, Qt::AlignTop);
    m_warning = scheduleLine(QString(), u"color: #E65100; font-size: @fs(12);"_s, m_warningBox);
    m_warning->setObjectName(u"ShiftEditorWarning"_s);
    warningRow->addWidget(m_warning, 1);
    body()->addWidget(m_warningBox);
    m_approval = new QCheckBox(u"אישור מנהל לחריגה מזמינות (יישמר על השיבוץ)"_s, host);
    m_approval->setObjectName(u"ShiftEditorApproval"_s);
    // Set before the connection below, since toggled leads to refresh() and m_note and m_save do
    // not exist yet.
    m_approval->setChecked(m_cell.overrideAvailability.value_or(false));
    connect(m_approval, &QCheckBox::toggled, this, [this](bool on) {
        m_cell.overrideAvailability = on;
        refresh();
    });
    body()->addWidget(m_approval);
    m_note = new QLineEdit(m_cell.overrideNote.value_or(QString()), host);
    m_note->setObjectName(u"ShiftEditorNote"_s);
    m_note->setMaxLength(120);
    m_note->setPlaceholderText(u"הערה (אופציונלי) — סיבת האישור"_s);
    m_note->setAccessibleName(m_note->placeholderText());
    m_note->setCursorPosition(int(m_note->text().size()));
    // No refresh() is needed here, because the text affects neither the warning nor the save
    // button. result() reads the field itself and trims it.
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString &text) { m_cell.overrideNote = text; });
    body()->addWidget(m_note);

    auto *cancel = new QPushButton(u"ביטול"_s, host);
    cancel->setObjectName(u"ShiftEditorCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_save = new QPushButton(host);
    m_save->setObjectName(u"ShiftEditorSave"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Repeats the condition that disables the button in refresh(), so a shift outside the
        // availability cannot leave the dialog without the approval.
        if (warningDue() && !m_approval->isChecked())
            return;
        finish(QVariantMap{{u"cell"_s, toMap(result())}});
    });
    actions()->addWidget(cancel);
    actions()->addWidget(m_save);
    // The first point at which every widget that refresh() touches exists.
    refresh();
}

// Three things must hold: the employee is known, some place is chosen, and the times do not fit
// the availability for the day. Special roles count like classes, because only an empty classId is
// left out.
bool ShiftEditorDialog::warningDue() const
{
    return m_employee && !m_cell.classId.isEmpty()
        && !sw::checkAvailability(*m_employee, m_day, m_cell.start, m_cell.end).fits;
}

// Sets both times without the picker. The warning and the save button follow at once through
// refresh().
void ShiftEditorDialog::setTimes(const QString &start, const QString &end)
{
    m_cell.start = start;
    m_cell.end = end;
    refresh();
}

// The approval is stored only while it is needed. If the user ticks it and then moves the times
// back within the availability, the cell is saved with overrideAvailability false and no note. A
// note of blanks only is dropped as well, while the typed text in m_cell stays untouched.
std::optional<sw::Cell> ShiftEditorDialog::result() const
{
    if (m_cell.classId.isEmpty())
        return std::nullopt;
    sw::Cell cell = m_cell;
    const bool due = warningDue();
    cell.overrideAvailability = due && m_approval->isChecked();
    const QString note = m_note->text().trimmed();
    if (due && m_approval->isChecked() && !note.isEmpty())
        cell.overrideNote = note;
    else
        cell.overrideNote.reset();
    return cell;
}

// An absent cell becomes a map with just an empty class_id, which fromMap() turns back into
// nullopt. The two override keys are written only when set, so the reader can tell unset from
// false or from an empty note.
QVariantMap ShiftEditorDialog::toMap(const std::optional<sw::Cell> &cell)
{
    if (!cell)
        return {{u"class_id"_s, QString()}};
    QVariantMap map{{u"class_id"_s, cell->classId}, {u"start"_s, cell->start}, {u"end"_s, cell->end}};
    if (cell->overrideAvailability)
        map.insert(u"override_availability"_s, *cell->overrideAvailability);
    if (cell->overrideNote)
        map.insert(u"override_note"_s, *cell->overrideNote);
    return map;
}

std::optional<sw::Cell> ShiftEditorDialog::fromMap(const QVariantMap &map)
{
    if (map.value(u"class_id"_s).toString().isEmpty())
        return std::nullopt;
    sw::Cell cell{map.value(u"class_id"_s).toString(), map.value(u"start"_s).toString(), map.value(u"end"_s).toString(),
                  std::nullopt, std::nullopt};
    // contains() is asked first because value() on a missing key would give false and turn an
    // unset approval into a refused one.
    if (map.contains(u"override_availability"_s))
        cell.overrideAvailability = map.value(u"override_availability"_s).toBool();
    if (map.contains(u"override_note"_s))
        cell.overrideNote = map.value(u"override_note"_s).toString();
    return cell;
}

// Opens the picker at the current start or end time and waits. A dismissed picker gives no value
// and leaves the cell as it was; a picked 7:05 is stored as "07:05".
QCoro::Task<> ShiftEditorDialog::pick(bool start)
{
    // The dialog can be closed and deleted while the picker is open, so members may be used after
    // the wait only when this pointer is still set.
    const QPointer<ShiftEditorDialog> self(this);
    const QString current = start ? m_cell.start : m_cell.end;
    const std::optional<QTime> picked = co_await TimePickerDialog::pick(this, sw::pickerTime(current));
    if (!self || !picked)
        co_return;
    (start ? m_cell.start : m_cell.end) = picked->toString(u"HH:mm"_s);
    refresh();
}

// Brings the widgets in line with m_cell and has to run after each change of place, times or
// approval. Hiding the approval box does not untick it, so an earlier tick counts again if the
// times leave the availability once more.
void ShiftEditorDialog::refresh()
{
    m_startButton->setText(m_cell.start);
    m_endButton->setText(m_cell.end);
    const bool due = warningDue();
    if (due && m_employee)
        m_warning->setText(sw::checkAvailability(*m_employee, m_day, m_cell.start, m_cell.end).message);
    m_warningBox->setVisible(due);
    m_approval->setVisible(due);
    // The note belongs to the approval, so it appears only once the box is ticked.
    m_note->setVisible(due && m_approval->isChecked());
    m_save->setText(due && m_approval->isChecked() ? u"שמור עם אישור חריגה"_s : u"שמור"_s);
    // Saving is blocked in one case only: a warning is due and the approval is not ticked.
    m_save->setEnabled(!due || m_approval->isChecked());
}

ScheduleSetupDialog::ScheduleSetupDialog(const QList<QJsonObject> &items, QWidget *parent)
    : DismissibleModalCard(u"לפני סידור: יש להשלים הגדרות"_s, QString(), parent)
{
    setObjectName(u"ScheduleSetupDialog"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = box();
    body()->addWidget(scheduleLine(u"חסרים נתונים לסידור/מחולל. השתמשו בכפתורי העריכה, שמרו, ואז «בדיקה מחדש»."_s,
                                   u"color: @text; font-size: @fs(13);"_s, host));
    for (const QJsonObject &item : items) {
        auto *card = new QFrame(host);
        card->setObjectName(u"ScheduleSetupItem"_s);
        card->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(card, u"#ScheduleSetupItem { background: #FFF8E1; border-radius: 8px; }"_s);
        auto *row = new QVBoxLayout(card);
        row->addWidget(scheduleLine(item.value(u"message"_s).toString(), u"color: @text;"_s, card));
        const QString target = item.value(u"target"_s).toString();
        // An item without a target is shown as text only, since there is no screen to send the
        // user to.
        if (!target.isEmpty()) {
            auto *button = new QPushButton(sw::setupActionLabel(target), card);
            button->setObjectName(u"ScheduleSetupAction"_s);
            button->setProperty("buttonStyle", u"outlined"_s);
            button->setProperty("target", target);
            // The answer is complete before the connection and is copied into the lambda, so each
            // button closes the dialog with its own target. The employee id is added only when the
            // item holds a usable one.
            QVariantMap answer{{u"target"_s, target}};
            if (const std::optional<qint64> id = sw::setupEmployeeId(item.value(u"employee_id"_s)))
                answer.insert(u"employee_id"_s, *id);
            connect(button, &QPushButton::clicked, this, [this, answer] { finish(answer); });
            row->addWidget(button, 0, Qt::AlignRight | Qt::AlignAbsolute);
            m_buttons.append(button);
        }
        body()->addWidget(card);
    }
    m_close = new QPushButton(u"סגור"_s, host);
    m_close->setObjectName(u"ScheduleSetupClose"_s);
    m_close->setProperty("buttonStyle", u"text"_s);
    connect(m_close, &QPushButton::clicked, this, [this] { finish(); });
    actions()->addWidget(m_close);
    m_recheck = new QPushButton(u"בדיקה מחדש"_s, host);
    m_recheck->setObjectName(u"ScheduleSetupRecheck"_s);
    connect(m_recheck, &QPushButton::clicked, this, [this] { finish(QVariantMap{{u"recheck"_s, true}}); });
    actions()->addWidget(m_recheck);
}

// A single warning is enough to give the heading the warning icon and colour; with notices alone
// it shows the blue info icon.
GeneratorMessagesSheet::GeneratorMessagesSheet(const QStringList &warnings, const QStringList &notices, QWidget *parent)
    : BottomSheet(0.7, parent)
{
    setObjectName(u"GeneratorMessagesSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);
    QWidget *host = panel();
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(host);
    icon->setPixmap(appIcon(warnings.isEmpty() ? u"info"_s : u"warning_2"_s,
                            warnings.isEmpty() ? QColor(0x19, 0x76, 0xD2) : QColor(0xE6, 0x51, 0x00))
                        .pixmap(22, 22));
    heading->addWidget(icon);
    auto *title = scheduleLine(sw::messagesSheetTitle(warnings.size(), notices.size()),
                               u"font-size: @fs(16); font-weight: bold; color: @heading;"_s, host);
    title->setObjectName(u"GeneratorMessagesTitle"_s);
    heading->addWidget(title, 1);
    content()->addLayout(heading);
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *page = new QWidget;
    auto *list = new QVBoxLayout(page);
    // Captures by reference, which is fine because it is called only inside this constructor.
    const auto section = [&](const QString &caption, const QStringList &lines, const QString &colour) {
        list->addWidget(scheduleLine(caption, u"font-weight: 600; color: @text;"_s, page));
        for (const QString &text : lines) {
            QLabel *line = scheduleLine(u"• "_s + text, u"color: %1;"_s.arg(colour), page);
            line->setObjectName(u"GeneratorMessageLine"_s);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            list->addWidget(line);
        }
    };
    if (!warnings.isEmpty())
        section(u"דורש תשומת לב"_s, warnings, u"#E65100"_s);
    // The gap separates the two groups, so it is left out when only one of them is shown.
    if (!warnings.isEmpty() && !notices.isEmpty())
        list->addSpacing(12);
    if (!notices.isEmpty())
        section(u"מידע (לא אזהרה)"_s, notices, u"#1976D2"_s);
    list->addStretch();
    scroll->setWidget(page);
    content()->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    m_copy = new QPushButton(u"העתק הכל ללוח"_s, host);
    m_copy->setObjectName(u"GeneratorMessagesCopy"_s);
    m_copy->setProperty("buttonStyle", u"outlined"_s);
    // Copying does not close the sheet; the screen that opened it holds the texts and fills the
    // clipboard.
    connect(m_copy, &QPushButton::clicked, this, &GeneratorMessagesSheet::copyAsked);
    m_close = new QPushButton(u"סגור"_s, host);
    m_close->setObjectName(u"GeneratorMessagesClose"_s);
    connect(m_close, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    content()->addLayout(buttons);
}

} // namespace nuvela
