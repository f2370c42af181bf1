#pragma once

// "לוח אירועים": the owner's events calendar. A month calendar of the
// daycare's calendar items together with the association's public events
// of the month, filtered by eight types whose hidden set the device keeps;
// under it the list of all the daycare's own events. A manager adds, edits
// and deletes daycare events from both. Shown as a page (with a back
// button) or as the owner home's "events" tab (`embedded`).

#include "services/calendars/combined_calendar_rules.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CalendarMonthView;
class FlowLayout;
class NuvelaAppBar;
class OwnerProvider;

class EventsScreen : public QWidget {
    Q_OBJECT
public:
    EventsScreen(OwnerProvider *owner, AuthProvider *auth, bool embedded, QWidget *parent = nullptr);

    bool isEmbedded() const { return m_embedded; }
    bool isManager() const;
    QDate focusedDay() const { return m_focused; }
    QDate selectedDay() const { return m_selected; }
    const combined_calendar::DayMap &monthIndex() const { return m_index; }
    const QSet<QString> &hiddenTypes() const { return m_hidden; }
    // The day's items after the type filter.
    QList<CalendarEvent> eventsForDay(const QDate &day) const;

    NuvelaAppBar *appBar() const { return m_bar; }
    CalendarMonthView *monthView() const { return m_month; }
    QToolButton *addFab() const { return m_fab; }
    QPushButton *todayButton() const { return m_today; }
    QList<QWidget *> dayRows() const;
    QList<QWidget *> eventCards() const;

    void selectDay(const QDate &day);
    void setTypeShown(const QString &key, bool shown);
    void goToToday();

    QCoro::Task<> loadFilterPrefs();
    QCoro::Task<> load();
    QCoro::Task<> loadCalendarEvents();
    QCoro::Task<> openEditor(std::optional<CalendarEvent> existing);
    QCoro::Task<> confirmDeleteCalendarEvent(CalendarEvent item);
    QCoro::Task<> deleteEvent(Event event);
    void onDayEventTap(const CalendarEvent &item);

Q_SIGNALS:
    void monthLoadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QString> token() const;
    QCoro::Task<> syncAfterChange();
    void rebuildChips();
    void refresh();
    void refreshDay();
    void refreshList();

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    bool m_embedded = false;
    QDate m_focused;
    QDate m_selected;
    combined_calendar::DayMap m_index;
    QSet<QString> m_hidden;
    QStringList m_hiddenOrder;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QPushButton *m_today = nullptr;
    QToolButton *m_barAdd = nullptr;
    QWidget *m_chipHost = nullptr;
    FlowLayout *m_chips = nullptr;
    CalendarMonthView *m_month = nullptr;
    QLabel *m_dayTitle = nullptr;
    QWidget *m_dayHost = nullptr;
    QVBoxLayout *m_dayRows = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_list = nullptr;
    QToolButton *m_fab = nullptr;
};

} // namespace nuvela
