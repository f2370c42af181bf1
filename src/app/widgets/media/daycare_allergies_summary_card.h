#pragma once

// The allergies of a list of children at a glance: one chip per allergy
// label with the number of children under it; a chip opens the list of
// those children, and a tap on a name runs the embedding screen's action
// with that child. Shows nothing while no child of the list is marked
// allergic. Give it a new list with setChildren whenever the list changes.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>

#include <functional>

class QLabel;

namespace nuvela {

class FlowLayout;

class DaycareAllergiesSummaryCard : public QFrame {
    Q_OBJECT
public:
    using ChildTap = std::function<void(const Child &)>;

    DaycareAllergiesSummaryCard(QList<Child> children, ChildTap onChildTap, QWidget *parent = nullptr);

    void setChildren(QList<Child> children);
    // The chips shown now, in their order.
    QList<QAbstractButton *> chips() const;

    // The list of one label's children over the window; a tap on a name
    // closes it and then runs the action.
    QCoro::Task<> showLabel(QString label, QList<Child> children);

private:
    void rebuild();

    QList<Child> m_children;
    ChildTap m_onChildTap;
    FlowLayout *m_chips = nullptr;
};

} // namespace nuvela
