/*
 * Shows one week of the daycare's menu, six days from m_weekStart, and lets the owner edit, save,
 * print and send it. A cell is a date and a meal; its text comes from m_edits when there is an
 * entry there, otherwise from the loaded m_entries. Typing a meal starts a short autosave
 * countdown, while copying last week or a preset just merges texts into m_edits and marks them as
 * changed. Saving sends the days one by one and then reloads, which drops the edits, so loadMenu()
 * must not run while unsaved ones matter. State changes are drawn by render(), which rebuilds the
 * status area and the day cards from the members.
 */
#include "screens/owner/planning/menu_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "screens/owner/planning/menu_presets_sheet.h"
#include "services/api_service.h"
#include "services/calendars/association_pages.h"
#include "services/calendars/weekly_menu_rules.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace wm = weekly_menu;

namespace {

// The one date format used for cell keys, server requests and the comparison with menuDate, so all
// of them have to change together.
QString iso(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd"_s);
}

// The button shows an icon alone, so the tooltip text doubles as its accessible name.
QToolButton *barButton(NuvelaAppBar *bar, const QString &icon, const QString &tip, const QString &name)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A meal's text for one day, in a dialog; closes with the text or nothing.
class MealDialog : public DismissibleModalCard {
public:
    MealDialog(const QString &title, const QString &text) : DismissibleModalCard(title, QString())
    {
        setObjectName(u"MenuCellDialog"_s);
        setDirection(this, Direction::rightToLeft);
        m_field = new QPlainTextEdit(text, box());
        m_field->setObjectName(u"MenuCellField"_s);
        m_field->setPlaceholderText(u"הזן תיאור ארוחה..."_s);
        // Room for four lines of text plus 18 pixels; with a line spacing of 16 that is 4 * 16 +
        // 18 = 82.
        m_field->setFixedHeight(4 * m_field->fontMetrics().lineSpacing() + 18);
        AppTheme::setStyle(m_field,
                           u"QPlainTextEdit { border: 1px solid @border; border-radius: 8px; padding: 4px; }"_s);
        body()->addWidget(m_field);
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"MenuCellCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *save = new QPushButton(u"שמור"_s, box());
        save->setObjectName(u"MenuCellSave"_s);
        AppTheme::setStyle(save,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-weight: bold; }"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(save);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        // An emptied field still finishes with a valid value, an empty string. That is how
        // clearing a meal differs from cancelling, which finishes without a value.
        connect(save, &QPushButton::clicked, this, [this] { finish(m_field->toPlainText()); });
    }
    QPlainTextEdit *field() const { return m_field; }

private:
    QPlainTextEdit *m_field = nullptr;
};

// The save that runs on when the screen has gone: no message, no reload.
QCoro::Task<> saveInBackground(QPointer<OwnerProvider> owner, QList<QJsonObject> bodies)
{
    for (const QJsonObject &body : bodies) {
        // Checked before every day, since the owner can disappear while the previous request is
        // awaited; the remaining days are then dropped. Both arguments are taken by value so that
        // they live in the coroutine and not in the destroyed screen.
        if (!owner)
            co_return;
        co_await owner->addMenu(body);
    }
}

} // namespace

