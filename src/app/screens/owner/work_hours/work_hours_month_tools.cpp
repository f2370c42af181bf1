/*
 * Builds four collapsible cards that work on the month chosen in the approval screen: a status
 * board with batch sending, a planned-against-actual hours table with a chart, attendance anomaly
 * counts, and file exports. The cards take year, month and session token from the screen they
 * point to. The first three fetch through the shared loadMonthData coroutine, which sets a loading
 * flag, renders, stores the reply and renders again. Their render() rebuilds the card's area from
 * member state, so a change of that state has to be followed by a render. Batch sends and exports
 * run in their own coroutines, which show themselves as busy and check, once a wait is over, that
 * the card still exists.
 */
#include "screens/owner/work_hours/work_hours_month_tools.h"

#include "screens/owner/owner_screens.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "services/api_service.h"
#include "services/shell/private_export_file.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_tools.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/share_dialog.h"
#include "widgets/platform/charts_engine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

namespace tools = work_hours_tools;

// Empties a card's area so that render() can fill it again; the area must already have a layout.
// takeAt() hands over the layout item but not its widget, so the two are disposed of separately.
void clearArea(QWidget *area)
{
    QLayout *layout = area->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hiding and unparenting take effect at once, although the widget lives on until the
            // event loop deletes it. A search through the area's children, as in lines(),
            // therefore doesn't find labels of an earlier render.
            widget->hide();
            widget->setParent(nullptr);
            // Deletion has to wait: a tick box in the board's table starts a render from its own
            // clicked signal, and deleting it right here would destroy the sender while it is
            // still emitting.
            widget->deleteLater();
        }
        delete item;
    }
}

// Adds the part of the card that render() refills. The area itself stays for the card's lifetime;
// only the contents of its layout come and go, so buttons placed outside it survive a render.
QWidget *newArea(ExpansionCard *card)
{
    auto *area = new QWidget(card->bodyWidget());
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    card->body()->addWidget(area);
    return area;
}

QPushButton *toolButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(AppTheme::scaledPx(40));
    return button;
}

QLabel *hintLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"WorkHoursToolHint"_s);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(13);"_s);
    return label;
}

QWidget *loadingRing(QWidget *parent)
{
    return ScreenA11y::loading(new ProgressRing(28, 3, parent));
}

// Starts with no rows, so callers set the row count before they place cells. With the vertical
// scroll bar off, the table also needs fitHeight() once it is filled, or rows beyond its height
// would be cut off.
QTableWidget *newTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// Grows the table to its rows, so the page scrolls rather than the table.
void fitHeight(QTableWidget *table)
{
    // The frame is counted twice, for the top and the bottom edge.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    // Room for the horizontal scroll bar is added even when it isn't showing, so that it doesn't
    // cover the last row when wide columns bring it up.
    height += table->horizontalScrollBar()->sizeHint().height();
    table->setFixedHeight(height);
}

void snack(const QString &text, SnackKind kind)
{
    UiBridge::snack(text, kind);
}

// Turns a JSON value into cell text. A missing key, null, an array or an object gives `absent`,
// while an empty string counts as present and stays empty.
QString jsonText(const QJsonValue &value, const QString &absent)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits drop binary rounding noise, and the 'g' format drops trailing
    // zeros: 160.0 gives "160", 7.5 gives "7.5", and 0.1 + 0.2 gives "0.3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return absent;
}

// The month request of a card, with the screen's session.
using MonthRequest =
    std::function<QCoro::Task<QJsonObject>(ApiService &, const QString &token, const WorkHoursApprovalScreen &)>;

// What one load of a card's month data does to the card.
struct MonthLoad {
    // The callbacks below capture the card as a plain pointer, so they may run only while this
    // guarded pointer is still set.
    QPointer<QObject> card;
    QPointer<WorkHoursApprovalScreen> screen;
    // Only sets the card's flag; the load calls render() separately, after the flag has its new
    // value.
    std::function<void(bool on)> setLoading;
    std::function<void()> render;
    // May throw on a reply it cannot read: nothing is stored then, and the
    // load has failed.
    std::function<void(const QJsonObject &reply)> store;
    QString failurePrefix;
};

