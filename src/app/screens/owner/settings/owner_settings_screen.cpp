/*
 * Shows the daycare's settings as section cards and saves changes to them through a queue. The
 * owner's record is copied into m_values by applyFromSettings(), and until then nothing is sent. A
 * change starts a timer that ends in a quiet save, while the save button first goes through
 * validation and authentication. Both hand a payload to the queue, whose result returns to
 * onSaved(). Statuses and the meter follow the owner's record, not the edited values. In wizard
 * mode the same page hides the save button and adds step rows and a finishing part.
 */
#include "screens/owner/settings/owner_settings_screen.h"

#include "providers/accessibility_settings_provider.h"
#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/accessibility_settings_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "screens/owner/security/owner_lockouts_screen.h"
#include "screens/owner/settings/gmail_link_state.h"
#include "screens/owner/settings/missing_required_sheet.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_identity.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "screens/security/app_lock_settings_block.h"
#include "services/settings/owner_settings_completion.h"
#include "services/settings/settings_save_queue.h"
#include "services/settings/settings_sections.h"
#include "services/shell/app_version.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/settings/owner_settings_progress_meter.h"
#include "widgets/shell/sensitive_auth.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using Completion = OwnerSettingsCompletion;

const QString kSettingsScreenTitle = u"הגדרות מעון"_s;
const QString kWizardTitle = u"התאמה אישית של המעון"_s;

// Stands in for a reply when there is no owner to send to: the queue still gets a task to wait on,
// one that ends with nullopt.
QCoro::Task<std::optional<QJsonObject>> noReply()
{
    co_return std::nullopt;
}

// Fills just the holders left null, so objects given by the caller win over the scope's. Without a
// current scope the nulls stay, which is why m_owner and m_lock are tested before they are used.
OwnerSettingsScreen::Holders fromScope(OwnerSettingsScreen::Holders holders)
{
    if (AppScope *scope = AppScope::current()) {
        if (!holders.owner)
            holders.owner = scope->owner();
        if (!holders.lock)
            holders.lock = scope->appLock();
        if (!holders.accessibility)
            holders.accessibility = scope->accessibility();
        if (!holders.auth)
            holders.auth = scope->auth();
    }
    return holders;
}

// "1.4.2 (57)"; the version alone without a build number, empty without a version.
QString versionLabel()
{
    const PackageInfo &info = AppVersion::packageInfo();
    if (info.version.isEmpty())
        return {};
    return info.buildNumber.isEmpty() ? info.version : info.version + u" ("_s + info.buildNumber + u')';
}

} // namespace

// The holders must be set before buildPage() runs, because it passes them to the objects it
// creates and connects to their signals.
OwnerSettingsScreen::OwnerSettingsScreen(bool wizardMode, std::function<void()> onWizardDone, QWidget *parent)
    : QWidget(parent),
      m_wizardMode(wizardMode),
      m_onWizardDone(std::move(onWizardDone))
{
    const Holders holders = fromScope({});
    m_owner = holders.owner;
    m_lock = holders.lock;
    m_accessibility = holders.accessibility;
    m_auth = holders.auth;
    buildPage();
}

OwnerSettingsScreen::OwnerSettingsScreen(Holders holders, bool wizardMode, std::function<void()> onWizardDone,
                                         QWidget *parent)
    : QWidget(parent),
      m_wizardMode(wizardMode),
      m_onWizardDone(std::move(onWizardDone))
{
    holders = fromScope(holders);
    m_owner = holders.owner;
    m_lock = holders.lock;
    m_accessibility = holders.accessibility;
    m_auth = holders.auth;
    buildPage();
}

OwnerSettingsScreen::~OwnerSettingsScreen()
{
    if (!m_saves)
        return;
    // The closed screen is not touched again: what is being sent, and a
    // change still waiting for its time, go out by themselves.
    disconnect(m_saves, nullptr, this, nullptr);
    // A running timer means a change that was not yet submitted. Its payload is built here, while
    // m_values and m_identity still exist. If no record was ever applied, the values are not the
    // daycare's own and nothing is sent.
    if (m_settingsApplied && m_autoSaveTimer && m_autoSaveTimer->isActive()) {
        m_autoSaveTimer->stop();
        m_saves->submit(settings_document::buildSettingsPayload(m_identity->forQuietSave(m_values)), true);
    }
    // Comes after the submit above, so that a change still waiting is already with the queue.
    m_saves->finish();
}

