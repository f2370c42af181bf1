/*
 * Manages the daycare's tablets: lists them as cards, creates a device code, and edits or cancels
 * a tablet. load() fills m_tablets and render() shows it through a stack of loading, error, empty
 * and list pages. createTablet(), editTablet() and deactivate() follow one path: check token and
 * navigator, wait for a dialog, send the request, then load() again. The create and edit dialog
 * writes into a shared TabletChoice that askTablet() reads once it closes. Since the screen can go
 * during a wait, these coroutines test a QPointer to it before touching members.
 */
#include "screens/owner/security/tablet_management_screen.h"

#include "models/daycare_class.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

// The stack's pages, in the order list_parts::showLoadState expects.
enum TabletView { kTabletLoadingView = 0, kTabletErrorView = 1, kTabletEmptyView = 2, kTabletListView = 3 };

// Names such as @main are not Qt style sheet syntax, so these texts have to go through
// AppTheme::setStyle(), as tabletButton() does, and not straight to setStyleSheet().
const QString kMainButton = u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                            " padding: 8px 20px; }"_s;
const QString kDangerButton = u"QPushButton { background: @emergencyTab; color: white; border: none;"
                              " border-radius: 18px; padding: 8px 20px; }"_s;

QPushButton *tabletButton(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // An empty style picks the plain text look through the buttonStyle property; otherwise the
    // given style sheet is set on the button itself.
    if (style.isEmpty())
        b->setProperty("buttonStyle", u"text"_s);
    else
        AppTheme::setStyle(b, style);
    return b;
}

// One kind of tablet: `value` is what is exchanged with the backend, `entry` is the text in the
// drop-down.
struct TypeEntry {
    QString value;
    QString entry;
};
const QList<TypeEntry> &typeEntries()
{
    // The order matters: TabletDialog falls back to index 1, which has to stay "all_classes". The
    // values are also compared as text in typeLabel(), chosenClass() and TabletDialog::sync().
    static const QList<TypeEntry> entries{{u"manager"_s, u"🏠 מנהל — אפליקציה מלאה"_s},
                                          {u"all_classes"_s, u"👥 כל הכיתות — נוכחות"_s},
                                          {u"class"_s, u"📂 כיתה ספציפית — נוכחות"_s}};
    return entries;
}

// What the create and edit dialogs answer.
struct TabletChoice {
    QString type;
    // Can hold a class even when the type is not "class", since sync() does not clear it;
    // chosenClass() decides whether it is sent.
    std::optional<qint64> classId;
    QString name;
};

