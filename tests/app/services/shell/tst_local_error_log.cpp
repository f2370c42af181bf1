/*
 * Records failures, loads them back and clears them, checking both the entries returned and the
 * raw JSON text kept in the preferences under one key. Each test builds its own fake preferences
 * before it touches the log, and those that record also set up a fake clock. The log's calls are
 * coroutines, so the wait helpers run a task to its end before the next step starts. That order
 * matters: a load directly after a record has to see the new entry.
 */
#include "services/shell/local_error_log.h"
#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString kKey = u"nuvela_local_error_log_v1"_s;

// The task is taken by value and moved on, because a QCoro task cannot be copied.
template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
// Both overloads fit a Task<>; the plain function wins over the template.
void wait(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace

class TestLocalErrorLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsNewestHundredFiftyNewestFirst()
    {
        test::FakePreferences prefs;
        test::FakeClock clock;
        // One more than the log keeps: "failure 1" drops out, leaving 151 down to 2.
        for (int i = 1; i <= 151; ++i)
            wait(LocalErrorLog::record(u"api"_s, u"failure %1"_s.arg(i)));
        const QList<QVariantMap> entries = wait(LocalErrorLog::load());
        QCOMPARE(entries.size(), 150);
        QCOMPARE(entries.first().value(u"message"_s).toString(), u"failure 151"_s);
        QCOMPARE(entries.last().value(u"message"_s).toString(), u"failure 2"_s);
    }

    void storesEntryInKeyOrderAndCodeOnlyWhenGiven()
    {
        test::FakePreferences prefs;
        // The milliseconds are set so that the stored time has to show them as .381.
        test::FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 381)));
        wait(LocalErrorLog::record(u"api"_s, u"POST /x → 500 — שגיאה"_s, u"server_error"_s));
        // An empty code counts as none: the entry gets no code key, just as when the argument is
        // left out.
        wait(LocalErrorLog::record(u"auth_wrapper"_s, u"no code"_s, u""_s));
        wait(LocalErrorLog::record(u"auth_wrapper"_s, u"absent code"_s));

        const QString stored = prefs.value(kKey).toString();
        // The raw text is searched because a QVariantMap sorts its keys, so loaded entries could
        // not show the stored order.
        QVERIFY2(stored.contains(u"{\"t\":\"2025-03-04T09:05:07.381\",\"context\":\"api\",\"code\":\"server_error\","
                                 "\"message\":\"POST /x → 500 — שגיאה\"}"_s),
                 qPrintable(stored));
        const QList<QVariantMap> entries = wait(LocalErrorLog::load());
        QCOMPARE(entries.size(), 3);
        // Newest first: 0 is "absent code", 1 is "no code", 2 is the entry with a code.
        QVERIFY(!entries.at(0).contains(u"code"_s));
        QVERIFY(!entries.at(1).contains(u"code"_s));
        QCOMPARE(entries.at(2).value(u"code"_s).toString(), u"server_error"_s);
    }

    void unreadableStoredValueGivesFreshList_data()
    {
        QTest::addColumn<QString>("stored");
        // This row breaks off in mid-JSON; the next two parse well but are not arrays.
        QTest::newRow("not JSON") << u"[{\"t\":"_s;
        QTest::newRow("object") << u"{\"a\":1}"_s;
        QTest::newRow("number") << u"42"_s;
    }
    void unreadableStoredValueGivesFreshList()
    {
        QFETCH(QString, stored);
        test::FakePreferences prefs;
        test::FakeClock clock;
        prefs.setValue(kKey, stored);
        QCOMPARE(wait(LocalErrorLog::load()).size(), 0);

        // Recording over the damaged value replaces it, so exactly one entry is there afterwards.
        wait(LocalErrorLog::record(u"api"_s, u"after damage"_s));
        const QList<QVariantMap> entries = wait(LocalErrorLog::load());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(u"message"_s).toString(), u"after damage"_s);
    }

    void loadSkipsElementsThatAreNotEntries()
    {
        test::FakePreferences prefs;
        prefs.setValue(kKey, u"[{\"t\":\"x\",\"context\":\"api\",\"message\":\"m\"}, 3, \"junk\"]"_s);
        QCOMPARE(wait(LocalErrorLog::load()).size(), 1);
    }

    void clearRemovesEverything()
    {
        test::FakePreferences prefs;
        test::FakeClock clock;
        QCOMPARE(wait(LocalErrorLog::load()).size(), 0);
        wait(LocalErrorLog::record(u"api"_s, u"one"_s));
        wait(LocalErrorLog::clear());
        // The key itself must go; a stored empty list would fail here.
        QVERIFY(!prefs.contains(kKey));
        QCOMPARE(wait(LocalErrorLog::load()).size(), 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestLocalErrorLog)
#include "tst_local_error_log.moc"
