#pragma once

// Registering a new child or editing one: the profile photo, eight
// sections that open and close (the child, registration, allergy chips,
// parents, additional contacts, health, notifications, notes) and the save
// button. Everything goes through the owner's data holder. Closes with true
// once the child was saved.

#include "models/child.h"
#include "screens/owner/parts/owner_form_parts.h"
#include "services/children/child_form_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ChildContactCard;
class ExpandableSection;
class OwnerProvider;

class ChildFormScreen : public QWidget, public owner_form::FramedForm {
    Q_OBJECT
public:
    explicit ChildFormScreen(std::optional<Child> child, OwnerProvider *owner, QWidget *parent = nullptr);
    ~ChildFormScreen() override;

    bool isEdit() const { return m_child.has_value(); }
    bool isSaving() const { return m_saving; }
    // The form's values now, contacts included.
    child_form::Values values() const;
    // The request body the save would send now.
    QJsonObject collectData() const;
    // The save sequence of the check button and the main button.
    QCoro::Task<> save();

    // True once the record as the backend has it now has been shown (edit only).
    bool recordRefreshed() const { return m_recordRefreshed; }
    QList<ChildContactCard *> contactCards() const { return m_cards; }
    QPushButton *addContactButton() const { return m_addContact; }
    QPushButton *addParentButton() const { return m_addParent; }
    QToolButton *closeParent2Button() const { return m_closeParent2; }
    QPushButton *allergyChip(const QString &code) const;
    QPushButton *paymentChip(const QString &choice) const;
    QLabel *parent1Title() const { return m_parent1Title; }
    QLabel *parent2Title() const { return m_parent2Title; }
    QWidget *parent2Block() const { return m_parent2Block; }

private:
    using Bindings = owner_form::Bindings<child_form::Values>;
    using TextMember = Bindings::TextMember;
    using FlagMember = bool child_form::Values::*;

    void buildChildSection(QVBoxLayout *body);
    void buildRegistrationSection(QVBoxLayout *body);
    void buildAllergySection(QVBoxLayout *body);
    void buildParentsSection(QVBoxLayout *body);
    void buildContactsSection(QVBoxLayout *body);
    void buildHealthSection(QVBoxLayout *body);
    void buildNotificationsSection(QVBoxLayout *body);
    void buildNotesSection(QVBoxLayout *body);

    QLineEdit *text(const QString &key, const QString &label, TextMember member,
                    Qt::InputMethodHints digits = Qt::ImhNone);
    QPlainTextEdit *longText(const QString &key, const QString &label, TextMember member, int lines);
    QLineEdit *dateField(const QString &key, const QString &label, TextMember member);
    QComboBox *choice(const QString &key, const QString &label, std::span<const LabelRow> rows, TextMember member);
    QCheckBox *checkRow(const QString &key, const QString &label, FlagMember member);

    QCoro::Task<> pickDate(QLineEdit *field, TextMember member);
    QCoro::Task<> pickPhoto();
    QCoro::Task<> refreshFromBackend();
    QCoro::Task<bool> confirmNoAllergies();
    void loadSettingsIfNeeded();

    // Puts the state into the controls (after filling and the rules that
    // change several values at once).
    void render();
    void rebuildClassChoices();
    void setContacts(const QList<child_form::Contact> &contacts);
    void addContactCard(const child_form::Contact &contact);
    void removeContactCard(ChildContactCard *card);
    // Marks each empty required field of an open section; true when none is.
    bool validate();
    void setSaving(bool saving);

    std::optional<Child> m_child;
    QPointer<OwnerProvider> m_owner;
    child_form::Values m_v;
    std::optional<QString> m_newPhoto;
    bool m_saving = false;
    bool m_recordRefreshed = false;

    ExpandableSection *m_childSection = nullptr;
    ExpandableSection *m_parentsSection = nullptr;
    Bindings m_bound;
    QList<std::pair<QCheckBox *, FlagMember>> m_checks;
    QComboBox *m_class = nullptr;
    QList<QPushButton *> m_allergyChips;
    QList<QPushButton *> m_paymentChips;
    QLabel *m_parent1Title = nullptr;
    QLabel *m_parent2Title = nullptr;
    QWidget *m_parent2Block = nullptr;
    QPushButton *m_addParent = nullptr;
    QToolButton *m_closeParent2 = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QList<ChildContactCard *> m_cards;
    QPushButton *m_addContact = nullptr;
    QWidget *m_healthIssuesBox = nullptr;
    QWidget *m_allergiesBox = nullptr;
    QCheckBox *m_pushSwitch = nullptr;
    QCheckBox *m_inAppSwitch = nullptr;
};

} // namespace nuvela
