#pragma once

// "📄 מסמכים": the daycare's financial documents for the finance screen's
// month, narrowed by a category tab and, for credits and payroll, a
// sub-tab, by a search and by an advanced panel of month, year and source;
// paged, as a list or as tiles, with an upload from the camera, the gallery
// or a file. Above the list the mail-sync card with its progress panel
// (finance_documents_sync.cpp), under the filters the maintenance tools
// (finance_documents_tools.cpp). The tab loads its own list through the
// scope's client with the session's token at each call.

#include "screens/owner/finance/finance_tab.h"
#include "services/finance/finance_documents_rules.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ClockTimer;
class ExpansionCard;

class FinanceDocumentsTab : public FinanceTab {
    Q_OBJECT
public:
    // Without a holder given, the window's is used.
    explicit FinanceDocumentsTab(FinanceScreen *screen, AuthProvider *auth = nullptr);
    ~FinanceDocumentsTab() override;

    // Follows the screen's month.
    void refresh() override;
    // A month other than the shown one: page 1 and a new load.
    void setPeriod(const QDate &period);

    QCoro::Task<> load();
    QCoro::Task<> search();
    void goPage(int step);
    void changeTab(const QString &key);
    void changeCreditSubTab(const QString &key);
    void changePayrollSubTab(const QString &key);
    void toggleViewMode();
    void toggleAdvancedPanel();
    QCoro::Task<> onUploadPressed();

    // The maintenance tools.
    QCoro::Task<> runAiBatch();
    QCoro::Task<> runOcrBatch();
    QCoro::Task<> runFixSuspicious();
    QCoro::Task<> confirmCleanup();
    QCoro::Task<> runCleanup(QString action);

    // The mail sync.
    QCoro::Task<> onToggleSyncPressed();
    void toggleProgressPanel();
    void startProgressPolling();
    void stopProgressPolling();
    QCoro::Task<> fetchProgressOnce();

    const finance_docs::Filters &filters() const { return m_filters; }
    finance_docs::Filters &filters() { return m_filters; }
    const QList<QJsonObject> &documents() const { return m_documents; }
    const QMap<QString, int> &counts() const { return m_counts; }
    const std::optional<QJsonObject> &syncStatus() const { return m_syncStatus; }
    const std::optional<QJsonObject> &syncProgress() const { return m_syncProgress; }
    int page() const { return m_filters.page; }
    int totalPages() const { return m_totalPages; }
    QString viewMode() const { return m_viewMode; }
    bool isLoading() const { return m_loading; }
    bool isUploading() const { return m_uploading; }
    bool isPanelOpen() const { return m_panelOpen; }
    bool isPolling() const;
    QString runningTool() const { return m_runningTool.value_or(QString()); }
    const std::optional<finance_docs::ToolProgress> &toolProgress() const { return m_toolProgress; }
    // "loading", "error", "empty" or "list".
    QString state() const;
    QLineEdit *searchField() const { return m_search; }
    QComboBox *monthBox() const { return m_monthBox; }
    QComboBox *yearBox() const { return m_yearBox; }
    QComboBox *sourceBox() const { return m_sourceBox; }

Q_SIGNALS:
    // After each list load, whichever way it ended.
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> token() const;
    bool toolBusy(const QString &key) const;
    // Starts a tool run: false when it cannot (no token, another tool runs).
    bool beginTool(const QString &key, const QString &message);
    // Ends a run that is still shown: a success reloads first.
    QCoro::Task<> endTool(bool succeeded);

    void render();
    void renderChips();
    void renderSyncCard();
    void renderTools();
    void renderDocuments();
    QWidget *buildActionBar(QWidget *parent);
    QWidget *buildAdvancedPanel(QWidget *parent);
    QWidget *buildSubTabs(QWidget *parent, const QList<finance_docs::Option> &options, const QString &selected,
                          const std::function<void(const QString &)> &chosen, QRgb accent, const QString &band);
    QWidget *buildDocCard(const QJsonObject &doc, QWidget *parent);
    QWidget *buildSyncPanel(QWidget *parent, const finance_docs::SyncStatus &status);
    QWidget *buildToolProgress(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QDate m_period;
    finance_docs::Filters m_filters;
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<QJsonObject> m_documents;
    int m_total = 0;
    int m_totalPages = 1;
    QMap<QString, int> m_counts;
    std::optional<QJsonObject> m_syncStatus;
    QString m_viewMode = QStringLiteral("list");
    bool m_uploading = false;
    bool m_started = false;
    bool m_renderQueued = false;

    bool m_toggling = false;
    bool m_panelOpen = false;
    std::optional<QJsonObject> m_syncProgress;
    ClockTimer *m_poll = nullptr;

    std::optional<QString> m_runningTool;
    std::optional<finance_docs::ToolProgress> m_toolProgress;

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_syncSlot = nullptr;
    QList<QPushButton *> m_chips;
    QVBoxLayout *m_subTabsSlot = nullptr;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_actionSlot = nullptr;
    ExpansionCard *m_advanced = nullptr;
    QComboBox *m_monthBox = nullptr;
    QComboBox *m_yearBox = nullptr;
    QComboBox *m_sourceBox = nullptr;
    QVBoxLayout *m_toolsSlot = nullptr;
    QVBoxLayout *m_docsSlot = nullptr;
};

} // namespace nuvela
