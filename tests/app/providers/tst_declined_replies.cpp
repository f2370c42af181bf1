// A reply with a success status whose `success` is anything but true is a
// failure for every holder operation and for the staff clock: nothing is
// stored, and the caller gets the reply's message (or the holder's own
// failure text when the reply has none).

#include "providers/attendance_provider.h"
#include "providers/cloud_provider.h"
#include "providers/expense_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/attendance/employee_schedule_clock_in.h"
#include "services/shell/widget_sync_service.h"

#include "silent_conversation.h"
#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// This text differs from every fallback in the table, so comparing it shows whether the reply's
// own message or the holder's text came through.
const QString kServerMessage = u"המעון סגור היום"_s;

// One complete set of callers for a single operation. A new set is built for each run, so an error
// or a stored value cannot pass from one operation to the next. The clock is held by reference and
// must outlive the set.
struct Holders {
    OwnerProvider owner;
    AttendanceProvider attendance;
    ExpenseProvider expenses;
    CloudProvider cloud;
    ApiService api;
    SilentConversation screen;
    FakeClock &clock;

    explicit Holders(FakeClock &c) : clock(c)
    {
        // The owner and cloud operations take no token argument, so their token is set here. The
        // attendance, expense and clock calls get theirs per call.
        owner.setToken(u"tok"_s);
        cloud.setToken(u"tok"_s);
        // A fixed answer, so the attendance rows do not depend on the network of the machine
        // running the tests.
        attendance.setOnlineCheck([] { return true; });
    }
};

// What an operation reported: whether it failed, and the text it gave.
struct Verdict {
    bool failed = false;
    QString text;
};

// The text of the clock's error, or "recorded" when it did not fail.
template <typename T>
Verdict clockVerdict(const Outcome<T> &out)
{
    // The success text matters too: the declined test prints it when an operation that should have
    // failed did not.
    return out.error ? Verdict{true, out.message()} : Verdict{false, u"recorded"_s};
}

// One table row. `run` drives the operation to its end and turns its own way of reporting into a
// Verdict, so both tests can treat all the rows alike.
struct Operation {
    const char *name;
    QString fallback; // the text when the reply carries no message
    std::function<Verdict(Holders &)> run;
};

// The list is built once and returned by reference, so the indexes handed out by the data function
// still point to the same rows in the test.
const QList<Operation> &operations()
{
    static const QList<Operation> rows{
        {"owner dashboard load", u"שגיאה"_s,
         [](Holders &h) {
             runTask(h.owner.loadDashboard(), h.clock);
             // Failure is read from the missing dashboard, not from the error, so the row also
             // shows that nothing was stored.
             return Verdict{!h.owner.dashboard().has_value(), h.owner.error().value_or(QString())};
         }},
        {"owner staff load", u"שגיאה"_s,
         [](Holders &h) {
             runTask(h.owner.loadEmployees(), h.clock);
             return Verdict{h.owner.error().has_value(), h.owner.error().value_or(QString())};
         }},
        {"owner classes load", u"שגיאה"_s,
         [](Holders &h) {
             runTask(h.owner.loadClasses(false), h.clock);
             return Verdict{h.owner.error().has_value(), h.owner.error().value_or(QString())};
         }},
        {"owner settings load", u"שגיאה"_s,
         [](Holders &h) {
             runTask(h.owner.loadSettings(), h.clock);
             return Verdict{!h.owner.settings().has_value(), h.owner.error().value_or(QString())};
         }},
        {"owner operation with a reply", u"שגיאה"_s,
         [](Holders &h) {
             const auto out = runTask(h.owner.getChild(4), h.clock);
             // The outer value is the task's result. The optional inside it is empty when no child
             // came back.
             return Verdict{!out.value->has_value(), h.owner.error().value_or(QString())};
         }},
        {"owner operation with a flag", u"שגיאה"_s,
         [](Holders &h) {
             const auto out = runTask(h.owner.deleteChild(4), h.clock);
             return Verdict{!*out.value, h.owner.error().value_or(QString())};
         }},
        {"owner layout save", u"שגיאה"_s,
         [](Holders &h) {
             const auto out = runTask(h.owner.saveOwnerUiLayout({{u"layout_version"_s, 2}}), h.clock);
             // The sense is reversed here: the optional holds the failure text, so an empty one
             // means the layout was saved.
             return Verdict{out.value->has_value(), out.value->value_or(QString())};
         }},
        {"attendance mark", u"שגיאה ברישום הכניסה"_s,
         [](Holders &h) {
             const auto out = runTask(h.attendance.markAttendance(u"tok"_s, 4, u"child"_s), h.clock);
             return Verdict{!*out.value, h.attendance.error().value_or(QString())};
         }},
        {"today's attendance load", u"שגיאה בטעינת הנוכחות"_s,
         [](Holders &h) {
             runTask(h.attendance.loadTodayAttendance(u"tok"_s), h.clock);
             return Verdict{h.attendance.error().has_value(), h.attendance.error().value_or(QString())};
         }},
        {"expense list load", u"שגיאה בטעינת הוצאות"_s,
         [](Holders &h) {
             runTask(h.expenses.loadExpenses(u"tok"_s), h.clock);
             // The expense holder reports through message(), which is empty after a load that
             // worked.
             return Verdict{h.expenses.message().has_value(), h.expenses.message().value_or(QString())};
         }},
        {"cloud connections load", u"הפעולה נכשלה"_s,
         [](Holders &h) {
             runTask(h.cloud.loadConnections(), h.clock);
             return Verdict{h.cloud.error().has_value(), h.cloud.error().value_or(QString())};
         }},
        {"cloud connection completed", u"הפעולה נכשלה"_s,
         [](Holders &h) {
             const auto out = runTask(h.cloud.completeCallback(u"google_drive"_s, u"c"_s, u"s"_s), h.clock);
             return Verdict{!*out.value, h.cloud.error().value_or(QString())};
         }},
        {"staff clock-in", u"הכניסה לא נרשמה"_s,
         [](Holders &h) {
             // The clock calls work without a holder, so failure and text both come from the
             // task's Outcome.
             return clockVerdict(runTask(employeeClockInRespectingSchedule(h.screen, h.api, u"tok"_s), h.clock));
         }},
        {"staff clock-out", u"היציאה לא נרשמה"_s,
         [](Holders &h) {
             return clockVerdict(runTask(employeeClockOutRespectingGps(h.screen, h.api, u"tok"_s, false), h.clock));
         }},
    };
    return rows;
}

} // namespace

