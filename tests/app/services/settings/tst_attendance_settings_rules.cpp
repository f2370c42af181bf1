// The rules of the location and bell settings: the radius check, the slider
// and the chips, the grading of a position fix and what the bell-sound
// document says.

#include "services/settings/attendance_settings_rules.h"

#include "support/test_main.h"

#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

class TstAttendanceSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void radiusCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString range = u"בין 3 ל־50000 מ׳"_s;
        // Both ends of the range are allowed: 3 and 50000 pass, and 2 and 50001 are the nearest
        // values refused.
        QTest::newRow("0") << u"0"_s << range;
        QTest::newRow("2") << u"2"_s << range;
        QTest::newRow("3") << u"3"_s << QString();
        QTest::newRow("50000") << u"50000"_s << QString();
        QTest::newRow("50001") << u"50001"_s << range;
        // 12.5 lies within the range, so it needs a message of its own about whole numbers.
        QTest::newRow("12.5") << u"12.5"_s << u"מספר שלם בלבד"_s;
        // A blank field is not an error in this check.
        QTest::newRow("empty") << u"  "_s << QString();
    }
    void radiusCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // An accepted radius gives no value, which value_or turns into the empty text that the
        // rows use for "no error".
        QCOMPARE(attendance_settings::validateGpsRadius(text).value_or(QString()), error);
    }

    void sliderChipsAndDistance()
    {
        // Letters: 100 everywhere; 2: a 2-metre circle, the slider at 3.
        QCOMPARE(attendance_settings::mapRadius(u"abc"_s), 100);
        // Text that is not a number falls back to 100 for the map and the slider alike, so the two
        // stay in step.
        QCOMPARE(attendance_settings::sliderRadius(u"abc"_s), 100);
        QCOMPARE(attendance_settings::mapRadius(u"2"_s), 2);
        QCOMPARE(attendance_settings::sliderRadius(u"2"_s), 3);
        // The slider works with the number, so the leading zero does not matter; the chips below
        // compare differently.
        QCOMPARE(attendance_settings::sliderRadius(u"0100"_s), 100);
        // Metres are divided by 1000 and written with three decimals, which keeps even the
        // smallest radius, 3, visible.
        QCOMPARE(attendance_settings::distanceLine(100), u"≈ 0.100 ק\"מ"_s);
        QCOMPARE(attendance_settings::distanceLine(3), u"≈ 0.003 ק\"מ"_s);
        QCOMPARE(attendance_settings::presetLabel(500), u"500 מ'"_s);
        // From 1000 metres the label changes to kilometres; 500 is still given in metres.
        QCOMPARE(attendance_settings::presetLabel(1000), u"1 ק\"מ"_s);
        QCOMPARE(attendance_settings::presetLabel(50000), u"50 ק\"מ"_s);
        QVERIFY(attendance_settings::presetSelected(u"100"_s, 100));
        // A chip compares the text of the field exactly. "0100" puts the slider at 100 but does
        // not mark the chip for 100, and neither does a leading blank.
        QVERIFY(!attendance_settings::presetSelected(u"0100"_s, 100));
        QVERIFY(!attendance_settings::presetSelected(u" 100"_s, 100));
    }

    void fixGrades_data()
    {
        QTest::addColumn<double>("accuracy"); // negative: none
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("accuracyText");
        // 20 still belongs to the best grade.
        QTest::newRow("20") << 20.0 << u"איכות מצוינת ✓"_s << u"דיוק ±20 מ'"_s;
        // The grade goes by the exact value and the text by the rounded one: 20.5 is already past
        // 20 and is shown as 21.
        QTest::newRow("20.5") << 20.5 << u"איכות סבירה"_s << u"דיוק ±21 מ'"_s;
        // 50 is the last value of the middle grade; 51 falls into the weak one.
        QTest::newRow("50") << 50.0 << u"איכות סבירה"_s << u"דיוק ±50 מ'"_s;
        QTest::newRow("51") << 51.0 << u"איכות חלשה — מומלץ לצאת לחצר ולנסות שוב"_s << u"דיוק ±51 מ'"_s;
        // A fix without an accuracy is graded as weak, and its text says that the accuracy is
        // unknown.
        QTest::newRow("none") << -1.0 << u"איכות חלשה — מומלץ לצאת לחצר ולנסות שוב"_s << u"דיוק לא ידוע"_s;
    }
    void fixGrades()
    {
        QFETCH(double, accuracy);
        QFETCH(QString, quality);
        QFETCH(QString, accuracyText);
        const std::optional<double> a = accuracy < 0 ? std::nullopt : std::optional<double>(accuracy);
        QCOMPARE(attendance_settings::fixQualityText(attendance_settings::fixQuality(a)), quality);
        QCOMPARE(attendance_settings::fixAccuracyText(a), accuracyText);
    }

    void centreTexts()
    {
        // The second argument is the number of decimals, here seven.
        QCOMPARE(attendance_settings::degrees(32.0853123456, 7), u"32.0853123"_s);
        // The message shortens the coordinates to five decimals, so 32.0853123456 reads 32.08531.
        QCOMPARE(attendance_settings::centreSetMessage(32.0853123456, 34.78181),
                 u"המיקום עודכן (32.08531, 34.78181). השמירה תבוצע אוטומטית."_s);
    }

    void bellLines()
    {
        using O = QJsonObject;
        // A filled current_url is what marks the sound as the daycare's own; the name alone does
        // not.
        QCOMPARE(attendance_settings::bellCurrentLine(
                     O{{u"current_url"_s, u"https://x/a.mp3"_s}, {u"current_name"_s, u"שלי"_s}}),
                 u"הצליל הנוכחי: שלי"_s);
        // With an empty address the line speaks of the system default. Its name is the first one
        // present of effective, current and system default, as this case and the next two show.
        QCOMPARE(attendance_settings::bellCurrentLine(O{{u"current_url"_s, u""_s},
                                                        {u"effective_name"_s, u"א"_s},
                                                        {u"current_name"_s, u"ב"_s},
                                                        {u"system_default_name"_s, u"ג"_s}}),
                 u"ברירת מחדל מערכת: א"_s);
        QCOMPARE(
            attendance_settings::bellCurrentLine(O{{u"current_name"_s, u"ב"_s}, {u"system_default_name"_s, u"ג"_s}}),
            u"ברירת מחדל מערכת: ב"_s);
        // A null address counts as no address.
        QCOMPARE(attendance_settings::bellCurrentLine(
                     O{{u"current_url"_s, QJsonValue::Null}, {u"system_default_name"_s, u"ג"_s}}),
                 u"ברירת מחדל מערכת: ג"_s);
        // An empty document still gives the label, with nothing after it.
        QCOMPARE(attendance_settings::bellCurrentLine({}), u"ברירת מחדל מערכת: "_s);
    }

    void theBellsAddress()
    {
        using O = QJsonObject;
        // The address is sought in the order effective, current, system default.
        QCOMPARE(attendance_settings::bellUrlOf(
                     O{{u"effective_url"_s, u"e"_s}, {u"current_url"_s, u"c"_s}, {u"system_default_url"_s, u"d"_s}}),
                 std::optional<QString>(u"e"_s));
        QCOMPARE(attendance_settings::bellUrlOf(O{{u"current_url"_s, u"c"_s}, {u"system_default_url"_s, u"d"_s}}),
                 std::optional<QString>(u"c"_s));
        // An empty effective address is passed over and does not end the search.
        QCOMPARE(attendance_settings::bellUrlOf(O{{u"effective_url"_s, u""_s}, {u"system_default_url"_s, u"d"_s}}),
                 std::optional<QString>(u"d"_s));
        QCOMPARE(attendance_settings::bellUrlOf({}), std::nullopt);
        // The chosen sample: the address exactly; both absent are equal.
        const O doc{{u"current_url"_s, u"https://x/a.wav"_s}};
        QVERIFY(attendance_settings::isCurrentSample(u"https://x/a.wav"_s, doc));
        // One trailing blank is enough to make it a different sample, as nothing is trimmed here.
        QVERIFY(!attendance_settings::isCurrentSample(u"https://x/a.wav "_s, doc));
        QVERIFY(!attendance_settings::isCurrentSample(std::nullopt, doc));
        // No sample chosen matches a document without a current address, so the system default is
        // shown as the selected one.
        QVERIFY(attendance_settings::isCurrentSample(std::nullopt, {}));
        QCOMPARE(attendance_settings::bellSavedMessage(u"צליל רך"_s), u"צליל \"צליל רך\" נשמר ✓"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstAttendanceSettingsRules)
#include "tst_attendance_settings_rules.moc"
