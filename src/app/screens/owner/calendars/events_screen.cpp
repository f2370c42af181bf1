/*
 * Shows a month calendar with coloured dots, the chosen day's events and a list of the owner's
 * events, with editing for managers. Two sources feed it: loadCalendarEvents() fills m_index for
 * the dots and day rows, while load() has the owner provider fetch the events for the list. Type
 * chips change m_hidden, which is applied whenever m_index is read, so a filter change needs no
 * new request. m_focused decides which month is requested and which answer is kept; m_selected
 * decides the day shown. The first show reads the stored filters before starting both loads, and
 * edits and deletions end in a reload.
 */
#include "screens/owner/calendars/events_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/calendars/daycare_event_editor_sheet.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/calendars/calendar_month_view.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace cc = combined_calendar;

namespace {

QString eventsChipStyle()
{
    return u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 10px; font-size: @fs(12);"
           u" color: #9E9E9E; background: white; text-align: center; }"
           u" QPushButton:checked { color: @text; background: rgba(124, 158, 178, 0.15); border-color: #7C9EB2; }"_s;
}

// The radius is half the 10-pixel side, which makes a circle. QColor::name() drops the alpha byte,
// so 0xFF4CAF50 reaches the style as #4caf50.
QLabel *eventsDot(quint32 colour, QWidget *parent)
{
    auto *dot = new QLabel(parent);
    dot->setFixedSize(10, 10);
    AppTheme::setStyle(dot, u"background: %1; border-radius: 5px;"_s.arg(QColor::fromRgba(colour).name()));
    return dot;
}

// Deletes the widgets immediately, so no old row lingers beside the new ones. For the same reason
// it must not run inside a signal of a widget it is about to delete; see the deferred call in
// rebuildChips(). Widgets are looked for directly in the layout, not in nested layouts.
void clearEventsLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

QToolButton *eventsIconButton(const QString &name, const QString &icon, const QString &tip, QColor colour,
                              QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, colour));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Built once on first use. Day and month names come out in Hebrew whatever the system locale is.
const QLocale &eventsLocale()
{
    static const QLocale locale(QLocale::Hebrew, QLocale::Israel);
    return locale;
}

} // namespace