// The create ("יצירת קוד טאבלט חדש") and edit ("עריכת טאבלט") dialog: the
// type, the name and, for a class tablet of an owner with classes, the
// class. Closes with true for its confirm button, false for "ביטול" and
// without a value for a tap outside; the choice stays readable until then.
class TabletDialog : public DismissibleModalCard {
public:
    // `out` is shared with askTablet(). It starts as a copy of `start` and is rewritten by sync()
    // on each change, so the choice can still be read when the dialog itself has gone.
    TabletDialog(bool create, const QList<DaycareClass> &classes, const TabletChoice &start,
                 std::shared_ptr<TabletChoice> out)
        : DismissibleModalCard(create ? u"יצירת קוד טאבלט חדש"_s : u"עריכת טאבלט"_s, QString()),
          m_create(create),
          m_hasClasses(!classes.isEmpty()),
          m_out(std::move(out))
    {
        setObjectName(create ? u"TabletCreateDialog"_s : u"TabletEditDialog"_s);
        setDirection(this, Direction::rightToLeft);
        *m_out = start;
        body()->addWidget(wrappedLabel(u"סוג טאבלט"_s, u"color: @secondaryText; font-size: @fs(13);"_s, box()));
        m_type = new QComboBox(box());
        m_type->setObjectName(u"TabletTypeField"_s);
        for (const TypeEntry &entry : typeEntries())
            m_type->addItem(entry.entry, entry.value);
        // A type that is not in the list gives -1 and is shown as index 1, "all_classes". The
        // sync() at the end then stores that value in place of the unknown one.
        const int at = m_type->findData(start.type);
        m_type->setCurrentIndex(at < 0 ? 1 : at);
        page_parts::styleDropDown(m_type);
        body()->addWidget(m_type);

        body()->addWidget(
            wrappedLabel(u"שם המכשיר (אופציונלי)"_s, u"color: @secondaryText; font-size: @fs(13);"_s, box()));
        m_name = new QLineEdit(start.name, box());
        m_name->setObjectName(u"TabletNameField"_s);
        m_name->setPlaceholderText(u"למשל: טאבלט כיתת פרפרים"_s);
        m_name->setAccessibleName(u"שם המכשיר (אופציונלי)"_s);
        body()->addWidget(m_name);

        m_classBox = new QWidget(box());
        auto *classColumn = new QVBoxLayout(m_classBox);
        classColumn->setContentsMargins(0, 0, 0, 0);
        classColumn->addWidget(wrappedLabel(u"כיתה"_s, u"color: @secondaryText; font-size: @fs(13);"_s, m_classBox));
        m_class = new QComboBox(m_classBox);
        m_class->setObjectName(u"TabletClassField"_s);
        for (const DaycareClass &cls : classes)
            m_class->addItem(cls.name.isEmpty() ? u"כיתה "_s + QString::number(cls.id) : cls.name, cls.id);
        // Set even when there is no class, because Qt makes the first item added to an empty box
        // current; -1 clears that, so that no class looks chosen by itself. An id that is not in
        // the list gives -1 too.
        m_class->setCurrentIndex(start.classId ? m_class->findData(*start.classId) : -1);
        m_class->setPlaceholderText(u"בחר כיתה"_s);
        page_parts::styleDropDown(m_class);
        classColumn->addWidget(m_class);
        body()->addWidget(m_classBox);

        m_managerNote =
            wrappedLabel(u"טאבלט מנהל מקבל גישה מלאה — כל המסכים, דוחות, הגדרות, תקשורת."_s,
                         u"QLabel { background: @pendingTint; color: @text; border-radius: 8px; padding: 8px;"
                         " font-size: @fs(13); }"_s,
                         box());
        m_managerNote->setObjectName(u"TabletManagerNote"_s);
        body()->addWidget(m_managerNote);

        auto *cancel = tabletButton(u"ביטול"_s, u"TabletDialogCancel"_s, QString(), box());
        auto *confirm = tabletButton(create ? u"צור קוד"_s : u"שמור"_s, u"TabletDialogConfirm"_s, kMainButton, box());
        actions()->addWidget(cancel);
        actions()->addWidget(confirm);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        connect(confirm, &QPushButton::clicked, this, [this] { finish(true); });
        // Connected after the fields have been filled. An earlier connection would run sync()
        // while m_class or m_managerNote is still null. The direct call below then sets the first
        // visible state.
        connect(m_type, &QComboBox::currentIndexChanged, this, [this] { sync(); });
        connect(m_class, &QComboBox::currentIndexChanged, this, [this] { sync(); });
        connect(m_name, &QLineEdit::textChanged, this, [this] { sync(); });
        sync();
    }

private:
    // Copies the fields into the shared choice and shows the parts that fit the type. It runs on
    // each edit and not on confirm, so the buttons have nothing to collect.
    void sync()
    {
        m_out->type = m_type->currentData().toString();
        if (m_out->type.isEmpty())
            m_out->type = u"all_classes"_s;
        m_out->name = m_name->text();
        // With no class picked the earlier id is kept. For a tablet of class 7 and an owner whose
        // classes are 3 and 5, the field is blank but classId stays 7 until another class is
        // picked.
        if (m_class->currentIndex() >= 0)
            m_out->classId = m_class->currentData().toLongLong();
        // Without classes there is nothing to pick, so the field stays hidden even for a class
        // tablet.
        m_classBox->setVisible(m_out->type == u"class" && m_hasClasses);
        // The note about full access belongs to creating a tablet; the edit dialog does not show
        // it.
        m_managerNote->setVisible(m_create && m_out->type == u"manager");
    }

    bool m_create;
    bool m_hasClasses;
    // Shared ownership, because askTablet() reads the choice after the dialog has closed.
    std::shared_ptr<TabletChoice> m_out;
    QComboBox *m_type = nullptr;
    QLineEdit *m_name = nullptr;
    QWidget *m_classBox = nullptr;
    QComboBox *m_class = nullptr;
    QLabel *m_managerNote = nullptr;
};