class TstDeclinedReplies : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<WidgetSyncService> tiles;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ApiTestFixture>();
        tiles = std::make_unique<WidgetSyncService>();
        // The service is reached through a shared raw pointer, while `tiles` keeps the ownership.
        WidgetSyncService::setInstance(tiles.get());
    }
    void cleanup()
    {
        QTest::qWait(20); // requests of destroyed clients end on the next pass
        // The shared pointer is cleared before its object is destroyed, so it never dangles. The
        // fixture goes last, after everything that may still use its server.
        WidgetSyncService::setInstance(nullptr);
        tiles.reset();
        fx.reset();
    }

    void declinedReplyIsAFailure_data()
    {
        // The data row carries an index into operations(), which spares the struct and its
        // function from being passed as test data.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("withMessage");
        for (int i = 0; i < operations().size(); ++i) {
            const char *name = operations().at(i).name;
            QTest::addRow("%s, false with a message", name)
                << i << QJsonObject{{u"success"_s, false}, {u"message"_s, kServerMessage}} << true;
            // The text "true" is not the boolean true, so it must count as a refusal. With no
            // message in the reply, the row's fallback is expected.
            QTest::addRow("%s, the text true", name) << i << QJsonObject{{u"success"_s, u"true"_s}} << false;
        }
    }
    void declinedReplyIsAFailure()
    {
        QFETCH(int, operation);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, withMessage);
        const Operation &row = operations().at(operation);
        // A default reply is used instead of a queue, so a row need not say how many requests its
        // operation makes.
        fx->server.setDefaultReply(CannedReply::json(200, reply));
        Holders holders(fx->clock);
        const Verdict verdict = row.run(holders);
        QVERIFY2(verdict.failed, qPrintable(verdict.text));
        QCOMPARE(verdict.text, withMessage ? kServerMessage : row.fallback);
        // Nothing was counted as done on the way: no tile sync after the
        // dashboard, no reload after the flag operation.
        QCOMPARE(fx->server.countFor(u"/owner/widget/snapshot"_s), 0);
        QCOMPARE(fx->server.countFor(u"/owner/children"_s), 0);
    }

    // The same operations still succeed on a reply that says so.
    void acceptedReplyIsASuccess()
    {
        // The empty list is there for the expense load, which treats a success without `expenses`
        // as a failure.
        fx->server.setDefaultReply(
            CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"expenses"_s, QJsonArray()}}));
        for (const Operation &row : operations()) {
            Holders holders(fx->clock);
            const Verdict verdict = row.run(holders);
            // All the operations share one test function here, so the row's name is the only clue
            // to which one failed. The first failure ends the loop.
            QVERIFY2(!verdict.failed, row.name);
        }
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for Q_OBJECT to
// link.
NUVELA_TEST_GUILESS_MAIN(TstDeclinedReplies)
#include "tst_declined_replies.moc"
