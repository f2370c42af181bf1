/*
 * Fetches the signed-in staff member's journal, shows it as a column of cards and adds new entries
 * through a bottom sheet. load() fills m_entries or m_error, and render() then picks one of three
 * stacked pages from m_loading, m_error and m_entries, so a change to any of these has to be
 * followed by render(). openAdd() fetches the children, opens the sheet and gives it a saver that
 * hands the draft to submitNewEntry(). The coroutines hold a QPointer to the screen and test it
 * after an await before they touch members again, because the screen can be destroyed meanwhile.
 */
#include "screens/employee/self_service/employee_work_journal_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace ss = staff_self_service;

namespace {

// Pairs of the key put into the draft and the label shown. The order matters, because the first
// pair becomes the type selected when the sheet opens, and the key "other" is also tested in
// JournalEntrySheet to swap the title fields.
const QList<std::pair<QString, QString>> &entryTypes()
{
    static const QList<std::pair<QString, QString>> types{
        {u"general"_s, u"כללי"_s},  {u"incident"_s, u"אירוע חריג"_s}, {u"parent_talk"_s, u"שיחה עם הורים"_s},
        {u"health"_s, u"בריאות"_s}, {u"safety"_s, u"בטיחות"_s},       {u"other"_s, u"אחר (טקסט חופשי)"_s},
    };
    return types;
}

QLabel *journalFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(13);"_s);
    return label;
}

} // namespace

