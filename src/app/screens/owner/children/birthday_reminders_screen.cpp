/*
 * Shows the children's coming birthdays under three message settings cards, and lets the owner
 * save the settings or send one greeting. load() fetches children and settings together, keeps the
 * children in m_children, puts the settings into the cards and draws the rows; a change in a card
 * comes back through its edited signal and redraws the previews. saveSettings() reads the cards
 * back, so it does nothing until a load has succeeded. greet() makes a message from the greeting
 * card's text, lets the owner change it in a dialog and sends it. These three are coroutines that
 * check the screen still exists before touching it after a wait.
 */
#include "screens/owner/children/birthday_reminders_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/children/birthday_track_card.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/card_frame.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

namespace rules = birthday_reminders;

const QString kBirthdayRemindersTitle = u"תזכורת ימי הולדת"_s;
constexpr int kBirthdayListWidth = 760;

// Day and month keep two digits: 7 March 2025 gives 07/03/2025. An invalid date gives an empty
// string.
QString birthdayDayText(const QDate &date)
{
    return date.toString(u"dd/MM/yyyy"_s);
}

} // namespace

// ---- The greeting dialog ----

BirthdayGreetingDialog::BirthdayGreetingDialog(int age, const QDate &date, const QString &message, QWidget *parent)
    : DismissibleModalCard(u"שליחת ברכה"_s, u"cake"_s, parent)
{
    // The message arrives with its shortcodes already filled in; the dialog sends nothing itself
    // and just hands the text back to greet().
    setObjectName(u"BirthdayGreetingDialog"_s);
    QLabel *line = layouts::wrappedLabel(u"גיל "_s + QString::number(age) + u" · "_s + birthdayDayText(date),
                                         u"color: @secondaryText; font-size: @fs(14);"_s, box());
    line->setObjectName(u"BirthdayGreetingAge"_s);
    biometric_views::alignToStart(line);
    body()->addWidget(line);
    body()->addWidget(layouts::wrappedLabel(u"הודעה"_s, u"color: @secondaryText; font-size: @fs(13);"_s, box()));
    m_message = new QPlainTextEdit(message, box());
    m_message->setObjectName(u"BirthdayGreetingMessage"_s);
    m_message->setAccessibleName(u"הודעה"_s);
    // Tab moves on to the buttons instead of putting a tab character into the message.
    m_message->setTabChangesFocus(true);
    // Room for five lines of the size 16 font plus a fixed 28 pixels, whatever the text's length:
    // a line spacing of 20 gives 5 * 20 + 28 = 128.
    m_message->setFixedHeight(5 * QFontMetrics(AppTheme::font(16, QFont::Normal)).lineSpacing() + 28);
    m_message->setMinimumWidth(AppTheme::scaledPx(300));
    body()->addWidget(m_message);

    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"BirthdayGreetingCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_send = new QPushButton(u"שלח"_s, box());
    m_send->setObjectName(u"BirthdayGreetingSend"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_send);
    // greet() tells the two endings apart by whether the returned QVariant is valid, so cancelling
    // must pass no value at all, not an empty string.
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_send, &QPushButton::clicked, this, [this] { finish(m_message->toPlainText()); });
}

// ---- The screen ----

