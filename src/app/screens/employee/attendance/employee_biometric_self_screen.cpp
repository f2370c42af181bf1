/*
 * Shows a staff member which biometric checks her daycare has switched on, and lets her register
 * or remove the device in hand. load() fetches the backend status and asks the device what it
 * offers, stores the results together and calls render(), which picks one of four stacked pages
 * and builds the list page anew. The two device actions share m_busy, which keeps a second one
 * from starting, and on success they run load() again. The coroutines hold a QPointer to the
 * screen and check it after awaiting, before they touch members, since the screen can be closed
 * meanwhile.
 */
#include "screens/employee/attendance/employee_biometric_self_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/attendance/biometric_service.h"
#include "services/attendance/fingerprint_auth.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

Q_LOGGING_CATEGORY(lcBiometricSelf, "nuvela.biometric.self")

enum BiometricSelfPage {
    // The values are indexes into m_body, so they must stay in the order in which the constructor
    // adds the pages; render() hands them straight to setCurrentIndex().
    kBiometricSelfLoadingPage,
    kBiometricSelfErrorPage,
    kBiometricSelfNoneRequiredPage,
    kBiometricSelfListPage
};
constexpr int kBiometricSelfListWidth = 720;

QLabel *biometricSelfLabel(const QString &text, const QString &name, const QString &style, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// What one method's tile shows. `on` outranks `enrolled`: a method that is off gets the inactive
// look whatever the enrolment says, and the two enrolment texts are used only when it is on.
// objectName is also the stem for names inside the tile, so BiometricFaceTile gives
// BiometricFaceTileName, BiometricFaceTileStatus and BiometricFaceTileMark.
struct MethodTile {
    QString objectName;
    QString name;
    QString icon;
    bool on = false;
    bool enrolled = false;
    QString enrolledText;
    QString notEnrolledText;
};

QWidget *methodTile(const MethodTile &m)
{
    // One colour serves both the method's symbol and the mark at the end of the line: placeholder
    // when off, success when on and enrolled, the late colour when on but not enrolled.
    const QColor color = !m.on ? QColor::fromRgb(AppTheme::kPlaceholderText)
        : m.enrolled           ? QColor::fromRgb(AppTheme::kSuccess)
                               : QColor::fromRgb(AppTheme::kCounterLate);
    auto *tile = new QFrame;
    tile->setObjectName(m.objectName);
    // The #name selector limits the border and background to the tile; a bare declaration would
    // also apply to the labels inside it.
    AppTheme::setStyle(
        tile, u"#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(m.objectName));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    line->setSpacing(AppTheme::Space::m);
    auto *symbol = new QLabel(tile);
    symbol->setPixmap(appIcon(m.icon, color).pixmap(28, 28));
    line->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    texts->addWidget(biometricSelfLabel(m.name, m.objectName + u"Name"_s,
                                        u"color: @text; font-weight: bold; font-size: @fs(15);"_s, tile));
    const QString statusText = !m.on ? u"לא פעיל במעון"_s : m.enrolled ? m.enrolledText : m.notEnrolledText;
    QLabel *status = biometricSelfLabel(statusText, m.objectName + u"Status"_s,
                                        u"color: @secondaryText; font-size: @fs(13);"_s, tile);
    texts->addWidget(status);
    line->addLayout(texts, 1);
    auto *mark = new QLabel(tile);
    mark->setObjectName(m.objectName + u"Mark"_s);
    // The colour can't be read back from the pixmap, so its name is kept as a property of the
    // mark.
    mark->setProperty("markColor", color.name());
    mark->setPixmap(appIcon(m.on && m.enrolled ? u"tick_circle"_s
                                : m.on         ? u"warning_2"_s
                                               : u"info_circle"_s,
                            color)
                        .pixmap(22, 22));
    line->addWidget(mark, 0, Qt::AlignVCenter);
    return tile;
}

QString outcomeText(OsBiometricResult result)
{
    // enrollFingerprint() passes in only results other than success. success and error leave the
    // switch and share the general text at the end, so a text comes back in each case.
    switch (result) {
    case OsBiometricResult::failed:
        return u"הזיהוי לא הצליח"_s;
    case OsBiometricResult::canceled:
        return u"בוטל"_s;
    case OsBiometricResult::unavailable:
        return u"אין ביומטריה רשומה במכשיר. הגדירי טביעת אצבע או Face ID בהגדרות."_s;
    case OsBiometricResult::lockedOut:
        return u"הביומטריה ננעלה. נסי שוב מאוחר יותר."_s;
    case OsBiometricResult::success:
    case OsBiometricResult::error:
        break;
    }
    return u"שגיאה בזיהוי"_s;
}

} // namespace

EmployeeBiometricSelfScreen::EmployeeBiometricSelfScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"EmployeeBiometricSelfScreen"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, u"הגדרות ביומטריה של העובד"_s);
    auto *bar = new NuvelaAppBar(u"אימות אישי"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    outer->addWidget(bar);

    m_body = new QStackedWidget(this);
    ScreenA11y::body(m_body, u"הגדרות ביומטריה של העובד"_s);
    m_body->addWidget(page_parts::loadingView(u"אימות אישי"_s));

    QVBoxLayout *errorColumn = nullptr;
    QWidget *errorPage = biometric_views::markedState(
        u"BiometricSelfError"_s, u"warning_2"_s, QColor::fromRgb(AppTheme::kCounterLate), QString(),
        u"לא הצלחנו לטעון את ההגדרות. בדקי חיבור אינטרנט ונסי שוב."_s, &errorColumn);
    m_retry = new QPushButton(u"נסה שוב"_s, errorPage);
    m_retry->setObjectName(u"BiometricSelfRetry"_s);
    m_retry->setProperty("buttonStyle", u"text"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_body->addWidget(errorPage);

    m_body->addWidget(biometric_views::markedState(u"BiometricSelfNone"_s, u"tick_circle"_s,
                                                   QColor::fromRgb(AppTheme::kSuccessGreen), u"אין דרישת אימות"_s,
                                                   u"המעון לא הגדיר אימות ביומטרי. ניתן להחתים נוכחות רגיל."_s));
    m_body->addWidget(page_parts::scrollingList(u"BiometricSelfList"_s, kBiometricSelfListWidth, &m_list));
    m_list->setSpacing(AppTheme::Space::m);
    outer->addWidget(m_body, 1);

    // m_loading starts as true, so this puts up the loading page before anything is fetched.
    render();
    // The zero timer runs load() from the event loop, after the creator has finished with the new
    // widget. A listener can thus connect to loadEnded first, which matters because load() without
    // a session emits it at once, with no await before.
    QTimer::singleShot(0, this, [this] { load(); });
}

AuthProvider *EmployeeBiometricSelfScreen::auth() const
{
    // m_auth is a QPointer and turns null when the given provider is destroyed; the lookup then
    // falls back to the scope. The result can still be null, so callers check it.
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

bool EmployeeBiometricSelfScreen::flag(const std::optional<QJsonObject> &status, const QString &key)
{
    if (!status)
        return false;
    // A missing key gives an undefined value, which is not a bool, so it reads as off; so do the
    // number 1 and the text "true".
    const QJsonValue value = status->value(key);
    return value.isBool() && value.toBool();
}

QStringList EmployeeBiometricSelfScreen::shownTexts() const
{
    // isHidden() tells only whether a label itself was hidden, so texts are found even while the
    // window is not on screen. Labels that hold just a pixmap have no text and drop out.
    QStringList out;
    if (QWidget *page = m_body->currentWidget())
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (!label->text().isEmpty() && !label->isHidden())
                out << label->text();
    return out;
}

QCoro::Task<> EmployeeBiometricSelfScreen::load()
{
    const QPointer<EmployeeBiometricSelfScreen> self(this);
    m_loading = true;
    render();
    const AuthProvider *a = auth();
    // Without a session m_status stays as it was: on a first load it is empty and render() shows
    // the error page, after an earlier success the former list comes back. loadEnded is still
    // emitted, so a listener is not left waiting.
    if (!a || !a->token() || a->token()->isEmpty() || !a->userId()) {
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    // Copies, because the session can change or the provider can go away while the calls below are
    // awaited.
    const QString token = *a->token();
    const qint64 userId = *a->userId();
    const std::optional<QJsonObject> status = co_await BiometricService::instance().getMyStatus(token, userId);
    bool available = false;
    std::optional<QString> description;
    try {
        available = co_await FingerprintAuth::isAvailable();
        description = co_await FingerprintAuth::describeAvailable();
    } catch (const std::exception &e) {
        // A facility that fails without a platform code counts as none.
        qCInfo(lcBiometricSelf).noquote() << u"Device biometrics unreadable: "_s + QString::fromUtf8(e.what());
        // isAvailable() may have answered true before describeAvailable() threw, so the flag is
        // taken back here.
        available = false;
    }
    if (!self)
        co_return;
    // The results stayed in locals until now, so the members change together and only after the
    // check that the screen still exists. An empty status is stored too and leads to the error
    // page.
    m_status = status;
    m_deviceAvailable = available;
    m_deviceDescription = description;
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Registers this device in two stages: the device's own prompt, then the backend call, which is
// reached only when the prompt reports success. Past the first guard, each path ends with
// actionEnded unless the screen has gone.
QCoro::Task<> EmployeeBiometricSelfScreen::enrollFingerprint()
{
    const QPointer<EmployeeBiometricSelfScreen> self(this);
    const AuthProvider *a = auth();
    if (m_busy || !a || !a->token() || a->token()->isEmpty() || !a->userId())
        co_return;
    const QString token = *a->token();
    const qint64 userId = *a->userId();
    // Raised before the first await, so a second press during the prompt or the backend call
    // returns at the guard above. The render() after it shows the button as loading.
    m_busy = true;
    render();
    OsBiometricResult result = OsBiometricResult::error;
    try {
        result = co_await FingerprintAuth::authenticate();
    } catch (const std::exception &e) {
        // A prompt that fails without a platform code is reported as an error.
        qCInfo(lcBiometricSelf).noquote() << u"Device prompt failed: "_s + QString::fromUtf8(e.what());
        result = OsBiometricResult::error;
    }
    if (!self)
        co_return;
    // A cancelled prompt ends here too, with its own text. m_busy must drop before render(), which
    // reads it for the new button.
    if (result != OsBiometricResult::success) {
        m_busy = false;
        render();
        UiBridge::snack(outcomeText(result), SnackKind::failure);
        Q_EMIT actionEnded();
        co_return;
    }
    // The description is the one stored by the last load(), and it may be empty.
    const bool enrolled = co_await BiometricService::instance().enrollFingerprint(token, userId, m_deviceDescription);
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (enrolled) {
        UiBridge::snack(u"המכשיר נרשם בהצלחה. כעת תוכלי לאמת נוכחות עם ביומטריית המכשיר."_s, SnackKind::success);
        // Awaited, so that actionEnded comes after the reload. The screen may close during it,
        // hence the last check of self.
        co_await load();
    } else {
        UiBridge::snack(u"הרישום נכשל. בדקי שהתכונה הופעלה במעון שלך."_s, SnackKind::failure);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Asks for confirmation, then removes the registration at the backend. m_busy is not raised while
// the dialog is open, so both it and the session are tested again after the answer: either can
// have changed in the meantime.
QCoro::Task<> EmployeeBiometricSelfScreen::unenrollFingerprint()
{
    const QPointer<EmployeeBiometricSelfScreen> self(this);
    if (m_busy)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"הסרת רישום ביומטרי"_s,
                          u"תרצי להסיר את רישום הביומטריה במכשיר זה? לאחר ההסרה לא תוכלי לאמת נוכחות באמצעות "
                          u"טביעת אצבע/Face ID עד שתחזרי לרשום."_s,
                          u"ביטול"_s, u"הסר"_s, true),
        RouteSettings::popup(u"/staff/biometric/unenroll_confirm"_s));
    // An invalid QVariant converts to false, so a dialog that ends without a result counts as a
    // refusal.
    if (!self || !answer.toBool())
        co_return;
    const AuthProvider *a = auth();
    if (m_busy || !a || !a->token() || a->token()->isEmpty() || !a->userId())
        co_return;
    const QString token = *a->token();
    const qint64 userId = *a->userId();
    m_busy = true;
    render();
    const bool removed = co_await BiometricService::instance().unenrollFingerprint(token, userId);
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (removed) {
        UiBridge::snack(u"הרישום הוסר"_s, SnackKind::success);
        // Reads fingerprint_enrolled_on_this_device from the backend again, so the card follows
        // the stored state rather than assuming it.
        co_await load();
    } else {
        UiBridge::snack(u"ההסרה נכשלה"_s, SnackKind::failure);
    }
    if (self)
        Q_EMIT actionEnded();
}

// The order of the tests matters. Loading wins over an old status, and a missing status must be
// caught before the flags, which would all read as false and show the page saying that nothing is
// required. With face_on_mobile true and fingerprint_on_mobile false the list is shown, but
// without the device card.
void EmployeeBiometricSelfScreen::render()
{
    if (m_loading) {
        m_body->setCurrentIndex(kBiometricSelfLoadingPage);
        return;
    }
    if (!m_status) {
        m_body->setCurrentIndex(kBiometricSelfErrorPage);
        return;
    }
    const bool faceOn = flag(m_status, u"face_on_mobile"_s);
    const bool deviceOn = flag(m_status, u"fingerprint_on_mobile"_s);
    if (!faceOn && !deviceOn) {
        m_body->setCurrentIndex(kBiometricSelfNoneRequiredPage);
        return;
    }
    buildList();
    m_body->setCurrentIndex(kBiometricSelfListPage);
}

void EmployeeBiometricSelfScreen::buildList()
{
    // The list is made again on each call, so the buttons take their state from m_busy as it is
    // now. A pointer to a button must not be kept across a render().
    page_parts::clearLayout(m_list);
    // The former buttons belonged to the cleared list. The accessors return null until a branch
    // below makes a new button.
    m_enroll = nullptr;
    m_unenroll = nullptr;
    const bool faceOn = flag(m_status, u"face_on_mobile"_s);
    const bool deviceOn = flag(m_status, u"fingerprint_on_mobile"_s);
    const bool faceEnrolled = flag(m_status, u"face_enrolled"_s);
    const bool deviceEnrolled = flag(m_status, u"fingerprint_enrolled_on_this_device"_s);
    // The parts are made without a parent; they get one when they are added to m_list at the end.
    QList<QWidget *> parts;

    parts << biometric_views::sectionTitle(u"פעיל במעון שלי"_s, nullptr);
    parts << methodTile({u"BiometricFaceTile"_s, u"אימות פנים במובייל"_s, u"smile"_s, faceOn, faceEnrolled,
                         u"✓ רשומה — תוכלי לאמת בעצמך"_s, u"פעיל אך טרם נרשמת. פני למנהל המעון לרישום"_s});
    parts << methodTile({u"BiometricDeviceTile"_s, u"טביעת אצבע / Face ID"_s, u"fingerprint"_s, deviceOn,
                         deviceEnrolled, u"✓ המכשיר רשום"_s, u"פעיל. ניתן לרשום את המכשיר הזה"_s});

    if (deviceOn) {
        parts << biometric_views::sectionTitle(u"המכשיר הזה"_s, nullptr);
        auto *card = new QFrame;
        card->setObjectName(u"BiometricDeviceCard"_s);
        AppTheme::setStyle(
            card, u"#BiometricDeviceCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
        column->setSpacing(AppTheme::Space::m);
        auto *line = new QHBoxLayout;
        auto *mark = new QLabel(card);
        const QColor markColor =
            m_deviceAvailable ? QColor::fromRgb(AppTheme::kSuccessGreen) : QColor::fromRgb(AppTheme::kCounterLate);
        mark->setObjectName(u"BiometricDeviceMark"_s);
        mark->setProperty("markColor", markColor.name());
        mark->setPixmap(appIcon(m_deviceAvailable ? u"tick_circle"_s : u"warning_2"_s, markColor).pixmap(22, 22));
        line->addWidget(mark);
        const QString availability = m_deviceAvailable
            ? u"ביומטריה במכשיר: "_s + m_deviceDescription.value_or(u"זמינה"_s)
            : u"אין ביומטריה רשומה במכשיר"_s;
        line->addWidget(biometricSelfLabel(availability, u"BiometricDeviceAvailability"_s,
                                           u"color: @text; font-weight: 600; font-size: @fs(15);"_s, card),
                        1);
        column->addLayout(line);
        // Three cases: registered here, able to register, and no biometrics on the device. A
        // device that the backend calls enrolled but that offers no biometrics now falls into the
        // last, so it gets the hint and no removal button.
        if (m_deviceAvailable && deviceEnrolled) {
            column->addWidget(
                biometricSelfLabel(u"המכשיר רשום לאימות ביומטרי. בכל החתמת נוכחות תופיע התראת המכשיר לאישור."_s,
                                   u"BiometricDeviceText"_s, u"color: @secondaryText; font-size: @fs(14);"_s, card));
            auto *remove = new QPushButton(u"הסרת רישום"_s, card);
            remove->setObjectName(u"BiometricUnenroll"_s);
            remove->setProperty("buttonStyle", u"text"_s);
            AppTheme::setStyle(remove, u"QPushButton { color: @errorStrong; }"_s);
            remove->setEnabled(!m_busy);
            connect(remove, &QPushButton::clicked, this, [this] { unenrollFingerprint(); });
            column->addWidget(remove, 0, Qt::AlignLeading);
            m_unenroll = remove;
        } else if (m_deviceAvailable) {
            column->addWidget(
                biometricSelfLabel(u"רישום מהיר: לחיצה תפעיל את חלון הביומטריה של המכשיר. אחרי אימות מוצלח — המכשיר "
                                   u"יירשם לאימות נוכחות אוטומטי."_s,
                                   u"BiometricDeviceText"_s, u"color: @secondaryText; font-size: @fs(14);"_s, card));
            auto *enroll = new CustomButton(u"רשום את המכשיר הזה"_s, card);
            enroll->setObjectName(u"BiometricEnroll"_s);
            enroll->setFixedHeight(48);
            enroll->setLoading(m_busy);
            connect(enroll, &QPushButton::clicked, this, [this] { enrollFingerprint(); });
            column->addWidget(enroll);
            m_enroll = enroll;
        } else {
            column->addWidget(
                biometricSelfLabel(u"יש להגדיר טביעת אצבע או Face ID בהגדרות המכשיר לפני שניתן יהיה להירשם."_s,
                                   u"BiometricDeviceText"_s, u"color: @secondaryText; font-size: @fs(14);"_s, card));
        }
        parts << card;
    }

    QVBoxLayout *noteColumn = nullptr;
    QFrame *note =
        biometric_views::tintedBox(u"BiometricPrivacyNote"_s, QColor::fromRgb(AppTheme::kOfflineTint), &noteColumn);
    noteColumn->addWidget(
        biometricSelfLabel(u"הביומטריה שלך לא נשלחת לשרת. הטלפון בודק ושולח אישור \"זוהית בהצלחה\" בלבד. ניתן "
                           u"להסיר רישום בכל זמן."_s,
                           u"BiometricPrivacyText"_s, u"color: @text; font-size: @fs(14);"_s, note));
    parts << note;

    // Qt does not at once show a widget added to the layout of a page that is already visible, so
    // each part is shown explicitly.
    for (QWidget *part : std::as_const(parts)) {
        m_list->addWidget(part);
        part->show();
    }
    m_list->addStretch();
}

} // namespace nuvela

#include "moc_employee_biometric_self_screen.cpp"
