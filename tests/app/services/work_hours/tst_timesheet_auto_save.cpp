// The timesheet's per-day auto-save on the fake clock: the 800 ms wait
// that each change restarts, the instant status save, the save states and
// their chip times, one day's saves in order, the staff member a save
// belongs to, and the waiting saves sent when the editor closes.

#include "services/work_hours/timesheet_auto_save.h"

#include "support/fake_clock.h"
#include "support/test_main.h"
#include "utils/errors.h"

#include <QPointer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;
using timesheet::SaveState;

namespace {

struct Sent {
    qint64 employeeId;
    QJsonObject row;
};

// A save that takes `ms` on the clock and fails when told to.
QCoro::Task<> fakeSave(qint64 ms, bool fail)
{
    co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
    if (fail)
        throw AppException(u"נכשל"_s);
}

QJsonObject day(const QString &date, const QString &checkIn = {}, const QString &status = u"arrived"_s)
{
    return {{u"date"_s, date}, {u"status"_s, status}, {u"check_in_1"_s, checkIn}, {u"day_name"_s, u"שני"_s}};
}

} // namespace

class TstTimesheetAutoSave : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    QList<Sent> sent;
    qint64 saveMs = 100;
    QStringList failing; // dates whose saves fail

    TimesheetAutoSave *make(QObject *parent = nullptr)
    {
        return new TimesheetAutoSave(
            [this](qint64 employeeId, QJsonObject row) {
                sent.append({employeeId, row});
                return fakeSave(saveMs, failing.contains(row.value(u"date"_s).toString()));
            },
            parent);
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<FakeClock>();
        sent.clear();
        saveMs = 100;
        failing.clear();
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.reset();
    }

    void editsWithinTheWaitSendOnce()
    {
        std::unique_ptr<TimesheetAutoSave> save(make());
        save->schedule(7, day(u"2026-01-05"_s, u"08"_s));
        clock->advance(500);
        save->schedule(7, day(u"2026-01-05"_s, u"08:0"_s));
        clock->advance(500);
        save->schedule(7, day(u"2026-01-05"_s, u"08:00:00"_s));
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::pending);
        clock->advance(799);
        QVERIFY(sent.isEmpty());
        clock->advance(1);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().row.value(u"check_in_1"_s).toString(), u"08:00"_s);
        QVERIFY(!sent.first().row.contains(u"day_name"_s));
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saving);
        clock->advance(100);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saved);
        clock->advance(1599);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saved);
        clock->advance(1);
        QCOMPARE(save->state(7, u"2026-01-05"_s), std::nullopt);
    }

    void aStatusChoiceSavesAtOnce()
    {
        std::unique_ptr<TimesheetAutoSave> save(make());
        save->schedule(7, day(u"2026-01-05"_s, u"08:00"_s));
        clock->advance(300);
        save->schedule(7, day(u"2026-01-05"_s, u"08:00"_s, u"sick"_s), true);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().row.value(u"status"_s).toString(), u"sick"_s);
        // The cancelled wait sends nothing.
        clock->advance(2000);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(save->waitingCount(), 0);
    }

    void aFailureMarksThatDayOnly()
    {
        std::unique_ptr<TimesheetAutoSave> save(make());
        failing = {u"2026-01-05"_s};
        save->schedule(7, day(u"2026-01-05"_s), true);
        save->schedule(7, day(u"2026-01-06"_s), true);
        clock->advance(100);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::error);
        QCOMPARE(save->state(7, u"2026-01-06"_s), SaveState::saved);
        // The error stays until the day changes; a later success shows "נשמר" again.
        clock->advance(5000);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::error);
        failing.clear();
        save->schedule(7, day(u"2026-01-05"_s));
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::pending);
        clock->advance(900);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saved);
    }

    // A change while the day is being stored waits for that request; only
    // the newest values follow it, so they are the ones stored last.
    void oneDaysSavesGoOneAfterAnother()
    {
        std::unique_ptr<TimesheetAutoSave> save(make());
        saveMs = 1000;
        save->schedule(7, day(u"2026-01-05"_s, u"07:00"_s), true);
        save->schedule(7, day(u"2026-01-05"_s, u"07:10"_s), true);
        save->schedule(7, day(u"2026-01-05"_s, u"07:20"_s), true);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(save->runningCount(), 1);
        clock->advance(1000);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().row.value(u"check_in_1"_s).toString(), u"07:20"_s);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saving);
        clock->advance(1000);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(save->state(7, u"2026-01-05"_s), SaveState::saved);
        // Other days do not wait for it.
        save->schedule(7, day(u"2026-01-05"_s, u"07:30"_s), true);
        save->schedule(7, day(u"2026-01-06"_s), true);
        QCOMPARE(sent.size(), 4);
    }

    // A save belongs to the staff member it was scheduled for, and one
    // member's day does not share a state with another's.
    void eachSaveKeepsItsStaffMember()
    {
        std::unique_ptr<TimesheetAutoSave> save(make());
        save->schedule(7, day(u"2026-01-05"_s));
        save->schedule(9, day(u"2026-01-05"_s));
        QCOMPARE(save->waitingCount(), 2);
        clock->advance(800);
        QCOMPARE(sent.size(), 2);
        QCOMPARE((QList<qint64>{sent.at(0).employeeId, sent.at(1).employeeId}), (QList<qint64>{7, 9}));
        QCOMPARE(save->state(8, u"2026-01-05"_s), std::nullopt);
        save->schedule(7, QJsonObject{{u"status"_s, u"sick"_s}}, true);
        QCOMPARE(sent.size(), 2); // no date, no save
    }

    void closingSendsTheWaitingDays()
    {
        auto *owner = new QObject;
        QPointer<TimesheetAutoSave> save = make(owner);
        save->schedule(7, day(u"2026-01-05"_s, u"08:00"_s));
        save->schedule(7, day(u"2026-01-06"_s, u"09:00"_s));
        clock->advance(200);
        save->finish();
        delete owner;
        QVERIFY(save);
        QCOMPARE(sent.size(), 2);
        clock->advance(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!save);
        // Nothing waits any more.
        clock->advance(2000);
        QCOMPARE(sent.size(), 2);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstTimesheetAutoSave)
#include "tst_timesheet_auto_save.moc"
