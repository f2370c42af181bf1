#pragma once

// The home of the writing assistant (תמריל): an introduction, a safety
// note, how often the user has used it this month, one card per tool the
// backend offers and the user's latest drafts. A tool card opens the tool's
// page. Opened as a full page from the floating button and the owner's and
// the staff member's drawers; every opening loads anew.

#include "models/ai_assistant.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;

class AiAssistantScreen : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, content, error };
    Q_ENUM(Phase)

    // The joint wait of the three requests of a load.
    static constexpr std::chrono::milliseconds kLoadLimit{20000};

    // Without `auth` the screen reads the signed-in state of the application.
    explicit AiAssistantScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~AiAssistantScreen() override;

    Phase phase() const { return m_phase; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<AiTool> &tools() const { return m_tools; }
    const std::optional<AiQuota> &quota() const { return m_quota; }
    const QList<AiSession> &sessions() const { return m_sessions; }
    NuvelaAppBar *appBar() const { return m_bar; }

    // Loads the tools, the quota and the drafts together (a refresh keeps
    // what is shown until the new content replaces it).
    QCoro::Task<> bootstrap();
    // Opens the tool's page and waits until it closes.
    QCoro::Task<> openTool(AiTool tool);

Q_SIGNALS:
    // A load came to its end, with content or with an error.
    void loadEnded();

private:
    AuthProvider *auth() const;
    void setPhase(Phase phase);
    void rebuildContent();
    QWidget *buildHero();
    QWidget *buildSafetyNotice();
    QWidget *buildHistoryStrip();

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    Phase m_phase = Phase::loading;
    QList<AiTool> m_tools;
    std::optional<AiQuota> m_quota;
    QList<AiSession> m_sessions;
    std::optional<QString> m_error;
    bool m_refreshing = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_contentView = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_quotaLine = nullptr;
    QWidget *m_grid = nullptr;
    QPointer<QWidget> m_history;
};

} // namespace nuvela
