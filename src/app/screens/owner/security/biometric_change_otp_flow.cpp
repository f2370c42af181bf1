/*
 * Replaces a staff member's face in two server steps, on one page whose parts are shown or hidden
 * as the state changes. The first show queues requestOtp(), which obtains a change token and
 * starts the countdown; verifyOtp() then trades that token and the typed code for an enrolment
 * token and opens BiometricEnrollmentFlow with it. The view follows from m_busy, m_changeToken and
 * m_secondsLeft through render(), which has to run after they change. Both requests share m_busy,
 * which keeps them from overlapping.
 */
#include "screens/owner/security/biometric_change_otp_flow.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "services/attendance/biometric_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kChangeOtpA11y = u"החלפת פנים"_s;
constexpr int kCodeLength = 6;
constexpr int kVerifyHeight = 48;

} // namespace

BiometricChangeOtpFlow::BiometricChangeOtpFlow(qint64 staffId, QString displayName, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_staffId(staffId),
      m_name(std::move(displayName)),
      m_auth(auth)
{
    setObjectName(u"BiometricChangeOtpFlow"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kChangeOtpA11y);
    // Reads m_name, not displayName, which was moved from in the initializer list.
    outer->addWidget(new NuvelaAppBar(u"החלפת פנים — "_s + m_name, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"BiometricChangeBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(u"BiometricChangeContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::l);

    QVBoxLayout *howColumn = nullptr;
    QFrame *how =
        biometric_views::tintedBox(u"BiometricChangeHow"_s, QColor::fromRgb(AppTheme::kOfflineTint), &howColumn);
    howColumn->addWidget(
        layouts::wrappedLabel(u"איך זה עובד"_s, u"color: @text; font-weight: bold; font-size: @fs(16);"_s, how));
    howColumn->addWidget(layouts::wrappedLabel(
        u"שלחנו Push לאפליקציה של מנהל המעון עם קוד בן 6 ספרות. אם המנהל לא ראה את ה-push, מייל יישלח אוטומטית "
        u"אחרי 30 שניות."_s,
        u"color: @text; font-size: @fs(14);"_s, how));
    column->addWidget(how);

    m_sending = new QWidget(content);
    m_sending->setObjectName(u"BiometricChangeSending"_s);
    auto *sending = new QHBoxLayout(m_sending);
    sending->setContentsMargins(0, 0, 0, 0);
    auto *ring = new ProgressRing(20, 2, m_sending);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    ScreenA11y::loading(ring, u"שולח"_s);
    sending->addWidget(ring);
    sending->addWidget(
        layouts::wrappedLabel(u"שולח push למנהל..."_s, u"color: @text; font-size: @fs(14);"_s, m_sending), 1);
    column->addWidget(m_sending);

    m_codeArea = new QWidget(content);
    m_codeArea->setObjectName(u"BiometricChangeCodeArea"_s);
    auto *code = new QVBoxLayout(m_codeArea);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(AppTheme::Space::m);
    m_status = new QFrame(m_codeArea);
    m_status->setObjectName(u"BiometricChangeStatus"_s);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    statusRow->setSpacing(AppTheme::Space::m);
    m_statusMark = new QLabel(m_status);
    m_statusMark->setFixedSize(28, 28);
    statusRow->addWidget(m_statusMark, 0, Qt::AlignTop);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(AppTheme::Space::xxs);
    m_statusTitle =
        layouts::wrappedLabel(QString(), u"color: @text; font-weight: bold; font-size: @fs(15);"_s, m_status);
    m_statusTitle->setObjectName(u"BiometricChangeStatusTitle"_s);
    biometric_views::alignToStart(m_statusTitle);
    m_statusText = layouts::wrappedLabel(QString(), u"color: @text; font-size: @fs(14);"_s, m_status);
    m_statusText->setObjectName(u"BiometricChangeStatusText"_s);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusText);
    statusRow->addLayout(statusTexts, 1);
    code->addWidget(m_status);

    code->addWidget(
        layouts::wrappedLabel(u"קוד OTP מהמנהל"_s, u"color: @secondaryText; font-size: @fs(13);"_s, m_codeArea));
    m_code = new QLineEdit(m_codeArea);
    m_code->setObjectName(u"BiometricChangeCode"_s);
    m_code->setAccessibleName(u"קוד OTP מהמנהל"_s);
    m_code->setMaxLength(kCodeLength);
    // Only a hint for on-screen keyboards: a hardware keyboard can still enter letters, so
    // verifyOtp() checks the characters itself.
    m_code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_code->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_code,
                       u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 10px;"
                       " font-size: @fs(20); letter-spacing: 4px; background: white; }"
                       " QLineEdit:disabled { background: @greyTint; color: @muted; }"_s);
    code->addWidget(m_code);
    m_verify = new CustomButton(u"אמת קוד"_s, m_codeArea);
    m_verify->setObjectName(u"BiometricChangeVerify"_s);
    m_verify->setFixedHeight(kVerifyHeight);
    code->addWidget(m_verify);
    connect(m_verify, &QPushButton::clicked, this, [this] { verifyOtp(); });
    // Enter does not pass through the button, so its disabled state gives no protection here. The
    // field stays enabled during a verification, and a second Enter in that time is dropped by the
    // m_busy test.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy && m_secondsLeft > 0)
            verifyOtp();
    });
    column->addWidget(m_codeArea);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(ScreenA11y::body(scroll, kChangeOtpA11y), 1);
    // Has to come last, since render() uses the widgets created above. With no request running and
    // no change token yet, it hides both the sending row and the code area.
    render();
}

