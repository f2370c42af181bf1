#pragma once

// Decides when to ask the user to rate the program: not before 7 days after
// the router was first built on this device, then 14 days after the last
// prompt (30 once a rating was given), never once "never again" is set, and
// at most once per run. The dialog belongs to the window layer, which
// installs it as the presenter; without one nothing is shown.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace nuvela {

class RatingService {
public:
    static inline const QString kFirstSeenKey = QStringLiteral("nuvela_rating_first_seen_at");
    static inline const QString kLastShownKey = QStringLiteral("nuvela_rating_last_shown_at");
    static inline const QString kLastValueKey = QStringLiteral("nuvela_rating_last_value");
    static inline const QString kNeverAgainKey = QStringLiteral("nuvela_rating_never_again");
    static constexpr qint64 kDayMs = 86'400'000;
    static constexpr double kFirstPromptDays = 7;
    static constexpr double kGapDays = 14;
    static constexpr double kGapAfterRatingDays = 30;

    static RatingService &instance();

    // Stores the first-seen time (now) when none is stored.
    QCoro::Task<> markFirstSeenIfNeeded();
    // Shows the dialog over `context` when the rules allow it; completes
    // when the dialog closes.
    QCoro::Task<> maybeShow(QObject *context);
    // Whether the rules allow a prompt at `nowMs` (the run's flag aside).
    static bool isDue(qint64 nowMs);

    bool shownThisRun() const { return m_shownThisRun; }
    // A rating sent: the longer gap applies from now on.
    static void rememberRating(int rating);

    using DialogPresenter = std::function<QCoro::Task<>(QObject *context)>;
    static void setDialogPresenter(DialogPresenter presenter);

    // Tests: a new run.
    void resetForTests() { m_shownThisRun = false; }

private:
    bool m_shownThisRun = false;
};

} // namespace nuvela
