#pragma once

// "מחשבון תקינה": the owner models the daycare's classrooms and staff, as
// they are or as planned, and checks them against the supervision law's
// table of group sizes, staff ratios and floor areas. The model is filled by
// hand, from a scenario saved on this device or from the daycare's own
// data; the page writes nothing to the backend. Below the check: the legal
// background, a single-room calculator and a protected-room calculator.

#include "services/children/capacity_calculation.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;
class ExpandableSection;
class NuvelaAppBar;
class OwnerProvider;
class ShelterCalculator;
class SingleClassCalculator;

class CapacityCalcScreen : public QWidget {
    Q_OBJECT
public:
    // The daycare load reads the token of `auth` and the lists of `owner`;
    // without them it only says that no one is signed in.
    CapacityCalcScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent = nullptr);
    ~CapacityCalcScreen() override;

    const capacity::CapacityModel &model() const { return m_model; }
    const capacity::CapacityCheck &lastCheck() const { return m_check; }
    bool showsResults() const { return m_showResults; }
    const QList<QJsonObject> &scenarios() const { return m_scenarios; }
    bool isLoadingFromDaycare() const { return m_loadingFromDaycare; }

    // The page's actions, as its buttons run them.
    void addClassroom();
    void removeClassroom(qint64 id);
    void addStaff();
    void removeStaff(qint64 id);
    void runCheck();
    // Asks for a name and stores the model as a new scenario.
    QCoro::Task<> saveScenario();
    void loadScenario(int position);
    QCoro::Task<> deleteScenario(int position);
    QCoro::Task<> loadFromDaycare();
    QCoro::Task<> pickOpenTime();
    QCoro::Task<> pickCloseTime();

    NuvelaAppBar *appBar() const { return m_bar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *body() const { return m_content; }
    QPushButton *loadButton() const { return m_loadButton; }
    ExpandableSection *scenariosSection() const { return m_scenariosSection; }
    QComboBox *regTypeBox() const { return m_regTypeBox; }
    QComboBox *sectorBox() const { return m_sectorBox; }
    QPushButton *openTimeButton() const { return m_openTime; }
    QPushButton *closeTimeButton() const { return m_closeTime; }
    // The times as the two fields show them ("07:00").
    QString openTimeText() const;
    QString closeTimeText() const;
    QList<QPushButton *> dayButtons() const { return m_days; }
    QLabel *classroomsTitle() const { return m_classroomsTitle; }
    QLabel *staffTitle() const { return m_staffTitle; }
    QLabel *classroomsHint() const { return m_classroomsHint; }
    QLabel *staffHint() const { return m_staffHint; }
    QPushButton *addClassroomButton() const { return m_addClassroom; }
    QPushButton *addStaffButton() const { return m_addStaff; }
    // The card of a classroom or staff member by its id, or null.
    QWidget *classroomCard(qint64 id) const;
    QWidget *staffCard(qint64 id) const;
    CustomButton *checkButton() const { return m_checkButton; }
    QWidget *resultsSection() const { return m_results; }
    // The banner's text while results are shown, else empty.
    QString bannerText() const;
    CustomButton *saveScenarioButton() const { return m_saveButton; }
    SingleClassCalculator *singleClassCalculator() const { return m_single; }
    ShelterCalculator *shelterCalculator() const { return m_shelter; }

Q_SIGNALS:
    // After each save or delete has been written, and after a daycare load.
    void scenariosWritten();
    void daycareLoadEnded();

private:
    class ClassroomCard;
    class StaffCard;

    QWidget *buildSettingsCard();
    QWidget *buildWorkingDaysCard();
    QWidget *buildListCard(const QString &addText, const QString &hint, QLabel **title, QLabel **hintLabel,
                           QPushButton **addButton, QVBoxLayout **list);
    void loadSavedScenarios();
    void writeScenarios();

    void refreshSettings();
    void refreshClassrooms();
    void refreshStaff();
    void refreshAssignmentChoices();
    void refreshResults();
    void refreshScenarios();
    void refreshLoadButton();

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    capacity::CapacityModel m_model;
    capacity::CapacityCheck m_check;
    bool m_showResults = false;
    QList<QJsonObject> m_scenarios;
    bool m_loadingFromDaycare = false;

    NuvelaAppBar *m_bar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_loadButton = nullptr;
    QLabel *m_loadIcon = nullptr;
    QLabel *m_loadText = nullptr;
    QWidget *m_loadRing = nullptr;
    ExpandableSection *m_scenariosSection = nullptr;
    QComboBox *m_regTypeBox = nullptr;
    QComboBox *m_sectorBox = nullptr;
    QPushButton *m_openTime = nullptr;
    QPushButton *m_closeTime = nullptr;
    QList<QPushButton *> m_days;
    QLabel *m_classroomsTitle = nullptr;
    QLabel *m_classroomsHint = nullptr;
    QPushButton *m_addClassroom = nullptr;
    QVBoxLayout *m_classroomList = nullptr;
    QList<ClassroomCard *> m_classroomCards;
    QLabel *m_staffTitle = nullptr;
    QLabel *m_staffHint = nullptr;
    QPushButton *m_addStaff = nullptr;
    QVBoxLayout *m_staffList = nullptr;
    QList<StaffCard *> m_staffCards;
    CustomButton *m_checkButton = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
    QLabel *m_banner = nullptr;
    CustomButton *m_saveButton = nullptr;
    SingleClassCalculator *m_single = nullptr;
    ShelterCalculator *m_shelter = nullptr;
};

} // namespace nuvela
