#pragma once

// The kiosk of a tablet in the daycare: one tap marks the arrival of a
// child or a staff member with the tablet's own sign-in. Three tabs
// ("כניסה", "יציאה", "סדר יום"), a red emergency button that opens the
// emergency page, and "חזרה למנהל", the mode-switch prompt. With a class
// id the kiosk lists that class's children only; the staff are never
// filtered.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AttendanceProvider;
class AuthProvider;
class ChildrenProvider;
class NuvelaAppBar;

class TabletKioskHome : public QWidget {
    Q_OBJECT
public:
    explicit TabletKioskHome(std::optional<qint64> classId = std::nullopt, QWidget *parent = nullptr);

    std::optional<qint64> classId() const { return m_classId; }
    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &staff() const { return m_staff; }
    // "כיתה 3" or the class name the tablet holds; empty without a class.
    QString classLabel() const;
    QString title() const;

    NuvelaAppBar *appBar() const { return m_bar; }
    QTabBar *tabs() const { return m_tabs; }
    QToolButton *emergencyButton() const { return m_emergency; }
    QToolButton *switchButton() const { return m_switch; }
    // The cards of the entry tab, by kind ("child" or "employee").
    QList<QWidget *> personTiles(const QString &kind) const;

    QCoro::Task<> loadData();
    QCoro::Task<> quickClockIn(std::optional<qint64> childId, std::optional<qint64> employeeId);
    void openEmergency();

Q_SIGNALS:
    void loadEnded();
    void markEnded(bool saved);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildEntryList();
    QWidget *personTile(const QString &kind, qint64 id, bool markable, const QString &name, const QString &photo,
                        QWidget *parent);
    QWidget *sectionHeader(const QString &title, int count, QWidget *parent);
    QWidget *buildExitTab();
    QWidget *buildScheduleTab();
    void placeEmergency();

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    QPointer<AttendanceProvider> m_attendance;
    std::optional<qint64> m_classId;
    bool m_loading = true;
    bool m_started = false;
    QList<QJsonObject> m_staff;

    NuvelaAppBar *m_bar = nullptr;
    QTabBar *m_tabs = nullptr;
    QToolButton *m_switch = nullptr;
    QToolButton *m_emergency = nullptr;
    QStackedWidget *m_body = nullptr; // loading, tabs
    QStackedWidget *m_pages = nullptr; // entry, exit, schedule
    QStackedWidget *m_entryStates = nullptr; // empty, list
    QVBoxLayout *m_entryList = nullptr;
};

} // namespace nuvela