// Builds the widgets and draws them once without any request; the loading starts from showEvent().
// The manager role is read here for the add buttons, so a later change of role does not add or
// remove them, whereas the edit and delete buttons follow the role at each redraw.
EventsScreen::EventsScreen(OwnerProvider *owner, AuthProvider *auth, bool embedded, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth),
      m_embedded(embedded),
      m_focused(Clock::instance().now().date())
{
    setObjectName(u"EventsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"📅 לוח אירועים"_s, this);
    m_bar->titleLabel()->setAccessibleName(u"לוח אירועים"_s);
    m_bar->setAutomaticallyImplyLeading(!m_embedded);
    m_today = new QPushButton(u"📍 היום"_s, m_bar);
    m_today->setObjectName(u"EventsToday"_s);
    m_today->setAccessibleName(u"היום"_s);
    m_today->setProperty("buttonStyle", u"text"_s);
    connect(m_today, &QPushButton::clicked, this, [this] { goToToday(); });
    m_bar->addAction(m_today);
    if (isManager()) {
        m_barAdd = list_parts::addBarAction(m_bar, u"EventsBarAdd"_s, u"הוסף אירוע מעון"_s);
        connect(m_barAdd, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    }
    column->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"EventsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    m_chipHost = new QWidget(page);
    m_chipHost->setObjectName(u"EventsTypeFilters"_s);
    m_chipHost->setAccessibleName(u"סינון סוגי אירועים בלוח"_s);
    m_chips = new FlowLayout(m_chipHost, 6);
    m_chips->setContentsMargins(12, 8, 12, 4);
    body->addWidget(m_chipHost);

    auto *legend = new QWidget(page);
    auto *legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(8, 4, 8, 4);
    legendRow->addStretch();
    const QList<QPair<quint32, QString>> entries{{0xFF4CAF50, u"יום הולדת"_s},
                                                 {0xFFFF9800, u"הורי שבת"_s},
                                                 {0xFF2196F3, u"אירוע מעון"_s},
                                                 {0xFFF44336, u"חג/סגור"_s},
                                                 {0xFF9C27B0, u"השתלמות"_s}};
    for (const auto &[colour, label] : entries) {
        legendRow->addWidget(eventsDot(colour, legend));
        legendRow->addSpacing(4);
        auto *text = new QLabel(label, legend);
        AppTheme::setStyle(text, u"font-size: @fs(11); color: @text;"_s);
        legendRow->addWidget(text);
        legendRow->addStretch();
    }
    body->addWidget(legend);

    m_month = new CalendarMonthView(page);
    m_month->setObjectName(u"EventsMonthView"_s);
    // The view asks for a day's colours through this function, which reads m_index and m_hidden at
    // that moment. After either changes, refreshDots() has to be called, as refresh() does.
    m_month->setDotSource([this](const QDate &day) {
        QList<QColor> colours;
        for (const CalendarEvent &item : eventsForDay(day))
            colours.append(QColor::fromRgba(item.dotColor()));
        return colours;
    });
    connect(m_month, &QCalendarWidget::clicked, this, [this](QDate day) { selectDay(day); });
    connect(m_month, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // goToToday() sets m_focused before it moves the grid, so the page change it causes ends
        // here and the month is requested once. Paging from 15 March to April passes this test,
        // moves the focus to 1 April and starts a load.
        if (m_focused.year() == year && m_focused.month() == month)
            return;
        m_focused = QDate(year, month, 1);
        // The grid moved its selected day into the new month.
        m_selected = m_month->selectedDate();
        // m_index still holds the previous answer at this point. Lookups use the full date, so a
        // day it lacks shows no events until the new month arrives.
        refreshDay();
        loadCalendarEvents();
    });
    body->addWidget(new CalendarMonthHeader(m_month, page));
    body->addWidget(m_month);

    m_dayTitle = new QLabel(page);
    m_dayTitle->setObjectName(u"EventsDayTitle"_s);
    m_dayTitle->setContentsMargins(12, 8, 12, 4);
    // Qt mirrors AlignRight in a right-to-left layout; AlignAbsolute keeps the title at the
    // physical right.
    m_dayTitle->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppTheme::setStyle(m_dayTitle, u"font-weight: 600; color: @heading;"_s);
    body->addWidget(m_dayTitle);
    m_dayHost = new QWidget(page);
    m_dayRows = new QVBoxLayout(m_dayHost);
    m_dayRows->setContentsMargins(12, 0, 12, 8);
    m_dayRows->setSpacing(2);
    body->addWidget(m_dayHost);

    auto *divider = new QFrame(page);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider;"_s);
    body->addWidget(divider);

    m_listHost = new QWidget(page);
    m_listHost->setObjectName(u"EventsOwnerList"_s);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(12, 12, 12, 96);
    m_list->setSpacing(8);
    body->addWidget(m_listHost);
    body->addStretch();
    scroll->setWidget(page);
    column->addWidget(ScreenA11y::body(scroll, u"לוח אירועים"_s), 1);

    if (isManager()) {
        m_fab =
            list_parts::addFab(this, u"EventsAddFab"_s, u"הוספת אירוע מעון"_s,
                               u"QToolButton { background: #7C9EB2; color: white; border: none; border-radius: 28px;"
                               u" font-size: @fs(24); font-weight: bold; }"_s);
        connect(m_fab, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    }
    // The list alone is redrawn because the dots and day rows come from m_index, which the
    // provider does not fill.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refreshList(); });
    rebuildChips();
    refresh();
}

// Without an auth provider the user counts as no manager, and the screen is read-only.
bool EventsScreen::isManager() const
{
    return m_auth && m_auth->isManager();
}

std::optional<QString> EventsScreen::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

void EventsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QToolButton *back = m_bar->backButton()) {
        back->setToolTip(u"חזרה"_s);
        back->setAccessibleName(u"חזרה"_s);
    }
    // The add button lies outside the layouts, so it is placed by hand here and again on each
    // resize.
    if (m_fab)
        list_parts::placeAtEnd(m_fab, this);
    list_parts::runOnceSoon(this, m_started, [this]() -> void {
        m_selected = Clock::instance().now().date();
        m_month->setSelectedDate(m_selected);
        // The pointer is a parameter, not a capture, because parameters are copied into the
        // coroutine frame. The temporary lambda is destroyed at the end of this statement, so
        // captures read after a suspension would dangle.
        [](QPointer<EventsScreen> self) -> QCoro::Task<> {
            co_await self->loadFilterPrefs();
            if (!self)
                co_return;
            // The two loads are not awaited and can overlap. They start after the filters are
            // read, so the first events drawn already respect the stored choice.
            self->load();
            self->loadCalendarEvents();
        }(this);
    });
}

void EventsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fab)
        list_parts::placeAtEnd(m_fab, this);
}

// Recreates the chips from m_hidden instead of updating them, so the tick mark, checked state and
// spoken name always agree. The state is set before the signal is connected, so building a chip
// does not trigger setTypeShown().
void EventsScreen::rebuildChips()
{
    clearEventsLayout(m_chips);
    for (const cc::EventTypeFilter &type : cc::eventsScreenTypes()) {
        const bool shown = !m_hidden.contains(type.key);
        auto *chip = new QPushButton(shown ? u"✓ "_s + type.label : type.label, m_chipHost);
        chip->setObjectName(u"EventsType_"_s + type.key);
        chip->setCheckable(true);
        chip->setChecked(shown);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAccessibleName(type.label + (shown ? u", מוצג בלוח"_s : u", מוסתר בלוח"_s));
        AppTheme::setStyle(chip, eventsChipStyle());
        const QString key = type.key;
        // setTypeShown() rebuilds the chips and thereby deletes the one that is emitting this
        // signal. The zero timer lets the emission finish first.
        connect(chip, &QPushButton::toggled, this,
                [this, key](bool on) { QTimer::singleShot(0, this, [this, key, on] { setTypeShown(key, on); }); });
        m_chips->addWidget(chip);
    }
}

// m_hidden answers lookups and m_hiddenOrder holds the same keys in the order they were hidden, as
// the list that is stored; both must change together. Hiding A, then B, then showing A leaves B in
// both. Hiding a key twice adds it once.
void EventsScreen::setTypeShown(const QString &key, bool shown)
{
    if (shown) {
        m_hidden.remove(key);
        m_hiddenOrder.removeAll(key);
    } else if (!m_hidden.contains(key)) {
        m_hidden.insert(key);
        m_hiddenOrder.append(key);
    }
    rebuildChips();
    refresh();
    // The screen is already updated by now, so a failed write costs just the stored copy; the
    // choice stays in force while the screen lives.
    try {
        Preferences::instance().setValue(QString::fromUtf16(cc::kEventsHiddenTypesKey), m_hiddenOrder);
    } catch (const std::exception &error) {
        qCWarning(lcCalendars).noquote()
            << "[events/persistFilterPrefs] write failed - the choice will not survive a restart:" << error.what();
    }
}

// Nothing here suspends, so the awaiting caller continues with the filters in place.
QCoro::Task<> EventsScreen::loadFilterPrefs()
{
    try {
        const QString key = QString::fromUtf16(cc::kEventsHiddenTypesKey);
        // A missing key leaves the current filters alone, while a stored empty list replaces them
        // and shows all types. The two cases must stay distinct.
        if (Preferences::instance().contains(key)) {
            m_hiddenOrder = Preferences::instance().value(key).toStringList();
            m_hidden = QSet<QString>(m_hiddenOrder.cbegin(), m_hiddenOrder.cend());
        }
    } catch (const std::exception &error) {
        qCWarning(lcCalendars).noquote() << "[events/loadFilterPrefs] read failed - the filters stay at their default:"
                                         << error.what();
    }
    rebuildChips();
    refresh();
    co_return;
}

// Filters on reading and leaves m_index complete, so showing a type again brings its events back
// without a request. A day without an entry gives an empty list.
QList<CalendarEvent> EventsScreen::eventsForDay(const QDate &day) const
{
    const auto found = m_index.constFind(day);
    if (found == m_index.constEnd())
        return {};
    return cc::filterEvents(found.value(), m_hidden);
}

void EventsScreen::selectDay(const QDate &day)
{
    if (!day.isValid())
        return;
    m_selected = day;
    m_focused = day;
    // After a click the grid already has this date; the test spares it a redundant change.
    if (m_month->selectedDate() != day)
        m_month->setSelectedDate(day);
    refreshDay();
}

