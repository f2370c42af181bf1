/*
 * Sends an alert to the daycare managers as soon as the screen opens and offers emergency numbers
 * to copy and a video call. The constructor builds the whole page in the sending state; the first
 * show event then queues sendAlert, which ends in the sent or failed state and emits alertEnded.
 * showStatus is the one place that repaints the status card, and the retry button it reveals after
 * a failure runs sendAlert again. The number cards and the video button do not depend on how the
 * alert fares.
 */
#include "screens/tablet/emergency_kiosk_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/owner/mda_emergency.h"
#include "services/shell/app_log_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QLabel *kioskLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

QFrame *card(const QString &name, const QString &background, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The id selector keeps the background on the frame itself; a rule without a selector would
    // reach the labels inside too. The two-argument arg() fills both places in one pass, so a
    // percent sign in the name is not taken for a placeholder.
    AppTheme::setStyle(frame, u"#%1 { background: %2; border-radius: 14px; }"_s.arg(name, background));
    return frame;
}

// What the alert says (built outside the coroutine that sends it).
QJsonObject alertBody()
{
    return QJsonObject{{u"title"_s, EmergencyKioskScreen::kAlertTitle},
                       {u"message"_s, EmergencyKioskScreen::kAlertMessage},
                       {u"target"_s, u"all"_s}};
}

QVariantMap openedCrumb()
{
    return QVariantMap{{u"kind"_s, u"emergency_kiosk_open"_s}};
}

} // namespace

EmergencyKioskScreen::EmergencyKioskScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmergencyKioskScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A given provider wins over the one of the running window. The result may still be null, so
    // each read of the token tests m_auth first.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    setAutoFillBackground(true);
    AppTheme::setStyle(this, u"#EmergencyKioskScreen { background: @emergencyPage; }"_s);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"🚨 חירום"_s, this);
    bar->setColors(QColor(AppTheme::kErrorStrong), Qt::white);
    page->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"EmergencyKioskBody"_s);
    AppTheme::setStyle(content, u"#EmergencyKioskBody { background: @emergencyPage; }"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    // The status of the alert.
    m_statusCard = card(u"EmergencyKioskStatus"_s, u"@parentMessageTint"_s, content);
    auto *statusRow = new QHBoxLayout(m_statusCard);
    statusRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    m_statusIcon = new QLabel(m_statusCard);
    statusRow->addWidget(m_statusIcon);
    m_statusText = kioskLabel(QString(), u"color: @heading; font-size: @fs(16); font-weight: 600;"_s, m_statusCard);
    m_statusText->setObjectName(u"EmergencyKioskStatusText"_s);
    statusRow->addWidget(m_statusText, 1);
    m_retry = new QPushButton(appIcon(u"refresh"_s, Qt::white), u"נסה שוב"_s, m_statusCard);
    m_retry->setObjectName(u"EmergencyKioskRetry"_s);
    m_retry->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_retry,
                       u"QPushButton { background: @errorStrong; color: white; border: none;"
                       " border-radius: 12px; padding: 8px 16px; font-size: @fs(14); }"_s);
    // A QCoro task starts running at once and continues after its Task object is dropped, so the
    // lambda need not keep the result.
    connect(m_retry, &QPushButton::clicked, this, [this] { sendAlert(); });
    statusRow->addWidget(m_retry);
    column->addWidget(m_statusCard);

    // Call now, from an ordinary phone.
    auto *call = card(u"EmergencyKioskCallCard"_s, u"white"_s, content);
    auto *callColumn = new QVBoxLayout(call);
    callColumn->addWidget(
        kioskLabel(u"📞 התקשרו עכשיו"_s, u"color: @heading; font-size: @fs(22); font-weight: bold;"_s, call));
    callColumn->addWidget(
        kioskLabel(u"מטלפון רגיל (לא מהקיוסק הזה)"_s, u"color: @secondaryText; font-size: @fs(14);"_s, call));
    column->addWidget(call);

    // The last two arguments are the strong and the pale colour: this card writes 101 in
    // @emergencyTab on an @errorTint circle, and its copy button uses the same pair.
    column->addWidget(bigNumberCard(u"101"_s, u"מגן דוד אדום"_s, u"@emergencyTab"_s, u"@errorTint"_s));
    column->addWidget(bigNumberCard(u"100"_s, u"משטרה"_s, u"@channelBlue"_s, u"@offlineTint"_s));
    column->addWidget(bigNumberCard(u"102"_s, u"כיבוי אש"_s, u"@emergencyNotice"_s, u"@parentMessageTint"_s));

    // The video call with the emergency medical service.
    auto *video = card(u"EmergencyKioskVideoCard"_s, u"@errorTint"_s, content);
    auto *videoColumn = new QVBoxLayout(video);
    videoColumn->addWidget(
        kioskLabel(u"📹 שיחת וידאו עם מד״א"_s, u"color: @heading; font-size: @fs(17); font-weight: bold;"_s, video));
    auto *videoText = kioskLabel(u"אפשרות לפתוח שיחת וידאו חיה עם מוקד מד״א ישירות מהאפליקציה"_s,
                                 u"color: @text; font-size: @fs(14);"_s, video);
    videoText->setAlignment(Qt::AlignCenter);
    videoColumn->addWidget(videoText);
    m_video = new QPushButton(appIcon(u"videocam"_s, Qt::white), u"פתח שיחת וידאו"_s, video);
    m_video->setObjectName(u"EmergencyKioskVideo"_s);
    m_video->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_video,
                       u"QPushButton { background: @errorStrong; color: white; border: none;"
                       " border-radius: 12px; padding: 10px 18px; font-size: @fs(15); font-weight: 600; }"_s);
    connect(m_video, &QPushButton::clicked, this, [this] {
        // Read at the click, not while building, so the call uses the session as it is at that
        // moment. Without a provider an empty optional is passed on.
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        MdaEmergency::launchVideoOrFallback(token);
    });
    videoColumn->addWidget(m_video, 0, Qt::AlignCenter);
    column->addWidget(video);
    column->addStretch();

    scroll->setWidget(content);
    // The stretch of 1 gives the scroll area all the height the app bar leaves, so on a low window
    // the cards scroll and the bar stays.
    page->addWidget(ScreenA11y::body(scroll, u"חירום"_s), 1);
    // Must come after the card, icon, text and retry button exist, since showStatus writes to each
    // of them. It also hides the retry button before the page is first shown.
    showStatus(Status::sending);
}

