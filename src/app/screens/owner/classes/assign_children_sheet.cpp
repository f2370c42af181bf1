/*
 * Lets the owner tick which children belong to a class and sends the resulting ids. The ticked ids
 * in m_selection are the authority and the boxes only mirror them: load() seeds the list from the
 * children's current class, rebuildRows() draws boxes from it, and setTicked() changes both
 * together. save() sends the list as it stands, even when empty. Both coroutines check after their
 * wait that the sheet still exists and is open.
 */
#include "screens/owner/classes/assign_children_sheet.h"

#include "models/child.h"
#include "providers/owner_provider.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AssignChildrenSheet::AssignChildrenSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved,
                                         ErrorCallback onError, QWidget *parent)
    : ClassAssignSheet(owner, std::move(daycareClass), std::move(onSaved), std::move(onError), 0.65,
                       u"AssignChildren"_s, u"שיוך ילדים לכיתה"_s, u"שמור שיוך"_s, parent)
{
    m_save->setFixedHeight(48);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

AssignChildrenSheet::~AssignChildrenSheet() = default;

QCoro::Task<bool> AssignChildrenSheet::load()
{
    // The sheet or the provider can be destroyed while the request runs, so both are held weakly
    // and tested again after the wait.
    const QPointer<AssignChildrenSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        co_await owner->loadChildren();
        if (!self || !self->isOpen())
            co_return false;
        // Adds without clearing, so ids already in the selection keep their place and are not
        // doubled. Children without a class are passed over.
        if (owner)
            for (const Child &child : owner->children())
                if (child.classId && *child.classId == m_class.id && !m_selection.contains(child.id))
                    m_selection.append(child.id);
    }
    co_return self && self->isOpen();
}

QCheckBox *AssignChildrenSheet::childBox(qint64 childId) const
{
    // The name must match the one rebuildRows() gives the box: child 42 is AssignChild_42.
    return list_parts::shownChild<QCheckBox>(m_scroll->widget(), u"AssignChild_"_s + QString::number(childId));
}

void AssignChildrenSheet::rebuildRows()
{
    const QList<Child> children = m_owner ? m_owner->children() : QList<Child>();
    // A fingerprint of what the rows show, such as "7:A B;" for id 7 with names A and B. A changed
    // id, name or order forces a redraw; ticks are left out because they are synced separately.
    QByteArray drawn;
    for (const Child &child : children)
        drawn += QByteArray::number(child.id) + ':' + child.firstName.toUtf8() + ' ' + child.lastName.toUtf8() + ';';
    // The trailing stretch counts as an item, so a drawn list without children also takes this
    // short path.
    if (drawn == m_drawn && m_rows->count() > 0) {
        for (const Child &child : children)
            if (QCheckBox *box = childBox(child.id)) {
                const QSignalBlocker block(box);
                box->setChecked(m_selection.contains(child.id));
            }
        return;
    }
    m_drawn = drawn;
    page_parts::clearLayout(m_rows);
    QWidget *list = m_scroll->widget();
    for (const Child &child : children) {
        const QString name = child.firstName.isEmpty() && child.lastName.isEmpty()
            ? u"ילד #"_s + QString::number(child.id)
            : child.fullName();
        auto *box = new QCheckBox(name, list);
        box->setObjectName(u"AssignChild_"_s + QString::number(child.id));
        // Set before the connection below, so the initial tick does not call setTicked().
        box->setChecked(m_selection.contains(child.id));
        AppTheme::setStyle(box, u"QCheckBox { color: @text; font-size: @fs(15); padding: 6px 4px; }"_s);
        const qint64 id = child.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
        m_rows->addWidget(box);
        box->show();
    }
    m_rows->addStretch();
}

// Ticking appends, so unticking 3 in [3, 5] and ticking it again gives [5, 3]. Ticking an id
// already present changes nothing.
void AssignChildrenSheet::setTicked(qint64 childId, bool ticked)
{
    if (ticked && !m_selection.contains(childId))
        m_selection.append(childId);
    else if (!ticked)
        m_selection.removeAll(childId);
    if (QCheckBox *box = childBox(childId)) {
        // Blocked so that updating the box does not emit toggled and re-enter this method.
        const QSignalBlocker block(box);
        box->setChecked(ticked);
    }
}

QCoro::Task<> AssignChildrenSheet::save()
{
    // Ignores the press while a save is running, when the provider is gone, or while it is
    // loading.
    if (m_saving || !m_owner || m_owner->isLoading())
        co_return;
    const QPointer<AssignChildrenSheet> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    beginSave();
    const OwnerProvider::Reply reply = co_await owner->assignChildrenToClass(m_class.id, m_selection);
    if (!self || !self->isOpen())
        co_return;
    co_await endSave(reply, false);
}

} // namespace nuvela

#include "moc_assign_children_sheet.cpp"