// Loads a card's data for the chosen month: the card shows it loading while
// `request` runs, then stores the reply; a failure is told after the prefix.
// Nothing without a session, and nothing more once the card is gone.
QCoro::Task<> loadMonthData(MonthLoad load, MonthRequest request)
{
    // A screen that is already gone is treated like a missing session: the load ends before the
    // card changes at all.
    const std::optional<QString> token = load.screen ? load.screen->sessionToken() : std::nullopt;
    if (!token)
        co_return;
    load.setLoading(true);
    load.render();
    // The request gets the service by reference, so this shared pointer keeps it alive in the
    // coroutine frame until the reply is in.
    const std::shared_ptr<ApiService> api = load.screen->api();
    std::exception_ptr failure;
    try {
        // The request functions used here read year, month and employee from the screen before
        // they return their task, so they don't go back to the screen while the reply is awaited.
        const QJsonObject reply = co_await request(*api, *token, *load.screen);
        if (load.card)
            load.store(reply);
    } catch (...) {
        // The exception is kept rather than handled here, so that success and failure pass through
        // the same check for the card and the same reset of the loading flag. It covers both the
        // request and a store that throws.
        failure = std::current_exception();
    }
    // With the card destroyed, setLoading and render would work on a dangling pointer, so even the
    // failure message is dropped.
    if (!load.card)
        co_return;
    // Must come before either render below, because render() shows the ring and nothing else while
    // the flag is on.
    load.setLoading(false);
    if (failure) {
        // What an earlier load stored is still there, so after a failure the card goes back to
        // showing it, or to its hint if there was none.
        load.render();
        snack(load.failurePrefix + friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    load.render();
}

} // namespace

// ---- Month board ----

WorkHoursBoardCard::WorkHoursBoardCard(WorkHoursApprovalScreen *screen, QWidget *parent)
    : ExpansionCard(u"לוח חודש — סטטוס אישורים"_s, parent),
      m_screen(screen)
{
    setObjectName(u"WorkHoursBoardCard"_s);
    auto *buttons = new QWidget(bodyWidget());
    auto *row = new FlowLayout(buttons, AppTheme::Space::s);
    row->setContentsMargins(0, 0, 0, 0);
    m_load = toolButton(u"טען לוח"_s, u"WorkHoursBoardLoad"_s, buttons);
    row->addWidget(m_load);
    m_send = toolButton(QString(), u"WorkHoursBoardSend"_s, buttons);
    AppTheme::setStyle(m_send,
                       u"QPushButton { background: @statusGreen; color: white; border-radius: 8px; padding: 0 14px; }"
                       u" QPushButton:disabled { background: @border; color: @secondaryText; }"_s);
    row->addWidget(m_send);
    m_accountant = toolButton(QString(), u"WorkHoursBoardAccountant"_s, buttons);
    AppTheme::setStyle(m_accountant,
                       u"QPushButton { background: @main; color: white; border-radius: 8px; padding: 0 14px; }"
                       u" QPushButton:disabled { background: @border; color: @secondaryText; }"_s);
    row->addWidget(m_accountant);
    body()->addWidget(buttons);
    m_area = newArea(this);
    // The returned task is dropped. A QCoro coroutine starts at once and runs on without its task
    // object, so nobody receives an exception from it and it has to report failures itself.
    connect(m_load, &QPushButton::clicked, this, [this] { loadBoard(); });
    connect(m_send, &QPushButton::clicked, this, [this] { batchSend(); });
    connect(m_accountant, &QPushButton::clicked, this, [this] { batchSendToAccountant(); });
    // Only the two send buttons depend on the screen being busy, so they are updated without a
    // full render, which would rebuild the table. The conditions have to match those in render().
    connect(screen, &WorkHoursApprovalScreen::stateChanged, this, [this] {
        const bool busy = m_screen && m_screen->isLoading();
        m_send->setEnabled(!busy && !m_selection.isEmpty());
        m_accountant->setEnabled(!busy && !m_selection.isEmpty());
    });
    // Comes last because render() uses the buttons and the area created above.
    render();
}

// Rows and ticks are dropped together, since a tick left behind would still be counted and sent
// without a row to show it.
void WorkHoursBoardCard::reset()
{
    m_rows.clear();
    m_selection.clear();
    render();
}

// Keeps each id in the selection at most once, because its size is the number shown on the buttons
// and in the confirmation. Rendering afterwards brings that number and the header box up to date.
void WorkHoursBoardCard::setTicked(qint64 employeeId, bool ticked)
{
    if (ticked && !m_selection.contains(employeeId))
        m_selection.append(employeeId);
    if (!ticked)
        m_selection.removeAll(employeeId);
    render();
}

// Goes through the loaded rows and passes over those without a usable id. Ids that are already
// ticked keep their place in the selection; new ones are appended in row order.
void WorkHoursBoardCard::setAllTicked(bool ticked)
{
    for (const QJsonObject &row : std::as_const(m_rows)) {
        if (const std::optional<qint64> id = tools::boardRowId(row)) {
            if (ticked && !m_selection.contains(*id))
                m_selection.append(*id);
            if (!ticked)
                m_selection.removeAll(*id);
        }
    }
    render();
}

// Shows one of three states, in this order: the ring while loading, a hint when there are no rows,
// otherwise the table. The send buttons are visible whenever rows are held, and enabled only with
// at least one tick and a screen that isn't busy.
void WorkHoursBoardCard::render()
{
    const bool busy = m_screen && m_screen->isLoading();
    const QString count = QString::number(m_selection.size());
    m_load->setEnabled(!m_boardLoading);
    m_send->setText(u"שלח לחתימה ("_s + count + u')');
    m_accountant->setText(u"לרואה חשבון ("_s + count + u')');
    m_send->setVisible(!m_rows.isEmpty());
    m_accountant->setVisible(!m_rows.isEmpty());
    m_send->setEnabled(!busy && !m_selection.isEmpty());
    m_accountant->setEnabled(!busy && !m_selection.isEmpty());
    clearArea(m_area);
    // The old table has just been handed over for deletion, so the pointer is cleared before the
    // early returns below can leave it dangling.
    m_table = nullptr;
    QLayout *area = m_area->layout();
    if (m_boardLoading) {
        area->addWidget(loadingRing(m_area));
        return;
    }
    if (m_rows.isEmpty()) {
        area->addWidget(hintLine(u"לחצו «טען לוח» לפי החודש והשנה למעלה"_s, m_area));
        return;
    }
    m_table = newTable({QString(), u"עובד"_s, u"סטטוס"_s, u"שעות"_s}, m_area);
    m_table->setObjectName(u"WorkHoursBoardTable"_s);
    // The header box is ticked only if each row has a usable id that is in the selection. With
    // three rows and two of them ticked, it shows unticked.
    bool all = true;
    for (const QJsonObject &row : std::as_const(m_rows)) {
        const std::optional<qint64> id = tools::boardRowId(row);
        all = all && id && m_selection.contains(*id);
    }
    auto *header = new QCheckBox(m_table);
    header->setObjectName(u"WorkHoursBoardAll"_s);
    header->setAccessibleName(u"בחירת כל העובדים"_s);
    header->setChecked(all);
    // The clicked signal comes from a user's action and not from setChecked(), so restoring ticks
    // during a render doesn't call back into the selection and start another render.
    connect(header, &QCheckBox::clicked, this, [this](bool on) { setAllTicked(on); });
    // Table row 0 holds the box that ticks all, so data row i sits in table row i + 1: three
    // employees make four table rows.
    m_table->setRowCount(int(m_rows.size()) + 1);
    m_table->setCellWidget(0, 0, header);
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject &row = m_rows.at(i);
        const std::optional<qint64> id = tools::boardRowId(row);
        // A row without a usable id is shown, but cannot be ticked.
        auto *box = new QCheckBox(m_table);
        box->setObjectName(u"WorkHoursBoardTick"_s);
        // A row without an id carries an invalid QVariant rather than 0, which could be mistaken
        // for a real id.
        box->setProperty("employeeId", id ? QVariant(*id) : QVariant());
        box->setEnabled(id.has_value());
        box->setChecked(id && m_selection.contains(*id));
        if (id)
            connect(box, &QCheckBox::clicked, this, [this, id](bool on) { setTicked(*id, on); });
        m_table->setCellWidget(i + 1, 0, box);
        m_table->setItem(i + 1, 1, new QTableWidgetItem(jsonText(row.value(u"name"_s), QString())));
        m_table->setItem(i + 1, 2, new QTableWidgetItem(tools::boardStatusText(row)));
        m_table->setItem(i + 1, 3, new QTableWidgetItem(tools::boardHoursText(row)));
    }
    fitHeight(m_table);
    area->addWidget(m_table);
}

