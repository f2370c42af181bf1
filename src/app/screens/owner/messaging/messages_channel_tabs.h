#pragma once

// The two tabs of the communication centre over outside channels:
// "יוצאות", the messages the system sent with their delivery state, and
// "תגובות נכנסות", the replies that came back; each with its channel
// filter. A row opens the conversation view: one outgoing message with all
// its replies.

#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;

// The chips "הכל", "WhatsApp", "SMS" (and "מייל", "פוש" unless
// `incomingOnly`); a tap on any chip, the chosen one too, calls `changed`.
class ChannelFilterBar : public QWidget {
    Q_OBJECT
public:
    ChannelFilterBar(const QString &selected, bool incomingOnly, std::function<void(const QString &)> changed,
                     QWidget *parent = nullptr);
    void setSelected(const QString &key);
    const QList<QPushButton *> &chips() const { return m_chips; }

private:
    QList<QPushButton *> m_chips;
};

// The outgoing list or the replies list, loaded once when first shown and
// again on every chip and on F5; only the reply of the latest load is shown.
class ChannelMessagesTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { outbox, replies };
    ChannelMessagesTab(Kind kind, AuthProvider *auth, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &channel() const { return m_channel; }
    const QList<OutboxItem> &outboxItems() const { return m_outbox; }
    const QList<InboxItem> &replyItems() const { return m_replies; }
    ChannelFilterBar *filterBar() const { return m_filter; }
    QLabel *stateLabel() const { return m_state; }
    // The rows shown, in order.
    QList<QWidget *> rows() const { return m_rows; }

    QCoro::Task<> load();
    void chooseChannel(const QString &key);

Q_SIGNALS:
    void loadEnded();
    void conversationOpened(QWidget *page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void open(qint64 outboxId);

    Kind m_kind;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    quint64 m_latestLoad = 0;
    std::optional<QString> m_error;
    QString m_channel = QStringLiteral("all");
    QList<OutboxItem> m_outbox;
    QList<InboxItem> m_replies;
    ChannelFilterBar *m_filter = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_state = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_rows;
};

// "פרטי הודעה": one outgoing message and its replies, loaded once.
class ConversationScreen : public QWidget {
    Q_OBJECT
public:
    ConversationScreen(qint64 outboxId, AuthProvider *auth, QWidget *parent = nullptr);

    qint64 outboxId() const { return m_outboxId; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<Conversation> &conversation() const { return m_conversation; }
    NuvelaAppBar *appBar() const { return m_bar; }

    QCoro::Task<> load();

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    qint64 m_outboxId;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<Conversation> m_conversation;
    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_state = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace nuvela
