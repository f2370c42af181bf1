/*
 * Shows the switches for the ways of verifying attendance and keeps them in step with the settings
 * held by BiometricService. A load is queued from the constructor; until one succeeds the switches
 * stay disabled and an error row offers another try. A click goes through toggled() to save(),
 * which displays the new value at once and puts the old one back if the update fails. render() is
 * the single path from m_settings, m_loading, m_loaded and m_saving to the widgets, and the order
 * of switchRows() ties each switch to its flag.
 */
#include "screens/owner/security/biometric_settings_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/security/biometric_attempts_screen.h"
#include "services/attendance/biometric_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The values are indexes into m_body, so they must follow the order in which the constructor adds
// the pages: the loading view first, then the form.
enum BiometricSettingsPage { kBiometricSettingsLoadingPage, kBiometricSettingsFormPage };

const QString kBiometricSettingsTitle = u"אימות נוכחות"_s;

// Describes one switch. objectName goes to the checkbox itself and is also the stem for its
// neighbours, so BiometricFaceOnKiosk gives BiometricFaceOnKioskTile, BiometricFaceOnKioskTitle
// and BiometricFaceOnKioskExplanation.
struct SwitchRow {
    BiometricSettingsScreen::Flag flag;
    QString objectName;
    QString title;
    QString explanation;
};

// The list is built on the first call and lives until the program ends, so the reference can be
// kept. Its order is the order on screen and also the index into m_switches, which the
// constructor, switchFor() and render() all depend on.
const QList<SwitchRow> &switchRows()
{
    using Flag = BiometricSettingsScreen::Flag;
    static const QList<SwitchRow> rows{
        {Flag::faceOnKiosk, u"BiometricFaceOnKiosk"_s, u"פנים בקיוסק"_s,
         u"זיהוי פנים בקיוסקים של המעון בעת החתמת נוכחות. ברירת מחדל כבוי."_s},
        {Flag::faceOnMobile, u"BiometricFaceOnMobile"_s, u"פנים בנייד פרטי"_s,
         u"זיהוי פנים באפליקציה האישית של העובדת בעת החתמה. (גל 2)"_s},
        {Flag::fingerprintOnMobile, u"BiometricFingerprintOnMobile"_s, u"טביעת אצבע בנייד"_s,
         u"אימות טביעת אצבע במכשיר העובדת (לפי יכולת המכשיר). (גל 3)"_s},
        {Flag::otpFallback, u"BiometricOtpFallback"_s, u"OTP כ-fallback"_s,
         u"כשזיהוי נכשל פעמיים, מציע לעובדת לקבל קוד באימייל או בהתראה."_s},
    };
    return rows;
}

bool flagOf(const BiometricSettings &s, BiometricSettingsScreen::Flag flag)
{
    using Flag = BiometricSettingsScreen::Flag;
    // There is no default branch, so a compiler that checks enum switches can point out a flag
    // without a case. The return after the switch covers values outside the enumerators.
    switch (flag) {
    case Flag::faceOnKiosk:
        return s.faceOnKiosk;
    case Flag::faceOnMobile:
        return s.faceOnMobile;
    case Flag::fingerprintOnMobile:
        return s.fingerprintOnMobile;
    case Flag::otpFallback:
        return s.otpFallbackEnabled;
    }
    return false;
}

// Returns a copy with one flag replaced and leaves s untouched, which lets save() keep the old
// settings for a rollback. copyWith() picks the flag by position: the OTP fallback comes fourth,
// so three nullopt fillers stand before it. A change in that parameter order has to be followed
// here and would not be caught by the types.
BiometricSettings changedIn(const BiometricSettings &s, BiometricSettingsScreen::Flag flag, bool on)
{
    using Flag = BiometricSettingsScreen::Flag;
    switch (flag) {
    case Flag::faceOnKiosk:
        return s.copyWith(on);
    case Flag::faceOnMobile:
        return s.copyWith(std::nullopt, on);
    case Flag::fingerprintOnMobile:
        return s.copyWith(std::nullopt, std::nullopt, on);
    case Flag::otpFallback:
        return s.copyWith(std::nullopt, std::nullopt, std::nullopt, on);
    }
    return s;
}

