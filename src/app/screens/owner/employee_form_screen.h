#pragma once

// Adding a staff member or editing one: the profile photo, the personal
// details with the structured address, the employment details with the
// fixed weekly hours and the position percentage they give, the other
// sections of the record and the notes. Everything goes through the
// owner's data holder; closes with true once the staff member was saved.

#include "models/employee.h"
#include "services/employee_form_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ChildPhotoButton;
class CustomButton;
class ExpandableSection;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

class EmployeeFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without a record a new staff member. With one, `refresh` fetches the
    // record again once the form is shown (the list's copy may be short)
    // and applies it while nothing has been changed yet.
    EmployeeFormScreen(std::optional<Employee> employee, OwnerProvider *owner, AuthProvider *auth, bool refresh = false,
                       QWidget *parent = nullptr);
    ~EmployeeFormScreen() override;

    bool isEdit() const { return m_employee.has_value(); }
    bool isSaving() const { return m_saving; }
    const employee_form::Values &values() const { return m_v; }
    // The request body the save would send now, keys in their order.
    OrderedJson collectData() const;
    // The save sequence of the check button and the main button.
    QCoro::Task<> save();

    NuvelaAppBar *appBar() const { return m_appBar; }
    QToolButton *saveAction() const { return m_saveAction; }
    CustomButton *mainButton() const { return m_main; }
    ChildPhotoButton *photoButton() const { return m_photo; }
    ExpandableSection *section(const QString &title) const;
    QList<ExpandableSection *> sections() const { return m_sections; }
    // The street suggestions shown now, in order (empty while hidden).
    QList<QPushButton *> streetSuggestions() const;
    QToolButton *suggestNumberButton() const { return m_suggestNumber; }
    QCheckBox *dayCheck(int day) const { return m_days.at(std::size_t(day)).check; }
    QComboBox *dayPicker(int day, bool end) const
    {
        return end ? m_days.at(std::size_t(day)).end : m_days.at(std::size_t(day)).start;
    }
    QLabel *weekHoursLabel() const { return m_weekHours; }
    QLabel *percentLabel() const { return m_percent; }
    QWidget *manualHoursBox() const { return m_manualBox; }

private:
    using TextMember = QString employee_form::Values::*;
    using FlagMember = int employee_form::Values::*;
    struct TextBinding {
        QWidget *field;
        TextMember member;
    };
    struct ChoiceBinding {
        QComboBox *box;
        TextMember member;
    };
    struct DayRow {
        QLabel *caption = nullptr;
        QCheckBox *check = nullptr;
        QComboBox *start = nullptr;
        QComboBox *end = nullptr;
        QLabel *off = nullptr;
    };

    ExpandableSection *addSection(const QString &title, const QString &icon, QVBoxLayout *column);
    void buildPersonalSection(QVBoxLayout *body);
    void buildAddressBlock(QVBoxLayout *body);
    void buildEmploymentSection(QVBoxLayout *body);
    QWidget *buildDayRow(int day);
    QWidget *buildSummary();
    void buildNotesSection(QVBoxLayout *body);

    QLineEdit *text(const QString &key, const QString &label, TextMember member,
                    Qt::InputMethodHints hints = Qt::ImhNone);
    QLineEdit *dateField(const QString &key, const QString &label, TextMember member);
    QComboBox *choice(const QString &key, const QString &label, std::span<const LabelRow> rows, TextMember member);
    QWidget *switchField(const QString &key, const QString &label, FlagMember member);
    QComboBox *quarterHourPicker(int day, bool end, const QString &label);
    QWidget *box(const QString &label, QWidget *field, const QString &requiredKey = {});

    QCoro::Task<> pickDate(QLineEdit *field, TextMember member);
    QCoro::Task<> pickPhoto();
    QCoro::Task<> onStreetChanged(QString typed);
    QCoro::Task<> suggestEmpNumber();
    QCoro::Task<> refreshFromBackend();
    void showStreetSuggestions(const QStringList &streets);

    // Puts the state into the controls and the summary.
    void render();
    void rebuildClassChoices();
    // Marks each empty required field; true when none is.
    bool validate();
    void setSaving(bool saving);
    void touched() { m_touched = true; }

    std::optional<Employee> m_employee;
    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    employee_form::Values m_v;
    std::optional<QString> m_newPhoto;
    QStringList m_streets;
    bool m_saving = false;
    bool m_touched = false;

    NuvelaAppBar *m_appBar = nullptr;
    QToolButton *m_saveAction = nullptr;
    ProgressRing *m_savingRing = nullptr;
    CustomButton *m_main = nullptr;
    ChildPhotoButton *m_photo = nullptr;
    QList<ExpandableSection *> m_sections;
    ExpandableSection *m_personal = nullptr;
    QList<TextBinding> m_texts;
    QList<ChoiceBinding> m_choices;
    QList<std::pair<QCheckBox *, FlagMember>> m_switches;
    QHash<QString, QLabel *> m_errors; // required key → its validation line
    QHash<QString, QLineEdit *> m_required; // required key → its field
    QComboBox *m_class = nullptr;
    QWidget *m_dayOffBox = nullptr;
    std::array<DayRow, 6> m_days;
    QLabel *m_weekHours = nullptr;
    QLabel *m_percent = nullptr;
    QWidget *m_manualBox = nullptr;
    QFrame *m_suggestionBox = nullptr;
    QVBoxLayout *m_suggestionColumn = nullptr;
    QToolButton *m_suggestNumber = nullptr;
};

} // namespace nuvela
