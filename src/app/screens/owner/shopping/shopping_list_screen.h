#pragma once

// The daycare's shopping list, for the owner (through the owner's data
// holder) and for a staff member (`employeeMode`, through the shared client
// with the staff member's session). The list loads whole, is edited here
// and is written back whole by "שמור"; after each save a snapshot stays on
// the device, and the user can restore one of the last 15, keep the rows as
// favourites, or share and copy the rows shown as text or CSV.
//
// Saving needs a list that loaded: after a failed load the page says why
// and offers "נסה שוב", and the save button stays off, so a save can never
// replace the stored list with an empty or partial one.

#include "services/shopping/shopping_list_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ExpansionCard;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;

class ShoppingListScreen : public QWidget {
    Q_OBJECT
public:
    ShoppingListScreen(bool employeeMode, OwnerProvider *owner, AuthProvider *auth, QWidget *parent = nullptr);
    ~ShoppingListScreen() override;

    bool employeeMode() const { return m_employeeMode; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // Whether the last load brought the list (saving is allowed only then).
    bool listLoaded() const { return m_loaded; }

    const QList<shopping::Line> &lines() const { return m_lines; }
    const shopping::Labels &categoryLabels() const { return m_labels; }
    const QSet<int> &selected() const { return m_selected; }
    const QList<QJsonObject> &history() const { return m_history; }
    // The daycare the history and the favourites are kept under: the staff
    // member's, the owner's settings', else the one the items named.
    std::optional<qint64> effectiveDaycareId() const;
    QList<int> displayIndices() const;

    QCoro::Task<> load();
    QCoro::Task<> save();

    // The rows and the selection.
    void addRow();
    void removeAt(int index);
    void setRowSelected(int index, bool on);
    void selectAllVisible();
    void clearRowSelection();
    QCoro::Task<> deleteSelectedLines();
    QCoro::Task<> setCategoryForSelected();
    void appendCleaningPreset();
    void appendHealthTemplate();
    QCoro::Task<> importFromCamera();
    void setCategoryFilter(const std::optional<QString> &key);
    void setSort(shopping::Sort sort);

    // History, favourites and export.
    QCoro::Task<> confirmRestore(QJsonObject snapshot);
    void saveFavorites();
    QCoro::Task<> loadFavorites();
    QCoro::Task<> shareExport(bool csv);
    void copyExport(bool csv);

    NuvelaAppBar *appBar() const { return m_appBar; }
    QToolButton *saveButton() const { return m_saveButton; }
    QMenu *menu() const { return m_menu; }
    QLineEdit *searchField() const { return m_search; }
    QLineEdit *versionNameField() const { return m_versionName; }
    QComboBox *filterBox() const { return m_filterBox; }
    QComboBox *sortBox() const { return m_sortBox; }
    ExpansionCard *historyCard() const { return m_historyCard; }
    // The group tile of a category ("shop_cat_<key>"), or null.
    ExpansionCard *groupCard(const QString &category) const;
    // What the page shows: "loading", "failed" or "list".
    QString shownState() const;

Q_SIGNALS:
    void loadEnded();
    void saveEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildBody(QVBoxLayout *rows);
    void buildMenu();
    void refresh();
    void rebuildList();
    void queueRebuild();
    void updateControls();
    void fillFilterBox();
    QWidget *lineCard(int index, QWidget *parent);
    void clearLines();
    void appendLines(const QList<shopping::Line> &lines);
    std::optional<QString> historyKey() const;
    std::optional<QString> favoritesKey() const;
    QCoro::Task<> loadLocalHistory();
    void appendHistorySnapshot(const QJsonArray &items, const QString &versionName);
    void persistHistory();
    QCoro::Task<bool> ask(QString title, QString text, QString confirmLabel);
    void snack(const QString &text, bool failure = false);

    const bool m_employeeMode;
    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;

    bool m_loading = true;
    bool m_saving = false;
    bool m_loaded = false;
    bool m_started = false;
    bool m_rebuildQueued = false;
    QString m_loadError;
    shopping::Labels m_labels;
    QList<shopping::Line> m_lines;
    std::optional<QString> m_categoryFilter;
    shopping::Sort m_sort = shopping::Sort::savedOrder;
    QList<QJsonObject> m_history;
    QSet<int> m_selected;
    std::optional<qint64> m_listDaycareId;
    QHash<QString, bool> m_groupExpanded;
    bool m_historyExpanded = false;

    NuvelaAppBar *m_appBar = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QToolButton *m_saveButton = nullptr;
    ProgressRing *m_savingRing = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_failedPage = nullptr;
    QLabel *m_failedText = nullptr;
    QWidget *m_listPage = nullptr;
    QLineEdit *m_versionName = nullptr;
    QWidget *m_emptyCard = nullptr;
    QWidget *m_listTools = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_clearSelection = nullptr;
    QPushButton *m_deleteSelected = nullptr;
    QPushButton *m_categorySelected = nullptr;
    QPushButton *m_shareText = nullptr;
    QPushButton *m_shareCsv = nullptr;
    QComboBox *m_filterBox = nullptr;
    QComboBox *m_sortBox = nullptr;
    QVBoxLayout *m_dynamic = nullptr;
    ExpansionCard *m_historyCard = nullptr;
};

} // namespace nuvela
