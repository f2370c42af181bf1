#include "nuvela_app.h"
#include "utils/log_categories.h"

#include "host_api/host_context.h"
#include "l10n/language_helper.h"
#include "providers/accessibility_settings_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/app_wrapper.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth/login_screen.h"
#include "screens/common/assistant/ai_assistant_screen.h"
#include "screens/deep_link_navigation.h"
#include "screens/link_pages.h"
#include "screens/owner/home/smart_search_delegate.h"
#include "screens/security/app_lock_gate.h"
#include "services/api/api_core.h"
#include "services/platform/host_channel.h"
#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"
#include "services/shell/app_lifecycle.h"
#include "services/shell/app_lock_service.h"
#include "services/shell/app_log_service.h"
#include "services/shell/device_capabilities.h"
#include "services/shell/push_services.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "widgets/base/control_policy.h"
#include "widgets/base/icons/kept_icon_pictures.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/media/media_player.h"
#include "widgets/platform/desktop_pdf_printer.h"
#include "widgets/platform/desktop_url_launcher.h"
#include "widgets/platform/opencv_face_facility.h"
#include "widgets/platform/qt_camera_source.h"
#include "widgets/platform/window_activation.h"
#include "widgets/shell/ai_assistant_fab.h"
#include "widgets/shell/floating_button_area.h"
#include "widgets/shell/global_search_fab.h"
#include "widgets/shell/owner_global_distress_fab.h"
#include "widgets/shell/push_health_banner.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QHostAddress>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A root that is never painted (a hidden window) still runs its deferred
// start-up work, as the host shows its window by then at the latest.
constexpr int kFirstFrameFallbackMs = 2000;
constexpr int kNotificationInitLimitMs = 15000;

QCoro::Task<> startClientLog()
{
    try {
        co_await AppLogService::instance().initialize();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "AppLogService init failed (non-fatal):" << error.what();
    }
}

QCoro::Task<> startNotificationService()
{
    // The start is not waited for past its limit; a late finish is ignored.
    auto finished = std::make_shared<bool>(false);
    QTimer::singleShot(kNotificationInitLimitMs, qApp, [finished] {
        if (!*finished)
            qCWarning(lcApp) << "Firebase init timed out - continuing without push notifications";
    });
    try {
        co_await NotificationService::instance().initialize();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "Firebase init failed (non-fatal):" << error.what();
    }
    *finished = true;
}

QCoro::Task<> startWindowsPush()
{
    try {
        co_await WindowsPushService::instance().initialize();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "WindowsPushService init failed (non-fatal):" << error.what();
    }
}

// Qt's own dialogs (choosing a file, printing, colours, messages) speak the
// interface's Hebrew too, from Qt's translations on this machine.
void installStandardDialogTranslations()
{
    auto *translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QLocale(QLocale::Hebrew, QLocale::Israel), u"qt"_s, u"_"_s, folder)) {
        QCoreApplication::installTranslator(translator);
        return;
    }
    delete translator;
    qCWarning(lcApp).noquote() << u"[app/translations] Qt's Hebrew texts not found in %1 - standard dialogs stay "
                                  u"in English (non-fatal)"_s.arg(folder);
}

} // namespace

GlobalKey<NuvelaApp> &nuvelaAppKey()
{
    static GlobalKey<NuvelaApp> key;
    return key;
}

bool isLeftToRightLanguage(const QString &languageCode)
{
    return languageCode != u"he"_s && languageCode != u"ar"_s;
}

