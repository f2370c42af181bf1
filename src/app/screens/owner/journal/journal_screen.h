#pragma once

// "יומן": the manager's work journal (notes, meetings, tasks and decisions
// about the daycare, kept under /owner/work-journal) and one child's daily
// journal of the last seven days with today's counts. Opened as a page
// without a child (the owner's drawer and modules, the staff home, links),
// for one child (the child's detail card, the staff member's child sheet),
// and embedded in the owner home's children tab without its own bar.
//
//   navigator->push(new JournalScreen(child), RouteSettings(u"JournalScreen"_s));
//
// Opened by a staff member, the child tab lists the children of the staff
// home and reads with the staff member's own session.

#include "models/child.h"
#include "models/journal_entry.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class ChildrenProvider;
class NuvelaAppBar;
class OwnerProvider;

// Where the journal's holders come from; any left out are the window's own.
struct JournalHolders {
    QPointer<OwnerProvider> owner;
    QPointer<AuthProvider> auth;
    QPointer<ChildrenProvider> children;

    static JournalHolders resolved(JournalHolders given);
    // A staff member's session: the child tab reads with the session itself.
    bool staffSession() const;
    std::optional<QString> token() const;
};

// One of the child tab's counters: the emoji, today's count and the label,
// red while `alert`; with a tap action a small add mark and the whole chip answers taps.
class SummaryChip : public QWidget {
    Q_OBJECT
public:
    SummaryChip(const QString &emoji, const QString &label, int count, bool alert, std::function<void()> onTap,
                QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_count; }
    QLabel *textLabel() const { return m_label; }
    QLabel *addMark() const { return m_add; }
    bool alert() const { return m_alert; }
    bool tappable() const { return bool(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_count = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_add = nullptr;
    bool m_alert = false;
    std::function<void()> m_onTap;
};

class WorkJournalTab : public QWidget {
    Q_OBJECT
public:
    explicit WorkJournalTab(JournalHolders holders, QWidget *parent = nullptr);
    ~WorkJournalTab() override;

    // Lists the records of the chosen month and year with the filters;
    // only the reply of the last load started is shown.
    QCoro::Task<> loadEntries();
    // The sheet of a new record; the tab reloads after a save.
    QCoro::Task<> showAddEntryDialog();

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    int month() const { return m_month; }
    int year() const { return m_year; }
    const QString &typeFilter() const { return m_typeFilter; }
    std::optional<qint64> employeeFilter() const { return m_employeeFilter; }

    QComboBox *monthBox() const { return m_monthBox; }
    QComboBox *yearBox() const { return m_yearBox; }
    QComboBox *typeBox() const { return m_typeBox; }
    QComboBox *employeeBox() const { return m_employeeBox; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *incidentButton() const { return m_incident; }
    QWidget *insuranceBlock() const { return m_insurance; }
    QList<QPushButton *> insuranceButtons() const;
    QLabel *errorLabel() const { return m_errorText; }
    QList<QWidget *> entryCards() const;
    // "loading", "error", "empty" or "list".
    QString shownState() const;

Q_SIGNALS:
    void loadEnded();

private:
    void rebuildFilters();
    void rebuildList();
    void refreshInsurance();

    JournalHolders m_holders;
    QList<QJsonObject> m_entries;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_month = 1;
    int m_year = 2000;
    QString m_typeFilter = QStringLiteral("all");
    std::optional<qint64> m_employeeFilter;
    quint64 m_loadSerial = 0;

    QComboBox *m_monthBox = nullptr;
    QComboBox *m_yearBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_employeeBox = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_incident = nullptr;
    QWidget *m_insurance = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
};

class ChildJournalTab : public QWidget {
    Q_OBJECT
public:
    ChildJournalTab(std::optional<Child> initialChild, bool embedded, JournalHolders holders,
                    QWidget *parent = nullptr);
    ~ChildJournalTab() override;

    // Takes the children list held now, selects the first child when none
    // is, and reads the selected child's entries of the last seven days.
    QCoro::Task<> loadData();
    // The add page for the selected child; "בחר ילד קודם" without one.
    void showAddEntryDialog();
    // The add page set to `type` (a summary chip).
    void quickAdd(const QString &type);
    void selectChild(qint64 childId);

    bool loading() const { return m_loading; }
    const std::optional<Child> &selectedChild() const { return m_selected; }
    const QList<Child> &children() const { return m_children; }
    const QList<JournalEntry> &entries() const { return m_entries; }

    QComboBox *childBox() const { return m_childBox; }
    QWidget *summary() const { return m_summary; }
    QList<SummaryChip *> summaryChips() const;
    QPushButton *addButton() const { return m_add; }
    QList<QWidget *> entryCards() const;
    // "loading", "no_child", "empty" or "list".
    QString shownState() const;

Q_SIGNALS:
    void loadEnded();

private:
    void rebuild();
    void openAddPage(std::optional<QString> type);

    JournalHolders m_holders;
    bool m_embedded = false;
    std::shared_ptr<ApiService> m_api;
    QList<JournalEntry> m_entries;
    QList<Child> m_children;
    std::optional<Child> m_selected;
    bool m_loading = true;
    quint64 m_loadSerial = 0;

    QComboBox *m_childBox = nullptr;
    QWidget *m_summary = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_noChild = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

class JournalScreen : public QWidget {
    Q_OBJECT
public:
    explicit JournalScreen(std::optional<Child> child = std::nullopt, bool embedded = false,
                           JournalHolders holders = {}, QWidget *parent = nullptr);
    ~JournalScreen() override;

    bool embedded() const { return m_embedded; }
    NuvelaAppBar *appBar() const { return m_bar; } // none when embedded
    QTabBar *tabBar() const { return m_tabs; }
    WorkJournalTab *workTab() const { return m_work; }
    ChildJournalTab *childTab() const { return m_child; }
    void selectTab(int tab);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_embedded = false;
    bool m_started = false;
    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    WorkJournalTab *m_work = nullptr;
    ChildJournalTab *m_child = nullptr;
};

} // namespace nuvela
