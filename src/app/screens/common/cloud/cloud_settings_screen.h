#pragma once

// "אחסון ענן": the cloud storage links of whoever is signed in (the
// daycare's for the owner, a staff member's or a parent's own), each with
// its account, its usage and its actions (make it the primary storage,
// disconnect), a way to link a further provider, and a note that the files
// stay in that storage. Linking opens the provider's page in the browser and
// then asks for the code the page shows.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class CloudProvider;
class NuvelaAppBar;
struct CloudConnection;

class CloudSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CloudSettingsScreen(CloudProvider *cloud = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    QWidget *loadingView() const { return m_loading; }
    QWidget *emptyState() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }
    // One card per connection, in the holder's order.
    const QList<QFrame *> &connectionCards() const { return m_cards; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<> addCloudProvider();
    QCoro::Task<> connectProvider(QString key);
    QCoro::Task<> confirmDisconnect(qint64 connectionId);
    QCoro::Task<> setPrimary(qint64 connectionId);

Q_SIGNALS:
    // A link, disconnect or primary change has ended.
    void actionFinished();

private:
    void rebuild();
    QFrame *buildConnectionCard(const CloudConnection &connection, QWidget *parent);
    QWidget *buildEmptyState(QWidget *parent);
    QCoro::Task<> showCodeInputDialog(QString key);
    void setBusy(bool busy);

    QPointer<CloudProvider> m_cloud;
    bool m_busy = false;
    NuvelaAppBar *m_bar = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_add = nullptr;
    QList<QFrame *> m_cards;
};

} // namespace nuvela
