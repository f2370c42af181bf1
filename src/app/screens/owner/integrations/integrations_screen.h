#pragma once

// "🔗 חיבורים ואינטגרציות": the daycare's outside connections at a glance,
// by section (cloud storage, mail and messages, notifications and calendar,
// payments, and video for a support administrator), each card green with
// "מחובר" or with a "חבר" button where the program can start the link.
// Gmail links through the Google sign-in on this machine; the cloud cards
// open the cloud storage screen.

#include "services/integrations/gmail_status.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CloudProvider;
class NuvelaAppBar;
class OwnerProvider;

class IntegrationsScreen : public QWidget {
    Q_OBJECT
public:
    struct Holders {
        AuthProvider *auth = nullptr;
        OwnerProvider *owner = nullptr;
        CloudProvider *cloud = nullptr;
    };

    // Over the window's holders.
    explicit IntegrationsScreen(QWidget *parent = nullptr);
    // Null holders are taken from the window's scope.
    explicit IntegrationsScreen(Holders holders, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    bool isLoading() const { return m_loading; }
    const GmailStatus &gmail() const { return m_gmail; }
    // The card of a name ("Gmail", "CardCom", …); null when not shown.
    QFrame *card(const QString &name) const;
    // The section titles shown, in order.
    QStringList sectionTitles() const;

    QCoro::Task<> loadStatuses();
    QCoro::Task<> connectGmail();

Q_SIGNALS:
    void statusesLoaded();
    void gmailConnectFinished();

private:
    struct CardSpec {
        quint32 colour = 0;
        QString letter;
        QString name;
        bool connected = false;
        QString subtitle;
        QList<quint32> gradient;
        bool readOnly = false;
        std::function<void()> onConnect;
    };
    void rebuild();
    QFrame *buildIntegrationCard(const CardSpec &spec, QWidget *parent);
    QFrame *buildCloudCard(quint32 colour, const QString &letter, const QString &name, bool connected,
                           const QString &subtitle, QWidget *parent);
    QWidget *sectionHeader(const QString &title, QWidget *parent);
    void openCloudSettings();
    void openPage(const QString &path);

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    QPointer<CloudProvider> m_cloud;
    bool m_loading = true;
    GmailStatus m_gmail;
    NuvelaAppBar *m_bar = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QHash<QString, QFrame *> m_cards;
    QStringList m_sections;
};

} // namespace nuvela
