#pragma once

// The window's side of app links: the single-instance hand-over at start,
// and what each recognised link opens (DeepLinkService parses them).
//
// Screens a link opens are looked up by route name among the pages
// registered with Navigator::registerPage; a screen not registered yet opens
// as a titled placeholder page. The names:
//   "waiting_at_gate", "journal", "emergency_report", "messages",
//   "pending_attendance", "daily_schedule",
//   "employee_work_hours_approval" (arguments "year", "month": int, each
//   only when the link gave it).
//
// An invitation link that arrives while nobody is signed in sets the role
// router's preference AuthWrapper::kPendingInvitationKey, so the router
// opens the invitations after the next sign-in.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

class QWidget;

namespace nuvela {

struct DeepLinkResult;
struct OverlayIdentity;

class DeepLinkNavigation {
public:
    static constexpr std::chrono::milliseconds kLinkSnackDuration{2000};
    static constexpr std::chrono::milliseconds kPanicSnackDuration{4000};

    // At start, before the window is built: when the command line carries a
    // link and the program already runs for this user, hands the link over
    // and answers true (this start should then end). Otherwise this start
    // becomes the one that takes later links.
    static bool handOverToRunningProgram(const QList<QByteArray> &argumentsUtf8);
    // Once the first frame is drawn: opens the start-up link and every link
    // handed over later; a handed-over link brings `window` to the front.
    static void start(QWidget *window, const QList<QByteArray> &argumentsUtf8);

    // Acts on a recognised link below `context` (the root navigator or a
    // widget it shows).
    static void navigate(QWidget *context, const DeepLinkResult &result);
    // Asks for confirmation and sends the emergency alert, for a user who
    // may raise it (the users who get the emergency button); others get
    // nothing, not even the question.
    static QCoro::Task<> confirmAndTriggerPanic(QWidget *context);
    static bool mayRaiseEmergencyAlert(const OverlayIdentity &identity);

    // "פתיחת קישור: kind ({…})", secrets masked.
    static QString linkSnackText(const DeepLinkResult &result);
};

} // namespace nuvela
