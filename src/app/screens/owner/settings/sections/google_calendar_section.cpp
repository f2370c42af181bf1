// The body of the card "Google Calendar — סיכום": the daycare's calendar id
// as the site stored it, and the way to the site's settings, where the
// calendar is linked.

#include "screens/owner/settings/settings_controls.h"
#include "screens/owner/settings/settings_section_bodies.h"
#include "services/platform/url_launcher.h"
#include "services/shell/web_dashboard_link.h"
#include "theme/theme.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_section {

namespace {

// A bold label in a fixed column and its value.
QWidget *calendarInfoLine(const QString &label, const QString &value, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *name = new QLabel(label, line);
    name->setFixedWidth(140);
    AppTheme::setStyle(name, u"font-weight: bold; color: @text;"_s);
    row->addWidget(name, 0, Qt::AlignTop);
    auto *shown = new QLabel(value, line);
    shown->setObjectName(u"GoogleCalendarId"_s);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(shown, 1);
    return line;
}

// The calendar id of the raw settings: its text form, trimmed.
QString googleCalendarIdText(const std::optional<DaycareSettings> &record)
{
    if (!record)
        return {};
    const QJsonValue value = record->raw.value(u"google_calendar_id"_s);
    if (value.isString())
        return value.toString().trimmed();
    if (value.isNull() || value.isUndefined())
        return {};
    return safeString(value).value_or(QString()).trimmed();
}

} // namespace

QWidget *googleCalendar(SettingsSectionContext &context)
{
    auto *body = new QWidget;
    body->setObjectName(u"GoogleCalendarSection"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString id = googleCalendarIdText(context.record());
    column->addWidget(calendarInfoLine(u"מזהה יומן"_s, id.isEmpty() ? u"לא מוגדר"_s : id, body));
    column->addWidget(context.controls.helperText(u"חיבור OAuth והרשאות Google מתבצעים באתר בלבד (אבטחה). אחרי שינוי "
                                                  u"באתר — משוך מחדש את ההגדרות באפליקציה."_s));
    auto *open = new QPushButton(u"פתיחת הגדרות מעון באתר (יומן Google)"_s, body);
    open->setObjectName(u"GoogleCalendarOpenSite"_s);
    open->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgb(AppTheme::kMainDeep)));
    open->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(open,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 10px; padding: 8px 12px; font-weight: 600; }"_s);
    column->addWidget(open);
    QObject::connect(open, &QPushButton::clicked, body, [] {
        const QUrl url = webDaycareDashboardTab(u"settings"_s);
        UrlLauncher &launcher = UrlLauncher::instance();
        // Once more the platform's own way; a second failure says nothing.
        if (!launcher.open(url))
            launcher.open(url);
    });
    return body;
}

} // namespace nuvela::settings_section
