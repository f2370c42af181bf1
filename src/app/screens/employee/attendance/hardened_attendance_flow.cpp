/*
 * Records an attendance mark by two one-time codes and a stamped selfie, on a page with four
 * steps. The first show queues requestOtp(), which stores the attempt id that verifyOtp() and
 * captureAndSubmit() need; a request refused for lack of consent first goes through
 * showHardenedConsentDialog(). Each call that succeeds sets m_step. The coroutines change members
 * and then call setBusy() or setError(), whose refresh() redraws the page from those members.
 * After an await they check a QPointer before touching the page, as it can be closed meanwhile.
 * The result goes back through close().
 */
#include "screens/employee/attendance/hardened_attendance_flow.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/attendance/watermarked_camera_service.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One name per page of m_steps, in the same order. refresh() compares an index into this list with
// m_step, so a step added or moved here must be added or moved in build() as well.
const QStringList kHardenedStepNames{u"שליחת קוד"_s, u"הזנת קוד"_s, u"צילום"_s, u"סיום"_s};

// The failure's text form names a lost connection.
bool isNetworkError(const std::exception_ptr &failure)
{
    // Lower case on both sides, so "Connection refused" and "SocketException" both match. The
    // words are searched anywhere in the text, which makes this a test of wording and not of the
    // exception's type.
    const QString text = errorText(failure).toLower();
    for (const char16_t *word : {u"socketexception", u"connection", u"timeout", u"network"}) {
        if (text.contains(QStringView(word)))
            return true;
    }
    return false;
}

// Turns an empty text into no text. refresh() decides by has_value() which lines to show, so an
// empty string from the backend must not pass as a value.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// A box in one of the route's tints with a border-radius of 8.
QFrame *tintBox(const QString &objectName, const QString &tint, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(objectName);
    // The name in the selector is needed because QLabel is itself a QFrame: without it the labels
    // inside the box would get the same background and corners.
    AppTheme::setStyle(box, u"QFrame#%1 { background: @%2; border-radius: 8px; }"_s.arg(objectName, tint));
    return box;
}

QLabel *hardenedIconLabel(const QString &icon, const QColor &color, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(appIcon(icon, color).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The stamped photo on the done step: 240 pixels high, cropped to fill
// the width, with curved corners.
class RoundedPhoto final : public QWidget {
public:
    // The height is fixed here and the width comes from the layout, so paintEvent() works out the
    // crop anew for each size.
    explicit RoundedPhoto(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"HardenedDonePhoto"_s);
        setFixedHeight(240);
    }
    void setPicture(const QString &path)
    {
        // A file that can't be read gives a null image; paintEvent() then draws nothing and the
        // 240 pixels stay empty.
        m_picture = QImage(path);
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        // Scales the photo to cover the widget and centres it, so what sticks out is cut off. A
        // 1200 x 1600 photo in a 400 x 240 widget becomes 400 x 533 and is drawn from y = (240 -
        // 533) / 2 = -146, which leaves the middle band in view.
        const QSize cover = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRect((width() - cover.width()) / 2, (height() - cover.height()) / 2, cover.width(), cover.height()),
            m_picture);
    }

private:
    QImage m_picture;
};

// A private folder for the selfie and its stamped copy: the user's runtime
// folder when there is one, else the temporary folder; made owner-only.
QString photoFolderTemplate()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // QTemporaryDir replaces the six X's with characters that make the name unique, so two flows
    // do not share a folder.
    return base + u"/nuvela_verified_XXXXXX"_s;
}

} // namespace

