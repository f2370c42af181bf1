#pragma once

// The daycare's settings screen ("הגדרות מעון"), for the owner, a staff
// member with the manager flag and a support administrator acting for a
// daycare. Under the app bar with its Save button: the application's
// version, the search, accessibility, the completion meter and seven groups
// of section cards, each card with its status badge; group C ends with the
// locked users and the personal membership, group G with the app lock.
//
// The screen keeps its own copy of the settings document from the first
// loaded record on. Every change restarts a two-second wait after which the
// whole document is saved quietly; "שמירה" asks the sensitive-action check,
// validates the fields, saves aloud and shows the stored record again.
// Saves never overlap: one is sent at a time and the newest document waits
// for it. Closing the screen sends a waiting change at once.
//
// The role router also shows it as the start-up wizard (title "התאמה
// אישית של המעון", no way back, "השלם מאוחר יותר" in the app bar and
// "סיום התאמה — נשמר אוטומטית" at the bottom, both ending the wizard). The
// wizard leads through the rated sections that are not complete, in their
// fixed order: every section card carries "השלם מאוחר יותר" (put off) and
// "סיימתי כאן — המשך" (done) under its content, and each advance opens the
// next step's group and card, closes the others and scrolls to it; past the
// last step the wizard ends by itself. Values are saved only by the
// automatic save.

#include "services/settings/settings_document.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AccessibilitySettingsProvider;
class AppLockProvider;
class AuthProvider;
class AppLockSettingsBlock;
class ClockTimer;
class GmailLinkState;
class NuvelaAppBar;
class OwnerProvider;
class OwnerSettingsProgressMeter;
class ProgressRing;
class SettingsControls;
class SettingsGroupCard;
class SettingsIdentity;
class SettingsSaveQueue;
class SettingsSectionCard;

class OwnerSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAutoSaveDelay{2000};

    // The holders it reads; null ones are taken from the window's scope.
    struct Holders {
        OwnerProvider *owner = nullptr;
        AppLockProvider *lock = nullptr;
        AccessibilitySettingsProvider *accessibility = nullptr;
        AuthProvider *auth = nullptr;
    };

    explicit OwnerSettingsScreen(bool wizardMode = false, std::function<void()> onWizardDone = {},
                                 QWidget *parent = nullptr);
    // The page (or the wizard) over the given holders.
    explicit OwnerSettingsScreen(Holders holders, bool wizardMode = false, std::function<void()> onWizardDone = {},
                                 QWidget *parent = nullptr);
    ~OwnerSettingsScreen() override;

    bool wizardMode() const { return m_wizardMode; }
    OwnerProvider *owner() const;
    AuthProvider *auth() const;
    NuvelaAppBar *appBar() const { return m_bar; }
    // Wizard form only (null otherwise).
    QToolButton *laterButton() const { return m_later; }
    QPushButton *finishButton() const { return m_finish; }

    // ---- The ordinary page ----
    QToolButton *saveButton() const { return m_save; }
    QLineEdit *searchField() const { return m_searchField; }
    QToolButton *searchClearButton() const { return m_searchClear; }
    OwnerSettingsProgressMeter *meter() const { return m_meter; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *versionCard() const { return m_versionCard; }
    QWidget *accessibilityCard() const { return m_accessibilityCard; }
    QWidget *lockedUsersTile() const { return m_lockedUsersTile; }
    QWidget *membershipTile() const { return m_membershipTile; }
    AppLockSettingsBlock *appLockBlock() const { return m_appLockBlock; }
    QScrollArea *scrollArea() const { return m_scroll; }
    const QList<SettingsGroupCard *> &groupCards() const { return m_groups; }
    const QList<SettingsSectionCard *> &sectionCards() const { return m_sections; }
    // The card of a body key ("gps", "permissions", …); null for none.
    SettingsSectionCard *sectionCard(const QString &body) const;

    // The working copy of the settings document, and whether a loaded
    // record has been copied into it (before that nothing is saved).
    const SettingsValues &values() const { return m_values; }
    SettingsValues &values() { return m_values; }
    bool settingsApplied() const { return m_settingsApplied; }
    bool isSaving() const;
    SettingsControls &controls() const { return *m_controls; }
    // The identifying details' edit mode and change requests (null in the wizard's frame).
    SettingsIdentity *identity() const { return m_identity; }

    // Restarts the two-second wait of the automatic save (every control
    // calls it after a change); nothing before the first apply.
    void scheduleAutoSave();
    bool autoSavePending() const;
    // Saves the whole document: quietly and as it stands (the automatic
    // save), or aloud after the sensitive-action check and the fields'
    // validation (Save).
    QCoro::Task<> persistSettings(bool silent, bool validate);
    // Opens the sheet of the missing required sections.
    QCoro::Task<> showMissingRequiredSheet();
    // Opens the section's group and card and brings it into view.
    void jumpToSection(const QString &id);

    // The daycare's Gmail link as the document-sync section shows it.
    GmailLinkState *gmailLink() const { return m_gmail; }

    // ---- The wizard ----
    // The section id of the current step; none before the start and after the last.
    const std::optional<QString> &wizardSection() const { return m_wizardSection; }
    const QSet<QString> &wizardSkipped() const { return m_wizardSkipped; }
    int wizardVersion() const { return m_wizardVersion; }
    bool wizardStarted() const { return m_wizardStarted; }
    // The step after `after` (the first one for none), passing over the
    // steps put off; from the stored settings at the moment of the call.
    std::optional<QString> nextWizardSection(const std::optional<QString> &after) const;
    // Leaves the step of the card `id` (put off or done) for the next one.
    void advanceWizard(const QString &id, bool putOff);
    // The card that marks the place of a section id in the list (the
    // location card for gps); null outside the wizard.
    SettingsSectionCard *keyFor(const QString &id) const;

Q_SIGNALS:
    // A loaded record has been copied into the working copy.
    void recordApplied();
    // The wizard moved to another step (or past the last).
    void wizardStepChanged();
    // A save has ended: aloud or quiet, and whether the backend took it.
    void saveFinished(bool silent, bool ok);
    // A save began or ended (the Save button's ring).
    void savingChanged(bool saving);

private:
    void buildPage();
    QWidget *buildList();
    void endWizard();
    QCoro::Task<> loadSettings();
    void onOwnerChanged();
    void applyFromSettings();
    void refreshState();
    void refreshStatuses();
    void applySearch(const QString &typed);
    void buildBody(SettingsSectionCard *card);
    void onSaved(bool silent, bool ok);
    void showSaving(bool saving);
    bool appLockSet() const;
    // The wizard's parts of the page.
    void buildWizardBar();
    QWidget *buildWizardFinish(QWidget *parent);
    void addWizardStepRow(SettingsSectionCard *card);
    void startWizard();
    void showWizardStep(bool openGroups);
    void scrollToCard(SettingsSectionCard *card, int durationMs);

    bool m_wizardMode;
    std::function<void()> m_onWizardDone;
    QPointer<OwnerProvider> m_owner;
    QPointer<AppLockProvider> m_lock;
    QPointer<AccessibilitySettingsProvider> m_accessibility;
    QPointer<AuthProvider> m_auth;

    SettingsValues m_values;
    bool m_settingsApplied = false;
    bool m_applyQueued = false;
    bool m_changedSinceApply = false;
    QString m_searchQuery;
    std::unique_ptr<SettingsControls> m_controls;
    SettingsIdentity *m_identity = nullptr;
    ClockTimer *m_autoSaveTimer = nullptr;
    SettingsSaveQueue *m_saves = nullptr;
    quint64 m_readsAtSend = 0; // the holder's settings reads when the last save went out

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_later = nullptr;
    QPushButton *m_finish = nullptr;
    QToolButton *m_save = nullptr;
    ProgressRing *m_savingRing = nullptr;
    QWidget *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_versionCard = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_searchClear = nullptr;
    QWidget *m_accessibilityCard = nullptr;
    OwnerSettingsProgressMeter *m_meter = nullptr;
    QWidget *m_lockedUsersTile = nullptr;
    QWidget *m_membershipTile = nullptr;
    AppLockSettingsBlock *m_appLockBlock = nullptr;
    QList<SettingsGroupCard *> m_groups;
    QList<SettingsSectionCard *> m_sections;
    GmailLinkState *m_gmail = nullptr;

    std::optional<QString> m_wizardSection;
    QSet<QString> m_wizardSkipped;
    int m_wizardVersion = 0;
    bool m_wizardStarted = false;
};

} // namespace nuvela
