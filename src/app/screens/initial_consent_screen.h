#pragma once

// The consent step of the first run: two required consents (privacy policy,
// terms of use) and one optional (mailings from the association), stored in
// the preferences on acceptance. Texts follow the chosen language.

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace nuvela {

class CustomButton;
class Navigator;

class InitialConsentScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConsentVersion = 2;

    InitialConsentScreen(std::function<void()> onAccepted, std::function<void()> onBack, QWidget *parent = nullptr);

    bool privacyAccepted() const { return m_privacy; }
    bool termsAccepted() const { return m_terms; }
    bool broadcastAccepted() const { return m_broadcast; }
    void setPrivacyAccepted(bool on);
    void setTermsAccepted(bool on);
    void setBroadcastAccepted(bool on);
    // The accept-all box changed: privacy and terms follow it.
    void setAcceptAllBox(bool on);
    // The accept-all row's text was tapped: all three flip together.
    void toggleAll();
    bool allAccepted() const { return m_privacy && m_terms && m_broadcast; }

    CustomButton *continueButton() const { return m_continue; }
    QCheckBox *acceptAllBox() const { return m_acceptAll; }
    // Stores the consents and moves on; nothing unless both required are set.
    void acceptAndContinue();
    // The exit question, while it is open (a dialog of the window).
    QWidget *exitDialog() const { return m_exitDialog; }
    void declineAndExit();

    // The stored date form: local time, milliseconds, no zone.
    static QString consentDateText(const QDateTime &localTime);

private:
    void refresh();
    void openUrl(const QString &path, const QString &title);
    // Shows the exit question; leaves the program when it is answered "exit".
    static QCoro::Task<> askToExit(Navigator *navigator, QWidget *question);

    std::function<void()> m_onAccepted;
    std::function<void()> m_onBack;
    bool m_privacy = false;
    bool m_terms = false;
    bool m_broadcast = false;
    bool m_saving = false;
    QList<std::pair<QCheckBox *, bool InitialConsentScreen::*>> m_boxes;
    QList<QWidget *> m_cards;
    QCheckBox *m_acceptAll = nullptr;
    CustomButton *m_continue = nullptr;
    QPointer<QWidget> m_exitDialog;
};

} // namespace nuvela