QLabel *biometricSettingsLabel(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

BiometricSettingsScreen::BiometricSettingsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"BiometricSettingsScreen"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kBiometricSettingsTitle);
    m_bar = new NuvelaAppBar(kBiometricSettingsTitle, this);
    // Sits in the app bar, so a save in progress can be shown while the form stays visible.
    // render() ties it to m_saving.
    m_savingRing = new ProgressRing(20, 2, m_bar);
    m_savingRing->setObjectName(u"BiometricSavingRing"_s);
    m_savingRing->setColor(QColor::fromRgb(AppTheme::kMain));
    ScreenA11y::loading(m_savingRing, u"שומר"_s);
    m_bar->addAction(m_savingRing);
    outer->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    // Must be added before the form, as it has to get index 0.
    m_body->addWidget(page_parts::loadingView(kBiometricSettingsTitle));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"BiometricSettingsList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(u"BiometricSettingsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    QVBoxLayout *howColumn = nullptr;
    QFrame *how =
        biometric_views::tintedBox(u"BiometricHowItWorks"_s, QColor::fromRgb(AppTheme::kOfflineTint), &howColumn);
    howColumn->addWidget(biometricSettingsLabel(u"איך זה עובד"_s, u"BiometricHowTitle"_s,
                                                u"color: @text; font-weight: bold; font-size: @fs(16);"_s, how));
    howColumn->addWidget(biometricSettingsLabel(
        u"כל מתג מפעיל אופן זיהוי אחר. רישום ראשוני של פנים דורש PIN שלך כמנהל. שינוי או מחיקה בעתיד דורשים OTP "
        u"שאתה מקבל כ-Push, ואם לא קיבלת אפשר לבקש מייל. בכך אנחנו מונעים זיופים של שעות בין עובדות."_s,
        u"BiometricHowText"_s, u"color: @text; font-size: @fs(14);"_s, how));
    column->addWidget(how);

    // Shown until the stored flags have been loaded.
    m_loadError = new QFrame(content);
    m_loadError->setObjectName(u"BiometricLoadError"_s);
    auto *errorRow = new QHBoxLayout(m_loadError);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->addWidget(
        biometricSettingsLabel(u"לא הצלחנו לטעון את ההגדרות השמורות. המתגים יופעלו אחרי טעינה מוצלחת."_s,
                               u"BiometricLoadErrorText"_s, u"color: @errorText; font-size: @fs(14);"_s, m_loadError),
        1);
    m_retry = new QPushButton(u"נסה שוב"_s, m_loadError);
    m_retry->setObjectName(u"BiometricRetry"_s);
    m_retry->setProperty("buttonStyle", u"text"_s);
    // Runs the same load() as the first attempt. On success render() hides the whole row together
    // with this button.
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    errorRow->addWidget(m_retry);
    column->addWidget(m_loadError);

    const QList<SwitchRow> &rows = switchRows();
    for (int i = 0; i < rows.size(); ++i) {
        const SwitchRow &row = rows.at(i);
        // Index 3 is the OTP fallback, so the line separates the three recognition methods from
        // the fallback. Inserting or moving rows in switchRows() calls for a new number here.
        if (i == 3) {
            auto *divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            AppTheme::setStyle(divider, u"color: @divider;"_s);
            column->addWidget(divider);
        }
        // _switchTile: the title, the explanation and the switch.
        auto *tile = new QWidget(content);
        tile->setObjectName(row.objectName + u"Tile"_s);
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppTheme::Space::xxs);
        QLabel *title = biometricSettingsLabel(row.title, row.objectName + u"Title"_s,
                                               u"color: @text; font-weight: 600; font-size: @fs(16);"_s, tile);
        biometric_views::alignToStart(title);
        texts->addWidget(title);
        texts->addWidget(biometricSettingsLabel(row.explanation, row.objectName + u"Explanation"_s,
                                                u"color: @secondaryText; font-size: @fs(13);"_s, tile));
        line->addLayout(texts, 1);
        auto *toggle = new QCheckBox(tile);
        toggle->setObjectName(row.objectName);
        toggle->setAccessibleName(row.title);
        AppTheme::setSwitchLook(toggle);
        // Copied so that the lambda holds its own value and no reference to the loop's row.
        const Flag flag = row.flag;
        // The clicked signal comes from the user's action and is not emitted by setChecked(). With
        // QCheckBox::toggled instead, each render() that changes a switch would start another
        // save.
        connect(toggle, &QCheckBox::clicked, this, [this, flag](bool on) { toggled(flag, on); });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        // Appended in row order, which keeps position i here equal to row i in switchRows().
        m_switches.append(toggle);
        column->addWidget(tile);
    }

    // The report of failed attempts.
    m_attemptsRow = new QPushButton(content);
    m_attemptsRow->setObjectName(u"BiometricAttemptsRow"_s);
    m_attemptsRow->setCursor(Qt::PointingHandCursor);
    m_attemptsRow->setAccessibleName(u"דוח ניסיונות זיהוי חשודים"_s);
    m_attemptsRow->setAttribute(Qt::WA_StyledBackground);
    // Selected by object name so that the tint and the rounded border apply to the row alone. The
    // labels inside set a transparent background to let the tint through.
    AppTheme::setStyle(m_attemptsRow,
                       u"#BiometricAttemptsRow { background: %1; border: none; border-radius: 12px;"
                       u" text-align: @leading; }"_s.arg(QColor::fromRgb(AppTheme::kPendingTint).name()));
    auto *attemptsLine = new QHBoxLayout(m_attemptsRow);
    attemptsLine->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *attemptsTexts = new QVBoxLayout;
    attemptsTexts->addWidget(biometricSettingsLabel(
        u"דוח ניסיונות זיהוי חשודים"_s, u"BiometricAttemptsTitle"_s,
        u"color: @text; font-weight: bold; font-size: @fs(15); background: transparent;"_s, m_attemptsRow));
    attemptsTexts->addWidget(biometricSettingsLabel(
        u"כל ניסיון כשל מהקיוסק או הנייד, מסודר לפי שעה."_s, u"BiometricAttemptsLine"_s,
        u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s, m_attemptsRow));
    attemptsLine->addLayout(attemptsTexts, 1);
    auto *arrow = new QLabel(m_attemptsRow);
    arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kSecondaryText)).pixmap(20, 20));
    attemptsLine->addWidget(arrow);
    // Lets mouse events pass through the labels to the button beneath, so a press on the text or
    // the arrow counts as a press on the row. The search covers labels that exist at this moment,
    // so it has to follow the creation of the last one.
    for (QLabel *label : m_attemptsRow->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon and not from a layout placed
    // inside it, so the two lines of text need an explicit minimum height.
    m_attemptsRow->setMinimumHeight(64);
    connect(m_attemptsRow, &QPushButton::clicked, this, &BiometricSettingsScreen::openAttempts);
    column->addWidget(m_attemptsRow);
    column->addStretch();

    scroll->setWidget(content);
    m_body->addWidget(scroll);
    outer->addWidget(m_body, 1);

    // Needs the body pages, the error row and all switches to exist, hence its place at the end.
    render();
    // Runs from the event loop after the constructor has returned, which gives the caller time to
    // place the screen where auth() can find the scope around it. With this as context the call is
    // dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// The provider given to the constructor wins; otherwise the scope around this widget supplies one.
// It can return null, which load() and save() test for.
AuthProvider *BiometricSettingsScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// Finds the row by its flag and returns the switch at the same index, or null when no row carries
// the flag.
QCheckBox *BiometricSettingsScreen::switchFor(Flag flag) const
{
    const QList<SwitchRow> &rows = switchRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).flag == flag)
            return m_switches.at(i);
    return nullptr;
}

