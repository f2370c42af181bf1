/*
 * Shows the drawer's entries as a draggable list with save and cancel in a header bar. The list
 * widget holds the only copy of the order here: each row carries its id as item data, and rowIds()
 * reads the ids back from top to bottom. Drags, and moves through moveRow(), end in
 * adoptViewOrder(), which passes that order to the home; save() also has the home store it. Save
 * and cancel both finish by switching the home's edit mode off.
 */
#include "screens/employee/employee_drawer_reorder_view.h"

#include "screens/employee/employee_home_screen.h"
#include "screens/employee/staff_home_actions.h"
#include "services/staff_home_layout.h"
#include "services/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The raw entry id, which rowIds() reads back. Both roles start at Qt::UserRole to stay clear of
// the roles Qt uses for text, icon and colours.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

EmployeeDrawerReorderView::EmployeeDrawerReorderView(EmployeeHomeScreen *home, QWidget *parent)
    : QWidget(parent), m_home(home)
{
    setObjectName(u"EmployeeDrawerReorderView"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(AppTheme::kPageBackground));
    setPalette(palette);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(u"ReorderHeader"_s);
    bar->setStyleSheet(u"#ReorderHeader { background: #7C9EB2; } QLabel, QPushButton { color: white; }"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 14, 12, 14);
    auto *icon = new QLabel(bar);
    icon->setPixmap(appIcon(u"menu"_s, Qt::white).pixmap(22, 22));
    auto *title = new QLabel(u"סידור תפריט"_s, bar);
    title->setProperty("textStyle", u"titleLarge"_s);
    title->setStyleSheet(u"color: white;"_s);
    auto *saveButton = new QPushButton(u"שמור"_s, bar);
    saveButton->setObjectName(u"ReorderSave"_s);
    saveButton->setProperty("buttonStyle", u"text"_s);
    auto *cancelButton = new QPushButton(u"ביטול"_s, bar);
    cancelButton->setObjectName(u"ReorderCancel"_s);
    cancelButton->setProperty("buttonStyle", u"text"_s);
    for (QPushButton *button : {saveButton, cancelButton})
        button->setStyleSheet(u"color: white; font-weight: bold;"_s);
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
    m_list->setSpacing(4);
    m_list->setIconSize(QSize(22, 22));
    m_list->setStyleSheet(u"QListWidget { background: transparent; border: none; }"
                          "QListWidget::item { background: white; border-radius: 10px; padding: 10px; }"_s);
    outer->addWidget(m_list, 1);

    if (m_home) {
        const QList<staff_home::DrawerEntry> rows = staff_home::reorderRows(
            m_home->uiLayout(), m_home->uiModules(), m_home->viewer(), m_home->drawerOrder().value_or(QStringList()));
        for (const staff_home::DrawerEntry &row : rows) {
            const bool logout = row.id == staff_home::kLogoutId;
            const QColor color = QColor::fromRgb(logout ? staff_home_actions::kLogoutColor : AppTheme::kMain);
            // Passing the list as parent appends the item at once. The grip sign is part of the
            // visible text only; the id is kept in its own role.
            auto *item = new QListWidgetItem(uiLayoutIconFromKey(row.iconKey, color), row.label + u"   ≡"_s, m_list);
            item->setData(kIdRole, row.id);
            // For example, the id "news" gets the key "emp_dr_news".
            item->setData(kKeyRole, QString(u"emp_dr_"_s + row.id));
            // Qt::ItemIsDropEnabled is left out on purpose of the move: a dragged row can land
            // between rows but not on top of one, which would overwrite its data.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            if (logout)
                item->setForeground(color);
        }
    }
    // A drop moves the row inside the list; its new order becomes the home's at once.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] { adoptViewOrder(); });
    // Connected after the list is filled, so the initial rows do not count as a reorder. Reading
    // the order waits for the next event loop pass, because a drop may insert the new row before
    // the old one is removed, and the id would then appear twice.
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { QTimer::singleShot(0, this, [this] { adoptViewOrder(); }); });
    connect(saveButton, &QPushButton::clicked, this, &EmployeeDrawerReorderView::save);
    connect(cancelButton, &QPushButton::clicked, this, &EmployeeDrawerReorderView::cancel);
}

QStringList EmployeeDrawerReorderView::rowIds() const
{
    QStringList ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids.append(m_list->item(row)->data(kIdRole).toString());
    return ids;
}

// Moves a row using a target counted while the row is still in its old place. With A B C D,
// moveRow(0, 3) lowers the target to 2 and gives B C A D; moveRow(0, 4) gives B C D A. An invalid
// source row is ignored.
void EmployeeDrawerReorderView::moveRow(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= m_list->count())
        return;
    if (oldIndex < newIndex)
        --newIndex;
    // The source check guarantees at least one row, so the upper bound is never below 0. Count
    // minus one is the length after removal, which makes the largest target an append.
    newIndex = std::clamp(newIndex, 0, m_list->count() - 1);
    // takeItem() gives up the list's ownership of the item, and insertItem() takes it back.
    QListWidgetItem *item = m_list->takeItem(oldIndex);
    m_list->insertItem(newIndex, item);
    adoptViewOrder();
}

void EmployeeDrawerReorderView::adoptViewOrder()
{
    if (m_home)
        m_home->setDrawerOrder(rowIds());
}

// Works on a local pointer and a copy of the ids, so nothing after the calls into the home reads
// this view's members, even if leaving edit mode replaces the view.
void EmployeeDrawerReorderView::save()
{
    QPointer<EmployeeHomeScreen> home(m_home);
    const QStringList ids = rowIds();
    if (!home)
        return;
    home->saveDrawerOrder(ids);
    home->setDrawerEditMode(false);
    UiBridge::snack(u"סדר התפריט נשמר"_s);
}

// Only leaves edit mode. Orders already passed on by adoptViewOrder() are not taken back here.
void EmployeeDrawerReorderView::cancel()
{
    if (m_home)
        m_home->setDrawerEditMode(false);
}

} // namespace nuvela

#include "moc_employee_drawer_reorder_view.cpp"
