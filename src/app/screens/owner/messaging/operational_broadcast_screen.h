#pragma once

// "דיוור למעון": one operational message to all parents, all staff members
// or all managers of the daycare, by e-mail and push. A preview tells how
// many it reaches; "שלח" works only after a preview that found someone, and
// asks once more before sending. A large mailing waits for approval.

#include "services/messaging/message_followup_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class ProgressRing;

class OperationalBroadcastScreen : public QWidget {
    Q_OBJECT
public:
    explicit OperationalBroadcastScreen(AuthProvider *auth, QWidget *parent = nullptr);

    // The confirmation before a send; tests answer it. The default asks in
    // a dialog over the screen.
    using Confirm = std::function<QCoro::Task<bool>(QWidget *context, QString text)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    const QString &audience() const { return m_audience; }
    bool isBusy() const { return m_busy; }
    bool isPreviewReady() const { return m_previewReady; }
    std::optional<qint64> previewCount() const { return m_previewCount; }
    const std::optional<QString> &statusText() const { return m_statusText; }
    const QList<QPushButton *> &audienceChips() const { return m_chips; }
    QCheckBox *emailBox() const { return m_email; }
    QCheckBox *pushBox() const { return m_push; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *bodyField() const { return m_body; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *sendButton() const { return m_sendButton; }
    QWidget *previewBox() const { return m_previewBox; }
    QLabel *statusLabel() const { return m_status; }

    void chooseAudience(const QString &key);
    QCoro::Task<> preview();
    QCoro::Task<> send();

Q_SIGNALS:
    void previewEnded();
    void sendEnded();

private:
    void invalidatePreview();
    void render();

    QPointer<AuthProvider> m_auth;
    Confirm m_confirm;
    QString m_audience = QStringLiteral("parents");
    bool m_busy = false;
    bool m_previewReady = false;
    std::optional<qint64> m_previewCount;
    std::optional<qint64> m_previewEmailCount;
    QStringList m_previewSample;
    std::optional<QString> m_statusText;
    NuvelaAppBar *m_bar = nullptr;
    QWidget *m_form = nullptr;
    QList<QPushButton *> m_chips;
    QCheckBox *m_email = nullptr;
    QCheckBox *m_push = nullptr;
    QLineEdit *m_subject = nullptr;
    QLabel *m_bodyCounter = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_sendButton = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_previewBox = nullptr;
    QLabel *m_previewLine = nullptr;
    QVBoxLayout *m_sampleLines = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace nuvela
