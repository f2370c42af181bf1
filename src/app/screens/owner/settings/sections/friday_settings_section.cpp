// The body of the card "הגדרות יום שישי": the Friday rule (every Friday,
// every other Friday from a chosen date, one Friday a month, never) with
// the line that explains it. The start date and the week of the month stay
// held while another mode is chosen; the document carries them only for
// their own mode.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/settings/settings_document.h"
#include "services/settings/settings_hours.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// Stands on the button in place of a date as long as no start date is held.
const QString kNoFridayStart = u"לא נבחר — לבחור שישי פתוח ראשון"_s;

QString fridayStartText(const std::optional<QDate> &day)
{
    return day ? day->toString(u"yyyy-MM-dd"_s) : kNoFridayStart;
}

// The picker can stay open longer than the card lives, so the card comes as a QPointer, and values
// and controls, which are only borrowed, are touched after the wait only once that pointer has
// been checked. The parameters are taken by value because they must last in the coroutine across
// the wait.
QCoro::Task<> pickFridayStart(QPointer<QWidget> context, SettingsValues *values, SettingsControls *controls,
                              std::function<void()> show)
{
    // The picker opens on the held date, or on today's date by the app's Clock when none is held.
    const QDate start = values->fridayWeekStart.value_or(Clock::instance().now().date());
    const std::optional<QDate> picked =
        co_await pickDate(context, start, settings_hours::fridayStartFirst(), settings_hours::fridayStartLast());
    // A cancelled picker and a card that is gone end alike: the held date stays and no save is
    // scheduled.
    if (!picked || !context)
        co_return;
    values->fridayWeekStart = QDate(picked->year(), picked->month(), picked->day());
    // The date is stored before this call, since show() takes the button's text from values.
    show();
    controls->scheduleAutoSave();
}

} // namespace

QWidget *fridaySettings(SettingsSectionContext &context)
{
    SettingsValues *values = &context.values;
    SettingsControls *controls = &context.controls;
    auto *body = new QWidget;
    body->setObjectName(u"FridaySettingsSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *subtitle = new QLabel(body);
    subtitle->setObjectName(u"FridayModeSubtitle"_s);
    subtitle->setWordWrap(true);
    AppTheme::setStyle(subtitle, u"color: #616161; font-size: @fs(12);"_s);

    // The start date of the every-other-week rule.
    auto *alternate = new QWidget(body);
    alternate->setObjectName(u"FridayAlternate"_s);
    auto *alternateColumn = new QVBoxLayout(alternate);
    alternateColumn->setContentsMargins(0, 6, 0, 0);
    alternateColumn->setSpacing(4);
    auto *start = new QPushButton(alternate);
    start->setObjectName(u"FridayWeekStart"_s);
    start->setIcon(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)));
    start->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(start,
                       u"QPushButton { text-align: @leading; border: 1px solid @border; border-radius: 12px;"
                       u" padding: 10px 12px; background: @surface; color: @text; font-size: @fs(14); }"_s);
    alternateColumn->addWidget(start);
    alternateColumn->addWidget(
        controls->helperText(u"בחר תאריך של שישי פתוח. המערכת תחשב אוטומטית שבוע כן שבוע לא מתאריך זה."_s));

    QWidget *monthly =
        controls->dropdown(u"איזה שישי בחודש?"_s, &values->fridayMonthlyWeek, settings_hours::fridayMonthlyWeeks());
    monthly->setObjectName(u"FridayMonthly"_s);

    const QPointer<QPushButton> startShown(start);
    // Brings the whole card in line with values and changes nothing there. With the mode
    // "alternate" the date block is visible and the monthly list hidden, with "monthly" the
    // reverse, and any other mode hides both.
    const auto show = [values, subtitle, alternate, monthly, startShown] {
        subtitle->setText(settings_hours::fridayModeSubtitle(values->fridayMode));
        alternate->setVisible(values->fridayMode == u"alternate");
        monthly->setVisible(values->fridayMode == u"monthly");
        if (startShown)
            startShown->setText(u"שישי פתוח מתחיל בתאריך\n"_s + fridayStartText(values->fridayWeekStart));
    };
    // The callback ignores its argument and show() reads values->fridayMode, so this relies on the
    // dropdown writing the bound field before it calls back.
    column->addWidget(controls->dropdown(u"מצב שישי"_s, &values->fridayMode, settings_hours::fridayModes(),
                                         [show](const QString &) { show(); }));
    column->addWidget(subtitle);
    column->addWidget(alternate);
    column->addWidget(monthly);
    // Runs only after the parts are in the column: setVisible(true) on a widget without a parent
    // would open it as a window of its own.
    show();
    controls->onRefresh(show);

    // The task is not awaited; the click handler returns at the first wait and the picker's answer
    // is handled later.
    QObject::connect(start, &QPushButton::clicked, body,
                     [body, values, controls, show] { pickFridayStart(body, values, controls, show); });
    return body;
}

} // namespace nuvela::settings_section
