#pragma once

// The body of the owner home's "בית" tab: one scrolling column that sums up
// the day (greeting, allergies, key figures, figure tiles, quick actions,
// report links, today's attendance, the needs-attention box) and, after a
// long press, the edit view in which the owner drags the bottom tabs into a
// new order and saves the layout. Rebuilt whenever the owner's data change.

#include "services/owner/owner_dashboard_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QListWidget;
class QScrollArea;
class QTimer;

namespace nuvela {

class MorningBoard;
class DeferredRebuild;
class FirstScreenful;
class OwnerHomeScreen;
class SmartAlertsCard;
class TodayScheduleCard;

class OwnerDashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit OwnerDashboardTab(OwnerHomeScreen *home, QWidget *parent = nullptr);
    ~OwnerDashboardTab() override;

    // Builds the column again from the home's state and the owner's data
    // (at once; holder notifications are gathered into one rebuild).
    void rebuild();
    // What pulling the tab down does: reloads the dashboard figures; nothing
    // in edit mode.
    QCoro::Task<> refresh();
    // The rows of the column below its first screenful that still wait are
    // made once the person reaches them, from `widget`'s next paint on.
    // Until the home has shown its first data, they wait for the home to say
    // so.
    void finishRowsWhenReachedAfterPaintOf(QWidget *widget);

    // ---- Key figures ----
    bool kpiVisible() const { return m_kpiVisible; }
    const QString &kpiPeriod() const { return m_kpiPeriod; }
    const std::optional<QJsonObject> &kpis() const { return m_kpis; }
    // Loads the figures of the current period; a reply that arrives after
    // the period changed, or after the tab is gone, is dropped.
    QCoro::Task<> loadKpis(QString token);
    void cycleKpiPeriod();
    void toggleKpiVisibility();
    void loadKpiVisibility();

    // ---- Edit mode ----
    bool isEditMode() const { return m_editMode; }
    bool isSaving() const { return m_saving; }
    const QStringList &editTabOrder() const { return m_editTabOrder; }
    const QStringList &editSectionOrder() const { return m_editSectionOrder; }
    void enterEditMode();
    // Leaves edit mode: `discard` drops the edits, else they are saved.
    void exitEditMode(bool discard = false);
    QCoro::Task<> saveEditMode();
    // The drag of a row in the edit lists, as positions before the move.
    void moveEditTab(int from, int to);
    void moveEditSection(int from, int to);

    // The cards of the day (made on first use, kept across rebuilds).
    SmartAlertsCard *smartAlertsCard();
    MorningBoard *morningBoard();
    TodayScheduleCard *todayScheduleCard();

    // How long a press must be held to enter edit mode.
    static constexpr int kLongPressMs = 600;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void scheduleRebuild();
    QWidget *buildNormal();
    QWidget *buildEdit();
    // The settings meter while required settings are missing; null otherwise.
    QWidget *buildSettingsCard(QWidget *parent);
    QWidget *buildGreeting(QWidget *parent);
    QWidget *buildKpiHeader(QWidget *parent);
    // The figures' row, in a slot of its own that a later reply fills again.
    QWidget *buildKpiSlot(QWidget *parent);
    void fillKpiSlot();
    QWidget *buildQuickStats(QWidget *parent);
    QWidget *buildQuickActions(QWidget *parent);
    QWidget *buildPendingItems(QWidget *parent);
    QWidget *buildEditBanner(QWidget *parent);
    QListWidget *buildReorderList(const QStringList &keys, bool tabs, QWidget *parent);
    void openTarget(owner_dashboard::Target target);

    QPointer<OwnerHomeScreen> m_home;
    QScrollArea *m_scroll = nullptr;
    DeferredRebuild *m_rebuilds = nullptr;
    QTimer *m_longPress = nullptr;
    QPoint m_pressAt;

    bool m_kpiVisible = true;
    QString m_kpiPeriod = QStringLiteral("week");
    std::optional<QJsonObject> m_kpis;

    bool m_editMode = false;
    bool m_saving = false;
    QStringList m_editGridOrder;
    QStringList m_editTabOrder;
    QStringList m_editSectionOrder;

    // A column with the sections of normal mode was made already.
    bool m_builtNormal = false;
    // The rows of the current column.
    QPointer<FirstScreenful> m_rows;
    QPointer<QWidget> m_kpiSlot;
    QPointer<SmartAlertsCard> m_smartAlerts;
    QPointer<MorningBoard> m_morningBoard;
    QPointer<TodayScheduleCard> m_todaySchedule;
};

} // namespace nuvela
