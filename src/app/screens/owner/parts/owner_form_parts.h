#pragma once

// The parts the owner's two record forms (a child, a staff member) share:
// the app bar with its check button and saving ring over the scrolling
// column with the profile photo, the sections and the main button; the
// required fields with their validation lines; the date fields and the
// class drop-down.

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QString>

#include "utils/field_checks.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace nuvela {

class ChildPhotoButton;
class CustomButton;
class ExpandableSection;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

namespace owner_form {

// Runs `onTap` when the widget is clicked.
class TapFilter : public QObject {
public:
    TapFilter(QWidget *field, std::function<void()> onTap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// The frame of a record form. Its names start with the form's prefix
// ("ChildForm": ChildFormScreen, ChildFormSaveAction, ChildFormScroll,
// ChildFormBody, ChildFormSection, ChildFormMainButton).
struct Frame {
    QWidget *screen = nullptr;
    QString prefix;
    NuvelaAppBar *appBar = nullptr;
    QToolButton *saveAction = nullptr;
    ProgressRing *savingRing = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
    ChildPhotoButton *photo = nullptr;
    CustomButton *main = nullptr;
    QList<ExpandableSection *> sections;

    // The app bar titled `title` with the check button running `onSave`,
    // the scrolling column and the photo with its caption at its top.
    void build(QWidget *form, const QString &namePrefix, const QString &title, const std::function<void()> &onSave);
    ExpandableSection *addSection(const QString &title, const QString &icon, bool open = false);
    // The section titled `title`; none when the form has no such section.
    ExpandableSection *section(const QString &title) const;
    // The main button at the end of the column, running `onSave`.
    void addMainButton(const QString &text, const QString &icon, const std::function<void()> &onSave);
    // While saving the ring stands for the check button and neither the
    // main button nor the photo takes a tap.
    void showSaving(bool saving) const;
};

// What a text field must hold (a number, a phone, an e-mail address…);
// read by RequiredFields for the field it lays out.
void setFormat(QWidget *field, field_checks::Format format);
field_checks::Format formatOf(const QWidget *field);
// The format a field's keyboard hints stand for: a phone for dialable
// characters, an e-mail address, digits, a number; none for plain text.
field_checks::Format formatForHints(Qt::InputMethodHints hints);

// The required fields of a form, the fields that must be readable (a
// number, a phone…), and the validation line under each.
class RequiredFields {
public:
    // The field under its label; with a key it is required. A text field
    // with a format (setFormat) is checked as well, key or not.
    QWidget *box(const QString &label, QWidget *field, const QString &key = {});
    // Shows `message` under each empty required field `checked` accepts
    // (each one without it), and the format's line under each field whose
    // text cannot be read; clears the others and opens the sections of the
    // fields it marked. True when nothing was marked. A line shown goes as
    // soon as its field is right.
    bool mark(QStringView message, const std::function<bool(const QString &key)> &checked = {});

private:
    struct Entry {
        QString key; // empty: not required
        QLabel *error = nullptr;
        QLineEdit *edit = nullptr; // the text the entry reads (null: a drop-down)
        QString requiredMessage; // the message of the last mark()
        bool requiredChecked = true;
    };
    // The line an entry shows now (empty: none).
    QString problemOf(const Entry &entry) const;
    void show(Entry &entry, const QString &problem);

    QList<Entry> m_entries;
};

// What a record form shows of its frame, and its labelled fields.
class FramedForm {
public:
    NuvelaAppBar *appBar() const { return m_frame.appBar; }
    QToolButton *saveAction() const { return m_frame.saveAction; }
    CustomButton *mainButton() const { return m_frame.main; }
    ChildPhotoButton *photoButton() const { return m_frame.photo; }
    ExpandableSection *section(const QString &title) const { return m_frame.section(title); }
    QList<ExpandableSection *> sections() const { return m_frame.sections; }

protected:
    QWidget *box(const QString &label, QWidget *field, const QString &requiredKey = {})
    {
        return m_required.box(label, field, requiredKey);
    }

    Frame m_frame;
    RequiredFields m_required;
};

// Shows `value` in a one-line or a longer text field, its signals blocked,
// unless it shows it already.
void showText(QWidget *field, const QString &value);
// Shows `value` in a drop-down, its signals blocked; nothing when no row holds it.
void showChoice(QComboBox *box, const QString &value);

// The text fields and drop-downs of a form, each bound to a member of its values.
template <class Values>
struct Bindings {
    using TextMember = QString Values::*;
    struct Text {
        QWidget *field;
        TextMember member;
    };
    struct Choice {
        QComboBox *box;
        TextMember member;
    };
    QList<Text> texts;
    QList<Choice> choices;

    // Puts `values` into the fields.
    void show(const Values &values) const
    {
        for (const Text &text : texts)
            showText(text.field, values.*(text.member));
        for (const Choice &choice : choices)
            showChoice(choice.box, values.*(choice.member));
    }
};

// Makes a text field a date field: read only, digits, the calendar at its
// end, `onTap` on a click.
void makeDateField(QLineEdit *field, const std::function<void()> &onTap);
// The class drop-down named `name`; `fillClasses` gives it its rows.
QComboBox *classPicker(const QString &name);
// "לא משויך" and the daycare's classes, showing `classId`; left alone
// while the rows are the same.
void fillClasses(QComboBox *box, const OwnerProvider *owner, qint64 classId);

} // namespace owner_form

} // namespace nuvela
