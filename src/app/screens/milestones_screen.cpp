/*
 * Shows a child's developmental milestones by category, with counts by status, category chips and,
 * for those who may edit, a status menu on each milestone. loadMilestones() fetches the data,
 * stores it in the members and calls render(), which rebuilds the list from them. A chip changes
 * the stored filter and loads again. A status choice goes through chooseStatus(), which asks for
 * notes, then updateMilestone(), which sends the change and reloads, so the screen shows what the
 * server returned and does not edit its own copy. The coroutines check after each wait that the
 * screen still exists.
 */
#include "screens/milestones_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/children/child_records_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace cr = child_records;

namespace {

// Gives "#rrggbb"; name() leaves out the alpha, so the result is opaque.
QString milestoneHex(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

// Writes the alpha on the 0 to 255 scale, cut to a whole number: 0.1 gives 25 and 0.3 gives 76.
// The colour's own alpha is ignored.
QString milestoneTint(QRgb rgb, double alpha)
{
    const QColor c = QColor::fromRgba(rgb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

// A count that is missing or not readable as a number shows as "0".
QString statText(const QJsonObject &stats, const QString &key)
{
    const std::optional<double> value = safeDouble(stats.value(key));
    if (!value)
        return u"0"_s;
    // Whole values go through an integer because QString::number on a double keeps six significant
    // digits: 1234567 would read "1.23457e+06". A value such as 2.5 keeps its fraction.
    return std::floor(*value) == *value ? QString::number(qint64(*value)) : QString::number(*value);
}

} // namespace

MilestonesScreen::MilestonesScreen(qint64 childId, QString childName, bool canEdit, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_childId(childId),
      m_childName(std::move(childName)),
      m_canEdit(canEdit),
      m_auth(auth)
{
    setObjectName(u"MilestonesScreen"_s);
    auto *column = page_parts::pageColumn(this, u"התפתחות הילד "_s + m_childName);
    auto *bar = new NuvelaAppBar(u"התפתחות - "_s + m_childName, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);
    m_stack = new QStackedWidget(this);
    // The order in which the pages join the stack matters: loading is 0, error is 1 and the list
    // is 2, the index that render() selects.
    m_stack->addWidget(page_parts::loadingView(u"טוען אבני דרך עבור "_s + m_childName));

    auto *errorView = new QWidget;
    errorView->setObjectName(u"MilestonesErrorView"_s);
    auto *errorColumn = new QVBoxLayout(errorView);
    errorColumn->addStretch();
    auto *icon = new QLabel(errorView);
    icon->setPixmap(appIcon(u"error"_s, QColor::fromRgb(AppTheme::kDashRed)).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(icon);
    auto *errorTitle = new QLabel(u"שגיאה בטעינת הנתונים"_s, errorView);
    errorTitle->setObjectName(u"MilestonesErrorTitle"_s);
    errorTitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(errorTitle, u"color: @heading; font-weight: bold; font-size: @fs(18);"_s);
    errorColumn->addWidget(errorTitle);
    // Kept as a member because render() hands it over to be filled with the message of the failed
    // load.
    m_errorText = new QLabel(errorView);
    m_errorText->setObjectName(u"MilestonesErrorText"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @secondaryText; font-size: @fs(14);"_s);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorView);
    retry->setObjectName(u"MilestonesRetry"_s);
    retry->setMinimumHeight(40);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 0 24px; font-weight: bold; }"_s);
    // Starts the load and drops the task, as the refresh key and the first load do. That works
    // because loadMilestones() turns its failures into the error page and leaves nothing for the
    // caller to catch.
    connect(retry, &QPushButton::clicked, this, [this] { loadMilestones(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();
    m_stack->addWidget(errorView);

    QVBoxLayout *list = nullptr;
    // scrollingList() hands back the column inside the scrolling page through its last argument;
    // render() fills and empties that column.
    m_stack->addWidget(page_parts::scrollingList(u"MilestonesList"_s, 900, &list));
    m_list = list;
    column->addWidget(m_stack, 1);
    ScreenA11y::body(m_stack, u"התפתחות הילד "_s + m_childName);
    page_parts::onRefreshKey(this, [this] { loadMilestones(); });
    render();
    // The first load waits for the event loop, so the constructor has returned and the caller can
    // have placed the screen in its window before loadMilestones() looks up the API from this
    // widget. With the screen as context, the call is dropped if the screen is gone by then.
    QTimer::singleShot(0, this, [this] { loadMilestones(); });
}

// Fetches the milestones for the chosen category and renders the outcome, be it data or an error.
// It may be started again while an earlier load is waiting; the latest one wins.
QCoro::Task<> MilestonesScreen::loadMilestones()
{
    QPointer<MilestonesScreen> self(this);
    // Each load takes the next number. If chips are tapped twice, as loads 4 and 5, the reply to 4
    // finds m_loadSerial at 5 and is dropped, whichever comes first. A dropped load leaves
    // m_loading alone, because the newer one still has to clear it.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    render();
    // A copy, so the request keeps the filter it started with if a chip is tapped while it is
    // under way.
    const std::optional<QString> category = m_category;
    try {
        // Thrown inside the try block so that a missing session ends on the error page like a
        // failed request.
        if (!m_auth || !m_auth->token())
            throw AppException(u"לא מחובר"_s);
        // Held in the coroutine's frame, so the service stays alive during the wait even if the
        // screen is closed.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getChildMilestones(*m_auth->token(), m_childId, category);
        // Must come before the first use of a member after the wait: the screen may have been
        // destroyed meanwhile.
        if (!self || serial != m_loadSerial)
            co_return;
        const QJsonValue child = reply.value(u"child"_s);
        const QJsonValue categories = reply.value(u"categories"_s);
        const QJsonValue stats = reply.value(u"stats"_s);
        // A part that is missing or null counts as empty; a part of the wrong type is an error.
        // All three are checked before the first is stored, so a malformed reply does not mix new
        // data with old.
        if ((!child.isUndefined() && !child.isNull() && !child.isObject())
            || (!categories.isUndefined() && !categories.isNull() && !categories.isArray())
            || (!stats.isUndefined() && !stats.isNull() && !stats.isObject()))
            throw AppException(u"שגיאה בפענוח הנתונים מהשרת"_s);
        m_summary = child.toObject();
        m_categories = safeObjectList(categories);
        m_stats = stats.toObject();
    } catch (...) {
        // A failed request also returns after a wait, so the same test is needed here. Without it,
        // an outdated load could put its error over the result of a newer one.
        if (!self || serial != m_loadSerial)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
}

// A null key means no filter. The list is not narrowed here: the category goes out with the
// request, so each tap loads again.
void MilestonesScreen::tapCategory(const std::optional<QString> &key)
{
    // A tap on the chosen chip unselects it: back to all categories.
    m_category = (key && key == m_category) ? std::nullopt : key;
    loadMilestones();
}

// Sends the new status with the optional notes, then reloads. The arguments are taken by value
// because they have to last through the waits.
QCoro::Task<> MilestonesScreen::updateMilestone(qint64 milestoneId, QString status, std::optional<QString> notes)
{
    QPointer<MilestonesScreen> self(this);
    // Repeats the test that hides the menu, so a call from elsewhere cannot send a change from a
    // read-only screen.
    if (!m_canEdit || !m_auth || !m_auth->token())
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->updateMilestone(*m_auth->token(), m_childId, milestoneId, notes, status);
    } catch (...) {
        // The snack is skipped once the screen is gone. The list stays as it was, since no reload
        // follows a failed update.
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure, 4s);
        co_return;
    }
    if (!self)
        co_return;
    // The reload comes before the message, so the list is already up to date when the message
    // appears. A failed reload shows the error page and does not throw, so the success message
    // still follows; it speaks of the update, which did go through.
    co_await loadMilestones();
    if (self)
        UiBridge::snack(u"אבן הדרך עודכנה בהצלחה"_s, SnackKind::success, 4s);
}

// Asks for confirmation and notes before a status change. The milestone is a copy, because the
// list it came from may be replaced while the dialog is open.
QCoro::Task<> MilestonesScreen::chooseStatus(QJsonObject milestone, QString status)
{
    QPointer<MilestonesScreen> self(this);
    const std::optional<qint64> id = safeInt(milestone.value(u"id"_s));
    // Without a readable id there is nothing to address the update to, so the dialog does not
    // open.
    if (!m_canEdit || !id)
        co_return;
    auto *dialog = new DismissibleModalCard(u"עדכון אבן דרך"_s, QString());
    dialog->setObjectName(u"MilestoneUpdateDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *title = new QLabel(safeString(milestone.value(u"title"_s)).value_or(QString()), dialog->box());
    title->setObjectName(u"MilestoneUpdateTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    dialog->body()->addWidget(title);
    auto *notes = new QPlainTextEdit(dialog->box());
    notes->setObjectName(u"MilestoneUpdateNotes"_s);
    notes->setPlaceholderText(u"הערות (אופציונלי)"_s);
    notes->setAccessibleName(u"הערות (אופציונלי)"_s);
    // Room for three lines of the current font plus 16 px: a line spacing of 20 gives 76.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 3 + 16);
    dialog->body()->addWidget(notes);
    auto *cancel = new QPushButton(u"ביטול"_s, dialog->box());
    cancel->setObjectName(u"MilestoneUpdateCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    // Finishing without a value is how cancelling is told apart from confirming; see the isValid()
    // test below.
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    auto *confirm = new QPushButton(u"עדכן"_s, dialog->box());
    confirm->setObjectName(u"MilestoneUpdateConfirm"_s);
    AppTheme::setStyle(confirm,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 8px 20px; font-weight: bold; }"_s);
    // Confirming hands over the text even when it is empty. A QVariant that holds an empty string
    // is still valid, so it is not taken for a cancel.
    connect(confirm, &QPushButton::clicked, dialog, [dialog, notes] { dialog->finish(notes->toPlainText()); });
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    // The wait lasts as long as the dialog is open. The dialog and its fields are not touched
    // afterwards; the answer carries what is needed.
    const QVariant answer = co_await openPopup(this, dialog, u"/milestones/update"_s);
    if (!self || !answer.isValid())
        co_return;
    const QString text = answer.toString();
    // Empty notes are passed on as no value, not as an empty string. Text made of spaces is not
    // trimmed and counts as notes.
    std::optional<QString> written;
    if (!text.isEmpty())
        written = text;
    co_await updateMilestone(*id, status, written);
}

// Brings the stack in line with m_loading, m_error and the stored data. It runs at the start of a
// load, to show the waiting page, and again at its end.
void MilestonesScreen::render()
{
    // True means that the loading or error page is showing, so the list is left alone until there
    // is data for it.
    if (list_parts::showLoadOrError(m_stack, m_loading, m_error, m_errorText))
        return;
    page_parts::clearLayout(m_list);
    m_list->setSpacing(AppTheme::Space::m);
    m_list->addWidget(headerBand());
    m_list->addWidget(statsRow());
    m_list->addWidget(filterRow());
    // The header, counts and chips are added before this test, so a category without milestones
    // still leaves the chips there to choose another.
    if (m_categories.isEmpty()) {
        QWidget *empty = page_parts::emptyView(u"trending_up"_s, u"אין אבני דרך להצגה"_s);
        empty->setObjectName(u"MilestonesEmpty"_s);
        m_list->addWidget(empty);
    }
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        const QJsonObject &category = m_categories.at(i);
        const QList<QJsonObject> milestones = safeObjectList(category.value(u"milestones"_s));
        auto *section = new ExpansionCard(safeString(category.value(u"label"_s)).value_or(QString()));
        section->setObjectName(u"MilestonesSection"_s);
        section->setSubtitle(QString::number(milestones.size()) + u" אבני דרך"_s);
        for (const QJsonObject &milestone : milestones)
            section->body()->addWidget(milestoneCard(milestone));
        // The cards are new at each render, so after an update or a change of filter the first
        // section is open again and the others closed, whatever was open before.
        section->setExpanded(i == 0);
        m_list->addWidget(section);
    }
    m_list->addStretch();
    // Comes last, so the list page appears when its contents are complete.
    m_stack->setCurrentIndex(2);
}

QWidget *MilestonesScreen::headerBand()
{
    auto *band = new QFrame;
    band->setObjectName(u"MilestonesHeader"_s);
    // The selector carries the object name because QLabel is itself a QFrame: a bare QFrame rule
    // would paint the gradient behind the labels inside as well.
    AppTheme::setStyle(band,
                       u"QFrame#MilestonesHeader { border-radius: 16px; background: qlineargradient(x1:0, y1:0,"
                       u" x2:1, y2:1, stop:0 @main, stop:1 %1); }"_s.arg(milestoneTint(AppTheme::kMain, 0.8)));
    auto *column = new QVBoxLayout(band);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    // The first character of the trimmed name, or "?" for a name that is empty or only spaces.
    auto *avatar = new QLabel(m_childName.trimmed().isEmpty() ? u"?"_s : m_childName.trimmed().left(1), band);
    avatar->setObjectName(u"MilestonesAvatar"_s);
    avatar->setFixedSize(80, 80);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of 40 on an 80 px square makes a circle; the white at 77 of 255 lets about 70% of
    // the gradient through.
    AppTheme::setStyle(avatar,
                       u"QLabel { background: rgba(255, 255, 255, 77); border-radius: 40px; color: white;"
                       u" font-size: @fs(32); font-weight: bold; }"_s);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    auto *name = new QLabel(m_childName, band);
    name->setObjectName(u"MilestonesChildName"_s);
    name->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(name,
                       u"QLabel { color: white; font-size: @fs(20); font-weight: bold; background: transparent; }"_s);
    column->addWidget(name);
    // The age comes ready for display in the reply. Without it the line is left out, so no empty
    // gap remains.
    const QString age = safeString(m_summary.value(u"age_display"_s)).value_or(QString());
    if (!age.isEmpty()) {
        auto *line = new QLabel(age, band);
        line->setObjectName(u"MilestonesAge"_s);
        line->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(line, u"QLabel { color: white; font-size: @fs(14); background: transparent; }"_s);
        column->addWidget(line);
    }
    return band;
}

QWidget *MilestonesScreen::statsRow()
{
    auto *row = new QWidget;
    row->setObjectName(u"MilestonesStats"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    // The key has two uses: it picks the count from m_stats and it completes the card's object
    // name.
    struct Stat {
        QString key;
        QString label;
        QRgb colour;
        QString icon;
    };
    // The first card carries the total in its label: 5 achieved of 12 reads "5" above "הושג מתוך
    // 12". The label is made anew with each render and so follows the latest counts.
    const QList<Stat> stats{
        {u"achieved"_s, u"הושג מתוך "_s + statText(m_stats, u"total"_s), AppTheme::kSuccessGreen, u"tick_circle"_s},
        {u"in_progress"_s, u"בתהליך"_s, AppTheme::kChannelEmail, u"timer_1"_s},
        {u"needs_support"_s, u"דורש תמיכה"_s, AppTheme::kRejectedRed, u"warning_2"_s},
        {u"not_started"_s, u"לא נבדק"_s, AppTheme::kPlaceholderText, u"clock"_s},
    };
    for (const Stat &stat : stats) {
        auto *card = new QFrame(row);
        // Each card needs a name of its own, because the style rule below selects by it and the
        // colours differ from card to card.
        card->setObjectName(u"MilestonesStat_"_s + stat.key);
        AppTheme::setStyle(card,
                           u"QFrame#%1 { background: %2; border-radius: 12px; }"_s.arg(
                               card->objectName(), milestoneTint(stat.colour, 0.1)));
        auto *column = new QVBoxLayout(card);
        column->setSpacing(AppTheme::Space::xxs);
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(stat.icon, QColor::fromRgba(stat.colour)).pixmap(22, 22));
        icon->setAlignment(Qt::AlignCenter);
        auto *value = new QLabel(statText(m_stats, stat.key), card);
        value->setObjectName(u"MilestonesStatValue"_s);
        value->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(
            value,
            u"QLabel { color: %1; font-weight: bold; font-size: @fs(20); background: transparent; }"_s.arg(
                milestoneHex(stat.colour)));
        auto *label = new QLabel(stat.label, card);
        label->setObjectName(u"MilestonesStatLabel"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        AppTheme::setStyle(
            label,
            u"QLabel { color: %1; font-size: @fs(12); background: transparent; }"_s.arg(milestoneHex(stat.colour)));
        column->addWidget(icon);
        column->addWidget(value);
        column->addWidget(label);
        // Equal stretch gives the cards equal shares of the width, whatever the length of their
        // labels.
        layout->addWidget(card, 1);
    }
    return row;
}

QWidget *MilestonesScreen::filterRow()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"MilestonesFilters"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::Space::xs);
    for (const cr::MilestoneCategory &category : cr::milestoneCategories()) {
        // Both sides are optional, so an entry without a key is the selected one while no filter
        // is set.
        const bool selected = category.key == m_category;
        auto *chip = new QPushButton(selected ? u"✓ "_s + category.label : category.label, host);
        chip->setObjectName(u"MilestonesChip"_s);
        chip->setProperty("categoryKey", category.key.value_or(QString()));
        chip->setCheckable(true);
        // The check mark and style follow m_category, not the button's own toggling; the render
        // after a tap makes new chips in the right state.
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(chip,
                           selected ? u"QPushButton { background: %1; color: @main; font-weight: bold;"
                                      u" border: 1px solid @main; border-radius: 16px; padding: 6px 12px; }"_s.arg(
                                          milestoneTint(AppTheme::kMain, 0.2))
                                    : u"QPushButton { background: @surface; color: @text; border: 1px solid"
                                      u" @border; border-radius: 16px; padding: 6px 12px; }"_s);
        // Copied for the lambda, which runs long after this loop has ended.
        const std::optional<QString> key = category.key;
        connect(chip, &QPushButton::clicked, this, [this, key] { tapCategory(key); });
        row->addWidget(chip);
    }
    row->addStretch();
    scroll->setWidget(host);
    // The vertical scroll bar is off, so the area has to be tall enough for a whole chip. It takes
    // 12 px more than the row asks for: a row of 34 gives 46.
    scroll->setFixedHeight(host->sizeHint().height() + 12);
    return scroll;
}

// Builds one milestone's card from its raw JSON. Text that is missing or of the wrong type is read
// as empty, so an incomplete record still gets a card.
QWidget *MilestonesScreen::milestoneCard(const QJsonObject &milestone)
{
    // A missing status is looked up as an empty string; child_records decides which entry that
    // gives. The entry supplies the colours and the label together.
    const cr::MilestoneStatus &status =
        cr::milestoneStatus(safeString(milestone.value(u"status"_s)).value_or(QString()));
    auto *card = new QFrame;
    card->setObjectName(u"MilestoneCard"_s);
    card->setProperty("statusValue", status.value);
    // The background is the status's own opaque colour, while the border is its main colour at
    // 0.3, which is 76 of 255.
    AppTheme::setStyle(card,
                       u"QFrame#MilestoneCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           milestoneHex(status.background), milestoneTint(status.colour, 0.3)));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(AppTheme::Space::xs);
    auto *top = new QHBoxLayout;
    auto *chip = new QLabel(status.chipLabel, card);
    chip->setObjectName(u"MilestoneStatusChip"_s);
    AppTheme::setStyle(chip,
                       u"QLabel { background: %1; color: white; font-weight: bold; border-radius: 10px;"
                       u" padding: 2px 10px; font-size: @fs(12); }"_s.arg(milestoneHex(status.colour)));
    top->addWidget(chip);
    top->addStretch();
    // The badge needs a readable true; a missing or unreadable flag counts as not critical.
    if (safeBool(milestone.value(u"is_critical"_s)).value_or(false)) {
        auto *badge = new QLabel(u"⚠ קריטי"_s, card);
        badge->setObjectName(u"MilestoneCritical"_s);
        AppTheme::setStyle(badge,
                           u"QLabel { background: @errorTint; color: @destructive; border-radius: 8px;"
                           u" padding: 2px 8px; font-size: @fs(12); }"_s);
        top->addWidget(badge);
    }
    // Read-only viewers get no menu at all. chooseStatus() and updateMilestone() test m_canEdit
    // again on their own.
    if (m_canEdit) {
        auto *menuButton = new QToolButton(card);
        menuButton->setObjectName(u"MilestoneStatusMenu"_s);
        menuButton->setAccessibleName(u"עדכון סטטוס"_s);
        menuButton->setIcon(appIcon(u"edit"_s, QColor::fromRgb(AppTheme::kText)));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        // The button is the parent because setMenu() does not take ownership; this way the menu
        // goes when the card is cleared.
        auto *menu = new QMenu(menuButton);
        for (const cr::MilestoneStatus &entry : cr::milestoneStatuses()) {
            QAction *action = menu->addAction(entry.menuLabel);
            action->setData(entry.value);
            const QString value = entry.value;
            // Milestone and value are captured as copies: the list that the reference points into
            // is gone once render() returns, while the menu lives as long as the card.
            connect(action, &QAction::triggered, this, [this, milestone, value] { chooseStatus(milestone, value); });
        }
        menuButton->setMenu(menu);
        top->addWidget(menuButton);
    }
    column->addLayout(top);
    auto *title = new QLabel(safeString(milestone.value(u"title"_s)).value_or(QString()), card);
    title->setObjectName(u"MilestoneTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title,
                       u"QLabel { color: @text; font-weight: 600; font-size: @fs(15); background: transparent; }"_s);
    column->addWidget(title);
    // The bounds go to ageBound() as raw JSON values, so how a missing bound reads is decided
    // there.
    auto *age = new QLabel(u"גיל: "_s + cr::ageBound(milestone.value(u"age_from"_s)) + u"-"_s
                               + cr::ageBound(milestone.value(u"age_to"_s)) + u" חודשים"_s,
                           card);
    age->setObjectName(u"MilestoneAge"_s);
    AppTheme::setStyle(age, u"QLabel { color: @secondaryText; font-size: @fs(13); background: transparent; }"_s);
    column->addWidget(age);
    // An empty description adds no label, which would otherwise take up spacing in the column.
    if (const QString description = safeString(milestone.value(u"description"_s)).value_or(QString());
        !description.isEmpty()) {
        auto *line = new QLabel(description, card);
        line->setObjectName(u"MilestoneDescription"_s);
        line->setWordWrap(true);
        AppTheme::setStyle(line, u"QLabel { color: @text; font-size: @fs(13); background: transparent; }"_s);
        column->addWidget(line);
    }
    // Tips follow the same rule; here an empty label would show as a coloured box with nothing but
    // the bulb.
    if (const QString tips = safeString(milestone.value(u"tips"_s)).value_or(QString()); !tips.isEmpty()) {
        auto *box = new QLabel(u"💡 "_s + tips, card);
        box->setObjectName(u"MilestoneTips"_s);
        box->setWordWrap(true);
        AppTheme::setStyle(box,
                           u"QLabel { background: @offlineTint; color: @offlineBlue; border-radius: 8px;"
                           u" padding: 6px; font-size: @fs(13); }"_s);
        column->addWidget(box);
    }
    return card;
}

} // namespace nuvela
