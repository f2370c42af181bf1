// The settings screen as the start-up wizard: its app bar action and
// closing button, the step buttons under every section card, the choice of
// the next step and the moves between steps.

#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "services/settings/owner_settings_completion.h"
#include "services/settings/settings_sections.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The group letter of a section id; none for an id without a card (sms)
// and for the daily log, which the wizard never visits.
std::optional<QChar> wizardGroupOf(const QString &id)
{
    // Without a group letter showWizardStep opens no group, so a step with this id would leave the
    // whole list closed.
    if (id == u"caregiver_daily_log")
        return std::nullopt;
    for (const SettingsSection &section : settings_sections::sections())
        if (section.id == id)
            return section.group;
    return std::nullopt;
}

// For kind "section", id "gps" and version 2 this gives "section_gps_v2". The version goes up with
// every advance, so the same card gets a new key each time.
QString wizardKey(const QString &kind, const QString &id, int version)
{
    return kind + u'_' + id + u"_v"_s + QString::number(version);
}

} // namespace

// m_bar must exist before this runs, as it becomes the button's parent.
void OwnerSettingsScreen::buildWizardBar()
{
    m_bar->setAutomaticallyImplyLeading(false);
    m_later = new QToolButton(m_bar);
    m_later->setObjectName(u"WizardLater"_s);
    m_later->setText(u"השלם מאוחר יותר"_s);
    m_later->setAccessibleName(u"השלם מאוחר יותר"_s);
    m_later->setAutoRaise(true);
    m_later->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_later,
                       u"QToolButton { color: white; font-size: @fs(15); font-weight: 600;"
                       u" padding: 4px 8px; }"_s);
    m_bar->addAction(m_later);
    connect(m_later, &QToolButton::clicked, this, &OwnerSettingsScreen::endWizard);
}

// The returned holder still has to be placed in a layout by the caller; the button itself stays
// reachable through m_finish.
QWidget *OwnerSettingsScreen::buildWizardFinish(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 16, 0, 0);
    auto *finish = new CustomButton(u"סיום התאמה — נשמר אוטומטית"_s, holder);
    finish->setObjectName(u"WizardFinish"_s);
    finish->setColor(QColor::fromRgb(AppTheme::kSuccessDark));
    finish->setIcon(appIcon(u"check"_s, Qt::white));
    column->addWidget(finish);
    connect(finish, &QPushButton::clicked, this, &OwnerSettingsScreen::endWizard);
    m_finish = finish;
    return holder;
}

// The row is appended to the card's body layout, so it has to be added after the card's own
// content; anything added later would land below the buttons.
void OwnerSettingsScreen::addWizardStepRow(SettingsSectionCard *card)
{
    auto *row = new QWidget(card->bodyWidget());
    row->setObjectName(u"WizardStepRow"_s);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    auto *divider = new QFrame(row);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addWidget(divider);
    auto *buttons = new QHBoxLayout;
    auto *later = new QPushButton(u"השלם מאוחר יותר"_s, row);
    later->setObjectName(u"WizardStepLater"_s);
    later->setIcon(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kSecondaryText)));
    later->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(later,
                       u"QPushButton { background: transparent; border: none; color: @secondaryText;"
                       u" padding: 8px 10px; font-weight: 600; }"_s);
    auto *done = new QPushButton(u"סיימתי כאן — המשך"_s, row);
    done->setObjectName(u"WizardStepDone"_s);
    done->setIcon(appIcon(u"check"_s, Qt::white));
    done->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(done,
                       u"QPushButton { background: @successDark; color: white; border: none;"
                       u" border-radius: 18px; padding: 8px 16px; font-weight: bold; }"_s);
    buttons->addWidget(later);
    buttons->addStretch(1);
    buttons->addWidget(done);
    column->addLayout(buttons);
    // The handlers keep a copy of the id, not the card, and a click advances from this card even
    // when the wizard's current step is another one.
    const QString id = card->section().id;
    connect(later, &QPushButton::clicked, this, [this, id] { advanceWizard(id, true); });
    connect(done, &QPushButton::clicked, this, [this, id] { advanceWizard(id, false); });
    card->body()->addWidget(row);
}

// Completion is judged from the owner's record, its raw form and the app lock as they stand now,
// so unsaved edits in m_values do not count. Without an owner the checks get an empty record.
std::optional<QString> OwnerSettingsScreen::nextWizardSection(const std::optional<QString> &after) const
{
    const std::optional<DaycareSettings> record = m_owner ? m_owner->settings() : std::nullopt;
    const std::optional<QJsonObject> raw = m_owner ? m_owner->settingsRaw() : std::nullopt;
    const bool lock = appLockSet();
    std::optional<QString> candidate;
    if (!after) {
        // When no required section is missing, the walk still starts somewhere: at basic_info,
        // complete or not.
        candidate = OwnerSettingsCompletion::firstIncompleteRequired(record, raw, lock);
        if (!candidate)
            candidate = u"basic_info"_s;
    } else {
        candidate = OwnerSettingsCompletion::nextIncomplete(record, *after, raw, lock);
    }
    // Any card can be put off, also one further down than the current step, so the next incomplete
    // section may already be in the skipped set. If A is left and B and C, the next incomplete
    // ones, were both put off, the loop passes B, then C, and returns what follows C, or none. It
    // ends only because nextIncomplete moves forward through a fixed order.
    while (candidate && m_wizardSkipped.contains(*candidate))
        candidate = OwnerSettingsCompletion::nextIncomplete(record, *candidate, raw, lock);
    return candidate;
}