// Fetches the board for the screen's year and month. The plain `this` in the callbacks is covered
// by the card check in loadMonthData.
QCoro::Task<> WorkHoursBoardCard::loadBoard()
{
    const MonthLoad load{
        .card = this,
        .screen = m_screen,
        .setLoading =
            [this](bool on) {
                m_boardLoading = on;
                // Ticks belong to the rows they were made on, and the new reply may hold other
                // employees, so they go as soon as loading starts. If the load fails, the old rows
                // come back unticked.
                if (on)
                    m_selection.clear();
            },
        .render = [this] { render(); },
        .store = [this](const QJsonObject &reply) { m_rows = tools::replyRows(reply); },
        .failurePrefix = u"שגיאה בלוח חודש: "_s,
    };
    const MonthRequest request = [](ApiService &api, const QString &token, const WorkHoursApprovalScreen &screen) {
        return api.ownerGetWorkHoursMonthBoard(token, screen.year(), screen.month());
    };
    co_await loadMonthData(load, request);
}

// Asks before a batch goes out. Without a navigator the question can't be shown, and that counts
// as a refusal, so nothing is sent unasked.
QCoro::Task<bool> WorkHoursBoardCard::confirm(QString title, QString text)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto *dialog = new ConfirmDialog(title, text, u"ביטול"_s, u"שלח"_s, false);
    dialog->setObjectName(u"WorkHoursBatchConfirm"_s);
    setDirection(dialog, Direction::rightToLeft);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/work-hours-batch"_s));
    // A dialog that closes without an answer gives an invalid QVariant, which counts as no.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<> WorkHoursBoardCard::batchSend()
{
    // The number is read in the same uninterrupted run in which runBatch copies the selection, so
    // the question names exactly as many employees as are sent.
    const QString text = u"לשלוח "_s + QString::number(m_selection.size()) + u" עובדים לחתימה?"_s;
    const BatchRequest request = [](ApiService &api, const QString &token, int year, int month,
                                    const QList<qint64> &ids) {
        return api.ownerWorkHoursBatchSend(token, year, month, ids);
    };
    const BatchSuccess success = [](const QJsonObject &) { return u"בוצעה שליחה מרוכזת"_s; };
    co_await runBatch(u"שליחה מרוכזת"_s, text, u"שגיאה בשליחה מרוכזת: "_s, request, success);
}

