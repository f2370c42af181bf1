/*
 * Signs people in with a phone number and a one-time code, or turns the device into a classroom
 * attendance tablet with an activation code. submit() picks the flow from the mode and m_otpSent;
 * the flows are coroutines that raise m_isLoading, call AuthProvider and write the outcome into
 * members. refresh() draws the page from those members, so a change shows once it has run. The
 * code step, tablet parts and error box are built on first need and slotted into one column. After
 * a wait, a QPointer tells whether the screen still exists before its members are used.
 */
#include "screens/auth/login_screen.h"
#include "theme/direction.h"
#include "utils/log_categories.h"

#include "providers/auth_provider.h"
#include "screens/auth/account_recovery_screen.h"
#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"
#include "services/shell/deep_link_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Stands beside the phone roles as a value of m_userType, but it is left out of kSignInTypes
// because the tablet mode signs in no person.
const QString kTablet = u"tablet"_s;
constexpr int kLoginColumnWidth = 520;

// Parent and employee have no colour of their own and fall through to the main one, as does an
// unknown type.
QColor accentOf(const QString &type)
{
    if (type == u"owner"_s)
        return QColor::fromRgba(AppTheme::kSuccess);
    if (type == kTablet)
        return QColor::fromRgba(AppTheme::kTabletAccent);
    if (type == u"support_admin"_s)
        return QColor::fromRgba(AppTheme::kSupportAccent);
    return QColor::fromRgba(AppTheme::kMain);
}

// The roles a sign-in link may select. onOtpFromLink() ignores a type that is not listed here.
const QStringList kSignInTypes{u"parent"_s, u"employee"_s, u"owner"_s, u"support_admin"_s};

// `plain` with a "-" inserted before each of the given positions.
QString dashedAt(const QString &plain, std::initializer_list<qsizetype> before)
{
    // A dash is written only when a character follows it, so a half-typed number never ends in
    // one. With positions 3 and 6, "052" stays "052", "0521" becomes "052-1" and "0521234567"
    // becomes "052-123-4567". This also lets backspace work: "052-" left after a deletion is laid
    // out as "052".
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (std::find(before.begin(), before.end(), i) != before.end())
            out.append(u'-');
        out.append(plain.at(i));
    }
    return out;
}

// Shows what the user typed into `field` the way `format` lays it out,
// with the cursor at the end.
void formatWhileTyping(QLineEdit *field, QString (*format)(const QString &))
{
    // textEdited fires for typing but not for setText(), so text set by the program is left as it
    // is. The blocker keeps the corrected text from sending a textChanged of its own.
    QObject::connect(field, &QLineEdit::textEdited, field, [field, format](const QString &typed) {
        const QString formatted = format(typed);
        if (formatted != typed) {
            const QSignalBlocker block(field);
            field->setText(formatted);
        }
        field->setCursorPosition(int(field->text().size()));
    });
}

// Reads a JSON list leniently: numbers become text, other kinds of items are dropped, and a value
// that is no array gives an empty list. The array ["sms", 5, null] yields "sms" and "5".
QStringList textsOf(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            out.append(item.toString());
        else if (item.isDouble())
            out.append(QString::number(item.toDouble()));
    }
    return out;
}

// A 100 by 100 rounded square: the logo picture, or a tinted square with an
// icon for the roles that have no logo.
QPixmap headerPicture(const QString &type)
{
    // Parent, employee and any unknown type show the logo. The types tested here must match those
    // refresh() leaves without the logo's accessible name.
    if (type != kTablet && type != u"owner"_s && type != u"support_admin"_s)
        return nuvelaRoundedLogo();
    QPixmap out(100, 100);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, 100, 100), 20, 20);
    if (type == kTablet) {
        QColor tint = accentOf(type);
        tint.setAlpha(90);
        p.fillPath(rounded, tint);
        // A tablet standing upright: its frame and the home button.
        const QColor ink(0x4A, 0x55, 0x68);
        p.setPen(QPen(ink, 3.2));
        p.setBrush(Qt::NoBrush);
        // The frame runs from 31 to 69 across and from 22 to 78 down, so it is centred in the
        // square, and the home button at 70 sits just above its lower edge.
        p.drawRoundedRect(QRectF(31, 22, 38, 56), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(50, 70), 2.6, 2.6);
    } else {
        QColor tint = accentOf(type);
        tint.setAlpha(45);
        p.fillPath(rounded, tint);
        const QIcon icon(u":/icons/shield_tick.svg"_s);
        icon.paint(&p, QRect(25, 25, 50, 50));
    }
    return out;
}

// Shows or hides `part` only where that changes it: a part never hidden
// shows with the page, and showing it early would style and lay it out
// before the page is in its place.
void setShown(QWidget *part, bool shown)
{
    if (part->isHidden() == shown)
        part->setVisible(shown);
}

// Whether a server code speaks of a locked account or of too many tries.
bool codeCallsForRecovery(const QString &code)
{
    const QString lower = code.toLower();
    // The first two words may stand anywhere in the code, so "account_locked" counts, while
    // too_many_attempts must match as a whole. Case does not matter.
    return lower.contains(u"locked"_s) || lower.contains(u"blocked"_s) || lower == u"too_many_attempts"_s;
}

// Without a keyring the session lives in memory: said once per run, after
// the first sign-in (before the router replaces the screen).
void noteSessionForThisRunOnly()
{
    // The flag is per process, not per screen, so a second sign-in in the same run does not bring
    // the notice back. It is set only once the storage is known to be memory only.
    static bool said = false;
    if (said || !SecureStorage::instance().isMemoryOnly())
        return;
    said = true;
    if (UiBridge *bridge = UiBridge::instance())
        bridge->showSnackBar(u"לא נמצא במחשב מחזיק מפתחות (Secret Service): החיבור והקוד האישי נשמרים רק עד "
                             u"סגירת התוכנה, ובפתיחה הבאה תתבקשו להתחבר שוב."_s,
                             SnackKind::info, std::chrono::seconds(8));
}

} // namespace

const QString LoginScreen::kEmptyCodeText = u"נא להזין קוד אימות"_s;

// Rethrows the stored exception to learn its type. An OtpRequestException is judged by its code
// alone; an API exception also counts with HTTP status 423 (Locked) or 429 (Too Many Requests).
// Anything else, such as a network failure, gives false, so the recovery link is not shown for it.
bool LoginScreen::offersRecovery(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OtpRequestException &e) {
        return codeCallsForRecovery(e.code);
    } catch (const NuvelaApiException &e) {
        return codeCallsForRecovery(e.code) || e.statusCode == 423 || e.statusCode == 429;
    } catch (...) {
    }
    return false;
}

