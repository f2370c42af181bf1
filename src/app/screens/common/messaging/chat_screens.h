/*
 * Declares three Qt widgets that share one shape. Each keeps the backend's rows as QJsonObject
 * lists, holds its AuthProvider through a QPointer and does its slow work in QCoro coroutines,
 * whose ends are announced by signals such as loadEnded. The const getters let a caller read the
 * resulting state after such a signal. Choosing a contact in the sheet yields a conversation id
 * and a name, which are also what the thread screen is constructed with.
 */
#pragma once

// One-to-one chat between parents and the daycare's managers: the list of
// the signed-in user's conversations (loaded again every 15 seconds), one
// conversation's thread (new messages fetched every 10 seconds) and the
// sheet in which a parent chooses the manager to write to. Everything lives
// in the backend; nothing is kept on the device.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "widgets/frame/bottom_sheet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ClockTimer;
class NuvelaAppBar;
class ProgressRing;

class ChatConversationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChatConversationsScreen(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // Hands out a reference to the member itself, so a caller that needs these rows beyond a later
    // load has to take a copy.
    const QList<QJsonObject> &conversations() const { return m_conversations; }
    int loadCount() const { return m_loads; }
    QToolButton *newButton() const { return m_fab; }
    NuvelaAppBar *appBar() const { return m_bar; }
    // The conversation cards shown, in order.
    const QList<QWidget *> &cards() const { return m_cards; }

    QCoro::Task<> load();
    // Both strings are taken by value because a coroutine keeps its parameters in its own frame; a
    // reference could dangle once the coroutine has suspended and the caller has moved on.
    QCoro::Task<> openConversation(QString conversationId, QString name);
    QCoro::Task<> startNewConversation();

Q_SIGNALS:
    void loadEnded();
    void sheetOpened(QWidget *sheet);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    // Not owned: the pointer turns null when the provider is destroyed, so a coroutine has to test
    // it again after a suspension.
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    // Starts true, so isLoading() already answers true before load() has been called for the first
    // time.
    bool m_loading = true;
    int m_loads = 0;
    QList<QJsonObject> m_conversations;
    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_cards;
    QToolButton *m_fab = nullptr;
    ClockTimer *m_timer = nullptr;
};

// "שיחה חדשה": the parent's daycare managers; a tap closes the sheet with
// {conversation_id, name}.
class NewConversationSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit NewConversationSheet(AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &contacts() const { return m_contacts; }
    QLabel *leadLine() const { return m_lead; }
    const QList<QWidget *> &rows() const { return m_rows; }

    QCoro::Task<> loadContacts();
    void selectContact(const QJsonObject &contact);

Q_SIGNALS:
    void loadEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    QList<QJsonObject> m_contacts;
    QLabel *m_lead = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_none = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_rows;
};

class ChatMessagesScreen : public QWidget {
    Q_OBJECT
public:
    ChatMessagesScreen(QString conversationId, QString otherName, AuthProvider *auth, QWidget *parent = nullptr);

    const QString &conversationId() const { return m_conversationId; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    const QList<QJsonObject> &messages() const { return m_messages; }
    QPlainTextEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_send; }
    NuvelaAppBar *appBar() const { return m_bar; }
    int pollCount() const { return m_polls; }

    QCoro::Task<> loadMessages();
    QCoro::Task<> pollNew();
    QCoro::Task<> send();

Q_SIGNALS:
    void loadEnded();
    void pollEnded();
    void sendEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Qt passes in only the events of objects on which this screen was installed as a filter;
    // returning true keeps an event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void scrollToBottom();
    void fitBubbles();

    QString m_conversationId;
    QString m_otherName;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    bool m_sending = false;
    int m_polls = 0;
    QList<QJsonObject> m_messages;
    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_views = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QToolButton *m_send = nullptr;
    ProgressRing *m_sendingRing = nullptr;
    ClockTimer *m_timer = nullptr;
};

} // namespace nuvela
