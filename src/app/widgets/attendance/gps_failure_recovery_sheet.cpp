/*
 * Builds the sheet of fallback options and turns the one taken into a single yes or no. A click on
 * an option starts a coroutine that pushes a full page through the navigator and, once that page
 * closes, finishes the sheet with the page's answer; cancel finishes it with false. When the page
 * cannot be made, an info snack bar shows and the sheet stays open for another choice. The stored
 * request decides the texts, whether the verified option exists, and what that option's page is
 * given.
 */
#include "widgets/attendance/gps_failure_recovery_sheet.h"

#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One tappable option card: icon square, bold title over grey subtitle and
// a trailing arrow.
QPushButton *optionCard(QWidget *parent, const QString &objectName, const QColor &color, const QString &iconName,
                        const QString &title, const QString &subtitle)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(objectName);
    card->setAccessibleName(title);
    card->setCursor(Qt::PointingHandCursor);
    // The accent colour at alpha 77 of 255, about 30 percent. HexArgb writes the alpha first, so
    // the name starts with #4d and the style sheet keeps the transparency.
    const QString border = QColor(color.red(), color.green(), color.blue(), 77).name(QColor::HexArgb);
    AppTheme::setStyle(card,
                       u"QPushButton#"_s + objectName + u" { background: white; border: 1px solid "_s + border
                           + u"; border-radius: 12px; text-align: @leading; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // The same colour at alpha 26 of 255, about 10 percent, as a pale ground behind the
    // full-strength icon.
    const QString tint = QColor(color.red(), color.green(), color.blue(), 26).name(QColor::HexArgb);
    AppTheme::setStyle(icon, u"background: "_s + tint + u"; border-radius: 8px;"_s);
    icon->setPixmap(appIcon(iconName, color).pixmap(24, 24));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, card);
    AppTheme::setStyle(titleLabel, u"font-weight: bold;"_s);
    auto *subtitleLabel = new QLabel(subtitle, card);
    subtitleLabel->setWordWrap(true);
    AppTheme::setStyle(subtitleLabel, u"color: @secondaryText;"_s);
    subtitleLabel->setProperty("textStyle", u"bodySmall"_s);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // Stretch 1 gives the texts all spare width, which keeps the arrow at the trailing edge.
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(appIcon(u"arrow_forward"_s, QColor(AppTheme::kDisabledText)).pixmap(18, 18));
    row->addWidget(arrow);
    // The labels cover much of the button. Letting mouse events pass through them makes the whole
    // card press as one surface.
    for (QLabel *label : {icon, titleLabel, subtitleLabel, arrow})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button sizes itself by its own text; here the row inside decides.
    card->setMinimumHeight(std::max(64, row->sizeHint().height()));
    // The 64 is a floor for the height: a row that asks for 50 gets 64, one that asks for 80 gets
    // 80.
    return card;
}

} // namespace

