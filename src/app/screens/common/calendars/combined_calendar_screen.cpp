/*
 * Shows a month of calendar entries as dots on a grid with one day's entries as cards below, for
 * owners, employees or parents depending on the flags. loadEvents fetches the month of m_focused
 * into m_days, unfiltered; eventsForDay then applies the birthday, sector and personal filters for
 * both the dots and the cards, so the two agree. Changing a filter therefore only calls refresh,
 * while changing the month, or an edit, deletion or import, loads again. The constructor builds
 * every widget and no request goes out before the first show. The coroutines outlive the calls
 * that start them, so each checks a QPointer to the screen after waiting.
 */
#include "screens/common/calendars/combined_calendar_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/calendars/daycare_event_editor_sheet.h"
#include "screens/common/calendars/parent_event_request_dialog.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/calendars/calendar_month_view.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace cc = combined_calendar;

namespace {

// The @ names are theme placeholders that plain Qt style sheets do not know, so this text has to
// be applied through AppTheme::setStyle.
QString calendarChipStyle()
{
    return u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 10px; font-size: @fs(11);"
           u" color: @secondaryText; background: white; text-align: center; }"
           u" QPushButton:checked { color: #7C9EB2; background: rgba(124, 158, 178, 0.15); border-color: #7C9EB2;"
           u" font-weight: 600; }"_s;
}

// Builds a note that starts hidden; refresh decides when it is seen. AlignAbsolute is needed
// because the screen is laid out right to left, where Qt would otherwise mirror AlignRight to the
// left edge.
QLabel *calendarNoteLabel(const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    label->hide();
    return label;
}

// Empties a layout and deletes its widgets at once, not through deleteLater, so it must not run
// inside a signal handler of one of those widgets. Widgets inside a nested layout would not be
// reached; the layouts passed here hold widgets directly.
void clearCalendarLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        // takeAt hands the item over to the caller, and deleting a widget does not free an item
        // already taken out of its layout.
        delete item;
    }
}

// Writes a style sheet colour with its own opacity, which QColor::name() would drop: #4CAF50 at
// 0.15 becomes "rgba(76, 175, 80, 0.15)".
QString calendarRgba(QColor colour, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

} // namespace

