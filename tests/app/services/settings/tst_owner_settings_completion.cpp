// How complete the settings are: each section's status from the record and
// the raw reply, the counts over the 22 rated sections, the searches for
// the next section, the meter's percentages, colours and texts, the
// dashboard card's rule and the rows of the missing-required sheet.

#include "services/settings/owner_settings_completion.h"

#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

using C = OwnerSettingsCompletion;
using nuvela::test::jsonObject;

// The seed's daycare 1 as the local backend serves it: the details, Sunday
// to Friday hours, a radius, no SMS sender.
QJsonObject seedReply()
{
    QJsonObject settings = jsonObject(R"({"daycare_name": "גן נובלה הדגמה", "daycare_address": "רחוב הדקל 12",
        "manager_name": "מיכל לוי", "gps_radius": 250, "birthday_reminder_enabled": 1, "mission": "מקום חם"})");
    // Saturday gets no times, yet the seed test counts the hours as filled, so six days are
    // enough.
    for (const char *day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday"}) {
        settings.insert(u"open_time_"_s + QString::fromLatin1(day), u"07:30"_s);
        settings.insert(u"close_time_"_s + QString::fromLatin1(day), u"16:30"_s);
    }
    // The values end up both at the top level and under settings. The copy is independent, so
    // inserting into reply does not put settings inside itself.
    QJsonObject reply = settings;
    reply.insert(u"settings"_s, settings);
    return reply;
}

// Builds the record and passes the raw reply from the same object, so both views agree. The lock
// is a separate argument because the app_lock status comes from it and not from the reply.
SectionStatus statusFor(const QString &id, const QJsonObject &reply, bool lock = false)
{
    return C::statusOf(id, DaycareSettings::fromJson(reply), reply, lock);
}

} // namespace

