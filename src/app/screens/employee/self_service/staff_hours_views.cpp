/*
 * Builds the plain Qt widgets shared by the staff attendance sheets and keeps no state of its own.
 * Each function returns widgets already parented, or a layout inside them, for the caller to fill
 * or place. The month row reports clicks through the two callbacks and leaves its title empty, so
 * the caller sets the text whenever its month changes.
 */
#include "screens/employee/self_service/staff_hours_views.h"

#include "theme/theme.h"
#include "widgets/attendance/work_hours_record_blocks.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_hours_views {

// The sheet must already have its panel and content layout. The returned column belongs to the
// body widget, so callers can reach the parent for their rows through its parentWidget().
QVBoxLayout *addScrollBody(BottomSheet *sheet, const QString &scrollName, const QString &bodyName)
{
    auto *scroll = new QScrollArea(sheet->panel());
    scroll->setObjectName(scrollName);
    // Makes the body follow the viewport's width, which matters as the horizontal scroll bar is
    // off: content wider than the sheet could not be reached by a bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(bodyName);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    // The scroll area takes ownership of the parentless body here. The layout is set before this
    // call, as QScrollArea requires for the body to show.
    scroll->setWidget(body);
    sheet->content()->addWidget(scroll, 1);
    return column;
}

namespace {

// The button has no text, so the tip doubles as the name a screen reader speaks.
QToolButton *arrow(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kMain)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

MonthRow monthRow(QWidget *parent, std::function<void()> onPrevious, std::function<void()> onNext)
{
    MonthRow out;
    out.row = new QWidget(parent);
    out.row->setObjectName(u"StaffHoursMonthRow"_s);
    auto *row = new QHBoxLayout(out.row);
    row->setContentsMargins(0, 0, 0, 0);
    // Right to left: the previous month on the right, pointing right.
    out.previous = arrow(u"arrow_forward"_s, u"חודש קודם"_s, u"StaffHoursPrevMonth"_s, out.row);
    out.next = arrow(u"arrow_back"_s, u"חודש הבא"_s, u"StaffHoursNextMonth"_s, out.row);
    out.title = new QLabel(out.row);
    out.title->setObjectName(u"StaffHoursMonthTitle"_s);
    out.title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(out.title, u"color: @text; font-weight: 700; font-size: @fs(16);"_s);
    // QHBoxLayout mirrors under a right-to-left direction, so the first widget added lands on the
    // right. The title's stretch pushes the arrows to the edges.
    row->addWidget(out.previous);
    row->addWidget(out.title, 1);
    row->addWidget(out.next);
    // The row is the context object, so the callbacks are dropped with it. Whatever they capture
    // has to live as long as the row.
    QObject::connect(out.previous, &QToolButton::clicked, out.row, std::move(onPrevious));
    QObject::connect(out.next, &QToolButton::clicked, out.row, std::move(onNext));
    return out;
}

// An empty list gives an empty holder, not null, so the result can go straight into a layout.
QWidget *figureRow(const QList<staff_hours::Figure> &figures, bool tinted, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(u"StaffHoursFigures"_s);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::s);
    for (const staff_hours::Figure &figure : figures) {
        const QColor color = work_hours_ui::tokenColor(figure.color);
        auto *box = new QFrame(holder);
        box->setObjectName(u"StaffHoursFigure"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        const QString background = tinted ? work_hours_ui::withAlpha(color, 0.10) : u"@surface"_s;
        // Both placeholders are filled in one arg() call: tinted boxes get an empty %2, the others
        // a border to set them off, since they have no tint of their own.
        AppTheme::setStyle(box,
                           u"#StaffHoursFigure { background: %1; border-radius: 12px; %2 }"_s.arg(
                               background, tinted ? QString() : u"border: 1px solid @border;"_s));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
        column->setSpacing(2);
        auto *value = new QLabel(figure.value, box);
        value->setObjectName(u"StaffHoursFigureValue"_s);
        value->setAlignment(Qt::AlignCenter);
        const QColor valueColor = tinted ? color : QColor::fromRgba(AppTheme::kMain);
        // Only the number inside @fs() varies: tinted gives @fs(20), otherwise @fs(18).
        AppTheme::setStyle(value,
                           u"color: %1; font-weight: 700; font-size: @fs(%2); background: transparent;"_s.arg(
                               valueColor.name(), tinted ? u"20"_s : u"18"_s));
        auto *label = new QLabel(figure.label, box);
        label->setObjectName(u"StaffHoursFigureLabel"_s);
        label->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(label,
                           u"color: %1; font-size: @fs(12); background: transparent;"_s.arg(
                               tinted ? color.darker(140).name() : u"@secondaryText"_s));
        column->addWidget(value);
        column->addWidget(label);
        // The same stretch for every box shares the width evenly, whatever the length of the
        // values.
        row->addWidget(box, 1);
    }
    return holder;
}

// Centred both ways within the space it is given, so callers add it with a stretch to place it
// mid-body.
QLabel *emptyLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"StaffHoursEmpty"_s);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(14); padding: 24px;"_s);
    return label;
}

} // namespace nuvela::staff_hours_views
