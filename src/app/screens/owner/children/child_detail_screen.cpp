/*
 * Loads one child's record through the owner provider, shows it as a header and folding sections,
 * and starts the owner's actions on it. loadChild() fills the child, the fallback photo and the
 * parents, and render() rebuilds the page from those fields, so code that changes a field calls
 * render() afterwards. Menu actions pass through handleMenu(), which does nothing until a child is
 * loaded. The network calls are coroutines that can outlast the screen, so they hold a QPointer to
 * it and test it after a wait before touching members. A saved edit loads the record again, and a
 * successful deactivation closes the screen.
 */
#include "screens/owner/children/child_detail_screen.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/missing_items/missing_items_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/children/child_health_screen.h"
#include "screens/owner/parts/owner_card_parts.h"
#include "services/api_service.h"
#include "services/children/child_records_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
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

// `value` is the key that handleMenu() compares and `label` is the text shown, so a label can be
// reworded without touching the dispatch.
struct DetailMenuEntry {
    QString value;
    QString label;
};

// Each value here needs a branch with the same string in handleMenu(); a value without one gives a
// menu item that does nothing. The list is built on the first call and lives until exit, so the
// returned reference stays valid.
const QList<DetailMenuEntry> &menuEntries()
{
    static const QList<DetailMenuEntry> entries{
        {u"journal"_s, u"יומן ילד"_s},
        {u"health"_s, u"הצהרות בריאות"_s},
        {u"invite_parent"_s, u"הזמנת הורה לאפליקציה"_s},
        {u"missing_items"_s, u"📦 דיווח חוסרים"_s},
        {u"message_parents"_s, u"📨 שלח הודעה להורים"_s},
        {u"deactivate"_s, u"השבת ילד/ה"_s},
    };
    return entries;
}

// A missing text and an empty one both count as not filled. Nothing is trimmed, so a single space
// counts as filled.
bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// `colours` is pasted in front of further declarations, so it has to end with a semicolon or the
// border radius after it is lost.
QLabel *childChip(const QString &text, const QString &name, const QString &colours, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label,
                       u"QLabel { %1 border-radius: 10px; padding: 2px 10px; font-size: @fs(12);"
                       u" font-weight: bold; }"_s.arg(colours));
    return label;
}

// "label: value" as one row of a section.
QWidget *infoRow(const QString &label, const QString &value, QWidget *parent, bool stacked = false)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"ChildDetailRow"_s);
    // The properties keep the plain label and value on the row itself; the label here has no colon
    // even where the visible one does.
    row->setProperty("rowLabel", label);
    row->setProperty("rowValue", value);
    // The casts give both branches of the conditional one common type; without them it would not
    // compile.
    QBoxLayout *layout =
        stacked ? static_cast<QBoxLayout *>(new QVBoxLayout(row)) : static_cast<QBoxLayout *>(new QHBoxLayout(row));
    layout->setContentsMargins(0, AppTheme::Space::xxs, 0, AppTheme::Space::xxs);
    auto *name = new QLabel(stacked ? label : label + u":"_s, row);
    AppTheme::setStyle(name, u"color: @secondaryText; font-size: @fs(13);"_s);
    auto *text = new QLabel(value, row);
    text->setObjectName(u"ChildDetailRowValue"_s);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setStyle(text, u"color: @text; font-size: @fs(14);"_s);
    layout->addWidget(name);
    // Stacked, the value gets the spare room under its label. Side by side, the stretch at the end
    // takes it, so the label and value stay together at the start of the row.
    if (stacked) {
        layout->addWidget(text, 1);
    } else {
        layout->addWidget(text);
        layout->addStretch(1);
    }
    return row;
}

} // namespace