// Fetches the stored flags and ends with loadEnded(), whether or not they arrived. No signal
// follows when there is no session or when the screen is destroyed during the request.
QCoro::Task<> BiometricSettingsScreen::load()
{
    const QPointer<BiometricSettingsScreen> self(this);
    const AuthProvider *a = auth();
    // Without a session the spinner stays.
    if (!a || !a->token() || a->token()->isEmpty())
        co_return;
    // The coroutine keeps its own copy, so a change of session during the request does not affect
    // it.
    const QString token = *a->token();
    m_loading = true;
    render();
    const std::optional<BiometricSettings> stored = co_await BiometricService::instance().loadSettings(token);
    // The screen may be gone by now, and its members must not be touched in that case.
    if (!self)
        co_return;
    // On failure m_settings and m_loaded keep their values. After a failed first load m_loaded is
    // therefore still false, and render() shows the error row above disabled switches.
    if (stored) {
        m_settings = *stored;
        m_loaded = true;
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void BiometricSettingsScreen::toggled(Flag flag, bool on)
{
    if (!m_loaded || m_saving) {
        // The checkbox has already flipped by the time clicked arrives, so a refused change needs
        // a redraw to bring it back to m_settings.
        render();
        return;
    }
    save(changedIn(m_settings, flag, on));
}

// Stores the changed settings, displaying them before the reply. The parameter is taken by value
// because it must outlive the caller's temporary while the coroutine is suspended. saveEnded()
// reports the outcome of an update that was sent; a call refused by the first test emits nothing.
QCoro::Task<> BiometricSettingsScreen::save(BiometricSettings changed)
{
    const QPointer<BiometricSettingsScreen> self(this);
    const AuthProvider *a = auth();
    if (!m_loaded || m_saving || !a || !a->token() || a->token()->isEmpty()) {
        render(); // the switch stays where it was
        co_return;
    }
    const QString token = *a->token();
    // Kept for the rollback. If the kiosk switch goes from off to on, m_settings holds on during
    // the request, and a failed update restores off from this copy. m_saving blocks a second save
    // meanwhile, so no newer change can be overwritten by it.
    const BiometricSettings before = m_settings;
    m_settings = changed;
    m_saving = true;
    render();
    const bool saved = co_await BiometricService::instance().updateSettings(token, changed);
    if (!self)
        co_return;
    // Cleared before the redraw below, which would otherwise leave the ring visible and the
    // switches disabled.
    m_saving = false;
    if (!saved) {
        // The stored flags did not change: the switch goes back.
        m_settings = before;
        UiBridge::snack(u"שגיאה בשמירת ההגדרות"_s, SnackKind::failure);
    }
    render();
    Q_EMIT saveEnded(saved);
}

void BiometricSettingsScreen::openAttempts()
{
    // The new screen is created only when a navigator is found; without one the click has no
    // effect. It receives the provider given to this screen, not one looked up through the scope.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new BiometricAttemptsScreen(m_auth), RouteSettings(u"BiometricAttemptsScreen"_s));
}

void BiometricSettingsScreen::render()
{
    m_body->setCurrentIndex(m_loading ? kBiometricSettingsLoadingPage : kBiometricSettingsFormPage);
    m_savingRing->setVisible(m_saving);
    // The error row appears when no load is running and none has succeeded yet. Since load() only
    // ever sets m_loaded to true, the row does not return after the first success.
    m_loadError->setVisible(!m_loading && !m_loaded);
    const QList<SwitchRow> &rows = switchRows();
    for (int i = 0; i < rows.size(); ++i) {
        QCheckBox *toggle = m_switches.at(i);
        // Always takes the value from m_settings, which is what makes a refused click or a failed
        // save jump back.
        toggle->setChecked(flagOf(m_settings, rows.at(i).flag));
        toggle->setEnabled(m_loaded && !m_saving);
    }
}

} // namespace nuvela

#include "moc_biometric_settings_screen.cpp"
