/*
 * Builds input rows for the settings sections and ties them to values held elsewhere. A bound
 * control is filled from its value, writes the user's change back and, unless told otherwise,
 * restarts the automatic save; it also leaves a closure in m_refreshers that copies the value to
 * the widget again. refreshAll() runs those closures, and validate() walks the fields that were
 * registered with a validator. The value pointers and this object are captured raw, so both must
 * stay alive as long as the controls can still signal or be refreshed.
 */
#include "screens/owner/settings/settings_controls.h"

#include "services/platform/url_launcher.h"
#include "services/settings/settings_hours.h"
#include "services/settings/settings_links.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/pickers/time_picker_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Shared by textField and dropdown so that both look alike. The @ names and @fs() are not Qt style
// sheet syntax, so the text has to go through AppTheme::setStyle and not straight to
// setStyleSheet.
const QString kSettingsFieldStyle = u"QLineEdit, QComboBox { border: 1px solid @border; border-radius: 12px;"
                                    u" padding: 14px 12px; background: @surface; color: @text; font-size: @fs(14); }"
                                    u" QLineEdit:focus, QComboBox:focus { border: 2px solid @main; }"_s;

// A control with its label above it and `below` pixels under it.
QWidget *labelled(const QString &label, QWidget *control, int below)
{
    // Made without a parent: the caller has to place it in a layout, which then takes ownership.
    auto *box = new QWidget;
    box->setObjectName(u"SettingsControl"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, below);
    column->setSpacing(4);
    // An empty label adds no caption at all, so there is no blank line or spacing above the
    // control; helperText relies on this.
    if (!label.isEmpty()) {
        auto *caption = new QLabel(label, box);
        caption->setObjectName(u"SettingsControlLabel"_s);
        caption->setWordWrap(true);
        AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(13);"_s);
        column->addWidget(caption);
    }
    // The control now belongs to the box and is deleted with it, which is why the refreshers hold
    // it through a QPointer.
    control->setParent(box);
    column->addWidget(control);
    return box;
}

// Picks the key to display without touching the value. With the keys "a" and "b", the value "b"
// gives "b" and the unknown value "x" gives "a"; with no options at all the result is an empty
// string.
QString shownKey(const QString &value, const SettingsControls::Options &options)
{
    for (const auto &[key, label] : options)
        if (key == value)
            return key;
    return options.isEmpty() ? QString() : options.constFirst().first;
}

void showKey(QComboBox *box, const QString &key)
{
    // A refresh is not a choice by the owner, so currentIndexChanged stays silent too. When the
    // key is not found, findData returns -1 and the box shows no selection.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(key));
}

} // namespace

// The context is kept as a QPointer and turns null when the screen is destroyed; code that runs
// late tests it before touching the screen.
SettingsControls::SettingsControls(QWidget *context, std::function<void()> scheduleAutoSave)
    : m_context(context),
      m_scheduleAutoSave(std::move(scheduleAutoSave))
{
}