ChildDetailScreen::ChildDetailScreen(qint64 childId, OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_childId(childId),
      m_owner(owner),
      m_auth(auth)
{
    setObjectName(u"ChildDetailScreen"_s);
    auto *column = page_parts::pageColumn(this, u"פרטי ילד/ה"_s);
    m_bar = owner_card::appBar(u"פרטי ילד/ה"_s, this);

    m_edit = owner_card::editButton(m_bar, u"ChildDetailEdit"_s);
    // Edit and the menu stay hidden until render() finds a loaded child, because both act on the
    // record.
    m_edit->hide();
    connect(m_edit, &QToolButton::clicked, this, [this] { openEdit(); });
    m_bar->addAction(m_edit);

    m_menuButton = owner_card::menuButton(m_bar, u"ChildDetailMenuButton"_s, u"פעולות"_s);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(u"ChildDetailMenu"_s);
    for (const DetailMenuEntry &entry : menuEntries()) {
        QAction *action = m_menu->addAction(entry.label);
        action->setData(entry.value);
        // The lambda keeps its own copy of the key, so it does not depend on the loop's reference.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { handleMenu(value); });
    }
    m_menuButton->setMenu(m_menu);
    m_menuButton->hide();
    m_bar->addAction(m_menuButton);
    column->addWidget(m_bar);

    // The order of the three pages matters: loading is 0, the error is 1 and the content is 2, and
    // render() selects the content by that number.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען פרטי ילד"_s));
    m_errorLabel = owner_card::errorLabel(u"ChildDetailError"_s);
    m_stack->addWidget(m_errorLabel);
    m_content = page_parts::scrollingList(u"ChildDetailList"_s, 900, &m_list);
    m_stack->addWidget(m_content);
    column->addWidget(m_stack, 1);
    page_parts::onRefreshKey(this, [this] { loadChild(); });
    // This has to come after the bar, both buttons, the stack and the list are created, since
    // render() uses them without null checks.
    render();
    // The first load waits for the event loop, so it starts after the constructor has returned.
    // With `this` as the context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { loadChild(); });
}

// Fetches the record and replaces the shown one only when the reply holds a child object. After a
// failure m_child keeps the earlier record, but the error set here makes render() hide the edit
// and menu buttons.
QCoro::Task<> ChildDetailScreen::loadChild()
{
    QPointer<ChildDetailScreen> self(this);
    m_loading = true;
    m_error.reset();
    render();
    // The provider may go away during the request, so it is tested again before its error or its
    // cached children are read. With no provider the reply stays empty and the error branch below
    // runs.
    const QPointer<OwnerProvider> owner(m_owner);
    std::optional<QJsonObject> reply;
    if (owner)
        reply = co_await owner->getChild(m_childId);
    if (!self)
        co_return;
    // No reply gives an undefined value, which is not an object, so a failed request and a reply
    // without a child take the same path.
    const QJsonValue record = reply ? reply->value(u"child"_s) : QJsonValue();
    if (!record.isObject()) {
        m_loading = false;
        m_error = owner && owner->error() ? *owner->error() : u"לא נמצא ילד"_s;
        render();
        co_return;
    }
    const QJsonObject object = record.toObject();
    const QJsonValue parentsValue = object.value(u"parents"_s);
    const Child child = Child::fromJson(object);
    const QList<Parent> parents = cr::parseParents(parentsValue);
    // The fallback is looked up only when the record's own photo address is blank after trimming.
    // It comes from the provider's cached child with the same id, and stays unset if that one has
    // no photo either.
    std::optional<QString> fallback;
    if (child.profilePhotoUrl.value_or(QString()).trimmed().isEmpty() && owner) {
        const QList<Child> &cached = owner->children();
        const auto known =
            std::find_if(cached.cbegin(), cached.cend(), [&child](const Child &c) { return c.id == child.id; });
        if (known == cached.cend()) {
            qCInfo(lcOwner).noquote() << u"[childDetail/photoFallback] firstWhere on cached children failed — using"
                                         u" default avatar: no cached child with id "_s
                    + QString::number(child.id);
        } else if (!known->profilePhotoUrl.value_or(QString()).trimmed().isEmpty()) {
            fallback = known->profilePhotoUrl;
        }
    }
    // The fields change together with no wait between them, so render() never sees the new child
    // with the previous child's photo or parents.
    m_child = child;
    m_fallbackPhoto = fallback;
    m_parents = parents;
    m_loading = false;
    render();
    // A record that yields no parents triggers a separate request for them. It is not awaited: the
    // page is already shown, and the parents section appears when the reply is in.
    if (m_parents.isEmpty())
        refreshParents();
}

// Asks the server for the parents alone and replaces the whole list with what it returns. Without
// a token it does nothing, and a failure is silent because the page is usable without this list.
QCoro::Task<> ChildDetailScreen::refreshParents()
{
    QPointer<ChildDetailScreen> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    const QString token = *m_auth->token();
    try {
        // The shared pointer lives in the coroutine's frame and keeps the service alive while the
        // request is pending.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerGetChildParents(token, m_childId);
        if (!self)
            co_return;
        const QJsonValue parentsValue = reply.value(u"parents"_s);
        m_parents = cr::parseParents(parentsValue);
        render();
    } catch (...) {
        // The list stays as it was.
    }
}

// Lets the owner choose a photo and uploads it for one parent. The parent's id stays in
// m_uploading while the request runs, and parentTile() reads that set to show a progress bar and
// disable the button.
QCoro::Task<> ChildDetailScreen::pickAndUploadParentPhoto(qint64 parentId)
{
    QPointer<ChildDetailScreen> self(this);
    if (!m_auth || !m_auth->token() || m_uploading.contains(parentId))
        co_return;
    const QString token = *m_auth->token();
    // If no picture comes back, the call ends here, before anything is marked as uploading, so
    // there is no state to undo.
    const std::optional<QString> path = co_await pickAndCropProfilePhoto(this);
    if (!self || !path)
        co_return;
    m_uploading.insert(parentId);
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerUploadParentPhoto(token, parentId, *path);
        if (!self)
            co_return;
        const std::optional<QString> url = safeString(reply.value(u"profile_photo_url"_s));
        const std::optional<qint64> photoId = safeInt(reply.value(u"photo_id"_s));
        // The new photo goes into the list in memory, so the tile changes without waiting for
        // another request. The same pass picks up the relation for the message below.
        QString relation;
        for (Parent &parent : m_parents) {
            if (parent.id != parentId)
                continue;
            parent = parent.copyWith(photoId, url);
            relation = cr::relationLabel(parent.parentType);
        }
        // The id has to leave the set before render(), or the tile would be built again with its
        // progress bar and a disabled button.
        m_uploading.remove(parentId);
        render();
        UiBridge::snack(u"תמונת "_s + relation + u" עודכנה"_s, SnackKind::paleSuccess, 4s);
        // Brings the list in line with the server after the local change. If this request fails,
        // the local change stays in place.
        refreshParents();
    } catch (...) {
        // The upload can also fail after the screen is gone, so the check is needed here as well
        // as after the successful wait.
        if (!self)
            co_return;
        m_uploading.remove(parentId);
        render();
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::paleFailure, 4s);
    }
}

