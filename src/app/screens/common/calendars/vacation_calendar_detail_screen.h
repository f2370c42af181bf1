/*
 * Declares a page that holds its own copy of one calendar and its events, and offers the widgets
 * and state for reading from outside. Changes go through the coroutine methods, which send a
 * request and then read the stored result back instead of editing the copy. Because they return at
 * their first wait, three signals tell when a load, a write or an import has ended. The widgets
 * are made once in the constructor and owned by Qt's parent chain, so the raw pointers last as
 * long as the page.
 */
#pragma once

// One vacation calendar: its status, its title and school year (editable),
// its events (a tap edits one, the bin deletes it), the form that adds or
// updates an event, and in the app bar the import of events from a picture
// or a PDF, publishing (while a draft) and a copy for the next year.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class NuvelaAppBar;
class OwnerProvider;

class VacationCalendarDetailScreen : public QWidget {
    Q_OBJECT
public:
    // With `openImportOnLoad` the import opens by itself once, after the first successful load.
    VacationCalendarDetailScreen(OwnerProvider *owner, qint64 calendarId, bool openImportOnLoad,
                                 QWidget *parent = nullptr);

    qint64 calendarId() const { return m_calendarId; }
    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *importAction() const { return m_importAction; }
    QPushButton *publishAction() const { return m_publish; }
    QToolButton *duplicateAction() const { return m_duplicate; }
    QLabel *statusLabel() const { return m_status; }
    QLineEdit *calendarTitleField() const { return m_calendarTitle; }
    QLineEdit *yearField() const { return m_year; }
    QPushButton *saveMetaButton() const { return m_saveMeta; }
    QLabel *formHeading() const { return m_formHeading; }
    QPushButton *cancelEditButton() const { return m_cancelEdit; }
    QLineEdit *eventTitleField() const { return m_eventTitle; }
    QLineEdit *startField() const { return m_start; }
    QLineEdit *endField() const { return m_end; }
    QLineEdit *noteField() const { return m_note; }
    QLineEdit *minutesField() const { return m_minutes; }
    QCheckBox *skipSwitch() const { return m_skip; }
    QCheckBox *openingSwitch() const { return m_opening; }
    QCheckBox *closingSwitch() const { return m_closing; }
    QPushButton *saveEventButton() const { return m_saveEvent; }

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QJsonObject> &calendar() const { return m_calendar; }
    const QList<QJsonObject> &events() const { return m_events; }
    // Set while the form edits an existing event, empty while it would add a new one.
    std::optional<qint64> editedId() const { return m_editedId; }
    bool isImporting() const { return m_importing; }

    // Called from the outside or from a button, these start at once and may be left unawaited.
    // They return quietly when there is no token, and the writes and the import also when the same
    // action is already running.
    QCoro::Task<> load();
    QCoro::Task<> saveCalendarMeta();
    QCoro::Task<> saveEvent();
    void startEditEvent(const QJsonObject &event, qint64 id);
    void clearEventForm();
    QCoro::Task<> deleteEvent(qint64 id);
    QCoro::Task<> duplicateYear();
    QCoro::Task<> publish();
    QCoro::Task<> openVacationImport();

Q_SIGNALS:
    // Sent after success and failure alike; errorText() tells the two apart.
    void loadEnded();
    void actionEnded();
    void importEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString token() const;
    void render();
    void renderEvents();
    void refreshActions();
    QWidget *eventCard(const QJsonObject &event, QWidget *parent);
    // Both parameters are taken by value: a coroutine keeps its own copies across a wait, while
    // references could outlive the caller's objects.
    QCoro::Task<> showImportPreviewSheet(QString token, QList<QJsonObject> suggestions);
    // A write behind a button, `busy` keeping it off (vacation_ui::runWrite).
    QCoro::Task<> runWrite(bool &busy, std::function<QCoro::Task<bool>()> write);

    // Turns null when the provider is destroyed, which token() then reports as no session.
    QPointer<OwnerProvider> m_owner;
    qint64 m_calendarId;
    bool m_openImportOnLoad;
    bool m_importOpened = false;
    bool m_started = false;
    // Shared, so that a running request can hold the service longer than the page lives.
    std::shared_ptr<ApiService> m_api;
    // Empty until a load has brought a calendar; a later failed request keeps the last one.
    std::optional<QJsonObject> m_calendar;
    QList<QJsonObject> m_events;
    // True from the start, so the first render shows the spinner before any request is made.
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_editedId;
    // The writes under way; each keeps its own button from a second tap.
    bool m_importing = false;
    // Passed by reference to runWrite(), as are the flags below, so they must stay members.
    bool m_savingMeta = false;
    bool m_savingEvent = false;
    bool m_deleting = false;
    bool m_publishing = false;
    bool m_duplicating = false;

    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_importAction = nullptr;
    QPushButton *m_publish = nullptr;
    QToolButton *m_duplicate = nullptr;
    // Pages by index: 0 spinner, 1 message, 2 body.
    QStackedWidget *m_states = nullptr;
    QLabel *m_stateText = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_calendarTitle = nullptr;
    QLineEdit *m_year = nullptr;
    QPushButton *m_saveMeta = nullptr;
    // Holds only the event cards; its rows are cleared and rebuilt on each successful load, so
    // nothing else belongs in it.
    QVBoxLayout *m_eventList = nullptr;
    QLabel *m_formHeading = nullptr;
    QPushButton *m_cancelEdit = nullptr;
    QLineEdit *m_eventTitle = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLineEdit *m_note = nullptr;
    QLineEdit *m_minutes = nullptr;
    QCheckBox *m_skip = nullptr;
    QCheckBox *m_opening = nullptr;
    QCheckBox *m_closing = nullptr;
    QPushButton *m_saveEvent = nullptr;
};

} // namespace nuvela
