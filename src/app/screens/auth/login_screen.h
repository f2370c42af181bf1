#pragma once

// The sign-in screen shown while no session exists: the role, the mobile
// number, a one-time code through the channels the backend picks, and the
// code check. A successful check changes AuthProvider; the router then
// replaces this screen with the role's home.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class CustomButton;
struct OtpDeepLinkEvent;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Channels the first request offers the backend, in this order.
    static const QStringList kFirstRequestChannels;

    explicit LoginScreen(AuthProvider *auth, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // "050-123-4567" from whatever was typed: digits only, at most ten.
    static QString formatPhone(const QString &typed);
    // The field message for the phone text, or empty when it is valid.
    static QString phoneError(const QString &text);
    // "התראת פוש", "מייל", "SMS", "מצב הדגמה", else "הקוד".
    static QString channelName(const QString &channel);
    // The channels a resend may use: push twice when available, then e-mail.
    static QStringList resendOrder(const QStringList &available);

    // ---- State (read by the role router and tests) ----
    QString userType() const { return m_userType; }
    void setUserType(const QString &type);
    bool otpSent() const { return m_otpSent; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> daycareName() const { return m_daycareName; }
    std::optional<QString> channelUsed() const { return m_channelUsed; }
    QStringList channelsUsed() const { return m_channelsUsed; }
    QStringList availableChannels() const { return m_availableChannels; }
    int resendIndex() const { return m_resendIndex; }

    // ---- Controls ----
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *codeField() const { return m_code; }
    CustomButton *submitButton() const { return m_submit; }
    QPushButton *resendButton() const { return m_resend; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *recoveryLink() const { return m_recoveryLink; }
    QPushButton *roleButton(const QString &type) const;
    QLabel *phoneErrorLabel() const { return m_phoneError; }
    QLabel *errorLabel() const { return m_errorText; }
    QLabel *bannerLabel() const { return m_banner; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *availableLabel() const { return m_available; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    // ---- Actions (the controls run these) ----
    QCoro::Task<> requestCode();
    QCoro::Task<> resend();
    QCoro::Task<> verifyCode();
    QCoro::Task<> openRecovery();
    void goBack();
    // A code that arrived by sign-in link: fills the code field (and the
    // role, in the phone step, when the link names one of the four) and
    // checks it on the next event-loop pass, as if typed.
    void onOtpFromLink(const OtpDeepLinkEvent &event);

    // The banner and status line texts for the current state.
    QString bannerText() const;
    QString statusText() const;
    QString resendButtonLabel() const;

private:
    QCoro::Task<> attemptChannel(QString channel, QStringList tried);
    void submit();
    void applyReply(const QJsonObject &reply);
    void setError(std::optional<QString> text);
    void refresh();
    static QString failureText(const std::exception_ptr &error);

    QPointer<AuthProvider> m_auth;

    QString m_userType = QStringLiteral("parent");
    bool m_otpSent = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_daycareName;
    std::optional<QString> m_channelUsed;
    QStringList m_channelsUsed;
    QStringList m_availableChannels;
    int m_resendIndex = 0;
    bool m_androidSmsRetriever = false;
    QSet<QString> m_triedCodes;

    QLabel *m_logo = nullptr;
    QLabel *m_roleIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_daycare = nullptr;
    QWidget *m_roles = nullptr;
    QList<QPair<QString, QPushButton *>> m_roleButtons;
    QLineEdit *m_phone = nullptr;
    QLabel *m_phoneError = nullptr;
    QLabel *m_phoneNote = nullptr;
    QWidget *m_codeSection = nullptr;
    QLabel *m_banner = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_resend = nullptr;
    QLabel *m_available = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_recoveryLink = nullptr;
    CustomButton *m_submit = nullptr;
    QPushButton *m_back = nullptr;
};

} // namespace nuvela
