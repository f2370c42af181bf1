#pragma once

// "מרכז תקשורת": the owner's communication centre, one page of seven tabs:
// composing a message, the internal messages the owner receives, the
// outgoing messages and the replies to them, a scratch list of missing
// things, the daycare's invitations and an overview of the message channels.
// The internal messages are loaded once after the first frame and again
// after each send and each refresh of the inbox.
//
// Each tab is built the first time it is shown. Tabs marked to keep their
// state stay built while the owner moves between tabs; the inbox is built
// anew each time it is shown (its list lives in the owner's holder).

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace nuvela {

class AuthProvider;
class ComposeMessageSheet;
class NuvelaAppBar;
class OwnerProvider;

class MessagesScreen : public QWidget {
    Q_OBJECT
public:
    // The tabs, in their order.
    enum Tab { compose, inbox, outbox, replies, missingThings, invitations, permissions };

    explicit MessagesScreen(OwnerProvider *owner = nullptr, AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    int currentTab() const { return m_current; }
    void selectTab(int index);
    // The tab's body while it is built, else null.
    QWidget *tabPage(int index) const;
    ComposeMessageSheet *composeSheet() const;
    QToolButton *tabButton(int index) const;
    NuvelaAppBar *appBar() const { return m_bar; }
    int loadCount() const { return m_loads; }

    // Reloads the owner's internal messages; a failure shows the holder's
    // error in a snack bar and keeps the list it had.
    QCoro::Task<> load();

Q_SIGNALS:
    void loadEnded();
    void tabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TabSpec {
        QString label;
        QString icon;
        // Stays built once shown.
        bool keepsState = true;
        std::function<QWidget *()> build;
    };
    QList<TabSpec> tabSpecs();
    void showTab(int index);

    QPointer<OwnerProvider> m_owner;
    QPointer<AuthProvider> m_auth;
    QList<TabSpec> m_specs;
    QList<QPointer<QWidget>> m_pages;
    int m_current = -1;
    bool m_started = false;
    int m_loads = 0;
    NuvelaAppBar *m_bar = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QStackedWidget *m_stack = nullptr;
};

} // namespace nuvela