// Sent with the first request as the channels to use. A resend names a single channel instead.
const QStringList LoginScreen::kFirstRequestChannels{u"sms"_s, u"email"_s, u"push"_s};
// The same key is used in the secure storage and in the older Preferences entry that
// checkSavedTabletMode() moves over. Changing it would leave activation codes already stored on
// devices unread.
const QString LoginScreen::kTabletDeviceKey = u"tablet_device_key"_s;

// Keeps the first ten ASCII digits and drops everything else, so pasted spaces and dashes do no
// harm. "052 1234567" becomes "052-123-4567", and an eleventh digit is ignored.
QString LoginScreen::formatPhone(const QString &typed)
{
    QString digits;
    for (const QChar c : typed)
        if (c >= u'0' && c <= u'9' && digits.size() < 10)
            digits.append(c);
    return dashedAt(digits, {3, 6});
}

// Returns an empty string when the number is acceptable, which callers use as the test. Dashes are
// not counted, so "052-123-4567" has the required ten characters.
QString LoginScreen::phoneError(const QString &text)
{
    if (text.isEmpty())
        return u"נא להזין מספר טלפון"_s;
    if (QString(text).remove(u'-').size() != 10)
        return u"מספר טלפון לא תקין"_s;
    return {};
}

// The limit of 14 counts dashes, which is room for twelve characters and the two dashes between
// the groups. The dashes are then taken out and set anew, so "abcd1234efgh" and "abcd-1234-efgh"
// both become "ABCD-1234-EFGH".
QString LoginScreen::formatDeviceKey(const QString &typed)
{
    // What the field takes: letters, digits and "-", at most 14 characters.
    QString kept;
    for (const QChar c : typed) {
        if (kept.size() == 14)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-')
            kept.append(c);
    }
    return dashedAt(kept.toUpper().remove(u'-').left(12), {4, 8});
}

// An empty result means the key has its full length of twelve characters without dashes. Whether
// the key is valid is left to the backend.
QString LoginScreen::deviceKeyError(const QString &text)
{
    if (text.isEmpty())
        return u"נא להזין קוד הפעלה"_s;
    if (QString(text).remove(u'-').size() < 12)
        return u"קוד הפעלה לא תקין"_s;
    return {};
}

// Names a channel as it appears inside the banner, the resend label and the list of available
// channels. An unknown channel gets a general word, so a new one from the backend still reads as a
// sentence.
QString LoginScreen::channelName(const QString &channel)
{
    if (channel == u"push"_s)
        return u"התראת פוש"_s;
    if (channel == u"email"_s)
        return u"מייל"_s;
    if (channel == u"sms"_s)
        return u"SMS"_s;
    if (channel == u"demo"_s)
        return u"מצב הדגמה"_s;
    return u"הקוד"_s;
}

// The first entry stands for the request already made, so a resend starts from the second. With
// push and email on offer the order is push, push, email: one more push, then mail. With push
// alone it is push, push. A list that names neither, such as sms only, falls back to email, so the
// result is never empty and order.last() in resend() is valid.
QStringList LoginScreen::resendOrder(const QStringList &available)
{
    QStringList order;
    if (available.contains(u"push"_s))
        order << u"push"_s << u"push"_s;
    if (available.contains(u"email"_s) || available.isEmpty())
        order << u"email"_s;
    if (order.isEmpty())
        order << u"email"_s;
    return order;
}

// These sizes and weights repeat the style sheets set in the constructor and in refresh(): 26 bold
// is the title, 18 the phone field, 12 medium the tablet mode button. A change to one of those
// sheets needs its entry here changed as well.
QList<FontFace> LoginScreen::firstStepFaces()
{
    const auto px = [](int size) { return AppTheme::scaledPx(size); };
    // The phone field's text layout starts in the application's font; the
    // buttons take the application sheet's size and weight (600), the
    // chosen role 700; the other weights come through the theme's sheets.
    return {{px(14), QFont::Normal, false},
            {px(18), QFont::Normal, true},
            {px(26), appFontWeight(QFont::Bold), false},
            {px(15), QFont::Normal, false},
            {px(16), QFont::DemiBold, true},
            {px(16), appFontWeight(QFont::Bold), true},
            {px(14), appFontWeight(QFont::DemiBold), false},
            {px(13), QFont::Normal, true},
            {px(12), appFontWeight(QFont::Medium), false}};
}