NuvelaApp::NuvelaApp(Options options, QWidget *parent)
    : QWidget(parent),
      m_scope(options.scope ? std::move(options.scope) : std::make_unique<AppScope>()),
      m_locale(LanguageHelper::getLocale(options.initialLanguageCode)),
      m_splashPlayer(options.splashPlayer),
      m_deviceTextScale(options.deviceTextScale)
{
    setObjectName(u"NuvelaApp"_s);
    setWindowTitle(u"Nuvela"_s);
    setProperty("nuvelaAppScope", QVariant::fromValue(m_scope.get()));
    nuvelaAppKey().attach(this);
    setAppLocaleHandler([](const QLocale &locale) { NuvelaApp::setLocale(locale); });

    QLocale::setDefault(m_locale);
    const QString code = LanguageHelper::languageCode(m_locale);
    QApplication::setLayoutDirection(isLeftToRightLanguage(code) ? Qt::LeftToRight : Qt::RightToLeft);
    // The theme goes on once, before any widget is made, so nothing is
    // styled twice.
    m_textScale = AppOverlayPlan::textScale(m_deviceTextScale, m_scope->accessibility()->extraTextScale());
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        AppTheme::apply(app, m_textScale);
        ControlPolicy::install(app);
    }

    m_stack = new QWidget;
    m_stack->setObjectName(u"NuvelaAppStack"_s);
    m_stack->installEventFilter(this);
    m_pageArea = new QWidget(m_stack);
    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pushBanner = new PushHealthBanner(m_stack);
    m_messenger = new SnackBarMessenger(m_stack);

    m_gate = new AppLockGate(m_stack, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);

    // Queued: a page names its clearance once its own layout has settled.
    connect(&FloatingButtonArea::instance(), &FloatingButtonArea::changed, this, &NuvelaApp::layoutOverlays,
            Qt::QueuedConnection);
    connect(m_scope->session(), &SessionView::changed, this, &NuvelaApp::refreshOverlays);
    if (m_scope->auth())
        connect(m_scope->auth(), &AuthProvider::storedSessionRead, this, &NuvelaApp::followNetworkWhenSignedIn);
    connect(m_scope->accessibility(), &AccessibilitySettingsProvider::changed, this, &NuvelaApp::refreshOverlays);
    if (qApp) {
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                if (std::exchange(m_wasInBackground, false)) {
                    AppLifecycle::instance().notifyResumed();
                    onForeground();
                }
            } else {
                m_wasInBackground = true;
            }
        });
        connect(qApp, &QCoreApplication::aboutToQuit, this, &NuvelaApp::onDetached);
    }

    rebuildTree();
    refreshOverlays();
    QTimer::singleShot(kFirstFrameFallbackMs, this, &NuvelaApp::onFirstFrame);
}

void NuvelaApp::runAfterFirstFrame(std::function<void()> work)
{
    if (m_firstFramePainted)
        work();
    else
        m_afterFirstFrame.append(std::move(work));
}

void NuvelaApp::onFirstFrame()
{
    if (std::exchange(m_firstFramePainted, true))
        return;
    followNetworkWhenSignedIn();
    const QList<std::function<void()>> work = std::exchange(m_afterFirstFrame, {});
    for (const std::function<void()> &item : work)
        item();
}

QWidget *NuvelaApp::emergencyButton()
{
    return ensureEmergencyButton();
}

OwnerGlobalDistressFab *NuvelaApp::distressFab()
{
    return ensureEmergencyButton();
}

QWidget *NuvelaApp::aiButton()
{
    return ensureAiButton();
}

AiAssistantFab *NuvelaApp::aiFab()
{
    return ensureAiButton();
}

OwnerGlobalDistressFab *NuvelaApp::ensureEmergencyButton()
{
    if (!m_emergency) {
        m_emergency = new OwnerGlobalDistressFab(m_stack);
        m_emergency->hide();
        connect(m_emergency, &DistressFab::dialRequested, this, [this] { showOwnerDistressDialSheet(m_navigator); });
        layoutOverlays();
    }
    return m_emergency;
}

AiAssistantFab *NuvelaApp::ensureAiButton()
{
    if (!m_ai) {
        m_ai = new AiAssistantFab(m_stack);
        m_ai->hide();
        connect(m_ai, &AiAssistantFab::openRequested, this, [this] {
            if (m_navigator)
                m_navigator->push(new AiAssistantScreen, RouteSettings(u"/ai"_s));
        });
        connect(m_ai, &AiAssistantFab::wantsToShowChanged, this, &NuvelaApp::layoutOverlays);
        layoutOverlays();
    }
    return m_ai;
}

void NuvelaApp::followNetworkWhenSignedIn()
{
    // Only a signed-in page shows the offline strip: the network-information
    // backend (and the libraries it brings) loads once someone is signed in,
    // or while the backend checks a stored session, not on the way to the
    // sign-in.
    const AuthProvider *auth = m_scope->auth();
    const bool storedSessionChecked = auth && auth->isLoading() && auth->token();
    if (m_firstFramePainted && (m_scope->session()->identity().signedIn || storedSessionChecked))
        m_scope->followNetwork();
}

GlobalSearchFab *NuvelaApp::searchBar()
{
    return ensureSearchBar();
}

GlobalSearchFab *NuvelaApp::ensureSearchBar()
{
    if (!m_searchBar) {
        m_searchBar = new GlobalSearchFab(m_stack);
        connect(m_searchBar, &GlobalSearchFab::searchRequested, this,
                [this] { openGlobalSearch(m_navigator, m_scope.get()); });
        m_searchBar->setActive(m_plan.searchBar);
        layoutOverlays();
    }
    return m_searchBar;
}

NuvelaApp::~NuvelaApp()
{
    disposeSplashOnce();
    nuvelaNavigatorKey().detach(m_navigator);
    nuvelaMessengerKey().detach(m_messenger);
    nuvelaAppKey().detach(this);
    if (!nuvelaAppKey().currentState())
        setAppLocaleHandler({});
    // Pages go before the holders they borrow.
    delete m_gate;
    m_gate = nullptr;
}