// Takes the key by value, so the coroutine owns its copy while it waits on a dialog. An unknown
// key falls through every branch without effect.
QCoro::Task<> ChildDetailScreen::handleMenu(QString value)
{
    if (!m_child)
        co_return;
    if (value == u"journal") {
        openPage(new JournalScreen(*m_child), u"JournalScreen"_s);
    } else if (value == u"health") {
        openPage(new ChildHealthScreen(*m_child, m_owner), u"ChildHealthScreen"_s);
    } else if (value == u"invite_parent") {
        co_await inviteParent();
    } else if (value == u"missing_items") {
        // On the new-report tab, with the child and its class chosen.
        openPage(new MissingItemsScreen(m_child->id, m_child->classId, 1, m_owner, m_auth), u"MissingItemsScreen"_s);
    } else if (value == u"message_parents") {
        openMessageParents();
    } else if (value == u"deactivate") {
        co_await confirmDeactivate();
    }
}

// Takes over `page`, which callers create without a parent: the navigator receives it, or it is
// deleted here when there is none. A name the page has already set for itself is kept, and `route`
// is used only when it has none.
void ChildDetailScreen::openPage(QWidget *page, const QString &route)
{
    if (page->objectName().isEmpty())
        page->setObjectName(route);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(page, RouteSettings(route, QVariantMap{{u"child_id"_s, m_childId}}));
}

