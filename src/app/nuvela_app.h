#pragma once

// The root of the window for the whole run. It owns the shared state
// holders (AppScope), applies the theme, the locale and the text scale, and
// lays over every page: the quick-search bar while signed in (the page
// keeps 52 pixels clear for it), the emergency button and the AI assistant
// button for the roles that get them, and the push-health banner; all of it
// inside the app-lock gate. Its home page is the first-run flow.
//
// A new language code rebuilds everything below the root (the navigator
// with its whole stack and the first-run flow, which starts again at its
// splash); the holders stay.

#include "app_overlay_plan.h"
#include "navigator_keys.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace nuvela::host {
struct HostContext;
}

namespace nuvela {

class AiAssistantFab;
class AppLockGate;
class AppScope;
class AppWrapper;
class GlobalSearchFab;
class MediaPlayer;
class Navigator;
class OwnerGlobalDistressFab;
class SnackBarMessenger;

class NuvelaApp : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString initialLanguageCode = QStringLiteral("he");
        // Holders for the run; created by the root when not given.
        std::unique_ptr<AppScope> scope;
        // The preloaded start video, or null; the root releases it once.
        MediaPlayer *splashPlayer = nullptr;
        // The device's own text scale (1.0 when the platform gives none).
        double deviceTextScale = 1.0;
    };

    explicit NuvelaApp(Options options, QWidget *parent = nullptr);
    ~NuvelaApp() override;

    // Changes the locale of the running root (through nuvelaAppKey);
    // nothing when there is none.
    static void setLocale(const QLocale &locale);
    void applyLocale(const QLocale &locale);
    QLocale appLocale() const { return m_locale; }

    AppScope *scope() const { return m_scope.get(); }
    Navigator *navigator() const { return m_navigator; }
    SnackBarMessenger *messenger() const { return m_messenger; }
    // How many times the tree below the root has been built.
    int generation() const { return m_generation; }

    void setDeviceTextScale(double scale);
    double textScale() const { return m_textScale; }
    OverlayPlan overlayPlan() const { return m_plan; }
    // The page area (below the top inset) and the overlays, for tests.
    QWidget *pageArea() const { return m_pageArea; }
    // Made once someone is signed in (or when first asked for).
    GlobalSearchFab *searchBar();
    // Made once a session shows them (or when first asked for).
    QWidget *emergencyButton();
    OwnerGlobalDistressFab *distressFab();
    QWidget *aiButton();
    AiAssistantFab *aiFab();
    QWidget *pushHealthBanner() const { return m_pushBanner; }

    // Runs `work` once the root's first frame has been painted (at once when
    // it has been); start-up work the first screen does not need waits so.
    void runAfterFirstFrame(std::function<void()> work);
    bool firstFramePainted() const { return m_firstFramePainted; }

    // The program came back to the foreground, or is ending.
    void onForeground();
    void onDetached();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTree();
    void refreshOverlays();
    void layoutOverlays();
    // The page the navigator shows under its pop-ups.
    QWidget *topFullPage() const;
    void disposeSplashOnce();
    void onFirstFrame();
    void followNetworkWhenSignedIn();
    GlobalSearchFab *ensureSearchBar();
    OwnerGlobalDistressFab *ensureEmergencyButton();
    AiAssistantFab *ensureAiButton();

    std::unique_ptr<AppScope> m_scope;
    QLocale m_locale;
    QPointer<MediaPlayer> m_splashPlayer;
    bool m_splashDisposed = false;
    double m_deviceTextScale = 1.0;
    double m_textScale = 0;
    OverlayPlan m_plan;
    int m_generation = 0;
    bool m_rebuildPending = false;
    bool m_wasInBackground = false;
    bool m_firstFramePainted = false;
    QList<std::function<void()>> m_afterFirstFrame;

    AppLockGate *m_gate = nullptr;
    QWidget *m_stack = nullptr; // the page and everything over it
    QWidget *m_pageArea = nullptr; // holds the navigator below the top inset
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_popupLayer;
    SnackBarMessenger *m_messenger = nullptr;
    GlobalSearchFab *m_searchBar = nullptr;
    OwnerGlobalDistressFab *m_emergency = nullptr;
    AiAssistantFab *m_ai = nullptr;
    QWidget *m_pushBanner = nullptr;
};

// The running root.
GlobalKey<NuvelaApp> &nuvelaAppKey();

// Whether text in this language runs left to right.
bool isLeftToRightLanguage(const QString &languageCode);

// The application's start: fonts, theme, client log, device capabilities,
// the stored language and the root in the host's content area, then the
// background starts of the notification and desktop push services.
bool runNuvelaApp(const host::HostContext &context);

} // namespace nuvela
