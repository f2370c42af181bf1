#pragma once

// The daycare's suppliers: a search (350 ms after the last key), the
// category chips and "הצג מושבתים" over the cards, each with its quick
// actions (call, chat, mail, map) and a tap that opens the editor. Only the
// reply of the latest load fills the list, so a slow reply for an earlier
// chip or search cannot replace a newer one.

#include "models/supplier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ClockTimer;
class NuvelaAppBar;
class OwnerProvider;

class SuppliersListScreen : public QWidget {
    Q_OBJECT
public:
    SuppliersListScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<Supplier> &suppliers() const { return m_suppliers; }
    const QList<SupplierCategory> &categories() const { return m_categories; }
    qint64 chosenCategory() const { return m_categoryId; }
    std::optional<QString> errorText() const { return m_error; }

    QCoro::Task<> loadCategories();
    QCoro::Task<> loadSuppliers();
    void chooseCategory(qint64 id);
    void setShowInactive(bool on);
    QCoro::Task<> openDetail(std::optional<qint64> supplierId);
    // Opens a card's link: web addresses in the browser, tel: and mailto: in
    // their programs; an address that does not parse is ignored.
    static void launch(const QUrl &url);

    NuvelaAppBar *appBar() const { return m_appBar; }
    QLineEdit *searchField() const { return m_search; }
    QCheckBox *inactiveBox() const { return m_inactive; }
    QList<QPushButton *> chips() const { return m_chips; }
    // The card of a supplier, or null.
    QWidget *card(qint64 supplierId) const;
    // "loading", "error", "empty" or "list".
    QString shownState() const;

Q_SIGNALS:
    void loadEnded();
    void detailClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> bootstrap();
    void rebuildChips();
    void rebuildCards();
    void refresh();
    QWidget *supplierCard(const Supplier &supplier, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    QList<SupplierCategory> m_categories;
    QList<Supplier> m_suppliers;
    qint64 m_categoryId = 0;
    bool m_showInactive = false;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    quint64 m_loadSerial = 0;

    NuvelaAppBar *m_appBar = nullptr;
    QLineEdit *m_search = nullptr;
    ClockTimer *m_searchTimer = nullptr;
    QCheckBox *m_inactive = nullptr;
    QWidget *m_chipHolder = nullptr;
    QVBoxLayout *m_chipBox = nullptr;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_views = nullptr;
    QWidget *m_loadingPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QScrollArea *m_listPage = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_fab = nullptr;
};

} // namespace nuvela
