/*
 * Runs three emergency actions as coroutines: each reads the session token, awaits the API client
 * and turns the result into a snack bar's text, kind and duration. The broadcast reads the token
 * first and then waits for a position, which it can do without. The location report waits for the
 * position first and reads the token afterwards, and the photo record needs no position. An
 * exception from an API call is caught and becomes a failure outcome with a friendly reason.
 */
#include "services/owner/emergency_actions.h"

#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"

#include <QLocale>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::emergency {

namespace {

constexpr auto kSuccessDuration = std::chrono::milliseconds(4000);

ActionOutcome success(const QString &text)
{
    return {text, SnackKind::success, kSuccessDuration};
}

ActionOutcome sendFailure(const QString &reason)
{
    return {u"שגיאה בשליחה: "_s + reason, SnackKind::failure, UiBridge::kSnackDuration};
}

// The reason shown when the session has no token: the friendly text of an
// expired session.
QString noTokenReason()
{
    return friendlyErrorMessage(u"no_token"_s);
}

// QString::number ignores the user's locale, so the decimal sign is a dot and cannot be confused
// with the comma between the two coordinates.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString mapBaseUrl()
{
    return QStringLiteral(NUVELA_MAP_BASE_URL);
}

QString mapLink(double lat, double lng)
{
    const QString base = mapBaseUrl();
    // A base address that already has a query takes the position as a further parameter, otherwise
    // the position starts the query. With 32.5 and 34.75 the link ends in "q=32.5,34.75" either
    // way.
    const QChar joint = base.contains(u'?') ? u'&' : u'?';
    return base + joint + u"q="_s + shortest(lat) + u',' + shortest(lng);
}

// The token source is taken by value so that the coroutine frame owns it across its suspensions.
QCoro::Task<std::optional<ActionOutcome>> sendEmergencyBroadcast(TokenSource token)
{
    try {
        // An empty std::function would throw when called, so it is tested first and counts as
        // signed out, as does an empty token.
        const std::optional<QString> current = token ? token() : std::nullopt;
        if (!current || current->isEmpty())
            co_return std::nullopt;
        // Stays empty when no position arrives; the message is sent all the same, since its
        // delivery matters more than the link.
        std::optional<QString> location;
        const std::optional<AttendanceGpsFix> fix = co_await tryGetDevicePosition(false, kBroadcastFixLimitMs);
        if (fix) {
            location = mapLink(fix->lat, fix->lng);
        } else {
            qCInfo(lcEmergency).noquote() << u"[ownerDistress/broadcast] position lookup timed out or was refused - "
                                             u"the message goes without a location: no position"_s;
        }
        const std::shared_ptr<ApiService> api = ApiService::shared();
        co_await api->sendEmergencyBroadcast(*current, location);
        co_return success(u"הודעת חירום נשלחה להורים ולצוות!"_s);
    } catch (...) {
        co_return sendFailure(friendlyErrorMessage(std::current_exception()));
    }
}

QCoro::Task<ActionOutcome> sendLocationToManagers(TokenSource token)
{
    // Here the position is the message itself, so the wait is longer than the broadcast's (10 s
    // against 5 s) and a miss ends the action before the token is read.
    const std::optional<AttendanceGpsFix> fix = co_await tryGetDevicePosition(false, kLocationFixLimitMs);
    if (!fix) {
        const AppException error(u"לא ניתן לקבל את מיקום המכשיר כעת"_s);
        co_return ActionOutcome{u"שגיאה בקבלת מיקום: "_s + friendlyErrorMessage(error), SnackKind::failure,
                                UiBridge::kSnackDuration};
    }
    // Read only after the wait for the position, so that a sign-out or a new token during those
    // seconds is taken into account.
    const std::optional<QString> current = token ? token() : std::nullopt;
    // Nothing reached the managers without a session: the user must know.
    if (!current || current->isEmpty())
        co_return sendFailure(noTokenReason());
    try {
        const std::shared_ptr<ApiService> api = ApiService::shared();
        co_await api->logEmergencyIncident(*current, u"שליחת מיקום למנהלים (פוש+מייל)"_s, u"high"_s, u"location"_s,
                                           fix->lat, fix->lng, mapLink(fix->lat, fix->lng));
    } catch (...) {
        // The log takes the error text, the user the friendly one; both must be read inside the
        // handler, where std::current_exception() still refers to the failure.
        const QString reason = errorText(std::current_exception());
        qCWarning(lcEmergency).noquote()
            << u"[ownerDistress/location] logEmergencyIncident failed — the managers were not told: "_s + reason;
        co_return sendFailure(friendlyErrorMessage(std::current_exception()));
    }
    co_return success(u"המיקום נשלח למנהלים בפוש ובמייל"_s);
}

QCoro::Task<ActionOutcome> recordEmergencyPhoto(TokenSource token)
{
    const std::optional<QString> current = token ? token() : std::nullopt;
    if (!current || current->isEmpty())
        co_return sendFailure(noTokenReason());
    try {
        const std::shared_ptr<ApiService> api = ApiService::shared();
        // The incident goes out without coordinates or a link, as no position is looked up for a
        // photo.
        co_await api->logEmergencyIncident(*current, u"תמונת תיעוד חירום"_s, u"high"_s, u"photo"_s);
    } catch (...) {
        const QString reason = errorText(std::current_exception());
        qCWarning(lcEmergency).noquote()
            << u"[ownerDistress/photo] logEmergencyIncident failed — the photo is not in the emergency record: "_s
                + reason;
        co_return sendFailure(friendlyErrorMessage(std::current_exception()));
    }
    co_return success(u"התמונה נשמרה בתיעוד חירום"_s);
}

} // namespace nuvela::emergency
