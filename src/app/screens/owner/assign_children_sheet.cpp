/*
 * Shows the daycare's children with tick boxes and assigns the ticked ones to one class. The
 * constructor builds a loading view and a hidden body, then posts bootstrap(), which loads the
 * children, ticks those already in the class and swaps the two views. m_selection is the source of
 * truth: the boxes are set from it, and their toggles go back into it through setTicked(). save()
 * sends that list and reports through the callbacks. Both coroutines recheck that the sheet exists
 * and is open after a wait, because it can be closed or destroyed meanwhile.
 */
#include "screens/owner/assign_children_sheet.h"

#include "models/child.h"
#include "providers/owner_provider.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/custom_button.h"
#include "widgets/progress_ring.h"
#include "widgets/screen_a11y.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AssignChildrenSheet::AssignChildrenSheet(OwnerProvider *owner, DaycareClass daycareClass, SavedCallback onSaved,
                                         ErrorCallback onError, QWidget *parent)
    : BottomSheet(0.65, parent),
      m_owner(owner),
      m_class(std::move(daycareClass)),
      m_onSaved(std::move(onSaved)),
      m_onError(std::move(onError))
{
    setObjectName(u"AssignChildrenSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);

    m_loadingView = new QWidget(panel());
    {
        auto *box = new QVBoxLayout(m_loadingView);
        auto *ring = new ProgressRing(36, 3, m_loadingView);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    }
    content()->addWidget(m_loadingView, 1);

    m_body = new QWidget(panel());
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *title = new QLabel(u"שיוך ילדים לכיתה"_s, m_body);
    title->setObjectName(u"AssignChildrenTitle"_s);
    AppTheme::setStyle(title, u"color: @heading; font-size: @fs(19); font-weight: bold;"_s);
    column->addWidget(title);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(u"AssignChildrenList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below makes the scroll area its owner.
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(AppTheme::Space::xs);
    m_scroll->setWidget(rows);
    column->addWidget(m_scroll, 1);
    m_save = new CustomButton(u"שמור שיוך"_s, m_body);
    m_save->setObjectName(u"AssignChildrenSave"_s);
    m_save->setFixedHeight(48);
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    content()->addWidget(m_body, 1);
    m_body->hide();

    if (m_owner) {
        // A provider change can alter isLoading(), so the button is always refreshed. Rows wait
        // until bootstrap() has cleared m_loading and drawn them itself.
        connect(m_owner, &OwnerProvider::changed, this, [this] {
            refreshSaveButton();
            if (!m_loading)
                rebuildRows();
        });
    }
    refreshSaveButton();

    // Deferred to the event loop so that the opener can connect to opened() first. Without an
    // owner bootstrap() never suspends, so a direct call would emit the signal inside the
    // constructor.
    const QPointer<AssignChildrenSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->bootstrap();
    });
}

AssignChildrenSheet::~AssignChildrenSheet() = default;

QCoro::Task<> AssignChildrenSheet::bootstrap()
{
    const QPointer<AssignChildrenSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        co_await owner->loadChildren();
        if (!self || !self->isOpen())
            co_return;
        // With class 4 and children 7 (class 4), 9 (class 5) and 12 (class 4), the selection
        // becomes 7, 12. The contains() test keeps an id that was ticked during the load from
        // being added twice.
        if (owner)
            for (const Child &child : owner->children())
                if (child.classId && *child.classId == m_class.id && !m_selection.contains(child.id))
                    m_selection.append(child.id);
    }
    if (!self || !self->isOpen())
        co_return;
    m_loading = false;
    m_loadingView->hide();
    m_body->show();
    rebuildRows();
    Q_EMIT opened();
}

// Boxes replaced by rebuildRows() keep their object name until deleteLater() takes effect, so two
// can match. The replaced one was hidden explicitly and is skipped; a hidden parent does not make
// isHidden() true.
QCheckBox *AssignChildrenSheet::childBox(qint64 childId) const
{
    for (QCheckBox *box : m_scroll->widget()->findChildren<QCheckBox *>(u"AssignChild_"_s + QString::number(childId)))
        if (!box->isHidden())
            return box;
    return nullptr;
}

