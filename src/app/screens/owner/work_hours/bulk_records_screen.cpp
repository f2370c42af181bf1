/*
 * Loads children and staff as raw JSON, turns each record into a row of texts and shows the rows
 * as two tables of line edits. Each row keeps the stored text beside its editor, and saving sends
 * only what differs between the two. loadAll fills the rows first and then builds the grids,
 * because buildGrid puts the editor pointers into those rows. Two flags, one for loading and one
 * for saving, drive what renderState shows and enables. Loads, saves and exports are coroutines,
 * so each checks after an await that the screen still exists before it touches a member.
 */
#include "screens/owner/work_hours/bulk_records_screen.h"

#include "providers/owner_provider.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_records_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace sr = staff_records;

namespace {

// Headers, read-only cells and editors share this fixed width, and with zero grid spacing that
// keeps the columns aligned. A grid of 15 columns is 15 × 112 = 1680 pixels wide, so it scrolls
// sideways instead of squeezing its cells.
constexpr int kBulkColumnWidth = 112;

QString employeeLabelHe(const QString &key)
{
    static const QMap<QString, QString> labels{{u"first_name"_s, u"שם פרטי"_s}, {u"last_name"_s, u"שם משפחה"_s},
                                               {u"personal_id"_s, u"ת״ז"_s},    {u"phone"_s, u"טלפון"_s},
                                               {u"email"_s, u"מייל"_s},         {u"role"_s, u"תפקיד"_s},
                                               {u"hmo"_s, u"קופ״ח"_s},          {u"bank_name"_s, u"בנק"_s},
                                               {u"bank_branch"_s, u"סניף"_s},   {u"bank_account"_s, u"חשבון"_s}};
    // A key without an entry is shown as the key itself, so a field newly added to the key list
    // still gets a header.
    return labels.value(key, key);
}

QString childLabelHe(const QString &key)
{
    static const QMap<QString, QString> labels{{u"first_name"_s, u"שם פרטי"_s},
                                               {u"last_name"_s, u"שם משפחה"_s},
                                               {u"personal_id"_s, u"ת״ז"_s},
                                               {u"father_phone"_s, u"טלפון אב"_s},
                                               {u"mother_phone"_s, u"טלפון אם"_s},
                                               {u"father_email"_s, u"מייל אב"_s},
                                               {u"mother_email"_s, u"מייל אם"_s},
                                               {u"address"_s, u"כתובת"_s},
                                               {u"city"_s, u"עיר"_s},
                                               {u"hmo"_s, u"קופ״ח"_s},
                                               {u"monthly_payment"_s, u"מחיר חודשי"_s},
                                               {u"status"_s, u"סטטוס"_s},
                                               {u"notes"_s, u"הערות"_s}};
    return labels.value(key, key);
}

// A row's id: a number, truncated; 0 when missing. Anything else fails the load.
qint64 rowId(const QJsonObject &raw)
{
    const QJsonValue id = raw.value(u"id"_s);
    if (id.isUndefined() || id.isNull())
        return 0;
    // A numeric string such as "12" is refused here too, while the number 12.9 becomes 12. The
    // exception is caught in loadAll, which then drops both lists.
    if (!id.isDouble())
        throw AppException(u"מזהה רשומה לא תקין: "_s + id.toVariant().toString());
    return qint64(id.toDouble());
}

QLabel *cellHeader(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(u"BulkCellHeader"_s);
    label->setFixedWidth(kBulkColumnWidth);
    label->setWordWrap(true);
    AppTheme::setStyle(label,
                       u"background: @greyTint; border: 1px solid @avatarBackground; padding: 6px; font-weight: bold; "
                       u"font-size: @fs(11);"_s);
    return label;
}

QLabel *cellReadonly(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(u"BulkCellReadonly"_s);
    label->setFixedWidth(kBulkColumnWidth);
    AppTheme::setStyle(label, u"border: 1px solid @avatarBackground; padding: 6px; font-size: @fs(12);"_s);
    return label;
}

QLineEdit *cellField(const QString &text, const QString &key)
{
    auto *field = new QLineEdit(text);
    // The name holds only the key, so the cells of one column share it. buildGrid adds the row's
    // id as a property, which tells them apart.
    field->setObjectName(u"BulkCell_"_s + key);
    field->setFixedWidth(kBulkColumnWidth);
    AppTheme::setStyle(field,
                       u"QLineEdit { border: 1px solid @avatarBackground; border-radius: 4px; padding: 4px; "
                       u"font-size: @fs(12); background: @surface; }"_s);
    return field;
}

} // namespace

