/*
 * Declares the page widget that gathers one child's entry into a draft and stores it. The tab that
 * opens it passes a copy of the child, a callback to run after a save, an optional starting type
 * and the session's holders. The long work, which is sending the form, taking a photo and having
 * one described, is done by coroutines that report their end through argument-free signals. The
 * form's widgets are kept as plain pointers and handed out by accessors, so a caller can drive and
 * read the form without knowing its layout.
 */
#pragma once

// "דיווח חדש: <name>": the page that records one entry in a child's daily
// journal — a meal, a sleep, a diaper, an illness, an incident, a safety
// report or a note — with its severity, whether the parents see it,
// whether it needs a follow-up and an optional photo, which the AI service
// can describe. Incident and safety reports offer the insurance agency's
// forms while the daycare has them switched on.

#include "models/child.h"
#include "screens/owner/journal/journal_screen.h"
#include "services/journal/journal_rules.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace nuvela {

class ApiService;
class NuvelaAppBar;

class AddJournalEntryScreen : public QWidget {
    Q_OBJECT
public:
    // The child is taken by value, so a later choice in the opening tab does not change whom this
    // entry is about. The tab's general add button passes no initialType, while its summary chips
    // pass one, for example "meal". The callback may outlive its opener; the tab guards for that
    // inside the callback itself.
    AddJournalEntryScreen(Child child, std::function<void()> onSaved, std::optional<QString> initialType = std::nullopt,
                          JournalHolders holders = {}, QWidget *parent = nullptr);
    ~AddJournalEntryScreen() override;

    // Checks the form and stores the entry.
    QCoro::Task<> submit();
    // A photo from the camera at quality 80.
    QCoro::Task<> pickPhoto();
    // A photo from the camera that the AI service describes.
    QCoro::Task<> pickPhotoWithAi();
    // A type chip chosen.
    void chooseType(const QString &type);

    const journal::ChildEntryDraft &draft() const { return m_draft; }
    // Writing through this reference cannot trigger a redraw, because nothing here is told of the
    // change. A caller that changes the draft this way must not expect the widgets to follow at
    // once.
    journal::ChildEntryDraft &draft() { return m_draft; }
    const std::optional<QString> &photo() const { return m_photo; }
    bool saving() const { return m_saving; }
    bool aiDescribing() const { return m_aiDescribing; }

    NuvelaAppBar *appBar() const { return m_bar; }
    QList<QPushButton *> typeChips() const { return m_typeChips; }
    QPushButton *typeChip(const QString &type) const;
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }
    QLabel *descriptionError() const { return m_descriptionError; }
    QComboBox *severityBox() const { return m_severity; }
    QWidget *insuranceCard() const { return m_insurance; }
    QList<QPushButton *> insuranceButtons() const;
    QWidget *mealCard() const { return m_mealCard; }
    QWidget *diaperCard() const { return m_diaperCard; }
    QWidget *illnessCard() const { return m_illnessCard; }
    QWidget *sleepCard() const { return m_sleepCard; }
    QLabel *diarrheaWarning() const { return m_diarrheaWarning; }
    QLabel *sendHomeNotice() const { return m_sendHomeNotice; }
    QSlider *bottleSlider() const { return m_bottle; }
    QSlider *diarrheaSlider() const { return m_diarrhea; }
    QComboBox *illnessBox() const { return m_illness; }
    QPlainTextEdit *illnessDetails() const { return m_illnessDetails; }
    QCheckBox *sentHomeSwitch() const { return m_sentHome; }
    QComboBox *sentHomeTimeBox() const { return m_sentHomeTime; }
    QComboBox *sleepStartBox() const { return m_sleepStart; }
    QComboBox *sleepEndBox() const { return m_sleepEnd; }
    QCheckBox *shareSwitch() const { return m_share; }
    QCheckBox *followUpSwitch() const { return m_followUp; }
    QLabel *photoSubtitle() const { return m_photoSubtitle; }
    QPushButton *photoRemove() const { return m_photoRemove; }
    QWidget *photoRow() const { return m_photoRow; }
    QWidget *aiRow() const { return m_aiRow; }
    QWidget *aiCard() const { return m_aiCard; }
    QPushButton *saveButton() const { return m_save; }
    // The chips of one group: "meal_kind", "meal_amount", "diaper_kind", "sleep_quality".
    QList<QPushButton *> chipsOf(const QString &group) const;

