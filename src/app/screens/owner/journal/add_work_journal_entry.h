#pragma once

// "רשומה חדשה ביומן עבודה": the sheet on which the manager adds one record
// to the work journal (a type, a title, a text, a day, a priority, the
// staff member it concerns and tags). It saves, closes and confirms by
// itself, after telling its opener to reload.

#include "models/employee.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class AuthProvider;
class BottomSheet;
class VacationDayBanner;

class AddWorkJournalEntry : public QWidget {
    Q_OBJECT
public:
    AddWorkJournalEntry(QList<Employee> employees, AuthProvider *auth, std::function<void()> onSaved,
                        QWidget *parent = nullptr);

    // Opens the sheet over `context` and completes when it closes.
    static QCoro::Task<> open(QWidget *context, QList<Employee> employees, AuthProvider *auth,
                              std::function<void()> onSaved);

    // Checks the form and sends the record.
    QCoro::Task<> submit();
    // The date picker over the year before to the year after.
    QCoro::Task<> pickDay();

    const QDate &date() const { return m_date; }
    void setDate(const QDate &date);
    bool saving() const { return m_saving; }

    QComboBox *typeBox() const { return m_type; }
    QLineEdit *titleField() const { return m_title; }
    QLabel *titleError() const { return m_titleError; }
    QPlainTextEdit *contentField() const { return m_content; }
    QLabel *dateLabel() const { return m_dateText; }
    QComboBox *priorityBox() const { return m_priority; }
    QComboBox *employeeBox() const { return m_employee; }
    QLineEdit *tagsField() const { return m_tags; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    VacationDayBanner *vacationBanner() const { return m_banner; }

Q_SIGNALS:
    void submitEnded();
    void closeRequested();

private:
    void refresh();

    QPointer<AuthProvider> m_auth;
    std::function<void()> m_onSaved;
    QDate m_date;
    bool m_saving = false;

    QComboBox *m_type = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_titleError = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_dateText = nullptr;
    VacationDayBanner *m_banner = nullptr;
    QComboBox *m_priority = nullptr;
    QComboBox *m_employee = nullptr;
    QLineEdit *m_tags = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace nuvela
