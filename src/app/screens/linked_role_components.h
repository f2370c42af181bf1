#pragma once

// Ways for a person with several roles at the daycare to open another of
// them without signing out: app-bar buttons and a dashboard card.

#include "models/user_type.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QNetworkReply;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

// How each linked role presents itself.
struct LinkedRoleLook {
    QColor color;
    QString icon; // a glyph of the bundled set
    QString actionLabel;

    static LinkedRoleLook of(UserType role);
    // "מצב הורה — הילד שלי" for one child, else "מצב הורה — <n> ילדים".
    static QString parentTooltip(int childCount);
    // The children's names that are not empty, joined by ", "; without any,
    // "<n> ילד/ים רשומים".
    static QString parentSubtitle(const QStringList &childNames);
    // Opens the role (swap, page in the borrowed frame, return).
    static void open(QWidget *context, UserType role);
};

// Buttons for an app bar's actions, one per linked role; follows the session.
class LinkedRoleAppBarActions : public QWidget {
    Q_OBJECT
public:
    explicit LinkedRoleAppBarActions(QWidget *parent = nullptr);

    // The roles offered now, in the order shown.
    QList<UserType> roles() const { return m_roles; }

private:
    void rebuild();

    QPointer<AuthProvider> m_auth;
    QHBoxLayout *m_row = nullptr;
    QList<UserType> m_roles;
};

// One linked role on the dashboard card: avatar, title over subtitle and a
// button; the whole tile opens the role.
class LinkedRoleTile : public QFrame {
    Q_OBJECT
public:
    LinkedRoleTile(UserType role, const std::optional<QString> &photoUrl, const QString &title, const QString &subtitle,
                   std::function<void()> onTap, QWidget *parent = nullptr);
    ~LinkedRoleTile() override;

    UserType role() const { return m_role; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    UserType m_role;
    QString m_title;
    QString m_subtitle;
    std::function<void()> m_onTap;
};

// "הכובעים שלך במעון": a card of the linked roles, for a home's dashboard.
class LinkedRolesDashboardCard : public QWidget {
    Q_OBJECT
public:
    explicit LinkedRolesDashboardCard(QWidget *parent = nullptr);

    QList<LinkedRoleTile *> tiles() const;

private:
    void makeContents();
    void rebuild();

    QPointer<AuthProvider> m_auth;
    // Made with the card's heading, the first time it has a tile.
    QVBoxLayout *m_tiles = nullptr;
};

} // namespace nuvela