// Builds the first step only; the parts of later steps wait for the ensure methods. refresh() may
// run only after the header, role buttons, phone section and submit button exist, as it uses them
// unchecked. The deep link signal is connected last for the same reason, since its handler builds
// parts and refreshes.
LoginScreen::LoginScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"login_screen"_s);
    setDirection(this, Direction::rightToLeft);
    // The page scrolls when the window is short; the bar sits on the
    // trailing side (the left in right-to-left) in the theme's colours. The
    // page is built inside it, each part in its place: a part moved in later
    // is styled again with all it holds.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"login_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScreenA11y::body(scroll, u"מסך התחברות"_s));
    auto *page = new QWidget;
    scroll->setWidget(page);

    // One column of a phone's width, centred in a wide window.
    auto *centred = new QHBoxLayout(page);
    centred->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(page);
    content->setMaximumWidth(kLoginColumnWidth);
    centred->addWidget(content);
    auto *column = new QVBoxLayout(content);
    m_column = column;
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(10);

    // Header.
    m_logo = new QLabel(content);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setAccessibleName(u"לוגו Nuvela"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_title = new LineLabel(content);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setAccessibleDescription(u"heading"_s);
    AppTheme::setStyle(m_title, u"font-size: @fs(26); font-weight: 700; color: @text;"_s);
    column->addWidget(m_title);
    m_subtitle = new LineLabel(content);
    m_subtitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_subtitle, u"color: @secondaryText; font-size: @fs(15);"_s);
    column->addWidget(m_subtitle);

    // Role selector.
    m_roles = new QWidget(content);
    auto *grid = new QGridLayout(m_roles);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setSpacing(8);
    const QList<QPair<QString, QString>> roles{{u"parent"_s, u"הורה"_s},
                                               {u"employee"_s, u"עובד/ת"_s},
                                               {u"owner"_s, u"מנהל/ת"_s},
                                               {u"support_admin"_s, u"אדמין מערכת (תמיכה)"_s}};
    for (int i = 0; i < roles.size(); ++i) {
        auto *button = new QPushButton(roles[i].second, m_roles);
        button->setCheckable(true);
        button->setMinimumHeight(48);
        button->setAccessibleName(roles[i].second);
        const QString value = roles[i].first;
        connect(button, &QPushButton::clicked, this, [this, value] { setUserType(value); });
        m_roleButtons.append({value, button});
        // The first two roles share row 0. The others take a full row each across both columns:
        // index 2 goes to row 1 and index 3 to row 2.
        if (i < 2)
            grid->addWidget(button, 0, i);
        else
            grid->addWidget(button, i - 1, 0, 1, 2);
    }
    column->addWidget(m_roles);

    // Phone.
    m_phoneSection = new QWidget(content);
    auto *phoneColumn = new QVBoxLayout(m_phoneSection);
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->setSpacing(column->spacing());
    auto *phoneLabel = new LineLabel(u"מספר טלפון"_s, m_phoneSection);
    AppTheme::setStyle(phoneLabel, u"color: @text; font-weight: 600;"_s);
    phoneColumn->addWidget(phoneLabel);
    m_phone = new QLineEdit(m_phoneSection);
    m_phone->setPlaceholderText(u"05X-XXX-XXXX"_s);
    setDirection(m_phone, Direction::digits);
    m_phone->setAlignment(Qt::AlignCenter);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setMinimumHeight(48);
    m_phone->setAccessibleName(u"מספר טלפון"_s);
    AppTheme::setStyle(m_phone, u"font-size: @fs(18);"_s);
    // The formatter is connected before anything reads the field, so typed text reaches submit()
    // with its dashes already in place.
    formatWhileTyping(m_phone, &LoginScreen::formatPhone);
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { submit(); });
    phoneColumn->addWidget(m_phone);
    m_phoneNote =
        new WrappedLabel(u"הקוד יישלח אליך במייל וב-Push (לפי הזמין במערכת). שירות ה-SMS הופסק."_s, m_phoneSection);
    m_phoneNote->setWordWrap(true);
    AppTheme::setStyle(m_phoneNote, u"color: @secondaryText; font-size: @fs(13);"_s);
    phoneColumn->addWidget(m_phoneNote);
    column->addWidget(m_phoneSection);

    // Submit.
    m_submit = new CustomButton(u"שליחת קוד אימות"_s, content);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_submit);
    // The stretch sits between the submit button and the tablet mode button and pushes the latter
    // to the bottom. Parts added later are inserted above it, because each goes in behind an
    // earlier part of the form.
    column->addStretch(1);
    // The way into the kiosk mode: small and plain, at the very bottom.
    m_tabletModeButton = new QPushButton(u"מצב טאבלט"_s, content);
    m_tabletModeButton->setObjectName(u"login_tablet_mode"_s);
    m_tabletModeButton->setFlat(true);
    m_tabletModeButton->setProperty("buttonStyle", u"text"_s);
    m_tabletModeButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(
        m_tabletModeButton,
        u"#login_tablet_mode { background: transparent; color: @muted; font-size: @fs(12); font-weight: 500;"
        u" border: none; padding: 4px 8px; }"
        u"#login_tablet_mode:hover, #login_tablet_mode:focus { color: @text; text-decoration: underline; }"_s);
    connect(m_tabletModeButton, &QPushButton::clicked, this, [this] { setUserType(kTablet); });
    column->addWidget(m_tabletModeButton, 0, Qt::AlignHCenter);

    // What the first step does not show is hidden before the page is
    // measured.
    refresh();

    connect(&DeepLinkService::instance(), &DeepLinkService::otpEvent, this, &LoginScreen::onOtpFromLink);
    // Starts reading the stored activation code and does not wait for it. The page is usable
    // meanwhile, and the result is put in the field or kept for it.
    checkSavedTabletMode();
}

LoginScreen::~LoginScreen() = default;

// Parts can be created in any order and still land correctly. If the error box already follows the
// phone section and the code section comes next, the search stops at the code section with the
// phone section as its last match, so the new part goes between the two. The member must be
// assigned before the call, because the loop finds the part's place by its pointer.
void LoginScreen::placeInColumn(QWidget *part, Qt::Alignment alignment)
{
    // The column's order: phone, activation code, code step, error box,
    // submit, back, kiosk information; a part goes after the nearest one
    // before it that exists.
    const QList<QWidget *> order{m_phoneSection, m_deviceKeySection, m_codeSection, m_errorBox, m_submit,
                                 m_back,         m_tabletInfo};
    int index = 0;
    for (QWidget *before : order) {
        if (before == part)
            break;
        if (before && m_column->indexOf(before) >= 0)
            index = m_column->indexOf(before) + 1;
    }
    // Hidden explicitly so that the part does not appear on insertion. setShown() reveals it from
    // refresh() when its step is due.
    part->hide();
    m_column->insertWidget(index, part, 0, alignment);
    // Comes after the insertion because Qt can chain only widgets of the same window, and the part
    // joins this one through the layout. The controls inside a section must therefore exist before
    // the section is placed.
    orderTabs();
}