// std::exchange empties the member before done() runs, so a second call, even one made from inside
// done(), finds nothing to run. The function itself lives in a local and does not need the screen
// to survive the call.
void OwnerSettingsScreen::endWizard()
{
    // The router replaces this screen; the action may run only once.
    if (auto done = std::exchange(m_onWizardDone, nullptr))
        done();
}

// ---- The ordinary page ----

void OwnerSettingsScreen::buildPage()
{
    setObjectName(u"OwnerSettingsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, kSettingsScreenTitle);
    // The controls and the identity helper come before buildList(), which asks m_identity for its
    // notice and may build a section body with m_controls. The callback given here is how a
    // changed control starts the autosave delay.
    m_controls = std::make_unique<SettingsControls>(this, [this] { scheduleAutoSave(); });
    m_identity = new SettingsIdentity(this, m_values, *m_controls);
    m_gmail = new GmailLinkState(m_owner, this);
    m_autoSaveTimer = Clock::instance().createTimer(this);
    // The timer's save is silent and not validated: persistSettings() then skips authentication
    // and the manual identity step, and sends what forQuietSave() makes of the values.
    connect(m_autoSaveTimer, &ClockTimer::timeout, this, [this] { persistSettings(true, false); });
    // The settings go to the owner's holder, which outlives the screen and
    // reloads the record after each save; the screen notes which reading
    // of the record a save started from.
    m_saves = new SettingsSaveQueue(
        [holder = QPointer<OwnerProvider>(m_owner), self = QPointer<OwnerSettingsScreen>(this)](OrderedJson document,
                                                                                                bool quiet) {
            if (!holder)
                return noReply();
            // Noted just before sending so that onSaved() can compare. If the count is 3 here and
            // 4 there, the record was read again after the save began; if it is still 3, the held
            // record is the old one. Once the screen is closed self is null, and the save goes out
            // without the note.
            if (self)
                self->m_readsAtSend = holder->settingsReads();
            return holder->updateSettings(std::move(document), quiet);
        },
        this);
    connect(m_saves, &SettingsSaveQueue::saved, this, &OwnerSettingsScreen::onSaved);
    connect(m_saves, &SettingsSaveQueue::savingChanged, this, &OwnerSettingsScreen::showSaving);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = owner_card::appBar(m_wizardMode ? kWizardTitle : kSettingsScreenTitle, this);
    if (m_wizardMode)
        buildWizardBar();
    m_savingRing = new ProgressRing(18, 2, m_bar);
    m_savingRing->setColor(Qt::white);
    m_savingRing->hide();
    m_bar->addAction(m_savingRing);
    m_save = new QToolButton(m_bar);
    m_save->setObjectName(u"OwnerSettingsSave"_s);
    m_save->setText(u"שמירה"_s);
    m_save->setAccessibleName(u"שמירה"_s);
    m_save->setIcon(appIcon(u"save"_s, Qt::white));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_save->setAutoRaise(true);
    m_save->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_save,
                       u"QToolButton { color: white; font-size: @fs(15); font-weight: 600; padding: 4px 8px; }"
                       u" QToolButton:disabled { color: rgba(255, 255, 255, 160); }"_s);
    m_bar->addAction(m_save);
    // The returned task is dropped, but a QCoro coroutine starts at once and runs on without it.
    // That is why persistSettings() tests self after each of its waits.
    connect(m_save, &QToolButton::clicked, this, [this] { persistSettings(false, true); });
    // The wizard saves only by itself.
    m_save->setVisible(!m_wizardMode);
    page->addWidget(m_bar);

    auto *ring = new ProgressRing(32, 3, this);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    m_loading = new QWidget(this);
    m_loading->setObjectName(u"OwnerSettingsLoading"_s);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(ScreenA11y::loading(ring, u"טוען הגדרות"_s), 0, Qt::AlignCenter);
    page->addWidget(m_loading, 1);
    page->addWidget(buildList(), 1);

    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &OwnerSettingsScreen::onOwnerChanged);
    if (m_lock)
        connect(m_lock, &AppLockProvider::changed, this, &OwnerSettingsScreen::refreshStatuses);
    // Picks the first view, loading or list, before any load has been started. It has to follow
    // buildList(), since refreshState() returns early while m_scroll is null.
    refreshState();
    // After the first frame.
    QTimer::singleShot(0, this, [this] { loadSettings(); });
}