// Starts with today's month and every sector active, so the screen is usable before the stored
// choice is read in showEvent. The widgets that refresh touches must all exist before the call at
// the end.
CombinedCalendarScreen::CombinedCalendarScreen(AuthProvider *auth, Flags flags, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_flags(flags),
      m_focused(Clock::instance().now().date()),
      m_activeSectors(cc::sectorKeys())
{
    setObjectName(u"CombinedCalendarScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An embedded calendar gets no bar and so no import button either, which is why showEvent
    // tests m_bar before using it.
    if (!m_flags.isEmbedded) {
        m_bar = new NuvelaAppBar(u"לוח שנה"_s, this);
        m_bar->setColors(QColor::fromRgba(AppTheme::kMain), Qt::white);
        if (isManagerMode()) {
            m_import = new QToolButton(m_bar);
            m_import->setObjectName(u"CombinedCalendarImport"_s);
            m_import->setIcon(appIcon(u"document_upload"_s, Qt::white));
            m_import->setIconSize(QSize(24, 24));
            m_import->setAutoRaise(true);
            m_import->setToolTip(u"ייבוא לוח חופשות (תמונה / PDF / תבנית)"_s);
            m_import->setAccessibleName(m_import->toolTip());
            connect(m_import, &QToolButton::clicked, this, [this] { openVacationImport(); });
            m_bar->addAction(m_import);
        }
        column->addWidget(m_bar);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"CombinedCalendarScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because m_scroll takes ownership in setWidget further down.
    auto *page = new QWidget;
    page->setObjectName(u"CombinedCalendarBody"_s);
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // The legend.
    auto *legend = new QWidget(page);
    legend->setObjectName(u"CombinedCalendarLegend"_s);
    legend->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(legend, u"#CombinedCalendarLegend { background: #F5F5F5; }"_s);
    auto *legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(8, 6, 8, 6);
    // The colours are 0xAARRGGBB; the leading FF is full opacity and name() leaves it out, so
    // 0xFF4CAF50 reaches the style sheet as #4caf50.
    const QList<QPair<quint32, QString>> entries{{0xFF4CAF50, u"יום הולדת"_s},
                                                 {0xFFFF9800, u"הורי שבת"_s},
                                                 {0xFF2196F3, u"אירוע"_s},
                                                 {0xFFF44336, u"חופשה"_s},
                                                 {0xFF9C27B0, u"לוח חופשות"_s}};
    // One stretch before the first entry and one after each entry spread the legend evenly over
    // the width.
    legendRow->addStretch();
    for (const auto &[colour, label] : entries) {
        auto *dot = new QLabel(legend);
        dot->setFixedSize(10, 10);
        AppTheme::setStyle(dot, u"background: %1; border-radius: 5px;"_s.arg(QColor::fromRgba(colour).name()));
        auto *text = new QLabel(label, legend);
        AppTheme::setStyle(text, u"font-size: @fs(11); color: @text;"_s);
        legendRow->addWidget(dot);
        legendRow->addSpacing(4);
        legendRow->addWidget(text);
        legendRow->addStretch();
    }
    body->addWidget(legend);

    // Creates m_filters, so it has to come before the line that adds it to the body.
    buildFilters(page);
    body->addWidget(m_filters);
    m_partialNote =
        calendarNoteLabel(u"CombinedCalendarPartialNote"_s, u"color: @secondaryText; font-size: @fs(11);"_s, page);
    m_emptyNote = calendarNoteLabel(u"CombinedCalendarNoSectorsNote"_s,
                                    u"color: #E65100; font-size: @fs(11); font-weight: 500;"_s, page);
    m_scopeNote =
        calendarNoteLabel(u"CombinedCalendarScopeNote"_s, u"color: @secondaryText; font-size: @fs(11);"_s, page);
    m_scopeNote->setText(u"במצב צר: ימי הולדת והורי שבת לפי כיתת הילד מול השיבוץ ביום (סידור). ללא סידור לאותו יום — "
                         u"לפי כיתת ברירת מחדל מהפרופיל. אפשר להרחיב לכל המעון."_s);
    for (QLabel *note : {m_partialNote, m_emptyNote, m_scopeNote}) {
        note->setContentsMargins(12, 2, 12, 2);
        body->addWidget(note);
    }

    m_month = new CalendarMonthView(page);
    m_month->setSelectedDate(m_focused);
    // Goes through eventsForDay, so an entry hidden by a filter loses its dot as well as its card.
    // The grid learns of a changed filter only through refreshDots, which refresh calls.
    m_month->setDotSource([this](const QDate &day) {
        QList<QColor> colours;
        for (const CalendarEvent &item : eventsForDay(day))
            colours.append(QColor::fromRgba(item.dotColor()));
        return colours;
    });
    // Both signals can arrive for one gesture, as with a double click; selecting the same day
    // twice changes nothing, so no guard is needed.
    connect(m_month, &QCalendarWidget::clicked, this, [this](QDate day) { selectDay(day); });
    connect(m_month, &QCalendarWidget::activated, this, [this](QDate day) { selectDay(day); });
    // Ignores page changes within the month m_focused already names. A real change, say from March
    // to April 2025, sets m_focused to 1 April 2025, and loadEvents takes its month and year from
    // there.
    connect(m_month, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (m_focused.year() == year && m_focused.month() == month)
            return;
        m_focused = QDate(year, month, 1);
        // The grid moved its selected day into the new month.
        m_selected = m_month->selectedDate();
        refreshDay();
        loadEvents();
    });
    body->addWidget(new CalendarMonthHeader(m_month, page));
    body->addWidget(m_month);
    auto *divider = new QFrame(page);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider;"_s);
    body->addWidget(divider);

    // Only the parent view has this bar; refreshRequestBar relies on m_requestBar being null
    // elsewhere.
    if (m_flags.isParentView) {
        m_requestBar = new QWidget(page);
        m_requestBar->setObjectName(u"ParentEventRequestBar"_s);
        auto *bar = new QVBoxLayout(m_requestBar);
        bar->setContentsMargins(12, 8, 12, 4);
        m_request = new QPushButton(u"בקשת אירוע במעון (אישור מנהלת)"_s, m_requestBar);
        m_request->setObjectName(u"ParentEventRequestButton"_s);
        m_request->setProperty("buttonStyle", u"outlined"_s);
        m_request->setIcon(appIcon(u"add_circle"_s, QColor::fromRgba(AppTheme::kMain)));
        m_request->setIconSize(QSize(18, 18));
        // The day is worked out at the click, not when the button is made, so the request concerns
        // the day chosen at that moment.
        connect(m_request, &QPushButton::clicked, this,
                [this] { showParentEventRequestDialog(m_selected.isValid() ? m_selected : m_focused); });
        bar->addWidget(m_request, 0, Qt::AlignRight | Qt::AlignAbsolute);
        m_requestNotice =
            new QLabel(u"ביום זה כבר רשום אירוע מעון — לבקשת מועד נוסף פנו למנהלת או בחרו יום אחר."_s, m_requestBar);
        m_requestNotice->setObjectName(u"ParentEventRequestNotice"_s);
        m_requestNotice->setWordWrap(true);
        m_requestNotice->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        AppTheme::setStyle(m_requestNotice, u"color: #424242; font-size: @fs(12);"_s);
        bar->addWidget(m_requestNotice);
        body->addWidget(m_requestBar);
    }

    // The spinner, the error label and the day's list sit one below the other in the same column,
    // and refreshDay keeps exactly one of them visible.
    m_spinner = list_parts::spinnerPage(page, u"טוען אירועי לוח שנה"_s);
    m_spinner->setObjectName(u"CombinedCalendarSpinner"_s);
    m_spinner->setContentsMargins(0, 32, 0, 32);
    body->addWidget(m_spinner);
    m_errorLabel = new QLabel(page);
    m_errorLabel->setObjectName(u"CombinedCalendarError"_s);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setContentsMargins(16, 32, 16, 32);
    AppTheme::setStyle(m_errorLabel, u"color: #8B1414; font-size: @fs(13);"_s);
    body->addWidget(m_errorLabel);
    m_dayHost = new QWidget(page);
    m_dayHost->setObjectName(u"CombinedCalendarDay"_s);
    m_dayList = new QVBoxLayout(m_dayHost);
    m_dayList->setContentsMargins(8, 8, 8, 96);
    m_dayList->setSpacing(6);
    body->addWidget(m_dayHost);
    body->addStretch();
    // Called after the page has its layout, because QScrollArea may not show a widget whose layout
    // is added later.
    m_scroll->setWidget(page);
    column->addWidget(ScreenA11y::body(m_scroll, u"לוח שנה"_s), 1);

    // The button belongs to no layout: it is a direct child made after the scroll area was added,
    // so it floats above it, and placeAdd has to position it.
    if (isManagerMode()) {
        m_add = new QPushButton(u"אירוע מעון"_s, this);
        m_add->setObjectName(u"CombinedCalendarAdd"_s);
        m_add->setIcon(appIcon(u"add_circle"_s, Qt::white));
        m_add->setToolTip(u"הוספת אירוע מעון ליום הנבחר"_s);
        m_add->setAccessibleName(m_add->toolTip());
        m_add->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(m_add,
                           u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 24px;"
                           u" padding: 12px 20px; font-size: @fs(14); font-weight: 600; text-align: center; }"_s);
        m_add->adjustSize();
        connect(m_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    }
    // A change of the signed-in user's role shows or hides the add button while the screen stays
    // open. With `this` as context the connection ends with the screen.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, [this] {
            if (m_add)
                m_add->setVisible(isManagerMode());
        });
    // Gives the notes, the request bar and the day area their first visibility without fetching
    // anything.
    refresh();
}

// The view flags outrank the role: a manager looking at the parent or employee view gets no
// editing controls. Without an auth holder the answer is false.
bool CombinedCalendarScreen::isManagerMode() const
{
    return !m_flags.isParentView && !m_flags.isEmployeeView && m_auth && m_auth->isManager();
}

// An empty result covers both a missing auth holder and a holder without a token; callers treat
// the two alike, as not signed in.
std::optional<QString> CombinedCalendarScreen::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// Labels the back button and places the add button on each show, but hands the first load to
// runOnceSoon with m_started as its flag, so that coming back to the screen does not reset the
// chosen day.
void CombinedCalendarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_bar)
        if (QToolButton *back = m_bar->backButton()) {
            back->setToolTip(u"חזור"_s);
            back->setAccessibleName(u"חזור"_s);
        }
    placeAdd();
    list_parts::runOnceSoon(this, m_started, [this] {
        m_selected = Clock::instance().now().date();
        m_month->setSelectedDate(m_selected);
        // The stored sector choice and the removal of the old format key.
        try {
            // If reading throws, the assignment never happens and the full set from the
            // constructor stays in force.
            m_activeSectors = cc::loadActiveSectors(Preferences::instance());
        } catch (const std::exception &error) {
            qCWarning(lcCalendars).noquote()
                << "[calendar/loadHolidaySectors] preference migration failed - all sectors shown:" << error.what();
        }
        // Has a try of its own so that a failure to read the sectors does not skip the removal,
        // and a failed removal does not stop the loading that follows.
        try {
            cc::removeFormatPreference(Preferences::instance());
        } catch (...) {
        }
        // The chips were first built with all sectors checked; this redraws them from the stored
        // choice. The two loads after it are started without waiting, so events and children
        // arrive independently.
        rebuildChips();
        loadEvents();
        if (m_flags.isParentView)
            loadParentChildren();
    });
}

void CombinedCalendarScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAdd();
}

// No layout sizes the button, so it is fitted to its text first and then placed by that size.
// Called on show and on every resize; outside manager mode there may be no button.
void CombinedCalendarScreen::placeAdd()
{
    if (!m_add)
        return;
    m_add->adjustSize();
    list_parts::placeAtEnd(m_add, this);
}

void CombinedCalendarScreen::buildFilters(QWidget *host)
{
    m_filters = new ExpandableSection(u"סינון אירועים"_s, u"tune"_s, host);
    m_filters->setObjectName(u"CombinedCalendarFilters"_s);
    m_filters->setAccessibleName(u"סינון והצגת סוגי אירועים בלוח"_s);
    m_filters->setExpanded(true);
    m_chipHost = new QWidget(m_filters);
    m_chipHost->setObjectName(u"CombinedCalendarChips"_s);
    m_chips = new FlowLayout(m_chipHost, 6);
    m_chips->setContentsMargins(12, 4, 12, 8);
    m_filters->body()->addWidget(m_chipHost);
    rebuildChips();
}

// Throws the chips away and builds them again from the current filter members, which makes those
// members the only source of what looks checked.
void CombinedCalendarScreen::rebuildChips()
{
    clearCalendarLayout(m_chips);
    // Qt toggles a checkable button by itself on a click. Tapping the birthday choice that is
    // already active would leave it looking unchecked, and the rebuild after the tap puts the mark
    // back.
    const auto chip = [this](const QString &name, const QString &label, const QString &spoken, bool checkable,
                             bool checked, std::function<void()> tap) {
        auto *button = new QPushButton(label, m_chipHost);
        button->setObjectName(name);
        button->setCheckable(checkable);
        button->setChecked(checked);
        button->setAccessibleName(spoken);
        button->setCursor(Qt::PointingHandCursor);
        // The tick shows the state by more than colour; the accessible name is set apart from the
        // text and stays without it.
        if (checkable && checked)
            button->setText(u"✓ "_s + label);
        AppTheme::setStyle(button, calendarChipStyle());
        // The whole row is rebuilt after the tap, so the chips take it later.
        connect(button, &QPushButton::clicked, this, [this, tap = std::move(tap)] {
            // The filter changes at once, but the rebuild waits for the next turn of the event
            // loop: it deletes the very button whose clicked signal is still running. With `this`
            // as context the timer does nothing if the screen is gone by then.
            tap();
            QTimer::singleShot(0, this, [this] { rebuildChips(); });
        });
        m_chips->addWidget(button);
        return button;
    };
    if (m_flags.isEmployeeView) {
        chip(u"CalendarScopeAll"_s, u"הכל (לוח מעון)"_s, u"הצגת כל אירועי המעון בלוח"_s, true,
             m_scope == cc::PersonalScope::all, [this] { setPersonalScope(cc::PersonalScope::all); });
        chip(u"CalendarScopeMine"_s, u"רק רלוונטי אלי"_s, u"הצגה רק של אירועים רלוונטיים אלי לפי שיבוץ"_s, true,
             m_scope == cc::PersonalScope::mine, [this] { setPersonalScope(cc::PersonalScope::mine); });
        // Widening to all children only has meaning in the personal scope, so its chip comes and
        // goes with that scope on each rebuild.
        if (m_scope == cc::PersonalScope::mine)
            chip(u"CalendarScopeAllChildren"_s, u"הרחבה: כל הילדים במעון"_s, u"הרחבה: הצגת אירועי כל הילדים במעון"_s,
                 true, m_allChildren, [this] { setAllChildren(!m_allChildren); });
    }
    const QList<std::tuple<cc::BirthdayFilter, QString, QString, QString>> birthdays{
        {cc::BirthdayFilter::all, u"CalendarBirthdaysAll"_s, u"ימי הולדת: הכל"_s, u"ימי הולדת: הצגת כל ימי ההולדת"_s},
        {cc::BirthdayFilter::children, u"CalendarBirthdaysChildren"_s, u"ילדים"_s, u"ימי הולדת: רק ילדים"_s},
        {cc::BirthdayFilter::staff, u"CalendarBirthdaysStaff"_s, u"צוות"_s, u"ימי הולדת: רק צוות"_s},
        {cc::BirthdayFilter::none, u"CalendarBirthdaysNone"_s, u"ללא"_s, u"ימי הולדת: כיבוי מלא — לא להציג בלוח"_s}};
    for (const auto &entry : birthdays) {
        // Copied out because the tap runs long after this loop and its list are gone.
        const cc::BirthdayFilter filter = std::get<0>(entry);
        chip(std::get<1>(entry), std::get<2>(entry), std::get<3>(entry), true, m_birthdays == filter,
             [this, filter] { setBirthdayFilter(filter); });
    }
    // These two are commands, not states, so they are never checked. They also switch the birthday
    // filter, as setAllSectors shows.
    chip(u"CalendarSectorsAll"_s, u"הכל"_s, u"בחירת כל סוגי החגים"_s, false, false, [this] { setAllSectors(true); });
    chip(u"CalendarSectorsClear"_s, u"נקה"_s, u"ביטול בחירת כל סוגי החגים"_s, false, false,
         [this] { setAllSectors(false); });
    for (const QString &key : cc::sectorKeys())
        chip(u"CalendarSector_"_s + key, cc::sectorChipLabel(key), cc::sectorAccessibleLabel(key), true,
             m_activeSectors.contains(key), [this, key] { toggleSector(key); });
}

