/*
 * Shows one staff member's recent work log and the manager's notes about them, and lets the owner
 * add entries and notes and archive a note. The data stays in the OwnerProvider: the coroutines
 * await its calls and then rebuild the cards from what it holds, and its change signal queues a
 * rebuild as well. The first showing starts the bootstrap, which selects the first employee and
 * loads the log, then the notes. m_selected says whom the calls are about and m_workFor whose log
 * the provider holds; the log is listed only when the two agree. The tab can be destroyed during a
 * wait, so each coroutine checks a QPointer to it before touching members again.
 */
#include "screens/owner/staff/owner_employee_journal_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;
using page_parts::clearLayout;

// The start of the log's span in days before today; range(0) is its end. On 20 March the span
// asked for is 6 March to 20 March.
constexpr int kJournalDaysBack = 14;

// Reads a JSON scalar as text whichever type it came in. Null, undefined, arrays and objects give
// an empty string, which workLine() treats as nothing to show.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Whole numbers are printed as integers: 1234567 gives "1234567", where the double form with
    // its six significant digits would give "1.23457e+06". For 2.5, toInteger() falls back to 0,
    // the comparison fails and the double form gives "2.5".
    if (value.isDouble())
        return value.toDouble() == double(value.toInteger()) ? QString::number(value.toInteger())
                                                             : QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return QString();
}

// Turns an ISO date or date-time into "dd/MM/yyyy HH:mm": "2024-03-05" becomes "05/03/2024 00:00"
// and "2024-03-05 14:30:00" becomes "05/03/2024 14:30". Text that cannot be read comes back
// untouched, so an odd value is still shown instead of vanishing.
QString formatWhen(const QString &raw)
{
    QDateTime moment;
    // A bare date only: the date reader would also take the day of a date-time.
    const QDate day = raw.trimmed().size() == 10 ? QDate::fromString(raw.trimmed(), Qt::ISODate) : QDate();
    if (day.isValid()) {
        moment = QDateTime(day, QTime(0, 0));
    } else {
        QString iso = raw.trimmed();
        // A space between date and time is turned into the ISO "T" before parsing. The size check
        // comes first because at(10) needs at least 11 characters.
        if (iso.size() > 10 && iso.at(10) == u' ')
            iso[10] = u'T';
        moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(iso, Qt::ISODate);
    }
    if (!moment.isValid())
        return raw;
    return QLocale(QLocale::Hebrew).toString(moment, u"dd/MM/yyyy HH:mm"_s);
}

