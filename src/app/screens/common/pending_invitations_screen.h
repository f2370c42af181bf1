#pragma once

// The invitations waiting for the signed-in user (to a daycare's staff, as a
// parent or a contact), with an answer for each: accept, reject or a
// mistake, and for an invitation in conflict with the user's present daycare
// a sheet of the six answers. `PendingInvitationsBanner` counts them on a
// home and opens the list.

#include "models/staff_office.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class BottomSheet;
class NuvelaAppBar;

namespace pending_invitations_ui {

// "עובד/ת", "הורה", "ילד/ה", "איש/ת קשר", or the type itself.
QString entityLabel(const QString &entityType);
// The rows of the conflict sheet in order: label and the answer sent.
const QList<QPair<QString, QString>> &conflictAnswers();
// The banner's count from the reply's `count`: an integer as it is, a text
// of digits read, anything else 0.
int countOf(const QJsonValue &value);
// "יש לך הזמנה אחת ממתינה", else "יש לך <n> הזמנות ממתינות".
QString bannerText(int count);

} // namespace pending_invitations_ui

class PendingInvitationsScreen : public QWidget {
    Q_OBJECT
public:
    // Without `auth` the screen reads the signed-in state of the application.
    explicit PendingInvitationsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QList<Invitation> &invitations() const { return m_invitations; }
    bool isAnswering(qint64 id) const { return m_answering.contains(id); }

    QCoro::Task<> load();
    QCoro::Task<> respond(Invitation invitation, QString resolution);
    QCoro::Task<> showConflictSheet(Invitation invitation);

Q_SIGNALS:
    void loadEnded();
    void respondEnded();
    void conflictSheetOpened(BottomSheet *sheet);

private:
    AuthProvider *auth() const;
    void rebuild();
    QWidget *card(const Invitation &invitation, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<Invitation> m_invitations;
    QSet<qint64> m_answering;

    NuvelaAppBar *m_bar = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_loadingView = nullptr;
    QLabel *m_message = nullptr;
    QScrollArea *m_messageView = nullptr;
    QScrollArea *m_listView = nullptr;
    QVBoxLayout *m_list = nullptr;
};

class PendingInvitationsBanner : public QWidget {
    Q_OBJECT
public:
    explicit PendingInvitationsBanner(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    int count() const { return m_count; }
    bool isLoading() const { return m_loading; }
    // The panel and its text exist once a count has been shown.
    QWidget *panel() const { return m_panel; }
    QLabel *textLabel() const { return m_text; }

    // Counts the invitations (the first count is asked by itself once the
    // event loop turns, unless asked for before).
    QCoro::Task<> load();
    // Opens the list and counts again once it is closed.
    QCoro::Task<> openList();

Q_SIGNALS:
    void loadEnded();

private:
    AuthProvider *auth() const;
    void makePanel();
    void refresh();

    QPointer<AuthProvider> m_auth;
    int m_count = 0;
    bool m_loading = true;
    bool m_asked = false;
    QWidget *m_panel = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace nuvela