// Makes a day the current one for the cards, the request bar and new events; an invalid date
// leaves everything as it was.
void CombinedCalendarScreen::selectDay(const QDate &day)
{
    if (!day.isValid())
        return;
    m_selected = day;
    // Set before the grid is moved: a page change caused by setSelectedDate then finds its month
    // already current. In the other order the page handler would run as for paging and put
    // m_focused on the first of the month.
    m_focused = day;
    if (m_month->selectedDate() != day)
        m_month->setSelectedDate(day);
    refresh();
}

// No reload is needed, since m_days holds the month unfiltered and refresh asks eventsForDay
// again.
void CombinedCalendarScreen::setBirthdayFilter(cc::BirthdayFilter filter)
{
    m_birthdays = filter;
    refresh();
}

// m_allChildren is left alone, so switching to the whole daycare and back keeps the widened
// choice.
void CombinedCalendarScreen::setPersonalScope(cc::PersonalScope scope)
{
    m_scope = scope;
    refresh();
}

void CombinedCalendarScreen::setAllChildren(bool on)
{
    m_allChildren = on;
    refresh();
}

// Switches one sector on or off and stores the result; a key outside sectorKeys is ignored and
// never reaches the preferences.
void CombinedCalendarScreen::toggleSector(const QString &key)
{
    if (!cc::sectorKeys().contains(key))
        return;
    if (m_activeSectors.contains(key)) {
        m_activeSectors.removeAll(key);
    } else {
        // Kept in the keys' own order.
        QStringList next;
        // Walks the known keys instead of appending the new one: with keys a, b, c and a, c
        // active, turning on b gives a, b, c and not a, c, b.
        for (const QString &known : cc::sectorKeys())
            if (known == key || m_activeSectors.contains(known))
                next.append(known);
        m_activeSectors = next;
    }
    // The screen follows the tap first, so a failed write costs only the memory of the choice.
    refresh();
    saveSectors();
}