// The look shared by both add buttons. The disabled colour matters because rebuild() switches them
// off while no staff member is selected.
QPushButton *journalFilledButton(const QString &label, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(appIcon(u"add_circle"_s, Qt::white), label, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                       u" padding: 10px 18px; font-size: @fs(14); }"
                       u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    return button;
}

// "רשומת יומן לעובד": closes with the typed entry, or nothing.
class EntryDialog : public DismissibleModalCard {
public:
    // Copies the children's names and ids into the picker, so the list need not outlive the
    // constructor. Cancel closes with false and save with a QVariantMap; askForAdd() tells the two
    // apart by type alone.
    explicit EntryDialog(const QList<Child> &children) : DismissibleModalCard(u"רשומת יומן לעובד"_s, QString())
    {
        setObjectName(u"JournalEntryDialog"_s);
        setDirection(this, Direction::rightToLeft);
        QWidget *host = box();
        host->setMinimumWidth(360);
        body()->addWidget(wrappedLabel(u"סוג"_s, u"color: @secondaryText; font-size: @fs(13);"_s, host));
        type = new QComboBox(host);
        type->setObjectName(u"JournalEntryType"_s);
        type->setAccessibleName(u"סוג"_s);
        // The label is what the owner sees, the value is the item data that save sends. The first
        // pair, "general", is selected at the start.
        for (const auto &[value, label] : employee_journal_ui::entryTypes())
            type->addItem(label, value);
        body()->addWidget(type);
        title = new QLineEdit(host);
        title->setObjectName(u"JournalEntryTitle"_s);
        title->setPlaceholderText(u"כותרת"_s);
        title->setAccessibleName(u"כותרת"_s);
        body()->addWidget(title);
        content = new QPlainTextEdit(host);
        content->setObjectName(u"JournalEntryContent"_s);
        content->setPlaceholderText(u"תוכן"_s);
        content->setAccessibleName(u"תוכן"_s);
        // The height follows the dialog's font, from two to five lines plus 16 pixels. With a line
        // spacing of 20 that is 56 to 116 pixels.
        const int line = content->fontMetrics().lineSpacing();
        content->setMinimumHeight(line * 2 + 16);
        content->setMaximumHeight(line * 5 + 16);
        body()->addWidget(content);
        body()->addWidget(
            wrappedLabel(u"קישור לילד (אופציונלי)"_s, u"color: @secondaryText; font-size: @fs(13);"_s, host));
        child = new QComboBox(host);
        child->setObjectName(u"JournalEntryChild"_s);
        child->setAccessibleName(u"קישור לילד (אופציונלי)"_s);
        // The first and so preselected choice carries an invalid QVariant. addWorkLogEntry() tests
        // it with isValid() and then sends no child at all.
        child->addItem(u"ללא"_s, QVariant());
        for (const Child &c : children)
            child->addItem(c.fullName(), c.id);
        body()->addWidget(child);
        auto *cancel = new QPushButton(u"ביטול"_s, host);
        cancel->setObjectName(u"JournalEntryCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        auto *save = new QPushButton(u"שמירה"_s, host);
        save->setObjectName(u"JournalEntrySave"_s);
        // Nothing is refused here: the dialog closes even with both texts empty, and
        // addWorkLogEntry() then answers with a message. The keys must match the ones read there.
        connect(save, &QPushButton::clicked, this, [this] {
            finish(QVariantMap{{u"type"_s, type->currentData()},
                               {u"title"_s, title->text().trimmed()},
                               {u"content"_s, content->toPlainText().trimmed()},
                               {u"child_id"_s, child->currentData()}});
        });
        actions()->addWidget(cancel);
        actions()->addWidget(save);
    }
    // The form's inputs, owned by the dialog's box through their parent. The save handler reads
    // them at the click.
    QComboBox *type = nullptr;
    QLineEdit *title = nullptr;
    QPlainTextEdit *content = nullptr;
    QComboBox *child = nullptr;
};

// "הערת מנהל": one text.
class NoteDialog : public DismissibleModalCard {
public:
    // Closes in the same way as EntryDialog: false on cancel, a map on save, here with the single
    // key "text".
    NoteDialog() : DismissibleModalCard(u"הערת מנהל"_s, QString())
    {
        setObjectName(u"JournalNoteDialog"_s);
        setDirection(this, Direction::rightToLeft);
        box()->setMinimumWidth(360);
        content = new QPlainTextEdit(box());
        content->setObjectName(u"JournalNoteText"_s);
        content->setPlaceholderText(u"תוכן"_s);
        content->setAccessibleName(u"תוכן"_s);
        // Four to ten lines plus 16 pixels, so 96 to 216 with a line spacing of 20.
        const int line = content->fontMetrics().lineSpacing();
        content->setMinimumHeight(line * 4 + 16);
        content->setMaximumHeight(line * 10 + 16);
        body()->addWidget(content);
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"JournalNoteCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        auto *save = new QPushButton(u"שמירה"_s, box());
        save->setObjectName(u"JournalNoteSave"_s);
        // An empty text also closes with a map; addManagerNote() is the one that turns it down.
        connect(save, &QPushButton::clicked, this, [this] {
            finish(QVariantMap{{u"text"_s, content->toPlainText().trimmed()}});
        });
        actions()->addWidget(cancel);
        actions()->addWidget(save);
    }
    QPlainTextEdit *content = nullptr;
};

} // namespace

namespace employee_journal_ui {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The order is the picker's order.
const QList<QPair<QString, QString>> &entryTypes()
{
    static const QList<QPair<QString, QString>> types{
        {u"general"_s, u"כללי"_s},  {u"incident"_s, u"אירוע חריג"_s}, {u"parent_talk"_s, u"שיחה עם הורים"_s},
        {u"health"_s, u"בריאות"_s}, {u"safety"_s, u"בטיחות"_s},       {u"other"_s, u"אחר"_s}};
    return types;
}

QString workLine(const QJsonObject &entry)
{
    // An empty, null or absent value moves on to the next key: with a title of "" and a
    // description of "Late shift" the line is "Late shift".
    for (const QString &key : {u"title"_s, u"description"_s, u"content"_s}) {
        const QString value = textOf(entry.value(key));
        if (!value.isEmpty())
            return value;
    }
    // The stored value itself is returned, not its label from entryTypes(), so "incident" is shown
    // as that word.
    if (entry.contains(u"entry_type"_s) && !entry.value(u"entry_type"_s).isNull())
        return textOf(entry.value(u"entry_type"_s));
    return u"רשומה"_s;
}

QString workWhen(const QJsonObject &entry)
{
    // Being present and not null decides which key is used, not whether its text reads as a date.
    // A created_at that cannot be parsed is therefore shown as it is, without trying entry_date.
    for (const QString &key : {u"created_at"_s, u"entry_date"_s, u"date"_s}) {
        const QJsonValue value = entry.value(key);
        if (!value.isUndefined() && !value.isNull())
            return formatWhen(textOf(value));
    }
    return QString();
}

// Looks at created_at only, with no other key to fall back on; absent or null gives an empty line.
QString noteWhen(const QJsonObject &note)
{
    const QJsonValue value = note.value(u"created_at"_s);
    return value.isUndefined() || value.isNull() ? QString() : formatWhen(textOf(value));
}

// Going through textOf() lets the number 12 and the string "12" both give 12, while 2.5 or "abc"
// gives 0. rebuildNotes() offers archiving only from 1 up, so 0 means the note cannot be archived.
qint64 noteId(const QJsonObject &note)
{
    bool ok = false;
    const qint64 id = textOf(note.value(u"id"_s)).toLongLong(&ok);
    return ok ? id : 0;
}

// Accepts the flag as JSON true or as the number 1. Anything else, the string "1" included, counts
// as not archived.
bool isArchived(const QJsonObject &note)
{
    const QJsonValue value = note.value(u"is_archived"_s);
    return value == QJsonValue(true) || (value.isDouble() && value.toDouble() == 1.0);
}

// Builds the request from trimmed texts, so a title or content of spaces only counts as empty.
// With no result, addWorkLogEntry() sends nothing and asks for a text instead.
std::optional<QJsonObject> entryBody(qint64 employeeId, const QDateTime &now, const QString &type, const QString &title,
                                     const QString &content, std::optional<qint64> childId)
{
    const QString t = title.trimmed();
    const QString c = content.trimmed();
    if (t.isEmpty() && c.isEmpty())
        return std::nullopt;
    // Date and time come from the same moment, so they cannot fall on different sides of midnight.
    // An empty type becomes "general".
    QJsonObject body{{u"employee_id"_s, employeeId},
                     {u"date"_s, now.date().toString(u"yyyy-MM-dd"_s)},
                     {u"time"_s, now.time().toString(u"HH:mm:ss"_s)},
                     {u"type"_s, type.isEmpty() ? u"general"_s : type},
                     {u"title"_s, t.isEmpty() ? u"רשומה"_s : t},
                     {u"content"_s, c.isEmpty() ? t : c},
                     {u"share_with_supervisor"_s, 1}};
    // Without a chosen child the key is left out rather than sent as null.
    if (childId)
        body.insert(u"child_id"_s, *childId);
    return body;
}

} // namespace employee_journal_ui

OwnerEmployeeJournalTab::OwnerEmployeeJournalTab(OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_owner(owner)
{
    // A provider passed in wins over the scope's. With neither, m_owner stays null, the loads
    // return at once and rebuild() shows the page without staff.
    if (!m_owner) {
        if (AppScope *scope = AppScope::current())
            m_owner = scope->owner();
    }
    setObjectName(u"OwnerEmployeeJournalTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    outer->addWidget(ScreenA11y::body(m_body, u"יומן עובד"_s));

    m_noStaff = new QWidget(m_body);
    auto *noStaffBox = new QVBoxLayout(m_noStaff);
    QLabel *none = wrappedLabel(u"אין עובדים"_s, u"color: @secondaryText; font-size: @fs(16);"_s, m_noStaff);
    none->setObjectName(u"JournalNoStaff"_s);
    none->setAlignment(Qt::AlignCenter);
    noStaffBox->addWidget(none, 0, Qt::AlignCenter);
    m_body->addWidget(m_noStaff);

    m_panel = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(wrappedLabel(u"בחר עובד"_s, u"color: @secondaryText; font-size: @fs(13);"_s, m_panel));
    m_staff = new QComboBox(m_panel);
    m_staff->setObjectName(u"JournalStaffPicker"_s);
    m_staff->setAccessibleName(u"בחר עובד"_s);
    m_staff->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    column->addWidget(m_staff);
    // activated comes only from the user's choice. Index changes made in code, such as the refill
    // in rebuild(), do not start loads through it.
    connect(m_staff, &QComboBox::activated, this,
            [this](int index) { selectEmployee(m_staff->itemData(index).toLongLong()); });
    m_tabs = new QTabBar(m_panel);
    m_tabs->setObjectName(u"JournalTabs"_s);
    // The tab order has to match the order in which pages are added to m_pages, because the tab's
    // index is used directly as the page's: 0 is the work log, 1 the notes.
    m_tabs->addTab(u"יומן עובד"_s);
    m_tabs->addTab(u"הערות מנהל"_s);
    m_tabs->setExpanding(true);
    column->addWidget(m_tabs);
    // Today's warning when the daycare's vacation calendar closes or marks it.
    AppScope *scope = AppScope::of(this);
    m_dayBanner = new VacationDayBanner(scope ? scope->auth() : nullptr, CalendarRole::owner,
                                        Clock::instance().now().date(), std::nullopt, {}, m_panel);
    column->addWidget(m_dayBanner);
    m_pages = new QStackedWidget(m_panel);
    column->addWidget(m_pages, 1);

    // The work log.
    auto *workPage = new QWidget(m_pages);
    auto *workColumn = new QVBoxLayout(workPage);
    workColumn->setContentsMargins(0, 0, 0, 0);
    // The spinner has to be added first and the list second: rebuildWork() switches to the list by
    // its index, 1.
    m_workStates = new QStackedWidget(workPage);
    m_workLoading = list_parts::spinnerPage(m_workStates, u"טוען יומן עובד"_s);
    m_workStates->addWidget(m_workLoading);
    QScrollArea *workScroll = list_parts::rowsScroll(m_workStates, u"JournalWorkList"_s,
                                                     QMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs),
                                                     AppTheme::Space::s, &m_workList);
    // The widget inside the scroll area is kept as the parent of the cards and as the place where
    // entryCards() looks for them.
    m_workListPage = workScroll->widget();
    m_workStates->addWidget(workScroll);
    workColumn->addWidget(m_workStates, 1);
    m_addEntry = journalFilledButton(u"רשומה"_s, u"JournalAddEntry"_s, workPage);
    workColumn->addWidget(m_addEntry, 0, Qt::AlignLeft);
    connect(m_addEntry, &QPushButton::clicked, this, [this] { addWorkLogEntry(); });
    m_pages->addWidget(workPage);

    // The manager's notes.
    auto *notesPage = new QWidget(m_pages);
    auto *notesColumn = new QVBoxLayout(notesPage);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(notesPage);
    m_search->setObjectName(u"JournalNotesSearch"_s);
    m_search->setPlaceholderText(u"חיפוש בהערות…"_s);
    m_search->setAccessibleName(u"חיפוש בהערות…"_s);
    m_search->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    // Typing alone loads nothing. Enter here and the button beside it both run loadNotes(), which
    // reads the field itself.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { loadNotes(); });
    searchRow->addWidget(m_search, 1);
    m_searchButton = new QPushButton(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kMain)), u"חפש"_s, notesPage);
    m_searchButton->setObjectName(u"JournalNotesSearchButton"_s);
    m_searchButton->setFlat(true);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { loadNotes(); });
    searchRow->addWidget(m_searchButton);
    notesColumn->addLayout(searchRow);
    QScrollArea *notesScroll = list_parts::rowsScroll(notesPage, u"JournalNotesList"_s,
                                                      QMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs),
                                                      AppTheme::Space::s, &m_notesList);
    m_notesPage = notesScroll->widget();
    notesColumn->addWidget(notesScroll, 1);
    m_addNote = journalFilledButton(u"הוספת הערת מנהל"_s, u"JournalAddNote"_s, notesPage);
    notesColumn->addWidget(m_addNote);
    connect(m_addNote, &QPushButton::clicked, this, [this] { addManagerNote(); });
    m_pages->addWidget(notesPage);
    m_body->addWidget(m_panel);

    // Connected only after the tabs and pages exist: adding the first tab already makes it current
    // and emits this signal. Opening the notes reloads them with the search text as it is then.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        if (index == 1 && m_selected)
            loadNotes();
    });
    // Refreshes only the tab on show.
    page_parts::onRefreshKey(this, [this] {
        if (m_tabs->currentIndex() == 0)
            loadWork();
        else
            loadNotes();
    });
    // Without a provider there is nothing to follow, and connecting to a null sender would only
    // give a Qt warning.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    // Picks the right page before any data is loaded; a provider that already has employees gets
    // the panel at once.
    rebuild();
}

void OwnerEmployeeJournalTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times. m_bootstrapScheduled is the flag that keeps the first load
    // from being repeated each time.
    list_parts::runOnceSoon(this, m_bootstrapScheduled, [this] { bootstrap(); });
}

QList<QWidget *> OwnerEmployeeJournalTab::entryCards() const
{
    // Cards are found by the object name rebuildWork() gives them, so the two strings have to
    // change together.
    return list_parts::shownChildren(m_workListPage, u"JournalEntryCard"_s);
}

QList<QWidget *> OwnerEmployeeJournalTab::noteCards() const
{
    // Relies in the same way on the name set in rebuildNotes().
    return list_parts::shownChildren(m_notesPage, u"JournalNoteCard"_s);
}

// Steps back in units of 86400 seconds from the current moment and keeps only the date: range(14)
// at 10:00 on 20 March gives 6 March.
QString OwnerEmployeeJournalTab::range(int daysBack) const
{
    return Clock::instance().now().addSecs(-qint64(daysBack) * 86400).date().toString(u"yyyy-MM-dd"_s);
}

QCoro::Task<> OwnerEmployeeJournalTab::bootstrap()
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    // Employees the provider already holds are used as they are, with no new request.
    if (owner && owner->employees().isEmpty())
        co_await owner->loadEmployees();
    if (!self)
        co_return;
    if (owner && !owner->employees().isEmpty()) {
        // Sets the selection directly instead of calling selectEmployee(), which does not wait for
        // its loads. Awaiting them here lets bootstrapEnded come after both.
        m_selected = owner->employees().constFirst().id;
        rebuild();
        co_await loadWork();
        if (!self)
            co_return;
        co_await loadNotes();
        if (!self)
            co_return;
    }
    // Also reached when no employee was found or the provider has gone, so the signal is sent in
    // those cases too.
    rebuild();
    Q_EMIT bootstrapEnded();
}

