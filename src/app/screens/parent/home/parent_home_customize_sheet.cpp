/*
 * Lets the parent reorder and switch off cards on a working copy of the layout, m_layout. Rows are
 * not edited in place: a move or a switch changes the copy and rebuildRows() makes the rows anew
 * in its order, so the index of a row is its index in the order list. Save and reset write to the
 * layout store under m_scope and then finish the sheet with a packed layout, which show() awaits
 * and unpacks. A drag is followed through an event filter on the handles: the press notes the row,
 * the release finds the target.
 */
#include "screens/parent/home/parent_home_customize_sheet.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// A sheet answers with a QVariant, so the layout travels as a map of two string lists.
// unpackLayout() reads the same two keys, so they have to change together.
QVariant packLayout(const ParentHomeLayout &layout)
{
    return QVariantMap{{u"order"_s, layout.order}, {u"hidden"_s, layout.hidden}};
}

std::optional<ParentHomeLayout> unpackLayout(const QVariant &value)
{
    // An invalid value, or one of another type, means that there is no layout. A map without one
    // of the keys still gives a layout, with an empty list in that place.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    return ParentHomeLayout{map.value(u"order"_s).toStringList(), map.value(u"hidden"_s).toStringList()};
}

ParentHomeCustomizeSheet::ParentHomeCustomizeSheet(const ParentHomeLayout &layout, QString scope, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_layout(layout),
      m_scope(std::move(scope))
{
    setObjectName(u"ParentHomeCustomizeSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QVBoxLayout *content = this->content();
    content->setContentsMargins(AppTheme::Space::xl, 0, AppTheme::Space::xl, AppTheme::Space::xl);
    content->setSpacing(AppTheme::Space::s);
    auto *title = new QLabel(u"התאמה אישית של עמוד הבית"_s, panel());
    title->setObjectName(u"ParentCustomizeTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    content->addWidget(title);
    auto *hint = new QLabel(u"גרור כדי לסדר מחדש, וכבה כרטיסים שלא מעניינים אותך."_s, panel());
    hint->setWordWrap(true);
    AppTheme::setStyle(hint, u"color: @muted; font-size: @fs(13);"_s);
    content->addWidget(hint);

    m_rowsHost = new QWidget(panel());
    m_rowsHost->setObjectName(u"ParentCustomizeRows"_s);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    m_rows->setSpacing(AppTheme::Space::xs);
    content->addWidget(m_rowsHost);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::m);
    m_reset = new QPushButton(appIcon(u"refresh"_s, QColor::fromRgb(AppTheme::kMain)), u"איפוס לברירת מחדל"_s, panel());
    m_reset->setObjectName(u"ParentCustomizeReset"_s);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setMinimumHeight(44);
    AppTheme::setStyle(m_reset,
                       u"QPushButton { background: @surface; color: @main; border: 1px solid @main; "
                       u"border-radius: 12px; font-weight: bold; padding: 0 8px; }"_s);
    m_save = new QPushButton(appIcon(u"check"_s, QColor(Qt::white)), u"שמירה"_s, panel());
    m_save->setObjectName(u"ParentCustomizeSave"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(44);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; "
                       u"font-weight: bold; padding: 0 8px; }"_s);
    connect(m_reset, &QPushButton::clicked, this, &ParentHomeCustomizeSheet::resetToDefault);
    connect(m_save, &QPushButton::clicked, this, &ParentHomeCustomizeSheet::save);
    buttons->addWidget(m_reset, 1);
    buttons->addWidget(m_save, 1);
    content->addLayout(buttons);
    // Comes last, as it fills m_rows, which has to exist by then.
    rebuildRows();
}

// The layout and the scope come by value, so the coroutine holds copies of its own. An empty
// result means that the sheet closed through neither save nor reset, as both of them finish with a
// map.
QCoro::Task<std::optional<ParentHomeLayout>> ParentHomeCustomizeSheet::show(QWidget *context, ParentHomeLayout layout,
                                                                            QString scope)
{
    auto *sheet = new ParentHomeCustomizeSheet(layout, std::move(scope));
    const QVariant answer = co_await BottomSheet::open(context, sheet, u"/parent-home-customize"_s);
    co_return unpackLayout(answer);
}

// Null for an id without a row. The pointer is good only until the next rebuildRows(), which
// replaces the rows with all they hold; the same goes for handleFor().
QCheckBox *ParentHomeCustomizeSheet::switchFor(const QString &id) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (row && row->property("cardId").toString() == id)
            return row->findChild<QCheckBox *>(u"ParentCustomizeSwitch"_s);
    }
    return nullptr;
}

QWidget *ParentHomeCustomizeSheet::handleFor(const QString &id) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (row && row->property("cardId").toString() == id)
            return row->findChild<QWidget *>(u"ParentCustomizeHandle"_s);
    }
    return nullptr;
}