QWidget *EmergencyKioskScreen::bigNumberCard(const QString &number, const QString &label, const QString &strong,
                                             const QString &pale)
{
    // Created without a parent; adding the card to the column, which is already installed on the
    // content widget, gives it its owner. A card that is not added to a layout would have none.
    auto *frame = card(u"EmergencyKioskNumber"_s, u"white"_s, nullptr);
    frame->setProperty("emergencyNumber", number);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    auto *circle = new QLabel(number, frame);
    circle->setAlignment(Qt::AlignCenter);
    // The radius of 36 in the style below is half of 72, which makes the square a circle; change
    // the two together.
    circle->setFixedSize(72, 72);
    AppTheme::setStyle(circle,
                       u"QLabel { background: %1; color: %2; border-radius: 36px; font-size: @fs(24);"
                       " font-weight: bold; }"_s.arg(pale, strong));
    row->addWidget(circle);
    row->addWidget(kioskLabel(label, u"color: @heading; font-size: @fs(20); font-weight: bold;"_s, frame), 1);
    // QColor cannot parse a theme name such as @emergencyTab, so AppTheme::css turns it into a
    // colour value first. The style sheet below takes the name itself.
    auto *copy = new QPushButton(appIcon(u"clipboard_text"_s, QColor(AppTheme::css(strong))), u"העתק"_s, frame);
    copy->setObjectName(u"EmergencyKioskCopy"_s);
    // All copy buttons share one object name, so this property is what copyButton tells them apart
    // by.
    copy->setProperty("emergencyNumber", number);
    copy->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(copy,
                       u"QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                       " padding: 8px 14px; font-size: @fs(14); font-weight: 600; }"_s.arg(pale, strong));
    // The number is captured by value, because the reference parameter is gone by the time of the
    // click.
    connect(copy, &QPushButton::clicked, this, [this, number] { copyNumber(number); });
    row->addWidget(copy);
    return frame;
}