// Reads the route's arguments. A missing text becomes an empty string, while a missing number
// stays unset.
HardenedAttendanceInput HardenedAttendanceInput::fromArguments(const QVariantMap &arguments)
{
    HardenedAttendanceInput input;
    input.action = arguments.value(u"action"_s).toString();
    input.failReason = arguments.value(u"fail_reason"_s).toString();
    input.daycareName = arguments.value(u"daycare_name"_s).toString();
    input.name = arguments.value(u"person_name"_s).toString();
    input.personType = arguments.value(u"person_type"_s).toString();
    // A typed null can convert to 0 with ok set, so isNull() is tested as well; an unknown
    // coordinate must not turn into 0.0, which is a real place. Text such as "abc" fails the
    // conversion and also gives no value.
    auto number = [&](const QString &key) -> std::optional<double> {
        const QVariant value = arguments.value(key);
        bool ok = false;
        const double n = value.toDouble(&ok);
        return value.isValid() && !value.isNull() && ok ? std::optional<double>(n) : std::nullopt;
    };
    input.gpsLat = number(u"gps_lat"_s);
    input.gpsLng = number(u"gps_lng"_s);
    input.gpsAccuracy = number(u"gps_accuracy"_s);
    const QVariant person = arguments.value(u"person_id"_s);
    bool ok = false;
    const qint64 id = person.toLongLong(&ok);
    // The same tests as for the numbers above, so that an absent person does not become id 0.
    if (person.isValid() && !person.isNull() && ok)
        input.personId = id;
    return input;
}

// The reverse of fromArguments(), with the same keys; a key changed in one must be changed in the
// other. Unset numbers are left out of the map, so they come back unset.
QVariantMap HardenedAttendanceInput::toArguments() const
{
    QVariantMap arguments{{u"action"_s, action},
                          {u"fail_reason"_s, failReason},
                          {u"daycare_name"_s, daycareName},
                          {u"person_name"_s, name},
                          {u"person_type"_s, personType}};
    if (gpsLat)
        arguments.insert(u"gps_lat"_s, *gpsLat);
    if (gpsLng)
        arguments.insert(u"gps_lng"_s, *gpsLng);
    if (gpsAccuracy)
        arguments.insert(u"gps_accuracy"_s, *gpsAccuracy);
    if (personId)
        arguments.insert(u"person_id"_s, *personId);
    return arguments;
}

