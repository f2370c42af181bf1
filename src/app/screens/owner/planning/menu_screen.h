#pragma once

// "תפריט מזון": the daycare's food menu, one week (Sunday to Friday) of
// four meals a day. Cells are edited in a small dialog and the week saves
// itself 1.5 seconds after the last edit (at once with "שמור עכשיו", and
// when the screen is left); a change of week saves the week being left
// first. The week can be filled from the previous one or from the
// recommended menus, printed from the association's site and sent to the
// parents.

#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ClockTimer;
class NuvelaAppBar;
class OwnerProvider;

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuScreen(OwnerProvider *owner, QWidget *parent = nullptr);
    ~MenuScreen() override;

    NuvelaAppBar *appBar() const { return m_bar; }
    QDate weekStart() const { return m_weekStart; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasChanges() const { return m_changed; }
    bool isAutosavePending() const { return m_pending; }
    const QHash<QString, QString> &cellEdits() const { return m_edits; }
    const QList<MenuEntry> &entries() const { return m_entries; }

    // The content of a cell (an edit, else the loaded meal, else "").
    QString cellContent(const QString &date, const QString &meal) const;
    // Stores an edit and schedules the autosave, as the cell dialog's "שמור".
    void setCell(const QString &date, const QString &meal, const QString &text);

    QCoro::Task<> loadMenu();
    QCoro::Task<> editCell(QString date, QString meal);
    QCoro::Task<> saveMenu();
    QCoro::Task<> previousWeek();
    QCoro::Task<> nextWeek();
    QCoro::Task<> copyFromPreviousWeek();
    void printMenu();
    QCoro::Task<> sendToParents();
    QCoro::Task<> showPresetsSheet();
    // Copies a recommended week into the shown week's edits.
    void applyPreset(const QString &variant, int week);

Q_SIGNALS:
    void loadEnded();
    void saveEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The non-empty days of the shown week as they would be sent.
    QList<QJsonObject> weekBodies() const;
    // Sends the bodies one after another; the first failure's text, or none.
    QCoro::Task<std::optional<QString>> sendDays(QList<QJsonObject> bodies);
    QCoro::Task<> changeWeek(int days);
    void scheduleAutosave();
    void render();
    void renderStatus();
    QWidget *dayCard(int index, QWidget *parent);

    QPointer<OwnerProvider> m_owner;
    QDate m_weekStart;
    QList<MenuEntry> m_entries;
    QHash<QString, QString> m_edits;
    bool m_loading = true;
    bool m_saving = false;
    bool m_changed = false;
    bool m_pending = false;
    bool m_started = false;
    std::optional<QDateTime> m_lastSave;
    ClockTimer *m_timer = nullptr;

    NuvelaAppBar *m_bar = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_weekLabel = nullptr;
    QVBoxLayout *m_bodyHost = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace nuvela