void LoginScreen::orderTabs()
{
    // A part made later joins the focus chain at its end: Tab keeps to the
    // column's order all the same.
    QList<QWidget *> controls;
    for (const auto &entry : std::as_const(m_roleButtons))
        controls.append(entry.second);
    controls << m_phone << m_deviceKey << m_code << m_resend << m_recoveryLink << m_submit << m_back
             << m_tabletModeButton;
    QWidget *previous = nullptr;
    // Controls not built yet are skipped and the neighbours on either side are linked directly.
    // The next placed part runs the whole chain again and so takes its proper position.
    for (QWidget *control : std::as_const(controls)) {
        if (!control)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Returns true only when it has just built the parts. They are still hidden and without state
// then, so a caller other than refresh() itself must call refresh() next.
bool LoginScreen::ensureKioskParts()
{
    if (m_deviceKeySection)
        return false;
    // Activation code of the kiosk mode.
    m_deviceKeySection = new QWidget;
    auto *keyColumn = new QVBoxLayout(m_deviceKeySection);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(m_column->spacing());
    auto *keyLabel = new QLabel(u"קוד הפעלה"_s);
    AppTheme::setStyle(keyLabel, u"color: @text; font-weight: 600;"_s);
    keyColumn->addWidget(keyLabel);
    m_deviceKey = new QLineEdit;
    m_deviceKey->setPlaceholderText(u"XXXX-XXXX-XXXX"_s);
    setDirection(m_deviceKey, Direction::digits);
    m_deviceKey->setAlignment(Qt::AlignCenter);
    m_deviceKey->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    m_deviceKey->setMinimumHeight(48);
    m_deviceKey->setAccessibleName(u"קוד הפעלה"_s);
    AppTheme::setStyle(m_deviceKey, u"font-size: @fs(18); font-family: monospace; letter-spacing: 2px;"_s);
    formatWhileTyping(m_deviceKey, &LoginScreen::formatDeviceKey);
    connect(m_deviceKey, &QLineEdit::returnPressed, this, [this] { submit(); });
    keyColumn->addWidget(m_deviceKey);
    m_deviceKeyError = new QLabel;
    AppTheme::setStyle(m_deviceKeyError, u"color: @errorText; font-size: @fs(13);"_s);
    m_deviceKeyError->hide();
    // The message is checked again at the next submit.
    connect(m_deviceKey, &QLineEdit::textEdited, m_deviceKeyError, &QWidget::hide);
    keyColumn->addWidget(m_deviceKeyError);
    placeInColumn(m_deviceKeySection);

    // What the kiosk mode is for, below its submit button.
    m_tabletInfo = new QFrame;
    m_tabletInfo->setObjectName(u"login_tablet_info"_s);
    AppTheme::setStyle(
        m_tabletInfo,
        u"#login_tablet_info { background: @tabletTint; border: 1px solid @tabletBorder; border-radius: 10px; }"_s);
    auto *infoRow = new QHBoxLayout(m_tabletInfo);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->setSpacing(10);
    auto *infoIcon = new QLabel;
    infoIcon->setPixmap(QIcon(u":/icons/info_circle.svg"_s).pixmap(22, 22));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto *infoTexts = new QVBoxLayout;
    infoTexts->setSpacing(4);
    auto *infoTitle = new QLabel(u"מצב טאבלט מיועד למכשירים קבועים בכיתה"_s);
    infoTitle->setWordWrap(true);
    AppTheme::setStyle(infoTitle, u"color: @heading; font-weight: 700;"_s);
    infoTexts->addWidget(infoTitle);
    auto *infoBody = new QLabel(
        u"הטאבלט יישאר מחובר תמיד ויאפשר להורים ולעובדים לדווח נוכחות ללא התחברות אישית. פנו למנהל/ת לקבלת קוד הפעלה."_s);
    infoBody->setWordWrap(true);
    AppTheme::setStyle(infoBody, u"color: @text; font-size: @fs(13);"_s);
    infoTexts->addWidget(infoBody);
    infoRow->addLayout(infoTexts, 1);
    placeInColumn(m_tabletInfo);

    // A stored key that was read before this field existed is handed over once and the holder is
    // emptied. setText() does not pass through the typing formatter, so the key appears exactly as
    // it was stored.
    if (!m_savedDeviceKey.isEmpty())
        m_deviceKey->setText(std::exchange(m_savedDeviceKey, QString()));
    return true;
}

// Builds the code section and the back button together, so m_codeSection being set means that all
// of their widgets exist. refresh() and the accessors rely on this. The result has the same
// meaning as in ensureKioskParts().
bool LoginScreen::ensureCodeStep()
{
    if (m_codeSection)
        return false;
    // Code section.
    m_codeSection = new QWidget;
    m_codeSection->setAccessibleName(u"קוד אימות, 6 ספרות"_s);
    auto *code = new QVBoxLayout(m_codeSection);
    code->setContentsMargins(0, 0, 0, 0);
    code->setSpacing(8);
    m_banner = new QLabel;
    m_banner->setWordWrap(true);
    m_banner->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_banner, u"background: @infoTint; color: @text; border-radius: 10px; padding: 10px;"_s);
    code->addWidget(m_banner);
    auto *codeLabel = new QLabel(u"קוד אימות"_s);
    AppTheme::setStyle(codeLabel, u"color: @text; font-weight: 600;"_s);
    code->addWidget(codeLabel);
    m_code = new QLineEdit;
    setDirection(m_code, Direction::digits);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(u"^\\d{0,6}$"_s), m_code));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setPlaceholderText(u"______"_s);
    m_code->setMinimumHeight(56);
    m_code->setAccessibleName(u"קוד אימות, 6 ספרות"_s);
    AppTheme::setStyle(m_code, u"font-size: @fs(26); letter-spacing: 14px; font-family: monospace;"_s);
    // The sixth digit starts the check without a press of the button. textChanged also fires for
    // text set by the program, which is why the link handler and goBack() block the field's
    // signals. m_codeError is created further down, which is fine because no text changes before
    // then.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_codeError->hide();
        if (text.size() == 6)
            verifyCode();
    });
    code->addWidget(m_code);
    m_codeError = new QLabel(kEmptyCodeText);
    m_codeError->setObjectName(u"login_code_error"_s);
    AppTheme::setStyle(m_codeError, u"color: @errorText; font-size: @fs(13);"_s);
    m_codeError->hide();
    code->addWidget(m_codeError);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_status, u"color: @secondaryText; font-size: @fs(13);"_s);
    code->addWidget(m_status);
    m_resend = new QPushButton;
    m_resend->setFlat(true);
    m_resend->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(m_resend,
                       u"QPushButton { background: transparent; color: @main; font-weight: 600; padding: 6px 12px; }"
                       u"QPushButton:disabled { color: @disabledText; }"_s);
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });
    code->addWidget(m_resend, 0, Qt::AlignHCenter);
    m_available = new QLabel;
    m_available->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_available, u"color: @muted; font-size: @fs(12);"_s);
    code->addWidget(m_available);
    placeInColumn(m_codeSection);

    m_back = new QPushButton(u"→ חזרה"_s);
    m_back->setFlat(true);
    m_back->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(m_back, u"QPushButton { background: transparent; color: @text; padding: 6px 16px; }"_s);
    connect(m_back, &QPushButton::clicked, this, [this] { goBack(); });
    placeInColumn(m_back, Qt::AlignHCenter);
    return true;
}