HardenedAttendanceFlow::HardenedAttendanceFlow(AuthProvider *auth, HardenedAttendanceInput input, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_input(std::move(input)),
      m_api(AppScope::apiFor(parent)),
      m_photos(std::make_unique<QTemporaryDir>(photoFolderTemplate()))
{
    setObjectName(u"HardenedAttendanceFlow"_s);
    // If the folder can't be made from the template, a default temporary folder is tried instead.
    if (!m_photos->isValid())
        m_photos = std::make_unique<QTemporaryDir>();
    // Owner-only access. The execute bit is needed too, since without it the owner could not open
    // files inside the folder.
    QFile::setPermissions(m_photos->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // build() must come first, because refresh() writes to the widgets it creates.
    build();
    refresh();
}

// Destroying m_photos deletes the temporary folder with the pictures in it, so m_photoPath is of
// no use after the flow has gone.
HardenedAttendanceFlow::~HardenedAttendanceFlow() = default;

QString HardenedAttendanceFlow::word() const
{
    // Only "check_out" reads as leaving; any other action, an empty one included, is worded as
    // arriving.
    return m_input.action == u"check_out" ? u"יציאה"_s : u"כניסה"_s;
}

std::optional<QString> HardenedAttendanceFlow::token() const
{
    // No provider and no token look the same to the callers: both give an empty value, and they
    // then return without a request.
    return m_auth ? m_auth->token() : std::nullopt;
}

void HardenedAttendanceFlow::build()
{
    setDirection(this, Direction::rightToLeft);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#HardenedAttendanceFlow { background: @page; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new NuvelaAppBar(u"מסלול מאומת — "_s + word(), this);
    m_bar->setColors(QColor(AppTheme::kMain), QColor(AppTheme::kSurface));
    // The page's own back arrow: after an accepted photo the mark is
    // recorded, so it answers true then, as "סיום" does.
    auto *back = new QToolButton(m_bar);
    back->setObjectName(u"HardenedBack"_s);
    // In a right-to-left page "back" points to the right, hence the forward arrow.
    back->setIcon(appIcon(u"arrow_forward"_s, QColor(AppTheme::kSurface)));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(u"חזרה"_s);
    back->setAccessibleName(u"חזרה"_s);
    back->setAutoRaise(true);
    AppTheme::setStyle(back, u"QToolButton { background: transparent; border: none; padding: 6px; }"_s);
    // Before a photo is accepted the answer is an invalid QVariant, not the false that a refused
    // consent gives, so the opener can tell the two apart.
    connect(back, &QToolButton::clicked, this, [this] { close(markRecorded() ? QVariant(true) : QVariant()); });
    m_back = back;
    m_bar->setLeading(back);
    outer->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"HardenedScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"HardenedContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::l);
    column->addWidget(buildStepHeader());

    // The banner sits above the stacked steps, not inside one, so the same error line serves all
    // of them.
    m_errorBanner = tintBox(u"HardenedErrorBanner"_s, u"errorTint"_s, content);
    auto *errorRow = new QHBoxLayout(m_errorBanner);
    errorRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    errorRow->addWidget(hardenedIconLabel(u"error"_s, QColor(AppTheme::kErrorStrong), 22, m_errorBanner), 0,
                        Qt::AlignTop);
    m_errorText = wrapped(QString(), m_errorBanner);
    m_errorText->setObjectName(u"HardenedErrorText"_s);
    AppTheme::setStyle(m_errorText, u"color: @errorStrong;"_s);
    errorRow->addWidget(m_errorText, 1);
    column->addWidget(m_errorBanner);

    // refresh() uses m_step as the index of the page, so the pages must be added in step order:
    // sending, codes, photo, done.
    m_steps = new QStackedWidget(content);
    m_steps->addWidget(buildSendingStep());
    m_steps->addWidget(buildVerifyStep());
    m_steps->addWidget(buildCaptureStep());
    m_steps->addWidget(buildDoneStep());
    column->addWidget(m_steps);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

QWidget *HardenedAttendanceFlow::buildStepHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"HardenedStepHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::xs);
    for (int i = 0; i < kHardenedStepNames.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(AppTheme::Space::xs);
        auto *circle = new QLabel(header);
        circle->setObjectName(u"HardenedStepCircle%1"_s.arg(i));
        // The 28-pixel side goes with the 14-pixel radius set in refresh(): half the side makes
        // the label a circle.
        circle->setFixedSize(28, 28);
        circle->setAlignment(Qt::AlignCenter);
        cell->addWidget(circle, 0, Qt::AlignHCenter);
        auto *label = new QLabel(kHardenedStepNames.at(i), header);
        label->setObjectName(u"HardenedStepLabel%1"_s.arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("textStyle", u"bodySmall"_s);
        cell->addWidget(label);
        row->addLayout(cell, 1);
        // The lists are filled in index order, and refresh() reads both with the same index.
        m_stepCircles.append(circle);
        m_stepLabels.append(label);
    }
    return header;
}

QWidget *HardenedAttendanceFlow::buildSendingStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, AppTheme::Space::xxxl, 0, 0);
    column->setSpacing(AppTheme::Space::l);
    auto *ring = new ProgressRing(36, 3, page);
    ring->setColor(QColor(AppTheme::kMain));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    m_sendingText = new QLabel(u"שולח קודי אימות בהתראה ובמייל..."_s, page);
    m_sendingText->setObjectName(u"HardenedSendingText"_s);
    m_sendingText->setAlignment(Qt::AlignCenter);
    m_sendingText->setWordWrap(true);
    column->addWidget(m_sendingText);
    return page;
}