// Builds the bars and an empty body host and draws the first state. Nothing is requested from the
// server here; that waits until the screen is shown. The week comes from Clock rather than the
// system date, like the other times on this screen.
MenuScreen::MenuScreen(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_weekStart(wm::weekStartOf(Clock::instance().now().date()))
{
    setObjectName(u"MenuScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"תפריט מזון"_s, this);
    m_bar->setColors(QColor::fromRgba(AppTheme::kMain), Qt::white);
    QToolButton *presets = barButton(m_bar, u"restaurant"_s, u"תפריטים מומלצים"_s, u"MenuPresets"_s);
    connect(presets, &QToolButton::clicked, this, [this] { showPresetsSheet(); });
    m_bar->addAction(presets);
    QToolButton *send = barButton(m_bar, u"send"_s, u"שלח להורים"_s, u"MenuSendParents"_s);
    connect(send, &QToolButton::clicked, this, [this] { sendToParents(); });
    m_bar->addAction(send);
    QToolButton *more = barButton(m_bar, u"menu"_s, u"עוד אפשרויות"_s, u"MenuMore"_s);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    QAction *copy = menu->addAction(u"📋 העתק משבוע קודם"_s);
    copy->setData(u"copy_prev"_s);
    connect(copy, &QAction::triggered, this, [this] { copyFromPreviousWeek(); });
    QAction *print = menu->addAction(u"🖨️ הדפסה / PDF"_s);
    print->setData(u"print"_s);
    connect(print, &QAction::triggered, this, [this] { printMenu(); });
    more->setMenu(menu);
    m_bar->addAction(more);
    m_status = new QWidget(m_bar);
    m_status->setObjectName(u"MenuSaveStatus"_s);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(4, 0, 4, 0);
    m_bar->addAction(m_status);
    column->addWidget(m_bar);

    auto *weekBar = new QHBoxLayout;
    weekBar->setContentsMargins(12, 8, 12, 4);
    auto *previous = new QToolButton(this);
    previous->setObjectName(u"MenuPreviousWeek"_s);
    // In a right-to-left row the arrows swap roles: the earlier week takes arrow_forward and the
    // later one arrow_back.
    previous->setIcon(appIcon(u"arrow_forward"_s, QColor::fromRgba(AppTheme::kMainDeep)));
    previous->setToolTip(u"שבוע קודם"_s);
    previous->setAccessibleName(u"שבוע קודם"_s);
    previous->setAutoRaise(true);
    connect(previous, &QToolButton::clicked, this, [this] { previousWeek(); });
    auto *next = new QToolButton(this);
    next->setObjectName(u"MenuNextWeek"_s);
    next->setIcon(appIcon(u"arrow_back"_s, QColor::fromRgba(AppTheme::kMainDeep)));
    next->setToolTip(u"שבוע הבא"_s);
    next->setAccessibleName(u"שבוע הבא"_s);
    next->setAutoRaise(true);
    connect(next, &QToolButton::clicked, this, [this] { nextWeek(); });
    m_weekLabel = new QLabel(this);
    m_weekLabel->setObjectName(u"MenuWeekLabel"_s);
    m_weekLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_weekLabel, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
    weekBar->addWidget(previous);
    weekBar->addWidget(m_weekLabel, 1);
    weekBar->addWidget(next);
    column->addLayout(weekBar);

    auto *recommend = new QPushButton(u"תפריטים מומלצים — בחירת סוג (רגיל / צמחוני / …) ושבוע"_s, this);
    recommend->setObjectName(u"MenuPresetsButton"_s);
    recommend->setIcon(appIcon(u"restaurant"_s, QColor::fromRgba(AppTheme::kMainDeep)));
    AppTheme::setStyle(recommend,
                       u"QPushButton { background: transparent; color: @heading; border: 1px solid @main;"
                       u" border-radius: 10px; padding: 8px; margin: 4px 12px; text-align: center; }"_s);
    connect(recommend, &QPushButton::clicked, this, [this] { showPresetsSheet(); });
    column->addWidget(recommend);

    auto *host = new QWidget(this);
    m_bodyHost = new QVBoxLayout(host);
    m_bodyHost->setContentsMargins(0, 0, 0, 0);
    ScreenA11y::body(host, u"תפריט מזון"_s);
    column->addWidget(host, 1);

    // Autosave countdown, started by scheduleAutosave(). When it ends while the screen is hidden,
    // nothing is sent and the edits stay marked as changed, so they can still be saved by the
    // button, by a week change or by the destructor.
    m_timer = Clock::instance().createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        if (isVisible() && m_changed && !m_saving)
            saveMenu();
    });
    render();
}