// Builds the card without a parent, so the caller has to put it into a layout or give it an owner.
// The title label is made even when the title is missing, while the date, child and content lines
// are left out when their text is empty.
QWidget *journalEntryCard(const QJsonObject &entry)
{
    const auto text = [&entry](const QString &key) { return safeString(entry.value(key)).value_or(QString()); };
    auto *card = new QFrame;
    card->setObjectName(u"JournalEntryCard"_s);
    // The selector names this one object because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the border and background around the labels inside the card.
    AppTheme::setStyle(card,
                       u"QFrame#JournalEntryCard { background: @surface; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"book_1"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(text(u"title"_s), card);
    title->setObjectName(u"JournalEntryTitle"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    column->addWidget(title);
    if (const QString date = ss::journalDateLine(entry); !date.isEmpty()) {
        auto *line = new QLabel(date, card);
        line->setObjectName(u"JournalEntryDate"_s);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(12);"_s);
        // Digits alone read left to right; the row keeps the line at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(line);
        start->addStretch();
        column->addLayout(start);
    }
    if (const QString child = text(u"child_name"_s); !child.isEmpty()) {
        auto *line = new QLabel(u"ילד: "_s + child, card);
        line->setObjectName(u"JournalEntryChild"_s);
        AppTheme::setStyle(line, u"color: @onTheWayText; font-size: @fs(12);"_s);
        column->addWidget(line);
    }
    if (const QString content = text(u"content"_s); !content.isEmpty()) {
        auto *body = new ElidedLabel(content, 4, card);
        body->setObjectName(u"JournalEntryContent"_s);
        column->addWidget(body);
    }
    row->addLayout(column, 1);
    return card;
}

// Builds the form from top to bottom. The child picker is made only when there are children to
// offer, so m_child and childPicker() can be null, and draft() tests for that.
JournalEntrySheet::JournalEntrySheet(QList<ss::LinkableChild> children, QWidget *parent) : BottomSheet(0.0, parent)
{
    setObjectName(u"JournalEntrySheet"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"רשומה חדשה"_s);
    auto *heading = new QLabel(u"רשומה חדשה"_s, panel());
    heading->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(heading, u"font-weight: bold;"_s);
    content()->addWidget(heading);

    content()->addWidget(journalFieldLabel(u"סוג"_s, panel()));
    m_type = new QComboBox(panel());
    m_type->setObjectName(u"JournalEntryType"_s);
    m_type->setAccessibleName(u"סוג"_s);
    page_parts::styleDropDown(m_type);
    // Adding the first item to an empty combo box selects it, so the sheet starts on "general".
    // The key travels as item data, which keeps draft() independent of the label text.
    for (const auto &[key, label] : entryTypes())
        m_type->addItem(label, key);
    content()->addWidget(m_type);

    m_title = new QLineEdit(panel());
    m_title->setObjectName(u"JournalEntryTitleField"_s);
    m_title->setPlaceholderText(u"כותרת (אופציונלי)"_s);
    m_title->setAccessibleName(u"כותרת (אופציונלי)"_s);
    m_freeLabel = new QLineEdit(panel());
    m_freeLabel->setObjectName(u"JournalEntryFreeLabel"_s);
    m_freeLabel->setPlaceholderText(u"כותרת / סוג (חופשי)"_s);
    m_freeLabel->setAccessibleName(u"כותרת / סוג (חופשי)"_s);
    // Hidden by hand because the handler below is connected after "general" was selected and so
    // does not run for that first choice.
    m_freeLabel->hide();
    content()->addWidget(m_title);
    content()->addWidget(m_freeLabel);
    // Shows one of the two title fields at a time. Switching type clears neither, so text typed
    // into the field now hidden is still there and draft() still copies it.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        const bool other = m_type->currentData().toString() == u"other"_s;
        m_freeLabel->setVisible(other);
        m_title->setVisible(!other);
    });

    m_content = new QPlainTextEdit(panel());
    m_content->setObjectName(u"JournalEntryContentField"_s);
    m_content->setPlaceholderText(u"תוכן"_s);
    m_content->setAccessibleName(u"תוכן"_s);
    // The field's height follows the font: it takes between three and eight lines plus 16 pixels.
    // With a line of 20 pixels that is 76 to 176.
    const int line = m_content->fontMetrics().lineSpacing();
    m_content->setMinimumHeight(line * 3 + 16);
    m_content->setMaximumHeight(line * 8 + 16);
    content()->addWidget(m_content);

    if (!children.isEmpty()) {
        content()->addWidget(journalFieldLabel(u"קישור לילד (אופציונלי)"_s, panel()));
        m_child = new QComboBox(panel());
        m_child->setObjectName(u"JournalEntryChildPicker"_s);
        m_child->setAccessibleName(u"קישור לילד (אופציונלי)"_s);
        page_parts::styleDropDown(m_child);
        // The invalid QVariant stands for "no child". draft() tests isValid() and then leaves
        // childId unset, so no id value has to be reserved for it.
        m_child->addItem(u"ללא"_s, QVariant());
        for (const ss::LinkableChild &child : std::as_const(children))
            m_child->addItem(child.name, child.id);
        content()->addWidget(m_child);
    }

    m_save = new QPushButton(u"שמירה"_s, panel());
    m_save->setObjectName(u"JournalEntrySave"_s);
    m_save->setMinimumHeight(44);
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px; "
                       u"font-weight: bold; font-size: @fs(15); }"_s);
    // The draft is read at the moment of the press and wrapped in a QVariant, which the saver set
    // in openAdd() unwraps again.
    connect(m_save, &QPushButton::clicked, this, [this] { finish(QVariant::fromValue(draft())); });
    content()->addWidget(m_save);
}

// Copies the fields as typed, without trimming or checking them. Whether they are enough for an
// entry is decided later by ss::journalBody() in submitNewEntry().
ss::JournalDraft JournalEntrySheet::draft() const
{
    ss::JournalDraft result;
    const QString type = m_type->currentData().toString();
    result.type = type.isEmpty() ? u"general"_s : type;
    result.freeLabel = m_freeLabel->text();
    result.title = m_title->text();
    result.content = m_content->toPlainText();
    if (m_child && m_child->currentData().isValid())
        result.childId = m_child->currentData().toLongLong();
    return result;
}

