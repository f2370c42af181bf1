#pragma once

// "הודעה": one message the daycare sent from a template, opened from a
// tapped notification, with its earlier replies and, while it has none, one
// button per answer code the notification carried. A tap sends that code
// with its label and closes the page with true; the back arrow closes it
// without a result.

#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;

// A sent message's conversation as the screens that show it read it: the
// conversation, or the text of the failure ("לא מחובר" without a session).
struct ConversationLoad {
    std::optional<Conversation> conversation;
    std::optional<QString> error;
};
QCoro::Task<ConversationLoad> loadMessageConversation(const QObject *context, AuthProvider *auth, qint64 outboxId);

class NotificationDetailScreen : public QWidget {
    Q_OBJECT
public:
    NotificationDetailScreen(qint64 outboxId, QList<int> actionCodes, AuthProvider *auth, QWidget *parent = nullptr);

    qint64 outboxId() const { return m_outboxId; }
    const QList<int> &actionCodes() const { return m_actionCodes; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    std::optional<int> selectedCode() const { return m_selectedCode; }
    const std::optional<QString> &error() const { return m_error; }
    NuvelaAppBar *appBar() const { return m_bar; }
    // The quick-reply buttons shown, in order (none without the bar).
    const QList<QPushButton *> &replyButtons() const { return m_buttons; }

    QCoro::Task<> load();
    QCoro::Task<> respond(int code, QString label);

Q_SIGNALS:
    void loadEnded();
    void respondEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void restyleButtons();

    qint64 m_outboxId;
    QList<int> m_actionCodes;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    bool m_sending = false;
    std::optional<int> m_selectedCode;
    std::optional<QString> m_error;
    std::optional<Conversation> m_conversation;
    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_state = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_actionsBar = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace nuvela