void ParentHomeCustomizeSheet::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden now and deleted later: a click on a switch gets here through setShown(), so
            // the switch that is still sending its signal sits in one of these rows.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < m_layout.order.size(); ++i) {
        const QString id = m_layout.order.at(i);
        // Only ids in the order list get a row; an id that stands in the hidden list alone shows
        // nothing.
        const bool shown = !m_layout.hidden.contains(id);
        auto *row = new QFrame(m_rowsHost);
        row->setObjectName(u"ParentCustomizeRow"_s);
        row->setProperty("cardId", id);
        AppTheme::setStyle(row,
                           shown ? u"QFrame#ParentCustomizeRow { background: #1F7C9EB2; border-radius: 10px; }"_s
                                 : u"QFrame#ParentCustomizeRow { background: @rowTint; border-radius: 10px; }"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::m, AppTheme::Space::xs);
        layout->setSpacing(AppTheme::Space::s);
        auto *handle = new QLabel(row);
        handle->setObjectName(u"ParentCustomizeHandle"_s);
        handle->setProperty("cardId", id);
        // The index a drag starts from. It stays right because every change of the order builds
        // the rows again.
        handle->setProperty("row", int(i));
        handle->setCursor(Qt::SizeVerCursor);
        handle->setPixmap(appIcon(u"drag_handle"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(22, 22));
        // A plain label has no signals for press and release, so the sheet watches its events.
        handle->installEventFilter(this);
        layout->addWidget(handle);
        auto *label = new QLabel(ParentHomeLayout::labelFor(id), row);
        label->setObjectName(u"ParentCustomizeLabel"_s);
        AppTheme::setStyle(label,
                           shown ? u"color: @heading; font-weight: 600; background: transparent;"_s
                                 : u"color: @placeholderText; background: transparent;"_s);
        layout->addWidget(label, 1);
        auto *toggle = new QCheckBox(row);
        toggle->setObjectName(u"ParentCustomizeSwitch"_s);
        toggle->setProperty("cardId", id);
        toggle->setAccessibleName(ParentHomeLayout::labelFor(id));
        toggle->setChecked(shown);
        // Unlike toggled, clicked does not come from setChecked(), so setting a switch from code
        // does not start a rebuild.
        connect(toggle, &QCheckBox::clicked, this, [this, id](bool on) { setShown(id, on); });
        layout->addWidget(toggle);
        m_rows->addWidget(row);
        // Shown at once, so that the sheet takes its height now.
        if (m_rowsHost->isVisible())
            row->show();
    }
    refit();
}

void ParentHomeCustomizeSheet::moveRow(int from, int to)
{
    m_layout.moveRow(from, to);
    rebuildRows();
}

void ParentHomeCustomizeSheet::setShown(const QString &id, bool shown)
{
    m_layout.setShown(id, shown);
    rebuildRows();
}

void ParentHomeCustomizeSheet::save()
{
    // Stored before the answer goes out, so the store has already been given the layout when the
    // caller of show() goes on.
    ParentHomeLayoutStore::save(m_scope, m_layout);
    finish(packLayout(m_layout));
}

void ParentHomeCustomizeSheet::resetToDefault()
{
    ParentHomeLayoutStore::reset(m_scope);
    // The answer is the default layout and not the working copy, whose changes are dropped.
    finish(packLayout(ParentHomeLayout::defaults()));
}

// Gives the gap in which a dragged row would land, counted with that row still in its place. With
// row centres at 20, 60 and 100, a y of 10 gives 0, 70 gives 2 and 150 gives 3, the end of the
// list. Without rows it is 0.
int ParentHomeCustomizeSheet::targetIndexAt(int y) const
{
    int target = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (row && row->geometry().center().y() < y)
            target = i + 1;
    }
    return target;
}

bool ParentHomeCustomizeSheet::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QWidget *>(watched);
    if (handle && handle->objectName() == u"ParentCustomizeHandle"_s) {
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                // A value of 0 or more means that a drag is under way. The press is consumed, so
                // it stays with the handle, which then gets the release wherever the pointer is
                // let go.
                m_dragFrom = handle->property("row").toInt();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragFrom >= 0) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The position is relative to the handle and usually lies outside it after a drag. The
            // rows' geometry is in the coordinates of m_rowsHost, so the point is taken there.
            const QPoint at = handle->mapTo(m_rowsHost, mouse->position().toPoint());
            // Reading and resetting in one step ends the drag, even when the row stays where it
            // was.
            const int from = std::exchange(m_dragFrom, -1);
            const int to = targetIndexAt(at.y());
            // The gaps just above and just below the row leave it where it is: for row 1 these are
            // the targets 1 and 2, while 0 and 3 move it. The move is queued because it replaces
            // the rows, and the handle whose event is being handled belongs to one of them.
            if (to != from && to != from + 1)
                QMetaObject::invokeMethod(
                    this, [this, from, to] { moveRow(from, to); }, Qt::QueuedConnection);
            return true;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_parent_home_customize_sheet.cpp"