// Stacks the page from top to bottom: error, pending notice, version, search, accessibility,
// meter, then a card for each group with its sections inside. A section's body is left out until
// its card emits bodyWanted, so opening the screen does not pay for all of them; the bell is the
// exception made here.
QWidget *OwnerSettingsScreen::buildList()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"OwnerSettingsList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(u"OwnerSettingsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 108);
    column->setSpacing(12);

    m_error = new QLabel(content);
    m_error->setObjectName(u"OwnerSettingsError"_s);
    m_error->setWordWrap(true);
    AppTheme::setStyle(m_error, u"color: @errorStrong; font-size: @fs(14);"_s);
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(m_identity->pendingNotice(content));

    const QString version = versionLabel();
    if (!version.isEmpty()) {
        m_versionCard = settings_cards::listTile(u"OwnerSettingsVersion"_s, u"גרסת האפליקציה"_s, version, u"info"_s,
                                                 AppTheme::kMain, {}, content);
        column->addWidget(m_versionCard);
    }

    const settings_cards::SearchBar search = settings_cards::searchBar(content);
    m_searchField = search.field;
    m_searchClear = search.clear;
    connect(m_searchField, &QLineEdit::textChanged, this, &OwnerSettingsScreen::applySearch);
    // Clearing the field emits textChanged, so applySearch() runs and brings the cards back.
    connect(m_searchClear, &QToolButton::clicked, this, [this] { m_searchField->clear(); });
    column->addWidget(search.card);

    m_accessibilityCard = settings_cards::listTile(
        u"OwnerSettingsAccessibility"_s, u"נגישות באפליקציה"_s, u"הגדלת טקסט, קישור להגדרות מערכת"_s,
        u"accessibility"_s, AppTheme::kMain,
        [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(new AccessibilitySettingsScreen(m_accessibility),
                                RouteSettings(u"AccessibilitySettingsScreen"_s));
        },
        content);
    column->addWidget(m_accessibilityCard);

    // The meter starts from no record and no app lock as a placeholder; refreshStatuses() gives it
    // the real result at the end of buildPage().
    m_meter = OwnerSettingsProgressMeter::fromCompletion(
        Completion::compute(std::nullopt, std::nullopt, false), [this] { showMissingRequiredSheet(); }, true, content);
    column->addWidget(m_meter);

    for (const SettingsGroup &group : settings_sections::groups()) {
        auto *card = new SettingsGroupCard(group, !m_wizardMode && group.letter == u'A', content);
        m_groups.append(card);
        for (const SettingsSection &section : settings_sections::sectionsOf(group.letter)) {
            // "Required" is only a starting value, replaced as soon as refreshStatuses() has gone
            // over m_sections.
            auto *sectionCard = new SettingsSectionCard(section, SectionStatus::required, card->bodyWidget());
            m_sections.append(sectionCard);
            connect(sectionCard, &SettingsSectionCard::bodyWanted, this,
                    [this, sectionCard] { buildBody(sectionCard); });
            card->body()->addWidget(sectionCard);
        }
        // The extra tiles of groups C and G are not settings sections. They are not added to
        // m_sections, so neither the statuses nor the title matching in applySearch() reaches
        // them.
        if (group.letter == u'C') {
            m_lockedUsersTile = settings_cards::listTile(
                u"OwnerSettingsLockedUsers"_s, u"משתמשים נעולים"_s,
                u"צפייה ושחרור — נעילה אוטומטית אחרי ניסיונות התחברות מרובים"_s, u"lock"_s, AppTheme::kErrorStrong,
                [this] {
                    if (Navigator *navigator = Navigator::of(this))
                        navigator->push(new OwnerLockoutsScreen, RouteSettings(u"OwnerLockoutsScreen"_s));
                },
                card->bodyWidget());
            m_membershipTile = settings_cards::listTile(
                u"OwnerSettingsMembership"_s, u"ניהול מנוי אישי"_s,
                u"פרטי חיוב ותשלום, החלפת כרטיס — שינוי פרטים מזהים עובר לאישור האדמין"_s, u"card"_s, AppTheme::kMain,
                [this] {
                    if (Navigator *navigator = Navigator::of(this))
                        navigator->push(owner_screens::create(u"MembershipScreen"_s, u"ניהול מנוי אישי"_s),
                                        RouteSettings(u"MembershipScreen"_s));
                },
                card->bodyWidget());
            card->body()->addWidget(m_lockedUsersTile);
            card->body()->addWidget(m_membershipTile);
        }
        if (group.letter == u'G') {
            m_appLockBlock = new AppLockSettingsBlock(m_lock, card->bodyWidget());
            card->body()->addWidget(m_appLockBlock);
        }
        column->addWidget(card);
    }
    if (m_wizardMode)
        column->addWidget(buildWizardFinish(content));
    column->addStretch(1);
    // setWidget() takes ownership of content, which was created without a parent.
    m_scroll->setWidget(content);
    // The bell's card reads its own document with the screen, open or not.
    if (SettingsSectionCard *bell = sectionCard(u"bell_sound"_s))
        buildBody(bell);
    return m_scroll;
}