QWidget *SettingsControls::textField(const QString &label, QString *value, const QString &icon, FieldOptions options)
{
    auto *field = new QLineEdit;
    field->setObjectName(u"SettingsTextField"_s);
    field->setAccessibleName(label);
    AppTheme::setStyle(field, kSettingsFieldStyle);
    // Without an icon name no action is added, so the text starts at the field's normal padding.
    if (!icon.isEmpty())
        field->addAction(appIcon(icon, QColor::fromRgb(AppTheme::kMain)), QLineEdit::LeadingPosition);
    switch (options.keyboard) {
    // Telephone numbers and mail addresses share the direction setting and differ only in the
    // keyboard hint. The hints steer an on-screen keyboard; they do not reject text, which is left
    // to the validator.
    case SettingsKeyboard::phone:
    case SettingsKeyboard::email:
        setDirection(field, Direction::digits);
        field->setInputMethodHints(options.keyboard == SettingsKeyboard::phone ? Qt::ImhDialableCharactersOnly
                                                                               : Qt::ImhEmailCharactersOnly);
        break;
    case SettingsKeyboard::number:
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case SettingsKeyboard::decimal:
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case SettingsKeyboard::url:
        field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        break;
    case SettingsKeyboard::text:
        break;
    }
    field->setText(*value);
    // labelled() installs a QVBoxLayout on the box, so the cast below succeeds and the message
    // lands directly under the field, above the 10 pixel margin.
    QWidget *box = labelled(label, field, 10);
    auto *message = new QLabel(box);
    message->setObjectName(u"SettingsFieldError"_s);
    message->setWordWrap(true);
    AppTheme::setStyle(message, u"color: @errorText; font-size: @fs(12);"_s);
    // Hidden until validate() finds an error; a hidden label takes no room in the layout.
    message->hide();
    qobject_cast<QVBoxLayout *>(box->layout())->addWidget(message);

    const bool autoSave = options.autoSave;
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // never starts a save. The value is written first, so onChanged already sees the new text in
    // the settings values.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [this, value, onChanged = options.onChanged, autoSave](const QString &text) {
                         *value = text;
                         if (onChanged)
                             onChanged(text);
                         if (autoSave)
                             scheduleAutoSave();
                     });
    const QPointer<QLineEdit> shown(field);
    m_refreshers.append([shown, value] {
        // Equal text is left alone because setText moves the cursor to the end and drops the undo
        // history, which would disturb an owner who is typing while a record is applied.
        if (shown && shown->text() != *value) {
            const QSignalBlocker quiet(shown);
            shown->setText(*value);
        }
    });
    // Only fields with a validator are listed, so validate() can call the function without testing
    // it for empty.
    if (options.validator)
        m_checked.append({shown, message, options.validator});
    return box;
}

QWidget *SettingsControls::dropdown(const QString &label, QString *value, const Options &options,
                                    std::function<void(const QString &)> onChanged)
{
    auto *box = new QComboBox;
    box->setObjectName(u"SettingsDropdown"_s);
    box->setAccessibleName(label);
    AppTheme::setStyle(box, kSettingsFieldStyle);
    // The label is what the owner sees and the key travels as item data; showKey and the handler
    // below find entries by that key, not by their position or text.
    for (const auto &[key, text] : options)
        box->addItem(text, key);
    showKey(box, shownKey(*value, options));
    // activated comes only from the user and also when the entry already shown is picked again. So
    // if the value is the unknown "x" and the box shows the first entry "a", choosing "a" replaces
    // "x".
    QObject::connect(box, &QComboBox::activated, box, [this, box, value, onChanged](int index) {
        const QString key = box->itemData(index).toString();
        *value = key;
        if (onChanged)
            onChanged(key);
        scheduleAutoSave();
    });
    const QPointer<QComboBox> shown(box);
    // The options are captured by copy, since the caller's list may be gone when a later refresh
    // runs.
    m_refreshers.append([shown, value, options] {
        if (shown)
            showKey(shown, shownKey(*value, options));
    });
    return labelled(label, box, 10);
}

// Wraps the pointer in a reader and a writer, so both overloads share one implementation.
QCheckBox *SettingsControls::checkRow(const QString &label, bool *value, std::function<void()> afterToggle)
{
    return checkRow(
        label, [value] { return *value; }, [value](bool on) { *value = on; }, std::move(afterToggle));
}

QCheckBox *SettingsControls::checkRow(const QString &label, std::function<bool()> read, std::function<void(bool)> write,
                                      std::function<void()> afterToggle)
{
    auto *check = new QCheckBox(label);
    check->setObjectName(u"SettingsCheckRow"_s);
    AppTheme::setStyle(check, u"QCheckBox { font-size: @fs(14); color: @text; spacing: 8px; padding: 2px 0; }"_s);
    check->setChecked(read());
    // The value is written at once, but the follow-up waits for the next turn of the event loop.
    // The screen is the timer's context, so the call is dropped if the screen is destroyed in
    // between; afterToggle runs before the save is restarted and may still adjust values.
    QObject::connect(check, &QCheckBox::toggled, check, [this, write, afterToggle](bool on) {
        write(on);
        if (!m_context)
            return;
        // Once the screen shows the new state.
        QTimer::singleShot(0, m_context.data(), [this, afterToggle] {
            if (afterToggle)
                afterToggle();
            scheduleAutoSave();
        });
    });
    const QPointer<QCheckBox> shown(check);
    m_refreshers.append([shown, read] {
        if (shown && shown->isChecked() != read()) {
            // toggled also fires for setChecked from code. Without the blocker, applying a loaded
            // record would write the value back and restart the automatic save.
            const QSignalBlocker quiet(shown);
            shown->setChecked(read());
        }
    });
    return check;
}

