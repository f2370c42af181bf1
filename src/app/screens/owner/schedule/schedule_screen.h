#pragma once

// "סידור עבודה": the staff work schedule of one week, in three tabs — the
// weekly grid of staff members by days with its shift editor, the
// automatic generator fed with each member's preferences, and the combined
// calendar. A week is read, edited, saved, copied from the week before or
// generated; the setup gate sends the owner to the daycare data that is
// still missing.

#include "services/schedule/schedule_week_rules.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CombinedCalendarScreen;
class FlowLayout;
class NuvelaAppBar;
class OwnerProvider;
class VacationDayBanner;

class ScheduleScreen : public QWidget {
    Q_OBJECT
public:
    ScheduleScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent = nullptr);

    QDate weekStart() const { return m_weekStart; }
    QString weekStartText() const { return m_weekStart.toString(u"yyyy-MM-dd"); }
    const schedule_week::Cells &cells() const { return m_cells; }
    const schedule_week::StaffingByDay &staffing() const { return m_staffing; }
    const QList<QJsonObject> &annotations() const { return m_annotations; }
    const schedule_week::SetupCheck &setup() const { return m_setup; }
    const QMap<qint64, schedule_week::EmpPref> &prefs() const { return m_prefs; }
    QMap<qint64, schedule_week::EmpPref> &prefs() { return m_prefs; }
    bool isLoading() const { return m_isLoading; }
    bool isGenerating() const { return m_isGenerating; }
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Whether the shown week's cells come from a read of that week.
    bool canSave() const;
    const QStringList &generatorWarnings() const { return m_warnings; }
    const QStringList &generatorNotices() const { return m_notices; }
    QStringList visibleDays() const;
    schedule_week::DayHours hoursOf(const QString &day) const;

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabs() const { return m_tabs; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *unsavedTag() const { return m_unsavedTag; }
    QLabel *statusLine() const { return m_status; }
    QPushButton *copyButton() const { return m_copy; }
    // Whether the copy button's icon is the turning spinner (while copying).
    bool copyIconSpins() const;
    // The thin bar across the weekly tab while a read or a copy runs.
    QProgressBar *weeklyBusyBar() const { return m_weeklyBusy; }
    // The week bar's frame, which scrolls within its height cap.
    QScrollArea *weekBarFrame() const { return m_weekBarFrame; }
    // The generator tab's thin bar and the dim layer over it while generating.
    QProgressBar *generatorBusyBar() const { return m_generatorBusyBar; }
    QWidget *generatorBusyLayer() const { return m_generatorBusy; }
    // The generator tab's content (its warning, or its column).
    QWidget *generatorContent() const { return m_generatorHost; }
    QToolButton *previousWeekButton() const { return m_previous; }
    QToolButton *nextWeekButton() const { return m_next; }
    QList<VacationDayBanner *> banners() const { return m_banners; }
    CombinedCalendarScreen *calendarTab() const { return m_calendar; }
    QPushButton *generateButton() const { return m_generate; }
    // The clickable day cell of a staff member, or null.
    QWidget *cellWidget(qint64 employeeId, const QString &day) const;

    QCoro::Task<> loadSchedule();
    QCoro::Task<> loadStaffing();
    void changeWeek(int step);
    void setWeekFromDate(const QDate &day);
    QCoro::Task<> saveSchedule();
    QCoro::Task<> copyFromPreviousWeek();
    QCoro::Task<> editCell(qint64 employeeId, QString day);
    // Writes the editor's answer into the week (tests drive the grid through it).
    void applyCell(qint64 employeeId, const QString &day, const std::optional<schedule_week::Cell> &cell);
    QCoro::Task<> openSetupGateIfNeeded();
    QCoro::Task<> generateSchedule();
    QCoro::Task<> showMessagesSheet();
    void copyGeneratorMessages();

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString token() const;
    void syncPrefs();
    void readSettingsQuietly();
    QCoro::Task<> openPage(QString screen, QVariant arguments, QString reload);
    QCoro::Task<> actOnSetupItem(QVariantMap answer);
    void clearWeek();
    void buildWeeklyTab(QWidget *page);
    void buildGeneratorTab(QWidget *page);
    void refresh();
    void refreshWeekly();
    void refreshTable();
    void refreshMessagesBar();
    void refreshGenerator();
    void refreshBusy();
    void refreshBottom();

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    QDate m_weekStart;
    std::optional<QDate> m_readWeek; // the week whose read succeeded last
    schedule_week::Cells m_cells;
    schedule_week::StaffingByDay m_staffing;
    QList<QJsonObject> m_annotations;
    schedule_week::SetupCheck m_setup;
    bool m_gateOpen = false;
    bool m_isLoading = false;
    bool m_isGenerating = false;
    bool m_isCopying = false;
    bool m_unsaved = false;
    bool m_started = false;
    bool m_settingsReading = false;
    bool m_settingsTried = false;
    quint64 m_loadGeneration = 0;
    QStringList m_warnings;
    QStringList m_notices;
    QMap<qint64, schedule_week::EmpPref> m_prefs;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_refresh = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_noClasses = nullptr;
    QProgressBar *m_weeklyBusy = nullptr;
    QScrollArea *m_weekBarFrame = nullptr;
    QWidget *m_weekBar = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_range = nullptr;
    QPushButton *m_copy = nullptr;
    QTimer *m_copySpin = nullptr;
    int m_copySpinAngle = 0;
    QWidget *m_annotationHost = nullptr;
    FlowLayout *m_annotationChips = nullptr;
    QList<VacationDayBanner *> m_banners;
    QWidget *m_tableHost = nullptr;
    QVBoxLayout *m_tableLayout = nullptr;
    QWidget *m_messagesHost = nullptr;
    QVBoxLayout *m_messagesLayout = nullptr;
    QProgressBar *m_generatorBusyBar = nullptr;
    QScrollArea *m_generatorScroll = nullptr;
    QWidget *m_generatorBusy = nullptr;
    QWidget *m_generatorHost = nullptr;
    QVBoxLayout *m_generatorLayout = nullptr;
    QPushButton *m_generate = nullptr;
    CombinedCalendarScreen *m_calendar = nullptr;
    QWidget *m_bottom = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_unsavedTag = nullptr;
};

} // namespace nuvela
