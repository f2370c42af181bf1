// The settings document the settings screen holds and sends: what a loaded
// record gives its values (the raw readers with their fallbacks and
// defaults) and the document built from them (its order, flags as 1 and 0,
// number fields only when they read, the clamped celebration days, the
// channel lists, Saturday and Friday).

#include "services/settings/settings_document.h"

#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::settings_document;
using nuvela::test::jsonObject;

namespace {

// Starts from fresh values, so what a test sees comes from the defaults and this one reply, never
// from an earlier load.
SettingsValues applied(const QJsonObject &reply)
{
    SettingsValues values;
    applyFromSettings(values, DaycareSettings::fromJson(reply));
    return values;
}

// The whole way from a reply to the document that would be sent, as if the screen were loaded and
// saved with no edit between.
OrderedJson documentOf(const QJsonObject &reply)
{
    return buildSettingsPayload(applied(reply));
}

// The record mixes forms on purpose: flags as 1, true, "1" and "true", numbers as texts and texts
// as numbers, blanks around texts, a date with a time, and 45 celebration days, which is over the
// limit. Most days and many fields are missing, so their defaults show up in the document.
const char *kStored = R"({
    "daycare_name": " גן הדקל ", "daycare_address": "רחוב הדקל 12", "daycare_phone": "035551234",
    "email": "gan@example.org", "manager_name": "מיכל לוי", "mission": "  כתוב כמו שהוא ",
    "public_info": "מידע", "policy_url": " https://example.org/p ",
    "open_time_sunday": "07:30", "close_time_sunday": "16:30", "closed_monday": "1",
    "friday_mode": "alternate", "friday_week_start": "2026-01-02T08:00:00",
    "break_policy": "manual", "break_deduct_minutes": 30, "break_after_hours": 6,
    "staff_for_opening": "2", "gps_radius": 250, "gps_center_lat": 32.08, "gps_center_lng": 34.78,
    "gps_clock_enabled": true, "allow_cross_class_coverage": "true", "document_sync_enabled": 1,
    "vacation_calendar_sector": "haredi", "vacation_calendar_audience": "druze",
    "insurance_agent": {"preset_dorvan": "true", "agent_name": " דורון ", "agency_phone": 35550000},
    "birthday_celebration_days_before": 45
})";

// The stored record, with its texts that hold JSON.
QJsonObject storedRecord()
{
    // The two values added below are JSON inside a text, which would need double escaping in the
    // literal above. Qt writes object keys sorted, so the permissions text starts with employee,
    // and a later check compares it exactly.
    QJsonObject record = QJsonDocument::fromJson(QByteArray(kStored)).object();
    record.insert(
        u"role_permissions"_s,
        QString::fromUtf8(QJsonDocument(QJsonObject{{u"employee"_s, QJsonObject()}, {u"parent"_s, QJsonObject()}})
                              .toJson(QJsonDocument::Compact)));
    record.insert(u"birthday_reminder_channels"_s, u"[\"email\"]"_s);
    return record;
}

} // namespace