// Same course as batchSend(), but with the accountant request, and the success message is made
// from the server's reply instead of being fixed.
QCoro::Task<> WorkHoursBoardCard::batchSendToAccountant()
{
    const QString text = u"לשלוח מייל מאוחד אחד לרואה חשבון עם "_s + QString::number(m_selection.size())
        + u" דוחות חתומים?\n\nיצורפו 4 קבצים:\n• PDF מאוחד של כל הדוחות החתומים\n• CSV אוניברסלי\n"
          u"• Excel רב־לשוניות (טאב לכל עובד)\n• קובץ מערכת ספציפית (לפי הגדרת המעון)"_s;
    const BatchRequest request = [](ApiService &api, const QString &token, int year, int month,
                                    const QList<qint64> &ids) {
        return api.ownerWorkHoursBulkSendToAccountant(token, year, month, ids);
    };
    const BatchSuccess success = [](const QJsonObject &reply) { return tools::accountantBatchMessage(reply); };
    co_await runBatch(u"שליחה מרוכזת לרואה חשבון"_s, text, u"שליחה נכשלה: "_s, request, success);
}

// Shared course of both batch sends: check, confirm, send, report, reload. Title, texts and
// functions are taken by value because they are needed after the coroutine has been suspended.
QCoro::Task<> WorkHoursBoardCard::runBatch(QString title, QString text, QString failurePrefix, BatchRequest request,
                                           BatchSuccess success)
{
    const QPointer<WorkHoursBoardCard> self(this);
    const QPointer<WorkHoursApprovalScreen> screen = m_screen;
    // All of this is checked before the question is asked, so the user isn't asked to confirm a
    // batch that couldn't start.
    if (!screen || !screen->sessionToken() || m_selection.isEmpty() || screen->isLoading())
        co_return;
    // A copy, so that ticks changed while the dialog or the request is open don't alter the set
    // the user confirmed.
    const QList<qint64> ids = m_selection;
    const bool yes = co_await confirm(title, text);
    // The dialog may stay open for long, and the card or the screen can be destroyed meanwhile.
    if (!self || !screen || !yes)
        co_return;
    // Read again because the session may have ended while the dialog was open.
    const std::optional<QString> token = screen->sessionToken();
    if (!token)
        co_return;
    // Blocks the whole screen, not just this card: another batch can't start, since runBatch
    // refuses while the screen is loading.
    screen->setBusy(true);
    const std::shared_ptr<ApiService> api = screen->api();
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await request(*api, *token, screen->year(), screen->month(), ids);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !screen)
        co_return;
    if (failure) {
        // The selection is left as it was, so the same batch can be tried again.
        snack(failurePrefix + friendlyErrorMessage(failure), SnackKind::failure);
    } else {
        snack(success(reply), SnackKind::success);
        // Cleared here as well as in loadBoard(), which returns without touching the ticks if the
        // session is gone by now. A batch that went through must not stay ticked.
        m_selection.clear();
        co_await loadBoard();
        // The reload was another wait, so both pointers are checked again. The employee open on
        // the screen may have been in the batch, so the approval shown there is fetched anew.
        if (self && screen && screen->selectedEmployeeId())
            co_await screen->loadApproval();
    }
    // Depends on the screen alone: it has to be released even if the card disappeared during the
    // reloads.
    if (screen)
        screen->setBusy(false);
}

// ---- Hours variance ----

WorkHoursVarianceCard::WorkHoursVarianceCard(WorkHoursApprovalScreen *screen, QWidget *parent)
    : ExpansionCard(u"הפרשי שעות (תכנון מול ביצוע)"_s, parent),
      m_screen(screen)
{
    setObjectName(u"WorkHoursVarianceCard"_s);
    m_load = toolButton(u"טען הפרשים"_s, u"WorkHoursVarianceLoad"_s, bodyWidget());
    body()->addWidget(m_load, 0, Qt::AlignRight);
    m_area = newArea(this);
    connect(m_load, &QPushButton::clicked, this, [this] { loadVariance(); });
    // A change on the screen affects only the subtitle; the loaded rows don't depend on it, so
    // nothing is rebuilt.
    connect(screen, &WorkHoursApprovalScreen::stateChanged, this, &WorkHoursVarianceCard::updateSubtitle);
    render();
}

void WorkHoursVarianceCard::updateSubtitle()
{
    // Follows the value that loadVariance() passes as its filter, so the subtitle tells whose
    // hours a load would ask for.
    setSubtitle(m_screen && m_screen->selectedEmployeeId() ? u"מסונן לעובד הנבחר"_s : u"כל העובדים הפעילים"_s);
}

void WorkHoursVarianceCard::reset()
{
    m_rows.clear();
    render();
}

QCoro::Task<> WorkHoursVarianceCard::loadVariance()
{
    const MonthLoad load{
        .card = this,
        .screen = m_screen,
        .setLoading = [this](bool on) { m_loading = on; },
        .render = [this] { render(); },
        .store = [this](const QJsonObject &reply) { m_rows = tools::replyRows(reply); },
        .failurePrefix = u"שגיאה בהפרשי שעות: "_s,
    };
    const MonthRequest request = [](ApiService &api, const QString &token, const WorkHoursApprovalScreen &screen) {
        // The selected employee goes along as the screen holds it, including when none is
        // selected.
        return api.ownerGetWorkHoursVariance(token, screen.year(), screen.month(), screen.selectedEmployeeId());
    };
    co_await loadMonthData(load, request);
}

