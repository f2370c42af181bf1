/*
 * Builds the list of notification switches for a role and reads their stored values.
 * sectionsForRole() fixes the order in which sections and items appear. Its item keys are bare,
 * while the map from prefsFromReply() uses the keys as stored, so looking an item up with isOn()
 * takes the "push_" prefix. A missing key counts as on, which is why prefsFromReply() can simply
 * drop values that are not booleans.
 */
#include "services/push/push_settings_catalog.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::push_settings {

namespace {
// This is display text only. An item's own `mandatory` flag marks it as fixed, so items using this
// text set both.
const QString kSafety = u"בטיחות — לא ניתן לכיבוי"_s;
}

// A manager-like role gets seven sections and others get six, as the finance section is left out
// whole. The daily section has nine items against eight.
QList<Section> sectionsForRole(bool managerLike)
{
    QList<Section> out;
    Section daily{u"נוכחות ושגרה יומית"_s, u"calendar"_s, {}};
    if (managerLike)
        daily.items.append({u"employee_clock"_s, u"כניסה ויציאה של עובד"_s, u"מי הגיע / יצא, מתי. מנהל בלבד."_s});
    // Appended after the optional clock entry, so that entry stays first. Three of these items are
    // mandatory with an empty description, so the flag cannot be inferred from the text.
    daily.items += QList<Item>{
        {u"arrival"_s, u"הגעת ילד למעון"_s, {}},
        {u"departure"_s, u"איסוף ילד מהמעון"_s, {}},
        {u"absence"_s, u"דיווח היעדרות יומי"_s, {}},
        {u"health"_s, u"הצהרת בריאות יומית"_s, {}},
        {u"child_waiting_at_gate"_s, u"ילד מחכה בשער"_s, kSafety, true},
        {u"staff_on_the_way"_s, u"מטפל/ת בדרך לקבל ילד"_s, {}, true},
        {u"child_received"_s, u"ילד התקבל בשער"_s, {}, true},
        {u"child_bell_stop"_s, u"הצליל הופסק (ילד שבער)"_s, {}, true},
    };
    out.append(daily);
    out.append({u"הודעות ותקשורת"_s,
                u"sms"_s,
                {{u"chat_message"_s, u"הודעת צ'אט חדשה"_s, {}},
                 {u"internal_message"_s, u"הודעה פנימית"_s, {}},
                 {u"manager_message"_s, u"הודעה ממנהל/ת המעון"_s, {}},
                 {u"parent_message"_s, u"הודעה מהורה"_s, {}},
                 {u"message_broadcast"_s, u"הודעה לכל ההורים / כיתה"_s, {}},
                 {u"org_broadcast"_s, u"הודעה מהQuorvel"_s, {}}}});
    out.append({u"בריאות, רפואי, בטיחות"_s,
                u"health"_s,
                {{u"medical_clearance_required"_s, u"אישור רפואי נדרש"_s, {}},
                 {u"medical_clearance_uploaded"_s, u"הורה העלה אישור רפואי"_s, {}},
                 {u"medical_clearance_decision"_s, u"החלטת מנהל/ת על אישור רפואי"_s, {}},
                 {u"emergency"_s, u"דיווח אירוע חירום"_s, kSafety, true},
                 {u"emergency_worklog"_s, u"יומן עבודה — אירוע חירום"_s, {}},
                 {u"understaffed_leave"_s, u"בקשת עזיבה ללא תקן צוות"_s, u"תקנות פיקוח"_s, true}}});
    out.append({u"שעות, חופשות ודוחות"_s,
                u"clock"_s,
                {{u"leave_request"_s, u"בקשת חופשה התקבלה"_s, {}},
                 {u"leave_response"_s, u"תשובה על בקשת חופשה"_s, {}},
                 {u"work_hours_approval"_s, u"דוח שעות לאישור"_s, {}},
                 {u"report_approved"_s, u"דוח שעות אושר"_s, {}},
                 {u"report_disputed"_s, u"דוח שעות במחלוקת"_s, {}},
                 {u"vacation_calendar"_s, u"עדכון לוח חופשות"_s, {}},
                 {u"holiday"_s, u"תזכורת חג"_s, {}}}});
    out.append({u"אירועים וחיי המעון"_s,
                u"event"_s,
                {{u"birthday"_s, u"תזכורת יום הולדת"_s, {}},
                 {u"event"_s, u"תזכורת אירוע מעון"_s, {}},
                 {u"parent_event_request"_s, u"אישור הורה לאירוע"_s, {}},
                 {u"shabbat_parent"_s, u"אבא/אמא של שבת"_s, {}}}});
    if (managerLike)
        out.append({u"כספים וגבייה"_s,
                    u"wallet"_s,
                    {{u"income"_s, u"הכנסה התקבלה"_s, {}},
                     {u"expense"_s, u"הוצאה חדשה / OCR"_s, {}},
                     {u"invoicing"_s, u"אוטומציית חשבוניות"_s, {}},
                     {u"clearing"_s, u"סליקה (אישור / כשל)"_s, {}}}});
    out.append(
        {u"אבטחה והתחברות"_s, u"lock"_s, {{u"otp_code"_s, u"קוד התחברות (OTP)"_s, u"אבטחה — לא ניתן לכיבוי"_s, true}}});
    return out;
}

QMap<QString, bool> prefsFromReply(const QJsonObject &reply)
{
    QMap<QString, bool> out;
    // A missing or non-object `preferences` gives an empty object, and then just the two top-level
    // switches are read.
    const QJsonObject stored = reply.value(u"preferences"_s).toObject();
    // For {"push_arrival": false, "push_holiday": 0} only push_arrival is stored, as false; the 0
    // is skipped and push_holiday reads as on.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (it.value().isBool())
            out.insert(it.key(), it.value().toBool());
    // Runs second, so a top-level "push_enabled" replaces one of the same name inside
    // `preferences`.
    for (const QString &key : {u"push_enabled"_s, u"sms_enabled"_s})
        if (reply.value(key).isBool())
            out.insert(key, reply.value(key).toBool());
    return out;
}

bool isOn(const QMap<QString, bool> &prefs, const QString &key)
{
    return prefs.value(key, true);
}

} // namespace nuvela::push_settings
