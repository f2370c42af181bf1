#pragma once

// The owner home's "ילדים" tab: the children list (searchable, sorted by
// first name, last name or class, optionally grouped under class headers)
// with a menu of actions per child, and the child journal. Works on the
// children the owner's data holder last loaded.

#include "models/child.h"
#include "screens/owner/people/owner_people_tab.h"

class QPushButton;
class QToolButton;

namespace nuvela {

class OwnerChildrenTab : public OwnerPeopleTab {
    Q_OBJECT
public:
    explicit OwnerChildrenTab(OwnerHomeScreen *home, QWidget *parent = nullptr);

    QPushButton *sortButton(const QString &sortBy) const;
    QToolButton *groupButton() const { return m_group; }
    // The group titles shown now, in order.
    QStringList groupTitles() const;

    // Runs a card menu's action ("edit", "view", "invite_parent", "health",
    // "development", "documents", "delete"); any other value does nothing.
    QCoro::Task<> handleChildAction(QString action, Child child);
    QCoro::Task<> inviteParentForChild(Child child);

protected:
    void rebuild() override;
    void setSegment(int segment) override;
    void setSearch(const QString &text) override;
    QCoro::Task<> reload() override;

private:
    QWidget *cardFor(const Child &child, QWidget *parent);

    QList<QPushButton *> m_sortButtons;
    QToolButton *m_group = nullptr;
    QStringList m_groupTitles;
};

} // namespace nuvela