OwnerProvider *OwnerSettingsScreen::owner() const
{
    return m_owner;
}

AuthProvider *OwnerSettingsScreen::auth() const
{
    return m_auth;
}

// Searches by the section's body key, not by its id, and returns the first match or null.
// jumpToSection() falls back to ids itself.
SettingsSectionCard *OwnerSettingsScreen::sectionCard(const QString &body) const
{
    for (SettingsSectionCard *card : m_sections)
        if (card->section().body == body)
            return card;
    return nullptr;
}

// Builds a card's body the first time it is wanted and returns at once on later calls, so the
// early call for the bell and a later bodyWanted do not clash. A section without a builder simply
// stays without a body.
void OwnerSettingsScreen::buildBody(SettingsSectionCard *card)
{
    if (card->hasBody())
        return;
    const SettingsSectionBuilder build = settingsSectionBuilder(card->section().body);
    if (!build)
        return;
    SettingsSectionContext context{this, m_values, *m_controls, card->section()};
    card->setBodyContent(build(context));
    if (m_wizardMode)
        addWizardStepRow(card);
}

// ---- Loading and applying ----

QCoro::Task<> OwnerSettingsScreen::loadSettings()
{
    const QPointer<OwnerSettingsScreen> self(this);
    if (!m_owner)
        co_return;
    co_await m_owner->loadSettings(false);
    if (!self)
        co_return;
    // The record the holder kept from earlier may have reached the controls
    // while this load ran; the fresh one replaces it unless the owner has
    // changed something since.
    if (!m_settingsApplied || !m_changedSinceApply)
        applyFromSettings();
    refreshState();
    // The follow-up reads run one after the other, with Gmail last and only once a record has been
    // applied. The screen may close during this wait too, so self is tested again before m_gmail
    // is used.
    co_await m_identity->loadPendingChangeRequests();
    if (self && m_settingsApplied)
        co_await m_gmail->refresh();
}

void OwnerSettingsScreen::onOwnerChanged()
{
    // Settings that arrive later, or on another path, reach the controls once.
    if (m_owner && m_owner->settings() && !m_settingsApplied && !m_applyQueued) {
        // The flag folds several changed signals that arrive before the timer runs into one apply.
        // The timer tests m_settingsApplied again because loadSettings() may have applied the
        // record in the meantime.
        m_applyQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_applyQueued = false;
            if (!m_settingsApplied)
                applyFromSettings();
        });
    }
    refreshState();
}