// Builds the page and ends with render(), which shows the loading page because m_loading starts as
// true. Nothing is fetched here; the first showEvent() starts that.
EmployeeWorkJournalScreen::EmployeeWorkJournalScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"EmployeeWorkJournalScreen"_s);
    auto *column = page_parts::pageColumn(this, u"יומן עבודה"_s);
    auto *bar = new NuvelaAppBar(u"יומן עבודה"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);
    // Today's warning when the daycare's vacation calendar closes or marks it.
    column->addWidget(new VacationDayBanner(m_auth, CalendarRole::employee, Clock::instance().now().date(),
                                            u"רישום חדש יישמר לתאריך היום."_s, QMargins(12, 8, 12, 4), this));

    // The order of addWidget() calls is fixed by render(), which selects pages by number: 0 is
    // loading, 1 the error text and 2 the list.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען יומן"_s));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(u"JournalError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    AppTheme::setStyle(m_errorLabel, u"color: @secondaryText; font-size: @fs(15);"_s);
    m_stack->addWidget(m_errorLabel);
    m_scroll = page_parts::scrollingList(u"JournalList"_s, 900, &m_list);
    m_list->setContentsMargins(0, 0, 0, 88); // room for the add button under the last card
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);

    // The button belongs to no layout, so that it can float over the list; resizeEvent() places
    // it.
    m_add = new QPushButton(this);
    m_add->setObjectName(u"JournalAdd"_s);
    m_add->setToolTip(u"הוספת רשומה ליומן"_s);
    m_add->setAccessibleName(u"הוספת רשומה ליומן"_s);
    m_add->setIcon(appIcon(u"note_add"_s, Qt::white));
    m_add->setIconSize(QSize(26, 26));
    // A square of 56 with a corner radius of 28, half its side, gives a round button. Change both
    // together.
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add, u"QPushButton { background: @main; border: none; border-radius: 28px; }"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { openAdd(); });
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
}

// Loads on the first show only: std::exchange returns the old m_started and sets it to true in one
// step. The zero timer lets the show event finish before the request starts, and having this as
// its context drops the call if the screen is destroyed first.
void EmployeeWorkJournalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        QTimer::singleShot(0, this, [this] { load(); });
}

void EmployeeWorkJournalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = AppTheme::Space::l;
    // The end corner at the bottom: the left in right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - m_add->width();
    // In a window 400 wide and 800 high, a margin of 16 would put the 56-pixel button at x 16 in
    // right to left, or 328 in left to right, and at y 728.
    m_add->move(x, height() - margin - m_add->height());
    m_add->raise();
}

// Replaces the list with the last sixty days up to today, or sets m_error. Without a token it
// stops at the error page and sends no request. After a failure m_entries keeps its earlier
// content, hidden behind the error page.
QCoro::Task<> EmployeeWorkJournalScreen::load()
{
    QPointer<EmployeeWorkJournalScreen> self(this);
    if (!m_auth || !m_auth->token()) {
        m_loading = false;
        m_error = u"לא מחובר"_s;
        render();
        co_return;
    }
    m_loading = true;
    m_error.clear();
    render();
    // Read once, so that both ends of the range come from the same day. On 30 June the request
    // runs from 1 May to 30 June.
    const QDate today = Clock::instance().now().date();
    try {
        // The shared pointer lives in the coroutine's frame and keeps the service alive while the
        // reply is awaited.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply =
            co_await api->getEmployeeUnifiedJournal(*m_auth->token(), today.addDays(-60).toString(u"yyyy-MM-dd"_s),
                                                    today.toString(u"yyyy-MM-dd"_s), u"newest_first"_s);
        if (!self)
            co_return;
        m_entries = safeObjectList(reply.value(u"entries"_s));
    } catch (...) {
        // A failure can also arrive after the screen is gone, so the test is needed here as well
        // before m_error is written.
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
}

// Loading wins over an error, and an error over the list. The cards are rebuilt from m_entries
// each time the list page is drawn, and the stretch after them keeps a short list at the top.
void EmployeeWorkJournalScreen::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    page_parts::clearLayout(m_list);
    for (const QJsonObject &entry : std::as_const(m_entries))
        m_list->addWidget(journalEntryCard(entry));
    m_list->addStretch();
    m_stack->setCurrentIndex(2);
}

