#pragma once

// The parent's messages: "שלח" (the compose sheet), "נכנס" (the in-app
// messages and what the daycare sent the parent on every channel, with a
// search) and "יוצא" (the parent's own WhatsApp and SMS replies). The home's
// messages tab shows the three tabs as they are; ParentMessagesScreen
// shows them as a page of its own, titled "הודעות".

#include "models/message.h"
#include "services/parent/parent_tabs_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ComposeMessageSheet;

// The incoming tab.
class ParentInboxTab : public QWidget {
    Q_OBJECT
public:
    explicit ParentInboxTab(AuthProvider *auth, QWidget *parent = nullptr);

    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<parent_tabs::InRow> &rows() const { return m_rows; }
    // The rows the list shows now (after the search).
    QList<parent_tabs::InRow> shownRows() const;
    QString emptyText() const;
    QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
    void loadEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<parent_tabs::InRow> m_rows;
    QString m_searchText;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QVBoxLayout *m_list = nullptr;
};

// The outgoing tab.
class ParentOutboxTab : public QWidget {
    Q_OBJECT
public:
    explicit ParentOutboxTab(AuthProvider *auth, QWidget *parent = nullptr);

    QCoro::Task<> load();
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<InboxItem> &items() const { return m_items; }

Q_SIGNALS:
    void loadEnded();

private:
    void render();

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<InboxItem> m_items;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QVBoxLayout *m_list = nullptr;
};

class ParentMessagesContent : public QWidget {
    Q_OBJECT
public:
    explicit ParentMessagesContent(AuthProvider *auth, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    ComposeMessageSheet *compose() const { return m_compose; }
    ParentInboxTab *inbox() const { return m_inbox; }
    ParentOutboxTab *outbox() const { return m_outbox; }

private:
    QTabWidget *m_tabs = nullptr;
    ComposeMessageSheet *m_compose = nullptr;
    ParentInboxTab *m_inbox = nullptr;
    ParentOutboxTab *m_outbox = nullptr;
};

class ParentMessagesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentMessagesScreen(AuthProvider *auth, QWidget *parent = nullptr);
    ParentMessagesContent *content() const { return m_content; }

private:
    ParentMessagesContent *m_content = nullptr;
};

} // namespace nuvela