// Writes the owner's record into m_values and then refreshes the controls from them. Since this
// can replace edits, loadSettings() and onSaved() first check that no newer change is there.
// Without a record it does nothing, and the screen stays unable to save.
void OwnerSettingsScreen::applyFromSettings()
{
    if (!m_owner || !m_owner->settings())
        return;
    settings_document::applyFromSettings(m_values, *m_owner->settings());
    // Opens the way for saving. Before this point scheduleAutoSave() and persistSettings() return
    // early, so the starting values of an empty form cannot overwrite the stored settings.
    m_settingsApplied = true;
    m_changedSinceApply = false;
    m_controls->refreshAll();
    refreshState();
    // Later applies, such as the one after a reload, leave the wizard where it is once
    // m_wizardStarted is set.
    if (m_wizardMode && !m_wizardStarted)
        startWizard();
    Q_EMIT recordApplied();
}

void OwnerSettingsScreen::refreshState()
{
    if (!m_scroll)
        return;
    const bool hasRecord = m_owner && m_owner->settings();
    // The loading view shows only while there is no record at all. A reload with a record already
    // held keeps the list on screen, and so does a missing owner.
    const bool waiting = m_owner && m_owner->isLoading() && !hasRecord;
    m_loading->setVisible(waiting);
    m_scroll->setVisible(!waiting);
    const std::optional<QString> error = m_owner ? m_owner->error() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    // The label is for a failed first load. After a record has been applied it stays hidden, and a
    // failed manual save is reported by a snack from onSaved() instead.
    m_error->setVisible(error.has_value() && !m_settingsApplied);
    refreshStatuses();
}

// Without a lock holder the app lock counts as not set.
bool OwnerSettingsScreen::appLockSet() const
{
    return m_lock && m_lock->settings().method() != AppLockMethod::none;
}

void OwnerSettingsScreen::refreshStatuses()
{
    if (!m_meter)
        return;
    const std::optional<DaycareSettings> record = m_owner ? m_owner->settings() : std::nullopt;
    const std::optional<QJsonObject> raw = m_owner ? m_owner->settingsRaw() : std::nullopt;
    const bool lock = appLockSet();
    // The cards and the meter are judged from the same record, raw reply and lock state. These
    // come from the holders, not from m_values, so an edit moves no status until the owner's
    // record itself changes.
    for (SettingsSectionCard *card : std::as_const(m_sections))
        card->setStatus(Completion::statusOf(card->section().id, record, raw, lock));
    m_meter->setResult(Completion::compute(record, raw, lock));
}

// ---- Search ----

void OwnerSettingsScreen::applySearch(const QString &typed)
{
    m_searchQuery = settings_sections::searchQuery(typed);
    const bool searching = !m_searchQuery.isEmpty();
    m_searchClear->setVisible(searching);
    for (SettingsGroupCard *group : std::as_const(m_groups))
        group->setFlat(searching);
    for (SettingsSectionCard *card : std::as_const(m_sections)) {
        const bool shown = settings_sections::matchesSearch(card->section().title, m_searchQuery);
        card->setVisible(shown);
        // An empty query makes searching false, so ending a search also folds every section card,
        // including those opened by hand. Code that wants a card open must clear the search first,
        // as jumpToSection() does.
        card->setExpanded(searching && shown);
    }
}

// ---- Saving ----

void OwnerSettingsScreen::scheduleAutoSave()
{
    if (!m_settingsApplied || !m_autoSaveTimer)
        return;
    // Tells loadSettings() not to put a freshly read record over this change.
    m_changedSinceApply = true;
    // Each change starts the delay anew, so a run of quick changes leads to one save,
    // kAutoSaveDelay after the last of them.
    m_autoSaveTimer->stop();
    m_autoSaveTimer->start(kAutoSaveDelay, false);
}

bool OwnerSettingsScreen::autoSavePending() const
{
    return m_autoSaveTimer && m_autoSaveTimer->isActive();
}

bool OwnerSettingsScreen::isSaving() const
{
    return m_saves && m_saves->isSaving();
}

