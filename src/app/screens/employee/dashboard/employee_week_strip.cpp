/*
 * Draws a row of seven day boxes from a clock state it only reads, and opens a bottom sheet with
 * one day's details when a box is clicked. The constructor builds the fixed frame and ends in
 * refresh(), which makes the boxes when the week differs from the stored Sunday and otherwise only
 * updates colours and hour texts. That stored Sunday and the index 0 to 6 identify a day
 * everywhere, so painting and clicking agree on the date. Nothing here listens to the state, so
 * whoever changes it has to call refresh() afterwards.
 */
#include "screens/employee/dashboard/employee_week_strip.h"

#include "services/attendance/employee_clock_state.h"
#include "services/staff/week_schedule_strip.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Turns a packed ARGB value into style sheet text, with alpha as a fraction of two decimals:
// 0x80FF0000 gives rgba(255,0,0,0.50).
QString weekStripRgba(quint32 argb)
{
    // fromRgba keeps the alpha byte; building the QColor directly from the number would make it
    // opaque.
    const QColor color = QColor::fromRgba(argb);
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}

// The day sheet: title, the lines of the day and "סגירה".
class WeekDaySheet final : public BottomSheet {
public:
    // The lines are turned into labels here, so an open sheet keeps what it was given even if the
    // state changes later. With an empty list only the title and the close button appear.
    WeekDaySheet(const QDate &day, const QList<weekstrip::DetailLine> &lines)
    {
        setObjectName(u"WeekDaySheet"_s);
        setDirection(this, Direction::rightToLeft);
        auto *title = new QLabel(weekstrip::dayTitle(day), panel());
        title->setObjectName(u"WeekDayTitle"_s);
        title->setProperty("textStyle", u"titleMedium"_s);
        AppTheme::setStyle(title, u"font-weight: bold;"_s);
        content()->addWidget(title);
        for (const weekstrip::DetailLine &line : lines) {
            auto *row = new QHBoxLayout;
            auto *label = new QLabel(line.label, panel());
            // The same fixed width in each row makes the values line up in a column.
            label->setFixedWidth(130);
            AppTheme::setStyle(label, u"color: @secondaryText;"_s);
            auto *value = new QLabel(line.value, panel());
            value->setObjectName(u"WeekDayValue"_s);
            value->setWordWrap(true);
            // A colour of 0 means none was set and falls back to the theme's text colour. name()
            // yields #rrggbb, so the alpha of a given colour is dropped.
            const QString color = line.color ? QColor::fromRgba(line.color).name() : u"@text"_s;
            AppTheme::setStyle(value, u"font-weight: 600; color: "_s + color + u";"_s);
            row->addWidget(label);
            row->addWidget(value, 1);
            content()->addLayout(row);
        }
        auto *close = new QPushButton(u"סגירה"_s, panel());
        close->setObjectName(u"WeekDayClose"_s);
        close->setProperty("buttonStyle", u"filled"_s);
        content()->addWidget(close);
        connect(close, &QPushButton::clicked, this, [this] { finish(); });
    }
};

} // namespace