MenuScreen::~MenuScreen()
{
    // Stopped first so that no autosave can start during destruction.
    m_timer->stop();
    // Leaving with unsaved edits: the week goes on saving without the screen.
    if (m_changed && !m_saving)
        saveInBackground(m_owner, weekBodies());
}

void MenuScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { loadMenu(); });
}

// An edit wins even when it is empty, so a meal the owner has cleared doesn't fall back to the
// saved text. Without an edit, the first loaded entry with this date and meal is used; no entry,
// or one without a description, gives an empty string.
QString MenuScreen::cellContent(const QString &date, const QString &meal) const
{
    const auto edit = m_edits.constFind(wm::cellKey(date, meal));
    if (edit != m_edits.constEnd())
        return *edit;
    for (const MenuEntry &entry : m_entries)
        if (entry.menuDate == date && entry.mealType == meal)
            return entry.description.value_or(QString());
    return QString();
}

// Collects the full week as shown, saved texts as well as edits, so every save sends whole days
// and not just the changed cells. The dates come from the current m_weekStart, so this has to be
// called before the week moves.
QList<QJsonObject> MenuScreen::weekBodies() const
{
    QList<QJsonObject> bodies;
    for (int i = 0; i < 6; ++i) {
        const QString date = iso(m_weekStart.addDays(i));
        wm::DayContent content;
        for (const QString &meal : wm::mealKeys())
            content.meals.insert(meal, cellContent(date, meal));
        // dayBody() decides whether a day is worth sending; one that yields no body is left out,
        // so the list may hold fewer than six.
        if (const std::optional<QJsonObject> body = wm::dayBody(date, content))
            bodies.append(*body);
    }
    return bodies;
}

// Stores the text even when it is empty, then redraws through scheduleAutosave(). The mark in
// m_changed must be set first, as the timer's handler and saveMenu() both do nothing without it.
void MenuScreen::setCell(const QString &date, const QString &meal, const QString &text)
{
    m_edits.insert(wm::cellKey(date, meal), text);
    m_changed = true;
    scheduleAutosave();
}

void MenuScreen::scheduleAutosave()
{
    // Stopping and starting again makes the wait count from the last edit: edits at 0 and 1 second
    // lead to one save at 2.5 seconds, not two.
    m_timer->stop();
    m_pending = true;
    render();
    m_timer->start(1500ms, false);
}