// A manual save goes in a fixed order: validation, authentication, the identity step, then the
// submit. Failed validation or refused authentication ends it with nothing submitted. A silent
// save goes straight to the submit.
QCoro::Task<> OwnerSettingsScreen::persistSettings(bool silent, bool validate)
{
    const QPointer<OwnerSettingsScreen> self(this);
    if (!m_settingsApplied || !m_saves)
        co_return;
    if (validate && !m_controls->validate())
        co_return;
    if (!silent) {
        const bool allowed = co_await requireSensitiveAuth(this, u"שמירת הגדרות מעון"_s, m_lock);
        if (!allowed || !self)
            co_return;
        co_await m_identity->runManualSaveStep();
        if (!self)
            co_return;
    }
    // The payload is built after the waits above, so edits made while the authentication was open
    // are part of it.
    m_saves->submit(settings_document::buildSettingsPayload(silent ? m_identity->forQuietSave(m_values) : m_values),
                    silent);
}

void OwnerSettingsScreen::onSaved(bool silent, bool ok)
{
    // A quiet save touches neither the fields nor the snacks, whatever its result. The state
    // refresh and saveFinished below follow in both cases.
    if (!silent) {
        if (ok) {
            // The fields show what the backend stored, unless newer changes
            // are already on their way, or the record could not be read
            // again after the save (the one held is older than the values
            // just stored, and a later save would send it back).
            const bool readAgain = m_owner && m_owner->settingsReads() != m_readsAtSend;
            if (readAgain && m_owner->settings() && !m_saves->hasWaiting() && !autoSavePending())
                applyFromSettings();
            UiBridge::snack(u"ההגדרות נשמרו בהצלחה"_s, SnackKind::success);
        } else if (m_owner && m_owner->error()) {
            UiBridge::snack(*m_owner->error(), SnackKind::failure);
        }
    }
    refreshState();
    Q_EMIT saveFinished(silent, ok);
}

void OwnerSettingsScreen::showSaving(bool saving)
{
    // In the wizard the save button is hidden, so the button and ring are left alone and
    // savingChanged is not emitted.
    if (m_wizardMode)
        return;
    // Keeps the button from starting a second manual save while one is being sent.
    m_save->setEnabled(!saving);
    m_save->setIcon(saving ? QIcon() : appIcon(u"save"_s, Qt::white));
    m_savingRing->setVisible(saving);
    Q_EMIT savingChanged(saving);
}

// ---- The missing required sections ----

QCoro::Task<> OwnerSettingsScreen::showMissingRequiredSheet()
{
    const QPointer<OwnerSettingsScreen> self(this);
    const std::optional<DaycareSettings> record = m_owner ? m_owner->settings() : std::nullopt;
    const std::optional<QJsonObject> raw = m_owner ? m_owner->settingsRaw() : std::nullopt;
    // The rows come from the owner's record, so a section filled in on screen but not yet saved is
    // still judged by its stored values.
    auto *sheet = new MissingRequiredSheet(Completion::missingRequiredRows(record, raw, appLockSet()));
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/owner/settings/missing-required"_s);
    // A tapped row answers with its section id. An answer without text means no row was chosen,
    // and the page stays where it is.
    if (!self || answer.toString().isEmpty())
        co_return;
    const QString id = answer.toString();
    // The screen is the timer's context, so the jump is dropped if the screen is destroyed before
    // the 150 ms are over.
    QTimer::singleShot(150, this, [this, id] { jumpToSection(id); });
}

// Accepts a body key or a section id, trying the key first; a name that matches neither is
// ignored.
void OwnerSettingsScreen::jumpToSection(const QString &id)
{
    SettingsSectionCard *card = sectionCard(id);
    if (!card) {
        for (SettingsSectionCard *candidate : std::as_const(m_sections))
            if (candidate->section().id == id) {
                card = candidate;
                break;
            }
    }
    if (!card)
        return;
    // Must come before the expanding below, because clearing the field runs applySearch(), which
    // folds every section card.
    if (!m_searchQuery.isEmpty())
        m_searchField->clear();
    for (SettingsGroupCard *group : std::as_const(m_groups))
        if (group->group().letter == card->section().group)
            group->setExpanded(true);
    card->setExpanded(true);
    const QPointer<SettingsSectionCard> target(card);
    // Scrolling waits for the event loop so that the newly opened group and card can be laid out
    // first; measured now, the card's position could still be the old one. A card deleted by then
    // leaves target null.
    QTimer::singleShot(0, this, [this, target] {
        if (target)
            scrollToCard(target, 350);
    });
}

} // namespace nuvela

#include "moc_owner_settings_screen.cpp"