BirthdayRemindersScreen::BirthdayRemindersScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"BirthdayRemindersScreen"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kBirthdayRemindersTitle);
    auto *bar = new NuvelaAppBar(kBirthdayRemindersTitle, this);
    m_refresh = bar->addRefreshAction(u"BirthdayRefresh"_s, u"רענן"_s, [this] { load(); });
    outer->addWidget(bar);

    m_body = new QStackedWidget(this);
    // Page 0 of the stack. The scroll area added further down becomes page 1, and render() chooses
    // between them by index, so this order must stay.
    m_body->addWidget(page_parts::loadingView(u"טוען תזכורות ימי הולדת"_s));

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = page_parts::scrollingList(u"BirthdayRemindersScroll"_s, kBirthdayListWidth, &column);
    column->setSpacing(AppTheme::Space::m);
    QWidget *content = scroll->widget();
    m_greeting = new BirthdayTrackCard(BirthdayTrackCard::Kind::greeting, content);
    m_celebration = new BirthdayTrackCard(BirthdayTrackCard::Kind::celebration, content);
    m_staff = new BirthdayTrackCard(BirthdayTrackCard::Kind::staff, content);
    for (BirthdayTrackCard *card : {m_greeting, m_celebration, m_staff}) {
        column->addWidget(card);
        // An edit in one card redraws all three previews. setTrack() emits edited too, so loaded
        // settings take the same path.
        connect(card, &BirthdayTrackCard::edited, this, &BirthdayRemindersScreen::refreshPreviews);
    }

    m_save = new QPushButton(content);
    m_save->setObjectName(u"BirthdaySaveButton"_s);
    // The returned task may be dropped: a QCoro task starts at once and runs on without its Task
    // object. The calls of load() and greet() rely on this too.
    connect(m_save, &QPushButton::clicked, this, [this] { saveSettings(); });
    column->addWidget(m_save);

    auto *sections = new QWidget(content);
    sections->setObjectName(u"BirthdaySections"_s);
    // renderRows() and rowCard() get the parent for their widgets from this layout's
    // parentWidget(), so the layout must stay installed on a widget.
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(0, AppTheme::Space::s, 0, 0);
    m_sections->setSpacing(AppTheme::Space::s);
    column->addWidget(sections);
    m_empty = page_parts::emptyView(u"cake"_s, u"אין ימי הולדת מתקרבים בטווח החודש"_s);
    m_empty->setObjectName(u"BirthdayEmpty"_s);
    column->addWidget(m_empty);
    // Takes the spare height, so a short list stays at the top of the page.
    column->addStretch();
    m_body->addWidget(scroll);
    outer->addWidget(ScreenA11y::body(m_body, kBirthdayRemindersTitle), 1);

    page_parts::onRefreshKey(this, [this] { load(); });
    // These calls need the cards, the save button and the stack built above. m_loading starts as
    // true, so render() opens on the loading page with refresh turned off.
    updateSaveButton();
    refreshPreviews();
    render();
    // The first load runs from the event loop, after construction is done. With the screen as
    // context, the call is dropped if the screen is destroyed before that.
    QTimer::singleShot(0, this, [this] { load(); });
}

BirthdayRemindersScreen::~BirthdayRemindersScreen() = default;

// A provider given to the constructor wins. If none was given, or it has since been destroyed and
// the QPointer reads null, the surrounding AppScope is asked; the result can still be null, so
// callers check it.
AuthProvider *BirthdayRemindersScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// Worked out anew from m_children and the app's clock on every call. The drawn list changes only
// when renderRows() runs.
QList<rules::Row> BirthdayRemindersScreen::rows() const
{
    return rules::upcomingBirthdays(m_children, Clock::instance().now());
}

// daysBefore comes from the celebration card, the one kind with day buttons. The two names have no
// field on this screen and go back as they were loaded.
rules::Settings BirthdayRemindersScreen::settings() const
{
    rules::Settings s;
    s.greeting = m_greeting->track();
    s.celebration = m_celebration->track();
    s.staff = m_staff->track();
    s.daysBefore = m_celebration->daysBefore();
    s.daycareName = m_daycareName;
    s.managerName = m_managerName;
    return s;
}

// Finds the buttons by the object names that rowCard() sets; a name changed in one place must be
// changed in the other.
QList<QPushButton *> BirthdayRemindersScreen::greetButtons() const
{
    QList<QPushButton *> out;
    for (QWidget *card : m_body->findChildren<QWidget *>(u"BirthdayRow"_s))
        if (auto *button = card->findChild<QPushButton *>(u"BirthdayGreetButton"_s))
            out.append(button);
    return out;
}

