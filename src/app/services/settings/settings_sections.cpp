/*
 * Supplies the fixed tables of groups and cards and the lookups over them. A card belongs to a
 * group through its letter alone, and sectionsOf() filters by that letter while keeping table
 * order, so moving a row within its group changes the order callers get. The search works in two
 * steps: searchQuery() trims the typed text, and matchesSearch() then tests a title against the
 * result.
 */
#include "services/settings/settings_sections.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::settings_sections {

const QList<SettingsGroup> &groups()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The colours carry FF in the top byte, which is fully opaque in ARGB.
    static const QList<SettingsGroup> all{
        {u'A', u"זהות המעון"_s, u"home"_s, 0xFF5C6BC0},
        {u'B', u"שעות וחופשות"_s, u"clock"_s, 0xFF26A69A},
        {u'C', u"נוכחות וצוות"_s, u"people"_s, 0xFF7E57C2},
        {u'D', u"תקשורת"_s, u"message"_s, 0xFF42A5F5},
        {u'E', u"כספים"_s, u"money"_s, 0xFF66BB6A},
        {u'F', u"אנשי מקצוע"_s, u"briefcase"_s, 0xFFFFA726},
        {u'G', u"אינטגרציות והרשאות"_s, u"shield_tick"_s, 0xFF78909C},
    };
    return all;
}

const QList<SettingsSection> &sections()
{
    // Each row gives group, id, body, title and icon in that order; the last four are all strings,
    // so swapped values would still compile. The body has to differ from row to row because
    // sectionWithBody() stops at the first match.
    static const QList<SettingsSection> all{
        {u'A', u"store_linkage"_s, u"store_linkage"_s, u"שיוך מעון (WPSL)"_s, u"global"_s},
        {u'A', u"basic_info"_s, u"basic_info"_s, u"פרטי מעון"_s, u"info_circle"_s},
        {u'A', u"vacation_calendars"_s, u"vacation_calendars"_s, u"לוחות חופשות + סוג מעון"_s, u"calendar"_s},
        {u'A', u"employee_app_info"_s, u"employee_app_info"_s, u"מידע לעובדות (אפליקציה)"_s, u"document_text"_s},
        {u'B', u"working_hours"_s, u"working_hours"_s, u"שעות פעילות"_s, u"clock"_s},
        {u'B', u"friday_settings"_s, u"friday_settings"_s, u"הגדרות יום שישי"_s, u"calendar_1"_s},
        {u'B', u"leave_settings"_s, u"leave_settings"_s, u"הגדרות חופשות"_s, u"sun"_s},
        {u'B', u"holiday_pay"_s, u"holiday_pay"_s, u"שכר חגים (חוק שעות עבודה)"_s, u"money"_s},
        {u'C', u"break_policy"_s, u"break_policy"_s, u"מדיניות הפסקות"_s, u"coffee"_s},
        {u'C', u"staffing"_s, u"staffing"_s, u"תקינת כוח אדם"_s, u"people"_s},
        {u'C', u"gps"_s, u"attendance_model"_s, u"מודל דיווח נוכחות"_s, u"tick_circle"_s},
        {u'C', u"gps"_s, u"gps"_s, u"הגדרות מיקום (GPS)"_s, u"location"_s},
        {u'C', u"qr_codes"_s, u"qr_codes"_s, u"🔲 קודי QR לכניסה ויציאה"_s, u"qr_scan"_s},
        {u'C', u"bell_sound"_s, u"bell_sound"_s, u"🔔 צליל פעמון להגעת ילד"_s, u"notification"_s},
        {u'C', u"caregiver_daily_log"_s, u"caregiver_daily_log"_s, u"📝 לוג יומי למטפלת ושיקוף להורים"_s,
         u"clipboard_text"_s},
        {u'D', u"reminders_parents"_s, u"reminders_parents"_s, u"תזכורות אוטומטיות להורים"_s, u"notification"_s},
        {u'D', u"reminders_birthday"_s, u"reminders_birthday"_s, u"🎂 תזכורות יום הולדת"_s, u"cake"_s},
        {u'D', u"firebase"_s, u"firebase"_s, u"Firebase — התראות"_s, u"notification_important"_s},
        {u'E', u"payment_providers"_s, u"payment_providers"_s, u"💳 הגדרות סליקה וחשבוניות"_s, u"card"_s},
        {u'E', u"invoice_automation"_s, u"invoice_automation"_s, u"אוטומציית חשבוניות"_s, u"document"_s},
        {u'E', u"document_sync"_s, u"document_sync"_s, u"סנכרון מסמכים (Gmail)"_s, u"mail"_s},
        {u'F', u"accountant"_s, u"accountant"_s, u"פרטי רואה חשבון"_s, u"calculator"_s},
        {u'F', u"inspector"_s, u"inspector"_s, u"מפקחת ומדריכה חינוכית"_s, u"verified_user"_s},
        {u'F', u"insurance_agent"_s, u"insurance_agent"_s, u"🛡️ סוכן ביטוח"_s, u"shield_tick"_s},
        {u'G', u"google_calendar"_s, u"google_calendar"_s, u"Google Calendar — סיכום"_s, u"calendar_tick"_s},
        {u'G', u"permissions"_s, u"permissions"_s, u"🔐 ניהול הרשאות"_s, u"lock"_s},
    };
    return all;
}

QList<SettingsSection> sectionsOf(QChar group)
{
    QList<SettingsSection> out;
    // Copies the matches: 'C' gives seven cards, from break_policy to caregiver_daily_log, and a
    // letter without cards gives an empty list.
    for (const SettingsSection &section : sections())
        if (section.group == group)
            out.append(section);
    return out;
}

const SettingsSection *sectionWithBody(const QString &body)
{
    // Compares body, not id: "gps" finds the location card, although the attendance model card
    // before it has the same id. The pointer leads into the static table, so callers must not
    // delete it.
    for (const SettingsSection &section : sections())
        if (section.body == body)
            return &section;
    return nullptr;
}

QString searchQuery(const QString &typed)
{
    return typed.trimmed();
}

bool matchesSearch(const QString &title, const QString &query)
{
    // Both sides are lowered, so "gmail" finds the title with "(Gmail)". The query is matched as
    // one piece, inner spaces included.
    return query.isEmpty() || title.toLower().contains(query.toLower());
}

} // namespace nuvela::settings_sections