AuthProvider *BiometricChangeOtpFlow::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// Folds a missing provider, a missing token and an empty token into nullopt, so callers have one
// case to test. The token is returned as a copy that stays valid across their waits.
std::optional<QString> BiometricChangeOtpFlow::sessionToken() const
{
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty())
        return std::nullopt;
    return *a->token();
}

// Negative input counts as zero, and seconds are padded to two digits while minutes are not: 7
// gives "0:07", 599 gives "9:59" and -3 gives "0:00".
QString BiometricChangeOtpFlow::formatTime(int seconds)
{
    const int whole = std::max(seconds, 0);
    return u"%1:%2"_s.arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void BiometricChangeOtpFlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page returns to view, for example after the enrolment
    // page above it closes. The flag lets only the first one ask for a code.
    if (std::exchange(m_requested, true))
        return;
    // Queued so that the show event finishes first; the call is dropped if the screen is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        this, [this] { requestOtp(); }, Qt::QueuedConnection);
}

QCoro::Task<> BiometricChangeOtpFlow::requestOtp()
{
    const QPointer<BiometricChangeOtpFlow> self(this);
    // Also set here, so that a direct call made before the first show is not followed by a second
    // request from showEvent().
    m_requested = true;
    const std::optional<QString> token = sessionToken();
    // requestEnded is emitted on this path too, so a listener is not left waiting when nothing was
    // sent.
    if (!token || m_busy) {
        Q_EMIT requestEnded();
        co_return;
    }
    m_busy = true;
    render();
    const std::optional<QString> issued = co_await BiometricService::instance().changeRequest(*token, m_staffId);
    if (!self)
        co_return;
    m_busy = false;
    // A failed request leaves this empty, which keeps the code area hidden and makes verifyOtp()
    // return at once.
    m_changeToken = issued;
    if (!issued)
        UiBridge::snack(u"שגיאה בבקשת קוד OTP מהשרת"_s, SnackKind::failure);
    else
        startExpiryTimer();
    render();
    Q_EMIT requestEnded();
}

// The timer is created once and then reused, so tick() stays connected once; a second connection
// would take two seconds off at each timeout.
void BiometricChangeOtpFlow::startExpiryTimer()
{
    if (m_timer)
        m_timer->stop();
    else {
        m_timer = Clock::instance().createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &BiometricChangeOtpFlow::tick);
    }
    m_secondsLeft = kCodeSeconds;
    m_timer->start(std::chrono::seconds(1), true);
}