void NuvelaApp::setLocale(const QLocale &locale)
{
    if (NuvelaApp *app = nuvelaAppKey().currentState())
        app->applyLocale(locale);
}

void NuvelaApp::applyLocale(const QLocale &locale)
{
    const bool newLanguage = LanguageHelper::languageCode(locale) != LanguageHelper::languageCode(m_locale);
    m_locale = locale;
    QLocale::setDefault(locale);
    if (!newLanguage)
        return;
    const QString code = LanguageHelper::languageCode(locale);
    QApplication::setLayoutDirection(isLeftToRightLanguage(code) ? Qt::LeftToRight : Qt::RightToLeft);
    // The caller is a page of the tree about to go: rebuild after it returns.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuildTree();
    });
}

void NuvelaApp::rebuildTree()
{
    if (m_navigator) {
        nuvelaNavigatorKey().detach(m_navigator);
        m_navigator->hide();
        m_navigator->deleteLater();
    }
    ++m_generation;
    auto *navigator = new Navigator(m_pageArea);
    m_pageArea->layout()->addWidget(navigator);
    m_navigator = navigator;
    // Dialogs and sheets lie over the whole window: the quick-search bar
    // and the floating buttons too. The layer goes with its navigator.
    auto *popups = new PopupLayer(m_stack);
    popups->setObjectName(u"NuvelaPopupLayer"_s);
    navigator->setPopupHost(popups);
    m_popupLayer = popups;
    connect(navigator, &QObject::destroyed, popups, &QObject::deleteLater);
    connect(navigator, &Navigator::stackChanged, this, &NuvelaApp::layoutOverlays);
    attachWindowServices(this, navigator, m_messenger);
    navigator->push(new AppWrapper(m_scope.get(), m_splashPlayer), RouteSettings(u"/"_s));
    layoutOverlays();
}

void NuvelaApp::setDeviceTextScale(double scale)
{
    m_deviceTextScale = scale;
    refreshOverlays();
}

void NuvelaApp::refreshOverlays()
{
    const double scale = AppOverlayPlan::textScale(m_deviceTextScale, m_scope->accessibility()->extraTextScale());
    if (std::abs(scale - m_textScale) > 1e-9) {
        m_textScale = scale;
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, scale);
    }
    m_plan = AppOverlayPlan::plan(m_scope->session()->identity(), m_scope->accessibility()->showAiFab());
    if (m_plan.emergencyButton)
        ensureEmergencyButton();
    if (m_plan.aiButton)
        ensureAiButton();
    if (m_ai)
        m_ai->setMounted(m_plan.aiButton);
    // The bar itself hides while the role homes have not turned it on.
    if (m_plan.searchBar)
        ensureSearchBar();
    if (m_searchBar)
        m_searchBar->setActive(m_plan.searchBar);
    followNetworkWhenSignedIn();
    layoutOverlays();
}

QWidget *NuvelaApp::topFullPage() const
{
    if (!m_navigator)
        return nullptr;
    for (int i = m_navigator->depth() - 1; i >= 0; --i) {
        QWidget *page = m_navigator->pageAt(i);
        const std::optional<RouteInfo> route = m_navigator->routeOf(page);
        if (page && route && !route->isPopup)
            return page;
    }
    return nullptr;
}

void NuvelaApp::layoutOverlays()
{
    if (!m_stack)
        return;
    const QRect area = m_stack->rect();
    m_pageArea->setGeometry(area.adjusted(0, m_plan.topInset, 0, 0));
    if (m_searchBar)
        m_searchBar->setGeometry(0, 0, area.width(), AppOverlayPlan::kSearchBarHeight);
    m_pushBanner->setGeometry(0, 0, area.width(), m_pushBanner->sizeHint().height());
    // The buttons rest in the lower corners of what the page shown leaves
    // free (clear of the quick-search bar, its bottom strip, a docked drawer
    // and its own floating button), and their drags stay inside it.
    const QRect pages = m_pageArea->geometry();
    FloatingButtonArea::Room room{pages, pages, pages, false};
    if (QWidget *page = topFullPage())
        room = FloatingButtonArea::instance().roomOver(page, m_stack);
    // A page not laid out yet leaves the whole page area.
    const auto within = [&pages](const QRect &rect) {
        const QRect inside = rect.intersected(pages);
        return inside.isEmpty() ? pages : inside;
    };
    // The emergency button rests in the lower left corner, the assistant in
    // the lower right one.
    if (m_emergency) {
        m_emergency->setVisible(m_plan.emergencyButton && !room.hidden);
        const QRect left = within(room.left);
        m_emergency->setArea(left, QSizeF(left.size()));
    }
    if (m_ai) {
        m_ai->setVisible(m_ai->wantsToShow() && !room.hidden);
        m_ai->setArea(within(room.right));
    }
    if (m_searchBar)
        m_searchBar->raise();
    if (m_emergency)
        m_emergency->raise();
    if (m_ai)
        m_ai->raise();
    // Dialogs and sheets lie over the buttons; the layer may be waiting to
    // show (the page stack is hidden behind the lock screen) and still goes
    // above them.
    if (m_popupLayer) {
        m_popupLayer->setGeometry(area);
        if (!m_popupLayer->isHidden())
            m_popupLayer->raise();
    }
    if (SnackBar *snack = m_messenger->currentSnackBar())
        snack->raise();
    m_pushBanner->raise();
}