// Acts on the birthdays along with the sectors: clearing leaves no sector and no birthdays, and
// the note about missing sectors appears. Only the sectors are stored by saveSectors, not the
// birthday choice.
void CombinedCalendarScreen::setAllSectors(bool all)
{
    m_activeSectors = all ? cc::sectorKeys() : QStringList();
    m_birthdays = all ? cc::BirthdayFilter::all : cc::BirthdayFilter::none;
    refresh();
    saveSectors();
}

// A failed write is logged and otherwise ignored; the choice in m_activeSectors stays in force on
// this screen.
void CombinedCalendarScreen::saveSectors()
{
    try {
        cc::saveActiveSectors(Preferences::instance(), m_activeSectors);
    } catch (const std::exception &error) {
        qCWarning(lcCalendars).noquote()
            << "[calendar/saveHolidaySectors] preference write failed - the sector choice is not kept:" << error.what();
    }
}

// The one place where the filters meet, in the order the entries have in m_days. An entry must
// pass the birthday and the sector filter, and in the employee view the personal scope too. A day
// without entries gives an empty list.
QList<CalendarEvent> CombinedCalendarScreen::eventsForDay(const QDate &day) const
{
    // The view borrows m_context by address, so it must not be kept beyond this call: the next
    // load replaces the context's contents.
    const cc::PersonalScopeView scope{m_scope, m_allChildren, m_auth ? m_auth->employeeRecordId() : std::nullopt,
                                      &m_context};
    QList<CalendarEvent> kept;
    for (const CalendarEvent &item : m_days.value(day)) {
        if (!cc::passesBirthdayFilter(item, m_birthdays) || !cc::passesSectorFilter(item, m_activeSectors))
            continue;
        if (m_flags.isEmployeeView && !cc::passesPersonalScope(item, scope))
            continue;
        kept.append(item);
    }
    return kept;
}

// Decides on the unfiltered m_days, so hiding an event through the chips does not make its day
// open for a request. Outside the parent view the answer is false.
bool CombinedCalendarScreen::canRequestEventOnSelectedDay() const
{
    if (!m_flags.isParentView)
        return false;
    return cc::canRequestEventOn(m_days, m_selected.isValid() ? m_selected : m_focused, Clock::instance().now().date());
}

