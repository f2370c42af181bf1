/*
 * Builds one page holding four cards and walks through them by a single index, from a signed
 * consent to a face template stored by BiometricService. The constructor creates every card up
 * front, and render() then derives what is visible, coloured, enabled or spinning from m_step,
 * m_busy and m_capture. The action methods fill the shared state in order: an enrolment token,
 * then the capture, and finally submitToServer() sends both with the signature that is still on
 * the pad. The coroutines hold a QPointer to the page and test it after their await, because the
 * page can be destroyed while they are suspended.
 */
#include "screens/owner/security/biometric_enrollment_flow.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/attendance/biometric_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/attendance/face_capture_dialogs.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/signature_pad.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kEnrollmentA11y = u"רישום פנים"_s;
// Ordered like the Step enum: buildHeader() makes a segment for each name and render() compares
// the segment's index with m_step. A name added or moved here needs the same change in the enum
// and in the constructor's card list.
const QStringList kEnrollmentStepNames{u"הסכמה"_s, u"PIN מנהל"_s, u"צילום"_s, u"שמירה"_s};
constexpr int kPadHeight = 160;
constexpr int kPhotoHeight = 200;
// The lower bound is tested in submitPin() after trimming, while the upper one is enforced by the
// field's maximum length. The message shown for a short PIN spells out the 4, so it has to change
// together with this constant.
constexpr int kMinPin = 4;
constexpr int kMaxPin = 6;

// The adjacent literals join into one string, so the pieces before the last each end with their
// own space.
const QString kConsentText =
    u"אני, העובדת, מסכימה לכך שתמונת תווי הפנים שלי תיאסף, תעובד ל-vector מספרי, ותישמר במערכת Nuvela. השימוש "
    u"הוא לצורך אימות נוכחות בלבד. הנתון יישמר עד תום העסקתי במעון, ויימחק אוטומטית עם סיומה. אני מודעת לכך שאני "
    u"יכולה לסרב ולהשתמש בקוד PIN/OTP במקום, ושאני יכולה לבקש מחיקה של המידע בכל עת דרך מנהל המעון. הסכמה זו "
    u"ניתנת מרצוני החופשי לפי חוק הגנת הפרטיות התשמ\"א-1981."_s;

// Returns a frame without a parent and hands its layout back through column, so the caller fills
// the layout and the receiving layout later adopts the frame. The style is tied to the object name
// because QLabel is itself a QFrame: a bare QFrame rule would draw the border around each label
// inside the card too.
QFrame *card(const QString &objectName, QVBoxLayout **column)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    AppTheme::setStyle(
        frame,
        u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(objectName));
    *column = new QVBoxLayout(frame);
    (*column)->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    (*column)->setSpacing(AppTheme::Space::m);
    return frame;
}

QLabel *cardTitle(const QString &text, QWidget *parent)
{
    return layouts::wrappedLabel(text, u"color: @heading; font-weight: bold; font-size: @fs(18);"_s, parent);
}

QLabel *cardText(const QString &text, QWidget *parent)
{
    return layouts::wrappedLabel(text, u"color: @text; font-size: @fs(14);"_s, parent);
}

CustomButton *stepButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new CustomButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

