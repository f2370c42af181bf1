#pragma once

// "תשלומים": the daycare's money from parents for one month in five
// sections (open requests, payments received, saved cards, standing orders
// and invoices), the totals waiting and received with the summary's
// override, the payment-method counts, the status filter the backend also
// receives, and the add menu of the three sheets (payment request, manual
// payment, accounting document). Opened from the owner's home without
// arguments; the month loads once shown, on every month or filter change,
// on F5 and after a sheet succeeds.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "widgets/frame/bottom_sheet.h"

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

class PaymentsScreen : public QWidget {
    Q_OBJECT
public:
    enum Section { requests = 0, payments = 1, cards = 2, standingOrders = 3, invoices = 4 };

    explicit PaymentsScreen(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    QCoro::Task<> load();
    void shiftMonth(int delta);
    void setSection(int section);
    // Sets the filter (none: all) and loads.
    void setFilter(const std::optional<QString> &filter);

    // The add menu, and each sheet as the menu opens it; they complete when it closes.
    QCoro::Task<> showAddMenu();
    QCoro::Task<> showRequestSheet();
    QCoro::Task<> showManualPaymentSheet();
    QCoro::Task<> showDocumentSheet();

    const QDate &viewMonth() const { return m_viewMonth; }
    int section() const { return m_section; }
    const std::optional<QString> &filter() const { return m_filter; }
    bool isLoading() const { return m_loading; }
    double shownPending() const;
    double shownReceived() const;
    bool clearingConfigured() const { return m_clearing; }
    // The sheet shown now, or null.
    BottomSheet *openSheet() const { return m_sheet; }
    QToolButton *addButton() const { return m_fab; }

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void renderBody();
    QList<QJsonObject> sectionEntries() const;
    QWidget *entryCard(const QJsonObject &entry, QWidget *parent);
    QCoro::Task<> runSheet(BottomSheet *sheet, QString route, QString successText);

    QPointer<OwnerProvider> m_owner;
    bool m_loading = false;
    bool m_started = false;
    QDate m_viewMonth;
    int m_section = requests;
    std::optional<QString> m_filter;
    std::optional<QJsonObject> m_summary;
    QJsonArray m_requests;
    QJsonArray m_payments;
    QJsonArray m_cards;
    QJsonArray m_orders;
    QJsonArray m_invoices;
    bool m_clearing = true;
    QPointer<BottomSheet> m_sheet;

    QLabel *m_warning = nullptr;
    QList<QPushButton *> m_sectionChips;
    QWidget *m_monthRow = nullptr;
    QLabel *m_monthTitle = nullptr;
    QLabel *m_pendingTotal = nullptr;
    QLabel *m_receivedTotal = nullptr;
    QWidget *m_methods = nullptr;
    QWidget *m_methodsScroll = nullptr;
    QWidget *m_filterRow = nullptr;
    QList<QPushButton *> m_filterChips;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
    QToolButton *m_fab = nullptr;
};

} // namespace nuvela