QCoro::Task<> BirthdayRemindersScreen::load()
{
    // The coroutine does not keep the screen alive. This pointer turns null if the screen is
    // destroyed during a wait, and must be checked before any member is used again.
    const QPointer<BirthdayRemindersScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty())
        co_return;
    const QString token = *a->token();
    m_loading = true;
    render();
    // Both requests go out together; the load waits for both.
    QCoro::Task<QJsonObject> childrenRequest = m_api->ownerGetChildren(token);
    QCoro::Task<QJsonObject> settingsRequest = m_api->ownerGetSettings(token);
    std::exception_ptr failure;
    QJsonObject childrenReply;
    QJsonObject settingsReply;
    // Each reply has its own try block, so a failed children request does not skip the wait for
    // the settings.
    try {
        childrenReply = co_await std::move(childrenRequest);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        settingsReply = co_await std::move(settingsRequest);
    } catch (...) {
        // When both requests fail, the first failure is the one shown.
        if (!failure)
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The reply is read into a local list, so an unreadable one leaves the children of the
    // previous load in place.
    QList<Child> children;
    if (!failure) {
        const QJsonValue list = childrenReply.value(u"children"_s);
        // A missing or null "children" counts as no children. Any other value that is not an
        // array, or one item that is not an object, rejects the whole reply: a list of two objects
        // and a number fails.
        bool readable = list.isArray() || list.isUndefined() || list.isNull();
        for (const QJsonValue &item : list.toArray()) {
            readable = readable && item.isObject();
            children.append(Child::fromJson(item.toObject()));
        }
        if (!readable)
            failure = std::make_exception_ptr(AppException(u"שגיאה בפענוח הנתונים מהשרת"_s));
    }
    m_loading = false;
    // A failed load changes neither the children, the rows nor the cards. m_settingsLoaded also
    // keeps its value, so after an earlier good load the settings can still be saved.
    if (failure) {
        render();
        UiBridge::snack(u"שגיאה בטעינה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
        Q_EMIT loadEnded();
        co_return;
    }
    m_children = std::move(children);
    // A reply without a settings object puts the default settings into the cards and still counts
    // as loaded, so the owner can save a first set.
    const QJsonValue stored = settingsReply.value(u"settings"_s);
    applySettings(stored.isObject() ? rules::Settings::fromJson(stored.toObject()) : rules::Settings());
    m_settingsLoaded = true;
    updateSaveButton();
    // The rows are rebuilt while the loading page still covers them; render() then switches to the
    // finished list.
    renderRows();
    render();
    Q_EMIT loadEnded();
}

// m_saving makes a second call during a running save return at once. These early returns emit no
// saveEnded.
QCoro::Task<> BirthdayRemindersScreen::saveSettings()
{
    const QPointer<BirthdayRemindersScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty() || !m_settingsLoaded || m_saving)
        co_return;
    const QString token = *a->token();
    m_saving = true;
    for (BirthdayTrackCard *card : {m_greeting, m_celebration, m_staff})
        card->setSaving(true);
    updateSaveButton();
    std::exception_ptr failure;
    try {
        // settings() reads the cards before the wait begins, so the request carries one snapshot
        // of all three tracks.
        co_await m_api->ownerUpdateSettings(token, rules::saveBody(settings()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Neither outcome reloads or resets the cards; after a failure the owner's entries are still
    // there for another try.
    if (failure)
        UiBridge::snack(u"שגיאה בשמירה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    else
        UiBridge::snack(u"ההגדרות נשמרו"_s, SnackKind::success);
    m_saving = false;
    for (BirthdayTrackCard *card : {m_greeting, m_celebration, m_staff})
        card->setSaving(false);
    updateSaveButton();
    Q_EMIT saveEnded();
}

// The row is taken by value because the coroutine outlives the click that started it, and the list
// may be rebuilt while the dialog is open.
QCoro::Task<> BirthdayRemindersScreen::greet(rules::Row row)
{
    const QPointer<BirthdayRemindersScreen> self(this);
    // Without the child's id the greeting would reach no parent.
    if (row.child.id < 1) {
        UiBridge::snack(u"שגיאה: לא ניתן לשלוח ברכה לילד ללא מזהה"_s, SnackKind::failure);
        Q_EMIT greetingEnded();
        co_return;
    }
    // Uses the text in the card now, saved or not. Blank or whitespace-only text falls back to the
    // plain greeting; otherwise the shortcodes are filled in for this child.
    const QString typed = m_greeting->editor()->toPlainText();
    const QString message = typed.trimmed().isEmpty()
        ? rules::plainGreeting(row.child)
        : rules::applyShortcodes(typed, row.child, m_daycareName, m_managerName);
    auto *dialog = new BirthdayGreetingDialog(row.age, row.date, message);
    const QVariant answer = co_await openPopup(this, dialog, u"/birthday-greeting"_s);
    if (!self)
        co_return;
    // The session is read again after the dialog, since it may have ended while the dialog was
    // open.
    const AuthProvider *a = auth();
    if (!answer.isValid() || !a || !a->token() || a->token()->isEmpty()) {
        Q_EMIT greetingEnded();
        co_return;
    }
    const QString token = *a->token();
    const QString text = answer.toString().trimmed();
    std::exception_ptr failure;
    try {
        co_await m_api->sendMessage(token, row.child.id, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    else
        UiBridge::snack(u"הברכה נשלחה"_s, SnackKind::success);
    Q_EMIT greetingEnded();
}

// The names are set before the cards because each setTrack() emits edited, which draws previews
// that use those names.
void BirthdayRemindersScreen::applySettings(const rules::Settings &s)
{
    m_daycareName = s.daycareName;
    m_managerName = s.managerName;
    m_greeting->setTrack(s.greeting);
    m_celebration->setTrack(s.celebration, s.daysBefore);
    m_staff->setTrack(s.staff);
    refreshPreviews();
}

void BirthdayRemindersScreen::updateSaveButton()
{
    m_save->setText(m_saving ? u"שומר…"_s : u"שמור הגדרות"_s);
    m_save->setEnabled(m_settingsLoaded && !m_saving);
}

// The child previews use the first child in the order the server sent, not the one with the
// nearest birthday. The staff preview needs no child, so it is drawn even when the list is empty.
void BirthdayRemindersScreen::refreshPreviews()
{
    if (m_children.isEmpty()) {
        m_greeting->setPreview(u"הוסיפו ילדים כדי לראות דוגמה עם שמות"_s);
        m_celebration->setPreview(u"הוסיפו ילדים כדי לראות דוגמה"_s);
    } else {
        const Child &first = m_children.constFirst();
        m_greeting->setPreview(rules::previewForChild(m_greeting->editor()->toPlainText(), rules::builtInGreeting(),
                                                      first, m_daycareName, m_managerName));
        m_celebration->setPreview(rules::previewForChild(
            m_celebration->editor()->toPlainText(), rules::builtInCelebration(), first, m_daycareName, m_managerName));
    }
    m_staff->setPreview(rules::staffPreview(m_staff->editor()->toPlainText(), m_daycareName, m_managerName));
}

// Only switches the page and the refresh button; the birthday rows themselves are drawn by
// renderRows().
void BirthdayRemindersScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    m_body->setCurrentIndex(m_loading ? 0 : 1);
}

void BirthdayRemindersScreen::renderRows()
{
    page_parts::clearLayout(m_sections);
    const QList<rules::Row> all = rows();
    // The order here is the order on the screen. A section without rows gets no heading: with two
    // birthdays this week and none today, the list opens with the week's heading.
    const QList<std::pair<rules::Section, QString>> titles{{rules::Section::today, u"היום"_s},
                                                           {rules::Section::thisWeek, u"השבוע"_s},
                                                           {rules::Section::thisMonth, u"החודש"_s}};
    QWidget *parent = m_sections->parentWidget();
    for (const auto &[section, title] : titles) {
        QList<rules::Row> mine;
        // Within a section the rows keep the order in which rows() returned them.
        for (const rules::Row &row : all)
            if (row.section == section)
                mine.append(row);
        if (mine.isEmpty())
            continue;
        QLabel *heading =
            layouts::wrappedLabel(title, u"color: @main; font-weight: 700; font-size: @fs(17);"_s, parent);
        heading->setObjectName(u"BirthdaySectionTitle"_s);
        m_sections->addWidget(heading);
        for (const rules::Row &row : std::as_const(mine))
            m_sections->addWidget(rowCard(row));
    }
    m_empty->setVisible(all.isEmpty());
}

QWidget *BirthdayRemindersScreen::rowCard(const rules::Row &row)
{
    auto *card = new CardFrame(m_sections->parentWidget());
    card->setObjectName(u"BirthdayRow"_s);
    card->setProperty("childId", row.child.id);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    line->setSpacing(AppTheme::Space::m);
    // A child without a photo address passes an empty string, along with the first name.
    auto *avatar = new PersonAvatar(row.child.firstName, row.child.profilePhotoUrl.value_or(QString()), 28, card,
                                    QColor::fromRgb(AppTheme::kMainTint), QColor::fromRgb(AppTheme::kMainDeep));
    avatar->setObjectName(u"BirthdayAvatar"_s);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    QLabel *name =
        layouts::wrappedLabel(row.child.fullName(), u"color: @text; font-weight: 600; font-size: @fs(16);"_s, card);
    name->setObjectName(u"BirthdayRowName"_s);
    texts->addWidget(name);
    QLabel *age = layouts::wrappedLabel(u"חוגג/ת גיל "_s + QString::number(row.age),
                                        u"color: @secondaryText; font-size: @fs(14);"_s, card);
    age->setObjectName(u"BirthdayRowAge"_s);
    texts->addWidget(age);
    QLabel *date =
        layouts::wrappedLabel(birthdayDayText(row.date), u"color: @secondaryText; font-size: @fs(13);"_s, card);
    date->setObjectName(u"BirthdayRowDate"_s);
    biometric_views::alignToStart(date);
    texts->addWidget(date);
    line->addLayout(texts, 1);
    auto *button = new QPushButton(u"שלח ברכה"_s, card);
    button->setObjectName(u"BirthdayGreetButton"_s);
    button->setProperty("buttonStyle", u"outlined"_s);
    // The lambda holds its own copy of the row, because the list that renderRows() built it from
    // is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, row] { greet(row); });
    line->addWidget(button, 0, Qt::AlignVCenter);
    return card;
}

} // namespace nuvela

#include "moc_birthday_reminders_screen.cpp"