BiometricEnrollmentFlow::BiometricEnrollmentFlow(qint64 staffId, QString displayName,
                                                 std::optional<QString> enrollToken, AuthProvider *auth,
                                                 QWidget *parent)
    : QWidget(parent),
      m_staffId(staffId),
      m_name(std::move(displayName)),
      m_givenToken(std::move(enrollToken)),
      m_auth(auth)
{
    setObjectName(u"BiometricEnrollmentFlow"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kEnrollmentA11y);
    outer->addWidget(new NuvelaAppBar(u"רישום פנים — "_s + m_name, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"BiometricEnrollmentBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent, since setWidget() below makes the scroll area its owner. Qt wants
    // the layout to be in place before that call.
    auto *content = new QWidget;
    content->setObjectName(u"BiometricEnrollmentContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::l);
    column->addWidget(buildHeader());
    // Only the current step's card is shown, at its own height.
    for (QWidget *stepCard : {buildConsentCard(), buildPinCard(), buildCaptureCard(), buildSaveCard()}) {
        // The braced list is evaluated from left to right, so the index of a card in m_cards
        // equals its Step value. render() relies on this when it shows card number m_step.
        m_cards.append(stepCard);
        column->addWidget(stepCard);
    }
    // Takes up the spare height, which would otherwise stretch the visible card.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(ScreenA11y::body(scroll, kEnrollmentA11y), 1);
    // Has to come after the builders, because render() uses the buttons and labels they create
    // without testing them for null.
    render();
}

// Prefers the provider passed to the constructor. m_auth is a QPointer, so it turns null if that
// provider is destroyed, and the scope around this widget is then asked instead. The result can be
// null.
AuthProvider *BiometricEnrollmentFlow::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// Folds a missing provider, a missing token and an empty token into one nullopt, so callers need a
// single test. The token is returned by value, which lets a coroutine keep it across an await even
// if the provider changes meanwhile.
std::optional<QString> BiometricEnrollmentFlow::sessionToken() const
{
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty())
        return std::nullopt;
    return *a->token();
}

QWidget *BiometricEnrollmentFlow::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"BiometricEnrollmentSteps"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::s);
    // The index goes into the object names from 0, while the visible text counts from 1: the first
    // segment is BiometricStepBar0 with the label "1. " and the first name. Colours are left to
    // render().
    for (int i = 0; i < kEnrollmentStepNames.size(); ++i) {
        auto *segment = new QVBoxLayout;
        segment->setSpacing(AppTheme::Space::xs);
        auto *bar = new QWidget(header);
        bar->setObjectName(u"BiometricStepBar%1"_s.arg(i));
        bar->setFixedHeight(4);
        auto *label = new QLabel(u"%1. %2"_s.arg(i + 1).arg(kEnrollmentStepNames.at(i)), header);
        label->setObjectName(u"BiometricStepLabel%1"_s.arg(i));
        label->setAlignment(Qt::AlignCenter);
        segment->addWidget(bar);
        segment->addWidget(label);
        row->addLayout(segment, 1);
        m_stepBars.append(bar);
        m_stepLabels.append(label);
    }
    return header;
}

QWidget *BiometricEnrollmentFlow::buildConsentCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(u"BiometricConsentCard"_s, &column);
    column->addWidget(cardTitle(u"הסכמה לאחסון מידע ביומטרי"_s, frame));
    QLabel *text = cardText(kConsentText, frame);
    text->setObjectName(u"BiometricConsentText"_s);
    column->addWidget(text);
    column->addWidget(cardText(u"חתימה:"_s, frame));
    auto *padFrame = new QFrame(frame);
    padFrame->setObjectName(u"BiometricSignatureFrame"_s);
    AppTheme::setStyle(padFrame,
                       u"QFrame#BiometricSignatureFrame { background: white; border: 1px solid @muted;"
                       " border-radius: 4px; }"_s);
    auto *padBox = new QVBoxLayout(padFrame);
    // One pixel on each side keeps the pad from painting over the frame's border.
    padBox->setContentsMargins(1, 1, 1, 1);
    // The pad stays alive in its hidden card after this step, which matters because
    // submitToServer() reads the signature from it only at the end.
    m_pad = new SignaturePad(padFrame);
    m_pad->setFixedHeight(kPadHeight);
    padBox->addWidget(m_pad);
    column->addWidget(padFrame);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(AppTheme::Space::s);
    m_consent = stepButton(u"הסכמתי, המשך"_s, u"BiometricConsentNext"_s, frame);
    m_clear = stepButton(u"נקה"_s, u"BiometricSignatureClear"_s, frame);
    m_clear->setOutlined(true);
    actions->addWidget(m_consent, 2);
    actions->addWidget(m_clear, 1);
    column->addLayout(actions);
    connect(m_clear, &QPushButton::clicked, m_pad, &SignaturePad::clear);
    connect(m_consent, &QPushButton::clicked, this, &BiometricEnrollmentFlow::submitConsent);
    return frame;
}

QWidget *BiometricEnrollmentFlow::buildPinCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(u"BiometricPinCard"_s, &column);
    QLabel *title = cardTitle(u"PIN של מנהל"_s, frame);
    biometric_views::alignToStart(title);
    column->addWidget(title);
    column->addWidget(cardText(u"הזן את ה-PIN שהוגדר למנהל המעון. רישום ראשוני של פנים דורש אישור מנהל פעם אחת. שינוי "
                               u"או מחיקה בעתיד ידרשו OTP נפרד."_s,
                               frame));
    column->addWidget(layouts::wrappedLabel(u"PIN של מנהל"_s, u"color: @secondaryText; font-size: @fs(13);"_s, frame));
    m_pin = new QLineEdit(frame);
    m_pin->setObjectName(u"BiometricManagerPin"_s);
    m_pin->setAccessibleName(u"PIN של מנהל"_s);
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(kMaxPin);
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // "•" for each character.
    AppTheme::setStyle(m_pin,
                       u"QLineEdit { lineedit-password-character: 8226; border: 1px solid @border;"
                       " border-radius: 8px; padding: 10px; font-size: @fs(16); background: white; }"_s);
    column->addWidget(m_pin);
    m_pinButton = stepButton(u"אשר וקדם"_s, u"BiometricPinSubmit"_s, frame);
    column->addWidget(m_pinButton);
    // The returned task is dropped on purpose: a QCoro task starts running at once and goes on
    // without its handle. Callers learn of the end through pinEnded().
    connect(m_pinButton, &QPushButton::clicked, this, [this] { submitPin(); });
    // Enter in the field does not pass through the button, so the button's disabled state cannot
    // stop it and the busy flag is tested here.
    connect(m_pin, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            submitPin();
    });
    return frame;
}