QWidget *SettingsControls::helperText(const QString &text)
{
    // Style sheets have no line height for labels, so the text is wrapped in rich text. It must be
    // escaped first, otherwise a "<" in it would be read as markup.
    auto *line = new QLabel(u"<div style=\"line-height: 135%;\">"_s + text.toHtmlEscaped() + u"</div>"_s);
    line->setObjectName(u"SettingsHelperText"_s);
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    // Gives screen readers the plain sentence without the surrounding markup.
    line->setAccessibleName(text);
    AppTheme::setStyle(line, u"color: #616161; font-size: @fs(12);"_s);
    return labelled(QString(), line, 8);
}

QWidget *SettingsControls::comingLater(const QString &title)
{
    auto *box = new QWidget;
    box->setObjectName(u"SettingsSectionComingLater"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *heading = new QLabel(title, box);
    heading->setObjectName(u"SettingsSectionComingLaterTitle"_s);
    heading->setWordWrap(true);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    column->addWidget(heading);
    column->addWidget(helperText(u"ההגדרות של קטע זה יתווספו בקרוב."_s));
    return box;
}

void SettingsControls::openExternalWeb(const QString &address)
{
    const QUrl url = settings_links::webAddressOf(address);
    UrlLauncher &launcher = UrlLauncher::instance();
    // The tests run from left to right and stop at the first failure, so the launcher is not asked
    // about an address that is not an external web address. A failure of any of the three leads to
    // the message below.
    if (settings_links::isExternalWebAddress(url) && launcher.canOpen(url) && launcher.open(url))
        return;
    // The message is shown only while the screen is still there.
    if (m_context)
        UiBridge::snack(u"לא ניתן לפתוח את הקישור"_s, SnackKind::info);
}

void SettingsControls::refreshAll()
{
    // Closures run in the order they were added and are not removed when their widget goes; those
    // made in this class then find a null QPointer and do nothing.
    for (const std::function<void()> &refresh : std::as_const(m_refreshers))
        refresh();
}

bool SettingsControls::validate()
{
    bool valid = true;
    // The loop does not stop at the first error, so one pass brings the messages of all listed
    // fields up to date.
    for (const Checked &checked : std::as_const(m_checked)) {
        if (!checked.field || !checked.message)
            continue;
        // Checks the text in the field itself, not the bound value.
        const std::optional<QString> error = checked.validator(checked.field->text());
        checked.message->setText(error.value_or(QString()));
        checked.message->setVisible(error.has_value());
        // Once false it stays false: if the first field fails and the second passes, the result is
        // still false.
        valid = valid && !error;
    }
    return valid;
}

// ---- Further controls of the sections ----

SettingsControls::SwitchRow SettingsControls::switchRow(const QString &title, const QString &subtitle,
                                                        std::function<bool()> read, std::function<void(bool)> write,
                                                        std::function<void()> afterToggle, bool autoSave)
{
    // The parts are returned together so that a section can change the texts or the switch later;
    // the row widget owns the other three.
    SwitchRow made;
    made.row = new QWidget;
    made.row->setObjectName(u"SettingsSwitchRow"_s);
    auto *line = new QHBoxLayout(made.row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    made.title = new QLabel(title, made.row);
    made.title->setObjectName(u"SettingsSwitchTitle"_s);
    made.title->setWordWrap(true);
    AppTheme::setStyle(made.title, u"color: @text; font-size: @fs(14);"_s);
    texts->addWidget(made.title);
    made.subtitle = new QLabel(subtitle, made.row);
    made.subtitle->setObjectName(u"SettingsSwitchSubtitle"_s);
    made.subtitle->setWordWrap(true);
    AppTheme::setStyle(made.subtitle, u"color: #616161; font-size: @fs(12);"_s);
    // The label is made even without a subtitle and only hidden, so the returned pointer can be
    // used to give it a text later.
    made.subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(made.subtitle);
    line->addLayout(texts, 1);
    made.toggle = new QCheckBox(made.row);
    made.toggle->setObjectName(u"SettingsSwitch"_s);
    // The switch carries no text of its own, so it takes its accessible name from the title.
    made.toggle->setAccessibleName(title);
    made.toggle->setCursor(Qt::PointingHandCursor);
    AppTheme::setSwitchLook(made.toggle);
    made.toggle->setChecked(read());
    line->addWidget(made.toggle, 0, Qt::AlignVCenter);
    // Unlike checkRow, afterToggle runs right here, inside the signal and before the switch has
    // been redrawn, and it does not depend on the context.
    QObject::connect(made.toggle, &QCheckBox::toggled, made.toggle, [this, write, afterToggle, autoSave](bool on) {
        write(on);
        if (afterToggle)
            afterToggle();
        if (autoSave)
            scheduleAutoSave();
    });
    const QPointer<QCheckBox> shown(made.toggle);
    m_refreshers.append([shown, read] {
        if (shown && shown->isChecked() != read()) {
            const QSignalBlocker quiet(shown);
            shown->setChecked(read());
        }
    });
    return made;
}

SettingsControls::SwitchRow SettingsControls::switchRow(const QString &title, const QString &subtitle, bool *value,
                                                        std::function<void()> afterToggle)
{
    // Leaves autoSave at its default, so a switch bound to a plain bool restarts the automatic
    // save.
    return switchRow(
        title, subtitle, [value] { return *value; }, [value](bool on) { *value = on; }, std::move(afterToggle));
}

QWidget *SettingsControls::timeField(const QString &label, QString *value, std::function<void()> afterPick)
{
    auto *field = new QPushButton;
    field->setObjectName(u"SettingsTimeField"_s);
    field->setAccessibleName(label);
    field->setCursor(Qt::PointingHandCursor);
    setDirection(field, Direction::digits);
    AppTheme::setStyle(field,
                       u"QPushButton { border: 1px solid @border; border-radius: 12px; padding: 12px 10px;"
                       u" background: @surface; color: @text; font-size: @fs(14); text-align: center; }"
                       u" QPushButton:focus { border: 2px solid @main; }"_s);
    const QPointer<QPushButton> shown(field);
    // One closure serves the first display, every refresh and the moment after a pick. A blank
    // value shows as "--:--" while the value itself stays blank.
    const auto show = [shown, value] {
        if (shown)
            shown->setText(value->trimmed().isEmpty() ? u"--:--"_s : *value);
    };
    show();
    m_refreshers.append(show);
    // The coroutine lambda captures nothing and takes all it needs as parameters: parameters are
    // copied into the coroutine frame, whereas captures would die with the temporary lambda at the
    // first suspension.
    QObject::connect(field, &QPushButton::clicked, field, [this, shown, value, label, show, afterPick]() {
        [](SettingsControls *controls, QPointer<QPushButton> shown, QString *value, QString label,
           std::function<void()> show, std::function<void()> afterPick) -> QCoro::Task<> {
            const std::optional<QTime> picked =
                co_await TimePickerDialog::pick(shown, settings_hours::pickerStart(*value), label);
            // The field may be destroyed while the picker is open. Leaving here, before value and
            // controls are used, keeps a late answer from writing through pointers that may no
            // longer be valid.
            if (!picked || !shown)
                co_return;
            *value = settings_hours::timeText(*picked);
            show();
            if (afterPick)
                afterPick();
            controls->scheduleAutoSave();
        }(this, shown, value, label, show, afterPick);
    });
    return labelled(label, field, 6);
}

QWidget *SettingsControls::textArea(const QString &label, QString *value, int minLines, int maxLines,
                                    const QString &hint)
{
    auto *area = new QPlainTextEdit;
    area->setObjectName(u"SettingsTextArea"_s);
    area->setAccessibleName(label);
    area->setPlaceholderText(hint);
    // Tab moves on to the next control instead of inserting a tab character into the text.
    area->setTabChangesFocus(true);
    AppTheme::setStyle(area,
                       u"QPlainTextEdit { border: 1px solid @border; border-radius: 12px; padding: 8px 10px;"
                       u" background: @surface; color: @text; font-size: @fs(14); }"
                       u" QPlainTextEdit:focus { border: 2px solid @main; }"_s);
    area->setPlainText(*value);
    const int line = area->fontMetrics().lineSpacing();
    // With a line spacing of 20 pixels and the default 2 and 5 lines, the height stays between 68
    // and 128 pixels.
    area->setMinimumHeight(line * minLines + 28);
    area->setMaximumHeight(line * maxLines + 28);
    // There is no signal for typed edits alone here; textChanged also fires for changes made from
    // code. The comparison therefore ends the handler when the text already equals the value, so
    // no needless save starts.
    QObject::connect(area, &QPlainTextEdit::textChanged, area, [this, area, value] {
        if (area->toPlainText() == *value)
            return;
        *value = area->toPlainText();
        scheduleAutoSave();
    });
    const QPointer<QPlainTextEdit> shown(area);
    m_refreshers.append([shown, value] {
        if (shown && shown->toPlainText() != *value) {
            // Keeps a refresh from being taken for typing. As in textField, the text is replaced
            // only when it differs, since setPlainText resets the cursor and the undo history.
            const QSignalBlocker quiet(shown);
            shown->setPlainText(*value);
        }
    });
    return labelled(label, area, 10);
}

QLabel *SettingsControls::heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(u"SettingsHeading"_s);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    return label;
}

QWidget *SettingsControls::divider()
{
    auto *line = new QFrame;
    line->setObjectName(u"SettingsDivider"_s);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @divider;"_s);
    return line;
}

void SettingsControls::onRefresh(std::function<void()> refresh)
{
    // Added at the end of the list, so it runs after the controls that were made before this call.
    // Register it after them if it depends on what they show.
    m_refreshers.append(std::move(refresh));
}

QWidget *SettingsControls::radioRows(const QString &name, QString *value, const Options &options)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The group belongs to the box and allows one marked row, so marking a row clears the one
    // marked before.
    auto *group = new QButtonGroup(box);
    group->setExclusive(true);
    QList<QPointer<QRadioButton>> rows;
    for (const auto &option : options) {
        const QString key = option.first;
        auto *row = new QRadioButton(option.second, box);
        row->setObjectName(u"SettingsRadioRow"_s);
        // Lets mark() below find the row by its key.
        row->setProperty("optionKey", key);
        AppTheme::setStyle(row,
                           u"QRadioButton { font-size: @fs(14); color: @text; spacing: 8px; padding: 3px 0; }"
                           u" QRadioButton::indicator:checked { background: @main; border: 2px solid @main;"
                           u" border-radius: 7px; width: 10px; height: 10px; }"_s);
        group->addButton(row);
        column->addWidget(row);
        rows.append(row);
        // clicked does not fire for setChecked, so marking from code never saves. Clicking the row
        // of the current value does nothing, but if the value is the unknown "x" and the first row
        // "a" is marked in its place, a click on "a" stores it.
        QObject::connect(row, &QRadioButton::clicked, row, [this, value, key] {
            if (*value == key)
                return;
            *value = key;
            scheduleAutoSave();
        });
    }
    // Serves the first display and each refresh. Rows and options are copies, because the closure
    // outlives this call.
    const auto mark = [rows, value, options] {
        const QString key = shownKey(*value, options);
        for (const QPointer<QRadioButton> &row : rows)
            if (row && row->property("optionKey").toString() == key && !row->isChecked()) {
                const QSignalBlocker quiet(row);
                row->setChecked(true);
            }
    };
    mark();
    m_refreshers.append(mark);
    return box;
}

} // namespace nuvela