bool NuvelaApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stack && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        layoutOverlays();
    // The rest of the frame is painted first.
    if (watched == m_stack && event->type() == QEvent::Paint && !m_firstFramePainted)
        QTimer::singleShot(0, this, &NuvelaApp::onFirstFrame);
    return QWidget::eventFilter(watched, event);
}

void NuvelaApp::onForeground()
{
    if (!nuvelaNavigatorKey().currentState())
        return;
    m_scope->session()->retryPushRegistration();
}

void NuvelaApp::onDetached()
{
    disposeSplashOnce();
}

void NuvelaApp::disposeSplashOnce()
{
    if (std::exchange(m_splashDisposed, true))
        return;
    if (m_splashPlayer) {
        m_splashPlayer->pause();
        m_splashPlayer->deleteLater();
    }
    m_splashPlayer = nullptr;
}

namespace {

// Measuring (bench/): NUVELA_BENCH_SITE_URL points the program at a local
// backend on this machine; any address that is not a loopback one is ignored.
void applyBenchSiteUrl()
{
    const QString site = qEnvironmentVariable("NUVELA_BENCH_SITE_URL");
    if (site.isEmpty())
        return;
    const QUrl url(site);
    QHostAddress address;
    const bool loopback = url.host() == u"localhost"_s || (address.setAddress(url.host()) && address.isLoopback());
    if (loopback && ApiCore::isAllowedAddress(url))
        ApiCore::setSiteUrl(site);
    else
        qCWarning(lcApp) << "NUVELA_BENCH_SITE_URL is not a loopback address; ignored";
}

} // namespace

bool runNuvelaApp(const host::HostContext &context)
{
    applyBenchSiteUrl();
    HostChannel::setHostServices(context.services);
    // The icons drawn in earlier runs come from their kept pictures.
    kept_icon_pictures::open(kept_icon_pictures::defaultPath());
    // A later start with a link hands it to the window already open and ends.
    if (DeepLinkNavigation::handOverToRunningProgram(context.argumentsUtf8)) {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return true;
    }
    // What the first screens read of the keyring (a stored session, the
    // app-lock settings, the sign-in screen's kiosk activation code) is
    // asked for in one go now, so the keyring answers while the rest starts.
    SecureStorage::instance().readAhead(AuthProvider::storedSessionKeys() + AppLockService::settingsKeys()
                                        + QStringList{LoginScreen::kTabletDeviceKey});
    registerBundledFonts();
    prepareFontFallbacksAhead();
    installStandardDialogTranslations();
    installDesktopUrlLauncher();
    installDesktopPdfPrinter();
    installQtCameraSource();
    installOpenCvFaceDetection();
    DeviceCapabilities::instance().init();
    const QString language = Preferences::instance().string(u"app_language"_s, u"he"_s);

    NuvelaApp::Options options;
    options.initialLanguageCode = language.isEmpty() ? u"he"_s : language;
    auto *root = new NuvelaApp(std::move(options), context.contentArea);
    // The sign-in screen is the first screen without a session; the theme's
    // text scale is set now.
    prepareFontEnginesAhead(LoginScreen::firstStepFaces());
    auto *layout = new QVBoxLayout(context.contentArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    // The client log gathers the device's details and reads its ring: it
    // starts once the first frame is up.
    root->runAfterFirstFrame([] { startClientLog(); });

    startNotificationService();
    startWindowsPush();
    // A click on one of the program's desktop notifications brings the
    // window forward and opens nothing in particular.
    installNotificationActivation(root);

    // A hidden window is not painted, so the frame counts as ready once the
    // event loop has polished and laid out the new tree.
    QTimer::singleShot(0, root, [report = context.reportFirstFrame] {
        if (report)
            report();
    });
    // Its start-up link opens after the first frame (queued behind it).
    registerLinkPages();
    registerAttendanceRoutePages();
    DeepLinkNavigation::start(root, context.argumentsUtf8);
    return true;
}

} // namespace nuvela

#include "moc_nuvela_app.cpp"