// Builds the box with the recovery link inside it. Whether the link shows is decided in refresh(),
// separately from the box, so most messages can appear without it.
bool LoginScreen::ensureErrorBox()
{
    if (m_errorBox)
        return false;
    // Error box.
    m_errorBox = new QFrame;
    m_errorBox->setObjectName(u"login_error_box"_s);
    AppTheme::setStyle(
        m_errorBox,
        u"#login_error_box { background: @errorBoxTint; border: 1px solid @error; border-radius: 10px; }"_s);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    auto *errorRow = new QHBoxLayout;
    auto *errorIcon = new QLabel(u"⚠"_s);
    AppTheme::setStyle(errorIcon, u"color: @errorText; font-size: @fs(18);"_s);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel;
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @errorTextDark;"_s);
    errorRow->addWidget(m_errorText, 1);
    errorColumn->addLayout(errorRow);
    m_recoveryLink = new QPushButton(u"נעול? שחזור גישה דרך מייל ופוש"_s);
    m_recoveryLink->setFlat(true);
    m_recoveryLink->setProperty("buttonStyle", u"text"_s);
    AppTheme::setStyle(m_recoveryLink,
                       u"QPushButton { background: transparent; color: @main; text-decoration: underline;"
                       u" padding: 4px 8px; }"_s);
    connect(m_recoveryLink, &QPushButton::clicked, this, [this] { openRecovery(); });
    errorColumn->addWidget(m_recoveryLink, 0, Qt::AlignLeading);
    placeInColumn(m_errorBox);
    return true;
}

// Expects a line without a parent. The insertion has to come first, since it gives the line the
// parent it shares with its neighbour, and stackUnder() works only between siblings.
void LoginScreen::placeLine(QLabel *line, QBoxLayout *in, QWidget *after, QWidget *before)
{
    // Hidden until its step shows it, in its place among its neighbours
    // both on screen and for assistive tools.
    line->hide();
    in->insertWidget(in->indexOf(after) + 1, line);
    line->stackUnder(before);
}

// Created when the first daycare name arrives, so a sign-in without one never builds it. The
// caller sets the text and shows it.
QLabel *LoginScreen::daycareLine()
{
    if (m_daycare)
        return m_daycare;
    m_daycare = new LineLabel;
    m_daycare->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_daycare, u"color: @main; font-size: @fs(15); font-weight: 600;"_s);
    placeLine(m_daycare, m_column, m_subtitle, m_roles);
    return m_daycare;
}

// The label is returned hidden on first use. requestCode() fills it and decides on its visibility,
// while refresh() only ever hides it.
QLabel *LoginScreen::phoneErrorLabel()
{
    if (m_phoneError)
        return m_phoneError;
    m_phoneError = new LineLabel;
    AppTheme::setStyle(m_phoneError, u"color: @errorText; font-size: @fs(13);"_s);
    placeLine(m_phoneError, qobject_cast<QBoxLayout *>(m_phoneSection->layout()), m_phone, m_phoneNote);
    return m_phoneError;
}

// Asking for the field builds the whole code step if needed, then refreshes so the new parts match
// the current state. Being built does not make it visible: outside the code step the section stays
// hidden. refresh() calls ensureCodeStep() directly rather than this method, which avoids
// recursion.
QLineEdit *LoginScreen::codeField()
{
    if (ensureCodeStep())
        refresh();
    return m_code;
}

// The call is made for its side effect: once codeField() has returned, the code step's other
// widgets exist too. The accessors below use it in the same way.
QPushButton *LoginScreen::resendButton()
{
    codeField();
    return m_resend;
}

QPushButton *LoginScreen::backButton()
{
    codeField();
    return m_back;
}

QLabel *LoginScreen::codeErrorLabel()
{
    codeField();
    return m_codeError;
}

QLabel *LoginScreen::bannerLabel()
{
    codeField();
    return m_banner;
}

QLabel *LoginScreen::statusLabel()
{
    codeField();
    return m_status;
}

QLabel *LoginScreen::availableLabel()
{
    codeField();
    return m_available;
}

// Works like codeField() for the tablet parts, so the pointer is valid even when the tablet mode
// was never opened.
QLineEdit *LoginScreen::deviceKeyField()
{
    if (ensureKioskParts())
        refresh();
    return m_deviceKey;
}

QLabel *LoginScreen::deviceKeyErrorLabel()
{
    deviceKeyField();
    return m_deviceKeyError;
}

QWidget *LoginScreen::tabletInfoBox()
{
    deviceKeyField();
    return m_tabletInfo;
}

// Builds the error box even when there is no error. The refresh then keeps the box hidden until
// m_error holds a text.
QPushButton *LoginScreen::recoveryLink()
{
    if (ensureErrorBox())
        refresh();
    return m_recoveryLink;
}

QLabel *LoginScreen::errorLabel()
{
    recoveryLink();
    return m_errorText;
}

// Gives null for a type without a selector button. The tablet mode is one of these, as its button
// at the bottom is kept apart from the list.
QPushButton *LoginScreen::roleButton(const QString &type) const
{
    for (const auto &entry : m_roleButtons)
        if (entry.first == type)
            return entry.second;
    return nullptr;
}

bool LoginScreen::isTabletMode() const
{
    return m_userType == kTablet;
}

void LoginScreen::setUserType(const QString &type)
{
    // True only when the switch is into or out of the tablet mode. Going from parent to owner
    // keeps the messages, because the phone form stays the same.
    if ((type == kTablet) != isTabletMode()) {
        // Another form: the messages of the one left behind go with it.
        m_error.reset();
        if (m_phoneError)
            m_phoneError->hide();
        if (m_deviceKeyError)
            m_deviceKeyError->hide();
        if (m_codeError)
            m_codeError->hide();
    }
    m_userType = type;
    refresh();
}

// Only stores the text. The box shows it at the next refresh().
void LoginScreen::setError(std::optional<QString> text)
{
    m_error = std::move(text);
}

// An API exception brings a message meant for display, which is used as it is. Everything else
// goes through friendlyErrorMessage(). It touches no member, so connectTablet() can call it after
// the screen has gone.
QString LoginScreen::failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NuvelaApiException &e) {
        return e.message();
    } catch (...) {
    }
    return friendlyErrorMessage(error);
}

// Shared by the submit button and the return key of the phone and activation code fields. The
// tablet mode is tested first because m_otpSent may still be true from a phone entry begun
// earlier.
void LoginScreen::submit()
{
    if (isTabletMode()) {
        connectTablet();
    } else if (m_otpSent) {
        // verifyCode() returns silently for anything but six digits, so the message for an empty
        // field has to be shown here.
        if (codeField()->text().isEmpty() && !m_isLoading)
            m_codeError->show();
        verifyCode();
    } else {
        requestCode();
    }
}