// The tests work on three stages: the raw readers on single keys, applyFromSettings() from a
// record to the values, and buildSettingsPayload() from the values to the document. Some slots go
// through all of them with the stored record; others change the values by hand in between, as an
// edit on the screen would.
class TstSettingsDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rawReaders()
    {
        const QJsonObject raw =
            jsonObject(R"({"n": 30, "r": 6.5, "t": "כן", "z": null, "one": 1, "two": 2, "half": 1.5, "T": "TRUE",
                      "yes": "yes", "list": ["push"], "a": "7:5", "b": "18:30:00", "c": "815"})");
        // A whole number gives a text without a decimal point, while 6.5 keeps its fraction.
        QCOMPARE(textFromRaw(raw, u"n"_s), u"30"_s);
        QCOMPARE(textFromRaw(raw, u"r"_s), u"6.5"_s);
        // Null and a missing key read alike, as the empty text.
        QCOMPARE(textFromRaw(raw, u"z"_s), QString());
        QCOMPARE(textFromRaw(raw, u"missing"_s), QString());
        QCOMPARE(enumFromRaw(raw, u"missing"_s, u"normal"_s), u"normal"_s);
        // Flags: a whole number only when 1, a text only for "1" and "true", others keep the default.
        QCOMPARE(boolFromRaw(raw, u"one"_s, false), true);
        // The default is true here, so the result shows that 2 was read as off and not skipped.
        QCOMPARE(boolFromRaw(raw, u"two"_s, true), false);
        // 1.5 is no whole number, so it is not read at all and the default stays.
        QCOMPARE(boolFromRaw(raw, u"half"_s, true), true);
        QCOMPARE(boolFromRaw(raw, u"T"_s, false), true);
        // Any text is an answer: "yes" is off even against a default of true, unlike null or a
        // list, which leave the default alone.
        QCOMPARE(boolFromRaw(raw, u"yes"_s, true), false);
        QCOMPARE(boolFromRaw(raw, u"z"_s, true), true);
        QCOMPARE(boolFromRaw(raw, u"list"_s, true), true);
        // "7:5" is padded to two digits each. The third argument is the default and the fourth a
        // second key to try first, which the next check uses; it also drops the seconds of
        // 18:30:00.
        QCOMPARE(hhMmFromRaw(raw, u"a"_s, u"06:30"_s, u"b"_s), u"07:05"_s);
        QCOMPARE(hhMmFromRaw(raw, u"missing"_s, u"06:30"_s, u"b"_s), u"18:30"_s);
        QCOMPARE(hhMmFromRaw(raw, u"missing"_s, u"06:30"_s, u"also_missing"_s), u"06:30"_s);
        // "815" has no colon and cannot be read. As the key is present, the second key with its
        // good 18:30 is not tried and the default is returned.
        QCOMPARE(hhMmFromRaw(raw, u"c"_s, u"06:30"_s, u"b"_s), u"06:30"_s);
        QCOMPARE(parseDateOnly(u"2026-03-04"_s), std::optional<QDate>(QDate(2026, 3, 4)));
        // Only the date part counts, so 23:10 cannot push the day over to the next one.
        QCOMPARE(parseDateOnly(u"2026-03-04 23:10:00"_s), std::optional<QDate>(QDate(2026, 3, 4)));
        QVERIFY(!parseDateOnly(u"4.3.2026"_s));
        // A text that is no JSON is treated like a list without known channels: push alone.
        QCOMPARE(parseBirthdayChannels(QJsonValue(u"not json"_s)), QStringList{u"push"_s});
    }

    void wrappedAndFlatRepliesGiveOneDocument()
    {
        const QJsonObject flat = storedRecord();
        const QJsonObject wrapped{{u"success"_s, true}, {u"settings"_s, flat}};
        // Comparing bytes covers the order of the keys as well as the values, and shows that
        // success does not leak into the document.
        QCOMPARE(documentOf(wrapped).toBytes(), documentOf(flat).toBytes());
    }

    void theDocumentKeepsItsOrder()
    {
        const OrderedJson doc = documentOf(storedRecord());
        // These keys go out whether the record holds them or not; accountant and inspector fields,
        // for instance, are absent from it. A new field has to be added here at its exact place.
        QStringList expected{
            u"daycare_name"_s, u"daycare_address"_s, u"daycare_phone"_s, u"email"_s, u"manager_name"_s, u"mission"_s,
            u"public_info"_s, u"policy_url"_s, u"friday_mode"_s, u"break_policy"_s, u"staffing_standard"_s,
            u"allow_cross_class_coverage"_s, u"schedule_autofill_skip_yomtov"_s, u"vacation_calendar_sector"_s,
            u"vacation_calendar_audience"_s, u"require_vacation_approval"_s, u"break_policy_note"_s,
            u"gps_clock_enabled"_s, u"gps_required"_s, u"attendance_model"_s, u"block_sick_without_clearance"_s,
            u"enable_caregiver_daily_log"_s, u"mirror_meal_to_parents"_s, u"mirror_sleep_to_parents"_s,
            u"mirror_mood_to_parents"_s, u"mirror_diaper_to_parents"_s, u"mirror_drink_to_parents"_s,
            u"attendance_inline_autoupdate"_s, u"parent_attendance_notify"_s, u"accountant_office_name"_s,
            u"accountant_contact_name"_s, u"accountant_phone"_s, u"accountant_email"_s, u"accountant_software"_s,
            u"accountant_software_other"_s, u"inspector_name"_s, u"inspector_email"_s, u"inspector_phone"_s,
            u"educational_advisor_name"_s, u"educational_advisor_email"_s, u"educational_advisor_phone"_s,
            u"insurance_agent"_s, u"auto_reminder_enabled"_s, u"reminder_time"_s, u"reminder_channels"_s,
            u"role_permissions"_s, u"birthday_reminder_enabled"_s, u"birthday_reminder_send_time"_s,
            u"birthday_reminder_template"_s, u"birthday_reminder_channels"_s, u"birthday_channel_whatsapp"_s,
            u"birthday_celebration_enabled"_s, u"birthday_celebration_days_before"_s,
            u"birthday_celebration_send_time"_s, u"birthday_celebration_template"_s, u"birthday_celebration_channels"_s,
            u"default_payment_provider"_s, u"default_invoice_provider"_s, u"document_sync_enabled"_s,
            u"auto_invoice_enabled"_s, u"send_invoice_email"_s, u"send_invoice_whatsapp"_s, u"send_invoice_sms"_s,
            // Only the number fields that read.
            u"break_deduct_minutes"_s, u"break_after_hours"_s, u"staff_for_opening"_s, u"gps_radius"_s};
        // Each day's closed flag, and its times only while it is open (Monday is closed).
        for (const QString &day : DaycareSettings::weekdays()) {
            // The weekday list sets the order. Tuesday to Friday have no stored times but are
            // expected with them, as an open day falls back to default times.
            expected.append(u"closed_"_s + day);
            // Monday is closed by its stored "1", Saturday because the record has neither of its
            // flags.
            if (day != u"monday" && day != u"saturday")
                expected << u"open_time_"_s + day << u"close_time_"_s + day;
        }
        // The start date is there only because the Friday mode is alternate; for the same reason
        // no monthly week appears.
        expected << u"is_open_saturday"_s << u"friday_week_start"_s << u"gps_center_lat"_s << u"gps_center_lng"_s;
        // Equality of the whole list catches an extra key as well as a missing or moved one.
        QCOMPARE(doc.keys(), expected);
        QVERIFY(doc.toBytes().startsWith(R"({"daycare_name":"גן הדקל","daycare_address")"));
        // The agent's members in their own order, texts trimmed.
        QVERIFY(doc.toBytes().contains(
            R"("insurance_agent":{"preset_dorvan":1,"agent_name":"דורון","agency_address":"","agency_phone":"35550000",)"));
        // The mission is sent with its blanks, while the name above and the policy address below
        // are trimmed.
        QCOMPARE(doc.value(u"mission"_s).toString(), u"  כתוב כמו שהוא "_s);
        QCOMPARE(doc.value(u"policy_url"_s).toString(), u"https://example.org/p"_s);
        // The stored value carried a time, 08:00:00; only the date is sent back.
        QCOMPARE(doc.value(u"friday_week_start"_s).toString(), u"2026-01-02"_s);
        // The stored sector is not sent back as it was but replaced by the fallback, while the
        // audience beside it passes unchanged.
        QCOMPARE(doc.value(u"vacation_calendar_sector"_s).toString(), u"private_daycare_no_funding"_s);
        QCOMPARE(doc.value(u"vacation_calendar_audience"_s).toString(), u"druze"_s);
        QCOMPARE(doc.value(u"role_permissions"_s).toString(), u"{\"employee\":{},\"parent\":{}}"_s);
    }

    void everyFlagIsOneOrZero()
    {
        const OrderedJson doc = documentOf(storedRecord());
        QStringList flags{u"allow_cross_class_coverage"_s,  u"gps_clock_enabled"_s,
                          u"document_sync_enabled"_s,       u"is_open_saturday"_s,
                          u"send_invoice_email"_s,          u"birthday_channel_whatsapp"_s,
                          u"attendance_inline_autoupdate"_s};
        for (const QString &day : DaycareSettings::weekdays())
            flags.append(u"closed_"_s + day);
        for (const QString &key : flags) {
            const QJsonValue value = doc.value(key);
            // The type has to be checked first: toInteger() gives 0 for a JSON true or a missing
            // key, which would pass the range check. The message names the failing key, since the
            // loop hides it.
            QVERIFY2(value.isDouble() && (value.toInteger() == 0 || value.toInteger() == 1), qPrintable(key));
        }
        // This flag was stored as true, the next as "true" and Monday's as "1"; all three leave as
        // the number 1.
        QCOMPARE(doc.value(u"gps_clock_enabled"_s).toInteger(), 1);
        QCOMPARE(doc.value(u"allow_cross_class_coverage"_s).toInteger(), 1);
        QCOMPARE(doc.value(u"closed_monday"_s).toInteger(), 1);
        // The two Saturday flags are opposites of one state and must not disagree.
        QCOMPARE(doc.value(u"closed_saturday"_s).toInteger(), 1);
        QCOMPARE(doc.value(u"is_open_saturday"_s).toInteger(), 0);
        QCOMPARE(doc.value(u"insurance_agent"_s).toObject().value(u"preset_dorvan"_s).toInteger(), 1);
    }

    void celebrationDaysAreHeldInRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent");
        // A number outside 1 to 30 moves to the nearer end: 0 becomes 1, and 45 becomes 30.
        QTest::newRow("0") << u"0"_s << qint64(1);
        QTest::newRow("45") << u"45"_s << qint64(30);
        QTest::newRow("12") << u" 12 "_s << qint64(12);
        // A text that is no number is not clamped but replaced by the default 3, as is a blank
        // field.
        QTest::newRow("letters") << u"שלושה"_s << qint64(3);
        QTest::newRow("blank") << u""_s << qint64(3);
    }
    void celebrationDaysAreHeldInRange()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        SettingsValues values;
        // The text is set directly, as typed, so only the building step is tested and not the
        // loading.
        values.celebrationDaysBefore = typed;
        QCOMPARE(buildSettingsPayload(values).value(u"birthday_celebration_days_before"_s).toInteger(), sent);
    }

    void numberFieldsGoOnlyWhenTheyRead()
    {
        SettingsValues values = applied(storedRecord());
        // Stored numbers become texts in the values, since the screen edits them as such.
        QCOMPARE(values.breakAfterHours, u"6"_s);
        QCOMPARE(values.gpsRadius, u"250"_s);
        // Hours may have a fraction, so 6.5 is sent. The staff count below is a whole number, so
        // 2.5 does not read and its key is left out.
        values.breakAfterHours = u"6.5"_s;
        // An emptied field is left out and not sent as 0 or as an empty text.
        values.gpsRadius = u""_s;
        values.vacationDaysPerYear = u"six"_s;
        values.staffForOpening = u"2.5"_s;
        const OrderedJson doc = buildSettingsPayload(values);
        QCOMPARE(doc.value(u"break_after_hours"_s).toDouble(), 6.5);
        QVERIFY(!doc.contains(u"gps_radius"_s));
        QVERIFY(!doc.contains(u"vacation_days_per_year"_s));
        QVERIFY(!doc.contains(u"staff_for_opening"_s));
        values.breakAfterHours = u"six"_s;
        QVERIFY(!buildSettingsPayload(values).contains(u"break_after_hours"_s));
    }

    void birthdayChannels()
    {
        // Neither channel on: push alone.
        SettingsValues values;
        // With both channels off the list would be empty; push is put in, so the document carries
        // at least one channel.
        values.birthdayChannelPush = false;
        values.birthdayChannelEmail = false;
        QCOMPARE(buildSettingsPayload(values).value(u"birthday_reminder_channels"_s).toArray(), QJsonArray{u"push"_s});
        // A stored list (or its JSON text) without push or e-mail reads as push.
        QVERIFY(applied(jsonObject(R"({"birthday_reminder_channels": ["sms"]})")).birthdayChannelPush);
        // The stored record holds the list as the text ["email"]. It is parsed, so push goes off
        // and the fallback is not used.
        const SettingsValues text = applied(storedRecord());
        QVERIFY(!text.birthdayChannelPush);
        QVERIFY(text.birthdayChannelEmail);
        // Without a list, the older flags.
        const SettingsValues older =
            applied(jsonObject(R"({"pre_celebration_channel_push": 0, "pre_celebration_channel_email": "1",
                              "pre_celebration_days": "5", "pre_celebration_enabled": 1})"));
        // The older flags are read by the same loose rules: 0 is off and the text "1" is on. The
        // older day count is taken over too.
        QVERIFY(!older.celebrationChannelPush);
        QVERIFY(older.celebrationChannelEmail);
        QCOMPARE(older.celebrationDaysBefore, u"5"_s);
        QVERIFY(older.celebrationEnabled);
        // The current key wins over the older one.
        QVERIFY(!applied(jsonObject(R"({"birthday_celebration_enabled": 0, "pre_celebration_enabled": 1})"))
                     .celebrationEnabled);
    }

    void saturday()
    {
        // No closed flag of its own: the open flag decides.
        SettingsValues open = applied(jsonObject(R"({"is_open_saturday": true, "open_time_saturday": "08:00"})"));
        // Saturday is the last entry of days, which these checks rely on.
        QVERIFY(!open.days.back().closed);
        const OrderedJson doc = buildSettingsPayload(open);
        QCOMPARE(doc.value(u"is_open_saturday"_s).toInteger(), 1);
        // Times are sent only for an open day, so this also shows that the open state reached the
        // document.
        QCOMPARE(doc.value(u"open_time_saturday"_s).toString(), u"08:00"_s);
        // Its own flag wins.
        QVERIFY(!applied(jsonObject(R"({"closed_saturday": 0, "is_open_saturday": false})")).days.back().closed);
        // With neither flag Saturday is closed, while the other days start open.
        QVERIFY(applied(jsonObject(R"({})")).days.back().closed);
    }

    void enumerationsFallBack()
    {
        const SettingsValues values = applied(jsonObject(
            R"({"reminder_channels": "sms_only", "attendance_model": "gate", "friday_mode": "monthly",
                "friday_monthly_week": "LAST"})"));
        // An unknown word is replaced while loading, so the values never hold it and the document
        // sends the fallback as well.
        QCOMPARE(values.reminderChannels, u"push_email"_s);
        QCOMPARE(values.attendanceModel, u"combined"_s);
        // LAST is not accepted as written and falls back to first, although the mode monthly
        // itself is kept.
        QCOMPARE(values.fridayMonthlyWeek, u"first"_s);
        const OrderedJson doc = buildSettingsPayload(values);
        QCOMPARE(doc.value(u"reminder_channels"_s).toString(), u"push_email"_s);
        // The monthly mode sends its week and leaves out the start date, which belongs to the
        // alternate mode.
        QCOMPARE(doc.value(u"friday_monthly_week"_s).toString(), u"first"_s);
        QVERIFY(!doc.contains(u"friday_week_start"_s));
        // These two values are replaced by push_email as well, while plain push below is kept.
        for (const char *kept : {"sms_ivr", "whatsapp"})
            QCOMPARE(applied({{u"reminder_channels"_s, QString::fromLatin1(kept)}}).reminderChannels, u"push_email"_s);
        QCOMPARE(applied({{u"reminder_channels"_s, u"push"_s}}).reminderChannels, u"push"_s);
        // Alternate Fridays without a start date send none.
        SettingsValues alternate;
        // The mode is set without a date; the key is then left out instead of going as an empty
        // text.
        alternate.fridayMode = u"alternate"_s;
        QVERIFY(!buildSettingsPayload(alternate).contains(u"friday_week_start"_s));
        // Defaults of a record without any of these keys.
        const SettingsValues empty = applied({});
        QCOMPARE(empty.fridayMode, u"normal"_s);
        QCOMPARE(empty.breakPolicy, u"auto_deduct"_s);
        QCOMPARE(empty.accountantSoftware, u"hashavshevet"_s);
        QCOMPARE(empty.birthdayTime, u"06:30"_s);
        QCOMPARE(empty.celebrationTime, u"08:00"_s);
        QCOMPARE(empty.celebrationDaysBefore, u"3"_s);
        QVERIFY(empty.requireVacationApproval);
        QVERIFY(empty.parentAttendanceNotify);
    }

    void permissionsReadFromTheStoredText()
    {
        const SettingsValues values = applied(storedRecord());
        // The stored employee object is empty, which takes attendance away from staff; an equally
        // empty parent object still shows the gallery, so the two roles treat a missing entry
        // differently.
        QVERIFY(!values.permissions.staffMay(u"attendance"_s));
        QVERIFY(values.permissions.parentSees(u"gallery"_s));
        // No stored text: the switches keep their values and the empty text goes back.
        const SettingsValues none = applied({});
        // Without any stored text staff may use attendance: nothing stored is not the same as a
        // stored empty object.
        QVERIFY(none.permissions.staffMay(u"attendance"_s));
        // Sending the switches' defaults here would turn an unset permission record into a set one
        // on the first save.
        QCOMPARE(buildSettingsPayload(none).value(u"role_permissions"_s).toString(), QString());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSettingsDocument)
#include "tst_settings_document.moc"
