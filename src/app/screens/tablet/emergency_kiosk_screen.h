#pragma once

// "🚨 חירום": the page the kiosk's emergency button opens. On opening it
// sends one alert to the daycare's managers (`/owner/notifications/send`,
// target "all"); its status card says so only once the backend took it,
// and otherwise shows the failure with "נסה שוב". The page then shows the
// three emergency numbers to call from an ordinary phone, each with a copy
// button, and the emergency medical service's video call. The kiosk does
// not dial.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace nuvela {

class AuthProvider;

class EmergencyKioskScreen : public QWidget {
    Q_OBJECT
public:
    enum class Status { sending, sent, failed };

    inline static const QString kAlertTitle = QStringLiteral("🚨 חירום בקיוסק");
    inline static const QString kAlertMessage =
        QStringLiteral("נלחץ כפתור חירום בקיוסק של המעון. אנא צרו קשר עם הצוות מיידית.");

    explicit EmergencyKioskScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    Status status() const { return m_status; }
    QLabel *statusText() const { return m_statusText; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *copyButton(const QString &number) const;
    QPushButton *videoButton() const { return m_video; }

    QCoro::Task<> sendAlert();
    void copyNumber(const QString &number);

Q_SIGNALS:
    void alertEnded(bool sent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *bigNumberCard(const QString &number, const QString &label, const QString &strong, const QString &pale);
    void showStatus(Status status);

    QPointer<AuthProvider> m_auth;
    Status m_status = Status::sending;
    bool m_started = false;
    QWidget *m_statusCard = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_video = nullptr;
};

} // namespace nuvela