// Shows the ring, the hint, or the table, and adds the chart below the table from two rows up.
void WorkHoursVarianceCard::render()
{
    updateSubtitle();
    m_load->setEnabled(!m_loading);
    clearArea(m_area);
    // Both widgets sat in the area that was just cleared, and the returns below may leave without
    // creating new ones.
    m_table = nullptr;
    m_chart = nullptr;
    QLayout *area = m_area->layout();
    if (m_loading) {
        area->addWidget(loadingRing(m_area));
        return;
    }
    if (m_rows.isEmpty()) {
        area->addWidget(hintLine(u"אין נתונים — לחצו «טען הפרשים»"_s, m_area));
        return;
    }
    m_table = newTable({u"עובד"_s, u"מתוכנן"_s, u"בפועל"_s, u"הפרש"_s}, m_area);
    m_table->setObjectName(u"WorkHoursVarianceTable"_s);
    m_table->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QJsonObject &row = m_rows.at(i);
        m_table->setItem(i, 0, new QTableWidgetItem(jsonText(row.value(u"name"_s), QString())));
        // A planned figure or a variance that is missing shows as a dash, while a missing actual
        // figure leaves its cell empty.
        m_table->setItem(i, 1, new QTableWidgetItem(jsonText(row.value(u"planned_monthly_hours"_s), u"—"_s)));
        m_table->setItem(i, 2, new QTableWidgetItem(jsonText(row.value(u"actual_hours_from_attendance"_s), QString())));
        m_table->setItem(i, 3, new QTableWidgetItem(jsonText(row.value(u"variance_hours"_s), u"—"_s)));
    }
    fitHeight(m_table);
    area->addWidget(m_table);
    // The chart compares employees with each other, so a single row gets only the table.
    if (m_rows.size() < 2)
        return;

    const tools::VarianceChart model = tools::varianceChart(m_rows);
    auto *heading = new QLabel(u"תרשים הפרשים (לפי גודל מוחלט)"_s, m_area);
    AppTheme::setStyle(heading, u"color: @text; font-size: @fs(13); font-weight: 600;"_s);
    area->addWidget(heading);
    // Two stacked sets give each bar its own colour: a bar is in one of them
    // and 0 in the other.
    namespace charts = charts_engine;
    charts::BarSet positive{u"+"_s, QColor::fromRgba(tools::kPositiveBar), Qt::transparent, {}};
    charts::BarSet negative{u"-"_s, QColor::fromRgba(tools::kNegativeBar), Qt::transparent, {}};
    QStringList labels;
    for (const tools::VarianceBar &bar : model.bars) {
        const bool isNegative = bar.color == tools::kNegativeBar;
        // Bars of 6 (positive) and 4 (negative) give the sets {6, 0} and {0, 4}. Stacked, each
        // column keeps its own height, and both sets stay as long as the label list.
        positive.values.append(isNegative ? 0.0 : bar.height);
        negative.values.append(isNegative ? bar.height : 0.0);
        // Equal labels would share one category.
        QString label = bar.label;
        // A zero-width space is added until the label is unique. Of three equal names, the second
        // gets one and the third two, and they still look alike on the axis.
        while (labels.contains(label))
            label += QChar(0x200B);
        labels.append(label);
    }
    charts::Series series;
    series.kind = charts::Series::Kind::StackedBars;
    series.barSets = {positive, negative};
    series.barWidth = 0.5;
    charts::Chart chart;
    chart.series.append(series);
    chart.animated = false;
    charts::Axis xAxis;
    xAxis.kind = charts::Axis::Kind::BarCategory;
    xAxis.categories = labels;
    xAxis.gridLineVisible = false;
    xAxis.lineVisible = false;
    xAxis.labelsFont = charts::AxisFont{charts::AxisFont::Base::AxisLabels, AppTheme::scaledPx(9)};
    xAxis.labelsColor = QColor::fromRgba(AppTheme::kSecondaryText);
    charts::Axis yAxis;
    // The axis starts at 0, so bars of both signs rise from the same line and the colour tells
    // them apart.
    yAxis.range = std::pair<double, double>(0, model.axisTop);
    yAxis.labelFormat = u"%.0f"_s;
    yAxis.lineVisible = false;
    yAxis.labelsFont = charts::AxisFont{charts::AxisFont::Base::AxisLabels, AppTheme::scaledPx(10)};
    yAxis.labelsColor = QColor::fromRgba(AppTheme::kSecondaryText);
    chart.xAxis = xAxis;
    chart.yAxis = yAxis;
    chart.objectName = u"WorkHoursVarianceChart"_s;
    chart.height = AppTheme::scaledPx(200);
    chart.accessibleName = u"תרשים עמודות — גודל הפרש שעות לעד עשרה עובדים"_s;
    QWidget *view = charts::chartWidget(chart, m_area);
    m_chart = view;
    area->addWidget(view);
}

// ---- Anomalies ----