// One channel gives a plain sentence. With more, the last is joined by "and also", as in "A, B and
// also C", so it is taken off the list before the rest are joined with commas. Without channels
// the text is empty and refresh() hides the banner.
QString LoginScreen::bannerText() const
{
    QStringList names;
    for (const QString &channel : m_channelsUsed)
        names.append(channelName(channel));
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return u"הקוד נשלח ב-"_s + names.first() + u"."_s;
    const QString last = names.takeLast();
    return u"הקוד נשלח ב-"_s + names.join(u", "_s) + u" וגם ב-"_s + last + u"."_s;
}

// Speaks of the one channel in m_channelUsed, while the banner lists all in m_channelsUsed. An
// unset or unknown channel gives the plain sentence that the code was sent.
QString LoginScreen::statusText() const
{
    const QString channel = m_channelUsed.value_or(QString());
    if (channel == u"sms"_s)
        return u"הקוד נשלח ב־SMS"_s
            + (m_androidSmsRetriever ? u". באנדרואיד המילוי אוטומטי מהודעה."_s
                                     : u". באנדרואיד יופיע חלון אישור חד־פעמי."_s);
    if (channel == u"push"_s)
        return u"הקוד נשלח ב־התראת פוש לאפליקציה. אם המכשיר נעול, ההודעה תופיע במסך הנעילה."_s;
    if (channel == u"email"_s)
        return u"הקוד נשלח במייל. בדוק/י גם בתיקיית \"ספאם\"."_s;
    return u"הקוד נשלח"_s;
}

QString LoginScreen::resendButtonLabel() const
{
    // Looks one step ahead of m_resendIndex, just as resend() does, so the label names what the
    // next press will do. With push, push, email the label at index 0 says the code did not
    // arrive, at index 1 it offers mail, and at index 2 it says that all channels were tried.
    const QStringList order = resendOrder(m_availableChannels);
    if (m_resendIndex + 1 >= order.size())
        return u"נסיתי את כל הערוצים"_s;
    const QString next = order.at(m_resendIndex + 1);
    if (next == u"push"_s && m_resendIndex == 0)
        return u"לא קיבלתי קוד"_s;
    if (next == u"email"_s)
        return u"אופציות אחרות — שלח/י במייל"_s;
    return u"שלח/י שוב ב־"_s + channelName(next);
}

// Safe to call repeatedly, since it derives everything from the members and starts no request. The
// parts a state needs are built first; the blocks below then update any optional part that exists,
// including one that must now be hidden.
void LoginScreen::refresh()
{
    const bool owner = m_userType == u"owner"_s;
    const bool support = m_userType == u"support_admin"_s;
    const bool tablet = isTabletMode();
    // The kiosk mode has no code step, whatever the phone entry left.
    const bool codeStep = m_otpSent && !tablet;
    if (codeStep)
        ensureCodeStep();
    if (tablet)
        ensureKioskParts();
    if (m_error)
        ensureErrorBox();
    m_logo->setPixmap(headerPicture(m_userType));
    m_logo->setAccessibleName(tablet || owner || support ? QString() : u"לוגו Nuvela"_s);
    m_title->setText(tablet        ? u"מצב טאבלט"_s
                         : owner   ? u"כניסת מנהל/ת"_s
                         : support ? u"אדמין מערכת"_s
                                   : u"ברוכים הבאים"_s);
    m_subtitle->setText(tablet         ? u"הזינו את קוד ההפעלה שקיבלתם מהמנהל"_s
                            : codeStep ? u"הזינו את הקוד שנשלח אליכם"_s
                                       : u"הזינו את מספר הטלפון לכניסה"_s);
    const bool daycareShown = m_daycareName.has_value() && !tablet;
    // Until a name is known the line is not even created. Once it exists it is updated each time,
    // so a later reply without a name hides it.
    if (daycareShown || m_daycare) {
        setShown(daycareLine(), daycareShown);
        m_daycare->setText(m_daycareName.value_or(QString()));
    }

    setShown(m_roles, !codeStep);
    for (const auto &[value, button] : std::as_const(m_roleButtons)) {
        const bool selected = value == m_userType;
        button->setChecked(selected);
        button->setAccessibleDescription(selected ? u"נבחר"_s : QString());
        // The chosen role's text uses its accent darkened by a factor of 1.6, while the border
        // keeps the plain accent, so the label stands out more strongly on white.
        const QColor accent = accentOf(value);
        AppTheme::setStyle(
            button,
            selected ? u"QPushButton { background: white; color: %1; border: 2px solid %2; "
                       u"border-radius: 12px; font-weight: 700; }"_s.arg(accent.darker(160).name(), accent.name())
                     : u"QPushButton { background: @divider; color: @muted; border: 1px solid "
                       u"@border; border-radius: 12px; }"_s);
    }

    setShown(m_phoneSection, !tablet);
    // Once a code was sent the number is locked, because verifyCode() sends the field's current
    // text along with the code. goBack() unlocks it.
    m_phone->setReadOnly(m_otpSent);
    setShown(m_phoneNote, !m_otpSent);
    if (m_otpSent && m_phoneError)
        m_phoneError->hide();
    if (m_deviceKeySection) {
        setShown(m_deviceKeySection, tablet);
        // Typing is locked while a connection runs. The key sent was copied beforehand, so the
        // field goes on showing the one being tried.
        m_deviceKey->setReadOnly(m_isLoading);
        setShown(m_tabletInfo, tablet);
    }
    setShown(m_tabletModeButton, !tablet && !codeStep);

    if (m_codeSection) {
        setShown(m_codeSection, codeStep);
        setShown(m_banner, !m_channelsUsed.isEmpty());
        m_banner->setText(bannerText());
        m_status->setText(statusText());
        const QStringList order = resendOrder(m_availableChannels);
        // The same bound as in resend(): the index must have a successor in the order. At the last
        // channel the button stays disabled and its label says that all were tried.
        const bool canResend = m_resendIndex + 1 < order.size();
        m_resend->setText(resendButtonLabel());
        m_resend->setEnabled(canResend && !m_isLoading);
        QStringList names;
        for (const QString &channel : std::as_const(m_availableChannels))
            names.append(channelName(channel));
        setShown(m_available, !m_availableChannels.isEmpty());
        m_available->setText(u"ערוצים זמינים: "_s + names.join(u" · "_s));
        if (!codeStep)
            m_codeError->hide();
        setShown(m_back, codeStep);
    }

    if (m_errorBox) {
        setShown(m_errorBox, m_error.has_value());
        m_errorText->setText(m_error.value_or(QString()));
        m_errorBox->setAccessibleName(u"שגיאה: "_s + m_error.value_or(QString()));
        // Recovery is by phone number, which the kiosk mode does not take,
        // and is offered only where the account's answer calls for it.
        setShown(m_recoveryLink, !tablet && m_errorOffersRecovery);
    }

    m_submit->setLabel(tablet ? u"הפעלת מצב טאבלט"_s : codeStep ? u"אימות והתחברות"_s : u"שליחת קוד אימות"_s);
    m_submit->setLoading(m_isLoading);
    // Of the roles chosen by button, only owner and support colour the submit button. The tablet
    // mode keeps the main colour here although its picture uses an accent.
    if (owner || support)
        m_submit->setColor(accentOf(m_userType));
    else
        m_submit->setColor(QColor::fromRgba(AppTheme::kMain));
}

