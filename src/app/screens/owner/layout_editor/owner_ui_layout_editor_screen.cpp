/*
 * Lets an owner rearrange the drawer, a bottom strip and dashboard tiles, and park drawer items on
 * a shelf. The first show starts bootstrap, which loads the layout if needed and copies it into
 * m_lists, the working copy that edits change. Each edit alters m_lists, usually marks the moved
 * card to flash, and queues a rebuild that makes the body anew from m_lists and the state flags.
 * Nothing reaches the provider until save or reset; both reread its layout on success and then
 * close the page. Editing may first need a long press, caught by an application-wide event filter.
 */
#include "screens/owner/layout_editor/owner_ui_layout_editor_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "services/owner/layout_drawer.h"
#include "services/owner/owner_dashboard_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kLayoutEditorTitle = u"סידור מגירה"_s;
// Largest distance in pixels, horizontal plus vertical, that the pointer may drift during a long
// press.
constexpr int kLongPressSlop = 12;

// A card whose frame turns to the accent colour while it is highlighted,
// over kFrameMs.
class LayoutEditorCard final : public QFrame {
public:
    explicit LayoutEditorCard(QWidget *parent) : QFrame(parent)
    {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(OwnerUiLayoutEditorScreen::kFrameMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        // Each animation step stores the new strength and asks for a repaint; paintEvent derives
        // its colours and line width from m_glow alone.
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_glow = value.toReal();
            update();
        });
    }

    // Sets the target state at once in the property, while the painted glow either jumps there or
    // fades. Cards just built by nodeCard jump; cards already on screen fade through
    // refreshHighlights.
    void setHighlighted(bool on, bool animate)
    {
        setProperty("highlighted", on);
        const qreal target = on ? 1.0 : 0.0;
        // A running fade is stopped first, so it cannot overwrite the value set below.
        m_animation->stop();
        if (!animate) {
            m_glow = target;
            update();
            return;
        }
        // Starts from the current glow rather than from 0 or 1, so a card caught at 0.4 fades on
        // from 0.4 without a jump.
        m_animation->setStartValue(m_glow);
        m_animation->setEndValue(target);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = QColor::fromRgba(AppTheme::kMain);
        QColor fill = QColor(Qt::white);
        QColor tint = accent.lighter(170);
        // Blends each channel linearly from white to the tint: glow 0 gives white, 1 the full
        // tint, and 0.5 the colour halfway. The border below is blended the same way.
        fill = QColor::fromRgbF(fill.redF() + (tint.redF() - fill.redF()) * m_glow,
                                fill.greenF() + (tint.greenF() - fill.greenF()) * m_glow,
                                fill.blueF() + (tint.blueF() - fill.blueF()) * m_glow);
        QColor border = QColor::fromRgb(AppTheme::kBorder);
        border = QColor::fromRgbF(border.redF() + (accent.redF() - border.redF()) * m_glow,
                                  border.greenF() + (accent.greenF() - border.greenF()) * m_glow,
                                  border.blueF() + (accent.blueF() - border.blueF()) * m_glow);
        // The pen grows from 1 to 2 pixels. It is centred on the outline, so at full glow 1 pixel
        // lies outside it, which the 1 pixel inset of the rectangle leaves room for.
        painter.setPen(QPen(border, 1.0 + m_glow));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

private:
    QVariantAnimation *m_animation = nullptr;
    // Highlight strength from 0 (plain) to 1 (full accent).
    qreal m_glow = 0;
};