Q_SIGNALS:
    // The signals carry no result, so a listener reads the outcome from draft(), photo(), saving()
    // or aiDescribing().
    void submitEnded();
    void aiEnded();
    void photoEnded();

private:
    QWidget *buildMealCard(QWidget *parent);
    QWidget *buildDiaperCard(QWidget *parent);
    QWidget *buildIllnessCard(QWidget *parent);
    QWidget *buildSleepCard(QWidget *parent);
    QWidget *buildInsuranceCard(QWidget *parent);
    // Makes the buttons for one group of choices. The callback receives a string for the chosen
    // option, so one builder can serve meal, diaper and sleep groups that write to different parts
    // of the draft.
    QList<QPushButton *> chipGroup(const QString &group, const QList<journal::Choice> &choices,
                                   const std::function<void(const QString &)> &chosen, QWidget *parent);
    void refresh();

    Child m_child;
    std::function<void()> m_onSaved;
    JournalHolders m_holders;
    // Shared ownership keeps the service alive for as long as the page holds it, whoever else lets
    // go of it.
    std::shared_ptr<ApiService> m_api;
    journal::ChildEntryDraft m_draft;
    // Empty means that no photo is attached, which is a different state from an attached photo
    // whose text is empty.
    std::optional<QString> m_photo;
    std::optional<QString> m_aiDescription;
    // Saving and describing are tracked apart, so one can be in progress while the other is not.
    bool m_saving = false;
    bool m_aiDescribing = false;

    // The widget pointers start as null and are not smart pointers: the builders take a parent,
    // and lifetime follows Qt's parent and child rule.
    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_savingPage = nullptr;
    QList<QPushButton *> m_typeChips;
    // Chips by group name, so a whole group can be looked up together when its selection changes.
    QHash<QString, QList<QPushButton *>> m_groups;
    QWidget *m_mealCard = nullptr;
    QWidget *m_bottleBox = nullptr;
    QLabel *m_bottleText = nullptr;
    QSlider *m_bottle = nullptr;
    QWidget *m_amountBox = nullptr;
    QWidget *m_diaperCard = nullptr;
    QWidget *m_diarrheaBox = nullptr;
    QLabel *m_diarrheaText = nullptr;
    QSlider *m_diarrhea = nullptr;
    QLabel *m_diarrheaWarning = nullptr;
    QWidget *m_illnessCard = nullptr;
    QComboBox *m_illness = nullptr;
    QPlainTextEdit *m_illnessDetails = nullptr;
    QCheckBox *m_sentHome = nullptr;
    QWidget *m_sentHomeTimeBox = nullptr;
    QComboBox *m_sentHomeTime = nullptr;
    QLabel *m_sendHomeNotice = nullptr;
    QWidget *m_sleepCard = nullptr;
    QComboBox *m_sleepStart = nullptr;
    QComboBox *m_sleepEnd = nullptr;
    QWidget *m_descriptionBox = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionError = nullptr;
    QWidget *m_severityBox = nullptr;
    QComboBox *m_severity = nullptr;
    QWidget *m_insurance = nullptr;
    QCheckBox *m_share = nullptr;
    QCheckBox *m_followUp = nullptr;
    QWidget *m_photoRow = nullptr;
    QLabel *m_photoSubtitle = nullptr;
    QPushButton *m_photoRemove = nullptr;
    QWidget *m_aiRow = nullptr;
    QWidget *m_aiRing = nullptr;
    QWidget *m_aiCard = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
