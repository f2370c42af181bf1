#pragma once

// The sheet that adds a daycare event or edits one: title, type, date, an
// optional time, a description and the reminder to parents. It is filled
// from the calendar item it is given and never reads the event itself; on
// a successful save it closes and runs the caller's `onSaved`, which
// reloads the caller's own lists.

#include "models/calendar_event.h"
#include "services/calendars/combined_calendar_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class DaycareEventEditorSheet : public BottomSheet {
    Q_OBJECT
public:
    DaycareEventEditorSheet(QString token, QDate initialDate, std::optional<CalendarEvent> existing,
                            std::function<void()> onSaved, QWidget *parent = nullptr);

    bool isEditMode() const { return m_editId.has_value(); }
    bool isSaving() const { return m_saving; }
    const combined_calendar::DaycareEventForm &form() const { return m_form; }

    QLabel *heading() const { return m_heading; }
    QLineEdit *titleField() const { return m_title; }
    QLabel *titleError() const { return m_titleError; }
    QComboBox *typeBox() const { return m_type; }
    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *timeButton() const { return m_timeButton; }
    QPushButton *clearTimeButton() const { return m_clearTime; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QCheckBox *reminderSwitch() const { return m_reminder; }
    QPushButton *saveButton() const { return m_save; }

    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();
    void clearTime();
    QCoro::Task<> submit();

Q_SIGNALS:
    void submitEnded();

private:
    void refresh();

    QString m_token;
    std::optional<CalendarEvent> m_existing;
    std::optional<qint64> m_editId;
    std::function<void()> m_onSaved;
    combined_calendar::DaycareEventForm m_form;
    bool m_saving = false;

    QLabel *m_heading = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_titleError = nullptr;
    QComboBox *m_type = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_timeButton = nullptr;
    QPushButton *m_clearTime = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QCheckBox *m_reminder = nullptr;
    QPushButton *m_save = nullptr;
};

// Opens the sheet over `context` for `existing` (none: a new event) on
// `initialDate` when the item's date does not read; completes once the
// sheet has closed. Without a session it opens nothing.
QCoro::Task<> showOwnerDaycareEventEditorSheet(QWidget *context, std::optional<CalendarEvent> existing,
                                               QDate initialDate, std::function<void()> onSaved);

// Asks over `context` whether to delete the daycare event `item` (the
// dialog named `dialogName`, opened under `routeName`) and deletes it with
// the session `token` gives after the answer. True when the event is gone
// (the "האירוע נמחק" snack bar shown); a failure shows its own snack bar.
struct DaycareEventDeleteAsk {
    QString dialogName;
    QString routeName;
    bool dangerLook = true;
};
QCoro::Task<bool> confirmAndDeleteDaycareEvent(QWidget *context, CalendarEvent item,
                                               std::function<std::optional<QString>()> token,
                                               DaycareEventDeleteAsk ask);

} // namespace nuvela
