/*
 * Builds the cards of a work-hours record from plain data. The functions take values already
 * prepared for display, put them into the frame that card() makes and fill its vertical layout;
 * the parent passed in owns the result. They keep no state, so a changed record means building its
 * cards again. counterCard() and extrasCard() return null for an empty list, which callers have to
 * check, whereas the table and the signatures card are built even without lines.
 */
#include "widgets/attendance/work_hours_record_blocks.h"

#include "theme/theme.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/content_scroll_area.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::work_hours_ui {

namespace {

QLabel *iconLabel(const QString &glyph, const QColor &color, int px, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const int size = AppTheme::scaledPx(px);
    label->setPixmap(appIcon(glyph, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// Plain text is forced because Qt would otherwise guess the format, and a value holding markup
// could be rendered as rich text. Wrapping is on by default; callers turn it off for short values
// that must stay on one line.
QLabel *text(const QString &content, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, style);
    return label;
}

// A table that scrolls sideways only: as tall as its rows (and the bar,
// when the rows are wider than the card), following later style changes.
class SidewaysScroll : public ContentScrollArea {
public:
    // The fixed vertical policy makes layouts take the height straight from sizeHint(), so the
    // rows are shown in full and no vertical bar is needed.
    explicit SidewaysScroll(QWidget *parent) : ContentScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // setWidget() makes the scroll area the content's owner, which is why hoursTable() can create
    // its grid without a parent.
    void setContent(QWidget *content)
    {
        setWidget(content);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override
    {
        // Rows of 200 pixels with a minimum width of 500 in a 400 pixel viewport give 200 plus the
        // bar's height, which leaves room for the bar below the last row; in a 600 pixel viewport
        // the result is 200. Without content the height is 0.
        const int rows = widget() ? widget()->sizeHint().height() : 0;
        const bool wide = widget() && widget()->minimumSizeHint().width() > viewport()->width();
        return {QScrollArea::sizeHint().width(), rows + (wide ? horizontalScrollBar()->sizeHint().height() : 0)};
    }
    // The zero width lets the card become narrower than its table, which then scrolls; the height
    // may not shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

// The pointers lead to string literals, so they stay valid and need no freeing. A key not listed
// here gets the calendar.
const char16_t *counterGlyph(const QString &key)
{
    if (key == u"late_count")
        return u"clock";
    if (key == u"sick_count")
        return u"health";
    if (key == u"vacation_count")
        return u"star";
    if (key == u"absent_count")
        return u"person";
    if (key == u"holiday_worked_days")
        return u"work";
    return u"calendar";
}

} // namespace

// The HexArgb form puts alpha first, as Qt style sheets read it: #112233 with 0.40 becomes
// #66112233, since 0.40 of 255 is 102, hex 66.
QString withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color.name(QColor::HexArgb);
}

// A token without a colour in the theme falls back to the normal text colour.
QColor tokenColor(const QString &token)
{
    return QColor::fromRgba(AppTheme::color(token).value_or(AppTheme::kText));
}

// The layout must stay a QVBoxLayout: callers cast frame->layout() to it without a check. The
// style selects by object name, so children with other names do not get the border, and
// `objectName` must be usable as a style sheet id.
QFrame *card(const QString &objectName, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(
        frame, u"#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(objectName));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    return frame;
}

// One colour serves twice, opaque for the text and at `tint` strength for the background. The
// Maximum width policy keeps the chip from growing beyond its text when the row has room.
QLabel *tintedChip(const QString &content, const QColor &color, double tint, const QString &objectName, QWidget *parent)
{
    auto *chip = new QLabel(content, parent);
    chip->setObjectName(objectName);
    chip->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(
        chip,
        u"#%1 { color: %2; background: %3; border-radius: 8px; padding: 4px 10px;"
        " font-size: @fs(13); font-weight: 600; }"_s.arg(objectName, color.name(), withAlpha(color, tint)));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QFrame *statusCard(const StatusCardData &data, QWidget *parent)
{
    QFrame *frame = card(u"WorkHoursStatusCard"_s, parent);
    auto *column = static_cast<QVBoxLayout *>(frame->layout());
    QLabel *title = text(data.title, u"font-size: @fs(16); font-weight: 700; color: @text;"_s, frame);
    title->setObjectName(u"WorkHoursStatusTitle"_s);
    column->addWidget(title);
    // An empty title leaves its label in place but hidden, whereas an empty employee number builds
    // none.
    title->setVisible(!data.title.isEmpty());
    if (!data.employeeNumber.isEmpty()) {
        QLabel *number =
            text(u"מספר עובד: "_s + data.employeeNumber, u"font-size: @fs(12); color: @secondaryText;"_s, frame);
        number->setObjectName(u"WorkHoursEmployeeNumber"_s);
        column->addWidget(number);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    row->addWidget(tintedChip(data.chip.label, tokenColor(data.chip.color), 0.12, u"WorkHoursStatusChip"_s, frame));
    row->addStretch(1);
    // Days are shown along with hours: when totalHours is unset, totalDays is ignored. The stretch
    // before them pushes both to the far end of the row.
    if (data.totalHours) {
        QLabel *hours = text(u"סה\"כ "_s + *data.totalHours + u" שעות"_s, u"font-weight: 700; color: @text;"_s, frame);
        hours->setObjectName(u"WorkHoursTotalHours"_s);
        hours->setWordWrap(false);
        row->addWidget(hours);
        QLabel *days = text(data.totalDays + u" ימים"_s, u"color: @secondaryText;"_s, frame);
        days->setObjectName(u"WorkHoursTotalDays"_s);
        days->setWordWrap(false);
        row->addWidget(days);
    }
    column->addLayout(row);
    return frame;
}

QFrame *counterCard(const QList<work_hours::CounterChip> &chips, QWidget *parent)
{
    if (chips.isEmpty())
        return nullptr;
    QFrame *frame = card(u"WorkHoursCounters"_s, parent);
    auto *holder = new QWidget(frame);
    auto *flow = new FlowLayout(holder, AppTheme::Space::s);
    for (const work_hours::CounterChip &counter : chips) {
        const QColor color = tokenColor(counter.color);
        auto *chip = new QFrame(holder);
        chip->setObjectName(u"WorkHoursCounterChip"_s);
        chip->setProperty("counterKey", counter.key);
        chip->setAttribute(Qt::WA_StyledBackground);
        AppTheme::setStyle(chip,
                           u"#WorkHoursCounterChip { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                               withAlpha(color, 0.10), withAlpha(color, 0.40)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
        row->setSpacing(AppTheme::Space::xs);
        row->addWidget(iconLabel(QString::fromUtf16(counterGlyph(counter.key)), color, 14, chip));
        QLabel *label = text(
            counter.label + u": "_s + QString::number(counter.count),
            u"color: %1; font-size: @fs(13); font-weight: 600; background: transparent;"_s.arg(color.name()), chip);
        label->setObjectName(u"WorkHoursCounterText"_s);
        label->setWordWrap(false);
        row->addWidget(label);
        flow->addWidget(chip);
    }
    frame->layout()->addWidget(holder);
    return frame;
}

QFrame *extrasCard(const QList<work_hours::ExtraLine> &lines, QWidget *parent)
{
    if (lines.isEmpty())
        return nullptr;
    QFrame *frame = card(u"WorkHoursExtras"_s, parent);
    for (const work_hours::ExtraLine &line : lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(AppTheme::Space::s);
        row->addWidget(iconLabel(line.icon, QColor::fromRgba(AppTheme::kMain), 18, frame), 0, Qt::AlignTop);
        QLabel *label = text(line.label, u"color: @secondaryText; font-size: @fs(12);"_s, frame);
        // A fixed label width lines the values up in one column although each row has its own
        // layout; longer labels wrap inside it.
        label->setFixedWidth(AppTheme::scaledPx(110));
        row->addWidget(label, 0, Qt::AlignTop);
        QLabel *value = text(line.value, u"color: @text; font-size: @fs(13); font-weight: 600;"_s, frame);
        value->setObjectName(u"WorkHoursExtraValue"_s);
        row->addWidget(value, 1);
        static_cast<QVBoxLayout *>(frame->layout())->addLayout(row);
    }
    return frame;
}

// Row 0 of the grid holds the headings and record r goes to row r + 1. The same flag adds the
// status column to headings and values, which keeps both lists equally long; a new column has to
// be added to both in the same position.
QFrame *hoursTable(const QList<work_hours::HoursRow> &rows, bool withStatus, QWidget *parent)
{
    QFrame *frame = card(u"WorkHoursTable"_s, parent);
    auto *scroll = new SidewaysScroll(frame);
    auto *grid = new QWidget;
    grid->setObjectName(u"WorkHoursTableGrid"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(AppTheme::Space::l);
    layout->setVerticalSpacing(0);
    QStringList headings{u"תאריך"_s, u"כניסה"_s, u"יציאה"_s, u"שעות"_s};
    if (withStatus)
        headings.append(u"סטטוס"_s);
    // The band is created before the heading cells and shares their grid row, so it lies beneath
    // them; their transparent background lets it show through.
    auto *band = new QFrame(grid);
    band->setObjectName(u"WorkHoursTableHeading"_s);
    band->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(band,
                       u"#WorkHoursTableHeading { background: %1; border-radius: 6px; }"_s.arg(
                           withAlpha(QColor::fromRgba(AppTheme::kChipSelected), 0.30)));
    layout->addWidget(band, 0, 0, 1, int(headings.size()));
    const auto cell = [&](const QString &content, int row, int column, bool bold) {
        auto *label = new QLabel(content, grid);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s);
        AppTheme::setStyle(label,
                           bold ? u"font-weight: 700; color: @text; background: transparent;"_s
                                : u"color: @text; background: transparent;"_s);
        label->setProperty("row", row);
        layout->addWidget(label, row, column);
        return label;
    };
    for (int c = 0; c < headings.size(); ++c)
        cell(headings.at(c), 0, c, true)->setObjectName(u"WorkHoursTableHead"_s);
    for (int r = 0; r < rows.size(); ++r) {
        const work_hours::HoursRow &row = rows.at(r);
        QStringList values{row.date, row.in, row.out, row.hours};
        if (withStatus)
            values.append(row.status);
        for (int c = 0; c < values.size(); ++c)
            cell(values.at(c), r + 1, c, false)->setObjectName(u"WorkHoursTableCell"_s);
    }
    // An empty extra column, index 4 or, with status, 5, takes the spare width, so the real
    // columns stay as wide as their content and the band ends with them.
    layout->setColumnStretch(int(headings.size()), 1);
    layout->addItem(new QSpacerItem(0, 0), 0, int(headings.size()));
    scroll->setContent(grid);
    frame->layout()->addWidget(scroll);
    return frame;
}

QFrame *signaturesCard(const QList<work_hours::SignatureLine> &lines, QWidget *parent)
{
    QFrame *frame = card(u"WorkHoursSignatures"_s, parent);
    auto *column = static_cast<QVBoxLayout *>(frame->layout());
    column->addWidget(text(u"חתימות"_s, u"font-size: @fs(15); font-weight: 700; color: @text;"_s, frame));
    for (const work_hours::SignatureLine &line : lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(AppTheme::Space::s);
        // done() alone decides the icon, the colour and the text: a finished line shows a tick and
        // its time, an open one a clock and a fixed word.
        const QColor color = QColor::fromRgba(line.done() ? AppTheme::kStatusGreen : AppTheme::kSecondaryText);
        row->addWidget(iconLabel(line.done() ? u"tick_circle"_s : u"clock"_s, color, 18, frame));
        QLabel *label = text(line.label + u": "_s + (line.done() ? line.time : u"טרם"_s),
                             line.done() ? u"color: @text;"_s : u"color: @secondaryText;"_s, frame);
        label->setObjectName(u"WorkHoursSignatureLine"_s);
        row->addWidget(label, 1);
        if (!line.note.isEmpty()) {
            // The icon carries the note in its tooltip and, for screen readers, in its accessible
            // name, as the row itself does not show the text.
            QLabel *note = iconLabel(u"info_circle"_s, QColor::fromRgba(AppTheme::kSignatureNote), 18, frame);
            note->setObjectName(u"WorkHoursSignatureNote"_s);
            note->setToolTip(line.note);
            note->setAccessibleName(line.note);
            row->addWidget(note);
        }
        column->addLayout(row);
    }
    return frame;
}

QFrame *messageCard(const QString &content, const QString &objectName, QWidget *parent)
{
    QFrame *frame = card(objectName, parent);
    QLabel *label = text(content, u"color: @secondaryText; font-size: @fs(15);"_s, frame);
    // The label gets a name of its own, because the card's style would otherwise match it too and
    // draw a second border inside the first.
    label->setObjectName(objectName + u"Text"_s);
    label->setAlignment(Qt::AlignCenter);
    frame->layout()->addWidget(label);
    return frame;
}

} // namespace nuvela::work_hours_ui
