#pragma once

// The owner's form for a new class or an existing one, as a bottom sheet.
// After every edit of the room size, the capacity or a head count, and
// every choice in a selector, the regulation check runs again, writes the
// figures it works out back into the form and shows its result. Saving
// sends the class through the owner data holder; the opener hears of the
// outcome through its two callbacks.

#include "models/daycare_class.h"
#include "utils/class_regulation_calculator.h"
#include "utils/field_checks.h"
#include "utils/ordered_json.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace nuvela {

class CustomButton;
class OwnerProvider;

class ClassFormSheet : public BottomSheet {
    Q_OBJECT
public:
    using SavedCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const QString &)>;

    ClassFormSheet(OwnerProvider *owner, std::optional<DaycareClass> existing, SavedCallback onSaved,
                   ErrorCallback onError, QWidget *parent = nullptr);
    ~ClassFormSheet() override;

    bool isEditing() const { return m_existing.has_value(); }
    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *minAgeField() const { return m_minAge; }
    QLineEdit *maxAgeField() const { return m_maxAge; }
    QLineEdit *capacityField() const { return m_capacity; }
    QLineEdit *roomSizeField() const { return m_roomSize; }
    QLineEdit *licensedStaffField() const { return m_licensedStaff; }
    QLineEdit *minStaffField() const { return m_minStaff; }
    QLineEdit *childrenPerStaffField() const { return m_childrenPerStaff; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QLineEdit *mixed0Field() const { return m_mixed0; }
    QLineEdit *mixed15Field() const { return m_mixed15; }
    QLineEdit *mixed24Field() const { return m_mixed24; }
    QComboBox *regulationBox() const { return m_regulationBox; }
    QComboBox *ageGroupBox() const { return m_ageGroupBox; }
    QComboBox *methodBox() const { return m_methodBox; }
    QCheckBox *overrideSwitch() const { return m_override; }
    CustomButton *saveButton() const { return m_save; }
    QWidget *agesRow() const { return m_agesRow; }
    QWidget *mixedSection() const { return m_mixedSection; }
    QLabel *capacityHint() const { return m_capacityHint; }
    QFrame *compliancePanel() const { return m_panel; }

    QString ageGroupType() const { return m_ageGroupType; }
    QString regulationType() const { return m_regulationType; }
    QString mixedCalcMethod() const { return m_mixedMethod; }
    bool overrideCompliance() const { return m_overrideCompliance; }
    const ClassRegulationSnapshot &snapshot() const { return m_snapshot; }
    // The lines of the compliance panel as shown: the labels, then the
    // messages (empty under the independent regulation).
    QStringList panelLines() const;

    // The 15 keys a save sends, in their order.
    OrderedJson requestBody() const;

    void recalculate();
    // Shows under each shown number field whose text cannot be read, and
    // under a maximum age below the minimum, why; true when all can be saved.
    bool checkFields();
    // The line under a field (empty: none shown).
    QString fieldError(const QLineEdit *field) const;
    QCoro::Task<> save();

Q_SIGNALS:
    // The server's detail of the class was read (applied or not).
    void detailRead();
    // A save has ended, sent or not.
    void saveEnded();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildForm();
    // The labelled field with a line under it for why its text cannot be saved.
    QWidget *checkedField(const QString &label, QLineEdit *field, field_checks::Format format,
                          QWidget *parent = nullptr);
    std::optional<QString> problemOf(const QLineEdit *field) const;
    void showProblem(QLineEdit *field);
    void applyClass(const DaycareClass &daycareClass);
    void refreshSections();
    void refreshPanel();
    void refreshSaveButton();
    QCoro::Task<> readDetail(qint64 classId);
    bool isOpen() const { return !m_closed; }

    QPointer<OwnerProvider> m_owner;
    std::optional<DaycareClass> m_existing;
    SavedCallback m_onSaved;
    ErrorCallback m_onError;

    QString m_ageGroupType = QStringLiteral("24_plus");
    QString m_regulationType = QStringLiteral("standard");
    QString m_mixedMethod = QStringLiteral("dominant");
    bool m_overrideCompliance = false;
    ClassRegulationSnapshot m_snapshot;
    bool m_guard = false;
    bool m_closed = false;

    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_minAge = nullptr;
    QLineEdit *m_maxAge = nullptr;
    QLineEdit *m_capacity = nullptr;
    QLineEdit *m_roomSize = nullptr;
    QLineEdit *m_licensedStaff = nullptr;
    QLineEdit *m_minStaff = nullptr;
    QLineEdit *m_childrenPerStaff = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLineEdit *m_mixed0 = nullptr;
    QLineEdit *m_mixed15 = nullptr;
    QLineEdit *m_mixed24 = nullptr;
    QComboBox *m_regulationBox = nullptr;
    QComboBox *m_ageGroupBox = nullptr;
    QComboBox *m_methodBox = nullptr;
    QLabel *m_methodHint = nullptr;
    QCheckBox *m_override = nullptr;
    CustomButton *m_save = nullptr;
    QWidget *m_agesRow = nullptr;
    QWidget *m_mixedSection = nullptr;
    QLabel *m_capacityHint = nullptr;
    QFrame *m_panel = nullptr;
    QVBoxLayout *m_panelLines = nullptr;
    struct Checked {
        field_checks::Format format;
        QLabel *error = nullptr;
    };
    QHash<const QLineEdit *, Checked> m_checked;
};

} // namespace nuvela
