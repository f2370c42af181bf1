/*
 * Takes app links from the command line and from later starts of the program, and turns each into
 * something on screen. handOverToRunningProgram comes first and either gives the link away or
 * starts listening; start then joins the socket and the link source to DeepLinkService, whose
 * handler calls navigate. navigate chooses by the link's kind between a page, a return to the
 * first page, the emergency question and a snack bar. The socket, the link source and the raise
 * connection are function statics, so they are shared by the whole process and outlast a single
 * window.
 */
#include "screens/deep_link_navigation.h"
#include "utils/log_categories.h"

#include "app_overlay_plan.h"
#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/app_link_source.h"
#include "services/shell/deep_link_service.h"
#include "services/shell/single_instance.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/window_activation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Multiplied by kRestoreWaitPolls this gives the longest wait for the session, 100 x 200 ms, so a
// change to either constant moves the total.
constexpr std::chrono::milliseconds kRestorePoll{200};
constexpr int kRestoreWaitPolls = 100; // 20 s: longer than the restore's own limit

// The socket of this run: it hands a link over or takes later ones.
SingleInstance &linkSocket()
{
    // Created on first use as a child of qApp, so the application object must exist before the
    // first call. Both entry points get this one object, which is why listening begun in
    // handOverToRunningProgram serves the connections made in start.
    static SingleInstance *socket = new SingleInstance(SingleInstance::defaultServerName(), qApp);
    return *socket;
}

// Asks before the emergency alert goes out; closes with true for "שלח חירום"
// and with false for "ביטול" or Escape.
class PanicConfirmDialog final : public ModalCard {
public:
    PanicConfirmDialog() : ModalCard(u"שליחת התראת חירום"_s, QString())
    {
        setObjectName(u"PanicConfirmDialog"_s);
        // Two lines: what happens, then the question.
        for (const QString &line : {u"התראת חירום תישלח לכל אנשי הצוות והקשר של המעון."_s, u"האם להמשיך?"_s}) {
            auto *text = new QLabel(line, box());
            text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            text->setWordWrap(true);
            text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
            // Slack for the last glyph of a wrapped line, which Hebrew shaping may draw past the measured width.
            text->setContentsMargins(8, 0, 8, 0);
            body()->addWidget(text);
        }
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"PanicConfirmCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *send = new QPushButton(u"שלח חירום"_s, box());
        send->setObjectName(u"PanicConfirmSend"_s);
        AppTheme::setStyle(send,
                           u"QPushButton { background: @errorStrong; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 18px; font-weight: 700; }"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(send);
        // Both buttons and Escape end in finish(), so the waiting coroutine gets a definite true
        // or false from them.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        connect(send, &QPushButton::clicked, this, [this] { finish(true); });
        // The dialog itself asks for the focus rather than one of its buttons, so that Escape
        // arrives in keyPressEvent and no button is preselected.
        setFocusPolicy(Qt::StrongFocus);
        setFocus();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            finish(false);
            return;
        }
        ModalCard::keyPressEvent(event);
    }

private:
    // The popped value becomes the result of the push that confirmAndTriggerPanic awaits. With no
    // navigator around the dialog nothing is popped.
    void finish(bool answer)
    {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, answer);
    }
};

// The context may be the root navigator itself, as the handler in start passes it, so that case is
// tried before the search from a widget.
Navigator *navigatorOf(QWidget *context)
{
    if (auto *navigator = qobject_cast<Navigator *>(context))
        return navigator;
    return Navigator::of(context);
}

// The registered page of that name, else a placeholder with the title.
void pushPage(Navigator *navigator, const QString &routeName, const QString &title, const QVariantMap &arguments = {})
{
    if (Navigator::hasPage(routeName)) {
        navigator->pushNamed(routeName, arguments);
        return;
    }
    // The placeholder gets the same route name and arguments as the real page would, so the entry
    // on the navigator looks alike in both cases. The title is used for the placeholder alone.
    navigator->push(new PlaceholderPage(title), RouteSettings(routeName, arguments));
}

// Without a UiBridge the text is dropped silently; callers don't learn of it.
void showSnack(const QString &text, SnackKind kind, std::chrono::milliseconds duration)
{
    if (UiBridge *bridge = UiBridge::instance())
        bridge->showSnackBar(text, kind, duration);
}

// A missing scope or session gives a default OverlayIdentity, so callers can read the result
// without null checks of their own.
OverlayIdentity identityOf(AppScope *scope)
{
    return scope && scope->session() ? scope->session()->identity() : OverlayIdentity{};
}

} // namespace