// Needs m_child to be set; handleMenu() checks that before calling.
void ChildDetailScreen::openMessageParents()
{
    // If the full name is blank after trimming, the first name serves both as the filter and in
    // the title.
    QString name = m_child->fullName().trimmed();
    if (name.isEmpty())
        name = m_child->firstName;
    // The recipient lists open filtered to this child's parents.
    auto *page = new ComposeMessageSheet(m_auth, false, {}, name);
    page->setTitle(u"שלח הודעה להורי "_s + name);
    openPage(page, u"ComposeMessageSheet"_s);
}

// Checks for a phone number, asks for confirmation, then sends the invitation. The outcome is
// reported in a message, and the page itself does not change.
QCoro::Task<> ChildDetailScreen::inviteParent()
{
    QPointer<ChildDetailScreen> self(this);
    if (!m_child)
        co_return;
    // Built once before the question, so the name and phone the owner confirms belong to the same
    // invitation whose body is sent, even if the record is reloaded while the dialog is open.
    const cr::Invitation invitation = cr::invitation(*m_child);
    if (invitation.phone.isEmpty()) {
        UiBridge::snack(u"אין מספר טלפון להורה — עדכנו פרטים קודם"_s, SnackKind::destructive, 4s);
        co_return;
    }
    const QVariant answer = co_await openPopup(
        this,
        new ConfirmDialog(u"הזמנת הורה לאפליקציה"_s,
                          u"לשלוח הזמנה ל-"_s + invitation.name + u" ("_s + invitation.phone + u") להורדת Nuvela?"_s,
                          u"ביטול"_s, u"שלח הזמנה"_s, false),
        u"/owner/child/invite_parent"_s);
    // A dialog closed without an answer gives an invalid QVariant, which reads as false and counts
    // as a refusal.
    if (!self || !answer.toBool() || !m_owner)
        co_return;
    const QPointer<OwnerProvider> owner(m_owner);
    const OwnerProvider::Reply reply = co_await owner->sendInvitation(invitation.body);
    if (!self)
        co_return;
    if (reply)
        UiBridge::snack(u"ההזמנה נשלחה בהצלחה!"_s, SnackKind::success, 4s);
    else
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"שגיאה בשליחת ההזמנה"_s, SnackKind::destructive,
                        4s);
}