WorkHoursAnomaliesCard::WorkHoursAnomaliesCard(WorkHoursApprovalScreen *screen, QWidget *parent)
    : ExpansionCard(u"חריגי נוכחות (פתוחים / כפילויות / GPS)"_s, parent),
      m_screen(screen)
{
    setObjectName(u"WorkHoursAnomaliesCard"_s);
    m_load = toolButton(u"טען חריגים לחודש"_s, u"WorkHoursAnomaliesLoad"_s, bodyWidget());
    body()->addWidget(m_load, 0, Qt::AlignRight);
    m_area = newArea(this);
    connect(m_load, &QPushButton::clicked, this, [this] { loadAnomalies(); });
    render();
}

// No reply at all differs from a reply with zero counts: the first shows the hint, the second
// shows three lines of zeros.
void WorkHoursAnomaliesCard::reset()
{
    m_anomalies.reset();
    render();
}

// Reads the shown lines back from the labels, without the direction mark that render() puts in
// front. The list is empty while the ring or the hint is showing.
QStringList WorkHoursAnomaliesCard::lines() const
{
    QStringList out;
    for (QLabel *label : m_area->findChildren<QLabel *>(u"WorkHoursAnomalyLine"_s))
        out.append(label->text().remove(QChar(0x200F)));
    return out;
}

QCoro::Task<> WorkHoursAnomaliesCard::loadAnomalies()
{
    const MonthLoad load{
        .card = this,
        .screen = m_screen,
        .setLoading = [this](bool on) { m_loading = on; },
        .render = [this] { render(); },
        .store = [this](const QJsonObject &reply) { m_anomalies = reply; },
        .failurePrefix = u"שגיאה בחריגים: "_s,
    };
    const MonthRequest request = [](ApiService &api, const QString &token, const WorkHoursApprovalScreen &screen) {
        // The range is worked out when the load runs, from the chosen month and the current date,
        // so loading again on a later day can ask for a different range.
        const auto [start, end] = tools::anomalyRange(screen.year(), screen.month(), Clock::instance().now().date());
        return api.ownerGetAttendanceAnomalies(token, start, end);
    };
    co_await loadMonthData(load, request);
}

void WorkHoursAnomaliesCard::render()
{
    m_load->setEnabled(!m_loading);
    clearArea(m_area);
    QLayout *area = m_area->layout();
    if (m_loading) {
        area->addWidget(loadingRing(m_area));
        return;
    }
    if (!m_anomalies) {
        area->addWidget(hintLine(u"לחצו לטעינה (תחילת החודש עד היום בחודש הנוכחי)"_s, m_area));
        return;
    }
    // A count that the reply leaves out is shown as 0.
    const auto count = [this](const QString &key) { return jsonText(m_anomalies->value(key), u"0"_s); };
    const QStringList texts{u"פתוחים: "_s + count(u"count"_s), u"כפילויות יום: "_s + count(u"duplicate_days_count"_s),
                            u"GPS מחוץ לגדר: "_s + count(u"gps_out_of_fence_count"_s)};
    for (const QString &text : texts) {
        // A right-to-left mark: the line starting with "GPS" still reads from the right.
        auto *line = new QLabel(QChar(0x200F) + text, m_area);
        line->setObjectName(u"WorkHoursAnomalyLine"_s);
        AppTheme::setStyle(line, u"color: @text; font-size: @fs(14);"_s);
        area->addWidget(line);
    }
}

// ---- Exports ----

namespace {

// The label is the button's text; the format is the code passed to the server request.
struct AccountantFormat {
    const char16_t *label;
    const char16_t *format;
};

// The order here is the order of the buttons. Each code also ends the button's object name, as in
// "ExportAccountant_zip", so changing one changes both the request and that name.
constexpr AccountantFormat kAccountantFormats[] = {
    {u"מכפל", u"makpel"},
    {u"CSV רו\"ח", u"csv_accountant"},
    {u"עוקץ", u"oketz"},
    {u"עוקץ מורחב", u"oketz_extended"},
    {u"חשבשבת", u"hashavshevet"},
    {u"פריוריטי", u"priority"},
    {u"שכר (כללי)", u"payroll"},
    {u"ZIP (כל הפורמטים)", u"zip"},
    {u"טיימשיט מפורט", u"detailed_timesheet"},
    {u"תבנית אקסל לרו\"ח", u"template_xlsx"},
    {u"הילן", u"hilan"},
    {u"מיכפל", u"michpal"},
    {u"שכר-נט", u"sachar_net"},
    {u"חשבים", u"hashavim"},
    {u"ביטוח לאומי", u"bituach_leumi"},
};

QLabel *monthToolsSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    return label;
}

} // namespace