QCoro::Task<> MenuScreen::loadMenu()
{
    // The screen may be deleted while a request is awaited. The guarded pointer is therefore
    // tested after each co_await, before any member is touched; the other coroutines of this class
    // follow the same pattern.
    const QPointer<MenuScreen> self(this);
    m_loading = true;
    // Drops all unsaved edits, even if the request later fails. Callers with edits to keep must
    // save them first, as saveMenu() and changeWeek() do.
    m_edits.clear();
    m_changed = false;
    render();
    const OwnerProvider::Reply reply = m_owner ? co_await m_owner->getMenus(iso(m_weekStart)) : std::nullopt;
    if (!self)
        co_return;
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        QList<MenuEntry> entries;
        for (const QJsonValue &item : reply->value(u"menus"_s).toArray()) {
            if (!item.isObject())
                continue;
            QJsonObject copy = item.toObject();
            // The server's meal name is turned into the screen's key before parsing, because
            // cellContent() compares mealType with those keys; an unconverted name would leave its
            // cell looking empty.
            copy.insert(u"meal_type"_s, wm::screenMealKey(safeString(copy.value(u"meal_type"_s)).value_or(QString())));
            entries.append(MenuEntry::fromJson(copy));
        }
        m_entries = entries;
    } else if (m_owner && m_owner->error()) {
        // The previous entries stay in place after a failed load. Following a week change they
        // don't show up, because their dates match none of the new week's cells.
        UiBridge::snack(*m_owner->error());
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

QCoro::Task<> MenuScreen::editCell(QString date, QString meal)
{
    const QPointer<MenuScreen> self(this);
    const QDate day = QDate::fromString(date, u"yyyy-MM-dd"_s);
    // The date is parsed just for the title; text that isn't a valid date is shown as it is.
    const QString shown = day.isValid() ? day.toString(u"dd/MM"_s) : date;
    const QVariant answer = co_await openPopup(
        this, new MealDialog(wm::mealLabel(meal) + u" — "_s + shown, cellContent(date, meal)), u"menu_cell"_s);
    if (!self)
        co_return;
    // No value means the dialog was dismissed and the cell stays untouched. An empty but valid
    // answer goes through and clears it.
    if (answer.isValid())
        setCell(date, meal, answer.toString());
    Q_EMIT actionEnded();
}

// Sends the days in order and stops at the first failure; days before it have already been sent,
// and a retry sends the whole list again. Returns the error text on failure, possibly empty, and
// nullopt on success. Callers must test for a value and not for an empty string.
QCoro::Task<std::optional<QString>> MenuScreen::sendDays(QList<QJsonObject> bodies)
{
    const QPointer<MenuScreen> self(this);
    for (const QJsonObject &body : bodies) {
        if (!m_owner)
            co_return u""_s;
        const OwnerProvider::Reply reply = co_await m_owner->addMenu(body);
        // The same nullopt as success, so the caller has to check that the screen still exists
        // before reading the result.
        if (!self)
            co_return std::nullopt;
        // A day that gets no answer fails the save, with or without a kept text.
        if (!reply)
            co_return m_owner ? m_owner->error().value_or(QString()) : QString();
    }
    co_return std::nullopt;
}

// Does nothing without changes or while another save runs, so the timer and the save button can
// both call it freely. On success the edits are dropped and the week is reloaded; on failure the
// edits and m_changed stay, and the status shows the save button again. No new countdown is
// started after a failure; the next edit or the button does that.
QCoro::Task<> MenuScreen::saveMenu()
{
    const QPointer<MenuScreen> self(this);
    if (!m_changed || m_saving)
        co_return;
    // A manual save may come during the countdown, which would otherwise end in a second attempt.
    m_timer->stop();
    m_saving = true;
    m_pending = false;
    render();
    const std::optional<QString> failure = co_await sendDays(weekBodies());
    if (!self)
        co_return;
    if (!failure) {
        m_changed = false;
        m_edits.clear();
        m_lastSave = Clock::instance().now();
        // Cleared before the reload so that the status already shows the time of the save while
        // the week is loading.
        m_saving = false;
        co_await loadMenu();
        if (!self)
            co_return;
    } else {
        UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(*failure), SnackKind::destructive);
    }
    m_saving = false;
    render();
    Q_EMIT saveEnded();
}

// Moves by whole weeks, 7 or -7 days. It is refused during a save, and its own save sets m_saving
// too, so a second click on an arrow while the days are being sent is ignored.
QCoro::Task<> MenuScreen::changeWeek(int days)
{
    const QPointer<MenuScreen> self(this);
    if (m_saving)
        co_return;
    // The week being left is saved first, with its own dates; when that
    // fails the screen stays on it with the edits.
    if (m_changed) {
        m_timer->stop();
        m_pending = false;
        m_saving = true;
        render();
        const std::optional<QString> failure = co_await sendDays(weekBodies());
        if (!self)
            co_return;
        m_saving = false;
        if (failure) {
            render();
            UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(*failure), SnackKind::destructive);
            Q_EMIT saveEnded();
            co_return;
        }
        m_changed = false;
        m_edits.clear();
        m_lastSave = Clock::instance().now();
    }
    // Moved only after the save: weekBodies() derives its dates from this value, and moving it
    // sooner would file the old week's edits under the new dates.
    m_weekStart = m_weekStart.addDays(days);
    render();
    co_await loadMenu();
}

QCoro::Task<> MenuScreen::previousWeek()
{
    co_await changeWeek(-7);
}

QCoro::Task<> MenuScreen::nextWeek()
{
    co_await changeWeek(7);
}

