#pragma once

// The children of one class, as a bottom sheet: every child of the daycare
// with a tick box, the class's current children ticked at first; saving
// sends the ticked children, in the order they were ticked. The opener
// hears of the outcome through its two callbacks.

#include "screens/owner/classes/class_assign_sheet.h"

#include <QCoro/QCoroTask>

class QCheckBox;

namespace nuvela {

class AssignChildrenSheet : public ClassAssignSheet {
    Q_OBJECT
public:
    AssignChildrenSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved, ErrorCallback onError,
                        QWidget *parent = nullptr);
    ~AssignChildrenSheet() override;

    const QList<qint64> &selection() const { return m_selection; }
    // The tick box of a child (null when the list has none).
    QCheckBox *childBox(qint64 childId) const;

    void setTicked(qint64 childId, bool ticked);
    QCoro::Task<> save();

private:
    QCoro::Task<bool> load() override;
    void rebuildRows() override;

    QList<qint64> m_selection;
};

} // namespace nuvela