// Loads the month of m_focused through the endpoint for the current view and swaps the result in
// whole. Callers need not wait for it; loadEnded tells when the shown month has settled, with data
// or with an error, and is not sent for a dropped reply.
QCoro::Task<> CombinedCalendarScreen::loadEvents()
{
    const QPointer<CombinedCalendarScreen> self(this);
    m_loading = true;
    m_error.reset();
    refresh();
    const std::optional<QString> bearer = token();
    // Without a token no request is made; the message takes the place of the day's list and
    // loading ends at once.
    if (!bearer) {
        m_error = u"לא מחובר"_s;
        m_loading = false;
        refresh();
        Q_EMIT loadEnded();
        co_return;
    }
    // Everything needed after the wait is copied to locals here, because the screen may be
    // destroyed or moved to another month meanwhile. Until self has been checked, the code after
    // the co_await must touch no member.
    const QDate asked = m_focused;
    const Flags view = m_flags;
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    cc::DayMap days;
    cc::ScheduleContext context;
    std::optional<QString> failure;
    try {
        QJsonObject reply;
        if (view.isEmployeeView)
            reply = co_await api->getEmployeeCalendarEvents(*bearer, asked.month(), asked.year());
        else if (view.isParentView)
            reply = co_await api->getParentCalendarEvents(*bearer, asked.month(), asked.year());
        else
            reply = co_await api->getOwnerCalendarEvents(*bearer, asked.month(), asked.year());
        // Reading the reply and merging the holidays stay inside the try, so a malformed reply
        // ends as an error message like a failed request. The results go to locals first and
        // m_days is never left half filled.
        days = cc::dayMapOf(reply);
        if (view.isEmployeeView)
            context = cc::scheduleContextOf(reply);
        cc::mergeBuiltInHolidays(days, asked.year());
    } catch (...) {
        failure = nuvela::friendlyErrorMessage(std::current_exception());
    }
    // Has to come before the month comparison, which already reads m_focused. As an example of
    // that comparison: paging from March to April while March is loading makes March's reply fail
    // the test, and April's load clears the spinner.
    if (!self)
        co_return;
    // A reply for a month no longer shown is dropped; the later load of the
    // shown month settles the screen.
    if (asked.year() != m_focused.year() || asked.month() != m_focused.month())
        co_return;
    // After a failure m_days keeps its former contents, but refreshDay shows the error in place of
    // the cards. For views other than the employee's the context stored on success is an empty
    // one.
    if (failure) {
        m_error = failure;
    } else {
        m_days = std::move(days);
        m_context = std::move(context);
    }
    m_loading = false;
    refresh();
    Q_EMIT loadEnded();
}

// Fetches the children that the request dialog offers. m_childrenLoading keeps the request button
// disabled until the list is in, since the dialog receives m_children when it opens.
QCoro::Task<> CombinedCalendarScreen::loadParentChildren()
{
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return;
    const QPointer<CombinedCalendarScreen> self(this);
    m_childrenLoading = true;
    refresh();
    QList<Child> children;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<QJsonObject> listed = co_await api->getChildren(*bearer);
        for (const QJsonObject &json : listed)
            children.append(Child::fromJson(json));
    } catch (...) {
        // Drops a partly read list. The failure is not reported: the button is enabled again and
        // the dialog opens with no children.
        children.clear();
    }
    if (!self)
        co_return;
    m_children = children;
    m_childrenLoading = false;
    refresh();
}

// Opens the editor for an existing event, or for a new one when `existing` is empty, with the
// selected day as fallback. The role is checked again here because a button may outlast a change
// of role. actionEnded follows the closing of the sheet whether or not something was saved.
QCoro::Task<> CombinedCalendarScreen::openEditor(std::optional<CalendarEvent> existing)
{
    if (!isManagerMode())
        co_return;
    const QPointer<CombinedCalendarScreen> self(this);
    const QDate fallback = m_selected.isValid() ? m_selected : m_focused;
    // The sheet calls this back on its own time, so the screen is tested again before the reload.
    co_await showOwnerDaycareEventEditorSheet(this, std::move(existing), fallback, [self] {
        if (self)
            self->loadEvents();
    });
    if (self)
        Q_EMIT actionEnded();
}

// Takes the item by value because the coroutine outlives the click, and a reload meanwhile deletes
// the card whose handler held the original copy.
QCoro::Task<> CombinedCalendarScreen::confirmDeleteDaycareEvent(CalendarEvent item)
{
    const QPointer<CombinedCalendarScreen> self(this);
    // The token is passed as a function, so it can be read when the deletion needs it instead of
    // before the user has answered.
    const bool deleted = co_await confirmAndDeleteDaycareEvent(
        this, std::move(item), [this] { return token(); },
        {.dialogName = u"CombinedCalendarDeleteDialog"_s, .routeName = u"/calendar/delete-event"_s});
    // Waits for the reload, so actionEnded comes after the new list is shown. The second check of
    // self is needed because the screen can also vanish during that reload.
    if (self && deleted)
        co_await loadEvents();
    if (self)
        Q_EMIT actionEnded();
}