// Puts the texts of the week before into this week's edits, over anything already in those cells;
// cells with no counterpart keep their content. It starts no autosave countdown, so the owner can
// look the result over and press save.
QCoro::Task<> MenuScreen::copyFromPreviousWeek()
{
    const QPointer<MenuScreen> self(this);
    const OwnerProvider::Reply reply =
        m_owner ? co_await m_owner->getMenus(iso(m_weekStart.addDays(-7))) : std::nullopt;
    if (!self)
        co_return;
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        const QJsonArray menus = reply->value(u"menus"_s).toArray();
        if (menus.isEmpty()) {
            UiBridge::snack(u"אין תפריט בשבוע הקודם להעתקה"_s);
        } else {
            for (const QJsonValue &item : menus) {
                const QJsonObject entry = item.toObject();
                const QString meal = wm::screenMealKey(safeString(entry.value(u"meal_type"_s)).value_or(QString()));
                const qint64 index = safeInt(entry.value(u"day_of_week"_s)).value_or(0);
                const QString text = safeString(entry.value(u"content"_s)).value_or(QString());
                // Only days 0 to 5 have a card on this screen. An empty text is skipped so that it
                // doesn't wipe a meal already entered here; a missing day number counts as 0.
                if (text.isEmpty() || index < 0 || index > 5)
                    continue;
                // Just the position in the week is carried over: an entry with day 2 lands on this
                // week's start plus two days, whatever date it had before.
                m_edits.insert(wm::cellKey(iso(m_weekStart.addDays(index)), meal), text);
            }
            m_changed = true;
            render();
            UiBridge::snack(u"הועתק משבוע קודם — לחץ שמור"_s, SnackKind::paleSuccess);
        }
    } else {
        UiBridge::snack(owner_list::errorOr(m_owner, u"שגיאה בטעינת שבוע קודם"_s));
    }
    Q_EMIT actionEnded();
}

// Opens a web page built from the week's start date alone, so edits not yet saved aren't passed to
// it. A refusal at either step gives the same message.
void MenuScreen::printMenu()
{
    const QUrl url = association_pages::weeklyMenuPrint(m_weekStart);
    if (!UrlLauncher::instance().canOpen(url) || !UrlLauncher::instance().open(url))
        UiBridge::snack(u"לא ניתן לפתוח את דף ההדפסה"_s);
}