// Counts timeouts rather than comparing clock times. The step from 1 to 0 stops the timer, and
// render() then switches to the expired state and disables the field and button.
void BiometricChangeOtpFlow::tick()
{
    --m_secondsLeft;
    if (m_secondsLeft <= 0 && m_timer)
        m_timer->stop();
    render();
}

void BiometricChangeOtpFlow::render()
{
    // m_busy alone does not tell which request is running: without a change token it is the code
    // request, shown by this row, and with one it is the verification, shown on the button below.
    m_sending->setVisible(m_busy && !m_changeToken);
    m_codeArea->setVisible(m_changeToken.has_value());
    // Already true before a code is issued, because m_secondsLeft starts at kCodeSeconds; the
    // hidden code area keeps that state out of view.
    const bool live = m_secondsLeft > 0;
    if (live) {
        // The id in the selector matters: QLabel derives from QFrame, so a bare QFrame rule would
        // also draw the border around the labels inside the box.
        AppTheme::setStyle(m_status,
                           u"QFrame#BiometricChangeStatus { background: @successTint; border: 1px solid"
                           " @successGreen; border-radius: 10px; }"_s);
        m_statusMark->setPixmap(appIcon(u"check"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(28, 28));
        m_statusTitle->setText(u"Push נשלח למנהל"_s);
        m_statusText->setText(u"תוקף: "_s + formatTime(m_secondsLeft));
    } else {
        AppTheme::setStyle(m_status,
                           u"QFrame#BiometricChangeStatus { background: @greyTint; border: 1px solid"
                           " @border; border-radius: 10px; }"_s);
        m_statusMark->setPixmap(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(28, 28));
        m_statusTitle->setText(u"הסשן פג"_s);
        m_statusText->setText(u"יש להתחיל מחדש"_s);
    }
    m_code->setEnabled(live);
    m_verify->setLoading(m_busy && m_changeToken.has_value());
    m_verify->setDisabledFlag(m_busy || !live);
}

QCoro::Task<> BiometricChangeOtpFlow::verifyOtp()
{
    const QPointer<BiometricChangeOtpFlow> self(this);
    // This return emits no verifyEnded, as no attempt was started. The later exits with the screen
    // still alive do emit it.
    if (!m_changeToken || m_busy || m_secondsLeft <= 0)
        co_return;
    const QString code = m_code->text().trimmed();
    // Compares with '0' to '9' because QChar::isDigit() would also accept digits of other scripts.
    // Spaces count towards the field's limit of six, so " 12345" trims to five characters and is
    // refused.
    const bool digits = code.size() == kCodeLength
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        UiBridge::snack(u"הזן קוד בן 6 ספרות"_s, SnackKind::failure);
        Q_EMIT verifyEnded();
        co_return;
    }
    const std::optional<QString> token = sessionToken();
    if (!token) {
        Q_EMIT verifyEnded();
        co_return;
    }
    m_busy = true;
    render();
    // Copied into the coroutine's frame, so the value outlasts the screen if it is destroyed
    // during the wait.
    const QString changeToken = *m_changeToken;
    const std::optional<QString> enrollToken =
        co_await BiometricService::instance().changeVerify(*token, m_staffId, changeToken, code);
    if (!self)
        co_return;
    m_busy = false;
    render();
    // Marks the end of the server's check, before its result is acted on; the enrolment has not
    // been opened yet.
    Q_EMIT verifyEnded();
    // A refused code leaves the change token and the countdown as they were, so another code can
    // be tried while time remains.
    if (!enrollToken) {
        UiBridge::snack(u"קוד שגוי או פג תוקף"_s, SnackKind::failure);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *enrolment = new BiometricEnrollmentFlow(m_staffId, m_name, enrollToken, m_auth);
    const RouteSettings route(u"BiometricEnrollmentFlow"_s);
    // Waits until the enrolment page closes, which may be after this screen is gone, hence the new
    // check of self. An enrolment closed without a true result leaves this page open.
    const QVariant saved = co_await navigator->push(enrolment, route);
    if (self && saved.toBool())
        navigator->popPage(this, true);
}

} // namespace nuvela