WorkHoursExportsCard::WorkHoursExportsCard(WorkHoursApprovalScreen *screen, QWidget *parent)
    : ExpansionCard(u"ייצוא קבצים (לפי החודש למעלה)"_s, parent),
      m_screen(screen)
{
    setObjectName(u"WorkHoursExportsCard"_s);
    setSubtitle(u"CSV, Excel, רואה חשבון, ZIP"_s);
    // Adds a heading and a row with a CSV and an Excel button, named by prefix and format, such as
    // "ExportAttendance_csv".
    const auto pair = [this](const QString &title, const QString &objectPrefix,
                             const std::function<void(QString)> &run) {
        body()->addWidget(monthToolsSectionLabel(title, bodyWidget()));
        auto *row = new QWidget(bodyWidget());
        auto *flow = new FlowLayout(row, AppTheme::Space::s);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const auto &[label, format] : {std::pair{u"CSV"_s, u"csv"_s}, std::pair{u"Excel"_s, u"xlsx"_s}}) {
            QPushButton *button = toolButton(label, objectPrefix + format, row);
            // Both values are copied into the handler: `run` refers to an argument of this call
            // and `format` to a loop element, and neither exists any more when the click comes.
            connect(button, &QPushButton::clicked, this, [run, format = format] { run(format); });
            flow->addWidget(button);
            m_buttons.append(button);
        }
        body()->addWidget(row);
    };
    pair(u"נוכחות עובדים בטווח החודש:"_s, u"ExportAttendance_"_s,
         [this](const QString &format) { exportAttendanceMonth(format); });
    pair(u"דוח עובדים חודשי:"_s, u"ExportEmployees_"_s,
         [this](const QString &format) { exportEmployeesMonth(format); });
    body()->addWidget(monthToolsSectionLabel(u"ייצוא רואה חשבון (שרת):"_s, bodyWidget()));
    auto *note = new QLabel(u"הקבצים נשלחים לרו\"ח לפי הפורמט שהמערכת שלו תומכת בו. לא כל מערכת תומכת בכל פורמט — "
                            u"באחריות המנהל לוודא מול הרו\"ח שהפורמט תקין."_s,
                            bodyWidget());
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(12);"_s);
    body()->addWidget(note);
    auto *formats = new QWidget(bodyWidget());
    auto *flow = new FlowLayout(formats, AppTheme::Space::s);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const AccountantFormat &entry : kAccountantFormats) {
        const QString format = QString::fromUtf16(entry.format);
        QPushButton *button = toolButton(QString::fromUtf16(entry.label), u"ExportAccountant_"_s + format, formats);
        connect(button, &QPushButton::clicked, this, [this, format] { exportAccountantFile(format); });
        flow->addWidget(button);
        // Buttons in this list are switched off together while an export runs or no session is
        // there.
        m_buttons.append(button);
    }
    body()->addWidget(formats);
    // Left out of m_buttons on purpose of its use: it opens another screen and exports nothing, so
    // it stays enabled during an export.
    m_fullReport = toolButton(u"דוח מלא במסך נפרד"_s, u"ExportFullReport"_s, bodyWidget());
    m_fullReport->setIcon(appIcon(u"document_text"_s, QColor::fromRgba(AppTheme::kMain)));
    connect(m_fullReport, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(owner_screens::create(u"AccountantReportScreen"_s, u"דוח לרואה חשבון"_s, {}),
                            RouteSettings(u"AccountantReportScreen"_s));
    });
    body()->addWidget(m_fullReport);
    m_progress = loadingRing(bodyWidget());
    m_progress->hide();
    body()->addWidget(m_progress, 0, Qt::AlignHCenter);
    connect(screen, &WorkHoursApprovalScreen::stateChanged, this, &WorkHoursExportsCard::updateButtons);
    updateButtons();
}

// Needs an idle card, a living screen and a session. It runs on screen changes too, so the buttons
// follow a session that begins or ends.
void WorkHoursExportsCard::updateButtons()
{
    const bool can = !m_busy && m_screen && m_screen->sessionToken();
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(can);
}

void WorkHoursExportsCard::setBusy(bool busy)
{
    m_busy = busy;
    m_progress->setVisible(busy);
    updateButtons();
}

