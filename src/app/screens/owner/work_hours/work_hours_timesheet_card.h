#pragma once

// The day-by-day timesheet of the owner's monthly approval screen: a card
// that loads the chosen staff member's month ("טען גיליון"), shows one day
// card per day (status, three check-in and check-out pairs, a note), saves
// each changed day by itself (see TimesheetAutoSave) and all days at once
// ("שמור לשרת").
//
// The rows belong to the staff member and month they were loaded for: a
// reply for an earlier choice is dropped, and every save goes out for the
// rows' own staff member. Closing the card sends the day saves still
// waiting.

#include "widgets/base/expansion_card.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;
class TimesheetAutoSave;

class WorkHoursTimesheetCard : public ExpansionCard {
    Q_OBJECT
public:
    explicit WorkHoursTimesheetCard(AuthProvider *auth, QWidget *parent = nullptr);
    ~WorkHoursTimesheetCard() override;

    // The staff member (none: nothing to load) and month chosen above.
    void setSelection(std::optional<qint64> employeeId, int year, int month);
    // Empties the rows and the summary and starts the load counter again
    // (another staff member or month); a load still running is dropped.
    void reset();
    // Runs after a successful "שמור לשרת" and its reload (the screen
    // reloads the approval record there).
    void setAfterSave(std::function<QCoro::Task<>()> afterSave) { m_afterSave = std::move(afterSave); }

    QCoro::Task<> load();
    QCoro::Task<> saveAll();

    const QList<QJsonObject> &rows() const { return m_rows; }
    const std::optional<QJsonObject> &summary() const { return m_summary; }
    int generation() const { return m_generation; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QPushButton *loadButton() const { return m_loadButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    TimesheetAutoSave *autoSave() const { return m_autoSave; }
    // The day card of a date and its fields (null when not shown).
    ExpansionCard *dayCard(const QString &date) const;
    QLineEdit *timeField(const QString &date, const QString &key) const;
    QComboBox *statusBox(const QString &date) const;
    QPlainTextEdit *notesField(const QString &date) const;
    // The text of the day's save-state chip; null while the day has none.
    QLabel *saveChip(const QString &date) const;
    // The line shown instead of the buttons (no staff member) or of the days (no rows).
    QLabel *hintLabel() const { return m_hint; }

Q_SIGNALS:
    void summaryChanged();

private:
    struct Loaded {
        qint64 employeeId = 0;
        int year = 0;
        int month = 0;
    };
    std::optional<QString> token() const;
    void render();
    void rebuildDays();
    QWidget *buildDay(int index);
    void editTime(int index, const QString &key, const QString &text);
    void editNotes(int index, const QString &text);
    void chooseStatus(int index, const QString &status);
    void schedule(int index, bool instant);
    void showChip(const QString &date);

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    std::optional<qint64> m_employeeId;
    int m_year = 0;
    int m_month = 0;
    std::optional<Loaded> m_loadedFor;
    quint64 m_loadSerial = 0;
    QList<QJsonObject> m_rows;
    std::optional<QJsonObject> m_summary;
    int m_generation = 0;
    bool m_loading = false;
    bool m_saving = false;
    std::function<QCoro::Task<>()> m_afterSave;
    TimesheetAutoSave *m_autoSave = nullptr;

    QWidget *m_controls = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_days = nullptr;
    QVBoxLayout *m_dayList = nullptr;
    struct DayWidgets {
        ExpansionCard *card = nullptr;
        QComboBox *status = nullptr;
        QHash<QString, QLineEdit *> times;
        QPlainTextEdit *notes = nullptr;
        QFrame *chip = nullptr;
        QLabel *chipIcon = nullptr;
        QLabel *chipText = nullptr;
    };
    QHash<QString, DayWidgets> m_dayWidgets; // by date
};

} // namespace nuvela
