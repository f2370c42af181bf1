#pragma once

// "ניהול מנוי אישי בQuorvel": the daycare's membership of the association,
// billed through the card-clearing provider. The standing order's status,
// changing the card, the bank debit and the personal details, asking to
// cancel; and the billing documents of a period, filtered and sorted over
// the loaded rows, each viewed, downloaded, printed, shared or mailed.
// Opened from the owner's drawer without arguments; loads once shown.

#include "services/membership/association_rules.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ExpandableSection;
class OwnerProvider;

class QuorvelMembershipScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuorvelMembershipScreen(OwnerProvider *owner = nullptr, AuthProvider *auth = nullptr,
                                     QWidget *parent = nullptr);

    QCoro::Task<> load();
    void applyMonthYear(int year, int month);
    void setSort(membership::SortKey key);
    void setSelected(const QString &key, bool selected);
    // The header tick: all visible rows on, else all visible rows off.
    void toggleAllVisible(bool select);

    QCoro::Task<> openDocument(QJsonObject row);
    QCoro::Task<> shareOne(QJsonObject row);
    QCoro::Task<> printOne(QJsonObject row);
    QCoro::Task<> shareSelected();
    QCoro::Task<> sendEmailSelected();
    QCoro::Task<> startCardUpdate();
    QCoro::Task<> saveAccountDetails();
    QCoro::Task<> saveBankInfo();
    QCoro::Task<> cancelSubscription();

    QList<QJsonObject> visibleRows() const;
    const QList<QJsonObject> &rows() const { return m_rows; }
    const QSet<QString> &selectedKeys() const { return m_selected; }
    const membership::DateRange &range() const { return m_range; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool documentBusy() const { return m_documentBusy; }

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildContent(QWidget *page);
    QWidget *buildAccount(QWidget *parent);
    QWidget *buildDocumentsHead(QWidget *parent);
    void renderAfterLoad();
    void renderTable();
    void renderStatus();
    void renderCancel();
    void renderRange();
    std::optional<qint64> daycareId() const;
    // The bytes of one document, or a failure's text.
    QCoro::Task<std::optional<QByteArray>> fetchBytes(QJsonObject row, QString *failure);

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    quint64 m_loadSeq = 0; // the latest load's number
    std::optional<QString> m_error;
    QList<QJsonObject> m_rows;
    std::optional<QJsonObject> m_recurring;
    membership::DateRange m_range;
    membership::DocumentFilters m_filters;
    membership::SortKey m_sortKey = membership::SortKey::date;
    bool m_sortAscending = false;
    QSet<QString> m_selected;
    bool m_sendingMail = false;
    bool m_documentBusy = false;
    bool m_openingCard = false;
    bool m_savingDetails = false;
    bool m_savingBank = false;
    bool m_cancelling = false;
    std::optional<int> m_bankCode;

    QStackedWidget *m_body = nullptr;
    QToolButton *m_refresh = nullptr;
    QLabel *m_errorBanner = nullptr;
    QPushButton *m_cardButton = nullptr;
    QVBoxLayout *m_statusRows = nullptr;
    QLabel *m_statusState = nullptr;
    QList<QLineEdit *> m_detailFields;
    QPushButton *m_detailsSave = nullptr;
    QLabel *m_detailsMessage = nullptr;
    ExpandableSection *m_detailsSection = nullptr;
    QComboBox *m_bankChoice = nullptr;
    QLineEdit *m_branchField = nullptr;
    QLineEdit *m_accountField = nullptr;
    QLineEdit *m_bankNoteField = nullptr;
    QPushButton *m_bankSave = nullptr;
    QLabel *m_bankMessage = nullptr;
    ExpandableSection *m_bankSection = nullptr;
    ExpandableSection *m_cancelSection = nullptr;
    QWidget *m_cancelRecorded = nullptr;
    QWidget *m_cancelForm = nullptr;
    QLabel *m_cancelRecordedLine = nullptr;
    QCheckBox *m_cancelConfirm = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_cancelMessage = nullptr;
    ExpandableSection *m_rawSection = nullptr;
    QLabel *m_rawText = nullptr;
    QPushButton *m_fromButton = nullptr;
    QPushButton *m_toButton = nullptr;
    QComboBox *m_yearChoice = nullptr;
    QComboBox *m_monthChoice = nullptr;
    QLabel *m_count = nullptr;
    QList<QPushButton *> m_sortChips;
    QLineEdit *m_mailField = nullptr;
    QPushButton *m_mailButton = nullptr;
    QPushButton *m_shareButton = nullptr;
    QCheckBox *m_allVisible = nullptr;
    QLabel *m_emptyTable = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace nuvela