QWidget *BiometricEnrollmentFlow::buildCaptureCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(u"BiometricCaptureCard"_s, &column);
    column->addWidget(cardTitle(u"צילום פנים — 3 זוויות"_s, frame));
    column->addWidget(
        cardText(u"נצלם 3 תמונות: ישר, מעט ימינה, מעט שמאלה. תאורה טובה ופנים בלי משקפיים כהים."_s, frame));
    m_captureButton = stepButton(u"התחל צילום"_s, u"BiometricCaptureStart"_s, frame);
    column->addWidget(m_captureButton);
    connect(m_captureButton, &QPushButton::clicked, this, [this] { captureFace(); });
    return frame;
}

// The photo label and the count line are created empty. render() fills and shows them once
// m_capture holds a result.
QWidget *BiometricEnrollmentFlow::buildSaveCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(u"BiometricSaveCard"_s, &column);
    column->addWidget(cardTitle(u"אישור ושמירה"_s, frame));
    m_photo = new QLabel(frame);
    m_photo->setObjectName(u"BiometricFirstPhoto"_s);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setFixedHeight(kPhotoHeight);
    m_photo->setAccessibleName(u"התמונה הראשונה"_s);
    column->addWidget(m_photo);
    m_count = cardText(QString(), frame);
    m_count->setObjectName(u"BiometricCaptureCount"_s);
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count);
    m_save = stepButton(u"שמור פנים במערכת"_s, u"BiometricSave"_s, frame);
    m_save->setColor(QColor::fromRgb(AppTheme::kSuccessGreen));
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { submitToServer(); });
    return frame;
}

// The one place that changes m_step after construction. It redraws at once, so the state that the
// new step displays, such as m_capture, must be set before the call.
void BiometricEnrollmentFlow::setStep(int step)
{
    m_step = step;
    render();
}

// Brings the widgets in line with the state and changes no state itself, so it can be repeated
// freely. Call it after each change of m_busy, m_step or m_capture.
void BiometricEnrollmentFlow::render()
{
    for (int i = 0; i < m_stepBars.size(); ++i) {
        // At step 2 the bars 0 and 1 get the success colour, bar 2 the main colour and bar 3 the
        // border colour. When a given token moves the page from step 0 straight to 2, the skipped
        // PIN bar is therefore painted as done as well.
        const QString color = i < m_step ? u"@success"_s : i == m_step ? u"@main"_s : u"@border"_s;
        AppTheme::setStyle(m_stepBars.at(i), u"background: %1; border-radius: 2px;"_s.arg(color));
        const QString ink = i == m_step ? u"@main"_s : i < m_step ? u"@text"_s : u"@muted"_s;
        AppTheme::setStyle(
            m_stepLabels.at(i),
            u"color: %1; font-size: @fs(13); font-weight: %2;"_s.arg(ink, i == m_step ? u"bold"_s : u"normal"_s));
    }
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setVisible(i == m_step);

    m_consent->setDisabledFlag(m_busy);
    // One busy flag serves the whole page, and the step decides which button shows the spinner
    // while the step buttons are disabled together.
    m_pinButton->setLoading(m_busy && m_step == pinStep);
    m_pinButton->setDisabledFlag(m_busy);
    m_captureButton->setDisabledFlag(m_busy);
    m_save->setLoading(m_busy && m_step == saveStep);
    m_save->setDisabledFlag(m_busy);

    if (m_capture) {
        QPixmap photo;
        photo.loadFromData(m_capture->firstPhoto);
        // Scaling by height keeps the proportions: a photo of 480 by 640 becomes 150 by 200. Bytes
        // that cannot be decoded leave the pixmap null, and the label is then hidden while the
        // count line still appears.
        m_photo->setPixmap(photo.isNull() ? QPixmap() : photo.scaledToHeight(kPhotoHeight, Qt::SmoothTransformation));
        m_photo->setVisible(!photo.isNull());
        m_count->setText(QString::number(m_capture->descriptors.size()) + u" תמונות נלכדו · "_s
                         + QString::number(m_capture->averageEmbedding().size()) + u" מימדים"_s);
        m_count->show();
    } else {
        m_photo->hide();
        m_count->hide();
    }
}

