/*
 * Turns a notification's payload map into either one backend answer or one pushed screen. Control
 * enters at `onPushData`: a non-empty `quick_action` goes to `answerQuickAction`, anything else to
 * `openForTap`, which picks a screen from the payload's fields. Both work on the navigator behind
 * the global key and give up without a message when it, or the sign-in data they need, is absent.
 * Pending invitations take a path of their own, deferred through the event loop and tried at most
 * twice, because the window may not be showing yet.
 */
#include "screens/notification_payload_router.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/auth_wrapper.h"
#include "screens/common/messaging/notification_detail_screen.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/employee/self_service/employee_messages_screen.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/notification_payload.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Counted from the failed first try, not from the tap.
constexpr int kSecondInvitationAttemptMs = 700;

// Every payload value is read as text; a number is parsed from that text.
QString textOf(const QVariantMap &payload, const QString &key)
{
    return payload.value(key).toString();
}

// Absent, blank, non-decimal and overflowing text all give 0, so callers test for a positive value
// to see whether an id was sent. " 42 " gives 42, "12a" gives 0.
qint64 numberOf(const QVariantMap &payload, const QString &key)
{
    bool ok = false;
    const qint64 value = textOf(payload, key).trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

// A backend answer on the shared client; its failure is only printed.
QCoro::Task<> sendQuietly(std::function<QCoro::Task<QJsonObject>(ApiService &)> call, QString failurePrefix)
{
    // The coroutine keeps its own reference to the client and takes `call` by value, so the client
    // and the lambda's captured token and ids live on while the request is suspended. Callers drop
    // the returned task; a QCoro task starts at once and runs on without it.
    const std::shared_ptr<ApiService> client = ApiService::shared();
    try {
        // Waiting inside the try is what brings a failure of the request itself, not just of
        // starting it, to the catch below.
        co_await call(*client);
    } catch (...) {
        qCInfo(lcPushTap).noquote() << QString(failurePrefix + errorText(std::current_exception()));
    }
}

AuthProvider *authOf(QWidget *context)
{
    // Without a widget the application's current scope is used, so a null navigator can still
    // yield a provider. The result may be null.
    AppScope *scope = context ? AppScope::of(context) : AppScope::current();
    return scope ? scope->auth() : nullptr;
}

// Tries the answers in order: a coded response tied to an outbox entry, then a general quick
// reply, and last the two acknowledgements. Each branch returns, so one press sends at most one
// request.
void answerQuickAction(const QVariantMap &payload, const QString &action)
{
    const qint64 messageId = numberOf(payload, u"message_id"_s);
    const qint64 missingItemId = numberOf(payload, u"missing_item_id"_s);
    Navigator *navigator = nuvelaNavigatorKey().currentState();
    if (!navigator)
        return;
    AuthProvider *auth = authOf(navigator);
    if (!auth || !auth->token())
        return;
    const QString token = *auth->token();
    const qint64 outboxId = numberOf(payload, u"outbox_id"_s);

    // Both conditions are needed: a `resp_` action without a positive `outbox_id` falls through to
    // the general quick reply, with its action text unchanged.
    if (action.startsWith(u"resp_"_s) && outboxId > 0) {
        bool ok = false;
        // Skips the five characters of "resp_": "resp_12" gives 12, while "resp_", "resp_0" and
        // "resp_x" send nothing.
        const int code = action.mid(5).toInt(&ok, 10);
        if (!ok || code <= 0)
            return; // no answer code: nothing is sent
        const std::optional<QString> label = labelForQuickReply(payload, action);
        sendQuietly([=](ApiService &api) { return api.respondToMessage(token, outboxId, code, label); },
                    u"respondToMessage failed: "_s);
        return;
    }
    if (action != u"ack_seen"_s && action != u"ack_approved"_s) {
        const std::optional<QString> label = labelForQuickReply(payload, action);
        // Ids are optional for a quick reply: zero or negative becomes "no value", so the backend
        // call never gets 0 as an id.
        const std::optional<qint64> message = messageId > 0 ? std::optional<qint64>(messageId) : std::nullopt;
        const std::optional<qint64> missing = missingItemId > 0 ? std::optional<qint64>(missingItemId) : std::nullopt;
        sendQuietly([=](ApiService &api) { return api.messagingQuickReply(token, action, label, message, missing); },
                    u"messagingQuickReply failed: "_s);
        return;
    }
    // An acknowledgement, unlike a quick reply, means nothing without its message.
    if (messageId <= 0)
        return;
    const QString ack = action == u"ack_approved"_s ? u"approved"_s : u"seen"_s;
    sendQuietly([=](ApiService &api) { return api.messagingAck(token, messageId, ack); }, u"messagingAck failed: "_s);
}

// Takes over `page`: the navigator gets it, or it is deleted here, since a page built without a
// parent would otherwise leak.
void openOnNavigator(QWidget *page, const QString &routeName, QVariant arguments = {})
{
    Navigator *navigator = nuvelaNavigatorKey().currentState();
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page, RouteSettings(routeName, std::move(arguments)));
}