void OwnerEmployeeJournalTab::selectEmployee(qint64 employeeId)
{
    m_selected = employeeId;
    // What the holder holds is the previous staff member's until a load for
    // this one goes through.
    m_workFor.reset();
    // With m_workFor now empty, this takes the previous person's log off the screen before the new
    // one has arrived. The two loads below are not awaited and run side by side.
    rebuild();
    loadWork();
    loadNotes();
}

QCoro::Task<> OwnerEmployeeJournalTab::loadWork()
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!m_selected || !owner)
        co_return;
    // A copy, because the owner may pick someone else during the wait.
    const qint64 id = *m_selected;
    co_await owner->loadWorkLog(id, range(kJournalDaysBack), range(0));
    if (!self)
        co_return;
    // If 7 was asked for and 9 chosen meanwhile, the late end of 7's load must not mark the log as
    // 9's: m_selected is 9, id is 7, and m_workFor stays as it was. A failed load leaves it alone
    // as well.
    if (owner && !owner->error() && m_selected == id)
        m_workFor = id;
    rebuild();
    Q_EMIT workLoaded();
}

QCoro::Task<> OwnerEmployeeJournalTab::loadNotes()
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!m_selected || !owner)
        co_return;
    const QString term = m_search->text().trimmed();
    // An empty search is passed as no term at all, not as an empty string.
    co_await owner->loadEmployeeManagerNotes(*m_selected, term.isEmpty() ? std::nullopt : std::optional<QString>(term));
    if (!self)
        co_return;
    rebuild();
    Q_EMIT notesLoaded();
}

