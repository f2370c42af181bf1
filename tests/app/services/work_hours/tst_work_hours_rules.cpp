// The rules of a staff member's monthly hours: the period, the record's
// blocks (status, counters, extras, hours table, signatures), the actions
// and channels of the owner's side, and the timesheet's time rule and body
// row.

#include "services/work_hours/timesheet_rules.h"
#include "services/work_hours/work_hours_actions.h"
#include "services/work_hours/work_hours_record.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::work_hours;
using nuvela::test::jsonObject;

namespace {

// Flattens the chips to "label: count" texts, so one list comparison checks labels, counts, order
// and the number of chips together.
QStringList chipTexts(const QList<CounterChip> &chips)
{
    QStringList out;
    for (const CounterChip &chip : chips)
        out.append(chip.label + u": "_s + QString::number(chip.count));
    return out;
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data, and
// once if there is none. The slots share no state, so each can be changed alone.
class TstWorkHoursRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void period()
    {
        // With no period given, the month before the passed date is taken, so January 2026 steps
        // back over the year's end to December 2025.
        QCOMPARE(initialPeriod(std::nullopt, std::nullopt, QDate(2026, 1, 15)), (Period{2025, 12}));
        // Both or nothing: a year alone is ignored.
        QCOMPARE(initialPeriod(2024, std::nullopt, QDate(2026, 1, 15)), (Period{2025, 12}));
        // When both year and month are given they win, and the date plays no part.
        QCOMPARE(initialPeriod(2024, 7, QDate(2026, 1, 15)), (Period{2024, 7}));
        // February has no 31st, so the step back from 31 March must still land in February and not
        // spill over into March.
        QCOMPARE(previousMonth(QDate(2026, 3, 31)), (Period{2026, 2}));
        // The picker spans two years before the given year to three after it, both ends included.
        QCOMPARE(pickerYears(2026), (QList<int>{2024, 2025, 2026, 2027, 2028, 2029}));
        QCOMPARE(monthName(12), u"דצמבר"_s);
        // A month number outside the calendar gives empty text, not an error.
        QCOMPARE(monthName(13), QString());
    }

    void statusAndNumber()
    {
        // A null approval and an empty one both read as "none", so callers need no separate case
        // for a month without approval.
        QCOMPARE(approvalStatus(approvalOf(jsonObject(R"({"approval": null})"))), u"none"_s);
        QCOMPARE(approvalStatus(approvalOf(jsonObject(R"({"approval": {}})"))), u"none"_s);
        QCOMPARE(ownerStatusChip(u"employee_signed"_s).label, u"העובד חתם"_s);
        // An unknown status takes the "not sent" label; the raw word is not shown on the chip.
        QCOMPARE(ownerStatusChip(u"weird"_s).label, u"לא נשלח"_s);
        QCOMPARE(ownerStatusChip(u"disputed"_s).color, u"statusRed"_s);
        // A null external number lets the internal one through, which is trimmed: " 77 " gives
        // "77".
        QCOMPARE(employeeNumber(jsonObject(R"({"external_employee_number": null, "employee_number": " 77 "})")),
                 u"77"_s);
        // An external number that is present but empty still wins, so the internal "77" is not
        // used. Only null, as above, falls through.
        QCOMPARE(employeeNumber(jsonObject(R"({"external_employee_number": "", "employee_number": "77"})")), QString());
        QCOMPARE(employeeNumber(QJsonValue(u"text"_s)), QString());
    }

    void counters_data()
    {
        QTest::addColumn<QJsonObject>("aggregate");
        QTest::addColumn<QJsonValue>("summary");
        QTest::addColumn<QStringList>("chips");
        // A count may come as a number or as text. The text "0" is read as zero, and a zero count
        // gets no chip.
        QTest::newRow("number and text zero")
            << jsonObject(R"({"late_count": 2, "sick_count": "0"})") << QJsonValue() << QStringList{u"איחורים: 2"_s};
        // A fractional number is cut, 2.9 to 2, but a fractional text is no count at all: "3.5"
        // gives no vacation chip, while "3" does.
        QTest::newRow("fractions") << jsonObject(R"({"late_count": 2.9, "sick_count": "3", "vacation_count": "3.5"})")
                                   << QJsonValue() << QStringList{u"איחורים: 2"_s, u"מחלה: 3"_s};
        // The summary fills in key by key: vacation is null in the aggregate, so 3 comes from the
        // summary, while the aggregate's own 1 absence beats the summary's 9.
        QTest::newRow("from the timesheet summary")
            << jsonObject(R"({"vacation_count": null, "absent_count": 1})")
            << QJsonValue(jsonObject(R"({"vacation_count": 3, "absent_count": 9})"))
            << QStringList{u"חופש: 3"_s, u"חיסורים: 1"_s};
        QTest::newRow("all zero") << jsonObject(R"({"holiday_total_days": 0})") << QJsonValue() << QStringList();
    }
    void counters()
    {
        QFETCH(QJsonObject, aggregate);
        QFETCH(QJsonValue, summary);
        QFETCH(QStringList, chips);
        // A default QJsonValue is null, so rows that pass one run without a summary.
        const std::optional<QJsonObject> held =
            summary.isObject() ? std::optional<QJsonObject>(summary.toObject()) : std::nullopt;
        QCOMPARE(chipTexts(counterChips(aggregate, held)), chips);
    }

    void extras_data()
    {
        QTest::addColumn<QJsonObject>("employee");
        QTest::addColumn<QStringList>("lines");
        // The structured parts are joined as street and house number, then city, with the floor in
        // brackets. The floor may be a number.
        QTest::newRow("structured address")
            << jsonObject(R"({"address_street": "S", "address_house_number": "12", "address_floor": 3, "city": "C"})")
            << QStringList{u"כתובת מגורים|S 12, C (קומה 3)"_s};
        // A house number without a street does not start the structured form: the older address is
        // shown unchanged and the 9 is left out.
        QTest::newRow("older address only") << jsonObject(R"({"address": "רחוב ישן 4", "address_house_number": "9"})")
                                            << QStringList{u"כתובת מגורים|רחוב ישן 4"_s};
        // Money is written with two decimals, so 18 becomes 18.00.
        QTest::newRow("daily travel") << jsonObject(
            R"({"travel_calc_mode": "auto_daily", "travel_daily_round_trip_cost": 18})")
                                      << QStringList{u"נסיעות|חישוב יומי • ₪18.00 ליום"_s};
        // The distance is cut, not rounded: the text "2350.6" shows as 2350, where rounding would
        // give 2351.
        QTest::newRow("monthly pass") << jsonObject(
            R"({"travel_calc_mode": "monthly_pass", "travel_distance_meters": "2350.6", "travel_monthly_pass_cost": 225})")
                                      << QStringList{u"נסיעות|מנוי חודשי • 2350 מ׳ • מנוי ₪225.00"_s};
        // Mode "none" drops the travel line altogether. A bonus without a label of its own gets
        // the general one.
        QTest::newRow("no travel, net bonus") << jsonObject(
            R"({"travel_calc_mode": "none", "fixed_monthly_bonus_amount": "500", "fixed_monthly_bonus_type": "net"})")
                                              << QStringList{u"תוספת חודשית|₪500.00 (נטו)"_s};
        // The bonus's own label, trimmed, replaces the general one.
        QTest::newRow("named gross bonus") << jsonObject(
            R"({"fixed_monthly_bonus_amount": 120.5, "fixed_monthly_bonus_type": "gross", "fixed_monthly_bonus_label": " ותק "})")
                                           << QStringList{u"ותק|₪120.50 (ברוטו)"_s};
        // A distance without a calculation mode makes no travel line, and an amount that is not a
        // number makes no bonus line.
        QTest::newRow("nothing") << jsonObject(R"({"travel_distance_meters": 10, "fixed_monthly_bonus_amount": "x"})")
                                 << QStringList();
    }
    void extras()
    {
        QFETCH(QJsonObject, employee);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const ExtraLine &line : extraLines(employee))
            got.append(line.label + u'|' + line.value);
        QCOMPARE(got, lines);
    }