// The state is kept as a plain pointer and not owned. It must not be null, since refresh() at the
// end of this constructor already reads it, and it must outlive the strip.
EmployeeWeekStrip::EmployeeWeekStrip(const EmployeeClockState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(u"EmployeeWeekStrip"_s);
    // The scroll area's rule is here and not on the scroll area: its scroll
    // bars are polished as it is made, and a sheet of its own would polish
    // them again.
    AppTheme::setStyle(this,
                       u"#EmployeeWeekStrip { background: white; border: 1px solid @border; border-radius: 16px; }"
                       u" #WeekStripScroll, #WeekStripScroll > QWidget > QWidget { background: transparent; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *title = new LineLabel(u"השבוע — משבצות ונוכחות"_s, this);
    title->setProperty("textStyle", u"titleMedium"_s);
    AppTheme::setStyle(title, u"font-weight: bold;"_s);
    auto *legend =
        new WrappedLabel(u"ירוק: דווחה נוכחות · אדום: לא דווחה כניסה (היום/עבר) · צהוב: משבצת עתידית"_s, this);
    legend->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(legend, u"color: @secondaryText;"_s);
    column->addWidget(title);
    column->addWidget(legend);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(u"WeekStripScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row host widens with the viewport but never shrinks below its minimum width, so on a
    // narrow strip the days scroll sideways instead of being squeezed.
    scroll->setWidgetResizable(true);
    m_rowHost = new QWidget(scroll);
    setDirection(m_rowHost, Direction::rightToLeft);
    // The texts of the seven days share one style sheet.
    AppTheme::setStyle(m_rowHost,
                       u"QLabel#WeekDayLetter { color: @secondaryText; font-weight: 600; }"
                       u" QLabel#WeekDayNumber { font-weight: bold; color: @text; }"
                       u" QLabel#WeekDaySnippet { color: @text; font-size: @fs(9); }"_s);
    m_row = new QHBoxLayout(m_rowHost);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    scroll->setWidget(m_rowHost);
    column->addWidget(scroll);
    // Comes last because it needs the layout, the row, its host and the scroll area made above.
    refresh();
}

// Shares the inner width among seven boxes, held between 38 and 54 pixels. The 64 covers the six
// gaps of 6 (36) and leaves 28 spare. At a width of 400: 400 - 32 - 64 = 304, and 304 / 7 gives
// 43; at 360 the result 37 is raised to 38.
int EmployeeWeekStrip::cellWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    return std::clamp((width() - margins.left() - margins.right() - 64) / 7, 38, 54);
}

void EmployeeWeekStrip::refresh()
{
    // Read once, so that all seven cells are judged against the same day even if midnight passes
    // meanwhile.
    const QDate today = Clock::instance().now().date();
    const QString todayText = today.toString(u"yyyy-MM-dd"_s);
    const QDate sunday = weekstrip::sundayOfWeekContaining(today);
    // The seven days are made once a week; every change of the state
    // sets what they show.
    if (sunday != m_sunday || m_cells.isEmpty())
        makeDays(sunday);
    for (int dow = 0; dow < 7; ++dow) {
        const QString dateText = m_sunday.addDays(dow).toString(u"yyyy-MM-dd"_s);
        QPushButton *box = m_boxes.at(dow);
        const weekstrip::CellState state =
            weekstrip::cellState(m_state->weeklySchedule(), m_state->historyDays(), dateText, dow, todayText);
        // The box remembers the state it was last painted for, so an unchanged day skips the
        // costly style sheet update. A new box has no such property; isValid() is needed because
        // an invalid variant also converts to 0 and could pass for a state numbered 0.
        const QVariant shown = box->property("cellState");
        if (!shown.isValid() || shown.toInt() != int(state)) {
            box->setProperty("cellState", int(state));
            AppTheme::setStyle(box,
                               u"QPushButton#WeekDayBox { background: "_s + weekStripRgba(weekstrip::cellColor(state))
                                   + u"; border: none; border-radius: 10px; }"_s);
        }
        m_snippets.at(dow)->setText(weekstrip::hoursSnippet(m_state->weeklySchedule(), dow));
    }
}

// Replaces all the day cells and leaves them without colour or hours; refresh() fills those in
// right after.
void EmployeeWeekStrip::makeDays(const QDate &sunday)
{
    // Deleting a cell also deletes its box and labels, so the pointers in the other two lists
    // dangle until they are cleared below.
    for (QWidget *cell : std::as_const(m_cells))
        delete cell;
    m_cells.clear();
    m_boxes.clear();
    m_snippets.clear();
    // Clears what is left in the row, such as the trailing stretch, which would otherwise pile up
    // with each new week. takeAt() hands over the item, so it is deleted here.
    while (m_row->count() > 0)
        delete m_row->takeAt(0);

    m_sunday = sunday;
    // During construction the strip has no final size yet, so this width is provisional until
    // resizeEvent() sets the real one.
    const int width = cellWidth();
    for (int dow = 0; dow < 7; ++dow) {
        const QDate day = m_sunday.addDays(dow);
        auto *cell = new QWidget(m_rowHost);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(3);
        auto *letter = new LineLabel(weekstrip::weekdayLetter(dow), cell);
        letter->setObjectName(u"WeekDayLetter"_s);
        letter->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(letter);
        auto *box = new QPushButton(cell);
        box->setObjectName(u"WeekDayBox"_s);
        box->setFixedWidth(width);
        box->setFixedHeight(62);
        box->setCursor(Qt::PointingHandCursor);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(2, 4, 2, 4);
        boxColumn->setSpacing(1);
        QLabel *number = new LineLabel(QString::number(day.day()), box);
        number->setObjectName(u"WeekDayNumber"_s);
        number->setAlignment(Qt::AlignCenter);
        QLabel *snippet = new WrappedLabel(box);
        snippet->setObjectName(u"WeekDaySnippet"_s);
        snippet->setAlignment(Qt::AlignCenter);
        // Room for two lines of text and 2 pixels more, so a long text can't outgrow the fixed
        // height of the box.
        snippet->setMaximumHeight(snippet->fontMetrics().lineSpacing() * 2 + 2);
        // Ignored lets the text take the width the box gives it, whatever its own length.
        snippet->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        for (QLabel *label : {number, snippet}) {
            // The labels lie on top of the button; this lets the mouse reach the box beneath them.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            boxColumn->addWidget(label);
        }
        cellColumn->addWidget(box);
        // Only the index is captured; openDay() works out the date from the stored Sunday at the
        // time of the click.
        connect(box, &QPushButton::clicked, this, [this, dow] { openDay(dow); });
        m_row->addWidget(cell);
        m_cells.append(cell);
        m_boxes.append(box);
        m_snippets.append(snippet);
    }
    // Takes up the spare width, so the days stay together at the leading edge, which is the right
    // one in this right-to-left row.
    m_row->addStretch();
    // The letter, the box and room for the sideways scroll bar.
    m_scroll->setFixedHeight(fontMetrics().height() + 3 + 62 + 16);
}

// Counts from the Sunday on display and not from today, so the sheet matches the box clicked even
// if a new week has begun since the last refresh(). The index isn't checked and has to be 0 to 6.
void EmployeeWeekStrip::openDay(int dow)
{
    const QDate day = m_sunday.addDays(dow);
    const QList<weekstrip::DetailLine> lines =
        weekstrip::dayDetails(m_state->weeklySchedule(), m_state->historyDays(), day.toString(u"yyyy-MM-dd"_s), dow);
    BottomSheet::open(this, new WeekDaySheet(day, lines), u"/week-day"_s);
}

// Only the box widths follow the new size; the cells, their colours and their texts stay as they
// are.
void EmployeeWeekStrip::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int width = cellWidth();
    for (QPushButton *box : std::as_const(m_boxes))
        box->setFixedWidth(width);
}

} // namespace nuvela

#include "moc_employee_week_strip.cpp"
