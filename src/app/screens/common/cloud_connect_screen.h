#pragma once

// The prompt the role router shows right after sign-in while the daycare
// has no cloud storage connected: files stay in the daycare's own cloud,
// the user acknowledges that, and goes on with "המשך" (once a storage is
// connected and the box is ticked) or "דלג בינתיים". The screen never
// closes itself: the router replaces it when either action has run.
//
// Each provider's card starts its link: the provider's page opens in the
// browser, the user confirms there and presses "סיימתי" here, and the list
// is read again (the backend completes the link by itself).

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace nuvela {

class CloudConnectButton;
class CloudProvider;
class CustomButton;

class CloudConnectScreen : public QWidget {
    Q_OBJECT
public:
    CloudConnectScreen(std::function<void()> onContinue, std::function<void()> onSkip, CloudProvider *cloud = nullptr,
                       QWidget *parent = nullptr);

    QCheckBox *acknowledgeBox() const { return m_acknowledge; }
    CustomButton *continueButton() const { return m_continue; }
    QPushButton *skipButton() const { return m_skip; }
    // The card of a provider key and its "חבר" button (null once connected
    // shows instead).
    QFrame *providerCard(const QString &key) const { return m_cards.value(key).card; }
    CloudConnectButton *connectButton(const QString &key) const { return m_cards.value(key).button; }
    QLabel *moreNote() const { return m_moreNote; }
    bool isConnecting() const { return m_connecting; }

    // Opens the provider's page and, once the user says so, reads the list again.
    QCoro::Task<> connectProvider(QString key);

Q_SIGNALS:
    // A link attempt has ended, whichever way.
    void connectFinished(const QString &key);

private:
    struct Card {
        QFrame *card = nullptr;
        QLabel *status = nullptr;
        QFrame *chip = nullptr;
        CloudConnectButton *button = nullptr;
    };
    QFrame *buildProviderCard(const QString &key, QWidget *parent);
    void refresh();

    std::function<void()> m_onContinue;
    std::function<void()> m_onSkip;
    QPointer<CloudProvider> m_cloud;
    QCheckBox *m_acknowledge = nullptr;
    QLabel *m_moreNote = nullptr;
    CustomButton *m_continue = nullptr;
    QPushButton *m_skip = nullptr;
    QHash<QString, Card> m_cards;
    bool m_connecting = false;
    std::optional<QString> m_connectingKey;
};

} // namespace nuvela
