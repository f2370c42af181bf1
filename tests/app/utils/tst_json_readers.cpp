/*
 * Checks the readers that turn loosely typed JSON from the backend into plain values. The safe
 * readers for numbers, booleans and text answer with an optional, so an unreadable value stays
 * apart from 0, false or empty text, while strictFlag gives a plain bool and safeObjectList a list
 * that may be empty. Values are either built directly or sent through Qt's parser by decoded(),
 * which matters for how numbers are stored. Date rows go through both readIsoDateTime and
 * RecordTime::read, and the two must agree.
 */
#include "support/optional_metatypes.h"
#include "support/test_main.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
// A value as the backend's decoder hands it over.
QJsonValue decoded(const char *json)
{
    // A QJsonDocument holds an array or an object at its top, so the value is wrapped and taken
    // out again: 42 becomes [42]. Text that does not parse gives an undefined value.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
} // namespace

// Each table slot ending in _data supplies the rows for the slot of the same name; the last two
// slots need no table.
class TestJsonReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsInt_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        // Looking up an absent key gives Undefined, which is a different JSON type from Null and
        // needs its own row.
        QTest::newRow("missing") << QJsonObject().value(u"x"_s) << none;
        QTest::newRow("integer") << decoded("42") << std::optional<qint64>(42);
        QTest::newRow("beyond 2^53") << decoded("9007199254740993") << std::optional<qint64>(9007199254740993LL);
        QTest::newRow("real 12.9") << QJsonValue(12.9) << std::optional<qint64>(12);
        // The fraction is cut off toward zero, so -12.9 gives -12; rounding down would give -13.
        // The text -3.9 below follows the same rule.
        QTest::newRow("real -12.9") << QJsonValue(-12.9) << std::optional<qint64>(-12);
        QTest::newRow("real 7.0") << decoded("7.0") << std::optional<qint64>(7);
        // Far above the largest qint64, about 9.2e18. Casting such a double is undefined in C++,
        // so the range has to be checked before the cast.
        QTest::newRow("real too big") << QJsonValue(1e30) << none;
        QTest::newRow("true") << QJsonValue(true) << std::optional<qint64>(1);
        QTest::newRow("false") << QJsonValue(false) << std::optional<qint64>(0);
        QTest::newRow("text 42") << QJsonValue(u"42"_s) << std::optional<qint64>(42);
        QTest::newRow("text blanks") << QJsonValue(u"  42 "_s) << std::optional<qint64>(42);
        QTest::newRow("text signed") << QJsonValue(u"+7"_s) << std::optional<qint64>(7);
        QTest::newRow("text 12.7") << QJsonValue(u"12.7"_s) << std::optional<qint64>(12);
        QTest::newRow("text -3.9") << QJsonValue(u"-3.9"_s) << std::optional<qint64>(-3);
        // Text that is not a plain whole number is still read as a real and then cut, so an
        // exponent works: 1e3 gives 1000.
        QTest::newRow("text 1e3") << QJsonValue(u"1e3"_s) << std::optional<qint64>(1000);
        QTest::newRow("text abc") << QJsonValue(u"abc"_s) << none;
        QTest::newRow("text empty") << QJsonValue(u""_s) << none;
        QTest::newRow("text blank") << QJsonValue(u"   "_s) << none;
        // Not a finite number, so there is no whole part to return; the same holds for Infinity
        // below.
        QTest::newRow("text NaN") << QJsonValue(u"NaN"_s) << none;
        QTest::newRow("text Infinity") << QJsonValue(u"Infinity"_s) << none;
        // Neither read as hexadecimal 16 nor cut short to the 0 before the x.
        QTest::newRow("text hex") << QJsonValue(u"0x10"_s) << none;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << none;
        QTest::newRow("map") << QJsonValue(QJsonObject{{u"a"_s, 1}}) << none;
    }
    void readsInt()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(safeInt(value), expected);
    }

    void readsBool_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<bool>>("expected");
        const std::optional<bool> none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        QTest::newRow("true") << QJsonValue(true) << std::optional<bool>(true);
        // A number other than zero is true, as 0.5 below shows; negative zero equals zero and so
        // is false.
        QTest::newRow("number 2") << decoded("2") << std::optional<bool>(true);
        QTest::newRow("number 0") << decoded("0") << std::optional<bool>(false);
        QTest::newRow("real 0.0") << decoded("0.0") << std::optional<bool>(false);
        QTest::newRow("real -0.0") << QJsonValue(-0.0) << std::optional<bool>(false);
        QTest::newRow("real 0.5") << QJsonValue(0.5) << std::optional<bool>(true);
        // Blanks around the word and its case are ignored.
        QTest::newRow("text Yes") << QJsonValue(u" Yes "_s) << std::optional<bool>(true);
        QTest::newRow("text On") << QJsonValue(u" On "_s) << std::optional<bool>(true);
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << std::optional<bool>(true);
        QTest::newRow("text OFF") << QJsonValue(u"OFF"_s) << std::optional<bool>(false);
        QTest::newRow("text no") << QJsonValue(u"no"_s) << std::optional<bool>(false);
        // Text is matched against fixed words and not read as a number, so "2" gives nothing
        // although the number 2 is true. "1.0" is likewise not the same as "1".
        QTest::newRow("text 2") << QJsonValue(u"2"_s) << none;
        QTest::newRow("text 1.0") << QJsonValue(u"1.0"_s) << none;
        // Empty text means no answer, not false.
        QTest::newRow("text empty") << QJsonValue(u""_s) << none;
        QTest::newRow("text blank") << QJsonValue(u"  "_s) << none;
        QTest::newRow("list") << QJsonValue(QJsonArray{true}) << none;
    }
    void readsBool()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(safeBool(value), expected);
    }

    // Only the boolean true, the number 1 and the text "1" set a strict flag.
    void readsStrictFlag_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("number 1") << decoded("1") << true;
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << true;
        QTest::newRow("text true") << QJsonValue(u"true"_s) << false;
        // safeBool reads this word as true; the strict flag does not.
        QTest::newRow("text yes") << QJsonValue(u"yes"_s) << false;
        // No trimming here, again unlike safeBool.
        QTest::newRow("text 1 with blanks") << QJsonValue(u" 1"_s) << false;
        QTest::newRow("number 0") << decoded("0") << false;
        QTest::newRow("number 2") << decoded("2") << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        // Null and missing values both give false, so a caller cannot tell an absent flag from one
        // that is off.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void readsStrictFlag()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, expected);
        QCOMPARE(strictFlag(value), expected);
    }

    void readsDouble_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        QTest::newRow("real") << QJsonValue(2.5) << std::optional<double>(2.5);
        QTest::newRow("integer") << decoded("3") << std::optional<double>(3.0);
        // Booleans count as numbers here as in safeInt: false is 0.
        QTest::newRow("false") << QJsonValue(false) << std::optional<double>(0.0);
        QTest::newRow("text 2.5") << QJsonValue(u" 2.5 "_s) << std::optional<double>(2.5);
        QTest::newRow("text 3") << QJsonValue(u"3"_s) << std::optional<double>(3.0);
        QTest::newRow("text 1e3") << QJsonValue(u"1e3"_s) << std::optional<double>(1000.0);
        // Only a point serves as decimal mark in backend text. A comma gives nothing; it is not
        // cut to 2.
        QTest::newRow("text 2,5") << QJsonValue(u"2,5"_s) << none;
        QTest::newRow("text yes") << QJsonValue(u"yes"_s) << none;
        QTest::newRow("text empty") << QJsonValue(u""_s) << none;
        QTest::newRow("map") << QJsonValue(QJsonObject()) << none;
    }
    void readsDouble()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(safeDouble(value), expected);
    }

    void readsString_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<QString>();
        // Text is passed on with its blanks, unlike the number and boolean readers, which trim.
        QTest::newRow("text kept") << QJsonValue(u"  a b "_s) << std::optional<QString>(u"  a b "_s);
        // Empty text is a value of its own and must not turn into the missing result that null
        // gives.
        QTest::newRow("empty text") << QJsonValue(u""_s) << std::optional<QString>(u""_s);
        QTest::newRow("integer") << decoded("5") << std::optional<QString>(u"5"_s);
        QTest::newRow("negative") << decoded("-3") << std::optional<QString>(u"-3"_s);
        QTest::newRow("real 2.5") << decoded("2.5") << std::optional<QString>(u"2.5"_s);
        // Written in the short form that reads back to the same double, without the long tail of
        // digits that 0.1 has in binary.
        QTest::newRow("real 0.1") << decoded("0.1") << std::optional<QString>(u"0.1"_s);
        // Too large for a 64-bit integer, so it stays a real: written out in full with ".0" at the
        // end, not with an exponent.
        QTest::newRow("real beyond int64") << decoded("1e20") << std::optional<QString>(u"100000000000000000000.0"_s);
        // Qt's JSON model keeps 5.0 as the whole number 5; nothing tells them apart.
        QTest::newRow("real 5.0") << decoded("5.0") << std::optional<QString>(u"5"_s);
        QTest::newRow("true") << QJsonValue(true) << std::optional<QString>(u"true"_s);
        // A list comes back as compact JSON text, without blanks between its items.
        QTest::newRow("list") << QJsonValue(QJsonArray{1, u"a"_s}) << std::optional<QString>(u"[1,\"a\"]"_s);
    }
    void readsString()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(safeString(value), expected);
    }

    void readsDateTime_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        // Built without a zone, so it is local time; texts that name no zone are expected to read
        // the same way.
        const QDateTime local(QDate(2024, 3, 5), QTime(9, 7, 8));
        QTest::newRow("backend form") << QJsonValue(u"2024-03-05 09:07:08"_s) << std::optional(local);
        QTest::newRow("ISO with ms") << QJsonValue(u"2024-03-05T09:07:08.123"_s) << std::optional(local.addMSecs(123));
        QTest::newRow("date only") << QJsonValue(u"2024-03-05"_s)
                                   << std::optional(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QTest::newRow("UTC") << QJsonValue(u"2024-03-05T09:07:08Z"_s)
                             << std::optional(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 8), Qt::UTC));
        // Hour 24 is accepted as the end of the day and becomes 00:00 of the next one: 5 March
        // 24:00 is 6 March 00:00.
        QTest::newRow("midnight as 24:00")
            << QJsonValue(u"2024-03-05T24:00:00"_s) << std::optional(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        // Parts out of range are refused and not carried over, so month 13 does not become January
        // of the next year. The next two rows hold the same for days and minutes.
        QTest::newRow("month 13") << QJsonValue(u"2024-13-05 09:07:08"_s) << std::optional<QDateTime>();
        QTest::newRow("30 February") << QJsonValue(u"2024-02-30 09:07:08"_s) << std::optional<QDateTime>();
        QTest::newRow("minute 60") << QJsonValue(u"2024-03-05 09:60:08"_s) << std::optional<QDateTime>();
        // The hour needs two digits.
        QTest::newRow("short hour") << QJsonValue(u"2024-03-05 9:07:08"_s) << std::optional<QDateTime>();
        QTest::newRow("empty") << QJsonValue(u""_s) << std::optional<QDateTime>();
        // A number is refused even when its digits look like a date, because only text is read.
        QTest::newRow("number") << QJsonValue(20240305) << std::optional<QDateTime>();
    }
    void readsDateTime()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QDateTime>, expected);
        const std::optional<QDateTime> read = readIsoDateTime(value);
        // Checked before the values are used: QCOMPARE leaves the function on a mismatch, so the
        // dereferences below never meet an empty optional.
        QCOMPARE(read.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(*read, *expected);
            // QDateTime compares moments, so on a machine set to UTC a local and a UTC time could
            // be equal; the kind of zone needs its own check.
            QCOMPARE(read->timeSpec(), expected->timeSpec());
        }
        // A record's kept time gives the same value, zone kind and text.
        const std::optional<RecordTime> kept = RecordTime::read(value);
        QCOMPARE(kept.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(kept->value(), *expected);
            QCOMPARE(kept->value().timeSpec(), expected->timeSpec());
            // The ISO text also shows the zone, as a Z for UTC and nothing for local time, and the
            // milliseconds.
            QCOMPARE(kept->value().toString(Qt::ISODateWithMs), expected->toString(Qt::ISODateWithMs));
        }
    }

    void recordTimesCompareByTheirValue()
    {
        // Dereferences without a check, so it may be given only texts that RecordTime::read
        // accepts.
        auto time = [](const QString &text) { return *RecordTime::read(QJsonValue(text)); };
        // A blank or a T between date and time, and milliseconds left out or written as .000, make
        // no difference.
        QVERIFY(time(u"2024-03-05 09:07:08"_s) == time(u"2024-03-05T09:07:08.000"_s));
        // One kept as a clock reading, one read by the general parser.
        QVERIFY(time(u"2024-03-05 09:07:00"_s) == time(u"2024-03-05T09:07"_s));
        QVERIFY(!(time(u"2024-03-05 09:07:08"_s) == time(u"2024-03-05 09:07:09"_s)));
        // The seconds differ on purpose of the zone: 09:07:08 local and 09:07:09 UTC stay
        // different moments under any offset of whole minutes, so the result does not depend on
        // the machine's time zone.
        QVERIFY(!(time(u"2024-03-05 09:07:08"_s) == time(u"2024-03-05T09:07:09Z"_s)));
    }

    void readsObjectList()
    {
        const QJsonObject a{{u"id"_s, 1}};
        const QJsonObject b{{u"id"_s, 2}};
        // Entries that are not objects are skipped and the others keep their order. The inner list
        // is not opened, so a appears once.
        QCOMPARE(safeObjectList(QJsonArray{a, 7, u"x"_s, QJsonValue::Null, QJsonArray{a}, b}),
                 (QList<QJsonObject>{a, b}));
        // A single object is not taken as a list of one, and below it text that holds JSON is not
        // parsed; both give an empty list.
        QVERIFY(safeObjectList(QJsonValue(a)).isEmpty());
        QVERIFY(safeObjectList(QJsonValue(u"[{}]"_s)).isEmpty());
        QVERIFY(safeObjectList(QJsonValue()).isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