    void hoursTable()
    {
        const QJsonArray rows{
            jsonObject(
                R"({"date": "2026-01-04", "check_in_1": "08:00", "check_in_2": "13:30", "check_out_1": "12:00:00", "hours": 7.5, "status": "present"})"),
            jsonObject(R"({"date": "abc", "status": "custom"})"),
            QJsonValue(3),
        };
        // The bare 3 is not an object and is skipped, so three elements give two rows.
        const QList<HoursRow> table = hoursRows(rows);
        QCOMPARE(table.size(), 2);
        // Only the start is checked; what stands inside the bracket is left open here.
        QVERIFY(table.at(0).date.startsWith(u"04/01 ("_s));
        // The check-ins of one day are joined in a single cell, in the order of their numbers.
        QCOMPARE(table.at(0).in, u"08:00, 13:30"_s);
        // Seconds are dropped: 12:00:00 shows as 12:00.
        QCOMPARE(table.at(0).out, u"12:00"_s);
        QCOMPARE(table.at(0).hours, u"7.5"_s);
        QCOMPARE(table.at(0).status, u"נוכח"_s);
        // A date that cannot be read is shown as it came, and so is an unknown status. Missing
        // times become "-" and missing hours "0".
        QCOMPARE(table.at(1).date, u"abc"_s);
        QCOMPARE(table.at(1).in, u"-"_s);
        QCOMPARE(table.at(1).hours, u"0"_s);
        QCOMPARE(table.at(1).status, u"custom"_s);
        QCOMPARE(tableTime(u"08:30"_s), u"08:30"_s);
    }

