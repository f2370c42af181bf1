#pragma once

// The staff member's message centre: "שלח" (the composer), "נכנס" (the
// replies parents sent back over outside channels, with a search) and
// "יוצא" (the messages that went out). Each list tab loads when it is first
// opened and keeps its list while the staff member switches tabs; F5
// reloads the tab shown.

#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ComposeMessageSheet;

// One list tab: loading, the error, the empty text or the rows.
class MessageListTab : public QWidget {
    Q_OBJECT
public:
    enum class Box { inbox, outbox };
    MessageListTab(Box box, AuthProvider *auth, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    int loadCount() const { return m_loads; }
    // The rows shown now (the inbox after its search).
    int shownCount() const;
    QLineEdit *searchField() const { return m_search; }
    QLabel *stateLabel() const { return m_stateText; }

    QCoro::Task<> load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Box m_box;
    QPointer<AuthProvider> m_auth;
    bool m_started = false;
    bool m_loading = true;
    int m_loads = 0;
    QString m_error;
    QList<InboxItem> m_inbox;
    QList<OutboxItem> m_outbox;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_stateText = nullptr;
    QVBoxLayout *m_list = nullptr;
};

class EmployeeMessagesScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeMessagesScreen(AuthProvider *auth, QWidget *parent = nullptr);

    // 0 "שלח", 1 "נכנס", 2 "יוצא".
    int currentTab() const;
    void selectTab(int index);
    ComposeMessageSheet *composeTab() const { return m_compose; }
    MessageListTab *inboxTab() const { return m_inbox; }
    MessageListTab *outboxTab() const { return m_outbox; }

private:
    QWidget *m_tabs = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QStackedWidget *m_pages = nullptr;
    ComposeMessageSheet *m_compose = nullptr;
    MessageListTab *m_inbox = nullptr;
    MessageListTab *m_outbox = nullptr;
};

} // namespace nuvela
