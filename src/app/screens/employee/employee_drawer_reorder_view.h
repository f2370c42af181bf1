#pragma once

// What the staff drawer shows while its edit mode is on: a header bar
// ("סידור תפריט", "שמור", "ביטול"), the hint, and the drawer's entries as
// cards that can be dragged into a new order. Every drag becomes the
// home's drawer order at once; "שמור" also stores it for the daycare.

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace nuvela {

class EmployeeHomeScreen;

class EmployeeDrawerReorderView : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDrawerReorderView(EmployeeHomeScreen *home, QWidget *parent = nullptr);

    // The rows' ids in view order.
    QStringList rowIds() const;
    // One drag as the list reports it (a later target counts before the removal).
    void moveRow(int oldIndex, int newIndex);
    void save();
    void cancel();

private:
    void adoptViewOrder();

    QPointer<EmployeeHomeScreen> m_home;
    QListWidget *m_list = nullptr;
};

} // namespace nuvela