    void signatures()
    {
        const QList<SignatureLine> lines = signatureLines(jsonObject(
            R"({"sent_to_employee_at": "2026-01-02 09:00", "employee_signed_at": "2026-01-03", "employee_signature_note": "ok", "manager_signed_at": ""})"));
        // Four lines come back whatever the record holds, so the accountant's line is there
        // although its key is absent.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).done() && lines.at(0).note.isEmpty());
        QVERIFY(lines.at(1).done());
        QCOMPARE(lines.at(1).note, u"ok"_s);
        // An empty time counts as not signed, the same as a missing one.
        QVERIFY(!lines.at(2).done());
        QCOMPARE(lines.at(3).label, u"נשלח לרו\"ח"_s);
    }

    void actionsByStatus()
    {
        QCOMPARE(actionAreaFor(u"none"_s), ActionArea::sendForSignature);
        QCOMPARE(actionAreaFor(u"disputed"_s), ActionArea::sendForSignature);
        QCOMPARE(actionAreaFor(u"employee_signed"_s), ActionArea::managerSignature);
        // An unknown status offers no action, although ownerStatusChip() labels such a status as
        // not sent.
        QCOMPARE(actionAreaFor(u"other"_s), ActionArea::nothing);
        // A draft is saved only for draft and disputed, and only with rows.
        QVERIFY(!canSaveDraft(jsonObject(R"({"hours_json": [{}]})")));
        QVERIFY(canSaveDraft(jsonObject(R"({"status": "draft", "hours_json": [{}]})")));
        QVERIFY(!canSaveDraft(jsonObject(R"({"status": "draft", "hours_json": []})")));
        QVERIFY(!canSaveDraft(std::nullopt));
    }

    void channelDefaultsFromPreferences()
    {
        // Push has no preference entry and stays on by its master switch alone. Sms has its master
        // on but is switched off by its own preference.
        const QHash<QString, bool> flags = channelDefaults(jsonObject(
            R"({"masters": {"push": true, "sms": true, "whatsapp": false, "email": 1},
                "prefs": {"sms": {"report_review_request": {"enabled": false}}}})"));
        // 1 is not exactly true.
        QCOMPARE(chosenChannels(flags), QStringList{u"push"_s});
        QCOMPARE(chosenChannels(channelDefaults(jsonObject(R"({"masters": "x"})"))), QStringList());
        // The preference switches a channel off only when it is exactly false; 0 is not, so email
        // stays on.
        QCOMPARE(
            chosenChannels(channelDefaults(jsonObject(
                R"({"masters": {"email": true}, "prefs": {"email": {"report_review_request": {"enabled": 0}}}})"))),
            QStringList{u"email"_s});
    }

