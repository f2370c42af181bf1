/*
 * Declares the tab widgets and the state each keeps between calls. Three of them share a base that
 * holds one layout for the record's rows and another for the form, and they redraw when a Supplier
 * is handed to showRecord(). The order and expenses tabs stand outside that base: they keep a
 * supplier id, fetch through their own load() coroutine and announce its end with a signal. Both
 * families hold the editor through a QPointer.
 */
#pragma once

// The five tabs of a saved supplier in the editor: contacts, documents and
// class budgets (each the record's rows and a form to add one), the
// standing order and the expenses (each loading its own data when made).

#include "models/supplier.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class SupplierDetailScreen;

// A scrolling tab: the rows of the record over a divider and a form.
class SupplierRowsTab : public QWidget {
    Q_OBJECT
public:
    // The editor is a separate argument from the Qt parent, because the tab is normally parented
    // to a container inside the editor.
    SupplierRowsTab(SupplierDetailScreen *editor, const QString &name, QWidget *parent = nullptr);
    // Draws the rows of `supplier` again; the form keeps its text.
    virtual void showRecord(const Supplier &supplier) = 0;

protected:
    QWidget *row(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent);
    QToolButton *deleteButton(QWidget *row);
    void clearRows();

    // Reads as null once the editor is destroyed, so a coroutine that resumes after a wait can
    // test it before use.
    QPointer<SupplierDetailScreen> m_editor;
    // Rows and form have separate layouts, so the rows can be cleared and drawn again without
    // touching what is typed in the form.
    QVBoxLayout *m_rows = nullptr;
    QVBoxLayout *m_form = nullptr;
};

class SupplierContactsTab : public SupplierRowsTab {
    Q_OBJECT
public:
    explicit SupplierContactsTab(SupplierDetailScreen *editor, QWidget *parent = nullptr);
    void showRecord(const Supplier &supplier) override;
    QCoro::Task<> submit();

    // These getters return the input widgets themselves, so a caller can set a field as well as
    // read it.
    QLineEdit *firstName() const { return m_first; }
    QLineEdit *lastName() const { return m_last; }
    QLineEdit *role() const { return m_role; }
    QLineEdit *phone() const { return m_phone; }
    QLineEdit *email() const { return m_email; }
    QCheckBox *primary() const { return m_primary; }

private:
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_role = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QCheckBox *m_primary = nullptr;
};

class SupplierDocumentsTab : public SupplierRowsTab {
    Q_OBJECT
public:
    explicit SupplierDocumentsTab(SupplierDetailScreen *editor, QWidget *parent = nullptr);
    void showRecord(const Supplier &supplier) override;
    QCoro::Task<> pickExpiry();
    QCoro::Task<> submit();
    // An empty optional means no expiry date.
    void setExpiry(const std::optional<QDate> &date);

    QComboBox *typeBox() const { return m_type; }
    QLabel *expiryLabel() const { return m_expiryLabel; }
    std::optional<QDate> expiry() const { return m_expiry; }

private:
    QComboBox *m_type = nullptr;
    QLabel *m_expiryLabel = nullptr;
    std::optional<QDate> m_expiry;
};

class SupplierBudgetsTab : public SupplierRowsTab {
    Q_OBJECT
public:
    explicit SupplierBudgetsTab(SupplierDetailScreen *editor, QWidget *parent = nullptr);
    void showRecord(const Supplier &supplier) override;
    // Being a coroutine, it can still be waiting after the call has returned to the caller.
    QCoro::Task<> submit();

    QComboBox *classBox() const { return m_class; }
    QLineEdit *amount() const { return m_amount; }
    QLineEdit *notes() const { return m_notes; }

private:
    QComboBox *m_class = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_notes = nullptr;
};

class SupplierOrderTab : public QWidget {
    Q_OBJECT
public:
    explicit SupplierOrderTab(SupplierDetailScreen *editor, QWidget *parent = nullptr);
    QCoro::Task<> load();
    QCoro::Task<> save();
    void sendOrder();
    bool isLoading() const { return m_loading; }

    QPlainTextEdit *items() const { return m_items; }
    QPlainTextEdit *messageTemplate() const { return m_template; }

Q_SIGNALS:
    void loadEnded();
    void saveEnded();

private:
    QPointer<SupplierDetailScreen> m_editor;
    qint64 m_supplierId = 0;
    // Starts true, so isLoading() already answers true before load() has run for the first time.
    bool m_loading = true;
    QStackedWidget *m_views = nullptr;
    QPlainTextEdit *m_items = nullptr;
    QPlainTextEdit *m_template = nullptr;
};

class SupplierExpensesTab : public QWidget {
    Q_OBJECT
public:
    explicit SupplierExpensesTab(SupplierDetailScreen *editor, QWidget *parent = nullptr);
    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    QLabel *totalLabel() const { return m_total; }
    // Returns the list by value, so a caller's copy stays as it was when the tab loads again.
    QList<QJsonObject> expenses() const { return m_expenses; }

Q_SIGNALS:
    void loadEnded();

private:
    void rebuild();

    QPointer<SupplierDetailScreen> m_editor;
    qint64 m_supplierId = 0;
    bool m_loading = true;
    QList<QJsonObject> m_expenses;
    double m_ytdTotal = 0;
    QStackedWidget *m_views = nullptr;
    QLabel *m_total = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
