#pragma once

// The controls every settings section builds from: a labelled text field
// and a labelled drop-down, each bound to one value of the settings
// document and restarting the screen's automatic save on every change; a
// check-box row; a grey explanatory line; the line of a section whose
// content comes later; and the opener of outside web pages.
//
// A bound control shows its value when it is made and again after every
// apply of a loaded record (refreshAll); the values are the screen's, the
// controls only show and change them. validate() runs the fields'
// validators, as the screen's Save does before sending.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace nuvela {

enum class SettingsKeyboard { text, number, decimal, phone, email, url };

class SettingsControls {
public:
    // An error message for a text, none when it is fine.
    using Validator = std::function<std::optional<QString>(const QString &text)>;
    using Options = QList<QPair<QString, QString>>; // key, label

    struct FieldOptions {
        SettingsKeyboard keyboard = SettingsKeyboard::text;
        std::function<void(const QString &)> onChanged;
        Validator validator;
        // Off only where a change must not be saved by itself.
        bool autoSave = true;
    };

    // `context` is the screen (snack bars, and whether it is still open);
    // `scheduleAutoSave` restarts the screen's automatic save.
    SettingsControls(QWidget *context, std::function<void()> scheduleAutoSave);

    // The field under its label with a leading icon, 10 pixels above the
    // next control; left to right for telephone numbers and mail addresses.
    QWidget *textField(const QString &label, QString *value, const QString &icon, FieldOptions options);
    QWidget *textField(const QString &label, QString *value, const QString &icon)
    {
        return textField(label, value, icon, FieldOptions{});
    }
    // The drop-down offers `options` in order and shows the value's entry,
    // or the first while the value is none of them (the value stays as it
    // is until the owner picks one).
    QWidget *dropdown(const QString &label, QString *value, const Options &options,
                      std::function<void(const QString &)> onChanged = {});
    // A compact check box with the box at the leading side. A toggle stores
    // the value; once the screen has drawn it, `afterToggle` runs (when
    // given) and then the automatic save is restarted.
    QCheckBox *checkRow(const QString &label, bool *value, std::function<void()> afterToggle = {});
    // The same over a value that is read and written through two functions.
    QCheckBox *checkRow(const QString &label, std::function<bool()> read, std::function<void(bool)> write,
                        std::function<void()> afterToggle = {});
    // The grey explanatory line, 8 pixels above the next control.
    QWidget *helperText(const QString &text);
    // The body of a section whose content this build does not have yet.
    QWidget *comingLater(const QString &title);

    // Opens a web page (http or https only) in the system browser; says so
    // when it cannot.
    void openExternalWeb(const QString &address);

    // Every bound control shows its value again (after an apply).
    void refreshAll();
    // Runs every validator, shows the messages under their fields and
    // clears the others; true when none failed.
    bool validate();

    // ---- Further controls of the sections ----

    // A switch row: the title, with its subtitle in small grey type beneath
    // (none when empty), at the start and the switch at the end. A toggle
    // stores the value, runs `afterToggle` (when given) and restarts the
    // automatic save (unless `autoSave` is off: a value saved on its own).
    struct SwitchRow {
        QWidget *row = nullptr;
        QCheckBox *toggle = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
    };
    SwitchRow switchRow(const QString &title, const QString &subtitle, std::function<bool()> read,
                        std::function<void(bool)> write, std::function<void()> afterToggle = {}, bool autoSave = true);
    SwitchRow switchRow(const QString &title, const QString &subtitle, bool *value,
                        std::function<void()> afterToggle = {});
    // A read-only time field ("HH:MM") under its label, its text centred; a
    // tap opens the 24-hour picker at the field's time, and a picked time is
    // written, `afterPick` runs (when given) and the automatic save restarts.
    QWidget *timeField(const QString &label, QString *value, std::function<void()> afterPick = {});
    // A text field of several lines (its height between `minLines` and
    // `maxLines` lines of text), bound like textField.
    QWidget *textArea(const QString &label, QString *value, int minLines = 2, int maxLines = 5,
                      const QString &hint = {});
    // A bold heading line, and a thin divider.
    QLabel *heading(const QString &text);
    QWidget *divider();
    // `refresh` runs with the bound controls after every apply (refreshAll),
    // for what a section shows or hides after its values.
    void onRefresh(std::function<void()> refresh);

    QWidget *context() const { return m_context; }
    void scheduleAutoSave() const
    {
        if (m_scheduleAutoSave)
            m_scheduleAutoSave();
    }

    // One compact radio row per option; the row of `value` is marked, or the
    // first row while `value` is none of them (the value stays as it is). A
    // choice stores its key and restarts the automatic save.
    QWidget *radioRows(const QString &name, QString *value, const Options &options);

private:
    struct Checked {
        QPointer<QLineEdit> field;
        QPointer<QLabel> message;
        Validator validator;
    };

    QPointer<QWidget> m_context;
    std::function<void()> m_scheduleAutoSave;
    QList<std::function<void()>> m_refreshers;
    QList<Checked> m_checked;
};

} // namespace nuvela