SettingsSectionCard *OwnerSettingsScreen::keyFor(const QString &id) const
{
    if (!m_wizardMode)
        return nullptr;
    // Two cards rate gps: the location card marks its place.
    if (id == u"gps")
        return sectionCard(u"gps"_s);
    // An id that no card carries gives null, so callers must check the result.
    for (SettingsSectionCard *card : m_sections)
        if (card->section().id == id)
            return card;
    return nullptr;
}

void OwnerSettingsScreen::startWizard()
{
    // Set before the first step is chosen: until the timer below fires, the wizard counts as
    // started while m_wizardSection is still empty.
    m_wizardStarted = true;
    // The choice waits for the next pass of the event loop and reads the settings then. With this
    // as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        const std::optional<QString> first = nextWizardSection(std::nullopt);
        if (!first)
            return;
        // The cards keep how they stand; the step's card waits open in its group.
        m_wizardSection = first;
        showWizardStep(false);
        Q_EMIT wizardStepChanged();
    });
}

void OwnerSettingsScreen::advanceWizard(const QString &id, bool putOff)
{
    // Only putting off leaves a mark. A section marked done but still incomplete in the stored
    // settings can come up again when the user advances from an earlier card.
    if (putOff)
        m_wizardSkipped.insert(id);
    // The new step and version must both be set before showWizardStep, which reads them; the
    // signal follows once the cards are in their new state.
    m_wizardSection = nextWizardSection(id);
    ++m_wizardVersion;
    showWizardStep(true);
    Q_EMIT wizardStepChanged();
    if (m_wizardSection) {
        const QString step = *m_wizardSection;
        // The scroll waits so that the card's position is measured after the opened and closed
        // cards have been laid out again. isVisibleTo looks only at hiding inside the list, so a
        // card in a hidden parent is passed over.
        QTimer::singleShot(250, this, [this, step] {
            SettingsSectionCard *card = keyFor(step);
            if (card && card->isVisibleTo(m_scroll->widget()))
                scrollToCard(card, 300);
        });
    } else {
        // With no step left, showWizardStep has already closed every group and card; the wizard
        // ends shortly after that.
        QTimer::singleShot(400, this, [this] { endWizard(); });
    }
}

// With openGroups the list is reset to show the step alone: its group and card open, all others
// closed. Without it groups stay untouched and only the step's card is opened.
void OwnerSettingsScreen::showWizardStep(bool openGroups)
{
    const std::optional<QChar> group = m_wizardSection ? wizardGroupOf(*m_wizardSection) : std::nullopt;
    if (openGroups) {
        // A search still in force could keep the step's card out of view, so it is cleared before
        // the groups are set.
        if (!m_searchQuery.isEmpty())
            m_searchField->clear();
        for (SettingsGroupCard *card : std::as_const(m_groups)) {
            card->setProperty("wizardKey", wizardKey(u"group"_s, QString(card->group().letter), m_wizardVersion));
            card->setExpanded(group && card->group().letter == *group);
        }
    }
    for (SettingsSectionCard *card : std::as_const(m_sections)) {
        const bool step = m_wizardSection && card->section().id == *m_wizardSection;
        card->setProperty("wizardKey", wizardKey(u"section"_s, card->section().id, m_wizardVersion));
        // Every card with the step's section id opens, not just the one keyFor would return. On
        // the first step the other cards are skipped here and keep their state.
        if (openGroups || step)
            card->setExpanded(step);
    }
}

// The card must sit inside the scroll area's widget, since mapTo needs an ancestor to measure
// against.
void OwnerSettingsScreen::scrollToCard(SettingsSectionCard *card, int durationMs)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = card->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // Leaves a tenth of the viewport above the card: with top 1200 and a height of 800 the target
    // is 1120. Near the start, top 40 would give -40, which is clamped to the bar's minimum; near
    // the end the maximum holds it.
    const int target = std::clamp(top - m_scroll->viewport()->height() / 10, bar->minimum(), bar->maximum());
    auto *slide = new QPropertyAnimation(bar, "value", this);
    slide->setDuration(durationMs);
    slide->setStartValue(bar->value());
    slide->setEndValue(target);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // The animation deletes itself when it stops; if the screen goes first, it is deleted as the
    // screen's child.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace nuvela