// Deactivating is an ordinary child update that sends only the status, so the record's other
// fields are not part of the request.
QCoro::Task<> ChildDetailScreen::confirmDeactivate()
{
    QPointer<ChildDetailScreen> self(this);
    if (!m_child)
        co_return;
    const QString question = u"האם להשבית את "_s + m_child->fullName() + u"?"_s;
    auto *dialog = new ConfirmDialog(u"השבתת ילד/ה"_s, question, u"ביטול"_s, u"השבת"_s, true);
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/child/deactivate"_s);
    if (!self || !answer.toBool() || !m_owner)
        co_return;
    const QPointer<OwnerProvider> owner(m_owner);
    QJsonObject body;
    body.insert(u"status"_s, u"inactive"_s);
    const OwnerProvider::Reply reply = co_await owner->updateChild(m_childId, body);
    if (!self)
        co_return;
    if (!reply) {
        // Not deactivated: the card stays open and says why.
        const QString why = owner && owner->error() ? *owner->error() : u"שגיאה בהשבתת הילד/ה"_s;
        UiBridge::snack(why, SnackKind::failure, 4s);
        co_return;
    }
    // Reached only after the update was accepted; refusal and failure have returned above with the
    // page still open.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// Opens the form with a copy of the current record and waits until it closes. Only a true result
// loads the record again; otherwise the page stays as it was.
QCoro::Task<> ChildDetailScreen::openEdit()
{
    QPointer<ChildDetailScreen> self(this);
    // The navigator is looked up before the form is created, so no form is left without an owner
    // when there is nowhere to push it.
    Navigator *navigator = Navigator::of(this);
    if (!m_child || !navigator)
        co_return;
    QVariantMap arguments;
    arguments.insert(u"id"_s, m_childId);
    auto *form = new ChildFormScreen(*m_child, m_owner);
    const QVariant saved = co_await navigator->push(form, RouteSettings(u"ChildFormScreen"_s, arguments));
    if (self && saved.toBool())
        co_await loadChild();
}

// Brings the title, the buttons and the visible page in line with the fields. It can be called at
// any time after construction and as often as needed.
void ChildDetailScreen::render()
{
    const bool loaded = !m_loading && !m_error && m_child;
    const QString name = m_child ? m_child->fullName() : QString();
    // While a load runs the title is the general one, even on a reload. After a failed reload the
    // earlier child's name returns, because m_child is still set.
    m_bar->titleLabel()->setText(m_child && !m_loading ? name : u"פרטי ילד/ה"_s);
    m_edit->setVisible(loaded);
    m_menuButton->setVisible(loaded);
    ScreenA11y::body(m_stack, name.trimmed().isEmpty() ? u"פרטי ילד/ה"_s : u"פרטי "_s + name);
    // When this returns true the content is left alone, so the old widgets stay in the list, out
    // of sight, until the next successful build.
    if (list_parts::showLoadOrError(m_stack, m_loading, m_error, m_errorLabel))
        return;
    // The content is rebuilt from nothing each time, so sections the owner opened or closed return
    // to their starting state. Pointers to rows or tiles must not be kept across a render().
    page_parts::clearLayout(m_list);
    if (m_child)
        buildContent(m_list);
    // The stretch takes the spare height, so a short record stays at the top.
    m_list->addStretch();
    m_stack->setCurrentIndex(2);
}

// Needs m_child to be set, as it is dereferenced without a check.
QWidget *ChildDetailScreen::header()
{
    const Child &child = *m_child;
    QFrame *card = owner_card::outlinedCard(u"ChildDetailHeader"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    // Any other gender value, or none, gets the second pair of colours.
    const bool female = child.gender == u"female"_s;
    // The fallback can safely take precedence, because loadChild() sets it only when the record's
    // own address is blank.
    const QString photo = m_fallbackPhoto ? *m_fallbackPhoto : child.profilePhotoUrl.value_or(QString());
    auto *avatar = new PersonAvatar(child.fullName(), photo, 32, card,
                                    QColor::fromRgb(female ? AppTheme::kFemaleChip : AppTheme::kChipSelected),
                                    QColor::fromRgb(female ? AppTheme::kSecond : AppTheme::kMainDeep));
    avatar->setObjectName(u"ChildDetailAvatar"_s);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(child.fullName(), card);
    title->setObjectName(u"ChildDetailName"_s);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @heading; font-weight: bold; font-size: @fs(18);"_s);
    texts->addWidget(title);
    if (child.className) {
        auto *line = new QLabel(u"כיתה: "_s + *child.className, card);
        line->setObjectName(u"ChildDetailClass"_s);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(13);"_s);
        texts->addWidget(line);
    }
    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppTheme::Space::xs);
    // Only the exact value "active" counts as active; any other status, known or not, shows the
    // inactive chip.
    const bool active = child.status == u"active"_s;
    chips->addWidget(childChip(active ? u"פעיל"_s : u"לא פעיל"_s, u"ChildDetailStatus"_s,
                               active ? u"background: @successTint; color: @successDark;"_s
                                      : u"background: @errorTint; color: @errorStrong;"_s,
                               card));
    if (child.isAllergic)
        chips->addWidget(
            childChip(u"אלרגי"_s, u"ChildDetailAllergic"_s, u"background: @errorTint; color: @errorStrong;"_s, card));
    chips->addStretch();
    texts->addLayout(chips);
    row->addLayout(texts, 1);
    return card;
}

// Builds one parent's row with a photo button and the name, relation and phone beside it. The tile
// is a snapshot: a change in the upload state or the parent shows only after the next render().
QWidget *ChildDetailScreen::parentTile(const Parent &parent)
{
    auto *tile = new QWidget;
    tile->setObjectName(u"ChildDetailParent"_s);
    tile->setProperty("parentId", parent.id);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    const bool mother = parent.parentType == u"mother"_s;
    auto *photoButton = new QPushButton(tile);
    photoButton->setObjectName(u"ParentPhotoButton"_s);
    photoButton->setAccessibleName(u"החלפת תמונה"_s);
    photoButton->setFixedSize(60, 60);
    photoButton->setFlat(true);
    AppTheme::setStyle(photoButton, u"QPushButton { border: none; background: transparent; }"_s);
    auto *avatar = new PersonAvatar(parent.fullName(), parent.profilePhotoUrl.value_or(QString()), 28, photoButton,
                                    QColor::fromRgb(mother ? AppTheme::kFemaleChip : AppTheme::kChipSelected),
                                    QColor::fromRgb(mother ? AppTheme::kSecond : AppTheme::kMainDeep));
    avatar->setObjectName(u"ParentAvatar"_s);
    // The avatar lies on top of the button, so it has to let the mouse through or clicks on the
    // picture would not reach the button.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar->move(2, 2);
    const bool uploading = m_uploading.contains(parent.id);
    if (uploading) {
        auto *spinner = new QProgressBar(photoButton);
        spinner->setObjectName(u"ParentPhotoSpinner"_s);
        // Equal limits put the bar in its busy state, since the upload reports no progress here.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        // Centred in the 60 by 60 button: 16 + 28 + 16 across and 26 + 8 + 26 down.
        spinner->setGeometry(16, 26, 28, 8);
        // An uploading tile is disabled and also gets no click handler; the render() after the
        // upload builds a working one.
        photoButton->setEnabled(false);
    } else {
        auto *badge = new QLabel(photoButton);
        badge->setObjectName(u"ParentPhotoBadge"_s);
        badge->setPixmap(appIcon(u"camera"_s, Qt::white).pixmap(12, 12));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(20, 20);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The radius is half of the 20 pixel side, which makes the badge a circle. Placed at 38 it
        // ends at 58, 2 pixels short of the button's edge.
        AppTheme::setStyle(badge, u"QLabel { background: @main; border-radius: 10px; }"_s);
        badge->move(38, 38);
        photoButton->setCursor(Qt::PointingHandCursor);
        // The lambda keeps the id and not the reference, because the list that holds `parent` may
        // be replaced before the click.
        const qint64 id = parent.id;
        connect(photoButton, &QPushButton::clicked, this, [this, id] { pickAndUploadParentPhoto(id); });
    }
    row->addWidget(photoButton, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(parent.fullName(), tile);
    name->setObjectName(u"ParentName"_s);
    AppTheme::setStyle(name, u"color: @text; font-weight: 600; font-size: @fs(15);"_s);
    texts->addWidget(name);
    auto *relation = new QLabel(cr::relationLabel(parent.parentType), tile);
    relation->setObjectName(u"ParentRelation"_s);
    AppTheme::setStyle(relation, u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(relation);
    if (filled(parent.phone)) {
        auto *phone = new QLabel(*parent.phone, tile);
        phone->setObjectName(u"ParentPhone"_s);
        AppTheme::setStyle(phone, u"color: @secondaryText; font-size: @fs(13);"_s);
        // Digits alone read left to right; the row keeps the line at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(phone);
        start->addStretch();
        texts->addLayout(start);
    }
    row->addLayout(texts, 1);
    return tile;
}

// Adds the cards and sections to the list in the order they appear. It expects an empty list,
// which render() provides, and needs m_child to be set.
void ChildDetailScreen::buildContent(QVBoxLayout *list)
{
    const Child &child = *m_child;
    list->addWidget(header());
    // The same text is used twice: in the card that stays visible at the top, and again as a row
    // in the health section, which starts closed.
    const std::optional<QString> notice = child.allergiesNoticeForCaregivers();
    if (notice) {
        auto *card = new QFrame;
        card->setObjectName(u"ChildDetailAllergyNotice"_s);
        AppTheme::setStyle(card,
                           u"QFrame#ChildDetailAllergyNotice { background: @allergySurface; border: 1px solid"
                           u" @allergyBorder; border-radius: 12px; }"_s);
        auto *column = new QVBoxLayout(card);
        auto *title = new QLabel(u"אלרגיה — לתשומת לב הצוות וההורים"_s, card);
        AppTheme::setStyle(title, u"color: @allergyText; font-weight: bold; font-size: @fs(14);"_s);
        auto *text = new QLabel(*notice, card);
        text->setObjectName(u"ChildDetailAllergyText"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @allergyText; font-size: @fs(14);"_s);
        column->addWidget(title);
        column->addWidget(text);
        list->addWidget(card);
    }
    const auto section = [list](const QString &title, const QString &icon, bool open) {
        auto *box = new ExpandableSection(title, icon);
        box->setObjectName(u"ChildDetailSection"_s);
        box->setExpanded(open);
        list->addWidget(box);
        return box;
    };
    // Rows without a value are left out, so a section can end up with only its title.
    const auto add = [](ExpandableSection *box, const QString &label, const std::optional<QString> &value,
                        bool stacked = false) {
        if (filled(value))
            box->body()->addWidget(infoRow(label, *value, box, stacked));
    };

    ExpandableSection *personal = section(u"פרטים אישיים"_s, u"person"_s, false);
    add(personal, u"ת.ז."_s, child.personalId);
    add(personal, u"תאריך לידה"_s, child.dateOfBirth);
    add(personal, u"מגדר"_s, cr::genderLabel(child.gender));
    add(personal, u"כיתה"_s, child.className);

    ExpandableSection *father = section(u"פרטי אב"_s, u"person"_s, false);
    add(father, u"שם"_s, child.fatherName);
    add(father, u"טלפון"_s, child.fatherPhone);
    add(father, u"אימייל"_s, child.fatherEmail);
    ExpandableSection *mother = section(u"פרטי אם"_s, u"person"_s, false);
    add(mother, u"שם"_s, child.motherName);
    add(mother, u"טלפון"_s, child.motherPhone);
    add(mother, u"אימייל"_s, child.motherEmail);

    // With no parents the section is left out altogether. It is the only one that starts open, so
    // the photos can be reached without another click.
    if (!m_parents.isEmpty()) {
        ExpandableSection *parents = section(u"הורים ותמונות"_s, u"family"_s, true);
        parents->setProperty("sectionKey", u"parents"_s);
        auto *hint = new QLabel(u"לחצו על תמונה כדי להחליף"_s, parents);
        AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
        parents->body()->addWidget(hint);
        // The const view keeps the loop from detaching, and so copying, the shared QList.
        for (const Parent &parent : std::as_const(m_parents))
            parents->body()->addWidget(parentTile(parent));
    }

    ExpandableSection *emergency = section(u"איש קשר לחירום"_s, u"phone"_s, false);
    add(emergency, u"שם"_s, child.emergencyContact);
    add(emergency, u"טלפון"_s, child.emergencyPhone);
    ExpandableSection *address = section(u"כתובת"_s, u"location"_s, false);
    add(address, u"כתובת"_s, child.address);
    add(address, u"עיר"_s, child.city);
    ExpandableSection *health = section(u"בריאות"_s, u"health"_s, false);
    // The two medical texts can be long, so they are stacked and get the full width under their
    // labels.
    add(health, u"בעיות רפואיות"_s, child.healthIssues, true);
    add(health, u"אלרגיות (לפי רישום במערכת)"_s, notice, true);
    ExpandableSection *money = section(u"כספים"_s, u"money"_s, false);
    add(money, u"תשלום חודשי"_s, cr::monthlyPaymentText(child.monthlyPayment));
    add(money, u"שיטת התראות"_s, cr::notificationLabel(child.notificationMethod));
    // Unlike the fixed sections above, this one is added only when there is text to show.
    if (filled(child.notes)) {
        ExpandableSection *notes = section(u"הערות"_s, u"note_add"_s, false);
        auto *text = new QLabel(*child.notes, notes);
        text->setObjectName(u"ChildDetailNotes"_s);
        text->setWordWrap(true);
        AppTheme::setStyle(text, u"color: @text; font-size: @fs(14);"_s);
        notes->body()->addWidget(text);
    }
}

} // namespace nuvela