// The request is moved into m_request, so the body must read the member; the parameter's strings
// may be empty by then.
GpsFailureRecoverySheet::GpsFailureRecoverySheet(GpsRecoveryRequest request, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_request(std::move(request))
{
    setObjectName(u"GpsFailureRecoverySheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(host);
    icon->setPixmap(appIcon(u"location_off"_s, QColor(AppTheme::kLocationOff)).pixmap(28, 28));
    titleRow->addWidget(icon);
    auto *title = new QLabel(u"GPS לא זמין — אפשרויות גיבוי"_s, host);
    title->setObjectName(u"GpsRecoveryTitle"_s);
    title->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(title, u"font-weight: bold;"_s);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    content()->addLayout(titleRow);

    auto *messageBox = new QFrame(host);
    messageBox->setObjectName(u"GpsRecoveryMessageBox"_s);
    AppTheme::setStyle(messageBox, u"#GpsRecoveryMessageBox { background: @locationTint; border-radius: 8px; }"_s);
    auto *messageColumn = new QVBoxLayout(messageBox);
    messageColumn->setContentsMargins(10, 8, 10, 8);
    m_message = new QLabel(m_request.message, messageBox);
    m_message->setObjectName(u"GpsRecoveryMessage"_s);
    m_message->setWordWrap(true);
    m_message->setProperty("textStyle", u"bodySmall"_s);
    messageColumn->addWidget(m_message);
    // Without a message the whole box is hidden, so its tinted ground and margins take no room.
    // The label still exists, and messageLabel() is not null.
    messageBox->setVisible(!m_request.message.isEmpty());
    content()->addWidget(messageBox);

    // The word is set into the prompt below. The match is exact, so an empty action also reads as
    // an arrival.
    const QString word = m_request.action == u"check_out" ? u"יציאה"_s : u"כניסה"_s;
    m_prompt = new QLabel(u"בחר/י כיצד לרשום "_s + word + u":"_s, host);
    m_prompt->setObjectName(u"GpsRecoveryPrompt"_s);
    content()->addWidget(m_prompt);

    auto *qr = optionCard(host, u"GpsRecoveryQr"_s, QColor(AppTheme::kRecoveryQr), u"qr_scan"_s, u"סרוק QR"_s,
                          u"מהיר — אם הודבק קוד QR ליד הדלת ע״י המנהל."_s);
    m_qr = qr;
    content()->addWidget(qr);
    // The returned task is not kept. A QCoro task starts running when called and carries on after
    // its handle is dropped.
    connect(qr, &QPushButton::clicked, this, [this] { openQr(); });
    // For a parent this block is skipped and m_verified stays null, so users of verifiedOption()
    // must test it.
    if (!m_request.forParent) {
        auto *verified = optionCard(host, u"GpsRecoveryVerified"_s, QColor(AppTheme::kRecoveryVerified),
                                    u"verified_user"_s, u"מסלול מאומת"_s,
                                    u"תמיד עובד — אימות בהתראה ומייל + צילום selfie עם חותמת זמן.\n"
                                    u"התמונה נשלחת למייל מנהל המעון."_s);
        m_verified = verified;
        content()->addWidget(verified);
        connect(verified, &QPushButton::clicked, this, [this] { openHardened(); });
    }
    auto *cancel = new QPushButton(u"ביטול"_s, host);
    cancel->setObjectName(u"GpsRecoveryCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    m_cancel = cancel;
    content()->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
}

// The staff or parent QR screen as a full page over the sheet; the sheet
// answers what the page closed with (true only for a saved mark).
QCoro::Task<> GpsFailureRecoverySheet::openQr()
{
    const QString route = m_request.forParent ? kParentQrAttendanceRoute : kStaffQrAttendanceRoute;
    Navigator *navigator = Navigator::of(this);
    QWidget *page = navigator ? Navigator::createPage(route) : nullptr;
    // Without a navigator no page is made, so this one test covers both cases, and past it the
    // navigator can be used without a further check.
    if (!page) {
        UiBridge::snack(u"סריקת QR עדיין אינה זמינה בגרסה זו"_s, SnackKind::info);
        co_return;
    }
    // The sheet can be destroyed while the page is open. The guard lives in the coroutine, not in
    // the sheet, so it can be tested afterwards; no member may be touched before that test.
    const QPointer<GpsFailureRecoverySheet> self(this);
    const QVariant answer = co_await navigator->push(page, RouteSettings(route));
    // Closed meanwhile: its opener has already heard false.
    if (self)
        finish(answer.isValid() && answer.toBool());
}

// The verified route as a full page over the sheet, for the request's
// person and fix; the sheet answers true only when the page did.
QCoro::Task<> GpsFailureRecoverySheet::openHardened()
{
    Navigator *navigator = Navigator::of(this);
    // These five are passed on even when their text is empty; the number and the location fix
    // follow only when known.
    QVariantMap arguments{{u"action"_s, m_request.action},
                          {u"fail_reason"_s, m_request.code},
                          {u"person_type"_s, m_request.personType},
                          {u"person_name"_s, m_request.personName},
                          {u"daycare_name"_s, m_request.daycareName}};
    // The tests here and below ask whether a value is present, not whether it is non-zero: a
    // latitude of 0.0 is still passed on, while an unknown one leaves its key out.
    if (m_request.personId)
        arguments.insert(u"person_id"_s, *m_request.personId);
    if (m_request.gpsLat)
        arguments.insert(u"gps_lat"_s, *m_request.gpsLat);
    if (m_request.gpsLng)
        arguments.insert(u"gps_lng"_s, *m_request.gpsLng);
    if (m_request.gpsAccuracy)
        arguments.insert(u"gps_accuracy"_s, *m_request.gpsAccuracy);
    // The same arguments go to the page here and into the route settings of the push, so both
    // describe one request.
    QWidget *page = navigator ? Navigator::createPage(kHardenedAttendanceRoute, arguments) : nullptr;
    if (!page) {
        UiBridge::snack(u"המסלול המאומת עדיין אינו זמין בגרסה זו"_s, SnackKind::info);
        co_return;
    }
    // Taken before the wait for the same reason as in openQr(): the sheet may be gone when the
    // page answers.
    const QPointer<GpsFailureRecoverySheet> self(this);
    const QVariant answer = co_await navigator->push(page, RouteSettings(kHardenedAttendanceRoute, arguments));
    if (self)
        finish(answer.isValid() && answer.toBool());
}

QCoro::Task<bool> showGpsFailureRecoverySheet(QWidget *context, GpsRecoveryRequest request)
{
    // The sheet is created without a parent and handed to open() at once. An invalid answer reads
    // as false, so the caller hears true only for a valid answer that converts to true.
    const QVariant answer = co_await BottomSheet::open(context, new GpsFailureRecoverySheet(std::move(request)),
                                                       u"/gps-failure-recovery"_s);
    co_return answer.isValid() && answer.toBool();
}

} // namespace nuvela

#include "moc_gps_failure_recovery_sheet.cpp"