// Asks first, then sends the week as a push message to all parents. The text is composed from
// cellContent(), so unsaved edits are part of it. The menu itself is not saved here.
QCoro::Task<> MenuScreen::sendToParents()
{
    const QPointer<MenuScreen> self(this);
    auto *dialog = new ConfirmDialog(
        u"שליחת תפריט להורים"_s, u"האם לשלוח את התפריט של השבוע "_s + wm::weekLabel(m_weekStart) + u" לכל ההורים?"_s,
        u"ביטול"_s, u"שלח"_s, false);
    setDirection(dialog, Direction::rightToLeft);
    const QVariant answer = co_await openPopup(this, dialog, u"menu_send_parents"_s);
    // A dismissed dialog returns no value, which reads as false. Without an owner or a token the
    // sending ends quietly, but actionEnded() is still emitted as long as the screen exists.
    if (!self || answer.toBool() != true || !m_owner || !m_owner->token()) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    QList<wm::DayContent> days;
    // All six days go in, empty ones too, so that a position in the list always stands for the
    // same day.
    for (int i = 0; i < 6; ++i) {
        wm::DayContent content;
        for (const QString &meal : wm::mealKeys())
            content.meals.insert(meal, cellContent(iso(m_weekStart.addDays(i)), meal));
        days.append(content);
    }
    MessagingBroadcast broadcast;
    broadcast.channels = {u"push"_s};
    broadcast.group = u"all_parents"_s;
    broadcast.subject = u"תפריט השבוע"_s;
    broadcast.message = wm::parentsMessage(m_weekStart, days);
    // Copied before the wait, so the request doesn't depend on the owner keeping its token.
    const QString token = *m_owner->token();
    try {
        co_await AppScope::apiFor(this)->messagingBroadcast(token, broadcast);
        if (self)
            UiBridge::snack(u"התפריט נשלח להורים"_s, SnackKind::paleSuccess);
    } catch (...) {
        // The request may finish after the screen has gone; its outcome is then not reported.
        if (self)
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (self)
        Q_EMIT actionEnded();
}

QCoro::Task<> MenuScreen::showPresetsSheet()
{
    const QPointer<MenuScreen> self(this);
    const QVariant chosen = co_await openPopup(this, new MenuPresetsSheet, u"menu_presets"_s);
    if (!self)
        co_return;
    if (chosen.isValid()) {
        const QVariantMap map = chosen.toMap();
        applyPreset(map.value(u"variant"_s).toString(), map.value(u"week"_s).toInt());
    }
    Q_EMIT actionEnded();
}

// Lays a preset over the current week as edits. An unknown combination changes nothing, and meals
// the preset leaves empty keep their present text. Like the copy from last week, it starts no
// autosave countdown.
void MenuScreen::applyPreset(const QString &variant, int week)
{
    const std::optional<QList<QHash<QString, QString>>> days = wm::presetWeek(variant, week);
    if (!days)
        return;
    // Bounded by both sides: a preset of five days fills five cards, and one of seven loses its
    // last day.
    for (int i = 0; i < std::min<int>(6, int(days->size())); ++i) {
        const QString date = iso(m_weekStart.addDays(i));
        for (const QString &meal : wm::presetMeals()) {
            const QString text = days->at(i).value(meal);
            if (!text.isEmpty())
                m_edits.insert(wm::cellKey(date, meal), text);
        }
    }
    m_changed = true;
    render();
    if (isVisible())
        UiBridge::snack(u"התפריט המומלץ הועתק — לחץ \"שמור\" לשמירה"_s, SnackKind::accent);
}

// ---- Drawing ----

void MenuScreen::renderStatus()
{
    auto *row = static_cast<QHBoxLayout *>(m_status->layout());
    // The click on the save button in this row leads straight back here through saveMenu() and
    // render(), so the button is hidden and deleted later rather than destroyed inside its own
    // signal.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto label = [this](const QString &text) {
        auto *l = new QLabel(text, m_status);
        l->setObjectName(u"MenuSaveStatusText"_s);
        l->setStyleSheet(u"color: white; font-size: 12px;"_s);
        return l;
    };
    // The order sets the priority: a running save hides everything else, then come waiting or
    // unsaved changes, and the time of the last save appears only when nothing is left to save.
    if (m_saving) {
        row->addWidget(label(u"⏳"_s));
    } else if (m_pending || m_changed) {
        row->addWidget(label(m_pending ? u"ממתין לשמירה..."_s : u"יש שינויים"_s));
        auto *save = new QToolButton(m_status);
        save->setObjectName(u"MenuSaveNow"_s);
        save->setIcon(appIcon(u"save"_s, Qt::white));
        save->setToolTip(u"שמור עכשיו"_s);
        save->setAccessibleName(u"שמור עכשיו"_s);
        save->setAutoRaise(true);
        connect(save, &QToolButton::clicked, this, [this] { saveMenu(); });
        row->addWidget(save);
    } else if (m_lastSave) {
        row->addWidget(label(u"✔ נשמר "_s + m_lastSave->toString(u"HH:mm"_s)));
    }
}

// Replaces the whole body instead of updating it, which keeps the cards in step with the members
// but means that widget pointers from an earlier call must not be kept. The old body is hidden at
// once and deleted later, so the two are never visible together.
void MenuScreen::render()
{
    renderStatus();
    m_weekLabel->setText(wm::weekLabel(m_weekStart));
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_loading) {
        m_body = ScreenA11y::loading(list_parts::spinnerPage(this, u"טוען תפריט מזון"_s), u"טוען תפריט מזון"_s);
    } else {
        QVBoxLayout *rows = nullptr;
        QScrollArea *scroll = list_parts::rowsScroll(this, u"MenuTable"_s, QMargins(12, 8, 12, 24), 8, &rows);
        for (int i = 0; i < 6; ++i)
            rows->addWidget(dayCard(i, scroll->widget()));
        rows->addStretch();
        m_body = scroll;
    }
    m_bodyHost->addWidget(m_body);
}