bool DeepLinkNavigation::handOverToRunningProgram(const QList<QByteArray> &argumentsUtf8)
{
    SingleInstance &socket = linkSocket();
    // True needs both a link and a successful hand-over. A start without a link, or one whose
    // hand-over failed, goes on to listen and answers false, so the caller carries on with a
    // normal start.
    if (const std::optional<QString> link = AppLinkSource::linkFromArguments(argumentsUtf8)) {
        if (socket.handOver(*link)) {
            qCInfo(lcDeepLink) << "the program already runs; its link went to the running window";
            return true;
        }
    }
    socket.listen();
    return false;
}

void DeepLinkNavigation::start(QWidget *window, const QList<QByteArray> &argumentsUtf8)
{
    // Made once: on a second call of start the first source stays, its start-up link is not read
    // again, and no second connection delivers a later link twice.
    static AppLinkSource *source = nullptr;
    if (!source) {
        source = new AppLinkSource(AppLinkSource::linkFromArguments(argumentsUtf8), qApp);
        QObject::connect(&linkSocket(), &SingleInstance::linkReceived, source, &AppLinkSource::deliver);
    }
    // Kept between calls so that a new window replaces the old one as the window to raise. On the
    // first call the connection is still empty and the disconnect has no effect.
    static QMetaObject::Connection raise;
    QObject::disconnect(raise);
    // The lambda can outlive the window, so it holds a QPointer, which turns null when the window
    // is destroyed. The top-level window is taken because that is what can come to the front.
    QPointer<QWidget> target(window ? window->window() : nullptr);
    raise = QObject::connect(&linkSocket(), &SingleInstance::linkReceived, qApp, [target] {
        if (target)
            bringWindowForward(target);
    });
    // The navigator is looked up for each link instead of being captured. While there is none the
    // handler answers false, which tells the service that the link was not acted on.
    DeepLinkService::instance().init(source, [](const DeepLinkResult &result) {
        Navigator *navigator = nuvelaNavigatorKey().currentState();
        if (!navigator)
            return false;
        navigate(navigator, result);
        return true;
    });
}

// The kind goes in unchanged and the parameters as parametersText() renders them, so any masking
// of values has to happen there and not here.
QString DeepLinkNavigation::linkSnackText(const DeepLinkResult &result)
{
    return u"פתיחת קישור: "_s + result.kind + u" ("_s + result.parametersText() + u")"_s;
}

bool DeepLinkNavigation::mayRaiseEmergencyAlert(const OverlayIdentity &identity)
{
    // The same users who get the emergency button over every page.
    return AppOverlayPlan::plan(identity, false).emergencyButton;
}

void DeepLinkNavigation::navigate(QWidget *context, const DeepLinkResult &result)
{
    Navigator *navigator = navigatorOf(context);
    if (!navigator)
        return;
    const QString &kind = result.kind;
    if (kind == u"otp_login"_s) {
        // DeepLinkService publishes the code; nothing opens.
        return;
    }
    if (kind == u"owner_waiting_at_gate"_s) {
        pushPage(navigator, u"waiting_at_gate"_s, u"ממתינים בשער"_s);
    } else if (kind == u"owner_journal"_s) {
        pushPage(navigator, u"journal"_s, u"יומן"_s);
    } else if (kind == u"owner_incident_new"_s) {
        pushPage(navigator, u"emergency_report"_s, u"דיווח חירום ובטיחות"_s);
    } else if (kind == u"owner_message_compose"_s) {
        // Clearing down to the first page before the push means that going back from the messages
        // leads straight there, not through whatever was open when the link came.
        navigator->popUntilFirst();
        pushPage(navigator, u"messages"_s, u"מרכז הודעות"_s);
    } else if (kind == u"owner_attendance_today"_s || kind == u"owner_dashboard"_s) {
        // Both kinds are answered by the first page itself, so nothing is pushed after the pop.
        navigator->popUntilFirst();
    } else if (kind == u"owner_attendance_mark"_s) {
        navigator->popUntilFirst();
        pushPage(navigator, u"pending_attendance"_s, u"נוכחות ממתינה לאישור"_s);
    } else if (kind == u"daily_schedule"_s) {
        pushPage(navigator, u"daily_schedule"_s, u"סדר יום"_s);
    } else if (kind == u"panic_trigger"_s) {
        // The task is not awaited: navigate returns while the question is still open, and the
        // coroutine guards its own lifetime and errors.
        confirmAndTriggerPanic(navigator);
    } else if (kind == u"employee_approve_hours"_s) {
        QVariantMap arguments;
        // A key is passed on when the link has it and it reads as a whole number. With year "2024"
        // and month "abc" the page gets year 2024 and no month at all, rather than a month of 0.
        for (const QString &key : {u"year"_s, u"month"_s}) {
            bool ok = false;
            const int number = result.value(key).toInt(&ok);
            if (result.has(key) && ok)
                arguments.insert(key, number);
        }
        pushPage(navigator, u"employee_work_hours_approval"_s, u"אישור שעות עבודה"_s, arguments);
    } else {
        // The flag is set for a signed-out user alone, but the snack bar below appears either way,
        // as it does for each kind not matched above.
        if (kind == u"invitation_accept"_s && !identityOf(AppScope::of(navigator)).signedIn) {
            // The role router opens the invitations after the next sign-in.
            Preferences::instance().setValue(AuthWrapper::kPendingInvitationKey, true);
        }
        showSnack(linkSnackText(result), SnackKind::info, kLinkSnackDuration);
    }
}

