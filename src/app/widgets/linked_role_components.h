#pragma once

// Ways for a person with several roles at the daycare to open another of
// them without signing out: app-bar buttons and a dashboard card.

#include <QWidget>

namespace nuvela {

// Buttons for an app bar's actions, one per linked role; follows the session.
class LinkedRoleAppBarActions : public QWidget {
    Q_OBJECT
public:
    explicit LinkedRoleAppBarActions(QWidget *parent = nullptr);
};

// "הכובעים שלך במעון": a card of the linked roles, for a home's dashboard.
class LinkedRolesDashboardCard : public QWidget {
    Q_OBJECT
public:
    explicit LinkedRolesDashboardCard(QWidget *parent = nullptr);
};

} // namespace nuvela