    void sendOutcomes_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        // One failed channel is enough to make the outcome partial, even though another went
        // through.
        QTest::newRow("one failed") << jsonObject(R"({"notifications": {"push": true, "sms": false}})")
                                    << u"דוח שעות נשלח לעובד לחתימה • שודר: push • נכשל: sms"_s << true;
        // A channel counts as sent only when its value is exactly true, so email with 1 is listed
        // as failed. The override flag is not listed as a channel; it adds the note with the
        // address.
        QTest::newRow("with a mail copy")
            << jsonObject(R"({"notifications": {"email": 1, "push": true, "override_email_sent": true}})")
            << u"דוח שעות נשלח לעובד לחתימה • שודר: push • נכשל: email • עותק נשלח למייל: a@b.co"_s << true;
        QTest::newRow("no notifications")
            << jsonObject(R"({"success": true})") << u"דוח שעות נשלח לעובד לחתימה"_s << false;
        // The copy flag is also read from the top of the reply, outside the notifications.
        QTest::newRow("phone copy at the top")
            << jsonObject(R"({"notifications": {"sms": true}, "override_phone_sent": true})")
            << u"דוח שעות נשלח לעובד לחתימה • שודר: sms • עותק נשלח לטלפון: 0501112222"_s << false;
    }
    void sendOutcomes()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        // Both addresses are passed for every row, so a text without one shows that the reply's
        // flag decides, not the address.
        const SendOutcome outcome = sendOutcome(reply, u"a@b.co"_s, u"0501112222"_s);
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.partial, partial);
        QCOMPARE(accountantOutcome(jsonObject("{}")), u"נשלח לרואה חשבון ()"_s);
    }

    void timesheetBodyRow()
    {
        const QJsonObject row = jsonObject(R"({"date": "2026-01-05", "day_name": "שני", "is_weekend": false,
            "total_minutes": 480, "extra": 1, "check_in_1": "08:00:00", "check_out_1": " 07:30 ",
            "check_in_2": "0830", "check_out_2": "8:30", "check_in_3": null, "notes": "x"})");
        const QJsonObject body = timesheet::rowForApi(row);
        // QJsonObject returns its keys sorted, hence this order. The day name, weekend flag,
        // minutes and unknown key are left out, while check_out_3 and status are added although
        // the row lacks them.
        QCOMPARE(body.keys(),
                 (QStringList{u"check_in_1"_s, u"check_in_2"_s, u"check_in_3"_s, u"check_out_1"_s, u"check_out_2"_s,
                              u"check_out_3"_s, u"date"_s, u"notes"_s, u"status"_s}));
        QCOMPARE(body.value(u"status"_s).toString(), u"unmarked"_s);
        QCOMPARE(body.value(u"check_in_1"_s).toString(), u"08:00"_s);
        QCOMPARE(body.value(u"check_out_1"_s).toString(), u"07:30"_s);
        // Texts not in the HH:mm or HH:mm:ss form are passed on untouched: "0830" gets no colon
        // and "8:30" no leading zero.
        QCOMPARE(body.value(u"check_in_2"_s).toString(), u"0830"_s);
        QCOMPARE(body.value(u"check_out_2"_s).toString(), u"8:30"_s);
        // toString() gives empty text for null too, so this does not tell a null from an empty
        // string.
        QCOMPARE(body.value(u"check_in_3"_s).toString(), QString());
        // A status that is none of the six is sent as it is and starts the choice at "unmarked".
        QJsonObject odd = row;
        odd.insert(u"status"_s, u"remote"_s);
        QCOMPARE(timesheet::rowForApi(odd).value(u"status"_s).toString(), u"remote"_s);
        QCOMPARE(timesheet::choiceOf(odd), u"unmarked"_s);
        QCOMPARE(timesheet::daySubtitle(odd), u"סטטוס: remote · 480 דקות"_s);
        // Without a day name the separator stays at the end.
        QCOMPARE(timesheet::dayTitle(jsonObject(R"({"date": "2026-01-05"})")), u"2026-01-05 · "_s);
        QCOMPARE(timesheet::cardSubtitle(jsonObject(R"({"total_hours": 12.5})")),
                 u"סה\"כ שעות מהנוכחות: 12.5 (0 ימים עם שעות)"_s);
        // A null total is not shown as 0 hours; the card asks for the sheet to be loaded instead.
        QCOMPARE(timesheet::cardSubtitle(jsonObject(R"({"total_hours": null})")),
                 u"טעינת גיליון לפי העובד והחודש למעלה"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstWorkHoursRules)
#include "tst_work_hours_rules.moc"