// "קוד הפעלה נוצר!": the new code, once; only "סיימתי" closes it.
class CodeDialog : public ModalCard {
public:
    // Derives from ModalCard and not from DismissibleModalCard, which the other dialog uses to
    // close on a tap outside.
    explicit CodeDialog(const QString &code) : ModalCard(u"קוד הפעלה נוצר!"_s, QString())
    {
        setObjectName(u"TabletCodeDialog"_s);
        setDirection(this, Direction::rightToLeft);
        body()->addWidget(
            wrappedLabel(u"העתיקו את הקוד והזינו אותו בטאבלט:"_s, u"color: @text; font-size: @fs(14);"_s, box()));
        auto *codeLabel = new QLabel(code, box());
        codeLabel->setObjectName(u"TabletCodeText"_s);
        codeLabel->setAlignment(Qt::AlignCenter);
        codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        AppTheme::setStyle(codeLabel,
                           u"QLabel { font-family: monospace; font-size: @fs(24); font-weight: bold;"
                           " letter-spacing: 4px; color: @heading; border: 2px solid @main;"
                           " border-radius: 10px; padding: 12px; }"_s);
        body()->addWidget(codeLabel);
        auto *copy = tabletButton(u"העתק קוד"_s, u"TabletCodeCopy"_s, kMainButton, box());
        body()->addWidget(copy, 0, Qt::AlignCenter);
        // Captures the code by value, since the constructor's reference parameter is gone by the
        // time of a click.
        connect(copy, &QPushButton::clicked, this, [code] {
            QGuiApplication::clipboard()->setText(code);
            UiBridge::snack(u"הקוד הועתק!"_s, SnackKind::success);
        });
        auto *done = tabletButton(u"סיימתי"_s, u"TabletCodeDone"_s, QString(), box());
        actions()->addWidget(done);
        // The navigator is looked up on the click, because the dialog is built before it is pushed
        // and has no navigator around it yet. Popping the page resumes createTablet(), which waits
        // on the push.
        connect(done, &QPushButton::clicked, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->popPage(this, true);
        });
    }
};

// Reads a class id that comes as a number or as text: 7 and " 7 " both give 7, while "abc", an
// empty text, null or a boolean gives none.
std::optional<qint64> classIdOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toInteger();
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> nameOrNone(const QString &typed)
{
    // A name of nothing but spaces counts as not given, and outer spaces are cut: "  " gives none,
    // " A " gives "A".
    const QString name = typed.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// Opens the create (`create`) or edit dialog over the owner's classes,
// starting from `start`, at `route`: what was chosen once confirmed, nothing
// when it closed otherwise.
QCoro::Task<std::optional<TabletChoice>> askTablet(Navigator *navigator, const OwnerProvider *owner, bool create,
                                                   TabletChoice start, QString route)
{
    // The classes are copied before the wait, and the owner provider is not used after it, so it
    // need not outlive the dialog.
    const QList<DaycareClass> classes = owner ? owner->classes() : QList<DaycareClass>();
    // Held by this coroutine and by the dialog together; whichever ends first, the other still has
    // the choice.
    auto choice = std::make_shared<TabletChoice>();
    const QVariant answer =
        co_await navigator->push(new TabletDialog(create, classes, start, choice), RouteSettings::popup(route));
    // A tap outside closes without a value, and the invalid QVariant reads as false, just like the
    // cancel button.
    if (!answer.toBool())
        co_return std::nullopt;
    const TabletChoice chosen = *choice;
    co_return chosen;
}

// The class of a class tablet; none for the other types.
std::optional<qint64> chosenClass(const TabletChoice &choice)
{
    // Drops a class left over from an earlier pick: type "manager" with classId 7 gives none, type
    // "class" with 7 gives 7. It can also be none for "class" when no class was picked.
    return choice.type == u"class" ? choice.classId : std::nullopt;
}

} // namespace

