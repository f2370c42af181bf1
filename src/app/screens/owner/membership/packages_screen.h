#pragma once

// "📦 חבילות תקשורת": the daycare's SMS and WhatsApp credits, and packages
// bought on the card-clearing company's page or by bank transfer with the
// transfer's confirmation uploaded (BankInfoDialog). Opened from the
// owner's drawer without arguments; loads once shown.

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

namespace packages {
struct Package {
    QString channel;
    int quantity;
    int agorot;
};
// The packages sold, by channel and ascending quantity.
const QList<Package> &priceTable();
// "₪100": the agorot in whole shekels.
QString shownPrice(int agorot);
struct ChannelBalance {
    qint64 remaining = 0;
    qint64 total = 0;
    qint64 used = 0; // total − remaining, held between 0 and total
    QString expiry;
};
ChannelBalance channelBalance(const QJsonObject &balance, const QString &channel);
// The dialog's title: "🏦 SMS · 2500 הודעות · ₪100".
QString bankDialogTitle(const QString &channel, int quantity, const QString &amount);
// The account lines of the reply's present keys.
QStringList bankLines(const QJsonObject &bank);
} // namespace packages

class BankInfoDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    BankInfoDialog(qint64 packageId, QJsonObject bank, QString amount, QString channel, int quantity,
                   std::function<void()> afterUpload, QPointer<AuthProvider> auth, QWidget *parent = nullptr);
    QCoro::Task<> pickAndUpload();
    bool isUploading() const { return m_uploading; }

Q_SIGNALS:
    void uploadEnded();

private:
    void render();

    qint64 m_packageId;
    std::function<void()> m_afterUpload;
    QPointer<AuthProvider> m_auth;
    bool m_uploading = false;
    QLabel *m_error = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_upload = nullptr;
};

class PackagesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PackagesScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> buyCardcom(QString channel, int quantity);
    QCoro::Task<> buyBank(QString channel, int quantity);

    const QJsonObject &balance() const { return m_balance; }
    bool isLoading() const { return m_loading; }
    // The dialog shown now, or null.
    BankInfoDialog *bankDialog() const { return m_dialog; }

Q_SIGNALS:
    void loadEnded();
    void buyEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *balanceCard(const QString &channel, QWidget *parent);
    QWidget *buyColumn(const QString &channel, bool card, QWidget *parent);
    QString token() const;

    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    QJsonObject m_balance;
    std::optional<std::pair<QString, int>> m_buying;
    QPointer<BankInfoDialog> m_dialog;

    QStackedWidget *m_body = nullptr;
    QToolButton *m_refresh = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
