#pragma once

// "לוח שנה": the one month calendar of every role. The month's items of the
// role's calendar list (daycare events, birthdays, weekend-parent turns,
// holidays and closures, vacation-calendar days) with the built-in holiday
// tables, as coloured dots on the month grid and as cards for the chosen
// day, filtered by birthday kind, holiday sector and, for a staff member,
// by what concerns them. A manager of the owner's view adds, edits and
// deletes daycare events and imports a vacation calendar; a parent asks
// the manager for an event on a coming day.

#include "models/child.h"
#include "services/calendars/combined_calendar_rules.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CalendarMonthView;
class ExpandableSection;
class FlowLayout;
class NuvelaAppBar;

// The view a caller opens; each sets at most one, none is the owner's view.
struct CombinedCalendarFlags {
    bool isParentView = false;
    bool isEmployeeView = false;
    bool isEmbedded = false; // a tab of another page: no page frame of its own
};

class CombinedCalendarScreen : public QWidget {
    Q_OBJECT
public:
    using Flags = CombinedCalendarFlags;

    explicit CombinedCalendarScreen(AuthProvider *auth, Flags flags = {}, QWidget *parent = nullptr);

    const Flags &flags() const { return m_flags; }
    // Add, edit, delete (and, with its own bar, import): the owner's view for a manager.
    bool isManagerMode() const;

    QDate focusedDay() const { return m_focused; }
    QDate selectedDay() const { return m_selected; }
    const combined_calendar::DayMap &dayMap() const { return m_days; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QStringList &activeSectors() const { return m_activeSectors; }
    combined_calendar::BirthdayFilter birthdayFilter() const { return m_birthdays; }
    combined_calendar::PersonalScope personalScope() const { return m_scope; }
    bool allChildren() const { return m_allChildren; }
    const QList<Child> &parentChildren() const { return m_children; }
    bool isLoadingChildren() const { return m_childrenLoading; }

    // The day's items after every filter, in stored order.
    QList<CalendarEvent> eventsForDay(const QDate &day) const;
    // The parent may ask for an event on the selected day.
    bool canRequestEventOnSelectedDay() const;

    CalendarMonthView *monthView() const { return m_month; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *importAction() const { return m_import; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *requestButton() const { return m_request; }
    QLabel *requestNotice() const { return m_requestNotice; }
    QLabel *errorLabel() const { return m_errorLabel; }
    // The cards of the selected day.
    QList<QWidget *> dayCards() const;

    void selectDay(const QDate &day);
    void setBirthdayFilter(combined_calendar::BirthdayFilter filter);
    void setPersonalScope(combined_calendar::PersonalScope scope);
    void setAllChildren(bool on);
    void toggleSector(const QString &key);
    void setAllSectors(bool all);

    QCoro::Task<> loadEvents();
    QCoro::Task<> loadParentChildren();
    QCoro::Task<> openEditor(std::optional<CalendarEvent> existing);
    QCoro::Task<> confirmDeleteDaycareEvent(CalendarEvent item);
    QCoro::Task<> showParentEventRequestDialog(QDate day);
    QCoro::Task<> openVacationImport();

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QString> token() const;
    void buildFilters(QWidget *host);
    void rebuildChips();
    void refresh();
    void refreshDay();
    void refreshRequestBar();
    QWidget *dayCard(const CalendarEvent &item, QWidget *parent);
    void placeAdd();
    void saveSectors();

    QPointer<AuthProvider> m_auth;
    Flags m_flags;
    QDate m_focused;
    QDate m_selected;
    combined_calendar::DayMap m_days;
    bool m_loading = true;
    std::optional<QString> m_error;
    combined_calendar::BirthdayFilter m_birthdays = combined_calendar::BirthdayFilter::all;
    combined_calendar::PersonalScope m_scope = combined_calendar::PersonalScope::all;
    bool m_allChildren = false;
    QStringList m_activeSectors;
    combined_calendar::ScheduleContext m_context;
    QList<Child> m_children;
    bool m_childrenLoading = false;
    bool m_started = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_import = nullptr;
    QScrollArea *m_scroll = nullptr;
    ExpandableSection *m_filters = nullptr;
    FlowLayout *m_chips = nullptr;
    QWidget *m_chipHost = nullptr;
    QLabel *m_partialNote = nullptr;
    QLabel *m_emptyNote = nullptr;
    QLabel *m_scopeNote = nullptr;
    CalendarMonthView *m_month = nullptr;
    QWidget *m_requestBar = nullptr;
    QPushButton *m_request = nullptr;
    QLabel *m_requestNotice = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_dayHost = nullptr;
    QVBoxLayout *m_dayList = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace nuvela