// Takes over what every successful code request reports and moves the page to the code step. It
// does not refresh, and the callers set the used channels themselves because they fall back
// differently.
void LoginScreen::applyReply(const QJsonObject &reply)
{
    m_otpSent = true;
    const QJsonValue daycare = reply.value(u"daycare_name"_s);
    // A missing, empty or non-text name clears the one from an earlier reply.
    m_daycareName =
        daycare.isString() && !daycare.toString().isEmpty() ? std::optional(daycare.toString()) : std::nullopt;
    m_androidSmsRetriever = reply.value(u"android_otp_sms_retriever"_s) == QJsonValue(true);
    m_availableChannels = textsOf(reply.value(u"available_channels"_s));
}

// Runs only with a provider and no other request under way. The number is checked locally first,
// so a malformed one costs no call. A failed request sets no m_otpSent and so leaves the phone
// step in place with an error.
QCoro::Task<> LoginScreen::requestCode()
{
    if (m_isLoading || !m_auth)
        co_return;
    const QString message = phoneError(m_phone->text());
    // The label is created for the first message only. Once it exists, this block runs for a good
    // number too and hides the old message.
    if (!message.isEmpty() || m_phoneError) {
        phoneErrorLabel()->setText(message);
        m_phoneError->setVisible(!message.isEmpty());
    }
    if (!message.isEmpty())
        co_return;
    m_isLoading = true;
    m_error.reset();
    // A new request starts the resend sequence from the beginning.
    m_resendIndex = 0;
    refresh();

    const QPointer<LoginScreen> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject reply =
            co_await m_auth->requestOtp(m_phone->text(), m_userType, std::nullopt, kFirstRequestChannels);
        if (!self)
            co_return;
        m_channelsUsed = textsOf(reply.value(u"channels_used"_s));
        applyReply(reply);
        const QJsonValue used = reply.value(u"channel_used"_s);
        // Prefers the channel the reply names, then the first in its list, then sms. A reply with
        // only channels_used ["email", "push"] therefore gives email.
        m_channelUsed = used.isString() && !used.toString().isEmpty()
            ? used.toString()
            : (m_channelsUsed.isEmpty() ? u"sms"_s : m_channelsUsed.first());
    } catch (const OtpRequestException &e) {
        if (!self)
            co_return;
        m_error = e.message();
        m_errorOffersRecovery = offersRecovery(std::current_exception());
        // The exception carries the channels that are open to this account, and they are kept for
        // the resend order even though the request failed.
        m_availableChannels = e.availableChannels;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = failureText(failure);
        m_errorOffersRecovery = offersRecovery(failure);
    }
    m_isLoading = false;
    refresh();
    // Focus comes after the refresh, since the code field has to be built and visible to receive
    // it.
    if (m_otpSent)
        codeField()->setFocus();
}

// Advances one step and sends through that channel. Starting at index 0 with push, push, email,
// the first press sends a push and moves to 1, the second sends mail and moves to 2. The index
// moves before the request, so a failed attempt uses up its step as well.
QCoro::Task<> LoginScreen::resend()
{
    if (m_isLoading || !m_auth)
        co_return;
    // Stays raised for the whole chain of attempts. attemptChannel() lowers it when the last one
    // ends.
    m_isLoading = true;
    m_error.reset();
    const QStringList order = resendOrder(m_availableChannels);
    const QString target = m_resendIndex + 1 < order.size() ? order.at(m_resendIndex + 1) : order.last();
    m_resendIndex = std::clamp(m_resendIndex + 1, 0, int(order.size()) - 1);
    refresh();
    co_await attemptChannel(target, {});
}

