#pragma once

// "יומן עבודה": the staff member's journal of the last sixty days, newest
// first, and the sheet for a new entry of today (a general note, an
// unusual event, a talk with parents, health, safety or a free type),
// optionally linked to a child. A saved entry the backend sends back goes
// on top of the list without a reload.

#include "services/staff/staff_self_service_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

// "רשומה חדשה": answers a JournalDraft when "שמירה" is pressed.
class JournalEntrySheet : public BottomSheet {
    Q_OBJECT
public:
    explicit JournalEntrySheet(QList<staff_self_service::LinkableChild> children, QWidget *parent = nullptr);

    staff_self_service::JournalDraft draft() const;
    QComboBox *typePicker() const { return m_type; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *freeLabelField() const { return m_freeLabel; }
    QPlainTextEdit *contentField() const { return m_content; }
    QComboBox *childPicker() const { return m_child; }
    QPushButton *saveButton() const { return m_save; }

private:
    QComboBox *m_type = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_freeLabel = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QComboBox *m_child = nullptr;
    QPushButton *m_save = nullptr;
};

class EmployeeWorkJournalScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeWorkJournalScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    QPushButton *addButton() const { return m_add; }

    QCoro::Task<> load();
    QCoro::Task<> openAdd();
    // True once the entry was saved; a refusal shows its message.
    QCoro::Task<bool> submitNewEntry(staff_self_service::JournalDraft draft);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    QString m_error;
    QList<QJsonObject> m_entries;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};

// One entry's card.
QWidget *journalEntryCard(const QJsonObject &entry);

} // namespace nuvela