// Shared course of the exports: fetch the answer, hand it to `deliver`, and report a failure of
// either step with the caller's prefix. The card stays busy until delivery has finished.
QCoro::Task<> WorkHoursExportsCard::runExport(QString prefix, ExportRequest request, ExportDelivery deliver)
{
    const QPointer<WorkHoursExportsCard> self(this);
    // Nothing is awaited between this check and setBusy(true), so two quick clicks can't both get
    // through.
    if (!m_screen || !m_screen->sessionToken() || m_busy)
        co_return;
    setBusy(true);
    std::exception_ptr failure;
    try {
        const QPointer<WorkHoursApprovalScreen> screen = m_screen;
        // The token was checked just above with no wait in between, so the fallback only satisfies
        // the type.
        const QString token = screen->sessionToken().value_or(QString());
        const std::shared_ptr<ApiService> api = screen->api();
        const QJsonObject answer = co_await request(*api, token, *screen);
        // The delivery functions capture the card as a plain pointer, so they run only if it is
        // still there. Being inside the try block, an error while writing or sharing the file is
        // reported like a failed request.
        if (self)
            co_await deliver(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the card gone there is no progress ring or button left to reset, and the failure isn't
    // shown.
    if (!self)
        co_return;
    if (failure)
        snack(prefix + friendlyErrorMessage(failure), SnackKind::failure);
    setBusy(false);
}

// A failed share throws and skips the success message, leaving the report to runExport. The
// message also depends on the card, because shareServerExport returns quietly when its context
// widget is gone.
QCoro::Task<> WorkHoursExportsCard::shareExport(QJsonObject answer, QString done)
{
    const QPointer<WorkHoursExportsCard> self(this);
    co_await work_hours_exports::shareServerExport(this, answer);
    if (self)
        snack(done, SnackKind::success);
}

QCoro::Task<> WorkHoursExportsCard::exportAttendanceMonth(QString format)
{
    const ExportRequest request = [format](ApiService &api, const QString &token,
                                           const WorkHoursApprovalScreen &screen) {
        // Covers the first to the last day from monthStartEnd(), without the cut at today's date
        // that the anomaly range can have.
        const auto [start, end] = tools::monthStartEnd(screen.year(), screen.month());
        const std::optional<QString> staffOnly = u"employee"_s;
        // Left empty, so no class filter is passed on.
        const std::optional<qint64> noClass;
        return api.ownerExportAttendanceReport(token, start, end, noClass, format, staffOnly);
    };
    const ExportDelivery deliver = [this](QJsonObject answer) {
        return shareExport(std::move(answer), u"שיתוף או הורדה — דוח נוכחות"_s);
    };
    co_await runExport(u"ייצוא נוכחות: "_s, request, deliver);
}

QCoro::Task<> WorkHoursExportsCard::exportEmployeesMonth(QString format)
{
    const ExportRequest request = [format](ApiService &api, const QString &token,
                                           const WorkHoursApprovalScreen &screen) {
        // This call takes the month before the year, unlike the accountant export below. Both are
        // integers, so the compiler wouldn't notice a swap.
        return api.ownerExportEmployeesReport(token, screen.month(), screen.year(), format);
    };
    const ExportDelivery deliver = [this](QJsonObject answer) {
        return shareExport(std::move(answer), u"שיתוף או הורדה — דוח עובדים"_s);
    };
    co_await runExport(u"ייצוא עובדים: "_s, request, deliver);
}

QCoro::Task<> WorkHoursExportsCard::exportAccountantFile(QString format)
{
    const ExportRequest request = [format](ApiService &api, const QString &token,
                                           const WorkHoursApprovalScreen &screen) {
        return api.exportAccountantReport(token, format, screen.year(), screen.month());
    };
    const ExportDelivery deliver = [this, format](QJsonObject answer) {
        // The lambda isn't a coroutine itself: it returns the member's task, and the format is
        // passed on by value, so the task doesn't rely on the lambda's captures.
        return deliverAccountantFile(std::move(answer), format);
    };
    co_await runExport(u"ייצוא רו\"ח: "_s, request, deliver);
}

// Handles three kinds of answer in order of preference: content in the reply itself is shared as a
// file, otherwise an address is opened, otherwise the user is told which keys came back.
QCoro::Task<> WorkHoursExportsCard::deliverAccountantFile(QJsonObject answer, QString format)
{
    if (tools::hasInlineContent(answer)) {
        const QString done = u"שיתוף או הורדה — קובץ"_s;
        co_await shareExport(answer, done);
        co_return;
    }
    const QString url = answer.value(u"url"_s).toString();
    if (!url.isEmpty()) {
        report_parts::openExportAddress(url);
        const QString name = answer.value(u"filename"_s).toString();
        // Names the file if the answer has a filename, or else the format: a "zip" export without
        // a filename is reported as "zip".
        snack(u"הורדה: "_s + (answer.contains(u"filename"_s) ? name : format), SnackKind::success);
        co_return;
    }
    // Shown as information and not thrown, so runExport doesn't add a failure message of its own.
    snack(u"תשובת ייצוא ללא קישור: "_s + tools::answerKeys(answer), SnackKind::info);
}

namespace work_hours_exports {

// Turns the server's answer into a file on disk and offers it for sharing. The helpers return
// either a result or an error text; the text is thrown as AppException so that the caller has a
// single way to learn of a failure.
QCoro::Task<> shareServerExport(QWidget *context, QJsonObject answer)
{
    const QPointer<QWidget> guard(context);
    const std::variant<tools::ExportFile, QString> made = tools::exportFileOf(answer);
    if (const QString *error = std::get_if<QString>(&made))
        throw AppException(*error);
    const tools::ExportFile file = std::get<tools::ExportFile>(made);
    // The file has to be written first, because the share dialog is given a path and not the
    // bytes.
    const auto written = writePrivateFile(privateExportFolder(), file.name, file.bytes);
    if (const QString *error = std::get_if<QString>(&written))
        throw AppException(*error);
    // Without a widget to open the dialog on, this ends without an error, though the file has been
    // written.
    if (!guard)
        co_return;
    SharePayload payload{std::get<WrittenFile>(written).path, file.name, file.mimeType, {}, {}};
    const bool shared = co_await shareFile(guard, std::move(payload));
    // A share that returns false counts as a failure, so the caller's success message is skipped.
    if (!shared)
        throw AppException(u"השיתוף נכשל"_s);
}

} // namespace work_hours_exports

} // namespace nuvela

#include "moc_work_hours_month_tools.cpp"