TabletManagementScreen::TabletManagementScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"TabletManagementScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // Used for a provider that was not passed in. Without a scope it stays null, and the methods
    // that need a token then return early.
    AppScope *scope = AppScope::current();
    m_auth = auth ? auth : (scope ? scope->auth() : nullptr);
    m_owner = owner ? owner : (scope ? scope->owner() : nullptr);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"ניהול טאבלטים"_s, this);
    bar->addRefreshAction(u"TabletsRefresh"_s, u"רענן"_s, [this] { load(); });
    page->addWidget(bar);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *notice = new QFrame(body);
    notice->setObjectName(u"TabletsNotice"_s);
    AppTheme::setStyle(notice, u"#TabletsNotice { background: @pendingTint; }"_s);
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *info = new QLabel(notice);
    info->setPixmap(appIcon(u"info_circle"_s, QColor(AppTheme::kPendingDark)).pixmap(20, 20));
    noticeRow->addWidget(info, 0, Qt::AlignTop);
    noticeRow->addWidget(
        wrappedLabel(u"מצב טאבלט: אחרי סריקת קוד ההפעלה, פריטי התפריט הראשי מופיעים בעמודה נוספת בצד ימין. "
                     u"רשימת ילדים לסימון נשארת ללא אותו תפריט מלא."_s,
                     u"color: @text; font-size: @fs(13);"_s, notice),
        1);
    column->addWidget(notice);

    // The pages are added in the order of TabletView, which render() and
    // list_parts::showLoadState() rely on; a new page must be put in both places.
    m_views = new QStackedWidget(body);
    m_views->addWidget(page_parts::loadingView(u"טוען טאבלטים"_s));
    auto *errorPage = new QWidget(m_views);
    auto *errorColumn = new QVBoxLayout(errorPage);
    // Built empty; the label is passed to showLoadState() together with m_error.
    m_errorLabel = wrappedLabel(QString(), u"color: @errorStrong; font-size: @fs(15);"_s, errorPage);
    m_errorLabel->setObjectName(u"TabletsError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorColumn->addStretch();
    errorColumn->addWidget(m_errorLabel);
    errorColumn->addStretch();
    m_views->addWidget(errorPage);

    auto *empty = new QWidget(m_views);
    empty->setObjectName(u"TabletsEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *tabletIcon = new QLabel(empty);
    tabletIcon->setPixmap(appIcon(u"desktop"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(72, 72));
    emptyColumn->addWidget(tabletIcon, 0, Qt::AlignCenter);
    auto *emptyTitle =
        wrappedLabel(u"אין טאבלטים מחוברים"_s, u"color: @heading; font-size: @fs(18); font-weight: bold;"_s, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint = wrappedLabel(u"לחצו על \"יצירת קוד חדש\" כדי ליצור\nקוד הפעלה לטאבלט בכיתה"_s,
                                   u"color: @secondaryText; font-size: @fs(14);"_s, empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch();
    m_views->addWidget(empty);

    // Also sets m_list, the layout that render() fills with cards.
    m_views->addWidget(page_parts::scrollingList(u"TabletsList"_s, 720, &m_list));
    column->addWidget(m_views, 1);

    m_create = new QPushButton(appIcon(u"add_circle"_s, Qt::white), u"יצירת קוד חדש"_s, body);
    m_create->setObjectName(u"TabletsCreate"_s);
    m_create->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_create,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 24px;"
                       " padding: 12px 24px; font-size: @fs(16); font-weight: 600; margin: 12px 16px; }"_s);
    connect(m_create, &QPushButton::clicked, this, [this] { createTablet(); });
    // Placed below the stack and not in one of its pages, so a tablet can be created while the
    // list is empty or failed to load.
    column->addWidget(m_create);
    page->addWidget(ScreenA11y::body(body, u"ניהול טאבלטים"_s), 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    // The loading page stands until the first load, which showEvent() starts and not the
    // constructor.
    m_views->setCurrentIndex(kTabletLoadingView);
}

bool TabletManagementScreen::isActive(const QJsonObject &tablet)
{
    const QJsonValue value = tablet.value(u"is_active"_s);
    // The flag is accepted as a boolean or as a number: true and 1 are active; false, 0, 2, the
    // string "1" and a missing field are not.
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() == 1.0;
}

QString TabletManagementScreen::typeLabel(const QString &type)
{
    if (type == u"manager")
        return u"🏠 מנהל"_s;
    if (type == u"all_classes")
        return u"👥 כל הכיתות"_s;
    if (type == u"class")
        return u"📂 כיתה"_s;
    // A type without a label of its own is shown as the backend sent it.
    return type;
}

void TabletManagementScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page reappears, so m_started is passed along to hold the
    // automatic load to the first one. Later loads come from the refresh action, the refresh key
    // or a finished change.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

QCoro::Task<> TabletManagementScreen::load()
{
    const QPointer<TabletManagementScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // Set and rendered before the request, so the loading page replaces the old list or error
    // while the reply is awaited.
    m_loading = true;
    m_error.reset();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // Taken into a local first: the screen may be gone when the reply comes, and m_tablets may
        // be written only after the check.
        const QList<QJsonObject> tablets = co_await api->ownerListTablets(*token);
        if (!self)
            co_return;
        m_tablets = tablets;
    } catch (...) {
        if (!self)
            co_return;
        // m_tablets keeps the former list, but the error is what render() passes on to be shown.
        // The next load() resets it.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void TabletManagementScreen::render()
{
    // Returns early when the loading, error or empty page was shown. An unset list is passed as
    // empty, so the loop below can dereference m_tablets.
    if (list_parts::showLoadState(m_views, m_loading, m_error, m_errorLabel, !m_tablets || m_tablets->isEmpty()))
        return;
    // Cleared only when a new list is about to be shown; the old cards stay in the hidden page
    // during a load, which card() has to allow for.
    page_parts::clearLayout(m_list);
    for (const QJsonObject &tablet : std::as_const(*m_tablets))
        m_list->addWidget(buildCard(tablet, m_list->parentWidget()));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
    m_list->addStretch();
    m_views->setCurrentIndex(kTabletListView);
}

QWidget *TabletManagementScreen::buildCard(const QJsonObject &tablet, QWidget *parent)
{
    const bool active = isActive(tablet);
    auto *card = new QFrame(parent);
    card->setObjectName(u"TabletCard"_s);
    // The id by which card() finds this widget again; a tablet without a readable id gets 0.
    card->setProperty("tabletId", safeInt(tablet.value(u"id"_s)).value_or(0));
    card->setProperty("active", active);
    AppTheme::setStyle(card,
                       u"#TabletCard { background: white; border: 2px solid %1; border-radius: 12px; }"_s.arg(
                           active ? u"@activeDot"_s : u"@placeholderIcon"_s));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(
        appIcon(u"desktop"_s, QColor::fromRgba(active ? AppTheme::kMain : AppTheme::kMuted)).pixmap(32, 32));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    const QString deviceName = tablet.value(u"device_name"_s).toString();
    auto *name = wrappedLabel(deviceName.isEmpty() ? u"טאבלט"_s : deviceName,
                              u"color: @heading; font-size: @fs(16); font-weight: bold;"_s, card);
    name->setObjectName(u"TabletName"_s);
    names->addWidget(name);
    auto *code =
        wrappedLabel(tablet.value(u"device_key"_s).toString(),
                     u"font-family: monospace; letter-spacing: 2px; color: @text; font-size: @fs(14);"_s, card);
    code->setObjectName(u"TabletCode"_s);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(code);
    head->addLayout(names, 1);
    auto *status = new QVBoxLayout;
    auto *pill = wrappedLabel(active ? u"פעיל"_s : u"מבוטל"_s,
                              u"QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 10px;"
                              " font-size: @fs(12); }"_s.arg(active ? u"@successTint"_s : u"@greyTint"_s,
                                                             active ? u"@successDark"_s : u"@counterAbsent"_s),
                              card);
    pill->setObjectName(u"TabletStatus"_s);
    // wrappedLabel() makes labels that wrap; in this narrow column the pill has to stay on one
    // line.
    pill->setWordWrap(false);
    status->addWidget(pill, 0, Qt::AlignTrailing);
    const QString type = tablet.value(u"tablet_type"_s).toString();
    if (!type.isEmpty()) {
        auto *typeText = wrappedLabel(typeLabel(type), u"color: @secondaryText; font-size: @fs(12);"_s, card);
        typeText->setObjectName(u"TabletType"_s);
        typeText->setWordWrap(false);
        status->addWidget(typeText, 0, Qt::AlignTrailing);
    }
    head->addLayout(status);
    column->addLayout(head);

    // Captures by reference, which is fine for a helper used only inside this method. It adds a
    // row of icon and text to the card's column.
    auto infoRow = [&](const QString &iconName, const QString &value, const QString &objectName) {
        auto *row = new QHBoxLayout;
        auto *rowIcon = new QLabel(card);
        rowIcon->setPixmap(appIcon(iconName, QColor::fromRgba(AppTheme::kMuted)).pixmap(16, 16));
        row->addWidget(rowIcon);
        auto *label = wrappedLabel(value, u"color: @secondaryText; font-size: @fs(13);"_s, card);
        label->setObjectName(objectName);
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    const QString className = tablet.value(u"class_name"_s).toString();
    // Class and last use are optional: an empty or missing field leaves its row out instead of
    // showing a bare caption.
    if (!className.isEmpty())
        infoRow(u"category"_s, u"כיתה: "_s + className, u"TabletClass"_s);
    const QString lastSeen = tablet.value(u"last_seen"_s).toString();
    if (!lastSeen.isEmpty())
        infoRow(u"clock"_s, u"נראה לאחרונה: "_s + lastSeen, u"TabletLastSeen"_s);

    // A cancelled tablet keeps its card as a record but gets no buttons, so its code can be
    // neither edited nor cancelled again from here.
    if (active) {
        auto *buttons = new QHBoxLayout;
        const QString small = u"QPushButton { background: @mainTint; color: @main; border: none; border-radius: 10px;"
                              " padding: 6px 12px; font-size: @fs(13); }"_s;
        auto *copy = tabletButton(u"העתק קוד"_s, u"TabletCopyCode"_s, small, card);
        auto *edit = tabletButton(u"עריכה"_s, u"TabletEdit"_s, small, card);
        auto *cancel = tabletButton(u"בטל"_s, u"TabletCancel"_s,
                                    u"QPushButton { background: @errorTint; color: @emergencyTab; border: none;"
                                    " border-radius: 10px; padding: 6px 12px; font-size: @fs(13); }"_s,
                                    card);
        const QString key = tablet.value(u"device_key"_s).toString();
        // The handlers hold copies of the key and the tablet, because the `tablet` reference
        // points into m_tablets, which load() replaces.
        connect(copy, &QPushButton::clicked, this, [this, key] { copyCode(key); });
        connect(edit, &QPushButton::clicked, this, [this, tablet] { editTablet(tablet); });
        connect(cancel, &QPushButton::clicked, this, [this, tablet] { deactivate(tablet); });
        buttons->addWidget(copy);
        buttons->addWidget(edit);
        buttons->addWidget(cancel);
        buttons->addStretch();
        column->addLayout(buttons);
    }
    return card;
}

QWidget *TabletManagementScreen::card(qint64 id) const
{
    // isVisibleTo(this) leaves out cards on a stack page that is not current, such as the old list
    // behind the loading page, and still works while the screen itself is not shown.
    for (QWidget *card : findChildren<QWidget *>(u"TabletCard"_s))
        if (card->property("tabletId").toLongLong() == id && card->isVisibleTo(this))
            return card;
    return nullptr;
}

void TabletManagementScreen::copyCode(const QString &code)
{
    QGuiApplication::clipboard()->setText(code);
    UiBridge::snack(u"הקוד הועתק!"_s, SnackKind::success);
}

// Asks for the new tablet, creates it, shows its code and reloads once the code dialog has closed.
// Closing the first dialog without confirming changes nothing.
QCoro::Task<> TabletManagementScreen::createTablet()
{
    const QPointer<TabletManagementScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    Navigator *navigator = Navigator::of(this);
    if (!token || !navigator)
        co_return;
    const TabletChoice start{u"all_classes"_s, std::nullopt, {}};
    const std::optional<TabletChoice> choice =
        co_await askTablet(navigator, m_owner, true, start, u"/owner/tablets/create"_s);
    if (!self || !choice)
        co_return;
    // Set after the dialog, so that cancelling does not disturb the list. It stays set through the
    // request and the code dialog, until load() or actionFailed() ends it.
    m_loading = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const std::optional<qint64> classId = chosenClass(*choice);
        const QJsonObject reply =
            co_await api->ownerCreateTablet(*token, nameOrNone(choice->name), classId, choice->type);
        if (!self)
            co_return;
        const QString code = reply.value(u"device_key"_s).toString();
        // Looked up again rather than reusing `navigator`, since that pointer was taken before two
        // waits. Without one the code dialog is skipped; the reloaded card shows the device key as
        // well.
        Navigator *again = Navigator::of(this);
        if (again)
            co_await again->push(new CodeDialog(code), RouteSettings::popup(u"/owner/tablets/code"_s));
        if (!self)
            co_return;
        // Not awaited: load() catches its own failures, so they do not reach the handler below and
        // are not reported as a failed creation.
        load();
    } catch (...) {
        if (!self)
            co_return;
        actionFailed(std::current_exception());
    }
}

// The common end of a failed create or edit. Dropping m_loading and rendering brings back what was
// shown before, list or error; the failure goes into a message and not into m_error, which would
// hide the cards.
void TabletManagementScreen::actionFailed(const std::exception_ptr &error)
{
    m_loading = false;
    render();
    UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(error), SnackKind::failure);
}

// Takes the tablet by value, as the card and the list it came from may be replaced while the
// dialog is open.
QCoro::Task<> TabletManagementScreen::editTablet(QJsonObject tablet)
{
    const QPointer<TabletManagementScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    Navigator *navigator = Navigator::of(this);
    if (!token || !navigator)
        co_return;
    TabletChoice start;
    start.type = tablet.value(u"tablet_type"_s).toString();
    // A tablet without a type starts as "all_classes", the same default the dialog and
    // createTablet() use.
    if (start.type.isEmpty())
        start.type = u"all_classes"_s;
    // Goes through classIdOf(), so that a class id sent as text still selects its class in the
    // dialog.
    start.classId = classIdOf(tablet.value(u"class_id"_s));
    start.name = tablet.value(u"device_name"_s).toString();
    const std::optional<TabletChoice> choice =
        co_await askTablet(navigator, m_owner, false, start, u"/owner/tablets/edit"_s);
    if (!self || !choice)
        co_return;
    m_loading = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // A tablet changed from "class" to another type is sent without a class, even though the
        // dialog still remembers the old one.
        const std::optional<qint64> classId = chosenClass(*choice);
        co_await api->ownerUpdateTablet(*token, safeInt(tablet.value(u"id"_s)).value_or(0), choice->type, classId,
                                        nameOrNone(choice->name));
        if (!self)
            co_return;
        UiBridge::snack(u"הטאבלט עודכן"_s, SnackKind::success);
        load();
    } catch (...) {
        if (!self)
            co_return;
        actionFailed(std::current_exception());
    }
}

// Asks first, then has the backend cancel the tablet's code and reloads the list. It does not set
// m_loading: the cards stay visible during the request.
QCoro::Task<> TabletManagementScreen::deactivate(QJsonObject tablet)
{
    const QPointer<TabletManagementScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    Navigator *navigator = Navigator::of(this);
    if (!token || !navigator)
        co_return;
    // A tablet without a name is called by its device key, so the question still says which one is
    // meant.
    QString name = tablet.value(u"device_name"_s).toString();
    if (name.isEmpty())
        name = tablet.value(u"device_key"_s).toString();
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"ביטול טאבלט"_s, u"לבטל את הקוד של \""_s + name + u"\"? המכשיר יתנתק."_s, u"ביטול"_s,
                          u"בטל קוד"_s, true),
        RouteSettings::popup(u"/owner/tablets/deactivate"_s));
    if (!self || !answer.toBool())
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->ownerDeleteTablet(*token, safeInt(tablet.value(u"id"_s)).value_or(0));
        if (!self)
            co_return;
        UiBridge::snack(u"הטאבלט בוטל"_s, SnackKind::success);
        load();
    } catch (...) {
        // A message is enough here, without actionFailed(), because this method set no loading
        // state that would have to be undone.
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
}

} // namespace nuvela