// The children are fetched before the sheet is made, because the sheet takes them in its
// constructor and builds its picker there.
QCoro::Task<> EmployeeWorkJournalScreen::openAdd()
{
    QPointer<EmployeeWorkJournalScreen> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    // Stays empty when the call fails. That is only logged, so an entry can still be written, just
    // without a link to a child.
    QList<QJsonObject> children;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getEmployeeWorklogChildren(*m_auth->token());
        children = safeObjectList(reply.value(u"children"_s));
    } catch (...) {
        qCWarning(lcStaffHome).noquote()
            << u"[workJournal/loadChildren] getEmployeeWorklogChildren failed — child picker will be empty: "_s
                + friendlyErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // The sheet stays open with what was typed until the entry is saved.
    auto *sheet = new JournalEntrySheet(ss::linkableChildren(children));
    // Captures the guarded pointer rather than this, since the screen may be gone when the sheet
    // saves. The answer false stands for an entry that was not saved.
    sheet->setSaver([self](QVariant answer) -> QCoro::Task<bool> {
        if (!self || !answer.canConvert<ss::JournalDraft>())
            co_return false;
        co_return co_await self->submitNewEntry(answer.value<ss::JournalDraft>());
    });
    co_await BottomSheet::open(this, sheet, u"/employee/work-journal/new"_s);
}

// Takes the draft by value so that the coroutine's frame owns it beyond the first await. It
// returns true only after the backend has confirmed the entry.
QCoro::Task<bool> EmployeeWorkJournalScreen::submitNewEntry(ss::JournalDraft draft)
{
    QPointer<EmployeeWorkJournalScreen> self(this);
    if (!m_auth || !m_auth->token())
        co_return false;
    const std::optional<QJsonObject> body = ss::journalBody(draft, Clock::instance().now());
    if (!body) {
        UiBridge::snack(u"נא למלא לפחות כותרת או תוכן"_s, SnackKind::failure, 4s);
        co_return false;
    }
    QJsonObject reply;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        reply = co_await api->postEmployeeStaffWorklog(*m_auth->token(), *body);
    } catch (...) {
        // Uses no member, so the message can be shown even when the screen has been closed in the
        // meantime.
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return false;
    }
    if (!self)
        co_return false;
    // Only a JSON true counts as success. A missing field, the text "true" or the number 1 is
    // treated as a refusal.
    if (reply.value(u"success"_s) != QJsonValue(true)) {
        const QString message = reply.value(u"message"_s).toString();
        UiBridge::snack(message.isEmpty() ? u"שגיאה בשמירה"_s : message, SnackKind::failure);
        co_return false;
    }
    if (const QJsonValue entry = reply.value(u"entry"_s); entry.isObject()) {
        // The list runs newest first, so the new entry goes to the front. Resetting m_loading and
        // m_error makes render() show the list even if the last load had failed.
        m_entries.prepend(entry.toObject());
        m_loading = false;
        m_error.clear();
        render();
    } else {
        // Without the entry in the reply the list has to be fetched again. If the screen
        // disappears meanwhile the answer is still true, because the entry was saved.
        co_await load();
        if (!self)
            co_return true;
    }
    // Scrolls to the new card at the top, after a short wait that gives the layout time to take in
    // the rebuilt cards. No start value is set, so the animation begins at the bar's current
    // position, and it deletes itself when it ends.
    if (m_stack->currentIndex() == 2) {
        QTimer::singleShot(100ms, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll)] {
            if (!scroll || !scroll->isVisible())
                return;
            auto *animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
            animation->setDuration(300);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setEndValue(0);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    UiBridge::snack(u"נשמר"_s, SnackKind::success, 4s);
    co_return true;
}

} // namespace nuvela
