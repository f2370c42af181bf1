// The month tools of the work-hours approval screen against a scripted
// backend on the fake clock: the board's ticks and both batch sends, the
// period reset, the variance table and chart, the anomaly range, and the
// exports card's answers (shared files, failures, addresses, the busy lock).

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "screens/owner/work_hours/work_hours_month_tools.h"
#include "theme/theme.h"
#include "widgets/frame/confirm_dialog.h"

#include "support/auth_test_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/navigator_window.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QJsonArray>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Passing an undefined value for the hours leaves the key out altogether, which is how a test gets
// a staff member without a total. The default is 20.5.
QJsonObject boardRow(int id, const QString &name, const QString &status, const QJsonValue &hours = 20.5,
                     bool overdue = false)
{
    QJsonObject row{
        {u"employee_id"_s, id}, {u"name"_s, name}, {u"status"_s, status}, {u"signature_overdue"_s, overdue}};
    if (!hours.isUndefined())
        row.insert(u"total_hours"_s, hours);
    return row;
}

// The rows cover three cases: signed by the staff member with the signature overdue, no report and
// no hours, and signed by the manager. Their order 2, 3, 4 matters, because ticking all rows
// follows it.
QJsonObject boardReply()
{
    return {{u"success"_s, true},
            {u"rows"_s,
             QJsonArray{boardRow(2, u"דנה אברהם"_s, u"employee_signed"_s, 38, true),
                        boardRow(3, u"שירה מזרחי"_s, u"none"_s, QJsonValue::Undefined),
                        boardRow(4, u"מיכל לוי"_s, u"manager_signed"_s)}}};
}

} // namespace

// Each test opens the screen without arguments on the same fixed clock, so the period is December
// 2025 until the test changes it. Here, too, replies are queued ahead of the action that uses
// them. The waits allow 10 seconds where the plain QTRY macros allow 5.
class TstWorkHoursMonthTools : public QObject, SessionScreenFixture {
    Q_OBJECT

    QPointer<WorkHoursApprovalScreen> screen;