// Builds one day's card, with index 0 being the start of the week. The date and meal are also set
// as properties on the widgets, which ties each row to its cell.
QWidget *MenuScreen::dayCard(int index, QWidget *parent)
{
    const QDate day = m_weekStart.addDays(index);
    const QString date = iso(day);
    const bool today = day == Clock::instance().now().date();
    auto *card = new ExpansionCard(wm::dayName(index), parent);
    card->setObjectName(u"MenuDayCard"_s);
    card->setProperty("date", date);
    card->setProperty("today", today);
    card->setSubtitle(day.toString(u"dd/MM"_s));
    if (today) {
        card->setStyleSheet(u"#MenuDayCard { background: #E3F2FD; border-radius: 12px; }"_s);
        card->titleLabel()->setStyleSheet(u"color: #7C9EB2; font-weight: bold;"_s);
        auto *badge = new QLabel(u"היום"_s, card->header());
        badge->setObjectName(u"MenuTodayBadge"_s);
        badge->setStyleSheet(
            u"background: #7C9EB2; color: white; border-radius: 6px; padding: 1px 6px; font-size: 11px;"_s);
        // Placed before the header's last item, which therefore stays at the end.
        if (auto *header = qobject_cast<QHBoxLayout *>(card->header()->layout()))
            header->insertWidget(header->count() - 1, badge);
    }
    for (const QString &meal : wm::mealKeys()) {
        const QString content = cellContent(date, meal);
        // Tells an edit from a saved text for the highlight below, even if both texts are the
        // same.
        const bool edited = m_edits.contains(wm::cellKey(date, meal));
        auto *row = new QPushButton(card->bodyWidget());
        row->setObjectName(u"MenuMealRow"_s);
        row->setProperty("date", date);
        row->setProperty("meal", meal);
        row->setCursor(Qt::PointingHandCursor);
        row->setFlat(true);
        row->setStyleSheet(u"QPushButton { border: none; background: transparent; text-align: right; }"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        auto *emoji = new QLabel(wm::mealEmoji(meal), row);
        emoji->setStyleSheet(u"font-size: 22px;"_s);
        // The labels lie on top of the button and let the mouse through, so a click anywhere on
        // the row reaches it.
        emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(emoji);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(wm::mealName(meal), row);
        name->setStyleSheet(u"font-weight: 600;"_s);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        auto *text = new QLabel(content.isEmpty() ? u"לא הוזן"_s : content, row);
        text->setObjectName(u"MenuMealText"_s);
        text->setWordWrap(true);
        // Cuts long meals off at about three lines; with a line spacing of 16 the limit is 16 * 3
        // + 6 = 54 pixels. The dialog shows the full text.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 6);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Empty comes first, so a meal cleared by an edit shows the grey placeholder and not the
        // yellow mark of an edited cell.
        text->setStyleSheet(content.isEmpty()
                                ? u"color: grey; font-style: italic;"_s
                                : (edited ? u"background: #FFF9C4; border-radius: 4px; padding: 2px;"_s : QString()));
        texts->addWidget(text);
        line->addLayout(texts, 1);
        auto *edit = new QLabel(row);
        edit->setPixmap(appIcon(u"edit"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(18, 18));
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(edit);
        row->setMinimumHeight(56);
        connect(row, &QPushButton::clicked, this, [this, date, meal] { editCell(date, meal); });
        card->body()->addWidget(row);
    }
    // Today and the first two days start open: when today is index 3, cards 0, 1 and 3 are. New
    // cards are built on each render, so this rule is applied anew every time.
    card->setExpanded(today || index <= 1);
    return card;
}

} // namespace nuvela
