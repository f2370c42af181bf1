/*
 * Draws a month grid with up to three coloured dots under a day, and a title row whose arrows turn
 * its pages. A page change, from an arrow or otherwise, reaches the view first, which moves the
 * selected day into the new month, and then the header, which renews its title and arrows. Dots
 * are not stored: painting asks the dot source for them, day by day.
 */
#include "widgets/calendars/calendar_month_view.h"

#include "services/calendars/combined_calendar_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/control_policy.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

CalendarMonthView::CalendarMonthView(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(u"CalendarMonthView"_s);
    setLocale(QLocale(QLocale::Hebrew, QLocale::Israel));
    setFirstDayOfWeek(Qt::Sunday);
    setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // The month's own title row (CalendarMonthHeader) stands above it.
    setNavigationBarVisible(false);
    // The weekend keeps the colour of the other days.
    QTextCharFormat plain;
    plain.setForeground(QColor(AppTheme::kText));
    for (const Qt::DayOfWeek day : {Qt::Friday, Qt::Saturday, Qt::Sunday})
        setWeekdayTextFormat(day, plain);
    setMinimumHeight(260);
    // The grid lies on a scrolling page: the wheel scrolls the page and the
    // header's arrows turn the month.
    ControlPolicy::setWheelScrollsPage(this);
    // Connected first, so the screens' own handlers of a page change find
    // the selected day already in the new month.
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { keepSelectionInShownMonth(); });
}

// Turning a page leaves QCalendarWidget's selected date behind, so the same day number is selected
// in the shown month, cut to its length: 31 January becomes 28 February 2025. A selection already
// in that month stays as it is. With signals blocked, selectionChanged is not sent for this move;
// listeners must read the day when the page changes.
void CalendarMonthView::keepSelectionInShownMonth()
{
    const QDate selected = selectedDate();
    if (selected.isValid() && selected.year() == yearShown() && selected.month() == monthShown())
        return;
    const QDate month = shownMonth();
    const int day = std::min(selected.isValid() ? selected.day() : 1, month.daysInMonth());
    const QDate moved = std::clamp(QDate(month.year(), month.month(), day), minimumDate(), maximumDate());
    // Quietly: the page change that brought it is still being announced.
    const QSignalBlocker quiet(this);
    setSelectedDate(moved);
}

void CalendarMonthView::setDotSource(DotSource source)
{
    m_dots = std::move(source);
    refreshDots();
}

// Needed whenever the data behind the source changes, since the grid does not notice by itself;
// the repaint asks the source again.
void CalendarMonthView::refreshDots()
{
    updateCells();
}

// Always the first of the month, so months compare as plain dates and adding a month never
// shortens the day.
QDate CalendarMonthView::shownMonth() const
{
    return QDate(yearShown(), monthShown(), 1);
}

// Runs for each in-month cell on every repaint, so the source should answer quickly. Only its
// first three colours are kept, so their order matters; without a source there are no dots.
QList<QColor> CalendarMonthView::dotsOf(const QDate &day) const
{
    QList<QColor> colours = m_dots ? m_dots(day) : QList<QColor>();
    if (colours.size() > 3)
        colours.resize(3);
    return colours;
}

// Replaces the base class's cell drawing entirely. Days of neighbouring months get grey ink and no
// dots, but keep the circle if selected or today; selected wins when a day is both.
void CalendarMonthView::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, Qt::white);
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = date == selectedDate();
    const bool today = date == Clock::instance().now().date();
    // Leaves room for the dots: a cell 50 wide and 36 high gets a circle of 26, and larger cells
    // stop at 30.
    const int diameter = std::min(30, std::min(rect.width(), rect.height()) - 10);
    const QRect circle(rect.center().x() - diameter / 2, rect.top() + 3, diameter, diameter);
    QColor accent = QColor::fromRgba(AppTheme::kMain);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawEllipse(circle);
    } else if (today) {
        QColor light = accent;
        light.setAlphaF(0.3);
        painter->setPen(Qt::NoPen);
        painter->setBrush(light);
        painter->drawEllipse(circle);
    }
    QColor ink = selected ? QColor(Qt::white) : QColor(AppTheme::kText);
    if (!inMonth)
        ink = QColor(0xBD, 0xBD, 0xBD);
    painter->setPen(ink);
    QFont font = painter->font();
    font.setBold(selected || today);
    painter->setFont(font);
    painter->drawText(circle, Qt::AlignCenter, QString::number(date.day()));
    if (inMonth) {
        const QList<QColor> dots = dotsOf(date);
        const int dot = 6;
        const int step = dot + 2; // 1 pixel on each side of a dot
        const int width = int(dots.size()) * step;
        // Centres the row of dots: three take 24 pixels and start 11 left of the centre, one takes
        // 8 and starts 3 left.
        int x = rect.center().x() - width / 2 + 1;
        // The dots sit just under the circle, but move up in a low cell so that they stay inside
        // it: 35 below the top in a cell 50 high, 28 in one 36 high.
        const int y = std::min(circle.bottom() + 3, rect.bottom() - dot - 1);
        painter->setPen(Qt::NoPen);
        for (const QColor &colour : dots) {
            painter->setBrush(colour);
            painter->drawEllipse(QRect(x, y, dot, dot));
            x += step;
        }
    }
    painter->restore();
}

CalendarMonthHeader::CalendarMonthHeader(CalendarMonthView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(u"CalendarMonthHeader"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // From right to left the previous month lies on the right, so its button takes arrow_forward
    // and the next one arrow_back. The direction is read once, while the header is built.
    const auto arrow = [this, rightToLeft](bool back, const QString &name, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        // The arrow points the way the months run on screen.
        button->setIcon(appIcon(back != rightToLeft ? u"arrow_back"_s : u"arrow_forward"_s));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    m_previous = arrow(true, u"CalendarPreviousMonth"_s, u"החודש הקודם"_s);
    m_next = arrow(false, u"CalendarNextMonth"_s, u"החודש הבא"_s);
    m_title = new QLabel(this);
    m_title->setObjectName(u"CalendarMonthTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_title, u"font-size: @fs(16); font-weight: 600; color: @heading;"_s);
    row->addWidget(m_previous);
    row->addWidget(m_title, 1);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, view, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, view, &QCalendarWidget::showNextMonth);
    connect(view, &QCalendarWidget::currentPageChanged, this, [this] { refresh(); });
    // No page change announces the month already showing, so the first title and arrow states are
    // set here.
    refresh();
}

void CalendarMonthHeader::refresh()
{
    const QDate month = m_view->shownMonth();
    m_title->setText(combined_calendar::monthTitle(month));
    // Both arrows stop at the view's date range: in January 2020 the month equals the minimum and
    // the previous arrow is off; in December 2030 the next month, 1 January 2031, is past the
    // maximum.
    m_previous->setEnabled(month > m_view->minimumDate());
    m_next->setEnabled(month.addMonths(1) <= m_view->maximumDate());
}

} // namespace nuvela