// Reads the row as it stands on screen. The editors are guarded pointers, so a cell whose widget
// is gone reads as its stored text, not as an empty one that would look like a cleared field.
QMap<QString, QString> BulkRecordsScreen::GridRow::texts() const
{
    QMap<QString, QString> out;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        out.insert(it.key(), it.value() ? it.value()->text() : stored.value(it.key()));
    return out;
}

BulkRecordsScreen::BulkRecordsScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(u"BulkRecordsScreen"_s);
    auto *column = page_parts::pageColumn(this, u"עריכה מרוכזת (ווב)"_s);
    auto *bar = new NuvelaAppBar(u"עריכה מרוכזת (ווב)"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    m_export = new QToolButton(bar);
    m_export->setObjectName(u"BulkExport"_s);
    m_export->setToolTip(u"ייצוא דוחות חודשיים (נתונים לדוחות — כמו באפליקציה)"_s);
    m_export->setAccessibleName(m_export->toolTip());
    m_export->setIcon(appIcon(u"cloud_download"_s, Qt::white));
    m_export->setAutoRaise(true);
    connect(m_export, &QToolButton::clicked, this, [this] { exportMonthlyReports(); });
    bar->addAction(m_export);
    m_refresh = bar->addRefreshAction(u"BulkRefresh"_s, u"רענון מהשרת"_s, [this] {
        // A reload replaces both row lists and all editors, so it must not start while a save is
        // walking through them.
        if (!m_loading && !m_saving)
            loadAll();
    });
    m_tabs = new QTabBar(bar);
    m_tabs->setObjectName(u"BulkTabs"_s);
    m_tabs->addTab(u"ילדים"_s);
    m_tabs->addTab(u"עובדים"_s);
    m_tabs->setExpanding(true);
    AppTheme::setStyle(
        m_tabs,
        u"QTabBar { background: transparent; } QTabBar::tab { background: transparent; color: white; border: none; "
        u"padding: 10px; font-size: @fs(14); } "
        u"QTabBar::tab:selected { font-weight: bold; border-bottom: 2px solid white; }"_s);
    bar->setBottom(m_tabs);
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    ScreenA11y::body(m_stack, u"עריכה מרוכזת (ווב)"_s);
    // The order of insertion is the contract with renderState: page 0 is the loader, 1 the error
    // text and 2 the grids.
    m_stack->addWidget(page_parts::loadingView(u"טוען נתונים"_s));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"BulkError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @text; font-size: @fs(15); padding: 24px;"_s);
    m_stack->addWidget(m_errorLabel);
    m_pages = new QStackedWidget;
    // Children come first so that page 0 and 1 match tab 0 and 1, since the tab bar's index is
    // passed on unchanged as the page index. The same order is assumed by cell() and saveCurrent,
    // where 0 means children.
    for (bool children : {true, false}) {
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, 0);
        auto *hint = new QLabel(children ? u"גיליון ילדים — כיתה לצפייה בלבד. שינוי שדות ואז «שמור שינויים»."_s
                                         : u"גיליון עובדים — עריכה ושמירה לכולם."_s,
                                page);
        hint->setObjectName(u"BulkHint"_s);
        hint->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        hint->setWordWrap(true);
        AppTheme::setStyle(hint, u"color: @avatarInk; font-size: @fs(13);"_s);
        pageColumn->addWidget(hint);
        auto *scroll = new QScrollArea(page);
        scroll->setObjectName(children ? u"BulkChildGrid"_s : u"BulkEmployeeGrid"_s);
        // The grid keeps its own size inside the scroll area. If it were resizable, it would
        // follow the viewport instead of the size that buildGrid gives it.
        scroll->setWidgetResizable(false);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pageColumn->addWidget(scroll, 1);
        (children ? m_childGrid : m_employeeGrid) = scroll;
        m_pages->addWidget(page);
    }
    m_stack->addWidget(m_pages);
    column->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // The button belongs to no layout: it floats above the pages and resizeEvent places it by
    // hand.
    m_save = new QPushButton(u"שמור שינויים"_s, this);
    m_save->setObjectName(u"BulkSave"_s);
    m_save->setIcon(appIcon(u"save"_s, Qt::white));
    m_save->setMinimumHeight(48);
    m_save->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 24px; "
                       u"padding: 0 20px; font-weight: bold; font-size: @fs(15); } QPushButton:disabled { "
                       u"background: @mainDeep; }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { saveCurrent(); });
    // Must come last, as it touches the stack, the bar's buttons and the save button. The loading
    // flag starts as true, so the loader is on show even before the first load begins.
    renderState();
}

void BulkRecordsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs the first load once, however often the screen is hidden and shown again. The zero timer
    // lets the show event finish first, and with the screen as its context it does not fire after
    // the screen is destroyed.
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { loadAll(); });
}

void BulkRecordsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_save->adjustSize();
    const int margin = AppTheme::Space::l;
    // Keeps the button at the trailing bottom corner: left in right to left, right otherwise. With
    // a width of 400, a margin of 16 and a button of 120, x is 16 in the first case and 400 - 16 -
    // 120 = 264 in the second.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - m_save->width();
    m_save->move(x, height() - margin - m_save->height());
    m_save->raise();
}

int BulkRecordsScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void BulkRecordsScreen::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

// Finds the first row with this id; any tab other than 0 means staff. An unknown id or key gives
// null, and so does a cell whose widget was destroyed.
QLineEdit *BulkRecordsScreen::cell(int tab, qint64 id, const QString &key) const
{
    for (const GridRow &row : tab == 0 ? m_children : m_employees)
        if (row.id == id)
            return row.editors.value(key);
    return nullptr;
}

// Fetches into local lists and replaces the rows only after both replies are in, so the old grids
// stay intact during the awaits. Without a provider both lists stay empty and the screen shows
// bare headers, not an error. The end signal comes after success and failure alike, once the new
// state is on show.
QCoro::Task<> BulkRecordsScreen::loadAll()
{
    const QPointer<BulkRecordsScreen> self(this);
    m_loading = true;
    m_error.reset();
    renderState();
    QList<QJsonObject> children;
    QList<QJsonObject> staff;
    if (m_owner) {
        children = co_await m_owner->fetchChildrenRawForBulk();
        if (!self)
            co_return;
        if (m_owner)
            staff = co_await m_owner->fetchEmployeesRawForBulk();
    }
    if (!self)
        co_return;
    m_children.clear();
    m_employees.clear();
    try {
        for (const QJsonObject &raw : std::as_const(children)) {
            GridRow row;
            row.id = rowId(raw);
            row.className = safeString(raw.value(u"class_name"_s)).value_or(QString());
            // The stored text is the baseline that saving compares with, so it has to be the same
            // text the cell starts with; buildGrid fills the cell from it.
            for (const QString &key : sr::kBulkChildKeys)
                row.stored.insert(key, sr::bulkChildText(raw.value(key)));
            m_children.append(row);
        }
        for (const QJsonObject &raw : std::as_const(staff)) {
            GridRow row;
            row.id = rowId(raw);
            for (const QString &key : sr::kBulkEmployeeKeys)
                row.stored.insert(key, sr::bulkEmployeeText(raw.value(key)));
            m_employees.append(row);
        }
    } catch (const NuvelaError &error) {
        // One bad id in either list empties both, so a half-read set of records can never be
        // edited or saved.
        m_children.clear();
        m_employees.clear();
        m_error = error.message();
    }
    // The old grids (and their editors) go with their page.
    for (QScrollArea *grid : {m_childGrid, m_employeeGrid})
        if (QWidget *old = grid->takeWidget())
            old->deleteLater();
    // Built even after an error, when the lists are empty and only the header line remains.
    m_childGrid->setWidget(buildGrid(true));
    m_employeeGrid->setWidget(buildGrid(false));
    m_loading = false;
    renderState();
    Q_EMIT loadEnded();
}