QWidget *HardenedAttendanceFlow::buildVerifyStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);

    m_statusBox = tintBox(u"HardenedStatusBox"_s, u"offlineTint"_s, page);
    auto *statusColumn = new QVBoxLayout(m_statusBox);
    statusColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    statusColumn->setSpacing(AppTheme::Space::s);
    // The members are taken by reference to pointer, so the lambda fills them in itself. The icon
    // and the text stay empty here; refresh() sets them when it knows what was sent.
    auto statusRow = [&](QWidget *&row, QLabel *&icon, QLabel *&text, const QString &name) {
        row = new QWidget(m_statusBox);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppTheme::Space::s);
        icon = new QLabel(row);
        icon->setFixedSize(20, 20);
        line->addWidget(icon, 0, Qt::AlignTop);
        text = wrapped(QString(), row);
        text->setObjectName(name);
        line->addWidget(text, 1);
        statusColumn->addWidget(row);
    };
    statusRow(m_pushRow, m_pushIcon, m_pushText, u"HardenedPushLine"_s);
    statusRow(m_mailRow, m_mailIcon, m_mailText, u"HardenedMailLine"_s);
    m_validity = new QLabel(u"הקוד תקף 90 שניות"_s, m_statusBox);
    m_validity->setObjectName(u"HardenedValidity"_s);
    AppTheme::setStyle(m_validity, u"color: @muted; font-size: @fs(12);"_s);
    statusColumn->addWidget(m_validity);
    column->addWidget(m_statusBox);

    auto codeField = [&](const QString &name, const QString &label, const QString &icon) {
        auto *title = new QHBoxLayout;
        title->setSpacing(AppTheme::Space::s);
        title->addWidget(hardenedIconLabel(icon, QColor(AppTheme::kMain), 20, page));
        title->addWidget(new QLabel(label, page), 1);
        column->addLayout(title);
        auto *field = new QLineEdit(page);
        field->setObjectName(name);
        field->setAccessibleName(label);
        field->setMaxLength(6);
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        // ImhDigitsOnly is only a hint to the on-screen keyboard, so the validator does the real
        // filtering. It accepts 0 to 6 digits, zero included, so that the field can be emptied.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,6}"_s), field));
        field->setMinimumHeight(44);
        setDirection(field, Direction::digits);
        column->addWidget(field);
        return field;
    };
    m_pushCode = codeField(u"HardenedPushCode"_s, u"קוד מההתראה (6 ספרות)"_s, u"notification"_s);
    m_mailCode = codeField(u"HardenedMailCode"_s, u"קוד מייל (6 ספרות)"_s, u"mail"_s);

    m_verify = new CustomButton(u"אמת קודים"_s, page);
    m_verify->setObjectName(u"HardenedVerify"_s);
    m_verify->setIcon(appIcon(u"verified_user"_s, QColor(AppTheme::kSurface)));
    connect(m_verify, &QPushButton::clicked, this, [this] { verifyOtp(); });
    column->addWidget(m_verify);
    auto *resend = new QPushButton(u"שלח קודים מחדש"_s, page);
    resend->setObjectName(u"HardenedResend"_s);
    resend->setProperty("buttonStyle", u"text"_s);
    // A resend is the whole request again, consent included. On success the new attempt id
    // replaces the old one, so codes typed after that are checked against the newest attempt.
    connect(resend, &QPushButton::clicked, this, [this] { requestOtp(); });
    m_resend = resend;
    column->addWidget(resend, 0, Qt::AlignHCenter);
    return page;
}

QWidget *HardenedAttendanceFlow::buildCaptureStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    QFrame *verified = tintBox(u"HardenedVerifiedBox"_s, u"successTint"_s, page);
    auto *row = new QHBoxLayout(verified);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->addWidget(hardenedIconLabel(u"verified_user"_s, QColor(AppTheme::kSuccessGreen), 22, verified), 0,
                   Qt::AlignTop);
    QLabel *verifiedText = wrapped(u"הקודים אומתו. עכשיו צלם/י תמונה לסיום."_s, verified);
    AppTheme::setStyle(verifiedText, u"color: @successDark;"_s);
    row->addWidget(verifiedText, 1);
    column->addWidget(verified);
    auto *heading = new QLabel(u"הוראות:"_s, page);
    AppTheme::setStyle(heading, u"font-weight: bold;"_s);
    column->addWidget(heading);
    QLabel *steps = wrapped(u"• הצילום ייעשה במצלמה הקדמית.\n"
                            u"• בתמונה תוטמע אוטומטית חותמת זמן + שם המעון + שמך.\n"
                            u"• התמונה נשלחת למייל מנהל/ת המעון בלבד.\n"
                            u"• התמונה תימחק מהשרת אחרי 90 יום (חוק הגנת הפרטיות)."_s,
                            page);
    steps->setObjectName(u"HardenedInstructions"_s);
    column->addWidget(steps);
    m_capture = new CustomButton(u"צלם ושלח"_s, page);
    m_capture->setObjectName(u"HardenedCapture"_s);
    m_capture->setIcon(appIcon(u"camera"_s, QColor(AppTheme::kSurface)));
    connect(m_capture, &QPushButton::clicked, this, [this] { captureAndSubmit(); });
    column->addWidget(m_capture);
    return page;
}

