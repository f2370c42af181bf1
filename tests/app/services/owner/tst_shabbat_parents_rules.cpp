// The weekend-parent rota's rules without a screen: the settings record read
// and written, the ceremony time's label and picker start, the typed weeks,
// the status looks and the actions and names of a ceremony card.

#include "services/owner/shabbat_parents_rules.h"
#include "utils/errors.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace sr = nuvela::shabbat_rules;

class TstShabbatParentsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsReadAndWritten()
    {
        const ShabbatParentsSettings none = ShabbatParentsSettings::fromJson({});
        QCOMPARE(none.enabled, false);
        QCOMPARE(none.day, 6);
        QCOMPARE(none.time, u"10:00:00"_s);
        QCOMPARE(none.channels, QStringList{u"push"_s});
        QVERIFY(!none.certificateEnabled && !none.photoReminder && !none.birthdayPriority);
        QVERIFY(ShabbatParentsSettings().certificateEnabled); // on before the first load
        // A list that is no list reads as its default; a member that is no text fails the load.
        const ShabbatParentsSettings odd = ShabbatParentsSettings::fromJson(
            {{u"shabbat_parents_skip_dates"_s, u"2026-12-25"_s}, {u"shabbat_parents_channels"_s, 3}});
        QVERIFY(odd.skipDates.isEmpty());
        QCOMPARE(odd.channels, QStringList{u"push"_s});
        QVERIFY_THROWS_EXCEPTION(
            ReplyShapeError,
            ShabbatParentsSettings::fromJson({{u"shabbat_parents_skip_dates"_s, QJsonArray{u"2026-12-25"_s, 7}}}));
        // Day and templates go back as loaded, with all twelve keys.
        const QJsonObject loaded{{u"shabbat_parents_day"_s, 5},
                                 {u"shabbat_parents_template"_s, u"שלום {parent}"_s},
                                 {u"shabbat_parents_staff_template"_s, u"תזכורת"_s},
                                 {u"shabbat_parents_channels"_s, QJsonArray{}}};
        const QJsonObject back = ShabbatParentsSettings::fromJson(loaded).toJson();
        QCOMPARE(back.size(), 12);
        for (const QString &key : loaded.keys())
            QCOMPARE(back.value(key), loaded.value(key));
    }

    void timesAndWeeks()
    {
        QCOMPARE(sr::timeLabel(u"9:05"_s), u"9:05"_s);
        QCOMPARE(sr::timeLabel(u"09:05:00"_s), u"09:05"_s);
        QCOMPARE(sr::storedTime(7, 5), u"07:05:00"_s);
        QCOMPARE(sr::pickerStart(u"noon"_s), (std::pair<int, int>{10, 0}));
        QCOMPARE(sr::pickerStart(u"08:45:00"_s), (std::pair<int, int>{8, 45}));
        QCOMPARE(sr::weeksTyped(QString()), std::nullopt);
        QCOMPARE(sr::weeksTyped(u"abc"_s), std::optional<int>(12));
        QCOMPARE(sr::weeksTyped(u"0"_s), std::optional<int>(0));
        QCOMPARE(sr::weeksTyped(u"-3"_s), std::optional<int>(-3));
    }

    void cardLooks()
    {
        ShabbatSchedule turn;
        turn.boyStatus = u"completed"_s;
        QVERIFY(sr::cardActions(turn).complete && sr::cardActions(turn).certificate);
        turn.girlStatus = u"absent_swapped"_s;
        QVERIFY(!sr::cardActions(turn).complete);
        turn.boyStatus = u"skipped"_s;
        QVERIFY(!sr::cardActions(turn).complete && !sr::cardActions(turn).certificate);
        QCOMPARE(sr::statusLook(u"absent_swapped"_s).text, u"הוחלף"_s);
        QCOMPARE(sr::statusLook(u"absent_swapped"_s).color, 0xFFFF9800u);
        QCOMPARE(sr::statusLook(u"whatever"_s).text, u"מתוזמן"_s);
        QCOMPARE(sr::shownName(u"נוי"_s, u"שירה"_s), u"נוי"_s);
        QCOMPARE(sr::shownName(std::nullopt, std::nullopt), u"—"_s);
        QCOMPARE(sr::dateLine(QString()), QString());
        QCOMPARE(sr::dateLine(u"soon"_s), u"soon"_s);
        QVERIFY(sr::dateLine(u"2026-12-18"_s).contains(u"דצמבר"_s));
        QCOMPARE(sr::monthName(1), u"ינואר"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstShabbatParentsRules)
#include "tst_shabbat_parents_rules.moc"