QCoro::Task<> OwnerEmployeeJournalTab::addWorkLogEntry()
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!m_selected || !owner)
        co_return;
    // The children are needed for the dialog's picker and are fetched only when the provider has
    // none.
    if (owner->children().isEmpty())
        co_await owner->loadChildren();
    // Either object may have gone during the load, and the dialog is built from the provider's
    // list, so both are checked.
    if (!self || !owner)
        co_return;
    auto *dialog = new EntryDialog(owner->children());
    const std::optional<QVariantMap> answer = co_await askForAdd(dialog, u"/owner/employee-journal/entry"_s);
    if (!self || !answer)
        co_return;
    const QVariantMap typed = *answer;
    std::optional<qint64> childId;
    // An invalid value is the picker's "none" choice; without this test toLongLong() would turn it
    // into child 0.
    if (typed.value(u"child_id"_s).isValid())
        childId = typed.value(u"child_id"_s).toLongLong();
    const QString type = typed.value(u"type"_s).toString();
    const QString title = typed.value(u"title"_s).toString();
    const QString content = typed.value(u"content"_s).toString();
    // askForAdd() has just checked that someone is selected, so this is the person chosen when the
    // dialog closed. The copy keeps the request and the later comparison on that person, even if
    // the selection changes while saving.
    const qint64 staffId = *m_selected;
    const std::optional<QJsonObject> body =
        employee_journal_ui::entryBody(staffId, Clock::instance().now(), type, title, content, childId);
    if (!body) {
        UiBridge::snack(u"נא למלא כותרת או תוכן"_s);
        Q_EMIT addEnded();
        co_return;
    }
    // The span is the same one loadWork() asks for.
    const OwnerProvider::Reply reply =
        co_await owner->addWorkLogEntry(*body, staffId, range(kJournalDaysBack), range(0));
    if (!self)
        co_return;
    // Only a reply whose success is JSON true counts; no reply, or any other value, takes the
    // error path. That path shows a message only when the provider has one.
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        // A successful add is treated like a load: the provider's log is taken as this person's,
        // but only if they are still selected and no error is set.
        if (m_selected == staffId && owner && !owner->error())
            m_workFor = staffId;
        UiBridge::snack(u"נשמר"_s);
    } else if (owner && owner->error()) {
        UiBridge::snack(*owner->error());
    }
    rebuild();
    Q_EMIT addEnded();
}

