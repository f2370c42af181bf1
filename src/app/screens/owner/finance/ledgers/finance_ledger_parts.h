#pragma once

// What the finance screen's ledger tabs build alike: a tab that loads a
// list of its own (the spinner, the error text with "נסה שוב", the
// scrolling column), the form dialog of their add and edit forms, the
// deletion question, and the session token and backend client of a call.

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class FinanceScreen;

// A ledger tab that loads its own list the first time it is shown, again
// on F5 (the desktop's pull to refresh) and on "נסה שוב".
class FinanceOwnListTab : public QWidget {
    Q_OBJECT
public:
    FinanceOwnListTab(FinanceScreen *screen, const QString &objectName, const QString &listName);

    // "loading", "error" or "list".
    QString state() const;
    QLabel *errorLabel() const { return m_errorText; }
    QPushButton *retryButton() const { return m_retry; }
    // Loads the list (the tab's _load).
    virtual QCoro::Task<> load() = 0;

protected:
    void showEvent(QShowEvent *event) override;

    FinanceScreen *screen() const;
    // The session's token at this moment; none without one.
    std::optional<QString> token() const;
    std::shared_ptr<ApiService> api() const;

    void showLoading();
    void showError(const QString &text);
    // The emptied column, shown; rows added to it stand in the list.
    QVBoxLayout *showList();
    // The column as it stands, shown.
    void showColumn();
    // An extended floating button over the tab's start corner, named
    // `objectName`, with the add icon and `text`.
    QPushButton *addFloatingButton(const QString &text, const QString &objectName);
    void resizeEvent(QResizeEvent *event) override;
    QWidget *listBody() const;
    QList<QWidget *> shownInList(const QString &name) const;

    QPointer<FinanceScreen> m_screen;
    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_floating = nullptr;
    bool m_started = false;
};

// A dialog of fields under their labels with "ביטול" and a confirm button.
// The confirm button runs the owner's check (`onConfirm`), which closes the
// dialog with finish() when it is done.
class FinanceFormDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    FinanceFormDialog(const QString &title, const QString &confirmLabel, const QString &objectName,
                      QWidget *parent = nullptr);

    QLineEdit *addLine(const QString &label, const QString &objectName, const QString &text,
                       const QString &hint = QString(), bool numeric = false);
    // A drop-down of (value, label) choices starting at `current`; a value
    // that is none of them is kept as an extra choice showing it as it is.
    QComboBox *addChoice(const QString &label, const QString &objectName, const QList<QPair<QString, QString>> &choices,
                         const QString &current);
    void addRow(QWidget *widget);
    void setOnConfirm(std::function<void()> onConfirm) { m_onConfirm = std::move(onConfirm); }

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    std::function<void()> m_onConfirm;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

namespace ledger_parts {

// The value of a drop-down made by FinanceFormDialog::addChoice.
QString choiceOf(const QComboBox *box);
// Asks the question in a dialog with "ביטול" and a red "מחיקה"; true only for yes.
QCoro::Task<bool> confirmDelete(QWidget *context, QString title, QString question, QString objectName);
// An outlined button (red when `danger`).
QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent, bool danger = false);
// A filled button in the accent colour.
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent);
// A small pill reading `text` in `color` (ARGB).
QLabel *badge(const QString &text, quint32 color, const QString &objectName, QWidget *parent);

} // namespace ledger_parts

} // namespace nuvela