// Both parameters are taken by value because a coroutine keeps its own copies across the waits,
// where references could dangle. It expects m_isLoading to be raised already by resend().
QCoro::Task<> LoginScreen::attemptChannel(QString channel, QStringList tried)
{
    const QPointer<LoginScreen> self(this);
    tried.append(channel);
    std::exception_ptr failure;
    std::optional<QString> next;
    try {
        const QJsonObject reply = co_await m_auth->requestOtp(m_phone->text(), m_userType, channel, std::nullopt);
        if (!self)
            co_return;
        applyReply(reply);
        const QJsonValue used = reply.value(u"channel_used"_s);
        m_channelUsed = used.isString() && !used.toString().isEmpty() ? used.toString() : channel;
        // One channel was asked for, so the banner now names just the one that carried this code
        // and forgets those of the first request.
        m_channelsUsed = {*m_channelUsed};
    } catch (const OtpRequestException &e) {
        if (!self)
            co_return;
        m_availableChannels = e.availableChannels;
        if (e.code == u"channel_unavailable"_s && !e.availableChannels.isEmpty()) {
            // Follow the backend to another channel, but never to one this
            // chain already tried: a backend that keeps naming those ends it.
            for (const QString &candidate : e.availableChannels) {
                if (!tried.contains(candidate)) {
                    next = candidate;
                    break;
                }
            }
        }
        if (!next) {
            m_error = e.message();
            m_errorOffersRecovery = offersRecovery(std::current_exception());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The next attempt starts outside the handler because C++ does not allow co_await inside a
    // catch block. If push is unavailable and the backend offers push and email, push is already
    // in tried and email is next. Nothing is touched after the inner call, which has finished the
    // state or found the screen gone.
    if (next) {
        refresh();
        co_await attemptChannel(*next, tried);
        co_return;
    }
    if (failure) {
        m_error = failureText(failure);
        m_errorOffersRecovery = offersRecovery(failure);
    }
    m_isLoading = false;
    refresh();
}

QCoro::Task<> LoginScreen::verifyCode()
{
    // Nothing can have been typed before the code step was made.
    const QString code = m_code ? m_code->text() : QString();
    // The sixth digit, the return key, the button and a link can all ask for the same code. The
    // loading flag stops a second check during the first, and m_triedCodes stops one after a
    // success, when the code has been used up.
    if (code.size() != 6 || m_isLoading || m_triedCodes.contains(code) || !m_auth)
        co_return;
    m_triedCodes.insert(code);
    m_isLoading = true;
    m_error.reset();
    refresh();

    const QPointer<LoginScreen> self(this);
    std::exception_ptr failure;
    try {
        co_await m_auth->verifyOtp(code, m_phone->text(), m_userType);
        // Uses no member, so it may run before the check that the screen still exists. A
        // successful sign-in can already have replaced it by now.
        noteSessionForThisRunOnly();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A failed code may be tried again, since the cause can be a lost connection instead of a
        // wrong code. Only a successful one stays in the set.
        m_triedCodes.remove(code);
        m_error = failureText(failure);
        m_errorOffersRecovery = offersRecovery(failure);
    }
    m_isLoading = false;
    refresh();
}

// Needs a phone number, as recovery works on the account behind it. Then it waits until the
// recovery page closes and reacts only to a result of true; a page that was merely left changes
// nothing here.
QCoro::Task<> LoginScreen::openRecovery()
{
    const QString phone = m_phone->text().trimmed();
    if (phone.isEmpty()) {
        m_error = u"הזינו תחילה את מספר הטלפון, ואז בקשו שחזור."_s;
        // Keeps the recovery link in the box next to this message, so the person can press it
        // again once a number is entered.
        m_errorOffersRecovery = true;
        refresh();
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QPointer<LoginScreen> self(this);
    const QVariant result =
        co_await navigator->push(new AccountRecoveryScreen(phone, m_userType), {u"account_recovery"_s});
    if (!self)
        co_return;
    if (result.isValid() && result.toBool()) {
        // The release signs nobody in, so the message asks for a new code. It appears in the error
        // box, this time without the link.
        m_error = u"החשבון שוחרר. בקשו קוד אימות מחדש כדי להתחבר."_s;
        m_errorOffersRecovery = false;
        refresh();
    }
}

// A link can arrive in any state, even before a code was requested on this screen. Its role is
// taken only while no code step is open; otherwise the role the person chose is kept.
void LoginScreen::onOtpFromLink(const OtpDeepLinkEvent &event)
{
    if (!m_otpSent && event.userType && kSignInTypes.contains(*event.userType))
        m_userType = *event.userType;
    else if (isTabletMode())
        m_userType = u"parent"_s; // a sign-in code is for a person, never for the kiosk mode
    {
        // The check runs below, once, not from the field's own signal.
        QLineEdit *field = codeField();
        const QSignalBlocker block(field);
        field->setText(event.otpCode);
    }
    m_otpSent = true;
    // Makes the status line speak of mail, whatever channel an earlier request used.
    m_channelUsed = u"email"_s;
    refresh();
    // The check starts from the event loop after this handler has returned. With the screen as
    // context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { verifyCode(); });
}

// Connects the device with the activation code, then stores the code for the next start. The
// connection and the storing are separate steps: if only the second fails, the device is connected
// and the message says that the code was not kept.
QCoro::Task<> LoginScreen::connectTablet()
{
    if (m_isLoading || !m_auth)
        co_return;
    // deviceKeyField() builds the tablet parts if needed, which also makes m_deviceKeyError valid
    // for the lines below.
    const QString message = deviceKeyError(deviceKeyField()->text());
    m_deviceKeyError->setText(message);
    m_deviceKeyError->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        co_return;
    m_isLoading = true;
    m_error.reset();
    refresh();

    const QPointer<LoginScreen> self(this);
    // The key is copied before the first wait, so it can still be stored when the field no longer
    // exists.
    const QString code = m_deviceKey->text();
    std::exception_ptr failure;
    try {
        co_await m_auth->connectTablet(code);
        // The router may already have replaced this screen: the code is
        // kept all the same (only locals are used from here).
        const bool stored = co_await SecureStorage::instance().write(kTabletDeviceKey, code);
        if (!stored)
            throw AppException(u"הטאבלט חובר, אך קוד ההפעלה לא נשמר במכשיר."_s);
        noteSessionForThisRunOnly();
    } catch (...) {
        failure = std::current_exception();
    }
    // With the screen gone there is nowhere to show a failure, so it goes to the log instead of
    // being lost.
    if (!self) {
        if (failure)
            qCWarning(lcLogin).noquote() << u"login: tablet connection ended after the screen closed: "_s
                    + failureText(failure);
        co_return;
    }
    if (failure)
        m_error = failureText(failure);
    m_isLoading = false;
    refresh();
}

// Fetches a stored activation code to prefill the field; it does not connect the tablet. A failed
// read is logged and leaves the field empty, so the code can still be typed.
QCoro::Task<> LoginScreen::checkSavedTabletMode()
{
    const QPointer<LoginScreen> self(this);
    std::optional<QString> saved;
    try {
        saved = co_await SecureStorage::instance().read(kTabletDeviceKey);
    } catch (...) {
        qCInfo(lcLogin).noquote() << u"login: secure storage read failed: "_s + errorText(std::current_exception());
        co_return;
    }
    if (!saved) {
        try {
            const QString old = Preferences::instance().value(kTabletDeviceKey).toString();
            if (!old.isEmpty()) {
                // Set before the move is attempted, so the field is filled even when the keyring
                // refuses the code.
                saved = old;
                const bool moved = co_await SecureStorage::instance().write(kTabletDeviceKey, old);
                if (!moved)
                    throw SecureStorageException(u"the keyring refused the activation code"_s);
                // The old entry goes only after the new one is confirmed. If the write fails it
                // stays in Preferences, and the move is tried again the next time this screen is
                // built.
                Preferences::instance().remove(kTabletDeviceKey);
            }
        } catch (...) {
            qCInfo(lcLogin).noquote() << u"login: prefs migration skipped: "_s + errorText(std::current_exception());
        }
    }
    if (!saved || saved->isEmpty() || !self)
        co_return;
    // The field takes it now when the kiosk mode has been opened, else when it opens.
    if (!m_deviceKey)
        m_savedDeviceKey = *saved;
    else if (m_deviceKey->text().isEmpty())
        m_deviceKey->setText(*saved);
}

// Returns to the phone step with the number still in its field and editable again. The daycare
// name and the channels of the last reply are kept until a new request replaces them.
void LoginScreen::goBack()
{
    m_otpSent = false;
    if (m_code) {
        const QSignalBlocker block(m_code);
        m_code->clear();
    }
    m_error.reset();
    refresh();
}

} // namespace nuvela

#include "moc_login_screen.cpp"