// Asks for the details of a request and sends it for the given day. Nothing is reloaded
// afterwards, as the request still awaits approval. Once the dialog has opened, actionEnded is
// sent on each way out, unless the screen is gone.
QCoro::Task<> CombinedCalendarScreen::showParentEventRequestDialog(QDate day)
{
    const std::optional<QString> bearer = token();
    if (!bearer)
        co_return;
    const QPointer<CombinedCalendarScreen> self(this);
    auto *dialog = new ParentEventRequestDialog(day, m_children);
    // A dismissed dialog that returns nothing gives an empty map and so an empty title, which the
    // check below treats as a cancelled request.
    const QVariantMap answer = (co_await openPopup(this, dialog, u"/calendar/event-request"_s)).toMap();
    const QString title = answer.value(u"title"_s).toString();
    if (!self || title.isEmpty()) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    // Tests for the key, not the value, so notes left out stay apart from notes given as empty
    // text; the child's id below is handled the same way, where a missing key would otherwise read
    // as 0.
    const std::optional<QString> notes =
        answer.contains(u"notes"_s) ? std::optional<QString>(answer.value(u"notes"_s).toString()) : std::nullopt;
    const std::optional<qint64> child =
        answer.contains(u"child_id"_s) ? std::optional<qint64>(answer.value(u"child_id"_s).toLongLong()) : std::nullopt;
    try {
        // The pointer returned by apiFor is a temporary that lives until the whole co_await
        // expression ends, so the service stays alive for the length of the request.
        co_await AppScope::apiFor(this)->parentCreateEventRequest(*bearer, child, notes, cc::isoDate(day), title);
    } catch (...) {
        if (self) {
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
            Q_EMIT actionEnded();
        }
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"הבקשה נשלחה למנהל/ת לאישור"_s, SnackKind::success);
    Q_EMIT actionEnded();
}

// Opens the import page and loads the month again on return, since an import may have changed it.
// Without a navigator or an application scope around the screen, the click does nothing.
QCoro::Task<> CombinedCalendarScreen::openVacationImport()
{
    if (!isManagerMode())
        co_return;
    Navigator *navigator = Navigator::of(this);
    AppScope *scope = AppScope::of(this);
    if (!navigator || !scope)
        co_return;
    const QPointer<CombinedCalendarScreen> self(this);
    co_await navigator->push(new VacationCalendarsScreen(scope->owner()),
                             RouteSettings(u"/owner/VacationCalendarsScreen"_s));
    if (self)
        co_await loadEvents();
}

// Picks the cards out of the day's list by object name, which leaves out the placeholder for an
// empty day. The name is also the selector in the card's style sheet, so it has to be changed in
// all these places together.
QList<QWidget *> CombinedCalendarScreen::dayCards() const
{
    QList<QWidget *> cards;
    for (int i = 0; i < m_dayList->count(); ++i)
        if (QWidget *widget = m_dayList->itemAt(i)->widget(); widget && widget->objectName() == u"CalendarDayCard")
            cards.append(widget);
    return cards;
}

