// When the rating prompt may come: the first week, the gaps after a prompt
// (with and without a rating), "never again", and once per run.

#include "services/shell/rating_service.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {
constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = RatingService::kDayMs;
} // namespace

class TstRatingService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    // The fakes are rebuilt by init() for each test and each data row, so stored times never reach
    // the next one.
    std::unique_ptr<FakePreferences> prefs;
    // Counts the calls of the presenter set in init(), which stands in for the dialog.
    int shown = 0;

    // Runs one prompt attempt to its end, so `shown` is final on return. The context is a live
    // object, since a null one shows nothing (see goneContextShowsNothing).
    void maybeShow()
    {
        QObject context;
        auto out = runTask(RatingService::instance().maybeShow(&context));
        QVERIFY(out.ok());
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<FakeClock>();
        prefs = std::make_unique<FakePreferences>();
        shown = 0;
        // The service is one object for the whole process; without the reset, a prompt in an
        // earlier test would block this one as already shown in this run.
        RatingService::instance().resetForTests();
        // Counts and finishes at once without giving a rating, so after a prompt the 14-day gap
        // applies, not the 30-day one.
        RatingService::setDialogPresenter([this](QObject *) -> QCoro::Task<> {
            ++shown;
            co_return;
        });
    }
    void cleanup()
    {
        // The presenter captures this object, so the service must not keep it beyond the test.
        RatingService::setDialogPresenter({});
        prefs.reset();
        clock.reset();
    }

    void firstSeenIsWrittenOnce()
    {
        const qint64 start = clock->nowMs();
        runTask(RatingService::instance().markFirstSeenIfNeeded());
        QCOMPARE(prefs->value(RatingService::kFirstSeenKey).toLongLong(), start);
        // A day later the stored time must still be the first one; were it rewritten, the first
        // week would start over.
        clock->advance(std::chrono::milliseconds(kDay));
        runTask(RatingService::instance().markFirstSeenIfNeeded());
        QCOMPARE(prefs->value(RatingService::kFirstSeenKey).toLongLong(), start);
    }

    void rules_data()
    {
        // Times are given as ages in milliseconds, which rules() turns into stored moments; with
        // -1 the key stays unset.
        QTest::addColumn<qint64>("sinceFirstSeen"); // -1: none stored
        QTest::addColumn<qint64>("sinceLastShown"); // -1: never shown
        QTest::addColumn<int>("lastValue");
        QTest::addColumn<bool>("neverAgain");
        QTest::addColumn<bool>("due");
        QTest::newRow("new device") << qint64(-1) << qint64(-1) << 0 << false << false;
        // 168 hours less one: the last full hour before the week is over.
        QTest::newRow("6 days 23 hours") << 7 * kDay - kHour << qint64(-1) << 0 << false << false;
        QTest::newRow("7 days") << 7 * kDay << qint64(-1) << 0 << false << true;
        QTest::newRow("shown 13 days ago") << 60 * kDay << 13 * kDay << 0 << false << false;
        QTest::newRow("shown 14 days ago") << 60 * kDay << 14 * kDay << 0 << false << true;
        // The rating of 5 stretches the gap from 14 to 30 days, so 29 days, enough without a
        // rating, is too early here.
        QTest::newRow("rated, 29 days") << 60 * kDay << 29 * kDay << 5 << false << false;
        QTest::newRow("rated, 30 days") << 60 * kDay << 30 * kDay << 5 << false << true;
        // At 60 days and never shown, the prompt would be due but for the flag.
        QTest::newRow("never again") << 60 * kDay << qint64(-1) << 0 << true << false;
    }
    void rules()
    {
        QFETCH(qint64, sinceFirstSeen);
        QFETCH(qint64, sinceLastShown);
        QFETCH(int, lastValue);
        QFETCH(bool, neverAgain);
        QFETCH(bool, due);
        const qint64 now = clock->nowMs();
        if (sinceFirstSeen >= 0)
            prefs->setValue(RatingService::kFirstSeenKey, now - sinceFirstSeen);
        if (sinceLastShown >= 0)
            prefs->setValue(RatingService::kLastShownKey, now - sinceLastShown);
        if (lastValue)
            prefs->setValue(RatingService::kLastValueKey, lastValue);
        if (neverAgain)
            prefs->setValue(RatingService::kNeverAgainKey, true);
        // The rule is asked directly first, then maybeShow() has to come to the same answer from
        // the stored values.
        QCOMPARE(RatingService::isDue(now), due);
        maybeShow();
        QCOMPARE(shown, due ? 1 : 0);
    }

    void showsAtMostOncePerRunAndCountsAsShown()
    {
        runTask(RatingService::instance().markFirstSeenIfNeeded());
        // Eight days are past the first week, so the first attempt shows the prompt.
        clock->advance(std::chrono::milliseconds(8 * kDay));
        maybeShow();
        QCOMPARE(shown, 1);
        QVERIFY(RatingService::instance().shownThisRun());
        // The presenter gave no rating, yet the time of the prompt is stored: being shown is
        // enough to start the gap.
        QCOMPARE(prefs->value(RatingService::kLastShownKey).toLongLong(), clock->nowMs());
        // Two rules hold the prompt back now: it was shown in this run, and only 10 of the 14 days
        // are over. The reset below lifts the first, so the second is tested alone.
        clock->advance(std::chrono::milliseconds(10 * kDay));
        maybeShow();
        QCOMPARE(shown, 1);
        // A new run: the gap counts from the last prompt, whatever the answer was.
        RatingService::instance().resetForTests();
        maybeShow();
        QCOMPARE(shown, 1);
        // 10 + 4 = 14 days since the prompt, and this run has shown none yet.
        clock->advance(std::chrono::milliseconds(4 * kDay));
        maybeShow();
        QCOMPARE(shown, 2);
    }

    void aRatingLengthensTheGap()
    {
        const qint64 now = clock->nowMs();
        // First seen 60 days ago takes the first week out of play; 20 days since the prompt lie
        // between the two gaps of 14 and 30.
        prefs->setValue(RatingService::kFirstSeenKey, now - 60 * kDay);
        prefs->setValue(RatingService::kLastShownKey, now - 20 * kDay);
        QVERIFY(RatingService::isDue(now)); // 14 days are over
        // The rating changes the length of the gap but not its start: days still count from the
        // prompt, 20 + 9 = 29 and 20 + 10 = 30.
        RatingService::rememberRating(4);
        QVERIFY(!RatingService::isDue(now)); // now 30 days count
        QVERIFY(!RatingService::isDue(now + 9 * kDay)); // 29 days after the prompt
        QVERIFY(RatingService::isDue(now + 10 * kDay)); // 30 days
    }

    void goneContextShowsNothing()
    {
        // After 8 days the prompt is due, so the null context alone stops it. The run is not used
        // up either, and a later attempt can still show it.
        prefs->setValue(RatingService::kFirstSeenKey, clock->nowMs() - 8 * kDay);
        runTask(RatingService::instance().maybeShow(nullptr));
        QCOMPARE(shown, 0);
        QVERIFY(!RatingService::instance().shownThisRun());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstRatingService)
#include "tst_rating_service.moc"
