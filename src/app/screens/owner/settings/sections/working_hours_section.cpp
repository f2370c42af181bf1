// The body of the card "שעות פעילות": the opening and closing time of each
// day, Sunday to Saturday, with a closed box per day, and the copy of
// Sunday's hours to Monday … Thursday. A closed day keeps its times in the
// values (they come back when it opens again) but the document carries only
// its closed flag.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "services/settings/settings_hours.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// One day's row and what changes with its closed flag.
struct WorkingDayRow {
    // The callbacks keep copies of this struct, so the pointers are guarded: they become null once
    // the row's widgets are destroyed.
    QPointer<QLabel> name;
    QPointer<QWidget> times;
    QPointer<QWidget> gap;
};

// Exactly one of "times" and "gap" is visible. Both have stretch 1 in the row, so the empty gap
// takes over the room of the hidden time fields and the name and the closed box stay where they
// are.
void showWorkingDay(const WorkingDayRow &row, bool closed)
{
    // A callback can come after the body is destroyed; a row with any part missing is left alone.
    if (!row.name || !row.times || !row.gap)
        return;
    AppTheme::setStyle(row.name,
                       closed ? u"color: @secondaryText; font-size: @fs(14); font-weight: 600;"_s
                              : u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    row.times->setVisible(!closed);
    row.gap->setVisible(closed);
}

} // namespace

QWidget *workingHours(SettingsSectionContext &context)
{
    // The row and copy callbacks keep these plain pointers, so the values and the controls must
    // outlive the body.
    SettingsValues *values = &context.values;
    SettingsControls *controls = &context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"WorkingHoursSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(u"שעות פעילות (ימי חול)"_s, body);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    head->addWidget(title, 1);
    auto *copy = new QToolButton(body);
    copy->setObjectName(u"WorkingHoursCopySunday"_s);
    copy->setText(u"החל על כל ימי החול (א׳–ה׳)"_s);
    copy->setIcon(appIcon(u"copy"_s, QColor::fromRgb(AppTheme::kMain)));
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(copy, u"QToolButton { color: @main; font-size: @fs(12); padding: 2px 4px; }"_s);
    head->addWidget(copy, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // The refresh and copy callbacks hold copies of one lambda; the shared pointer gives them the
    // same list and keeps it alive after this function returns.
    auto rows = std::make_shared<QList<WorkingDayRow>>();
    const QStringList &names = settings_hours::dayNames();
    // The names, the weekday keys and the days of the values are matched by index alone, so the
    // three must have the same order, and the last two at least as many entries as the names.
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The fields and the closed box write through this address. The days must therefore be
        // changed in place: a container that moved its elements would leave the rows pointing at
        // old memory.
        SettingsDayHours *day = &values->days.at(size_t(i));
        auto *line = new QWidget(body);
        line->setObjectName(u"WorkingDay_"_s + DaycareSettings::weekdays().at(i));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *name = new QLabel(names.at(i), line);
        name->setObjectName(u"WorkingDayName"_s);
        name->setMinimumWidth(52);
        layout->addWidget(name);
        auto *times = new QWidget(line);
        times->setObjectName(u"WorkingDayTimes"_s);
        auto *pair = new QHBoxLayout(times);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(8);
        pair->addWidget(controls->timeField(u"פתיחה"_s, &day->open), 1);
        pair->addWidget(controls->timeField(u"סגירה"_s, &day->close), 1);
        auto *gap = new QWidget(line);
        // Made before the closed box because the box's callback takes a copy of it, which has to
        // carry all three widgets already.
        const WorkingDayRow row{name, times, gap};
        rows->append(row);
        // The callback reads the flag from the values, so the row follows the stored state. It
        // touches only visibility and colour; the times stay in the values.
        QCheckBox *closed =
            controls->checkRow(u"סגור"_s, &day->closed, [row, day] { showWorkingDay(row, day->closed); });
        closed->setObjectName(u"WorkingDayClosed"_s);
        closed->setParent(line);
        layout->addWidget(closed);
        layout->addWidget(times, 1);
        layout->addWidget(gap, 1);
        // Sets the first look from the loaded flag: a day that comes in closed starts with its
        // time fields hidden.
        showWorkingDay(row, day->closed);
        column->addWidget(line);
    }
    // Row i belongs to day i, as the rows were appended in the order of the days.
    const auto showAll = [rows, values] {
        for (qsizetype i = 0; i < rows->size(); ++i)
            showWorkingDay(rows->at(i), values->days.at(size_t(i)).closed);
    };
    // A refresh can bring other closed flags into the values, so each row's look is worked out
    // again from them.
    controls->onRefresh(showAll);

    QObject::connect(copy, &QToolButton::clicked, body, [values, controls, showAll] {
        // The copy changes the values only; the fields on screen still show the old hours until
        // the refresh below.
        const settings_hours::CopyResult result = settings_hours::applyWeekdayHoursFromSunday(values->days);
        // When nothing was applied there is nothing to redraw or save, and the owner just gets the
        // reason as an information message. After a copy the fields are redrawn first and then the
        // save is scheduled, since the change did not come from a field.
        if (result.applied) {
            controls->refreshAll();
            showAll();
            controls->scheduleAutoSave();
        }
        UiBridge::snack(result.message, result.applied ? SnackKind::success : SnackKind::info);
    });
    return body;
}

} // namespace nuvela::settings_section