// The functions under test are static and take everything they need as arguments, so there is no
// fixture. The table checks one section at a time; the later slots check what compute() sums up
// from them and what the meter, the card and the sheet make of that sum.
class TstOwnerSettingsCompletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statuses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // The statuses go through the table as ints, and statuses() casts its result the same way
        // before comparing.
        const int filled = int(SectionStatus::filled), required = int(SectionStatus::required),
                  optional = int(SectionStatus::optional), readonly = int(SectionStatus::readonly);
        // A manager name of a single blank counts as missing, and one missing field is enough to
        // keep the section required although name and address are there.
        QTest::newRow("basic without a manager")
            << u"basic_info"_s << QByteArray(R"({"daycare_name":"א","daycare_address":"ב",
                                                                   "manager_name":" "})")
            << required;
        // Four days with both times are not enough, while the six of the seed are.
        QTest::newRow("hours Sunday to Wednesday")
            << u"working_hours"_s
            << QByteArray(R"({"open_time_sunday":"7","close_time_sunday":"8","open_time_monday":"7",
                              "close_time_monday":"8","open_time_tuesday":"7","close_time_tuesday":"8",
                              "open_time_wednesday":"7","close_time_wednesday":"8"})")
            << required;
        QTest::newRow("radius absent") << u"gps"_s << QByteArray("{}") << filled;
        // A stored 0 is not the same as no radius: the row above passes on an absent key, this one
        // does not.
        QTest::newRow("radius 0") << u"gps"_s << QByteArray(R"({"gps_radius":0})") << required;
        // The sender needs both name and phone; the seed test below fills the section by adding
        // the two together.
        QTest::newRow("sms without a phone") << u"sms"_s << QByteArray(R"({"sms_sender_name":"גן"})") << required;
        QTest::newRow("permissions {}") << u"permissions"_s << QByteArray(R"({"role_permissions":"{}"})") << optional;
        // The permissions count only as JSON text. The same content as an object stays optional,
        // while the next row, with it as text, is filled.
        QTest::newRow("permissions as an object")
            << u"permissions"_s << QByteArray(R"({"role_permissions":{"employee":{}}})") << optional;
        QTest::newRow("permissions set") << u"permissions"_s
                                         << QByteArray("{\"role_permissions\":\"{\\\"employee\\\":{}}\"}") << filled;
        // The active flag alone does not fill the section, even when it reads as true; it takes
        // the type and the audience as well, as in the next row.
        QTest::newRow("calendar flag as text true")
            << u"vacation_calendars"_s << QByteArray(R"({"has_active_vacation_calendar":"true"})") << optional;
        QTest::newRow("calendar type and audience")
            << u"vacation_calendars"_s
            << QByteArray(R"({"has_active_vacation_calendar":"true","vacation_calendar_sector":"other",
                              "vacation_calendar_audience":"mixed"})")
            << filled;
        // A calendar id is enough without flag, type or audience, and it may arrive as text.
        QTest::newRow("calendar id as text")
            << u"vacation_calendars"_s << QByteArray(R"({"active_calendar_id":"4"})") << filled;
        // Both day counts are needed, and each may be a number or a text; the row after this one
        // has only the first and stays optional.
        QTest::newRow("holiday pay as texts")
            << u"holiday_pay"_s << QByteArray(R"({"holiday_pay_lookback_days":"90","holiday_pay_min_tenure_days":30})")
            << filled;
        QTest::newRow("holiday pay half")
            << u"holiday_pay"_s << QByteArray(R"({"holiday_pay_lookback_days":90})") << optional;
        // With an empty reply this section and the leave settings are already filled: they ask for
        // no stored value.
        QTest::newRow("invoices absent") << u"invoice_automation"_s << QByteArray("{}") << filled;
        QTest::newRow("leave absent") << u"leave_settings"_s << QByteArray("{}") << filled;
        QTest::newRow("birthday as text")
            << u"reminders_birthday"_s << QByteArray(R"({"birthday_reminder_enabled":"true"})") << filled;
        // An empty agent object counts as no agent.
        QTest::newRow("empty insurance agent")
            << u"insurance_agent"_s << QByteArray(R"({"insurance_agent":{}})") << optional;
        QTest::newRow("linkage") << u"store_linkage"_s << QByteArray("{}") << readonly;
        QTest::newRow("daily log") << u"caregiver_daily_log"_s << QByteArray("{}") << optional;
        // A reply whose values sit only in `settings` is read there too.
        QTest::newRow("wrapped mission") << u"employee_app_info"_s
                                         << QByteArray(R"({"settings":{"mission":"מקום חם"}})") << filled;
    }
    void statuses()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QCOMPARE(int(statusFor(id, jsonObject(reply.constData()))), status);
    }

    void appLockAndNoRecord()
    {
        QCOMPARE(statusFor(u"app_lock"_s, {}, true), SectionStatus::filled);
        QCOMPARE(statusFor(u"app_lock"_s, {}, false), SectionStatus::optional);
        // Without a record even the read-only section turns required, whatever the lock says.
        QCOMPARE(C::statusOf(u"store_linkage"_s, std::nullopt, std::nullopt, true), SectionStatus::required);
        QCOMPARE(sectionStatusText(SectionStatus::readonly), u"SectionStatus.readonly"_s);
    }

    void seedDaycareMissesOnlyTheSmsSender()
    {
        const QJsonObject reply = seedReply();
        const auto record = std::optional<DaycareSettings>(DaycareSettings::fromJson(reply));
        const OwnerSettingsCompletionResult result = C::compute(record, reply, false);
        // The four required sections are basic info, hours, GPS and SMS; three are filled, so 3 /
        // 4 gives 75 %. With the 18 optional ones they make up the 22 rated sections.
        QCOMPARE(result.requiredFilled, 3);
        QCOMPARE(result.requiredTotal, 4);
        QCOMPARE(result.requiredMissing, 1);
        QCOMPARE(result.optionalTotal, 18);
        QCOMPARE(C::requiredPercent(result), 75);
        QCOMPARE(C::palette(result).dark, 0xFF1B5E20u);
        QCOMPARE(C::filledLine(result), u"3 מתוך 4 קטעים מולאו"_s);
        // One missing section has its own singular wording; the plural with a number starts at
        // two. The chip is an optional, empty when nothing is missing.
        QCOMPARE(*C::missingChip(result), u"חובה אחת חסרה"_s);
        QVERIFY(C::dashboardShowsCard(record, result));
        // The sheet does not list the SMS sender, so it thanks the owner.
        const QList<MissingRequiredRow> rows = C::missingRequiredRows(record, reply, false);
        // The rows are empty although requiredMissing is 1, so neither can stand in for the other.
        QVERIFY(rows.isEmpty());
        QCOMPARE(C::missingRequiredHint(rows), u"כל שדות החובה מולאו — תודה!"_s);
        QCOMPARE(C::firstIncompleteRequired(record, reply, false), std::optional<QString>(u"sms"_s));
        // This search also stops at optional sections: it passes the filled hours and GPS and
        // finds the calendars before it reaches the SMS sender.
        QCOMPARE(C::nextIncomplete(record, u"basic_info"_s, reply, false),
                 std::optional<QString>(u"vacation_calendars"_s));
        // The search does not wrap round: nothing incomplete follows store_linkage, and the
        // missing SMS sender earlier in the order is not found.
        QVERIFY(!C::nextIncomplete(record, u"store_linkage"_s, reply, false));

        // With the sender every required section is filled: 100 %, no chip, no dashboard card.
        QJsonObject complete = reply.value(u"settings"_s).toObject();
        complete.insert(u"sms_sender_name"_s, u"גן"_s);
        complete.insert(u"sms_sender_phone"_s, u"035551234"_s);
        // This reply is the flat settings object without a wrapper, so the record and the statuses
        // have to read that form too.
        const auto full = std::optional<DaycareSettings>(DaycareSettings::fromJson(complete));
        const OwnerSettingsCompletionResult done = C::compute(full, complete, false);
        QCOMPARE(C::requiredPercent(done), 100);
        QVERIFY(!C::missingChip(done));
        QVERIFY(!C::dashboardShowsCard(full, done));
    }

    void withoutARecordEverythingIsRequired()
    {
        // The lock is on here, yet app_lock still counts as missing: without a record no section
        // is rated by its own rule.
        const OwnerSettingsCompletionResult result = C::compute(std::nullopt, std::nullopt, true);
        QCOMPARE(result.requiredMissing, 22);
        QCOMPARE(result.requiredTotal, 22);
        QCOMPARE(result.optionalTotal, 0);
        QCOMPARE(C::requiredPercent(result), 0);
        QCOMPARE(*C::missingChip(result), u"22 חובה חסרים"_s);
        // No card is shown before a record exists, even with 22 sections missing.
        QVERIFY(!C::dashboardShowsCard(std::nullopt, result));
        const QList<MissingRequiredRow> rows = C::missingRequiredRows(std::nullopt, std::nullopt, false);
        // The sheet knows three rows, with GPS the last; the SMS sender has none even now.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(2).label, u"מיקום ו-GPS"_s);
        QCOMPARE(C::missingRequiredHint(rows), u"לחצו על שורה כדי לעבור אליה."_s);
    }

    void meterColoursAndRatios()
    {
        // The members are filled by position: required filled and total, optional filled and
        // total, then required missing. 2 / 4 is 50 %, which gets another palette than the 75 %
        // above and the 25 % below.
        OwnerSettingsCompletionResult half{2, 4, 0, 0, 2};
        QCOMPARE(C::palette(half).dark, 0xFFE65100u);
        QCOMPARE(*C::missingChip(half), u"2 חובה חסרים"_s);
        OwnerSettingsCompletionResult quarter{1, 4, 5, 18, 3};
        QCOMPARE(C::palette(quarter).light, 0xFFFFCDD2u);
        // 5 / 18 is 0.277..., shown as 28: the percentage is rounded, not cut.
        QCOMPARE(C::optionalLine(quarter), u"5 / 18 · 28%"_s);
        // Nothing required at all counts as complete; no optional sections as none done.
        const OwnerSettingsCompletionResult empty;
        // Both totals are 0 here, so the ratios must be decided before any division, and the two
        // go opposite ways.
        QCOMPARE(C::requiredRatio(empty), 1.0);
        QCOMPARE(C::optionalRatio(empty), 0.0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstOwnerSettingsCompletion)
#include "tst_owner_settings_completion.moc"