// Creates the table for one list and, as a side effect, stores each new editor in its row. Header
// and record lines must add their columns in the same order: id, class for children, then the
// keys.
QWidget *BulkRecordsScreen::buildGrid(bool children)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 80); // room for the save button under the last row
    const QStringList &keys = children ? sr::kBulkChildKeys : sr::kBulkEmployeeKeys;
    int col = 0;
    layout->addWidget(cellHeader(u"מזהה"_s), 0, col++);
    if (children)
        layout->addWidget(cellHeader(u"כיתה"_s), 0, col++);
    for (const QString &key : keys)
        layout->addWidget(cellHeader(children ? childLabelHe(key) : employeeLabelHe(key)), 0, col++);
    QList<GridRow> &rows = children ? m_children : m_employees;
    int line = 1;
    for (GridRow &row : rows) {
        col = 0;
        layout->addWidget(cellReadonly(QString::number(row.id)), line, col++);
        if (children)
            layout->addWidget(cellReadonly(row.className), line, col++);
        for (const QString &key : keys) {
            QLineEdit *field = cellField(row.stored.value(key), key);
            field->setProperty("rowId", row.id);
            row.editors.insert(key, field);
            layout->addWidget(field, line, col++);
        }
        ++line;
    }
    // The scroll area does not resize its widget, so the grid takes the size its layout asks for
    // here.
    grid->adjustSize();
    return grid;
}

void BulkRecordsScreen::renderState()
{
    m_export->setEnabled(!m_saving);
    m_refresh->setEnabled(!m_loading && !m_saving);
    m_save->setVisible(!m_loading);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? u"שומר…"_s : u"שמור שינויים"_s);
    m_save->adjustSize();
    if (m_loading) {
        m_stack->setCurrentIndex(0);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
    } else {
        m_stack->setCurrentIndex(2);
    }
    // The button's width changes with its text although the screen's size does not, so it is
    // placed again by a direct call.
    resizeEvent(nullptr);
}

QCoro::Task<> BulkRecordsScreen::saveCurrent()
{
    // The check against overlapping runs sits here; saveChildren and saveEmployees go straight to
    // saveRows.
    if (m_loading || m_saving)
        co_return;
    if (currentTab() == 0)
        co_await saveChildren();
    else
        co_await saveEmployees();
}

QCoro::Task<> BulkRecordsScreen::saveChildren()
{
    return saveRows(true);
}

QCoro::Task<> BulkRecordsScreen::saveEmployees()
{
    return saveRows(false);
}