    void open()
    {
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(520, 1400));
        screen = new WorkHoursApprovalScreen({}, auth.get(), owner.get());
        window->navigator->push(screen, {u"WorkHoursApprovalScreen"_s});
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
    }
    // Answers the batch dialog shown now.
    void answerDialog(bool yes)
    {
        QPointer<ConfirmDialog> dialog;
        // Only a visible dialog counts, because one that was answered before may still be a hidden
        // child of the window, and clicking it would leave the new one open.
        const auto shown = [this]() -> ConfirmDialog * {
            for (ConfirmDialog *d : window->root->findChildren<ConfirmDialog *>())
                if (d->isVisible())
                    return d;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shown()), 10000);
        (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
        // The dialog may be deleted or just hidden after the click. The QPointer makes both cases
        // readable, since it turns null on deletion.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || dialog->isHidden(), 10000);
    }
    // A cell without an item gives an empty string, so the list keeps one entry for each row and a
    // gap does not shift the others. firstRow lets a caller skip rows at the top.
    QStringList tableColumn(QTableWidget *table, int column, int firstRow = 0)
    {
        QStringList out;
        for (int row = firstRow; row < table->rowCount(); ++row)
            out.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        return out;
    }
    // Returns the value of the first pair with this key. A missing key gives an empty string, the
    // same as a key with an empty value.
    QString queryOf(const RecordedRequest &request, const QString &key)
    {
        for (const auto &[k, v] : request.query)
            if (k == key)
                return v;
        return {};
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        fx->clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        fx->server.clearRequests();
    }
    void cleanup() { endSession(); }

    void boardAndBatchSends()
    {
        open();
        WorkHoursBoardCard *board = screen->boardCard();
        board->setExpanded(true);
        QVERIFY(board->sendButton()->isHidden());
        fx->server.enqueue(CannedReply::json(200, boardReply()));
        board->loadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(board->rows().size(), 3, 10000);
        // Reading starts at row 1 because the board's row 0 is not a staff member: three rows of
        // data fill rows 1 to 3. A signed status is translated and the overdue mark added to it,
        // while "none" is shown as it came.
        QCOMPARE(tableColumn(board->table(), 2, 1),
                 (QStringList{u"חתם עובד (איחור חתימה)"_s, u"none"_s, u"חתם מנהל"_s}));
        // A whole number is shown without decimals, and a total that is missing from the reply
        // becomes a dash, not a zero.
        QCOMPARE(tableColumn(board->table(), 3, 1), (QStringList{u"38"_s, u"—"_s, u"20.5"_s}));
        QCOMPARE(board->sendButton()->text(), u"שלח לחתימה (0)"_s);
        QVERIFY(!board->sendButton()->isEnabled() && !board->accountantButton()->isEnabled());

        // Tick order is send order; the header box ticks all and unticks all.
        board->setTicked(4, true);
        board->setAllTicked(true);
        // Staff member 4 was ticked first and keeps that place; ticking all then adds the others
        // in row order, which gives 4, 2, 3 and not 2, 3, 4.
        QCOMPARE(board->selection(), (QList<qint64>{4, 2, 3}));
        board->setAllTicked(false);
        QVERIFY(board->selection().isEmpty());
        board->setTicked(4, true);
        board->setTicked(2, true);
        QCOMPARE(board->accountantButton()->text(), u"לרואה חשבון (2)"_s);
        saveShot(window->root.get(), u"work_hours_board"_s);

        // "ביטול" sends nothing and keeps the ticks.
        fx->server.clearRequests();
        board->accountantButton()->click();
        answerDialog(false);
        QCOMPARE(fx->server.count(), 0);
        QCOMPARE(board->selection().size(), 2);

        // The bar's count of 2 is the length of the skipped list, so empty objects are enough
        // here. The board reply queued next answers the reload that follows a sending.
        fx->server.enqueue(CannedReply::json(
            200, QJsonObject{{u"success"_s, true}, {u"skipped"_s, QJsonArray{QJsonObject{}, QJsonObject{}}}}));
        fx->server.enqueue(CannedReply::json(200, boardReply()));
        board->accountantButton()->click();
        answerDialog(true);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשלח לרואה חשבון (דולגו 2 עובדים שלא חתומים)"_s), 10000);
        // Copied and not held by reference, because the reload of the board records further
        // requests while this one is still being checked.
        const RecordedRequest bulk = fx->server.at(0);
        QCOMPARE(bulk.apiPath(), u"/owner/work-hours-approval/bulk-send-to-accountant"_s);
        QCOMPARE(bulk.json.toObject().value(u"employee_ids"_s).toArray(), (QJsonArray{4, 2}));
        QTRY_COMPARE_WITH_TIMEOUT(fx->server.countFor(u"/owner/work-hours-approval/month-board"_s), 1, 10000);
        // Both loads must have ended before the next part clears the recorded requests; one still
        // under way would be counted there and shift the batch from index 0.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !board->isBoardLoading(), 10000);
        QVERIFY(board->selection().isEmpty());

        fx->server.clearRequests();
        board->setTicked(3, true);
        board->setTicked(2, true);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueue(CannedReply::json(200, boardReply()));
        board->sendButton()->click();
        answerDialog(true);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"בוצעה שליחה מרוכזת"_s), 10000);
        const RecordedRequest batch = fx->server.at(0);
        QCOMPARE(batch.apiPath(), u"/owner/work-hours-approval/batch-send"_s);
        QCOMPARE(queryOf(batch, u"month"_s), u"12"_s);
        QCOMPARE(batch.json.toObject().value(u"employee_ids"_s).toArray(), (QJsonArray{3, 2}));
        QCOMPARE(batch.json.toObject().value(u"channels"_s).toArray(), (QJsonArray{u"push"_s, u"sms"_s, u"email"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !board->isBoardLoading(), 10000);

        // Another month empties the board and the ticks and loads nothing.
        board->setTicked(4, true);
        fx->server.clearRequests();
        // No staff member is chosen, so the new period has no record to fetch, and the board waits
        // for its own load button. That is why the request count stays at zero.
        screen->chooseMonth(11);
        QVERIFY(board->rows().isEmpty());
        QVERIFY(board->selection().isEmpty());
        QVERIFY(board->sendButton()->isHidden());
        QCOMPARE(fx->server.count(), 0);
    }

    void varianceAndAnomalies()
    {
        open();
        WorkHoursVarianceCard *variance = screen->varianceCard();
        variance->setExpanded(true);
        QCOMPARE(variance->subtitleLabel()->text(), u"כל העובדים הפעילים"_s);
        QJsonArray rows;
        // Eleven staff members have variances from 1 to 11, and the last row adds -3.5 as a string
        // with no planned hours. That makes twelve rows, more than the chart shows, with one value
        // that must be parsed and one cell that has nothing to display.
        for (int i = 1; i <= 11; ++i)
            rows.append(QJsonObject{{u"name"_s, u"עובד מספר %1 ארוך"_s.arg(i)},
                                    {u"planned_monthly_hours"_s, 180},
                                    {u"actual_hours_from_attendance"_s, 180 + i},
                                    {u"variance_hours"_s, i}});
        rows.append(QJsonObject{{u"name"_s, u"גלית"_s}, {u"variance_hours"_s, u"-3.5"_s}});
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"rows"_s, rows}}));
        variance->loadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(variance->rows().size(), 12, 10000);
        QCOMPARE(variance->table()->rowCount(), 12);
        // The table keeps the order of the reply, so row 11 is the last one added, and its missing
        // planned hours show as a dash.
        QCOMPARE(variance->table()->item(11, 1)->text(), u"—"_s);
        auto *view = qobject_cast<QChartView *>(variance->chart());
        QVERIFY(view);
        auto *series = qobject_cast<QStackedBarSeries *>(view->chart()->series().constFirst());
        const QList<QBarSet *> sets = series->barSets();
        // The chart keeps the ten largest by size without regard to sign: 11, 10, 9, 8, 7, 6, 5,
        // 4, 3.5 and 3. The variances 2 and 1 fall out. The negative one is drawn upwards as 3.5
        // in the second set, at index 8.
        QCOMPARE(sets.at(0)->count(), 10);
        QCOMPARE(sets.at(0)->at(0), 11.0); // the largest first
        QCOMPARE(sets.at(1)->at(8), 3.5); // "-3.5" in the amber set, between 4 and 3
        QCOMPARE(sets.at(1)->color(), QColor::fromRgba(0xFF8B6914));
        auto *axis = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).constFirst());
        // The axis ends 15 percent above the tallest bar, here at 12.65 for a largest variance of
        // 11.
        QCOMPARE(axis->max(), 1.15 * 11);
        saveShot(variance, u"work_hours_variance"_s);

        // The current month's anomalies end today.
        WorkHoursAnomaliesCard *anomalies = screen->anomaliesCard();
        anomalies->setExpanded(true);
        screen->chooseYear(2026);
        screen->chooseMonth(1);
        QVERIFY(variance->rows().isEmpty());
        fx->server.clearRequests();
        // The reply has no count for duplicate days, and the card must show 0 for it instead of
        // dropping the line. The range runs from the first of the month to the clock's date, the
        // 15th, and not to the 31st.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"count"_s, 4}, {u"gps_out_of_fence_count"_s, 1}}));
        anomalies->loadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(anomalies->anomalies().has_value(), 10000);
        QCOMPARE(queryOf(fx->server.at(0), u"start_date"_s), u"2026-01-01"_s);
        QCOMPARE(queryOf(fx->server.at(0), u"end_date"_s), u"2026-01-15"_s);
        QCOMPARE(anomalies->lines(), (QStringList{u"פתוחים: 4"_s, u"כפילויות יום: 0"_s, u"GPS מחוץ לגדר: 1"_s}));
    }

    void exports()
    {
        RecordingShareSink shares;
        FakeUrlLauncher launcher;
        open();
        WorkHoursExportsCard *card = screen->exportsCard();
        card->setExpanded(true);
        QCOMPARE(card->exportButtons().size(), 19);
        saveShot(window->root.get(), u"work_hours_exports"_s);

        // The name comes without an ending, so the card has to add ".csv" from the format. The
        // shared bytes are compared exactly, which means that no byte order mark may be put in
        // front of them.
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"export_csv"_s, u"a,b"_s}, {u"filename"_s, u"report"_s}}));
        card->exportAttendanceMonth(u"csv"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 1, 10000);
        QCOMPARE(shares.payloads.first().fileName, u"report.csv"_s);
        QCOMPARE(shares.payloads.first().mimeType, u"text/csv; charset=utf-8"_s);
        QCOMPARE(shares.bytes.first(), QByteArray("a,b"));
        QCOMPARE(queryOf(fx->server.last(), u"person_type"_s), u"employee"_s);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"שיתוף או הורדה — דוח נוכחות"_s), 10000);

        // Each case pairs an answer with the one bar it must give. The employees export does not
        // follow an address and reports that there is no content. An answer without content or
        // address lists its keys, while an empty export_csv counts as no content. With an address
        // the bar names the file, or the requested kind when the answer has no name; it is shown
        // for the plain http address too, although that one is not opened.
        const struct {
            std::function<QCoro::Task<>()> run;
            QJsonObject answer;
            QString snack;
        } cases[] = {
            {[&] { return card->exportEmployeesMonth(u"xlsx"_s); },
             {{u"url"_s, u"https://files.example/e.xlsx"_s}},
             u"ייצוא עובדים: אין תוכן ייצוא בתשובת השרת"_s},
            {[&] { return card->exportAccountantFile(u"bituach_leumi"_s); },
             {{u"message"_s, u"נשלח"_s}, {u"filename"_s, u"b.xml"_s}},
             u"תשובת ייצוא ללא קישור: message, filename"_s},
            {[&] { return card->exportAccountantFile(u"payroll"_s); },
             {{u"export_csv"_s, u""_s}},
             u"ייצוא רו\"ח: אין תוכן ייצוא בתשובת השרת"_s},
            {[&] { return card->exportAccountantFile(u"hilan"_s); },
             {{u"url"_s, u"http://files.example/h.csv"_s}},
             u"הורדה: hilan"_s},
            {[&] { return card->exportAccountantFile(u"priority"_s); },
             {{u"url"_s, u"https://files.example/p.csv"_s}, {u"filename"_s, u"p.csv"_s}},
             u"הורדה: p.csv"_s},
        };
        for (const auto &c : cases) {
            bridge->clear();
            fx->server.enqueue(CannedReply::json(200, c.answer));
            // A QCoro task starts running as soon as it is called and goes on when the returned
            // task is dropped, so the end is seen by polling isExportBusy().
            c.run();
            QTRY_VERIFY_WITH_TIMEOUT(!card->isExportBusy(), 10000);
            QCOMPARE(bridge->snacks, QStringList{c.snack});
        }
        // Plain http to another machine is never opened; https is.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://files.example/p.csv"_s)});

        // A name with "../" is shared under its bare name.
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"export_csv"_s, u"x"_s}, {u"filename"_s, u"../../oketz"_s}}));
        card->exportAccountantFile(u"oketz"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 2, 10000);
        QCOMPARE(shares.payloads.last().fileName, u"oketz.csv"_s);
        QVERIFY(!shares.payloads.last().filePath.contains(u".."_s));

        // A 404 falls back on the employees export in "json".
        fx->server.clearRequests();
        // The first request gets the 404 and the second reply serves the fallback. That reply has
        // no content either, because the test looks at where the second request went and not at a
        // file.
        fx->server.enqueue(CannedReply::json(404, QJsonObject{{u"code"_s, u"rest_no_route"_s}}));
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"message"_s, u"x"_s}}));
        card->exportAccountantFile(u"michpal"_s);
        QTRY_COMPARE_WITH_TIMEOUT(fx->server.count(), 2, 10000);
        QCOMPARE(fx->server.at(1).apiPath(), u"/owner/reports/employees/export"_s);
        QCOMPARE(queryOf(fx->server.at(1), u"format"_s), u"json"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!card->isExportBusy(), 10000);

        // While one runs every export button is disabled; the full report stays on.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"export_csv"_s, u"a"_s}}).delayed(1500));
        // The answer is held back 1500 ms, which leaves time to look at the buttons. The lock must
        // already be set when this call returns, since isExportBusy() is checked without any
        // waiting, and it has to be released once the answer has been handled.
        card->exportEmployeesMonth(u"csv"_s);
        QVERIFY(card->isExportBusy());
        for (QPushButton *button : card->exportButtons())
            QVERIFY(!button->isEnabled());
        QVERIFY(card->fullReportButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!card->isExportBusy(), 10000);
        QVERIFY(card->exportButtons().first()->isEnabled());
    }
};

NUVELA_TEST_MAIN(TstWorkHoursMonthTools)
#include "tst_work_hours_month_tools.moc"