QWidget *HardenedAttendanceFlow::buildDoneStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, AppTheme::Space::l, 0, 0);
    column->setSpacing(AppTheme::Space::m);
    m_doneIcon = new QLabel(page);
    m_doneIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_doneIcon);
    m_doneTitle = wrapped(QString(), page);
    m_doneTitle->setObjectName(u"HardenedDoneTitle"_s);
    m_doneTitle->setAlignment(Qt::AlignCenter);
    m_doneTitle->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(m_doneTitle, u"font-weight: bold;"_s);
    column->addWidget(m_doneTitle);
    m_doneMessage = wrapped(QString(), page);
    m_doneMessage->setObjectName(u"HardenedDoneMessage"_s);
    m_doneMessage->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_doneMessage, u"color: @secondaryText;"_s);
    column->addWidget(m_doneMessage);
    // Made for each flow, but refresh() shows it only when the reply marks the attendance as
    // pending.
    m_pendingBox = tintBox(u"HardenedPendingBox"_s, u"pendingTint"_s, page);
    auto *pendingRow = new QHBoxLayout(m_pendingBox);
    pendingRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    pendingRow->addWidget(
        wrapped(u"אין צורך לחזור על הסימון — השעות שלך כבר במערכת. המנהל יאשר אותן בקרוב."_s, m_pendingBox), 1);
    column->addWidget(m_pendingBox);
    // Kept in m_donePhoto under a more general type; captureAndSubmit() casts it back, so nothing
    // but a RoundedPhoto may be stored there.
    m_donePhoto = new RoundedPhoto(page);
    column->addWidget(m_donePhoto);
    auto *finish = new CustomButton(u"סיום"_s, page);
    finish->setObjectName(u"HardenedFinish"_s);
    // This page is reached only after the backend took the photo, so the answer is true even if
    // the mark still awaits approval.
    connect(finish, &QPushButton::clicked, this, [this] { close(true); });
    m_finish = finish;
    column->addWidget(finish);
    return page;
}

void HardenedAttendanceFlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown more than once, for example after it was hidden. The flag keeps a later
    // show from sending new codes.
    if (m_started)
        return;
    m_started = true;
    // Queued, so that the show event is over before the request starts and before a consent dialog
    // can open over the page.
    QMetaObject::invokeMethod(
        this, [this] { requestOtp(); }, Qt::QueuedConnection);
}

// setBusy() and setError() both end in refresh(). Code that changes the two at once sets m_busy
// directly and then calls setError(), so the page is redrawn once with both values.
void HardenedAttendanceFlow::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void HardenedAttendanceFlow::setError(std::optional<QString> text)
{
    m_error = std::move(text);
    refresh();
}

