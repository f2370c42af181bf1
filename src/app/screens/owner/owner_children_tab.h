#pragma once

// The owner home's "ילדים" tab: the children list (searchable, sorted by
// first name, last name or class, optionally grouped under class headers)
// with a menu of actions per child, and the child journal. Works on the
// children the owner's data holder last loaded.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class OwnerHomeScreen;

class OwnerChildrenTab : public QWidget {
    Q_OBJECT
public:
    explicit OwnerChildrenTab(OwnerHomeScreen *home, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *segmentButton(int segment) const;
    QPushButton *sortButton(const QString &sortBy) const;
    QToolButton *groupButton() const { return m_group; }
    QPushButton *addButton() const { return m_add; }
    // The cards and group titles shown now, in order.
    QList<QWidget *> cards() const;
    QStringList groupTitles() const;

    // Runs a card menu's action ("edit", "view", "invite_parent", "health",
    // "development", "documents", "delete"); any other value does nothing.
    QCoro::Task<> handleChildAction(QString action, Child child);
    QCoro::Task<> inviteParentForChild(Child child);

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *cardFor(const Child &child, QWidget *parent);
    QCoro::Task<> openAndReload(QString screen, QString title, QVariant arguments);

    QPointer<OwnerHomeScreen> m_home;
    bool m_rebuildPending = false;
    QStackedWidget *m_body = nullptr; // loading, content
    QStackedWidget *m_segments = nullptr; // list, journal
    QPushButton *m_segmentButtons[2] = {nullptr, nullptr};
    QLineEdit *m_search = nullptr;
    QPushButton *m_add = nullptr;
    QList<QPushButton *> m_sortButtons;
    QToolButton *m_group = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