QPushButton *EmergencyKioskScreen::copyButton(const QString &number) const
{
    // The search goes through all levels below the screen, as the buttons sit deep inside the
    // scroll area. "100" finds the button of the second card; a number without a card, such as
    // "103", gives null.
    for (QPushButton *button : findChildren<QPushButton *>(u"EmergencyKioskCopy"_s))
        if (button->property("emergencyNumber").toString() == number)
            return button;
    return nullptr;
}

void EmergencyKioskScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the call is queued, so hiding and showing the screen again, even before the timer
    // fires, does not send a second alert.
    m_started = true;
    // One alert per opening, after the first frame.
    QTimer::singleShot(0, this, [this] { sendAlert(); });
}

void EmergencyKioskScreen::showStatus(Status status)
{
    m_status = status;
    QString background;
    QString icon;
    QRgb tint = 0;
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // status left without colours and text.
    switch (status) {
    case Status::sending:
        background = u"@parentMessageTint"_s;
        icon = u"clock"_s;
        tint = AppTheme::kDialFire;
        m_statusText->setText(u"שולח הודעה למנהלי המעון..."_s);
        break;
    case Status::sent:
        background = u"@successTint"_s;
        icon = u"tick_circle"_s;
        tint = AppTheme::kSuccessDark;
        m_statusText->setText(u"הודעה נשלחה למנהלי המעון"_s);
        break;
    case Status::failed:
        background = u"@errorTint"_s;
        icon = u"error"_s;
        tint = AppTheme::kEmergencyTab;
        m_statusText->setText(u"ההודעה למנהלי המעון לא נשלחה. התקשרו אליהם או נסו שוב."_s);
        break;
    }
    AppTheme::setStyle(m_statusCard,
                       u"#EmergencyKioskStatus { background: %1; border-radius: 14px; }"_s.arg(background));
    // fromRgba keeps the alpha byte, unlike fromRgb, so each tint must carry one: 0xFF in front is
    // opaque, while a bare RRGGBB value would draw an invisible icon.
    m_statusIcon->setPixmap(appIcon(icon, QColor::fromRgba(tint)).pixmap(28, 28));
    // Retrying is possible only after a failure, so a second send cannot be started from the
    // button while one is still under way.
    m_retry->setVisible(status == Status::failed);
}

// Works from local copies, so that nothing after the wait needs the screen until self has been
// tested. A missing token and any exception both leave sent false, and so end in the failed state
// with a log entry.
QCoro::Task<> EmergencyKioskScreen::sendAlert()
{
    const QPointer<EmergencyKioskScreen> self(this);
    const QVariantMap crumb = openedCrumb();
    AppLogService::instance().addBreadcrumb(u"user_action"_s, crumb);
    showStatus(Status::sending);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    bool sent = false;
    if (token) {
        try {
            // The local pointer keeps the service alive until the request ends. The screen is used
            // for the lookup only before the coroutine suspends.
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            // A named local lives in the coroutine's frame, so it outlasts the wait even if the
            // call keeps a reference to it.
            const QJsonObject alert = alertBody();
            co_await api->ownerSendNotification(*token, alert);
            sent = true;
        } catch (...) {
            // This may run after the screen has closed, so it uses the log service and no member;
            // the failure is recorded even then.
            AppLogService::instance().log(u"error"_s, u"emergency_kiosk"_s,
                                          u"failed to send alert: "_s + errorText(std::current_exception()));
        }
    } else {
        AppLogService::instance().log(u"error"_s, u"emergency_kiosk"_s, u"failed to send alert: no session token"_s);
    }
    // The user can leave while the request is running. The alert itself is not cancelled, but
    // there is no card left to update and no signal to emit.
    if (!self)
        co_return;
    showStatus(sent ? Status::sent : Status::failed);
    // Emitted after the card has changed, so a listener already finds the final status. It fires
    // for both outcomes, once per attempt that the screen outlives.
    Q_EMIT alertEnded(sent);
}

void EmergencyKioskScreen::copyNumber(const QString &number)
{
    QGuiApplication::clipboard()->setText(number);
    UiBridge::snack(u"הועתק: "_s + number, SnackKind::success);
}

} // namespace nuvela