void BiometricEnrollmentFlow::submitConsent()
{
    if (m_busy || m_step != consentStep)
        return;
    if (m_pad->isEmpty()) {
        UiBridge::snack(u"יש לחתום בריבוע הלבן"_s, SnackKind::failure);
        return;
    }
    // A token given at construction takes the place of the one submitPin() would obtain. It is
    // copied to m_enrollToken only now, so enrollToken() stays empty until the consent has been
    // signed.
    if (m_givenToken) {
        m_enrollToken = m_givenToken;
        setStep(captureStep);
    } else {
        setStep(pinStep);
    }
}

// Trades the manager's PIN for an enrolment token and moves on to the capture. A call that is
// refused because the page is busy or on another step emits nothing; otherwise pinEnded() follows
// on success and failure alike, unless the page is destroyed during the request.
QCoro::Task<> BiometricEnrollmentFlow::submitPin()
{
    const QPointer<BiometricEnrollmentFlow> self(this);
    if (m_busy || m_step != pinStep)
        co_return;
    // Spaces at the ends do not count towards the length: " 123 " is trimmed to three characters
    // and refused, while " 1234" passes.
    const QString pin = m_pin->text().trimmed();
    if (pin.size() < kMinPin) {
        UiBridge::snack(u"PIN חייב להיות לפחות 4 ספרות"_s, SnackKind::failure);
        Q_EMIT pinEnded();
        co_return;
    }
    m_busy = true;
    render();
    const std::optional<QString> token = sessionToken();
    if (!token) {
        m_busy = false;
        render();
        Q_EMIT pinEnded();
        co_return;
    }
    const std::optional<QString> issued = co_await BiometricService::instance().enrollRequest(*token, m_staffId, pin);
    // No member may be touched before this test, since the page may have been deleted during the
    // request.
    if (!self)
        co_return;
    // Cleared before either branch redraws, otherwise the buttons would stay disabled.
    m_busy = false;
    if (!issued) {
        render();
        UiBridge::snack(u"PIN שגוי. נסה שוב."_s, SnackKind::failure);
    } else {
        // The PIN is wiped from the field only after a success; after a refusal it stays there to
        // be corrected.
        m_enrollToken = issued;
        m_pin->clear();
        setStep(captureStep);
    }
    Q_EMIT pinEnded();
}

QCoro::Task<> BiometricEnrollmentFlow::captureFace()
{
    const QPointer<BiometricEnrollmentFlow> self(this);
    if (m_busy || m_step != captureStep)
        co_return;
    std::optional<FaceCaptureResult> result = co_await captureFaceFromCamera(this);
    if (!self)
        co_return;
    // An empty result leaves the step and any state as they were, so the capture can be started
    // again. captureEnded() is emitted in both cases.
    if (result) {
        m_capture = std::move(result);
        setStep(saveStep);
    }
    Q_EMIT captureEnded();
}

QCoro::Task<> BiometricEnrollmentFlow::submitToServer()
{
    const QPointer<BiometricEnrollmentFlow> self(this);
    // Tests the data it needs and not the step: the capture and the token are both dereferenced
    // further down.
    if (m_busy || !m_capture || !m_enrollToken)
        co_return;
    m_busy = true;
    render();
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    const QString signature = QString::fromLatin1(m_pad->toPng().toBase64());
    const std::optional<QString> token = sessionToken();
    if (!token) {
        m_busy = false;
        render();
        Q_EMIT saveEnded(false);
        co_return;
    }
    const QList<double> descriptor = m_capture->averageEmbedding();
    const QString enrollToken = *m_enrollToken;
    bool saved = false;
    try {
        saved = co_await BiometricService::instance().enrollFace(*token, m_staffId, signature, descriptor, enrollToken);
    } catch (const std::invalid_argument &) {
        saved = false;
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    // The step, the capture and the token are kept, so the save button can be pressed again
    // without new photos.
    if (!saved) {
        UiBridge::snack(u"שגיאה ברישום הפנים בשרת"_s, SnackKind::failure);
        Q_EMIT saveEnded(false);
        co_return;
    }
    UiBridge::snack(u"פנים נרשמו בהצלחה ל-"_s + m_name, SnackKind::success);
    Q_EMIT saveEnded(true);
    // The signal goes out first, while the page is still in place. The value true tells the opener
    // that a face was enrolled; without a navigator around it the page stays open.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

} // namespace nuvela