QCoro::Task<> OwnerEmployeeJournalTab::addManagerNote()
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!m_selected || !owner)
        co_return;
    auto *dialog = new NoteDialog;
    const std::optional<QVariantMap> answer = co_await askForAdd(dialog, u"/owner/employee-journal/note"_s);
    if (!self || !answer)
        co_return;
    const QString typed = answer->value(u"text"_s).toString();
    // The dialog has already trimmed the text, so a note of spaces only ends here, with a message
    // and no request.
    if (typed.isEmpty()) {
        UiBridge::snack(u"נא להזין טקסט"_s);
        Q_EMIT addEnded();
        co_return;
    }
    const OwnerProvider::Reply reply = co_await owner->createEmployeeManagerNote(*m_selected, typed);
    if (!self)
        co_return;
    if (reply && reply->value(u"success"_s) == QJsonValue(true))
        UiBridge::snack(u"הערה נשמרה"_s);
    else if (owner && owner->error())
        UiBridge::snack(*owner->error());
    rebuild();
    Q_EMIT addEnded();
}

// Shared by both adds. An empty result means the add is over: addEnded has then been sent from
// here, unless the tab itself is gone, so the callers simply return.
QCoro::Task<std::optional<QVariantMap>> OwnerEmployeeJournalTab::askForAdd(ModalCard *dialog, QString route)
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    // The task is kept in a variable so that dialogOpened can be sent between opening the dialog
    // and waiting for it; awaiting it directly would send the signal only after closing.
    QCoro::Task<QVariant> closed = openPopup(this, dialog, route);
    Q_EMIT dialogOpened(dialog);
    const QVariant answer = co_await std::move(closed);
    if (!self)
        co_return std::nullopt;
    // The false from cancel is not a map. The provider and the selection are checked again because
    // either may have gone while the dialog was open.
    if (answer.typeId() != QMetaType::QVariantMap || !m_owner || !m_selected) {
        Q_EMIT addEnded();
        co_return std::nullopt;
    }
    const QVariantMap typed = answer.toMap();
    co_return typed;
}