// Builds one entry's card, its border and icon in the colour of the entry's dot. The caller owns
// the placing; the parent given here owns the card.
QWidget *CombinedCalendarScreen::dayCard(const CalendarEvent &item, QWidget *parent)
{
    const QColor colour = QColor::fromRgba(item.dotColor());
    auto *card = new QFrame(parent);
    card->setObjectName(u"CalendarDayCard"_s);
    card->setProperty("eventTitle", item.title);
    card->setProperty("eventType", item.type);
    // 0 stands for an entry without an id.
    card->setProperty("eventId", item.eventId.value_or(0));
    card->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        card,
        u"#CalendarDayCard { border: 2px solid %1; border-radius: 10px; background: white; }"_s.arg(colour.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto *badge = new QLabel(card);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(item.typeIcon(), colour).pixmap(22, 22));
    // The entry's colour at 15 percent behind an icon in full colour; a radius of 20 on a 40 pixel
    // square makes a circle.
    AppTheme::setStyle(badge, u"background: %1; border-radius: 20px;"_s.arg(calendarRgba(colour, 0.15)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(item.title, card);
    title->setObjectName(u"CalendarDayCardTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"font-weight: 600; color: @text;"_s);
    texts->addWidget(title);
    auto *kind = new QLabel(item.typeLabel(), card);
    AppTheme::setStyle(kind, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(kind);
    if (item.description && !item.description->isEmpty()) {
        auto *note = new QLabel(card);
        note->setObjectName(u"CalendarDayCardDescription"_s);
        const QString text = *item.description;
        // Shortens to 840 pixels, two lines of 420, after simplified() has turned line breaks and
        // runs of spaces into single spaces. The tooltip keeps the text as it was written, and the
        // height limit below holds the label to two lines.
        note->setText(note->fontMetrics().elidedText(text.simplified(), Qt::ElideRight, 2 * 420));
        note->setToolTip(text);
        note->setWordWrap(true);
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
        AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    // Holidays, birthdays and other entries that the daycare does not manage get no buttons, even
    // for a manager.
    if (isManagerMode() && item.isDaycareManagedEvent()) {
        const auto action = [card](const QString &name, const QString &icon, const QString &tip) {
            auto *button = new QToolButton(card);
            button->setObjectName(name);
            button->setIcon(appIcon(icon));
            button->setIconSize(QSize(20, 20));
            button->setAutoRaise(true);
            button->setToolTip(tip);
            button->setAccessibleName(tip);
            button->setCursor(Qt::PointingHandCursor);
            return button;
        };
        QToolButton *edit = action(u"CalendarDayCardEdit"_s, u"edit"_s, u"עריכה"_s);
        QToolButton *remove = action(u"CalendarDayCardDelete"_s, u"delete"_s, u"מחיקה"_s);
        // The handlers keep their own copy of the item, because a later load replaces m_days.
        connect(edit, &QToolButton::clicked, this, [this, item] { openEditor(item); });
        connect(remove, &QToolButton::clicked, this, [this, item] { confirmDeleteDaycareEvent(item); });
        row->addWidget(edit, 0, Qt::AlignTop);
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    return card;
}

// Brings everything that depends on the members up to date, without any request. Call it after
// changing a filter, the selected day or a loading state; it needs all widgets of the constructor
// in place, except the request bar.
void CombinedCalendarScreen::refresh()
{
    const std::optional<QString> partial = cc::partialSectorsNote(m_activeSectors);
    m_partialNote->setText(partial.value_or(QString()));
    m_partialNote->setVisible(partial.has_value());
    m_emptyNote->setText(cc::noSectorsNote());
    m_emptyNote->setVisible(m_activeSectors.isEmpty());
    m_scopeNote->setVisible(m_flags.isEmployeeView && m_scope == cc::PersonalScope::mine);
    m_month->refreshDots();
    refreshRequestBar();
    refreshDay();
}

// Shows either the request button, the notice that the day is taken, or neither, when the day is
// refused for another reason than a managed event.
void CombinedCalendarScreen::refreshRequestBar()
{
    if (!m_requestBar)
        return;
    const QDate day = m_selected.isValid() ? m_selected : m_focused;
    const bool can = canRequestEventOnSelectedDay();
    m_request->setVisible(can);
    m_request->setEnabled(!m_childrenLoading);
    m_request->setAccessibleName(u"בקשת אירוע במעון לאישור מנהלת, ליום "_s + cc::shortDate(day));
    m_requestNotice->setVisible(!can && cc::dayHasManagedDaycareEvent(m_days, day));
}

// Shows the spinner, the error or the day's cards, in that order of precedence, and rebuilds the
// cards only in the last case. While loading or after an error the old cards stay in the hidden
// host until the next successful pass replaces them.
void CombinedCalendarScreen::refreshDay()
{
    m_spinner->setVisible(m_loading);
    m_errorLabel->setVisible(!m_loading && m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_dayHost->setVisible(!m_loading && !m_error);
    if (m_loading || m_error)
        return;
    clearCalendarLayout(m_dayList);
    // Paging can leave no valid selection, and then the first of the shown month stands in, as
    // m_focused was set to it.
    const QDate day = m_selected.isValid() ? m_selected : m_focused;
    const QList<CalendarEvent> items = eventsForDay(day);
    for (const CalendarEvent &item : items)
        m_dayList->addWidget(dayCard(item, m_dayHost));
    // The placeholder below also appears when the day has entries but the filters hide them all.
    if (!items.isEmpty())
        return;
    auto *empty = new QWidget(m_dayHost);
    empty->setObjectName(u"CalendarDayEmpty"_s);
    auto *lines = new QVBoxLayout(empty);
    lines->setContentsMargins(0, 32, 0, 0);
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"calendar"_s, QColor(0xBD, 0xBD, 0xBD)).pixmap(48, 48));
    lines->addWidget(icon);
    auto *text = new QLabel(u"אין אירועים ב-"_s + cc::shortDate(day), empty);
    text->setObjectName(u"CalendarDayEmptyText"_s);
    text->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(text, u"color: @secondaryText;"_s);
    lines->addWidget(text);
    // The same test that makes the request button visible, so the hint never points to a button
    // that is not there.
    if (canRequestEventOnSelectedDay()) {
        lines->addSpacing(12);
        auto *hint = new QLabel(u"ניתן לשלוח בקשה לאירוע בכפתור למעלה."_s, empty);
        hint->setObjectName(u"CalendarDayRequestHint"_s);
        hint->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
        lines->addWidget(hint);
    }
    m_dayList->addWidget(empty);
}

} // namespace nuvela
