#pragma once

// "יומן עובד" of the owner's employees tab: one staff member's work log of
// the last 14 days with entries the owner adds, and the manager's notes
// about that staff member (searched, added and archived).

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace nuvela {

class ModalCard;
class OwnerProvider;
class VacationDayBanner;

namespace employee_journal_ui {

// The entry types offered: value and label.
const QList<QPair<QString, QString>> &entryTypes();
// The first non-empty of `title`, `description`, `content`, else the raw
// `entry_type`, else "רשומה".
QString workLine(const QJsonObject &entry);
// `created_at`, else `entry_date`, else `date`, as "dd/MM/yyyy HH:mm"; text
// that is not a date as it is; empty without any.
QString workWhen(const QJsonObject &entry);
QString noteWhen(const QJsonObject &note);
// The note's id read from its text form; 0 when absent or not a number.
qint64 noteId(const QJsonObject &note);
bool isArchived(const QJsonObject &note);
// The body of a new entry: a title of "רשומה" when only content is given,
// the title as content when only a title is; none when both are empty.
std::optional<QJsonObject> entryBody(qint64 employeeId, const QDateTime &now, const QString &type, const QString &title,
                                     const QString &content, std::optional<qint64> childId);

} // namespace employee_journal_ui

class OwnerEmployeeJournalTab : public QWidget {
    Q_OBJECT
public:
    explicit OwnerEmployeeJournalTab(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    QComboBox *staffPicker() const { return m_staff; }
    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *addEntryButton() const { return m_addEntry; }
    QPushButton *addNoteButton() const { return m_addNote; }
    const std::optional<qint64> &selectedEmployeeId() const { return m_selected; }
    // The entries and notes on show now.
    QList<QWidget *> entryCards() const;
    QList<QWidget *> noteCards() const;
    VacationDayBanner *dayBanner() const { return m_dayBanner; }

    QCoro::Task<> bootstrap();
    QCoro::Task<> loadWork();
    QCoro::Task<> loadNotes();
    void selectEmployee(qint64 employeeId);
    QCoro::Task<> addWorkLogEntry();
    QCoro::Task<> addManagerNote();
    QCoro::Task<> archive(qint64 noteId);

Q_SIGNALS:
    void bootstrapEnded();
    void workLoaded();
    void notesLoaded();
    void dialogOpened(ModalCard *dialog);
    void addEnded();
    void archiveEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildWork();
    void rebuildNotes();
    QString range(int daysBack) const;
    // Opens `dialog` at `route` and waits for it: what it closed with, when
    // a form and a staff member is still chosen; else the add ends there.
    QCoro::Task<std::optional<QVariantMap>> askForAdd(ModalCard *dialog, QString route);

    QPointer<OwnerProvider> m_owner;
    std::optional<qint64> m_selected;
    // The staff member whose work log the holder holds after a load that went through.
    std::optional<qint64> m_workFor;
    bool m_bootstrapScheduled = false;
    bool m_rebuildQueued = false;

    QStackedWidget *m_body = nullptr;
    QWidget *m_noStaff = nullptr;
    QWidget *m_panel = nullptr;
    QComboBox *m_staff = nullptr;
    QTabBar *m_tabs = nullptr;
    VacationDayBanner *m_dayBanner = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_workStates = nullptr;
    QWidget *m_workLoading = nullptr;
    QWidget *m_workListPage = nullptr;
    QVBoxLayout *m_workList = nullptr;
    QPushButton *m_addEntry = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    QWidget *m_notesPage = nullptr;
    QVBoxLayout *m_notesList = nullptr;
    QPushButton *m_addNote = nullptr;
};

} // namespace nuvela
