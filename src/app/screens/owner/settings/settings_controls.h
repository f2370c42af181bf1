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

    QWidget *context() const { return m_context; }
    void scheduleAutoSave() const
    {
        if (m_scheduleAutoSave)
            m_scheduleAutoSave();
    }

    // ---- For the identity, contact and payment sections ----

    // Runs `refresh` after every apply, with the bound controls.
    void addRefresher(std::function<void()> refresh);
    // An outlined multi-line field of `minLines` to `maxLines` lines with
    // its label above it, bound to `value` untrimmed; every change restarts
    // the automatic save.
    QWidget *multiLineField(const QString &label, QString *value, int minLines, int maxLines);
    // One compact radio row per option; the row of `value` is marked, or the
    // first row while `value` is none of them (the value stays as it is). A
    // choice stores its key and restarts the automatic save.
    QWidget *radioRows(const QString &name, QString *value, const Options &options);
    // A switch (a check box named "SettingsSwitch") with a title and an
    // optional subtitle under it. A toggle stores the value; `afterToggle`
    // runs (when given), then the automatic save is restarted.
    QWidget *switchRow(const QString &title, const QString &subtitle, bool *value,
                       std::function<void()> afterToggle = {});
    // A bold line (a sub-heading inside a section).
    QWidget *boldLine(const QString &text);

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
