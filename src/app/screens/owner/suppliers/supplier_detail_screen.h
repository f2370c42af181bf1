#pragma once

// The editor of one supplier (or of a new one): six tabs, the details form
// with its save and deactivation in the app bar, and the contacts,
// documents, class budgets, standing order and expenses of a saved
// supplier. It closes with true only after a deactivation; leaving with
// unsaved details asks first. A change in the contacts, documents or
// budgets is sent at once and the record loaded again; a failing request
// says why ("שגיאה: …") and the form keeps what was typed.

#include "models/daycare_class.h"
#include "models/supplier.h"
#include "services/suppliers/supplier_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace nuvela {

class ApiService;
class AuthProvider;
class NuvelaAppBar;
class OwnerProvider;
class ProgressRing;
class SupplierBudgetsTab;
class SupplierContactsTab;
class SupplierDocumentsTab;
class SupplierExpensesTab;
class SupplierOrderTab;

class SupplierDetailScreen : public QWidget {
    Q_OBJECT
public:
    SupplierDetailScreen(std::optional<qint64> supplierId, AuthProvider *auth, OwnerProvider *owner,
                         QWidget *parent = nullptr);
    ~SupplierDetailScreen() override;

    bool isLoading() const { return m_loading; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }
    const std::optional<Supplier> &record() const { return m_record; }
    const QList<SupplierCategory> &categories() const { return m_categories; }
    const QList<DaycareClass> &classes() const { return m_classes; }
    std::optional<QString> token() const;
    std::shared_ptr<ApiService> api() const { return m_api; }

    // What the details tab holds now.
    suppliers::SupplierForm form() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> confirmDeactivate();
    // Back: at once without unsaved changes, else after "צא בלי לשמור".
    QCoro::Task<> attemptLeave();
    // The record again (the tabs' forms stay as they are); throws when the request fails.
    QCoro::Task<> reloadSupplier();

    // The tabs' operations: each sends at once and loads the record again
    // on `ok`; a failure is shown and false returned, so the form keeps
    // what was typed.
    QCoro::Task<bool> addContact(QJsonObject contact);
    QCoro::Task<bool> deleteContact(qint64 contactId);
    QCoro::Task<bool> addDocument(QString docType, std::optional<QString> expiresOn);
    QCoro::Task<bool> deleteDocument(qint64 documentId);
    QCoro::Task<bool> addBudget(qint64 classId, QString amountText, QString notesText);
    QCoro::Task<bool> deleteBudget(qint64 budgetId);

    // The details tab's controls.
    void setPaymentMethod(const QString &method);
    void tapStar(int star);
    void toggleDay(int day, bool on);
    void selectTab(int index);

    NuvelaAppBar *appBar() const { return m_appBar; }
    QToolButton *saveAction() const { return m_saveAction; }
    QToolButton *deactivateAction() const { return m_deactivateAction; }
    QTabBar *tabBar() const { return m_tabs; }
    QLineEdit *field(const QString &key) const;
    QComboBox *categoryBox() const { return m_categoryBox; }
    QComboBox *paymentBox() const { return m_paymentBox; }
    QList<QPushButton *> dayChips() const { return m_dayChips; }
    QList<QToolButton *> stars() const { return m_stars; }
    QWidget *recurringRow() const { return m_recurringRow; }
    SupplierContactsTab *contactsTab() const { return m_contactsTab; }
    SupplierDocumentsTab *documentsTab() const { return m_documentsTab; }
    SupplierBudgetsTab *budgetsTab() const { return m_budgetsTab; }
    SupplierOrderTab *orderTab() const { return m_orderTab; }
    SupplierExpensesTab *expensesTab() const { return m_expensesTab; }
    // The save prompt a tab shows while no supplier is held.
    QLabel *savePrompt(int tab) const;

Q_SIGNALS:
    void loadEnded();
    void saveEnded();
    void operationEnded();
    void leaveEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDetailsTab();
    void hydrate();
    void markDirty();
    void refreshFrame();
    void refreshTabs();
    void refreshStars();
    void holdRecord(const Supplier &supplier);
    void showFailure(const QString &where, const QString &text);
    QCoro::Task<bool> runOperation(QString where, std::function<QCoro::Task<QJsonObject>(QString)> request);

    std::optional<qint64> m_givenId;
    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    std::shared_ptr<ApiService> m_api;
    std::optional<Supplier> m_record;
    QList<SupplierCategory> m_categories;
    QList<DaycareClass> m_classes;
    bool m_loading = true;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_started = false;

    std::optional<qint64> m_categoryId;
    QString m_paymentMethod = QStringLiteral("cash");
    std::optional<int> m_rating;
    QList<int> m_days;

    NuvelaAppBar *m_appBar = nullptr;
    QToolButton *m_saveAction = nullptr;
    ProgressRing *m_savingRing = nullptr;
    QToolButton *m_deactivateAction = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_outer = nullptr;
    QWidget *m_loadingPage = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QStackedWidget *> m_tabStacks; // tabs 1 to 5: the prompt, then the tab
    QList<QLabel *> m_prompts;
    QHash<QString, QLineEdit *> m_fields;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_categoryBox = nullptr;
    QComboBox *m_paymentBox = nullptr;
    QWidget *m_recurringRow = nullptr;
    QLabel *m_recurringLabel = nullptr;
    QList<QPushButton *> m_dayChips;
    QList<QToolButton *> m_stars;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_chain = nullptr;
    SupplierContactsTab *m_contactsTab = nullptr;
    SupplierDocumentsTab *m_documentsTab = nullptr;
    SupplierBudgetsTab *m_budgetsTab = nullptr;
    SupplierOrderTab *m_orderTab = nullptr;
    SupplierExpensesTab *m_expensesTab = nullptr;
};

} // namespace nuvela
