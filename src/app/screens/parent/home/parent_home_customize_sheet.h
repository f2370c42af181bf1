#pragma once

// The sheet in which the parent orders the home tab's cards and switches
// off those not wanted: one row per card with a drag handle, its label and
// a switch; "איפוס לברירת מחדל" and "שמירה". It stores what the parent
// chose and answers the new layout; dismissed, it stores and answers
// nothing.

#include "services/parent/parent_home_card_layout.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class ParentHomeCustomizeSheet : public BottomSheet {
    Q_OBJECT
public:
    ParentHomeCustomizeSheet(const ParentHomeLayout &layout, QString scope, QWidget *parent = nullptr);

    // Opens the sheet over `context` with a copy of `layout`.
    static QCoro::Task<std::optional<ParentHomeLayout>> show(QWidget *context, ParentHomeLayout layout, QString scope);

    const ParentHomeLayout &workingLayout() const { return m_layout; }
    QStringList rowIds() const { return m_layout.order; }
    QCheckBox *switchFor(const QString &id) const;
    QWidget *handleFor(const QString &id) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *resetButton() const { return m_reset; }

    // One drag from row `from` to the target `to` (a later target counts
    // before the removal).
    void moveRow(int from, int to);
    void setShown(const QString &id, bool shown);
    void save();
    void resetToDefault();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildRows();
    // The drag target under `y` of the rows' area.
    int targetIndexAt(int y) const;

    ParentHomeLayout m_layout;
    QString m_scope;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    int m_dragFrom = -1;
};

// The layout a closed sheet answers, packed in its result.
QVariant packLayout(const ParentHomeLayout &layout);
std::optional<ParentHomeLayout> unpackLayout(const QVariant &value);

} // namespace nuvela