// Runs from a note card's button. Only an error brings up a message; the outcome otherwise shows
// in the rebuilt list.
QCoro::Task<> OwnerEmployeeJournalTab::archive(qint64 noteId)
{
    const QPointer<OwnerEmployeeJournalTab> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!m_selected || !owner)
        co_return;
    co_await owner->patchEmployeeManagerNote(*m_selected, noteId);
    if (!self)
        co_return;
    if (owner && owner->error())
        UiBridge::snack(*owner->error());
    rebuild();
    Q_EMIT archiveEnded();
}

void OwnerEmployeeJournalTab::scheduleRebuild()
{
    // The provider's change signal comes here rather than to rebuild(), since a rebuild drops the
    // cards and makes them anew. m_rebuildQueued marks that one is already waiting.
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

void OwnerEmployeeJournalTab::rebuild()
{
    const QList<Employee> staff = m_owner ? m_owner->employees() : QList<Employee>();
    // The panel's widgets are left untouched here, since their page is not the one shown.
    if (staff.isEmpty()) {
        m_body->setCurrentWidget(m_noStaff);
        return;
    }
    m_body->setCurrentWidget(m_panel);
    {
        // Clearing and refilling moves the current index several times; with signals blocked
        // nobody sees those passing values.
        const QSignalBlocker quiet(m_staff);
        m_staff->clear();
        for (const Employee &employee : staff)
            m_staff->addItem(employee.fullName(), employee.id);
        // Restores the choice by id, as positions may have shifted. Nobody selected, or an id no
        // longer in the list, gives -1 and a blank picker.
        m_staff->setCurrentIndex(m_selected ? m_staff->findData(*m_selected) : -1);
    }
    // Matches the first check in the two add methods, which return without a selection.
    m_addEntry->setEnabled(m_selected.has_value());
    m_addNote->setEnabled(m_selected.has_value());
    rebuildWork();
    rebuildNotes();
}

void OwnerEmployeeJournalTab::rebuildWork()
{
    // Leaves before the cards are cleared, so the old ones wait behind the spinner until a later
    // rebuild replaces them.
    if (m_owner && m_owner->isLoading()) {
        m_workStates->setCurrentWidget(m_workLoading);
        return;
    }
    clearLayout(m_workList);
    // The first test is needed because two empty optionals compare equal: with nobody selected and
    // nothing loaded, the log would otherwise count as a match.
    const bool ours = m_workFor && m_workFor == m_selected;
    const QList<QJsonObject> entries = ours && m_owner ? m_owner->workLogEntries() : QList<QJsonObject>();
    if (entries.isEmpty()) {
        QLabel *line = nullptr;
        // The helper hands the text label back through its last argument, so that it can be given
        // a name below.
        m_workList->addWidget(list_parts::emptyNote(m_workListPage, u"book_1"_s, 40, 40, u"אין רשומות לטווח שנבחר"_s,
                                                    u"color: @secondaryText; font-size: @fs(14);"_s, &line));
        line->setObjectName(u"JournalWorkEmpty"_s);
    }
    for (const QJsonObject &entry : entries) {
        auto *card = new QFrame(m_workListPage);
        card->setObjectName(u"JournalEntryCard"_s);
        // The selector names the card, so the frame's border and background do not spread to the
        // widgets inside it.
        AppTheme::setStyle(card,
                           u"#JournalEntryCard { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"note_add"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
        AppTheme::setStyle(icon, u"border: none;"_s);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title = wrappedLabel(employee_journal_ui::workLine(entry),
                                     u"color: @heading; font-weight: 600; font-size: @fs(14); border: none;"_s, card);
        title->setObjectName(u"JournalEntryTitle"_s);
        texts->addWidget(title);
        QLabel *when = wrappedLabel(employee_journal_ui::workWhen(entry),
                                    u"color: @secondaryText; font-size: @fs(12); border: none;"_s, card);
        when->setObjectName(u"JournalEntryWhen"_s);
        texts->addWidget(when);
        const QString childName = textOf(entry.value(u"child_name"_s));
        // The name comes with the entry itself, so the provider's children need not be loaded;
        // entries without one get no line.
        if (!childName.isEmpty()) {
            QLabel *child = wrappedLabel(
                u"ילד: "_s + childName,
                u"color: %1; font-size: @fs(12); border: none;"_s.arg(QColor::fromRgba(AppTheme::kOnTheWayText).name()),
                card);
            child->setObjectName(u"JournalEntryChild"_s);
            texts->addWidget(child);
        }
        row->addLayout(texts, 1);
        m_workList->addWidget(card);
    }
    // Takes up the free height below, so that a few cards stay at the top instead of spreading
    // out.
    m_workList->addStretch();
    m_workStates->setCurrentIndex(1);
}

// Has no spinner page, so the notes already listed stay in view during a load.
void OwnerEmployeeJournalTab::rebuildNotes()
{
    clearLayout(m_notesList);
    const QList<QJsonObject> notes = m_owner ? m_owner->employeeManagerNotes() : QList<QJsonObject>();
    if (notes.isEmpty()) {
        // The usual text for an empty list gives way to the provider's error when there is one.
        QLabel *line = wrappedLabel(owner_list::errorOr(m_owner, u"אין הערות מנהל"_s),
                                    u"color: @secondaryText; font-size: @fs(14);"_s, m_notesPage);
        line->setObjectName(u"JournalNotesEmpty"_s);
        line->setAlignment(Qt::AlignCenter);
        line->setContentsMargins(0, 40, 0, 0);
        m_notesList->addWidget(line);
    }
    for (const QJsonObject &note : notes) {
        const bool archived = employee_journal_ui::isArchived(note);
        const qint64 id = employee_journal_ui::noteId(note);
        auto *card = new QFrame(m_notesPage);
        card->setObjectName(u"JournalNoteCard"_s);
        // Lets code that gets the card from noteCards() tell which note it shows.
        card->setProperty("noteId", id);
        AppTheme::setStyle(card,
                           u"#JournalNoteCard { background: @surface; border: 1px solid @border;"
                           u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"document_text"_s, QColor::fromRgba(archived ? AppTheme::kMuted : AppTheme::kMain))
                            .pixmap(22, 22));
        AppTheme::setStyle(icon, u"border: none;"_s);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *body = wrappedLabel(textOf(note.value(u"body"_s)),
                                    archived ? u"color: @muted; font-size: @fs(14); border: none;"_s
                                             : u"color: @heading; font-size: @fs(14); border: none;"_s,
                                    card);
        body->setObjectName(u"JournalNoteBody"_s);
        texts->addWidget(body);
        texts->addWidget(wrappedLabel(employee_journal_ui::noteWhen(note),
                                      u"color: @secondaryText; font-size: @fs(12); border: none;"_s, card));
        row->addLayout(texts, 1);
        // A note whose id could not be read is still shown, but without a button, as archive()
        // would have no id to send.
        if (id >= 1) {
            auto *archiveButton = new QToolButton(card);
            archiveButton->setObjectName(u"JournalNoteArchive"_s);
            archiveButton->setIcon(appIcon(u"folder_open"_s, QColor::fromRgba(AppTheme::kSecondaryText)));
            archiveButton->setToolTip(u"ארכיון"_s);
            archiveButton->setAccessibleName(u"ארכיון"_s);
            archiveButton->setAutoRaise(true);
            // An archived note keeps its button, switched off, and its text and icon are muted.
            archiveButton->setEnabled(!archived && m_selected.has_value());
            // The id is captured by value because the note it came from is gone once this loop
            // ends.
            connect(archiveButton, &QToolButton::clicked, this, [this, id] { archive(id); });
            row->addWidget(archiveButton, 0, Qt::AlignTop);
        }
        m_notesList->addWidget(card);
    }
    m_notesList->addStretch();
}

} // namespace nuvela

#include "moc_owner_employee_journal_tab.cpp"