// Builds a fingerprint of ids and names, such as "7:A B;9:C D;". While it is unchanged the
// existing boxes stay and just have their ticks synchronised; otherwise the rows are replaced.
void AssignChildrenSheet::rebuildRows()
{
    const QList<Child> children = m_owner ? m_owner->children() : QList<Child>();
    QByteArray drawn;
    for (const Child &child : children)
        drawn += QByteArray::number(child.id) + ':' + child.firstName.toUtf8() + ' ' + child.lastName.toUtf8() + ';';
    // The closing stretch makes the count at least 1 after a first draw, so the count test lets an
    // empty list, whose fingerprint equals the initial m_drawn, be laid out once.
    if (drawn == m_drawn && m_rows->count() > 0) {
        for (const Child &child : children)
            if (QCheckBox *box = childBox(child.id)) {
                const QSignalBlocker block(box);
                box->setChecked(m_selection.contains(child.id));
            }
        return;
    }
    m_drawn = drawn;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding comes first so that childBox() ignores this box while it waits for deletion.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *list = m_scroll->widget();
    for (const Child &child : children) {
        const QString name = child.firstName.isEmpty() && child.lastName.isEmpty()
            ? u"ילד #"_s + QString::number(child.id)
            : child.fullName();
        auto *box = new QCheckBox(name, list);
        box->setObjectName(u"AssignChild_"_s + QString::number(child.id));
        box->setChecked(m_selection.contains(child.id));
        AppTheme::setStyle(box, u"QCheckBox { color: @text; font-size: @fs(15); padding: 6px 4px; }"_s);
        // The toggle handler outlives the local list, so it captures the id by value rather than
        // the child.
        const qint64 id = child.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
        m_rows->addWidget(box);
        // A new child widget counts as hidden until shown, and childBox() would skip it until the
        // layout got round to showing it.
        box->show();
    }
    m_rows->addStretch();
}

// Keeps the ids unique and in tick order. From 7, 12, unticking 7 leaves 12, and ticking it again
// gives 12, 7. The selection is updated even when no box has been drawn for the child.
void AssignChildrenSheet::setTicked(qint64 childId, bool ticked)
{
    if (ticked && !m_selection.contains(childId))
        m_selection.append(childId);
    else if (!ticked)
        m_selection.removeAll(childId);
    if (QCheckBox *box = childBox(childId)) {
        // Without the blocker, setChecked() would emit toggled and call this method again.
        const QSignalBlocker block(box);
        box->setChecked(ticked);
    }
}

void AssignChildrenSheet::refreshSaveButton()
{
    m_save->setLoading(m_saving);
    m_save->setDisabledFlag(m_saving || (m_owner && m_owner->isLoading()));
}

QCoro::Task<> AssignChildrenSheet::save()
{
    const QPointer<AssignChildrenSheet> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // m_saving is set before the first wait, so a second click during a save stops here. An empty
    // selection is not rejected and is sent as it is.
    if (m_saving || !owner || owner->isLoading())
        co_return;
    m_saving = true;
    refreshSaveButton();
    const OwnerProvider::Reply reply = co_await owner->assignChildrenToClass(m_class.id, m_selection);
    if (!self || !self->isOpen())
        co_return;
    m_saving = false;
    refreshSaveButton();
    if (!reply || !owner) {
        // Nothing came back: a failure, with the holder's text when it has
        // one (without a session it has none, and nothing was saved).
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        if (m_onError)
            m_onError(error && !error->isEmpty() ? *error : u"שגיאה בשמירה"_s);
        // The callback may have destroyed the sheet, so the pointer is tested again before the
        // signal.
        if (self)
            Q_EMIT self->saveEnded();
        co_return;
    }
    // The classes are reloaded before m_onSaved runs, so the opener is told after the reload has
    // finished.
    co_await owner->loadClasses();
    if (!self || !self->isOpen())
        co_return;
    if (m_onSaved)
        m_onSaved();
    if (self)
        Q_EMIT self->saveEnded();
}

// m_closed is not reset once set, so a load or save that resumes afterwards returns without
// touching the views or calling a callback.
void AssignChildrenSheet::hideEvent(QHideEvent *event)
{
    BottomSheet::hideEvent(event);
    // The navigator hides a sheet as it closes it; a minimised window does not count.
    if (!event->spontaneous())
        m_closed = true;
}

} // namespace nuvela

#include "moc_assign_children_sheet.cpp"
