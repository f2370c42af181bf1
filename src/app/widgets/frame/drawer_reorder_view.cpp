/*
 * Shows a list of entries as draggable cards and keeps their current order solely in the list
 * widget's items. The constructor turns each given row into an item carrying its id and key, then
 * connects the model's change signals to reportOrder(). A drag and a call to moveRow() both change
 * that list, and both end in orderChanged with the ids read back from it. Saving sends the same
 * ids through its own signal and cancelling sends none. Nothing is stored here, so whoever listens
 * to the signals decides what an order leads to.
 */
#include "widgets/frame/drawer_reorder_view.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The id and key are stored on the item itself, so they stay with the card wherever it is moved.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kHandleSide = 20;

// Draws each card as usual and its drag handle at the end of the row.
class HandleDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The card goes first, since its white background would otherwise cover the handle.
        QStyledItemDelegate::paint(painter, option, index);
        const bool rightToLeft = option.direction == Qt::RightToLeft;
        const QRect row = option.rect;
        // The end of a right-to-left row is its left edge. On the other side the handle's own
        // width is subtracted too, because a QRect is placed by its left corner.
        const int x = rightToLeft ? row.left() + AppTheme::Space::m : row.right() - AppTheme::Space::m - kHandleSide;
        // Centred vertically: in a row 48 pixels high starting at 0, the centre is 23, so the
        // handle covers 13 to 32.
        m_handle.paint(painter, QRect(x, row.center().y() - kHandleSide / 2, kHandleSide, kHandleSide));
    }

private:
    QIcon m_handle = appIcon(u"drag_handle"_s, QColor::fromRgb(AppTheme::kMuted));
};

} // namespace

DrawerReorderView::DrawerReorderView(const QList<Row> &rows, const QString &keyPrefix, QColor warningColor,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"DrawerReorderView"_s);
    setDirection(this, Direction::rightToLeft);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(AppTheme::kPageBackground));
    setPalette(palette);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(u"ReorderHeader"_s);
    AppTheme::setStyle(bar, u"#ReorderHeader { background: @main; } QLabel, QPushButton { color: white; }"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 14, 12, 14);
    auto *icon = new QLabel(bar);
    icon->setPixmap(appIcon(u"menu"_s, Qt::white).pixmap(22, 22));
    auto *title = new QLabel(u"סידור תפריט"_s, bar);
    title->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(title, u"color: white;"_s);
    auto *saveButton = new QPushButton(u"שמור"_s, bar);
    saveButton->setObjectName(u"ReorderSave"_s);
    saveButton->setProperty("buttonStyle", u"text"_s);
    auto *cancelButton = new QPushButton(u"ביטול"_s, bar);
    cancelButton->setObjectName(u"ReorderCancel"_s);
    cancelButton->setProperty("buttonStyle", u"text"_s);
    for (QPushButton *button : {saveButton, cancelButton})
        AppTheme::setStyle(button, u"color: white; font-weight: bold;"_s);
    barRow->addWidget(icon);
    barRow->addWidget(title, 1);
    barRow->addWidget(saveButton);
    barRow->addWidget(cancelButton);
    outer->addWidget(bar);

    auto *hint = new QLabel(u"גרירה לשינוי סדר הפריטים"_s, this);
    hint->setProperty("textStyle", u"bodySmall"_s);
    hint->setContentsMargins(16, 8, 16, 8);
    outer->addWidget(hint);

    m_list = new QListWidget(this);
    m_list->setObjectName(u"ReorderList"_s);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(22, 22));
    // The cards stand apart by their own margins, not by the list's spacing:
    // a drop between two cards lands between them (in a gap of the list it
    // would go to the end). The row being dragged is the selected one: it
    // keeps its text, on a light tint of the accent, instead of the
    // selection's white text on the white card.
    AppTheme::setStyle(m_list,
                       u"QListWidget { background: transparent; border: none; }"
                       "QListWidget::item { background: white; border-radius: 10px; padding: 10px; margin: 2px 0px; }"
                       "QListWidget::item:selected { background: @mainTint; color: @text; }"_s);
    // A view does not take ownership of its delegate; the list as parent is what deletes it.
    m_list->setItemDelegate(new HandleDelegate(m_list));
    outer->addWidget(m_list, 1);

    for (const Row &row : rows) {
        // Given the list as parent, the item appends itself, so the cards start in the order of
        // `rows` and the list owns them.
        auto *item = new QListWidgetItem(row.icon, row.label, m_list);
        item->setData(kIdRole, row.id);
        item->setData(kKeyRole, QString(keyPrefix + row.id));
        // Without ItemIsDropEnabled a card is no drop target itself, so a drop goes between cards
        // and not onto one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        if (row.warning)
            item->setForeground(warningColor);
    }
    // A drop moves the row inside the list; its new order is reported at once.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] { reportOrder(); });
    // The report waits for the next turn of the event loop, so the order is read after the
    // operation that inserted the row has finished. These connections come after the loop above,
    // so filling the list reports nothing.
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { QTimer::singleShot(0, this, [this] { reportOrder(); }); });
    connect(saveButton, &QPushButton::clicked, this, &DrawerReorderView::save);
    connect(cancelButton, &QPushButton::clicked, this, &DrawerReorderView::cancel);
}

QStringList DrawerReorderView::rowIds() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids.append(m_list->item(row)->data(kIdRole).toString());
    return ids;
}

QString DrawerReorderView::rowKey(int index) const
{
    QListWidgetItem *item = m_list->item(index);
    // An index outside the list gives no item, and so an empty key.
    return item ? item->data(kKeyRole).toString() : QString();
}

void DrawerReorderView::moveRow(int oldIndex, int newIndex)
{
    // This also turns away every call on an empty list, which keeps the upper bound of the clamp
    // below from going under 0.
    if (oldIndex < 0 || oldIndex >= m_list->count())
        return;
    // `newIndex` is a gap counted with the row still in place, so taking the row out shifts later
    // gaps down by one. With A B C D, moving 0 to 2 inserts at 1 and gives B A C D; moving 0 to 4
    // inserts at 3, the end.
    if (oldIndex < newIndex)
        --newIndex;
    newIndex = std::clamp(newIndex, 0, m_list->count() - 1);
    // takeItem() hands the item to this function until insertItem() gives it back to the list, so
    // nothing may return in between.
    QListWidgetItem *item = m_list->takeItem(oldIndex);
    m_list->insertItem(newIndex, item);
    // Reports within the call; the insertion above also queues a report, so listeners receive the
    // same order again a turn later.
    reportOrder();
}

void DrawerReorderView::reportOrder()
{
    Q_EMIT orderChanged(rowIds());
}

void DrawerReorderView::save()
{
    Q_EMIT saveRequested(rowIds());
}

void DrawerReorderView::cancel()
{
    // The cards stay as they were dragged, and their orders have already gone out through
    // orderChanged; a listener that applied them has to restore the earlier one.
    Q_EMIT cancelRequested();
}

} // namespace nuvela

#include "moc_drawer_reorder_view.cpp"
