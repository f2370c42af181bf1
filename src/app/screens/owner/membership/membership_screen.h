#pragma once

// "ניהול מנוי אישי": the daycare's subscription account at the card-clearing
// company. Its identifying details are shown for editing and every change
// goes to the backend as a change request an administrator approves; with
// an account, the payment card is replaced on the company's secure page.
// Pushed by the owner settings' tile; loads once shown.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class OwnerProvider;

namespace membership {
// The six details as the reply gives them, under their change keys.
QHash<QString, QString> loadedDetails(const QJsonObject &reply);
// The keys whose trimmed field text differs from the loaded value, with that text.
QJsonObject detectChanges(const QHash<QString, QString> &typed, const QHash<QString, QString> &loaded);
// The change keys in the page's order.
const QStringList &detailKeys();
} // namespace membership

class MembershipScreen : public QWidget {
    Q_OBJECT
public:
    explicit MembershipScreen(OwnerProvider *owner = nullptr, QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> openCardUpdate();
    bool hasAccount() const { return m_hasAccount; }
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void restoreLoaded();
    QHash<QString, QString> typed() const;

    QPointer<OwnerProvider> m_owner;
    bool m_started = false;
    bool m_loading = true;
    bool m_busy = false;
    bool m_hasAccount = false;
    QString m_error;
    QHash<QString, QString> m_loaded;
    QList<QLineEdit *> m_fields;
    QStackedWidget *m_body = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_cardRow = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
