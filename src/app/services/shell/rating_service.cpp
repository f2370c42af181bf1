/*
 * Applies the timing rules for the rating prompt to times and flags held in Preferences, and opens
 * the dialog through an installed presenter. markFirstSeenIfNeeded() starts the first waiting
 * period, maybeShow() asks isDue() and records the showing, and rememberRating() lengthens the
 * next gap.
 */
#include "services/shell/rating_service.h"

#include "services/platform/preferences.h"
#include "utils/clock.h"

#include <QPointer>

namespace nuvela {

namespace {

RatingService::DialogPresenter &ratingDialogPresenter()
{
    static RatingService::DialogPresenter instance;
    return instance;
}

double daysBetween(qint64 fromMs, qint64 toMs)
{
    // Fractions count: 6 days and 12 hours is 6.5, still below the 7 needed.
    return double(toMs - fromMs) / double(RatingService::kDayMs);
}

} // namespace

RatingService &RatingService::instance()
{
    static RatingService service;
    return service;
}

QCoro::Task<> RatingService::markFirstSeenIfNeeded()
{
    Preferences &prefs = Preferences::instance();
    if (!prefs.contains(kFirstSeenKey))
        prefs.setValue(kFirstSeenKey, Clock::instance().nowMs());
    co_return;
}

bool RatingService::isDue(qint64 nowMs)
{
    const Preferences &prefs = Preferences::instance();
    if (prefs.flag(kNeverAgainKey))
        return false;
    // Without a stored first-seen time the default is now, so zero days have passed and no prompt
    // is due.
    const qint64 firstSeen = prefs.value(kFirstSeenKey, nowMs).toLongLong();
    if (daysBetween(firstSeen, nowMs) < kFirstPromptDays)
        return false;
    const qint64 lastShown = prefs.value(kLastShownKey, 0).toLongLong();
    if (lastShown > 0) {
        // Any stored rating other than 0 selects the longer gap. A prompt shown on day 10 is due
        // again on day 24 without a rating, or on day 40 with one.
        const double gap = prefs.value(kLastValueKey, 0).toLongLong() != 0 ? kGapAfterRatingDays : kGapDays;
        if (daysBetween(lastShown, nowMs) < gap)
            return false;
    }
    return true;
}

QCoro::Task<> RatingService::maybeShow(QObject *context)
{
    const QPointer<QObject> mounted(context);
    if (m_shownThisRun || !mounted)
        co_return;
    const qint64 now = Clock::instance().nowMs();
    if (!isDue(now) || !mounted)
        co_return;
    // Set before the dialog is awaited, so a second call while it is open returns early.
    m_shownThisRun = true;
    Preferences::instance().setValue(kLastShownKey, now);
    if (!mounted || !ratingDialogPresenter())
        co_return;
    // A copy, so the callable outlives the wait even if setDialogPresenter() replaces the stored
    // one meanwhile.
    const DialogPresenter show = ratingDialogPresenter();
    co_await show(mounted.data());
}

void RatingService::rememberRating(int rating)
{
    Preferences::instance().setValue(kLastValueKey, rating);
}

void RatingService::setDialogPresenter(DialogPresenter dialogPresenter)
{
    ratingDialogPresenter() = std::move(dialogPresenter);
}

} // namespace nuvela