void EventsScreen::goToToday()
{
    const QDate today = Clock::instance().now().date();
    // The focused month is set first, so the page change that the header
    // follows does not read the month a second time.
    m_focused = today;
    m_selected = today;
    m_month->setSelectedDate(today);
    m_month->setCurrentPage(today.year(), today.month());
    // The month is requested even if it was already on view, so the button also works as a reload.
    refresh();
    loadCalendarEvents();
}

// Reports the provider's error, if it holds one after the wait, and redraws the list either way so
// that a loading indicator is replaced. The screen and the provider can each disappear during the
// wait, hence two guarded pointers.
QCoro::Task<> EventsScreen::load()
{
    if (!m_owner)
        co_return;
    const QPointer<EventsScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    co_await owner->loadEvents();
    if (self && owner && owner->error())
        UiBridge::snack(*owner->error(), SnackKind::failure);
    if (self)
        refreshList();
}

// Fetches the focused month and the association's events for that year, and merges them into a
// local index that replaces m_index in one step. Without a token it returns before any request and
// without emitting monthLoadEnded().
QCoro::Task<> EventsScreen::loadCalendarEvents()
{
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return;
    const QPointer<EventsScreen> self(this);
    // The month is fixed here because the user can page on while the requests run. Requests, merge
    // and log all use this copy rather than m_focused.
    const QDate asked = m_focused;
    // Held in the coroutine frame, so the service stays alive through both requests even if the
    // screen goes away.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    cc::DayMap index;
    bool ok = true;
    try {
        const QJsonObject reply = co_await api->getOwnerCalendarEvents(*bearer, asked.month(), asked.year());
        QJsonArray association;
        // This request has its own handler because the calendar is usable without it: on failure
        // the array stays empty and the month is still built from the first reply.
        try {
            association = co_await api->getQuorvelEvents(asked.year());
        } catch (const std::exception &error) {
            qCWarning(lcCalendars).noquote()
                << "[events/loadCalendar] getQuorvelEvents failed — calendar will show Nuvela events only:"
                << error.what();
        }
        index = cc::dayMapOf(reply);
        cc::addAssociationEvents(index, association, asked.month());
    } catch (...) {
        ok = false;
        qCWarning(lcCalendars).noquote()
            << u"[events/loadCalendar] outer try failed — calendar may be empty for %1-%2:"_s.arg(asked.year())
                   .arg(asked.month())
            << errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Only the shown month's answer is kept; a failed one keeps the dots.
    if (ok && asked.year() == m_focused.year() && asked.month() == m_focused.month()) {
        m_index = std::move(index);
        refresh();
    }
    // Emitted for failed and dropped answers too, so it marks the end of a request and not a
    // change of contents.
    Q_EMIT monthLoadEnded();
}

// The owner list and the calendar come from separate requests, so a change has to refresh both.
// They run one after the other, and the second is skipped if the screen has gone.
QCoro::Task<> EventsScreen::syncAfterChange()
{
    const QPointer<EventsScreen> self(this);
    co_await load();
    if (self)
        co_await loadCalendarEvents();
}

// Opens the editor for an existing event, or for a new one when given nullopt. The event is taken
// by value because a refresh can delete the row or card whose handler supplied it while the sheet
// is open.
QCoro::Task<> EventsScreen::openEditor(std::optional<CalendarEvent> existing)
{
    if (!isManager())
        co_return;
    const QPointer<EventsScreen> self(this);
    // Supplies a date for the editor: the selected day, or the focused one when nothing valid is
    // selected.
    const QDate fallback = m_selected.isValid() ? m_selected : m_focused;
    // The callback holds a guarded pointer because it can be called after the screen has been
    // destroyed. The reload it starts is not awaited, so actionEnded() may come before the reload
    // finishes.
    co_await showOwnerDaycareEventEditorSheet(this, std::move(existing), fallback, [self] {
        if (self)
            self->syncAfterChange();
    });
    if (self)
        Q_EMIT actionEnded();
}

// Handles deletion from a day row, where the item is a CalendarEvent; deleteEvent() does the same
// for the list's cards through the owner provider. Both sources are reloaded after a deletion, and
// actionEnded() follows a refusal as well.
QCoro::Task<> EventsScreen::confirmDeleteCalendarEvent(CalendarEvent item)
{
    const QPointer<EventsScreen> self(this);
    const bool deleted = co_await confirmAndDeleteDaycareEvent(
        this, std::move(item), [this] { return token(); },
        {.dialogName = u"EventsDeleteDayDialog"_s, .routeName = u"/events/delete-day-event"_s, .dangerLook = false});
    if (self && deleted)
        co_await syncAfterChange();
    if (self)
        Q_EMIT actionEnded();
}

QCoro::Task<> EventsScreen::deleteEvent(Event event)
{
    const QPointer<EventsScreen> self(this);
    auto *dialog = new ConfirmDialog(u"מחיקת אירוע"_s, u"האם למחוק אירוע זה?"_s, u"ביטול"_s, u"מחק"_s, true);
    dialog->setObjectName(u"EventsDeleteDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/events/delete-event"_s);
    // The provider is tested after the dialog because it may have gone while the question was
    // open. A refusal still emits actionEnded(), so a listener is not left waiting.
    if (!self || !answer.toBool() || !m_owner) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const QPointer<OwnerProvider> owner = m_owner;
    const bool deleted = co_await owner->deleteEvent(event.id);
    if (!self)
        co_return;
    if (deleted) {
        UiBridge::snack(u"האירוע נמחק"_s, SnackKind::success);
        // Fetches the month again so that the dots and day rows lose the event. When the answer is
        // accepted, its refresh() redraws the owner list too.
        co_await loadCalendarEvents();
    } else {
        UiBridge::snack(owner_list::errorOr(m_owner, u"שגיאה במחיקה"_s), SnackKind::failure);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Managers get the editor for daycare-managed events. Other taps show a message: birthdays and
// Shabbat parents are described as computed by the system, and the rest, including managed events
// tapped by a non-manager, as display only.
void EventsScreen::onDayEventTap(const CalendarEvent &item)
{
    if (item.isDaycareManagedEvent() && isManager()) {
        openEditor(item);
        return;
    }
    if (item.type == u"birthday" || item.type == u"shabbat_parent")
        UiBridge::snack(item.title + u" — אירוע מחושב מהמערכת (אין עריכה מכאן)"_s);
    else
        UiBridge::snack(item.title + u" — אירוע תצוגה בלבד"_s);
}

QList<QWidget *> EventsScreen::dayRows() const
{
    return list_parts::shownChildren(m_dayHost, u"EventsDayRow"_s);
}

QList<QWidget *> EventsScreen::eventCards() const
{
    return list_parts::shownChildren(m_listHost, u"EventsOwnerCard"_s);
}

// Needed after m_index or m_hidden changes, since the dots and the day rows both depend on them.
void EventsScreen::refresh()
{
    m_month->refreshDots();
    refreshDay();
    refreshList();
}

void EventsScreen::refreshDay()
{
    clearEventsLayout(m_dayRows);
    const QDate day = m_selected.isValid() ? m_selected : m_focused;
    const QList<CalendarEvent> items = eventsForDay(day);
    QString title = eventsLocale().toString(day, u"dddd, d MMMM yyyy"_s);
    // The count covers the visible events: with three on the day and one of a hidden type, the
    // heading says 2. With none visible, the date stands alone.
    if (!items.isEmpty())
        title += u" · "_s + QString::number(items.size()) + u" אירועים"_s;
    m_dayTitle->setText(title);
    for (const CalendarEvent &item : items) {
        // The handlers copy the item because the list it comes from ends with this method.
        auto *row = new TapFrame([this, item] { onDayEventTap(item); }, m_dayHost);
        row->setObjectName(u"EventsDayRow"_s);
        row->setProperty("eventTitle", item.title);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        line->setSpacing(8);
        line->addWidget(eventsDot(item.dotColor(), row), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(item.title, row);
        name->setWordWrap(true);
        texts->addWidget(name);
        if (item.description && !item.description->isEmpty()) {
            auto *note = new QLabel(*item.description, row);
            note->setWordWrap(true);
            AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        if (isManager() && item.isDaycareManagedEvent()) {
            QToolButton *edit = eventsIconButton(u"EventsDayEdit"_s, u"edit"_s, u"עריכת אירוע "_s + item.title,
                                                 QColor(AppTheme::kText), row);
            QToolButton *remove = eventsIconButton(u"EventsDayDelete"_s, u"delete"_s, u"מחיקת אירוע "_s + item.title,
                                                   QColor(AppTheme::kText), row);
            connect(edit, &QToolButton::clicked, this, [this, item] { openEditor(item); });
            connect(remove, &QToolButton::clicked, this, [this, item] { confirmDeleteCalendarEvent(item); });
            line->addWidget(edit);
            line->addWidget(remove);
        }
        m_dayRows->addWidget(row);
    }
}

// Draws a loading indicator, an empty page or the cards. The indicator appears just while there is
// nothing to show, so a reload with events present keeps its cards on screen. Without a provider
// the result is the empty page.
void EventsScreen::refreshList()
{
    clearEventsLayout(m_list);
    const QList<Event> events = m_owner ? cc::sortedEvents(m_owner->events()) : QList<Event>();
    if (events.isEmpty() && m_owner && m_owner->isLoading()) {
        m_list->addWidget(list_parts::spinnerPage(m_listHost, u"טוען אירועים"_s));
        return;
    }
    if (events.isEmpty()) {
        m_list->addWidget(list_parts::emptyPage(m_listHost, u"EventsEmpty"_s, u"event"_s,
                                                {{u"אין אירועי מעון"_s, u"font-size: @fs(16); color: @text;"_s},
                                                 {u"לחצו + להוספת אירוע"_s, u"color: @secondaryText;"_s}}));
        return;
    }
    for (const Event &event : events) {
        auto *card = new QFrame(m_listHost);
        card->setObjectName(u"EventsOwnerCard"_s);
        card->setProperty("eventId", event.id);
        card->setAttribute(Qt::WA_StyledBackground);
        // The id selector confines the border and background to the card; a bare declaration would
        // be inherited by the labels inside it.
        AppTheme::setStyle(
            card, u"#EventsOwnerCard { background: white; border: 1px solid @border; border-radius: 10px; }"_s);
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->addWidget(eventsDot(AppTheme::kMain, card));
        auto *title = new QLabel(event.title.isEmpty() ? u"אירוע"_s : event.title, card);
        title->setObjectName(u"EventsOwnerCardTitle"_s);
        title->setWordWrap(true);
        AppTheme::setStyle(title, u"font-weight: bold; color: @text;"_s);
        top->addWidget(title, 1);
        if (isManager()) {
            // The editor works with CalendarEvent, so the card's event is converted for editing,
            // while deletion keeps the original Event for its id.
            const CalendarEvent asItem = cc::ownerEventToCalendarEvent(event);
            QToolButton *edit = eventsIconButton(u"EventsCardEdit"_s, u"edit"_s, u"עריכת אירוע "_s + event.title,
                                                 QColor(AppTheme::kText), card);
            QToolButton *remove = eventsIconButton(u"EventsCardDelete"_s, u"delete"_s, u"מחיקת אירוע "_s + event.title,
                                                   QColor::fromRgb(0x8B1414), card);
            connect(edit, &QToolButton::clicked, this, [this, asItem] { openEditor(asItem); });
            connect(remove, &QToolButton::clicked, this, [this, event] { deleteEvent(event); });
            top->addWidget(edit);
            top->addWidget(remove);
        }
        lines->addLayout(top);
        // Adds one grey line to the card. Lines appear in the order of the calls below: date,
        // time, then the type badge and the description.
        const auto detail = [card, lines](const QString &text) {
            auto *label = new QLabel(text, card);
            label->setWordWrap(true);
            AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
            lines->addWidget(label);
        };
        // A missing date is passed on as an empty string, and a result without a day adds no line.
        if (const std::optional<QDate> day = cc::itemDate(event.eventDate.value_or(QString())))
            detail(eventsLocale().toString(*day, u"dddd, d MMM yyyy"_s));
        if (event.eventTime && !event.eventTime->isEmpty())
            detail(*event.eventTime);
        if (event.eventType && !event.eventType->isEmpty()) {
            QLabel *chip = list_parts::statusBadge(*event.eventType, QColor::fromRgba(AppTheme::kMain),
                                                   u"EventsOwnerCardType"_s, card);
            // As with the day title, AlignAbsolute keeps the badge at the physical right in the
            // mirrored layout.
            lines->addWidget(chip, 0, Qt::AlignRight | Qt::AlignAbsolute);
        }
        if (event.description && !event.description->isEmpty())
            detail(*event.description);
        m_list->addWidget(card);
    }
}

} // namespace nuvela
