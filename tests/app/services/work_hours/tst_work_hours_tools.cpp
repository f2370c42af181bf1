// The rules of the approval screen's month tools and the two report
// screens: board labels and the accountant message, the variance chart's
// bars, the ranges, export answers as files (names, types, the cleaned
// name, which addresses open), the attendance figures and the pay columns.

#include "services/work_hours/work_hours_tools.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::work_hours_tools;
using nuvela::test::jsonObject;

namespace {

// The variance is taken as a QJsonValue so that a row can hold a number or a text.
QJsonObject varianceRow(const QString &name, const QJsonValue &variance)
{
    return {{u"name"_s, name}, {u"variance_hours"_s, variance}};
}

} // namespace

class TstWorkHoursTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boardTexts()
    {
        // The overdue flag adds its note after the status label and does not replace it.
        QCOMPARE(boardStatusText(jsonObject("{\"status\":\"employee_signed\",\"signature_overdue\":true}")),
                 u"חתם עובד (איחור חתימה)"_s);
        // A status without a board label is shown as its raw word; only a missing one becomes a
        // dash.
        QCOMPARE(boardStatusText(jsonObject("{\"status\":\"sent_to_accountant\"}")), u"sent_to_accountant"_s);
        QCOMPARE(boardStatusText(jsonObject("{}")), u"—"_s);
        QCOMPARE(boardHoursText(jsonObject("{}")), u"—"_s);
        QCOMPARE(boardHoursText(jsonObject("{\"total_hours\":12.5}")), u"12.5"_s);
        // The board takes an id only as a JSON number. staffRowId() below is looser and accepts
        // text.
        QVERIFY(!boardRowId(jsonObject("{\"employee_id\":\"7\"}")));
        QCOMPARE(boardRowId(jsonObject("{\"employee_id\":7}")), 7);

        // Without a message from the server the text is built here, with the number of skipped
        // entries: two objects give 2.
        QCOMPARE(accountantBatchMessage(jsonObject("{\"skipped\":[{\"employee_id\":3},{\"employee_id\":4}]}")),
                 u"נשלח לרואה חשבון (דולגו 2 עובדים שלא חתומים)"_s);
        // The server's own message is used, and a "skipped" that is not a list adds no count.
        QCOMPARE(accountantBatchMessage(jsonObject("{\"message\":\"נשלח\",\"skipped\":\"3\"}")), u"נשלח"_s);
        // Rows of a wrong type throw, so a broken reply is not mistaken for an empty board. Null
        // is a valid empty answer.
        QVERIFY_THROWS_EXCEPTION(std::exception, replyRows(jsonObject("{\"rows\":\"x\"}")));
        QVERIFY(replyRows(jsonObject("{\"rows\":null}")).isEmpty());
    }

    void varianceBars()
    {
        // Twelve rows: the ten largest by absolute value, largest first.
        QList<QJsonObject> rows;
        // Odd numbers are positive and even ones negative, so the order by absolute value differs
        // from the order by value: -12 must come before 11.
        for (int i = 1; i <= 12; ++i)
            rows.append(varianceRow(u"עובד %1"_s.arg(i), i % 2 ? QJsonValue(double(i)) : QJsonValue(-double(i))));
        rows.append(varianceRow(u"טקסט"_s, u"-3.5"_s));
        // Twelve rows remain: 1, 2, 4 to 12 and the text -3.5. The ten largest run from 12 down to
        // 4 and then 3.5, so 2 and 1 fall out.
        rows.removeAt(2); // 3 leaves; "-3.5" stands in its place
        VarianceChart chart = varianceChart(rows);
        QCOMPARE(chart.bars.size(), 10);
        // The height is the absolute value; the sign lives only in the colour.
        QCOMPARE(chart.bars.first().height, 12.0);
        QCOMPARE(chart.bars.first().color, kNegativeBar);
        QCOMPARE(chart.bars.at(1).color, kPositiveBar);
        QCOMPARE(chart.bars.last().height, 3.5);
        QCOMPARE(chart.bars.last().color, kNegativeBar);
        // The axis ends 15 percent above the tallest bar, here at 13.8.
        QCOMPARE(chart.axisTop, 1.15 * 12);

        // With all bars at zero the axis is scaled as if the tallest were 1, so it never shrinks
        // to nothing. A text that is no number counts as zero.
        chart = varianceChart({varianceRow(u"a"_s, 0), varianceRow(u"b"_s, u"לא מספר"_s)});
        QCOMPARE(chart.axisTop, 1.15);
        QCOMPARE(chart.bars.at(1).height, 0.0);

        // The name is trimmed first, then cut to eight letters and an ellipsis. A name of exactly
        // eight stays whole.
        QCOMPARE(barLabel(u" אבגדהוזחטיכל "_s), u"אבגדהוזח…"_s);
        QCOMPARE(barLabel(u"אבגדהוזח"_s), u"אבגדהוזח"_s);
    }

    void ranges()
    {
        QCOMPARE(monthStartEnd(2024, 2), std::pair(u"2024-02-01"_s, u"2024-02-29"_s));
        // The running month ends at the given day, so the range holds no future days. A past month
        // runs to its last day.
        QCOMPARE(anomalyRange(2026, 12, QDate(2026, 12, 16)), std::pair(u"2026-12-01"_s, u"2026-12-16"_s));
        QCOMPARE(anomalyRange(2026, 11, QDate(2026, 12, 16)), std::pair(u"2026-11-01"_s, u"2026-11-30"_s));
    }

    void exportFiles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("csv") << "{\"export_csv\":\"a,b\",\"filename\":\"report\"}" << u"report.csv"_s
                             << u"text/csv; charset=utf-8"_s << QByteArray("a,b");
        // The ending is compared without regard to case, so REPORT.CSV does not get a second one.
        QTest::newRow("csv named") << "{\"export_csv\":\"x\",\"filename\":\"REPORT.CSV\"}" << u"REPORT.CSV"_s
                                   << u"text/csv; charset=utf-8"_s << QByteArray("x");
        QTest::newRow("no name") << "{\"export_zip_base64\":\"UEs=\"}" << u"nuvela_export.zip"_s << u"application/zip"_s
                                 << QByteArray("PK");
        // A file with no stated extension gets .bin.
        QTest::newRow("other file") << "{\"export_file_base64\":\"aGk=\",\"filename\":\"t\"}" << u"t.bin"_s
                                    << u"application/octet-stream"_s << QByteArray("hi");
        // The stated extension changes the name only; the type stays the general one.
        QTest::newRow("extension")
            << "{\"export_file_base64\":\"aGk=\",\"export_extension\":\"txt\",\"filename\":\"t\"}" << u"t.txt"_s
            << u"application/octet-stream"_s << QByteArray("hi");
        // The server's name never leaves the export folder.
        QTest::newRow("parent folder") << "{\"export_csv\":\"a\",\"filename\":\"../../oketz_2026_11\"}"
                                       << u"oketz_2026_11.csv"_s << u"text/csv; charset=utf-8"_s << QByteArray("a");
    }
    void exportFiles()
    {
        QFETCH(QString, answer);
        const auto made = exportFileOf(jsonObject(answer.toUtf8().constData()));
        // A failed QVERIFY leaves the slot, so std::get below is not reached with the error text
        // inside, where it would throw.
        QVERIFY(std::holds_alternative<ExportFile>(made));
        const ExportFile file = std::get<ExportFile>(made);
        // QTEST compares with the named column of the current row, which is why these columns are
        // not fetched above.
        QTEST(file.name, "name");
        QTEST(file.mimeType, "mime");
        QTEST(file.bytes, "bytes");
    }

    void exportWithoutContent()
    {
        // An address alone and an empty CSV both end in the error text, the other side of the
        // variant.
        for (const char *answer : {"{\"url\":\"https://x.example/f.csv\"}", "{\"export_csv\":\"\"}"}) {
            const auto made = exportFileOf(jsonObject(answer));
            QCOMPARE(std::get<QString>(made), u"אין תוכן ייצוא בתשובת השרת"_s);
        }
        // This asks only whether the field is there and not null, so an empty CSV passes although
        // exportFileOf() makes no file from it.
        QVERIFY(hasInlineContent(jsonObject("{\"export_csv\":\"\"}")));
        QVERIFY(!hasInlineContent(jsonObject("{\"export_csv\":null,\"url\":\"u\"}")));
        // QJsonObject would sort "filename" first, so the order expected here is answerKeys()'s
        // own.
        QCOMPARE(answerKeys(jsonObject("{\"message\":\"m\",\"filename\":\"f\"}")), u"message, filename"_s);
        // Backslashes separate folders too, whatever the platform. When nothing is left of the
        // name, the fallback is used.
        QCOMPARE(cleanFileName(u"..\\..\\evil"_s, u"x"_s), u"evil"_s);
        QCOMPARE(cleanFileName(u"../"_s, u"fallback"_s), u"fallback"_s);
    }

    void openableAddresses()
    {
        QVERIFY(isOpenableExportUrl(QUrl(u"https://files.example/a.csv"_s)));
        // Plain http is accepted for the local machine only, by number or by name; the same scheme
        // with another host is refused below.
        QVERIFY(isOpenableExportUrl(QUrl(u"http://127.0.0.1:8080/wp-json/a.csv"_s)));
        QVERIFY(isOpenableExportUrl(QUrl(u"http://localhost/a.csv"_s)));
        QVERIFY(!isOpenableExportUrl(QUrl(u"http://files.example/a.csv"_s)));
        QVERIFY(!isOpenableExportUrl(QUrl(u"file:///etc/passwd"_s)));
        QVERIFY(!isOpenableExportUrl(QUrl(u"javascript:alert(1)"_s)));
    }

    void attendanceFigures_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("absences");
        QTest::addColumn<QString>("percent");
        // Absences are what is left of the working days: 22 - 18 - 2 - 1 = 1. The percentage is 18
        // of 22, or 81.8.
        QTest::newRow("usual") << "{\"days_present\":18,\"sick_days\":2,\"vacation_days\":1}" << 22 << 18 << 1
                               << u"81.8"_s;
        // 25 days out of 20 would give 125 percent and -5 absences; both are held at their limits,
        // while the present count stays 25.
        QTest::newRow("above range") << "{\"days_present\":25}" << 20 << 25 << 0 << u"100.0"_s;
        // With no working days there is nothing to divide by, so a dash stands for the percentage.
        QTest::newRow("no working days") << "{\"days_present\":3}" << 0 << 3 << 0 << u"—"_s;
        // Only whole numbers count as days. "3.0" as text and 2.5 as a number are read as zero,
        // which leaves all ten days absent, while the text "4" is accepted.
        QTest::newRow("text 3.0") << "{\"days_present\":\"3.0\"}" << 10 << 0 << 10 << u"0.0"_s;
        QTest::newRow("number 2.5") << "{\"days_present\":2.5}" << 10 << 0 << 10 << u"0.0"_s;
        QTest::newRow("text 4") << "{\"days_present\":\"4\"}" << 10 << 4 << 6 << u"40.0"_s;
    }
    void attendanceFigures()
    {
        QFETCH(QString, row);
        QFETCH(int, w);
        // The namespace is spelled out because the slot of the same name would otherwise be found
        // first and hide the function.
        const AttendanceFigures f = work_hours_tools::attendanceFigures(jsonObject(row.toUtf8().constData()), w);
        QTEST(f.present, "present");
        QTEST(f.absences, "absences");
        QTEST(f.percent, "percent");
    }

    void attendanceRows()
    {
        const QJsonObject report = jsonObject(
            "{\"summary\":{\"total_working_days\":\"22\"}, "
            "\"employees\":[{\"first_name\":\"דנה\",\"class_id\":5},{\"first_name\":\"רון\"}], "
            "\"children\":[{\"first_name\":\"נועה\",\"class_id\":\"5\"},{\"class_id\":6},{\"class_id\":\"חמש\"},7]}");
        QCOMPARE(workingDays(report), 22);
        QCOMPARE(workingDays(jsonObject("{\"summary\":[]}")), 0);
        // The input has no "_kind" key; reportRows() adds it to tell the two lists apart once they
        // are merged.
        const auto names = [](const QList<QJsonObject> &rows) {
            QStringList out;
            for (const QJsonObject &row : rows)
                out.append(personName(row) + u'/' + row.value(u"_kind"_s).toString());
            return out;
        };
        // The class filter narrows the children, and the text "5" matches the number 5. An
        // employee without a class is still kept, and employees come first.
        QCOMPARE(names(reportRows(report, std::nullopt, 5)),
                 (QStringList{u"דנה/employee"_s, u"רון/employee"_s, u"נועה/child"_s}));
        QCOMPARE(names(reportRows(report, u"employees"_s, std::nullopt)),
                 (QStringList{u"דנה/employee"_s, u"רון/employee"_s}));
        // Without a class filter only the bare 7 is dropped, as it is not an object.
        QCOMPARE(reportRows(report, u"children"_s, std::nullopt).size(), 3);
    }

    void pay()
    {
        const QJsonObject monthly =
            jsonObject("{\"monthly_salary\":0,\"salary_type\":\"MONTHLY\",\"salary_amount\":9500.4,\"id\":\"17\"}");
        // A monthly_salary of 0 does not count as an amount, so salary_amount is used, its type
        // being matched without regard to case. 9500.4 is shown as 9500.
        QCOMPARE(moneyText(monthlyAmount(monthly)), u"₪9500"_s);
        QCOMPARE(moneyText(hourlyAmount(monthly)), u"—"_s);
        const QJsonObject hourly = jsonObject("{\"salary_type\":\"hourly\",\"salary_amount\":\"45.5\",\"id\":17.9}");
        // Pay is rounded, not cut: 45.5 shows as 46. The salary type decides the column, so the
        // other one gets a dash.
        QCOMPARE(moneyText(hourlyAmount(hourly)), u"₪46"_s);
        QCOMPARE(moneyText(monthlyAmount(hourly)), u"—"_s);
        QCOMPARE(staffRowId(monthly), 17);
        // A fractional id is cut, 17.9 to 17, unlike the rounded pay.
        QCOMPARE(staffRowId(hourly), 17);
        QVERIFY(!staffRowId(jsonObject("{}")));
        QCOMPARE(lenientNumber(QJsonValue(u"12.5"_s)), 12.5);
        QCOMPARE(lenientNumber(QJsonValue(u"abc"_s)), 0.0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstWorkHoursTools)
#include "tst_work_hours_tools.moc"