QToolButton *cardButton(const QString &icon, const QString &label, const QString &objectName, bool enabled,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    // The icon colour is picked once from the enabled flag, so a change of state needs a new
    // button; rebuild provides that.
    button->setIcon(appIcon(icon, enabled ? QColor::fromRgba(AppTheme::kMain) : QColor::fromRgb(AppTheme::kMuted)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(label);
    // The button has no text, so the label serves both as tooltip and as the name for screen
    // readers.
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    return button;
}

QLabel *textLine(const QString &text, const QString &style, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// A line of a card in a list: one line that gives way to the buttons, so
// the card never grows wider than the list.
QLabel *cardLine(const QString &text, const QString &style, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Ignored makes the layout disregard the width of the text, so a long label is cut off instead
    // of pushing the buttons out. The tooltip below still gives the whole text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Module ids in Latin letters line up with the Hebrew labels.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setToolTip(text);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// Builds the fixed frame: the bar, a two-page stack and the timers. The body stays empty until
// rebuild fills it, because the lists are not known before bootstrap has run.
OwnerUiLayoutEditorScreen::OwnerUiLayoutEditorScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner)
{
    setObjectName(u"OwnerUiLayoutEditorScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAccessibleName(kLayoutEditorTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(kLayoutEditorTitle, this);
    m_bar->setObjectName(u"LayoutEditorAppBar"_s);
    const QString barButton = u"QPushButton { color: @mainDeep; background: transparent; font-weight: bold;"
                              " border: none; padding: 6px 10px; } QPushButton:disabled { color: @muted; }"_s;
    m_resetButton = new QPushButton(u"איפוס"_s, m_bar);
    m_resetButton->setObjectName(u"LayoutEditorReset"_s);
    AppTheme::setStyle(m_resetButton, barButton);
    connect(m_resetButton, &QPushButton::clicked, this, [this] { reset(); });
    m_bar->addAction(m_resetButton);
    // The save button and the progress ring share one box, so updateBar can swap them in the same
    // place and hide both through the box while loading.
    auto *saveBox = new QWidget(m_bar);
    auto *saveRow = new QHBoxLayout(saveBox);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_saveButton = new QPushButton(u"שמור"_s, saveBox);
    m_saveButton->setObjectName(u"LayoutEditorSave"_s);
    AppTheme::setStyle(m_saveButton, barButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    m_savingRing = new ProgressRing(18, 2, saveBox);
    m_savingRing->setObjectName(u"LayoutEditorSavingRing"_s);
    m_savingRing->setColor(QColor::fromRgba(AppTheme::kMain));
    ScreenA11y::loading(m_savingRing, u"שומר"_s);
    saveRow->addWidget(m_saveButton);
    saveRow->addWidget(m_savingRing);
    m_bar->addAction(saveBox);
    column->addWidget(m_bar);

    m_views = new QStackedWidget(this);
    // The order of the pages matters: rebuild selects the spinner as index 0 and the body as index
    // 1.
    m_views->addWidget(list_parts::spinnerPage(m_views, u"טוען פריסה"_s));
    m_body = new QWidget(m_views);
    m_body->setObjectName(u"LayoutEditorBody"_s);
    ScreenA11y::body(m_body, kLayoutEditorTitle);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    m_bodyColumn->setSpacing(AppTheme::Space::s);
    m_views->addWidget(m_body);
    column->addWidget(m_views, 1);

    m_flashTimer = Clock::instance().createTimer(this);
    // The key is dropped before the refresh, so the flashed card no longer matches and fades out,
    // unless the entrance pulse is still holding it lit.
    connect(m_flashTimer, &ClockTimer::timeout, this, [this] {
        m_flashKey.reset();
        refreshHighlights();
    });
    m_pulseTimer = Clock::instance().createTimer(this);
    connect(m_pulseTimer, &ClockTimer::timeout, this, [this] {
        m_pulse = false;
        refreshHighlights();
    });
    m_pressTimer = new QTimer(this);
    // One press gives at most one timeout. The timer is started and stopped by eventFilter, and
    // running to its end is what counts as a long press.
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    connect(m_pressTimer, &QTimer::timeout, this, [this] { unlockLayoutEdit(); });
    // Installed on the application because a press usually lands on a label or card inside the
    // body, not on the body itself. It comes after m_body and m_pressTimer are created, since the
    // filter uses both.
    qApp->installEventFilter(this);
    updateBar();
}

OwnerUiLayoutEditorScreen::~OwnerUiLayoutEditorScreen()
{
    // Ends event delivery to this filter before the base destructor deletes the child widgets it
    // looks at.
    qApp->removeEventFilter(this);
}

// An owner given to the constructor wins, then the scope found from this widget, then the current
// scope. The result can be null, so callers test it, and those that wait in a coroutine fetch it
// again or hold it in a QPointer.
OwnerProvider *OwnerUiLayoutEditorScreen::owner() const
{
    if (m_owner)
        return m_owner;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->owner() : nullptr;
}

bool OwnerUiLayoutEditorScreen::isEditable() const
{
    // An unlock by long press lasts across rebuilds. Without one, editing depends on the
    // provider's setting, and a missing owner counts as locked.
    if (m_unlocked)
        return true;
    OwnerProvider *o = owner();
    return o && !o->ownerUiLayoutEditRequiresLongPress();
}

void OwnerUiLayoutEditorScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can receive many show events, so the start goes through the m_started flag instead
    // of calling bootstrap directly.
    list_parts::runOnceSoon(this, m_started, [this] { bootstrap(); });
}

bool OwnerUiLayoutEditorScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A long press anywhere on the body unlocks editing; a move or a
    // release before the time is up is no long press.
    if (m_unlocked || m_loading)
        return QWidget::eventFilter(watched, event);
    // An application-wide filter also sees events for objects that are not widgets, such as
    // windows; the cast gives null for those and they pass through.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !(widget == m_body || m_body->isAncestorOf(widget)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Global coordinates are kept because later events may carry positions relative to a
        // different child widget.
        m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // A press that one widget ignores is offered to its parent next, so this can run several
        // times for one press. Each start merely begins the interval again.
        m_pressTimer->start();
        break;
    case QEvent::MouseMove:
        // The slop is compared with horizontal plus vertical distance: a drift of 7 and 5 makes 12
        // and keeps the press going, while 7 and 6 makes 13 and cancels it.
        if (m_pressTimer->isActive()
            && (static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressAt).manhattanLength()
                > kLongPressSlop)
            m_pressTimer->stop();
        break;
    case QEvent::MouseButtonRelease:
        m_pressTimer->stop();
        break;
    default:
        break;
    }
    // The base filter returns false, so no event is swallowed and buttons, lists and scrolling go
    // on working while a press is being timed.
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> OwnerUiLayoutEditorScreen::bootstrap()
{
    // The screen may be destroyed while the coroutine waits, so this pointer is tested after each
    // wait before a member is touched.
    const QPointer<OwnerUiLayoutEditorScreen> self(this);
    OwnerProvider *o = owner();
    // The request is made only when no layout is held yet and there is a token. In other cases the
    // screen goes straight on with what the provider has, so it does not stay on the spinner.
    if (o && !o->ownerUiLayoutEffective() && o->token())
        co_await o->loadOwnerUiLayout();
    if (!self)
        co_return;
    hydrate();
    // Fetched again because the owner found before the wait may have been replaced or gone by now.
    o = owner();
    if (o && !o->ownerUiLayoutEditRequiresLongPress())
        m_unlocked = true;
    // Must be cleared before rebuild, which otherwise shows the spinner and returns. The pulse is
    // also started first, so that the new cards are created already lit.
    m_loading = false;
    runEntrancePulse();
    rebuild();
    Q_EMIT ready();
}

void OwnerUiLayoutEditorScreen::hydrate()
{
    OwnerProvider *o = owner();
    // Replaces all the working lists, so edits not yet saved are lost. It is therefore called at
    // the start and after a successful save or reset, not after a failed one.
    m_lists = layout_editor::hydrate(o ? o->ownerUiLayoutEffective() : std::nullopt);
}

void OwnerUiLayoutEditorScreen::unlockLayoutEdit()
{
    if (m_unlocked)
        return;
    OwnerProvider *o = owner();
    // When no long press is required the screen is editable already, so there is nothing to unlock
    // or redraw. With no owner the press does unlock.
    if (o && !o->ownerUiLayoutEditRequiresLongPress())
        return;
    // A medium haptic would go here; the desktop has none.
    m_unlocked = true;
    // The rebuild removes the lock banner and creates the controls that exist, or are enabled,
    // only in edit mode.
    rebuildSoon();
}

// ---- Operations ----

void OwnerUiLayoutEditorScreen::refuse(const std::optional<QString> &message)
{
    if (message)
        UiBridge::snack(*message, SnackKind::info);
}

void OwnerUiLayoutEditorScreen::moveUp(int index)
{
    // A false result means nothing moved, so there is nothing to flash or redraw.
    if (!layout_editor::moveUp(m_lists, index))
        return;
    // The key is made from the position after the move: lifting item 3 flashes the card at index
    // 2, which is the key nodeCard will compute for it.
    flash(layout_editor::flashKey(false, index - 1, m_lists.drawer.at(index - 1)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::moveDown(int index)
{
    if (!layout_editor::moveDown(m_lists, index))
        return;
    flash(layout_editor::flashKey(false, index + 1, m_lists.drawer.at(index + 1)));
    rebuildSoon();
}

// Takes the indexes in the form rowsMoved reports them: to is the gap in front of which the card
// is dropped, counted before the move. It may therefore equal the list size, meaning after the
// last card.
void OwnerUiLayoutEditorScreen::dragDrawer(int from, int to)
{
    if (!isEditable() || from < 0 || from >= m_lists.drawer.size() || to < 0 || to > m_lists.drawer.size())
        return;
    layout_editor::dragDrawer(m_lists, from, to);
    // Taking the card out shifts later ones up by one. With five cards, dragging 1 to gap 4 lands
    // at index 3, and dragging 4 to gap 1 lands at index 1. Gap 5 gives index 4, so the lookup
    // below stays in range.
    const int landed = from < to ? to - 1 : to;
    flash(layout_editor::flashKey(false, landed, m_lists.drawer.at(landed)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::toShelf(int index)
{
    const std::optional<QString> refused = layout_editor::toShelf(m_lists, index);
    // A filled result is the text of a refusal. It is shown as a message, and the flash and
    // rebuild are skipped.
    if (refused)
        return refuse(refused);
    // The flash relies on the item having been added at the end of the shelf; the true passed to
    // flashKey selects a shelf card.
    const int last = int(m_lists.shelf.size()) - 1;
    flash(layout_editor::flashKey(true, last, m_lists.shelf.at(last)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::restoreFromShelf(int index)
{
    if (index < 0 || index >= m_lists.shelf.size())
        return;
    layout_editor::restoreFromShelf(m_lists, index);
    const int last = int(m_lists.drawer.size()) - 1;
    flash(layout_editor::flashKey(false, last, m_lists.drawer.at(last)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::drawerToDashGrid(int index)
{
    const std::optional<QString> refused = layout_editor::drawerToDashGrid(m_lists, index);
    if (refused)
        return refuse(refused);
    // No flash here: the item becomes a tile row, and only drawer and shelf cards are registered
    // in m_cards for highlighting.
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::dashGridToDrawer(int index)
{
    const qsizetype before = m_lists.tiles.size();
    const std::optional<QString> refused = layout_editor::dashGridToDrawer(m_lists, index);
    if (refused)
        return refuse(refused);
    // No refusal does not prove that a tile moved. If the count is unchanged the drawer gained
    // nothing, and flashing its last card would mark the wrong item, or look up index -1 in an
    // empty drawer.
    if (m_lists.tiles.size() == before)
        return;
    const int last = int(m_lists.drawer.size()) - 1;
    flash(layout_editor::flashKey(false, last, m_lists.drawer.at(last)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::bottomNavToDrawer(int index)
{
    const qsizetype before = m_lists.strip.size();
    const std::optional<QString> refused = layout_editor::bottomNavToDrawer(m_lists, index);
    if (refused)
        return refuse(refused);
    // The strip uses the same test by count as the tiles, for the same reason.
    if (m_lists.strip.size() == before)
        return;
    const int last = int(m_lists.drawer.size()) - 1;
    flash(layout_editor::flashKey(false, last, m_lists.drawer.at(last)));
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::dragStrip(int from, int to)
{
    if (!isEditable())
        return;
    // The drop gap goes on as the list reported it, without the correction dragDrawer makes for
    // its flash, because strip rows have no highlight.
    owner_dashboard::moveItem(m_lists.strip, from, to);
    rebuildSoon();
}

void OwnerUiLayoutEditorScreen::dragTiles(int from, int to)
{
    if (!isEditable())
        return;
    owner_dashboard::moveItem(m_lists.tiles, from, to);
    rebuildSoon();
}

// ---- Highlights ----

void OwnerUiLayoutEditorScreen::flash(const QString &key)
{
    // Only one card flashes at a time: a new key replaces the old one and gets the full kFlashMs.
    // Nothing is repainted here, so callers follow up with rebuildSoon, which draws the card lit.
    m_flashTimer->stop();
    m_flashKey = key;
    m_flashTimer->start(std::chrono::milliseconds(kFlashMs), false);
}

void OwnerUiLayoutEditorScreen::runEntrancePulse()
{
    // While m_pulse is set all drawer and shelf cards are lit, whatever the flash key says.
    m_pulse = true;
    m_pulseTimer->start(std::chrono::milliseconds(kPulseMs), false);
}

void OwnerUiLayoutEditorScreen::refreshHighlights()
{
    // The cast holds because nodeCard, which fills m_cards, inserts LayoutEditorCard objects. When
    // m_flashKey is empty it equals no key, so without a pulse all cards fade to plain.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        static_cast<LayoutEditorCard *>(it.value())->setHighlighted(m_pulse || it.key() == m_flashKey, true);
}

// ---- Save and reset ----

QCoro::Task<> OwnerUiLayoutEditorScreen::save()
{
    // Saves the working lists, reloads them and closes the page. Each way out emits saveEnded,
    // except when the screen itself has been destroyed.
    const QPointer<OwnerUiLayoutEditorScreen> self(this);
    if (m_lists.drawer.isEmpty()) {
        UiBridge::snack(layout_editor::kSaveNeedsOne, SnackKind::info);
        Q_EMIT saveEnded();
        co_return;
    }
    // The owner can also disappear during a wait, so it is held in a QPointer and tested again
    // before the reload.
    QPointer<OwnerProvider> o = owner();
    if (!o || !o->token()) {
        Q_EMIT saveEnded();
        co_return;
    }
    // The flag is set and the old error dropped before rebuild, so the bar shows the ring in place
    // of the save button and the body shows no stale message.
    m_saving = true;
    m_error.reset();
    rebuild();
    // The document is put together from the provider's present layout and the working lists before
    // the wait begins.
    const QJsonObject document = layout_editor::saveDocument(o->ownerUiLayoutEffective(), m_lists);
    // An empty result means success; otherwise it holds the text to show in the body.
    const std::optional<QString> failure = co_await o->saveOwnerUiLayout(document);
    if (!self)
        co_return;
    // After a successful save the layout is loaded again, so the working lists follow what the
    // provider now holds. After a failure they are left alone, and the user's edits remain for
    // another try.
    if (!failure && o) {
        co_await o->loadOwnerUiLayout();
        if (!self)
            co_return;
        hydrate();
    }
    m_saving = false;
    // On success this also clears the error, since failure is then empty.
    m_error = failure;
    rebuild();
    Q_EMIT saveEnded();
    if (!failure) {
        UiBridge::snack(u"הסדר נשמר"_s, SnackKind::success);
        close();
    }
}

QCoro::Task<> OwnerUiLayoutEditorScreen::reset()
{
    const QPointer<OwnerUiLayoutEditorScreen> self(this);
    // Stays false when there is no navigator, so nothing is reset without a confirmation.
    bool yes = false;
    if (Navigator *navigator = Navigator::of(this)) {
        auto *dialog = new ConfirmDialog(u"איפוס פריסה"_s, u"לחזור לברירת המחדל של המערכת למגירת בעל המעון?"_s,
                                         u"ביטול"_s, u"איפוס"_s, true);
        dialog->setObjectName(u"LayoutEditorResetDialog"_s);
        dialog->setLayoutDirection(Qt::RightToLeft);
        // A dialog that ends without a result yields an invalid variant, which toBool turns into
        // false, the same as cancelling.
        yes = (co_await navigator->push(dialog, RouteSettings::popup(u"/owner/ui-layout/reset"_s))).toBool();
    }
    // owner() is a member call, so it is made only if the screen outlived the dialog.
    QPointer<OwnerProvider> o = self ? owner() : nullptr;
    if (!self || !yes || !o || !o->token()) {
        if (self)
            Q_EMIT resetEnded();
        co_return;
    }
    m_saving = true;
    m_error.reset();
    rebuild();
    const std::optional<QString> failure = co_await o->resetOwnerUiLayoutOwner();
    if (!self)
        co_return;
    m_saving = false;
    m_error = failure;
    if (!failure) {
        // Reads the provider's layout directly after the reset, with no separate load as in save.
        // The pulse is started before rebuild, so the fresh cards appear lit.
        hydrate();
        runEntrancePulse();
    }
    rebuild();
    Q_EMIT resetEnded();
    if (!failure) {
        UiBridge::snack(u"בוצע איפוס"_s, SnackKind::success);
        close();
    }
}

// Hides QWidget::close for calls within this class: it pops the page from the navigator, and does
// nothing when there is none.
void OwnerUiLayoutEditorScreen::close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this);
}

// ---- Building ----

void OwnerUiLayoutEditorScreen::updateBar()
{
    const bool editable = isEditable();
    m_resetButton->setVisible(!m_loading);
    // The parent is the box around the save button and the ring, so both vanish together while
    // loading.
    m_saveButton->parentWidget()->setVisible(!m_loading);
    m_resetButton->setEnabled(!m_saving && editable);
    m_saveButton->setVisible(!m_saving);
    m_savingRing->setVisible(m_saving);
    // Save needs at least one drawer item, matching the check in save(). Reset has no such
    // condition, so it remains available when the drawer is empty.
    m_saveButton->setEnabled(!m_saving && !m_lists.drawer.isEmpty() && editable);
}

void OwnerUiLayoutEditorScreen::rebuildSoon()
{
    // Deferred because the caller is often the click handler of a button, or the move signal of a
    // list, that sits in the body layout which rebuild clears. The flag lets several requests
    // share one rebuild.
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

// Builds a drawer or shelf card and registers it in m_cards. The click handlers capture index by
// value, so a card fits only the list order it was built from; that is why edits end in a rebuild.
QWidget *OwnerUiLayoutEditorScreen::nodeCard(const QJsonObject &node, int index, bool shelf, QWidget *parent)
{
    OwnerProvider *o = owner();
    const std::optional<QJsonObject> catalog = o ? o->ownerUiModuleCatalog() : std::nullopt;
    const bool editable = isEditable();
    const QString type = layout_drawer::nodeType(node);
    // Made by the same function as the keys passed to flash(), so a moved item is recognised when
    // its new card is built.
    const QString key = layout_editor::flashKey(shelf, index, node);

    auto *card = new LayoutEditorCard(parent);
    card->setObjectName(shelf ? u"LayoutEditorShelfCard"_s : u"LayoutEditorDrawerCard"_s);
    card->setProperty("flashKey", key);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::s);

    QIcon icon;
    // Modules take their icon from the catalog in the accent colour. Other node types get a fixed
    // muted icon, with the menu icon for a type not named here.
    if (type == u"module"_s)
        icon = uiLayoutIconFromKey(layout_editor::iconKeyForModule(layout_editor::moduleIdOf(node), catalog),
                                   QColor::fromRgba(AppTheme::kMain));
    else if (type == u"logout"_s)
        icon = appIcon(u"logout"_s, QColor::fromRgb(AppTheme::kMuted));
    else if (type == u"heading"_s)
        icon = appIcon(u"bookmark"_s, QColor::fromRgb(AppTheme::kMuted));
    else
        icon = appIcon(u"menu"_s, QColor::fromRgb(AppTheme::kMuted));
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(icon.pixmap(22, 22));
    row->addWidget(iconLabel);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *label = cardLine(layout_editor::labelForNode(node, catalog),
                           u"QLabel { color: @text; font-size: @fs(14); font-weight: bold; }"_s,
                           u"LayoutEditorCardLabel"_s, card);
    texts->addWidget(label);
    texts->addWidget(cardLine(layout_editor::subtitleForNode(node),
                              u"QLabel { color: @secondaryText; font-size: @fs(11); }"_s, u"LayoutEditorCardSubtitle"_s,
                              card));
    row->addLayout(texts, 1);

    if (shelf) {
        auto *restore = cardButton(u"undo"_s, u"החזר למגירה"_s, u"LayoutEditorRestore"_s, editable, card);
        connect(restore, &QToolButton::clicked, this, [this, index] { restoreFromShelf(index); });
        row->addWidget(restore);
    } else {
        const int last = int(m_lists.drawer.size()) - 1;
        // The ends of the list limit the arrows: of three cards, index 0 can only go down and
        // index 2 only up. A single card has both arrows disabled.
        auto *up = cardButton(u"expand_less"_s, u"למעלה"_s, u"LayoutEditorUp"_s, editable && index > 0, card);
        connect(up, &QToolButton::clicked, this, [this, index] { moveUp(index); });
        auto *down = cardButton(u"expand_more"_s, u"למטה"_s, u"LayoutEditorDown"_s, editable && index < last, card);
        connect(down, &QToolButton::clicked, this, [this, index] { moveDown(index); });
        row->addWidget(up);
        row->addWidget(down);
        // Only modules can become dashboard tiles, so other nodes have no such button. It is left
        // out while locked, whereas the arrows stay visible but disabled.
        if (type == u"module"_s && editable) {
            auto *toGrid = cardButton(u"chart_square"_s, u"העבר לדשבורד"_s, u"LayoutEditorToGrid"_s, true, card);
            connect(toGrid, &QToolButton::clicked, this, [this, index] { drawerToDashGrid(index); });
            row->addWidget(toGrid);
        }
        auto *hide = cardButton(u"close"_s, u"הסרה זמנית למחסנית"_s, u"LayoutEditorToShelf"_s, editable, card);
        connect(hide, &QToolButton::clicked, this, [this, index] { toShelf(index); });
        row->addWidget(hide);
    }
    // Set without animation, since this card replaces one the user was already looking at; a fade
    // from 0 would restart on each rebuild. The later fade-out comes from refreshHighlights.
    card->setHighlighted(m_pulse || key == m_flashKey, false);
    m_cards.insert(key, card);
    return card;
}

// Builds one row of the strip or tile list. Rows are not entered in m_cards, so neither flash nor
// pulse affects them.
QWidget *OwnerUiLayoutEditorScreen::moduleRow(const QString &moduleId, bool strip, int index, QWidget *parent)
{
    OwnerProvider *o = owner();
    const std::optional<QJsonObject> catalog = o ? o->ownerUiModuleCatalog() : std::nullopt;
    auto *rowWidget = new QWidget(parent);
    rowWidget->setObjectName(strip ? u"LayoutEditorStripRow"_s : u"LayoutEditorTileRow"_s);
    rowWidget->setProperty("moduleId", moduleId);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(AppTheme::Space::s, 2, AppTheme::Space::s, 2);
    auto *iconLabel = new QLabel(rowWidget);
    iconLabel->setPixmap(
        uiLayoutIconFromKey(layout_editor::iconKeyForModule(moduleId, catalog), QColor::fromRgba(AppTheme::kMain))
            .pixmap(20, 20));
    row->addWidget(iconLabel);
    row->addWidget(cardLine(layout_editor::labelForModuleId(moduleId, catalog),
                            u"QLabel { color: @text; font-size: @fs(14); }"_s, u"LayoutEditorModuleLabel"_s, rowWidget),
                   1);
    if (isEditable()) {
        auto *move = new QPushButton(u"העבר למגירה"_s, rowWidget);
        move->setObjectName(u"LayoutEditorModuleToDrawer"_s);
        AppTheme::setStyle(move,
                           u"QPushButton { color: @main; border: 1px solid @main; border-radius: 8px;"
                           " padding: 2px 8px; font-size: @fs(12); background: white; }"_s);
        connect(move, &QPushButton::clicked, this,
                [this, strip, index] { strip ? bottomNavToDrawer(index) : dashGridToDrawer(index); });
        row->addWidget(move);
    }
    return rowWidget;
}

// Builds a list tall enough to show all its rows, so its scroll bars can stay off.
QListWidget *OwnerUiLayoutEditorScreen::moduleList(const QStringList &ids, bool strip, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(strip ? u"LayoutEditorStripList"_s : u"LayoutEditorTileList"_s);
    list->setFrameShape(QFrame::NoFrame);
    // The rows are laid out again at the list's own width once it has one.
    list->setResizeMode(QListView::Adjust);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppTheme::setStyle(list, u"QListWidget { background: transparent; }"_s);
    int height = 0;
    for (int i = 0; i < ids.size(); ++i) {
        auto *item = new QListWidgetItem(list);
        QWidget *row = moduleRow(ids.at(i), strip, i, list);
        // The width of 0 keeps a row from demanding space of its own. Heights below 36 are raised
        // to 36.
        item->setSizeHint(QSize(0, std::max(36, row->sizeHint().height())));
        height += item->sizeHint().height();
        list->setItemWidget(item, row);
    }
    // Five rows of 36 add up to 180, and the extra 4 pixels make the list 184 high.
    list->setFixedHeight(height + 4);
    if (isEditable()) {
        list->setDragDropMode(QAbstractItemView::InternalMove);
        list->setDefaultDropAction(Qt::MoveAction);
        // The signal gives the old row as start and the drop gap as row. It is connected after the
        // rows are filled in, and only in edit mode.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this,
                [this, strip](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                    strip ? dragStrip(start, row) : dragTiles(start, row);
                });
    }
    return list;
}

void OwnerUiLayoutEditorScreen::rebuild()
{
    // Cleared first, so that a change made from here on can queue another rebuild.
    m_rebuildQueued = false;
    updateBar();
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    m_views->setCurrentIndex(1);
    // The entries point to cards in the layout cleared next, so they are dropped first;
    // refreshHighlights would otherwise follow them to removed widgets.
    m_cards.clear();
    page_parts::clearLayout(m_bodyColumn);
    QWidget *page = m_body;
    const bool editable = isEditable();
    OwnerProvider *o = owner();
    // A missing owner counts as needing the press, which agrees with isEditable. The banner
    // therefore appears exactly when the body is in view-only mode.
    const bool needsPress = !o || o->ownerUiLayoutEditRequiresLongPress();

    if (needsPress && !m_unlocked) {
        auto *banner = new QFrame(page);
        banner->setObjectName(u"LayoutEditorLockBanner"_s);
        AppTheme::setStyle(banner, u"#LayoutEditorLockBanner { background: #FFF8E1; border-radius: 10px; }"_s);
        auto *row = new QHBoxLayout(banner);
        auto *icon = new QLabel(banner);
        icon->setPixmap(appIcon(u"lock"_s, QColor(0xB2, 0x6A, 0x00)).pixmap(22, 22));
        row->addWidget(icon);
        row->addWidget(textLine(u"לחיצה ארוכה על המסך כדי לערוך את סדר המגירה (בלי תזוזה אקראית)."_s,
                                u"QLabel { color: #7A4F00; font-size: @fs(13); }"_s, u"LayoutEditorLockText"_s, banner),
                       1);
        m_bodyColumn->addWidget(banner);
    }
    m_bodyColumn->addWidget(
        textLine(editable ? u"במגירה: גרירה (או החצים). X — העברה זמנית למחסנית (לא מוצגים במגירה עד שתחזיר). "
                            "שמירה שולחת לשרת את visible=true/false."_s
                          : u"מצב צפייה בלבד — לחץ ארוך כדי לערוך."_s,
                 u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s, u"LayoutEditorHelp"_s, page));
    if (m_error)
        m_bodyColumn->addWidget(
            textLine(*m_error, u"QLabel { color: @destructive; font-size: @fs(13); }"_s, u"LayoutEditorError"_s, page));

    // The helper captures by reference because it runs only within this call. The handler it
    // connects lives on with the section, so it captures this and strip by value.
    const auto section = [&](const QString &title, const QString &subtitle, const QString &name, bool strip) {
        auto *box = new ExpandableSection(title, u"drag_handle"_s, page);
        box->setObjectName(name);
        // The open state is kept in members because each rebuild creates new sections. It is
        // applied before the signal is connected, so restoring it does not write it back.
        box->setExpanded(strip ? m_stripOpen : m_tilesOpen);
        connect(box, &ExpandableSection::expandedChanged, this,
                [this, strip](bool open) { (strip ? m_stripOpen : m_tilesOpen) = open; });
        box->body()->addWidget(textLine(subtitle, u"QLabel { color: @secondaryText; font-size: @fs(11); }"_s, {}, box));
        box->body()->addWidget(moduleList(strip ? m_lists.strip : m_lists.tiles, strip, box));
        m_bodyColumn->addWidget(box);
    };
    section(u"סדר 5 טאבים תחתונים (גרירה)"_s, u"שטח owner_bottom_nav_strip — נשמר עם שמירת הפריסה"_s,
            u"LayoutEditorStripSection"_s, true);
    section(u"סדר 4 אריחי דשבורד (גרירה)"_s, u"שטח owner_global_module_grid"_s, u"LayoutEditorTileSection"_s, false);

    m_bodyColumn->addWidget(textLine(u"במגירה ("_s + QString::number(m_lists.drawer.size()) + u')',
                                     u"QLabel { color: @heading; font-size: @fs(15); font-weight: bold; }"_s,
                                     u"LayoutEditorDrawerHeading"_s, page));
    if (m_lists.drawer.isEmpty()) {
        auto *empty =
            textLine(u"אין פריטים — טען מחדש או איפוס"_s, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s,
                     u"LayoutEditorDrawerEmpty"_s, page);
        empty->setAlignment(Qt::AlignCenter);
        // Stretch 1, as for the list in the other branch, lets the message take the spare height
        // and keeps the shelf at the bottom.
        m_bodyColumn->addWidget(empty, 1);
    } else {
        auto *list = new QListWidget(page);
        list->setObjectName(u"LayoutEditorDrawerList"_s);
        list->setFrameShape(QFrame::NoFrame);
        list->setResizeMode(QListView::Adjust);
        list->setSpacing(2);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Cards are tall compared with the list, so scrolling by pixel avoids jumps of a whole
        // card.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The cards paint their own background and highlight, so the list's selection colour is
        // switched off.
        AppTheme::setStyle(list,
                           u"QListWidget { background: transparent; } QListWidget::item:selected {"
                           " background: transparent; }"_s);
        for (int i = 0; i < m_lists.drawer.size(); ++i) {
            auto *item = new QListWidgetItem(list);
            QWidget *card = nodeCard(m_lists.drawer.at(i), i, false, list);
            item->setSizeHint(QSize(0, card->sizeHint().height()));
            list->setItemWidget(item, card);
        }
        // Dragging is set up only in edit mode, and dragDrawer checks isEditable again before it
        // changes the list.
        if (editable) {
            list->setDragDropMode(QAbstractItemView::InternalMove);
            list->setDefaultDropAction(Qt::MoveAction);
            connect(
                list->model(), &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int start, int, const QModelIndex &, int row) { dragDrawer(start, row); });
        }
        m_bodyColumn->addWidget(list, 1);
    }

    auto *shelf = new QFrame(page);
    shelf->setObjectName(u"LayoutEditorShelf"_s);
    AppTheme::setStyle(shelf, u"#LayoutEditorShelf { background: #EEF2F5; border-radius: 12px; }"_s);
    auto *shelfColumn = new QVBoxLayout(shelf);
    shelfColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    shelfColumn->addWidget(textLine(u"מחסנית — מוסתרים מהמגירה ("_s + QString::number(m_lists.shelf.size()) + u')',
                                    u"QLabel { color: @heading; font-size: @fs(14); font-weight: bold; }"_s,
                                    u"LayoutEditorShelfHeading"_s, shelf));
    shelfColumn->addWidget(textLine(u"פריטים כאן לא יופיעו במגירה עד לחיצה על «החזר». לשמור כדי לעדכן את השרת."_s,
                                    u"QLabel { color: @secondaryText; font-size: @fs(11); }"_s,
                                    u"LayoutEditorShelfNote"_s, shelf));
    auto *area = new QScrollArea(shelf);
    area->setObjectName(u"LayoutEditorShelfArea"_s);
    // A fixed height makes a long shelf scroll inside its frame instead of taking room from the
    // drawer list.
    area->setFixedHeight(kShelfHeight);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because the scroll area takes ownership in setWidget, which is
    // called once the layout is filled.
    auto *shelfPage = new QWidget;
    shelfPage->setObjectName(u"LayoutEditorShelfPage"_s);
    AppTheme::setStyle(shelfPage, u"#LayoutEditorShelfPage { background: transparent; }"_s);
    auto *shelfRows = new QVBoxLayout(shelfPage);
    shelfRows->setContentsMargins(0, 0, 0, 0);
    shelfRows->setSpacing(AppTheme::Space::xs);
    if (m_lists.shelf.isEmpty()) {
        auto *empty = textLine(u"המחסנית ריקה — לחץ X על פריט למעלה"_s,
                               u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s, u"LayoutEditorShelfEmpty"_s,
                               shelfPage);
        empty->setAlignment(Qt::AlignCenter);
        shelfRows->addWidget(empty, 1);
    } else {
        for (int i = 0; i < m_lists.shelf.size(); ++i)
            shelfRows->addWidget(nodeCard(m_lists.shelf.at(i), i, true, shelfPage));
        // The stretch takes up the spare height, so a few cards stay at the top at their natural
        // size.
        shelfRows->addStretch(1);
    }
    area->setWidget(shelfPage);
    shelfColumn->addWidget(area);
    m_bodyColumn->addWidget(shelf);
}

} // namespace nuvela