// Sends the changed rows one after another, waiting for each reply. A refused row does not stop
// the rest. With five rows, three of them changed and one refused, the count ends at two updated
// and one failed; the unchanged rows appear in neither.
QCoro::Task<> BulkRecordsScreen::saveRows(bool children)
{
    const QPointer<BulkRecordsScreen> self(this);
    m_saving = true;
    renderState();
    int updated = 0;
    int failed = 0;
    const QStringList &keys = children ? sr::kBulkChildKeys : sr::kBulkEmployeeKeys;
    // Walks by index and looks the list up again on each pass, because a load finishing during an
    // await may replace the rows and would leave an iterator or reference dangling.
    for (qsizetype i = 0;; ++i) {
        QList<GridRow> &rows = children ? m_children : m_employees;
        if (i >= rows.size())
            break;
        // Worked out when the row's turn comes: cells stay editable meanwhile.
        const qint64 id = rows.at(i).id;
        const QJsonObject body = sr::bulkDiff(keys, rows.at(i).stored, rows.at(i).texts());
        if (body.isEmpty())
            continue;
        OwnerProvider::Reply reply;
        // One await per branch: a conditional expression would run both.
        if (m_owner && children)
            reply = co_await m_owner->updateChildSilent(id, body);
        else if (m_owner)
            reply = co_await m_owner->updateEmployeeSilent(id, body);
        if (!self)
            co_return;
        QList<GridRow> &now = children ? m_children : m_employees;
        // Only the JSON value true counts as success, not 1 or "true". The id is compared as well,
        // so a reply is never written into another record that now has this position. A failed row
        // keeps its old baseline and is sent again by the next save.
        if (!reply || reply->value(u"success"_s) != QJsonValue(true) || i >= now.size() || now.at(i).id != id) {
            ++failed;
            continue;
        }
        ++updated;
        GridRow &row = now[i];
        for (auto it = body.begin(); it != body.end(); ++it) {
            const QString text = it.value().isDouble() ? sr::realText(it.value().toDouble())
                                                       : safeString(it.value()).value_or(QString());
            // The sent value becomes the new baseline, and the cell gets the same text, so the
            // next save finds no difference in this field.
            row.stored.insert(it.key(), text);
            if (QLineEdit *editor = row.editors.value(it.key()))
                editor->setText(text);
        }
    }
    // The provider's list is reloaded once after all rows, even if none changed. The saving flag
    // stays set until that is done, which keeps the save, refresh and export buttons disabled.
    if (m_owner) {
        if (children)
            co_await m_owner->loadChildren();
        else
            co_await m_owner->loadEmployees();
    }
    if (!self)
        co_return;
    m_saving = false;
    renderState();
    UiBridge::snack((children ? u"ילדים: עודכנו "_s : u"עובדים: עודכנו "_s) + QString::number(updated) + u", נכשלו "_s
                        + QString::number(failed),
                    failed > 0 ? SnackKind::failure : SnackKind::success, 4s);
    Q_EMIT saveEnded();
}

// Requests the current month's staff report and then the children's, in turn. Each reply adds its
// file name to the message, or "ok" if it has none. A single reply is enough for the neutral
// message; only when both are missing is it reported as a failure.
QCoro::Task<> BulkRecordsScreen::exportMonthlyReports()
{
    const QPointer<BulkRecordsScreen> self(this);
    if (!m_owner)
        co_return;
    const QDate today = Clock::instance().now().date();
    const OwnerProvider::Reply staff = co_await m_owner->exportEmployeesReport(today.month(), today.year());
    if (!self || !m_owner)
        co_return;
    const OwnerProvider::Reply children = co_await m_owner->exportChildrenReport(today.month(), today.year());
    if (!self)
        co_return;
    QStringList parts;
    const auto name = [](const QJsonObject &reply) {
        const QString file = safeString(reply.value(u"filename"_s)).value_or(QString());
        return file.isEmpty() ? u"ok"_s : file;
    };
    if (staff)
        parts << u"עובדים: "_s + name(*staff);
    if (children)
        parts << u"ילדים: "_s + name(*children);
    UiBridge::snack(parts.isEmpty() ? u"ייצוא לא הושלם"_s : parts.join(u" | "_s),
                    parts.isEmpty() ? SnackKind::failure : SnackKind::info, 4s);
}

} // namespace nuvela

#include "moc_bulk_records_screen.cpp"