void HardenedAttendanceFlow::close(const QVariant &result)
{
    // Without a navigator around the page nothing happens and the page stays.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

// Asks the backend to send the codes. The loop exists for the consent: a pass ends the function
// unless consent was missing and has just been given, in which case the same request is made once
// more.
QCoro::Task<> HardenedAttendanceFlow::requestOtp()
{
    const QPointer<HardenedAttendanceFlow> self(this);
    while (true) {
        // Read again on each pass, because the session may have changed while the consent dialog
        // was open.
        const std::optional<QString> tok = token();
        if (!tok)
            co_return;
        m_busy = true;
        setError(std::nullopt);
        // The failure is only stored in the handlers and dealt with after them, because C++ does
        // not allow co_await inside a catch block and the consent path has to await.
        std::exception_ptr failure;
        std::optional<NuvelaApiException> refusal;
        QJsonObject reply;
        // The local shared pointer keeps the service alive until the call returns, even if the
        // page and its m_api are destroyed during it.
        const std::shared_ptr<ApiService> api = m_api;
        try {
            reply =
                co_await api->hardenedRequestOtp(*tok, m_input.action, m_input.failReason, m_input.gpsAccuracy,
                                                 m_input.gpsLat, m_input.gpsLng, m_input.personId, m_input.personType);
        } catch (const NuvelaApiException &error) {
            refusal = error;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!refusal && !failure) {
            m_attemptId = safeInt(reply.value(u"attempt_id"_s));
            m_phoneMasked = nonEmpty(safeString(reply.value(u"phone_masked"_s)));
            m_emailMasked = nonEmpty(safeString(reply.value(u"email_masked"_s)));
            // Only the JSON value true counts. A missing or odd field reads as not sent, and
            // refresh() then shows the failure wording for that channel.
            m_pushSent = reply.value(u"push_sent"_s) == QJsonValue(true);
            m_emailSent = reply.value(u"email_sent"_s) == QJsonValue(true);
            const QJsonValue expires = reply.value(u"expires_at"_s);
            // An expiry that is missing, empty or unreadable is not an error. refresh() looks only
            // at whether a time is stored, to show or hide the validity line.
            if (expires.isString() && !expires.toString().isEmpty()) {
                if (const std::optional<QDateTime> at = parseIsoDateTime(expires.toString()))
                    m_expiresAt = at;
            }
            // Set before setBusy(), whose refresh() then turns to the codes page and unlocks it in
            // one go.
            m_step = codes;
            setBusy(false);
            co_return;
        }
        // Missing consent is the one refusal that is not shown as an error. The page is unlocked
        // first, then the dialog asks; if the backend still reports missing consent on the next
        // pass, the dialog opens again.
        if (refusal && refusal->code == u"consent_required") {
            setBusy(false);
            const bool confirmed = co_await showHardenedConsentDialog(this);
            if (!self)
                co_return;
            if (!confirmed) {
                // A refusal closes the page with false. Nothing may touch the page after this,
                // since closing can destroy it.
                close(false);
                co_return;
            }
            std::exception_ptr consentFailure;
            try {
                co_await api->hardenedConsent(*tok);
            } catch (...) {
                consentFailure = std::current_exception();
            }
            if (!self)
                co_return;
            if (consentFailure) {
                // m_busy was already cleared before the dialog, so setting the error is enough to
                // bring the page up to date.
                setError(friendlyErrorMessage(consentFailure));
                co_return;
            }
            continue; // a fresh request now that the consent is given
        }
        // m_busy must be cleared before setError(), which redraws the page; the other way round
        // the fields and buttons would stay locked.
        m_busy = false;
        // A refusal means that the backend answered, so its own message is used. Only other
        // failures are tested for a lost connection and may get the no-reception text.
        if (refusal)
            setError(friendlyErrorMessage(*refusal));
        else
            setError(isNetworkError(failure) ? kNoReceptionText : friendlyErrorMessage(failure));
        co_return;
    }
}

QCoro::Task<> HardenedAttendanceFlow::verifyOtp()
{
    const QPointer<HardenedAttendanceFlow> self(this);
    const std::optional<QString> tok = token();
    // verifyOtp() needs the attempt id that requestOtp() stored. The m_busy test stops a second
    // press while a call is running.
    if (!tok || !m_attemptId || m_busy)
        co_return;
    const QString push = m_pushCode->text().trimmed();
    const QString mail = m_mailCode->text().trimmed();
    // If either code is shorter than 4 characters, no request is made: "123" stops here, and so
    // does an empty field. Whether a longer code is right is for the backend to decide.
    if (push.size() < 4 || mail.size() < 4) {
        setError(u"נא להזין שני הקודים שהתקבלו"_s);
        co_return;
    }
    m_busy = true;
    setError(std::nullopt);
    const std::shared_ptr<ApiService> api = m_api;
    std::exception_ptr failure;
    try {
        // The mail code goes before the push code. Both are strings, so swapping them would
        // compile and send each code as the other.
        co_await api->hardenedVerifyOtp(*tok, *m_attemptId, mail, push);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The step and the typed codes are left alone, so a mistyped digit can be corrected without
    // asking for new codes.
    if (failure) {
        m_busy = false;
        setError(friendlyErrorMessage(failure));
        co_return;
    }
    m_step = photo;
    setBusy(false);
}

// Takes the photo and sends it in one go. It ends on the done page when the backend accepts, or
// stays on the photo page, with an error if something failed and without one if no photo came
// back.
QCoro::Task<> HardenedAttendanceFlow::captureAndSubmit()
{
    const QPointer<HardenedAttendanceFlow> self(this);
    const std::optional<QString> tok = token();
    if (!tok || !m_attemptId || m_busy)
        co_return;
    m_busy = true;
    setError(std::nullopt);
    const std::shared_ptr<ApiService> api = m_api;
    // Copied before the camera opens, so the photo goes to the attempt that was current when the
    // button was pressed.
    const qint64 attempt = *m_attemptId;
    std::exception_ptr failure;
    try {
        // The camera gets the flow's temporary folder, so its files go away with the flow. It
        // lives in the coroutine's frame and therefore lasts through the await below.
        WatermarkedCameraService camera(m_photos->path());
        const std::optional<QString> file =
            co_await camera.captureWithWatermark(this, m_input.daycareName, m_input.name);
        if (!self)
            co_return;
        // No file and no exception means no photo was taken. The step stays the same and no error
        // is shown, so the button can be pressed again.
        if (!file) {
            setBusy(false);
            co_return;
        }
        m_photoPath = *file;
        const QJsonObject reply = co_await api->hardenedSubmit(*tok, attempt, *file);
        if (!self)
            co_return;
        // The reply must be stored before setBusy(): its refresh() reads `pending` and `message`
        // from it for the done page.
        m_submitReply = reply;
        static_cast<RoundedPhoto *>(m_donePhoto)->setPicture(m_photoPath);
        m_step = done;
        setBusy(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed here as well, because the camera or the backend call may fail after the page has
    // gone.
    if (!self)
        co_return;
    m_busy = false;
    setError(friendlyErrorMessage(failure));
}

// Sets the header, the banner and all the steps from the members, hidden steps included, so it
// does not depend on what was shown before. On the photo step, index 2, circles 0 and 1 get a
// check, circle 2 is highlighted with the number 3, and circle 3 is muted.
void HardenedAttendanceFlow::refresh()
{
    // The step header.
    for (int i = 0; i < m_stepCircles.size(); ++i) {
        QLabel *circle = m_stepCircles.at(i);
        QLabel *label = m_stepLabels.at(i);
        if (i < m_step) {
            // A QLabel holds either a text or a pixmap, and setting one drops the other. The
            // clearing call must come first in both branches, or it would wipe out the new
            // content.
            circle->setText(QString());
            circle->setPixmap(appIcon(u"check"_s, QColor(AppTheme::kSurface)).pixmap(16, 16));
            AppTheme::setStyle(circle, u"background: @successGreen; border-radius: 14px;"_s);
            AppTheme::setStyle(label, u"color: @text;"_s);
        } else {
            circle->setPixmap(QPixmap());
            circle->setText(QString::number(i + 1));
            AppTheme::setStyle(circle,
                               i == m_step
                                   ? u"background: @main; color: @surface; border-radius: 14px; font-weight: bold;"_s
                                   : u"background: @border; color: @muted; border-radius: 14px;"_s);
            AppTheme::setStyle(label, i == m_step ? u"color: @main; font-weight: bold;"_s : u"color: @muted;"_s);
        }
    }
    m_errorBanner->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    m_steps->setCurrentIndex(m_step);

    // The codes.
    m_statusBox->setVisible(m_phoneMasked || m_emailMasked);
    // The masked phone only decides whether the line appears; its value is not shown. With a phone
    // but push_sent not true, the line stays visible and carries the failure wording in orange.
    m_pushRow->setVisible(m_phoneMasked.has_value());
    const QColor pushColor(m_pushSent ? AppTheme::kSuccessGreen : AppTheme::kDashOrange);
    m_pushIcon->setPixmap(appIcon(u"notification"_s, pushColor).pixmap(20, 20));
    m_pushText->setText(m_pushSent ? u"נשלחה התראה למכשיר עם קוד"_s : u"שליחת התראה נכשלה — בדוק/י שיש קליטה"_s);
    AppTheme::setStyle(m_pushText, m_pushSent ? u"color: @successDark;"_s : u"color: @dashOrange;"_s);
    m_mailRow->setVisible(m_emailMasked.has_value());
    const QColor mailColor(m_emailSent ? AppTheme::kSuccessGreen : AppTheme::kDashOrange);
    m_mailIcon->setPixmap(appIcon(u"mail"_s, mailColor).pixmap(20, 20));
    // The masked address appears only when the mail was sent; the failure text replaces the whole
    // line.
    m_mailText->setText(m_emailSent ? u"נשלח מייל ל-"_s + m_emailMasked.value_or(QString())
                                    : u"שליחת מייל נכשלה — בדוק/י את כתובת המייל"_s);
    AppTheme::setStyle(m_mailText, m_emailSent ? u"color: @successDark;"_s : u"color: @dashOrange;"_s);
    m_validity->setVisible(m_expiresAt.has_value());
    m_pushCode->setEnabled(!m_busy);
    m_mailCode->setEnabled(!m_busy);
    // The label depends on the step as well as on m_busy, so a request running in another step
    // does not change this button's text.
    m_verify->setLabel(m_busy && m_step == codes ? u"מאמת..."_s : u"אמת קודים"_s);
    m_verify->setDisabledFlag(m_busy);
    m_resend->setEnabled(!m_busy);

    // The photo.
    m_capture->setLabel(m_busy && m_step == photo ? u"שולח..."_s : u"צלם ושלח"_s);
    m_capture->setDisabledFlag(m_busy);

    // Done.
    const bool pending = m_submitReply && m_submitReply->value(u"pending"_s) == QJsonValue(true);
    // `pending` is false until a reply with the JSON value true is stored. The success wording set
    // here before then is not seen, because the done page is not the current one.
    m_doneIcon->setPixmap(appIcon(pending ? u"clock"_s : u"tick_circle"_s,
                                  QColor(pending ? AppTheme::kPendingAmber : AppTheme::kSuccessGreen))
                              .pixmap(72, 72));
    m_doneTitle->setText(pending ? u"סימון "_s + word() + u" נרשם — ממתין לאישור מנהל"_s
                                 : u"סימון "_s + word() + u" נרשם בהצלחה!"_s);
    const std::optional<QString> message =
        m_submitReply ? nonEmpty(safeString(m_submitReply->value(u"message"_s))) : std::nullopt;
    // A message from the backend wins over the two texts here. An empty one counts as none, so the
    // line is not left blank.
    m_doneMessage->setText(
        message.value_or(pending ? u"השעות נשמרו, המנהל יראה ויאשר."_s : u"התמונה נשלחה למייל המנהל."_s));
    m_pendingBox->setVisible(pending);
}

// Asks for the one-time consent over `context` and gives true only for a clear yes. It records
// nothing itself: requestOtp() sends the consent to the backend afterwards.
QCoro::Task<bool> showHardenedConsentDialog(QWidget *context)
{
    auto *dialog = new FittedModalCard(u"HardenedConsentDialog"_s, u"הסכמה חד-פעמית — מסלול מאומת"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *icon = new QLabel(dialog->box());
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"shield_tick"_s, QColor(AppTheme::kMain)).pixmap(48, 48));
    dialog->body()->addWidget(icon);
    QLabel *lead = dialog->addText(u"לפני השימוש הראשון במסלול מאומת, נדרשת הסכמתך:"_s);
    AppTheme::setStyle(lead, u"font-weight: bold;"_s);
    dialog->addText(u"• יוטבע בתמונה חותמת זמן + שם המעון + שמך.\n"
                    u"• התמונה תישלח אוטומטית למייל של מנהל/ת המעון בלבד.\n"
                    u"• התמונה תישמר אצלנו עד 90 יום ואז תימחק אוטומטית.\n"
                    u"• השימוש במסלול הזה הוא רק כאשר GPS לא זמין (שיבוש / כשל / מחוץ למעון)."_s);
    QFrame *note = tintBox(u"HardenedConsentNote"_s, u"pendingTint"_s, dialog->box());
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    QLabel *noteText = wrapped(u"אם הינך מסרב/ת — לא תוכל/י להשתמש במסלול מאומת. תוכל/י להשתמש בסריקת QR (אם המנהל "
                               u"הדפיס) או לסמן GPS רגיל."_s,
                               note);
    noteText->setProperty("textStyle", u"bodySmall"_s);
    noteRow->addWidget(noteText);
    dialog->body()->addWidget(note);
    dialog->addAction(u"HardenedConsentRefuse"_s, u"סירוב"_s, u"text"_s, false);
    dialog->addAction(u"HardenedConsentAccept"_s, u"מאשר/ת"_s, u"filled"_s, true);
    const QVariant answer = co_await openPopup(context, dialog, u"/hardened-consent"_s);
    // A popup that ends without a result gives an invalid QVariant, which counts as a refusal.
    co_return answer.isValid() && answer.toBool();
}

} // namespace nuvela

#include "moc_hardened_attendance_flow.cpp"
