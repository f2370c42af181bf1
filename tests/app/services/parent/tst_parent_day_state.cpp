// What the parent's home tab decides from the children's day: the call to
// action by the attendance model and the day states, the length and the
// confirmation of an absence, today's menu rows and the watchdog's check.

#include "services/parent/parent_day_state.h"
#include "support/test_main.h"

#include <QJsonObject>
#include <QtTest>

// Lets QList<Child> travel through the test table's columns and QFETCH, which work by metatype.
// The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(nuvela::Child)

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::parent_day::CtaKind;

namespace {

// The full status is separate from the attendance status and is unset by default, so a row sets it
// only where the two disagree or the finer state matters.
Child child(qint64 id, const QString &status, const std::optional<QString> &full = std::nullopt)
{
    Child c;
    c.id = id;
    c.firstName = u"ילד"_s + QString::number(id);
    c.attendanceStatus = status;
    c.todayAttendanceFullStatus = full;
    return c;
}

} // namespace

// The tests work on plain values: children, dates, JSON and elapsed times are passed in, so no
// clock or network has to be set up.
class TestParentDayState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows with one unmarked child change only the model, to show how it picks kind and label.
    // The later rows change the children, to show which of them count as waiting, arrived or
    // neither.
    void callToAction_data()
    {
        QTest::addColumn<QList<Child>>("children");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("waiting");

        const QList<Child> one{child(1, u"not_marked"_s)};
        QTest::newRow("bell, one waiting")
            << one << u"bell"_s << int(CtaKind::gateBell) << u"הילד/ה הגיע/ה לשער"_s << 1;
        // A child marked "late" still counts as waiting, so the list holds two.
        QTest::newRow("bell, two waiting") << QList<Child>{child(1, u"not_marked"_s), child(2, u"late"_s)} << u"bell"_s
                                           << int(CtaKind::gateBell) << u"הילד/ה הגיע/ה לשער"_s << 2;
        QTest::newRow("combined") << one << u"combined"_s << int(CtaKind::checkIn) << u"דיווח כניסה ופעמון"_s << 1;
        QTest::newRow("unknown model counts as combined")
            << one << u"kiosk"_s << int(CtaKind::checkIn) << u"דיווח כניסה ופעמון"_s << 1;
        QTest::newRow("empty model counts as combined")
            << one << QString() << int(CtaKind::checkIn) << u"דיווח כניסה ופעמון"_s << 1;
        QTest::newRow("direct") << one << u"direct"_s << int(CtaKind::checkIn) << u"דיווח כניסה"_s << 1;
        // With nobody waiting, one arrived child is enough for the check-out, even though the
        // other has already left.
        QTest::newRow("one arrived, none waiting") << QList<Child>{child(1, u"arrived"_s), child(2, u"left"_s)}
                                                   << u"combined"_s << int(CtaKind::checkOut) << u"דיווח יציאה"_s << 0;
        // The order of the questions matters: waiting children are looked for first, so child 2
        // gets a check-in although child 1 could be checked out.
        QTest::newRow("waiting wins over arrived") << QList<Child>{child(1, u"arrived"_s), child(2, u"not_marked"_s)}
                                                   << u"direct"_s << int(CtaKind::checkIn) << u"דיווח כניסה"_s << 1;
        QTest::newRow("rung at the gate: arrived, not waiting")
            << QList<Child>{child(1, u"arrived"_s, u"waiting_at_gate"_s)} << u"bell"_s << int(CtaKind::checkOut)
            << u"דיווח יציאה"_s << 0;
        // The full status overrules the attendance status. "not_marked" alone would make this
        // child waiting, but being received takes it out, and with no one arrived the day reads as
        // over.
        QTest::newRow("being received, any case, is neither")
            << QList<Child>{child(1, u"not_marked"_s, u"Being_Received"_s)} << u"bell"_s << int(CtaKind::dayOver)
            << u"יום ההורות הסתיים, נתראה מחר"_s << 0;
        QTest::newRow("all left") << QList<Child>{child(1, u"left"_s)} << u"combined"_s << int(CtaKind::dayOver)
                                  << u"יום ההורות הסתיים, נתראה מחר"_s << 0;
        // "Arrived" with a capital is not the known status, and a status that is not recognised
        // counts as waiting. The full status above, by contrast, is compared without regard to
        // case.
        QTest::newRow("status compared exactly")
            << QList<Child>{child(1, u"Arrived"_s)} << u"direct"_s << int(CtaKind::checkIn) << u"דיווח כניסה"_s << 1;
    }
    void callToAction()
    {
        QFETCH(QList<Child>, children);
        QFETCH(QString, model);
        const parent_day::CallToAction cta = parent_day::callToAction(children, model);
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(int, waiting);
        QCOMPARE(int(cta.kind), kind);
        QCOMPARE(cta.label, label);
        // The list's size is a qsizetype and the table holds an int; QCOMPARE wants one type on
        // both sides, hence the cast.
        QCOMPARE(int(cta.waiting.size()), waiting);
    }

    void absenceDaysAndMessage()
    {
        const QDate start(2026, 12, 15);
        // No end date means a single day, the same result as an end equal to the start.
        QCOMPARE(parent_day::absenceDayCount(start, std::nullopt), 1);
        QCOMPARE(parent_day::absenceDayCount(start, start), 1);
        // Both ends count: the 15th, 16th and 17th make three days, one more than the difference
        // between the dates.
        QCOMPARE(parent_day::absenceDayCount(start, start.addDays(2)), 3);
        // Across a month's end, the calendar days count.
        QCOMPARE(parent_day::absenceDayCount(QDate(2026, 12, 30), QDate(2027, 1, 2)), 4);

        // The backend's `days` wins when it is an integer.
        QCOMPARE(parent_day::recordedAbsenceDays(QJsonObject{{u"days"_s, 5}}, 3), 5);
        // The reply's number is used even when it is smaller than the three days counted here.
        QCOMPARE(parent_day::recordedAbsenceDays(QJsonObject{{u"days"_s, 1}}, 3), 1);
        // Text is not converted and a fraction is not cut: "5" and 2.5 both fall back to the count
        // given as second argument, as does a reply without the key.
        QCOMPARE(parent_day::recordedAbsenceDays(QJsonObject{{u"days"_s, u"5"_s}}, 3), 3);
        QCOMPARE(parent_day::recordedAbsenceDays(QJsonObject{{u"days"_s, 2.5}}, 3), 3);
        QCOMPARE(parent_day::recordedAbsenceDays(QJsonObject{}, 3), 3);

        // A single day is saved without a number in the text; the count is added for longer
        // absences.
        QCOMPARE(parent_day::absenceSavedMessage(1), u"הדיווח נשמר בהצלחה"_s);
        QCOMPARE(parent_day::absenceSavedMessage(3), u"הדיווח נשמר בהצלחה (3 ימים)"_s);
    }

    void menuRows()
    {
        // Joins each row's four fields into one string, so a single comparison covers icon, time,
        // label, description and the order of the rows.
        const auto summary = [](const QList<parent_day::MenuRow> &rows) {
            QStringList out;
            for (const parent_day::MenuRow &row : rows)
                out << row.iconKey + u'|' + row.time + u'|' + row.label + u'|' + row.description;
            return out;
        };
        const QStringList placeholders{u"coffee|08:00|ארוחת בוקר|לא פורסם עדיין"_s,
                                       u"lamp|12:30|ארוחת צהריים|לא פורסם עדיין"_s};
        QCOMPARE(summary(parent_day::menuRows({})), placeholders);
        // A menu whose only slot is empty counts as no menu, and keys that are not meal slots,
        // such as the date, do not change that.
        QCOMPARE(summary(parent_day::menuRows({QJsonObject{{u"breakfast"_s, u""_s}, {u"date"_s, u"x"_s}}})),
                 placeholders);
        // One filled slot is enough to drop the placeholders: the lunch stands alone, without a
        // "not published" breakfast beside it.
        QCOMPARE(summary(parent_day::menuRows({QJsonObject{{u"lunch"_s, u"אורז"_s}}})),
                 QStringList{u"lamp|12:30|ארוחת צהריים|אורז"_s});
        // Slot order, a number as text, an empty slot left out, later menus ignored.
        QCOMPARE(summary(parent_day::menuRows(
                     {QJsonObject{{u"snack_afternoon"_s, 7}, {u"snack_morning"_s, u""_s}, {u"breakfast"_s, u"לחם"_s}},
                      QJsonObject{{u"lunch"_s, u"דג"_s}}})),
                 (QStringList{u"coffee|08:00|ארוחת בוקר|לחם"_s, u"moon|16:00|ארוחת ארבע|7"_s}));
    }

    // The limit is included: 17999 is not yet stuck and 18000 is. Time alone does not decide, for
    // the last three checks each turn one flag the other way at 20000 and get no alarm.
    void watchdogCheck()
    {
        QVERIFY(!parent_day::isLoadStuck(17999, true, false, false));
        QVERIFY(parent_day::isLoadStuck(18000, true, false, false));
        QVERIFY(parent_day::isLoadStuck(20000, true, false, false));
        QVERIFY(!parent_day::isLoadStuck(20000, false, false, false));
        QVERIFY(!parent_day::isLoadStuck(20000, true, true, false));
        QVERIFY(!parent_day::isLoadStuck(20000, true, false, true));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestParentDayState)
#include "tst_parent_day_state.moc"
