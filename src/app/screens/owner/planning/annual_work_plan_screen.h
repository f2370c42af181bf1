#pragma once

// "תכנית עבודה שנתית": the daycare's annual work plans. A picker of the
// plans, the chosen plan's title and its five tabs of tables (one set of
// columns shared by all), saving as a draft or publishing, creating (from a
// template or empty), duplicating and deleting, imports of a JSON document
// or a Word table and exports through the backend or to the clipboard.

#include "services/calendars/annual_work_plan_document.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;

class AnnualWorkPlanScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnualWorkPlanScreen(OwnerProvider *owner, AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *refreshAction() const { return m_refresh; }
    QComboBox *picker() const { return m_picker; }
    QLineEdit *titleField() const { return m_title; }
    QTabBar *tabBar() const { return m_tabs; }
    QToolButton *actionsMenuButton() const { return m_actions; }
    QPushButton *button(const QString &objectName) const;

    bool isLoadingList() const { return m_loadingList; }
    bool isLoadingPlan() const { return m_loadingPlan; }
    bool isBusy() const { return m_busy; }
    std::optional<qint64> selectedPlanId() const { return m_selected; }
    const QList<QJsonObject> &plans() const { return m_plans; }
    const annual_plan::PlanDocument &document() const { return m_document; }
    QString shownTab() const;

    QCoro::Task<> loadPlanList();
    QCoro::Task<> loadPlan(qint64 id);
    QCoro::Task<> createPlan();
    QCoro::Task<> saveDraft();
    QCoro::Task<> publish();
    QCoro::Task<> duplicatePlan();
    QCoro::Task<> confirmDelete();
    void addColumn();
    void addRow();
    void removeLastRow();
    // Imports and exports.
    QCoro::Task<> importFromJsonFile();
    QCoro::Task<> importFromDocxFile();
    QCoro::Task<> exportViaRest(QString format);
    void exportCopy();
    QCoro::Task<> handleExportImport(QString action);

Q_SIGNALS:
    void listLoaded();
    void planLoaded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> save(bool publishing);
    QCoro::Task<bool> ask(QString title, QString text, QString confirmLabel, bool danger);
    QCoro::Task<std::optional<QByteArray>> pickFile(QString extension, bool *unreadable);
    void applyRecord(const QJsonObject &record);
    void render();
    void renderTables();
    void refreshControls();
    QWidget *tableFor(const QString &tab, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    QList<QJsonObject> m_plans;
    std::optional<qint64> m_selected;
    bool m_loadingList = true;
    bool m_loadingPlan = false;
    bool m_busy = false;
    bool m_started = false;
    annual_plan::PlanDocument m_document;
    QString m_titleText;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_states = nullptr;
    QComboBox *m_picker = nullptr;
    QToolButton *m_new = nullptr;
    QToolButton *m_duplicate = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_actions = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_editor = nullptr;
    QLineEdit *m_title = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_tables = nullptr;
    QWidget *m_buttons = nullptr;
    QToolButton *m_serverExport = nullptr;
};

} // namespace nuvela