QCoro::Task<> DeepLinkNavigation::confirmAndTriggerPanic(QWidget *context)
{
    // The page and the scope can both disappear during a wait, so they are held as QPointers and
    // checked again after the session wait and after the question.
    QPointer<QWidget> caller(context);
    QPointer<AppScope> scope(AppScope::of(context));
    if (!scope)
        co_return;
    // A link opened at start may come before the stored session is back.
    for (int i = 0; i < kRestoreWaitPolls && scope && scope->auth() && scope->auth()->isLoading(); ++i)
        co_await Clock::instance().sleep(kRestorePoll);
    // The loop also ends when the scope is gone or the time is up. In the second case the checks
    // below go on with whatever identity there is by then.
    if (!caller || !scope)
        co_return;
    if (!mayRaiseEmergencyAlert(identityOf(scope))) {
        qCInfo(lcDeepLink) << "emergency link ignored: the signed-in user may not raise the alert";
        co_return;
    }
    // Looked up after the wait and not before it, because the widget may have moved or lost its
    // navigator in the meantime.
    Navigator *navigator = navigatorOf(caller);
    if (!navigator)
        co_return;
    // Resumes when the dialog is popped. An invalid QVariant means it was closed without an
    // answer, and that counts as a refusal.
    const QVariant answer = co_await navigator->push(new PanicConfirmDialog, RouteSettings::popup(u"/panic-confirm"_s));
    if (!caller || !scope || !answer.isValid() || !answer.toBool())
        co_return;
    // Whoever is signed in now decides: the identity may have changed while
    // the question was open.
    if (!mayRaiseEmergencyAlert(identityOf(scope)))
        co_return;
    // Read after the second permission check, so the token belongs to the user who was just
    // checked. The copy stays usable while the request runs.
    const std::optional<QString> token = scope->auth() ? scope->auth()->token() : std::nullopt;
    if (!token || token->isEmpty())
        co_return;

    showSnack(u"שולח התראת חירום..."_s, SnackKind::info, kPanicSnackDuration);
    // Holding the shared pointer in the coroutine keeps the client alive until the reply, even if
    // the scope goes away or changes clients.
    const std::shared_ptr<ApiService> client = scope->api();
    ApiService &api = *client;
    // Two flags keep three outcomes apart: an exception, a reply that confirms the alert, and a
    // reply that does not. No page is needed to show them, since showSnack goes through the
    // bridge.
    bool sent = false;
    bool failed = false;
    try {
        const QJsonObject reply = co_await api.triggerPanic(*token);
        // Nothing but the JSON boolean true counts. A missing "ok", the string "true" or the
        // number 1 leaves sent false and shows the alert as not sent.
        sent = reply.value(u"ok"_s) == QJsonValue(true);
    } catch (...) {
        // The details go to the log; the user gets a general message. errorText has to be called
        // inside the handler, where current_exception() still holds the error.
        failed = true;
        qCWarning(lcDeepLink).noquote() << u"emergency alert failed: "_s + errorText(std::current_exception());
    }
    // The live activity that follows a sent alert does nothing on the desktop.
    if (failed)
        showSnack(u"שגיאה בשליחת התראה"_s, SnackKind::failure, kPanicSnackDuration);
    else if (sent)
        showSnack(u"התראה נשלחה"_s, SnackKind::success, kPanicSnackDuration);
    else
        showSnack(u"שליחה נכשלה"_s, SnackKind::failure, kPanicSnackDuration);
}

} // namespace nuvela