// The order decides: a payload with both `template_key` and a positive `outbox_id` opens the
// detail screen whatever its `type` says.
void openForTap(const QVariantMap &payload)
{
    const QString templateKey = textOf(payload, u"template_key"_s);
    const qint64 outboxId = numberOf(payload, u"outbox_id"_s);
    if (!templateKey.isEmpty() && outboxId > 0) {
        // A missing list is read as an empty JSON array, so the detail screen still opens, without
        // answer codes.
        const QVariant codesValue = payload.value(u"action_codes"_s);
        const QList<int> codes = notificationActionCodes(codesValue.isValid() ? codesValue.toString() : u"[]"_s);
        QVariantList codeList;
        for (const int code : codes)
            codeList.append(code);
        // May be null here; `authOf` copes with that and `openOnNavigator` then deletes the new
        // page.
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        openOnNavigator(new NotificationDetailScreen(outboxId, codes, authOf(navigator)), u"/notification-detail"_s,
                        QVariantMap{{u"outbox_id"_s, outboxId}, {u"action_codes"_s, codeList}});
        return;
    }
    const QString type = textOf(payload, u"type"_s);
    if (type == u"missing_item"_s) {
        const qint64 reportId = numberOf(payload, u"missing_item_id"_s);
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        if (!navigator)
            return;
        // Without a usable report id the list still opens, with no report focused and no route
        // arguments.
        const std::optional<qint64> focus = reportId >= 1 ? std::optional<qint64>(reportId) : std::nullopt;
        openOnNavigator(new ParentMissingItemsScreen(authOf(navigator), focus), u"/parent-missing-items"_s,
                        focus ? QVariant(QVariantMap{{u"report_id"_s, reportId}}) : QVariant());
        return;
    }
    if (isMessageNotificationType(type)) {
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        if (!navigator)
            return;
        AuthProvider *auth = authOf(navigator);
        const std::optional<UserType> role = auth ? auth->userType() : std::nullopt;
        // The role picks the screen, so nothing opens while it is unknown, for example without a
        // provider.
        if (!role)
            return;
        switch (*role) {
        case UserType::parent:
            openOnNavigator(new ParentMessagesScreen(auth), u"/parent-messages"_s);
            break;
        case UserType::employee:
            openOnNavigator(new EmployeeMessagesScreen(auth), u"/employee-messages"_s);
            break;
        case UserType::owner:
        case UserType::supportAdmin:
            openOnNavigator(new MessagesScreen, u"/messages"_s);
            break;
        // A tablet has no messages screen here, so the tap is ignored.
        case UserType::tablet:
            break;
        }
        return;
    }
    if (type == u"invitation"_s)
        navigateToPendingInvitations();
}

// One try at the invitations; true when the screen was opened.
bool openPendingInvitationsOnce()
{
    // An existing but hidden navigator counts as not ready, which leaves the opening to the second
    // try.
    Navigator *navigator = nuvelaNavigatorKey().currentState();
    if (!navigator || !navigator->isVisible())
        return false;
    AuthProvider *auth = authOf(navigator);
    if (!auth)
        return false;
    if (!auth->isAuthenticated()) {
        // Stored rather than kept in memory, so the wish outlives this call. It still returns
        // false, so the second try checks the sign-in again.
        Preferences::instance().setValue(AuthWrapper::kPendingInvitationKey, true);
        return false;
    }
    // An unknown role differs from both values and is refused too.
    if (auth->userType() != UserType::parent && auth->userType() != UserType::employee)
        return false;
    navigator->push(new PendingInvitationsScreen, RouteSettings(u"/pending-invitations"_s));
    return true;
}

} // namespace

void onPushData(QWidget *router, const QVariantMap &payload)
{
    // The router serves only as a sign that its owner still exists; screens go to the global
    // navigator.
    if (!router)
        return;
    const QString action = textOf(payload, u"quick_action"_s);
    if (!action.isEmpty()) {
        answerQuickAction(payload, action);
        return;
    }
    openForTap(payload);
}

// Any false from the first try leads to the second, whether the cause was the window, the sign-in
// or the role.
void navigateToPendingInvitations()
{
    // After the next frame; once more a little later when the window was
    // not ready. A screen already opened is not opened a second time.
    QTimer::singleShot(0, qApp, [] {
        if (openPendingInvitationsOnce())
            return;
        // Owned by the application object, so it does not depend on a screen that may close in the
        // meantime.
        ClockTimer *later = Clock::instance().createTimer(qApp);
        QObject::connect(later, &ClockTimer::timeout, later, [later] {
            later->stop();
            // Deleted later, not at once, because this runs inside the timer's own signal. The
            // second result is ignored, which ends the tries.
            later->deleteLater();
            openPendingInvitationsOnce();
        });
        later->start(std::chrono::milliseconds(kSecondInvitationAttemptMs), false);
    });
}

} // namespace nuvela
