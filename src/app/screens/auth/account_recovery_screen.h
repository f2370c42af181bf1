#pragma once

// Releases an account locked for sign-in: the backend mails a code to the
// address registered for the account and checks it. The page closes with
// true once the account was released; it signs nobody in and stores nothing.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace nuvela {

class ApiService;
class CustomButton;

class AccountRecoveryScreen : public QWidget {
    Q_OBJECT
public:
    // `phone` as the login field shows it (dashes kept), `userType` the role chosen there.
    AccountRecoveryScreen(QString phone, QString userType, QWidget *parent = nullptr);
    ~AccountRecoveryScreen() override;

    bool codeSent() const { return m_codeSent; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    QString emailMasked() const { return m_emailMasked; }

    CustomButton *requestButton() const { return m_request; }
    CustomButton *verifyButton() const { return m_verify; }
    QPushButton *resendButton() const { return m_resend; }
    QLineEdit *codeField() const { return m_code; }
    QLabel *sentToLabel() const { return m_sentTo; }
    QLabel *errorLabel() const { return m_errorText; }

    QCoro::Task<> request();
    QCoro::Task<> verify();

Q_SIGNALS:
    // The account was released (the page also closes with true).
    void released();

private:
    void refresh();

    const QString m_phone;
    const QString m_userType;
    std::shared_ptr<ApiService> m_api;
    bool m_codeSent = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    QString m_emailMasked;

    CustomButton *m_request = nullptr;
    QWidget *m_codeStep = nullptr;
    QLabel *m_sentTo = nullptr;
    QLineEdit *m_code = nullptr;
    CustomButton *m_verify = nullptr;
    QPushButton *m_resend = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace nuvela
