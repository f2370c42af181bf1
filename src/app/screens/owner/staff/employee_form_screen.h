#pragma once

// Adding a staff member or editing one: the profile photo, the personal
// details with the structured address, the employment details with the
// fixed weekly hours and the position percentage they give, the other
// sections of the record and the notes. Everything goes through the
// owner's data holder; closes with true once the staff member was saved.

#include "models/employee.h"
#include "screens/owner/parts/owner_form_parts.h"
#include "services/staff/employee_form_rules.h"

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
class QRadioButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class EmployeeGpsMapPreview;
class ExpandableSection;
class OwnerProvider;
class ProgressRing;

class EmployeeFormScreen : public QWidget, public owner_form::FramedForm {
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

    // The distance request of the travel card.
    QCoro::Task<> computeDistance();
    QPushButton *distanceButton() const { return m_distanceButton; }
    bool isComputingDistance() const { return m_computingDistance; }
    // The text of the reason box; none while it is hidden.
    std::optional<QString> eligibilityReason() const { return m_eligibleReason; }
    QLabel *reasonBox() const { return m_reasonBox; }
    // The location card.
    void setGpsMode(const QString &mode);
    QRadioButton *gpsModeTile(const QString &mode) const { return m_gpsTiles.value(mode); }
    QPushButton *radiusChip(int meters) const { return m_radiusChips.value(meters); }
    QSlider *radiusSlider() const { return m_radiusSlider; }
    QLabel *radiusSliderValue() const { return m_radiusSliderValue; }
    EmployeeGpsMapPreview *mapPreview() const;
    QLabel *noGpsCentreText() const { return m_noCentre; }
    QWidget *prominentClockRow() const { return m_prominentBox; }
    // The holiday card: shown once its profile was read (once per opening).
    bool holidayProfileLoaded() const { return m_holidayLoaded; }
    QComboBox *holidayCombo(const QString &key) const { return m_holidayCombos.value(key); }
    // The face card's buttons and the name the enrolment pages are given.
    QPushButton *faceEnrolButton() const { return m_faceEnrol; }
    QPushButton *faceChangeButton() const { return m_faceChange; }
    QString faceFlowName() const;

private:
    using Bindings = owner_form::Bindings<employee_form::Values>;
    using TextMember = Bindings::TextMember;
    using FlagMember = int employee_form::Values::*;
    struct DayRow {
        QLabel *caption = nullptr;
        QCheckBox *check = nullptr;
        QComboBox *start = nullptr;
        QComboBox *end = nullptr;
        QLabel *off = nullptr;
    };

    void buildPersonalSection(QVBoxLayout *body);
    void buildAddressBlock(QVBoxLayout *body);
    void buildEmploymentSection(QVBoxLayout *body);
    QWidget *buildDayRow(int day);
    QWidget *buildSummary();
    void buildNotesSection(QVBoxLayout *body);
    void buildHealthSection(QVBoxLayout *body);
    void buildGpsSection(ExpandableSection *section);
    void buildEmergencySection(QVBoxLayout *body);
    void buildBankSection(QVBoxLayout *body);
    void buildSalarySection(QVBoxLayout *body);
    void buildTravelSection(QVBoxLayout *body);
    void buildHolidaySection(ExpandableSection *section);
    void buildBiometricSection(QVBoxLayout *body);
    void buildCertificationsSection(QVBoxLayout *body);
    QWidget *gpsModeTileRow(const QString &value, const QString &title, const QString &subtitle);
    void rebuildQualificationRows();
    void setGpsMeters(const QString &meters);
    // The second half of `render`: visibility and state of those cards.
    void renderSections();
    void renderGpsPreview();
    QCoro::Task<> loadHolidayProfile();
    QCoro::Task<> changeHolidayProfile(QString key, QString value);
    QCoro::Task<> openFaceFlow(bool change);

    QLineEdit *text(const QString &key, const QString &label, TextMember member,
                    Qt::InputMethodHints hints = Qt::ImhNone);
    QLineEdit *dateField(const QString &key, const QString &label, TextMember member);
    QComboBox *choice(const QString &key, const QString &label, std::span<const LabelRow> rows, TextMember member);
    QWidget *switchField(const QString &key, const QString &label, FlagMember member);
    QComboBox *quarterHourPicker(int day, bool end, const QString &label);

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

    ExpandableSection *m_personal = nullptr;
    Bindings m_bound;
    QList<std::pair<QCheckBox *, FlagMember>> m_switches;
    QComboBox *m_class = nullptr;
    QWidget *m_dayOffBox = nullptr;
    std::array<DayRow, 6> m_days;
    QLabel *m_weekHours = nullptr;
    QLabel *m_percent = nullptr;
    QWidget *m_manualBox = nullptr;
    QFrame *m_suggestionBox = nullptr;
    QVBoxLayout *m_suggestionColumn = nullptr;
    QToolButton *m_suggestNumber = nullptr;

    // Pay, travel and bank.
    QWidget *m_globalHoursBox = nullptr;
    QLabel *m_travelNote = nullptr;
    QWidget *m_customRateBox = nullptr;
    QWidget *m_autoDailyBox = nullptr;
    QWidget *m_monthlyPassBox = nullptr;
    QWidget *m_fixedMonthlyBox = nullptr;
    QPushButton *m_distanceButton = nullptr;
    ProgressRing *m_distanceRing = nullptr;
    QLabel *m_reasonBox = nullptr;
    bool m_computingDistance = false;
    std::optional<QString> m_eligibleReason;

    // Location and permissions.
    ExpandableSection *m_gpsSection = nullptr;
    QHash<QString, QRadioButton *> m_gpsTiles;
    QHash<QString, QFrame *> m_gpsTileFrames;
    QWidget *m_customGpsBox = nullptr;
    QHash<int, QPushButton *> m_radiusChips;
    QSlider *m_radiusSlider = nullptr;
    QLabel *m_radiusSliderValue = nullptr;
    QLineEdit *m_kmField = nullptr;
    QVBoxLayout *m_previewColumn = nullptr;
    QPointer<EmployeeGpsMapPreview> m_preview;
    QLabel *m_noCentre = nullptr;
    QFrame *m_hardenedBox = nullptr;
    QWidget *m_prominentBox = nullptr;
    bool m_kmTyping = false;

    // Health, certificates.
    QHash<QString, QPushButton *> m_allergyChips;
    QWidget *m_firstAidDateBox = nullptr;
    QCheckBox *m_safeConduct = nullptr;
    QWidget *m_safeConductDateBox = nullptr;
    QVBoxLayout *m_qualificationColumn = nullptr;
    QString m_qualificationRole;
    QList<std::pair<QCheckBox *, QString>> m_qualificationRows;
    QWidget *m_managerCommitmentBox = nullptr;
    QWidget *m_caregiverCommitmentBox = nullptr;

    // Holiday profile and face enrolment (existing staff members only).
    ExpandableSection *m_holidaySection = nullptr;
    bool m_holidayLoaded = false;
    QHash<QString, QString> m_holiday; // religion, christian_denomination, holiday_choice
    QHash<QString, QComboBox *> m_holidayCombos;
    QWidget *m_denominationBox = nullptr;
    QPushButton *m_faceEnrol = nullptr;
    QPushButton *m_faceChange = nullptr;
};

} // namespace nuvela
