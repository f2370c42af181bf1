/*
 * Lists the owner's notification templates and runs the operations on them: switching, rewording,
 * restoring and test sending. What is drawn comes from m_templates, m_loading and m_busyKey; the
 * coroutines change these and call rebuild(), which makes the cards anew instead of updating them.
 * An operation marks its template's key as busy, awaits NotificationTemplatesService, clears the
 * mark, merges a saved template through replace() if there is one, and redraws. After each
 * co_await the coroutine checks that the screen still exists before it touches a member. loadEnded
 * and operationEnded report the end of the work, also when a missing token cut it short.
 */
#include "screens/owner/notifications/owner_notification_templates_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/notifications/edit_template_dialog.h"
#include "services/settings/notification_templates_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kTemplatesTitle = u"ניהול התראות"_s;

// The style goes through AppTheme::setStyle because names such as @heading or @fs(15) are not Qt
// style sheet syntax.
QLabel *templateText(const QString &text, const QString &style, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// The enabled state is settled at creation: a change of the busy key redraws the cards, so nothing
// has to switch an existing button later.
QPushButton *templateAction(const QString &icon, const QString &text, const QString &objectName, bool enabled,
                            QWidget *parent)
{
    auto *button = new QPushButton(appIcon(icon, QColor::fromRgba(AppTheme::kMain)), text, parent);
    button->setObjectName(objectName);
    button->setEnabled(enabled);
    AppTheme::setStyle(button,
                       u"QPushButton { color: @mainDeep; border: 1px solid @border; border-radius: 8px;"
                       " padding: 4px 10px; background: white; } QPushButton:disabled { color: @muted; }"_s);
    return button;
}

} // namespace

OwnerNotificationTemplatesScreen::OwnerNotificationTemplatesScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth)
{
    setObjectName(u"OwnerNotificationTemplatesScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new NuvelaAppBar(kTemplatesTitle, this);
    bar->setObjectName(u"NotificationTemplatesAppBar"_s);
    // The desktop's stand-in for pulling the list down.
    bar->addRefreshAction(u"NotificationTemplatesRefresh"_s, u"רענון"_s, [this] { load(); });
    column->addWidget(bar);

    m_views = new QStackedWidget(this);
    // The order of adding fixes the indexes rebuild() switches by: 0 is the spinner, 1 the scroll
    // area. A new QStackedWidget shows its first page, so the spinner is already up before load()
    // runs.
    m_views->addWidget(list_parts::spinnerPage(m_views));
    // Also sets m_rows, the layout rebuild() clears and refills, so this has to come before the
    // first load().
    m_scroll = list_parts::centredRowsScroll(m_views, u"NotificationTemplatesList"_s, AppTheme::Space::m, &m_rows);
    ScreenA11y::body(m_scroll, u"ניהול תבניות התראה למנהלת"_s);
    m_views->addWidget(m_scroll);
    column->addWidget(m_views, 1);
}

void OwnerNotificationTemplatesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading is requested on showing, not in the constructor; m_started is the flag that lasts
    // between showings.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

std::optional<QString> OwnerNotificationTemplatesScreen::token() const
{
    return AppScope::tokenFor(this, m_auth);
}

// Without a token the service is not asked and m_templates keeps what it held: a first load then
// ends on the empty state, a later one on the earlier cards. m_loading is cleared and loadEnded
// emitted in both cases.
QCoro::Task<> OwnerNotificationTemplatesScreen::load()
{
    // The screen may be destroyed while the reply is awaited. The QPointer lives in the
    // coroutine's frame and turns null then, so the code after the wait can leave without using a
    // dangling this; no signal is emitted in that case.
    const QPointer<OwnerNotificationTemplatesScreen> self(this);
    m_loading = true;
    rebuild();
    if (const std::optional<QString> t = token()) {
        QList<NotificationTemplate> list = co_await NotificationTemplatesService::instance().getAll(*t);
        if (!self)
            co_return;
        m_templates = std::move(list);
    }
    m_loading = false;
    rebuild();
    Q_EMIT loadEnded();
}

// Merges the wording and preview of a saved template into the entry with the same key; a key that
// is not listed changes nothing. The on/off state is a separate argument: toggleEnabled() passes
// the saved one, while the wording saves pass nullopt, so the flag in their reply is not taken
// over.
void OwnerNotificationTemplatesScreen::replace(const NotificationTemplate &saved, std::optional<bool> enabled)
{
    for (NotificationTemplate &entry : m_templates)
        if (entry.key == saved.key)
            entry = entry.copyWith(saved.title, saved.body, saved.previewTitle, saved.previewBody, enabled);
}

QCoro::Task<> OwnerNotificationTemplatesScreen::toggleEnabled(NotificationTemplate tmpl, bool value)
{
    const QPointer<OwnerNotificationTemplatesScreen> self(this);
    const std::optional<QString> t = token();
    if (!t) {
        // The click has already flipped the check box, although nothing was saved. Redrawing from
        // m_templates makes a new one in the stored state.
        rebuild();
        Q_EMIT operationEnded();
        co_return;
    }
    // Set before rebuild(), so that the redrawn card has a ring in place of its switch while the
    // save runs.
    m_busyKey = tmpl.key;
    rebuild();
    const std::optional<NotificationTemplate> saved =
        co_await NotificationTemplatesService::instance().save(*t, tmpl.key, value);
    if (!self)
        co_return;
    m_busyKey.reset();
    // A failed save leaves m_templates alone, so the rebuild() below brings the switch back in its
    // old position. For example, switching off an enabled template and failing shows the failure
    // message and an enabled card again.
    if (saved) {
        replace(*saved, saved->enabled);
        UiBridge::snack(value ? u"ההתראה הופעלה"_s : u"ההתראה כובתה"_s, value ? SnackKind::success : SnackKind::info);
    } else {
        UiBridge::snack(u"שגיאה בשמירה — נסי שוב"_s, SnackKind::failure);
    }
    rebuild();
    Q_EMIT operationEnded();
}

// The template is taken by value because its key is read again after the dialog closes; a
// reference into m_templates could be stale by then, as a reload replaces the list.
QCoro::Task<> OwnerNotificationTemplatesScreen::editTemplate(NotificationTemplate tmpl)
{
    const QPointer<OwnerNotificationTemplatesScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        Q_EMIT operationEnded();
        co_return;
    }
    const QVariant answer = co_await navigator->push(new EditTemplateDialog(tmpl),
                                                     RouteSettings::popup(u"/owner/notifications/templates/edit"_s));
    if (!self)
        co_return;
    // The dialog answers with {title, body}, or with no value when cancelled, which converts to an
    // empty list. The size check below tells them apart: {"", "text"} has size 2 and is saved, a
    // cancelled dialog has size 0 and ends here.
    const QStringList texts = answer.toStringList();
    // Asked for only after the dialog has closed, so the save uses the token as it is then and not
    // as it was when editing began.
    const std::optional<QString> t = token();
    if (texts.size() != 2 || !t) {
        Q_EMIT operationEnded();
        co_return;
    }
    m_busyKey = tmpl.key;
    rebuild();
    // nullopt stands in the place where toggleEnabled() passes the new state; this call carries
    // only the two texts, in the order the dialog gave them.
    const std::optional<NotificationTemplate> saved =
        co_await NotificationTemplatesService::instance().save(*t, tmpl.key, std::nullopt, texts.at(0), texts.at(1));
    if (!self)
        co_return;
    m_busyKey.reset();
    if (saved) {
        replace(*saved, std::nullopt);
        UiBridge::snack(u"הנוסח נשמר"_s, SnackKind::success);
    } else {
        UiBridge::snack(u"שמירה נכשלה"_s, SnackKind::failure);
    }
    rebuild();
    Q_EMIT operationEnded();
}

// Restoring is an ordinary wording save that sends the template's own default title and body,
// after the owner has confirmed. The card then takes its wording and preview from the reply, like
// after an edit.
QCoro::Task<> OwnerNotificationTemplatesScreen::resetToDefault(NotificationTemplate tmpl)
{
    const QPointer<OwnerNotificationTemplatesScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        Q_EMIT operationEnded();
        co_return;
    }
    auto *dialog = new ConfirmDialog(u"שחזור לברירת מחדל"_s,
                                     u"הנוסח של \""_s + tmpl.label
                                         + u"\" יחזור לטקסט המקורי. ההגדרות האישיות שלך יימחקו. להמשיך?"_s,
                                     u"ביטול"_s, u"שחזר"_s, false);
    dialog->setObjectName(u"NotificationTemplateResetDialog"_s);
    dialog->setLayoutDirection(Qt::RightToLeft);
    // A dialog closed without a value gives an invalid QVariant, whose toBool() is false, so only
    // an explicit yes goes on to the save.
    const bool yes =
        (co_await navigator->push(dialog, RouteSettings::popup(u"/owner/notifications/templates/reset"_s))).toBool();
    if (!self)
        co_return;
    const std::optional<QString> t = token();
    if (!yes || !t) {
        Q_EMIT operationEnded();
        co_return;
    }
    m_busyKey = tmpl.key;
    rebuild();
    const std::optional<NotificationTemplate> saved = co_await NotificationTemplatesService::instance().save(
        *t, tmpl.key, std::nullopt, tmpl.defaultTitle, tmpl.defaultBody);
    if (!self)
        co_return;
    m_busyKey.reset();
    if (saved)
        replace(*saved, std::nullopt);
    rebuild();
    Q_EMIT operationEnded();
}

// Sends by key alone, so the test uses no wording from this screen, and m_templates is not changed
// by the result. The busy mark still needs a redraw before and after.
QCoro::Task<> OwnerNotificationTemplatesScreen::testSend(NotificationTemplate tmpl)
{
    const QPointer<OwnerNotificationTemplatesScreen> self(this);
    const std::optional<QString> t = token();
    if (!t) {
        Q_EMIT operationEnded();
        co_return;
    }
    m_busyKey = tmpl.key;
    rebuild();
    const TestSendResult result = co_await NotificationTemplatesService::instance().testSend(*t, tmpl.key);
    if (!self)
        co_return;
    m_busyKey.reset();
    // The service's own message is preferred; the fixed texts fill in for an empty one. Success
    // with an empty message shows "נשלח לבדיקה", while a failure that carries a message shows that
    // message.
    if (result.success)
        UiBridge::snack(result.message.isEmpty() ? u"נשלח לבדיקה"_s : result.message, SnackKind::success);
    else
        UiBridge::snack(result.message.isEmpty() ? u"השליחה נכשלה"_s : result.message, SnackKind::failure);
    rebuild();
    Q_EMIT operationEnded();
}

// ---- Building ----

QWidget *OwnerNotificationTemplatesScreen::card(const NotificationTemplate &tmpl, QWidget *parent)
{
    // An unset m_busyKey is unequal to any key, so no card counts as busy between operations.
    const bool busy = m_busyKey == tmpl.key;
    auto *card = new QFrame(parent);
    card->setObjectName(u"NotificationTemplateCard"_s);
    // The cards share one object name, which the style selector needs; the key property tells them
    // apart.
    card->setProperty("templateKey", tmpl.key);
    // The #name selector keeps the border and background on the frame itself; without it the rule
    // would cascade to the labels and buttons inside.
    AppTheme::setStyle(card,
                       u"#NotificationTemplateCard { background: white; border: 1px solid @border;"
                       " border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setObjectName(u"NotificationTemplateIcon"_s);
    icon->setProperty("iconName", tmpl.isEmail() ? u"mail"_s : u"notification"_s);
    icon->setPixmap(appIcon(tmpl.isEmail() ? u"mail"_s : u"notification"_s,
                            tmpl.enabled ? QColor::fromRgba(AppTheme::kMain) : QColor::fromRgb(AppTheme::kMuted))
                        .pixmap(26, 26));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(templateText(tmpl.label, u"QLabel { color: @heading; font-size: @fs(15); font-weight: bold; }"_s,
                                  u"NotificationTemplateLabel"_s, card));
    texts->addWidget(templateText(tmpl.description, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s,
                                  u"NotificationTemplateDescription"_s, card));
    top->addLayout(texts, 1);
    // The ring replaces the switch instead of sitting beside it, so the template cannot be toggled
    // again while its own operation is running.
    if (busy) {
        auto *ring = new ProgressRing(20, 2, card);
        ring->setObjectName(u"NotificationTemplateBusy"_s);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        top->addWidget(ring, 0, Qt::AlignTop);
    } else {
        auto *toggle = new QCheckBox(card);
        toggle->setObjectName(u"NotificationTemplateSwitch"_s);
        toggle->setAccessibleName(tmpl.label);
        // Set before the connection below: setChecked(true) on a new check box emits toggled,
        // which would otherwise start a save on every redraw.
        toggle->setChecked(tmpl.enabled);
        AppTheme::setSwitchLook(toggle);
        // The lambda holds its own copy of the template, since the list entry it was drawn from
        // may be replaced while the card is still there.
        connect(toggle, &QCheckBox::toggled, this, [this, tmpl](bool on) { toggleEnabled(tmpl, on); });
        top->addWidget(toggle, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    // A disabled template ends with its top row: no preview, editing or test sending. While it is
    // being switched on, the stored state is still off, so the card shows only the ring there and
    // gains the rest once the save has succeeded.
    if (!tmpl.enabled)
        return card;

    auto *captionRow = new QHBoxLayout;
    captionRow->addWidget(templateText(u"תצוגה מקדימה"_s,
                                       u"QLabel { color: @secondaryText; font-size: @fs(12);"
                                       " font-weight: bold; }"_s,
                                       u"NotificationTemplatePreviewCaption"_s, card));
    // The same condition decides the badge here and the restore button below, so they appear and
    // go together after an edit or a restore.
    if (tmpl.isCustomized())
        captionRow->addWidget(list_parts::statusBadge(u"מותאם אישית"_s, QColor::fromRgba(AppTheme::kMain),
                                                      u"NotificationTemplateCustomized"_s, card));
    captionRow->addStretch(1);
    column->addLayout(captionRow);
    auto *preview = new QFrame(card);
    preview->setObjectName(u"NotificationTemplatePreview"_s);
    AppTheme::setStyle(preview, u"#NotificationTemplatePreview { background: #F3F6F8; border-radius: 10px; }"_s);
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->addWidget(templateText(tmpl.previewTitle,
                                          u"QLabel { color: @text; font-size: @fs(14); font-weight: bold; }"_s,
                                          u"NotificationTemplatePreviewTitle"_s, preview));
    previewColumn->addWidget(templateText(tmpl.previewBody, u"QLabel { color: @text; font-size: @fs(13); }"_s,
                                          u"NotificationTemplatePreviewBody"_s, preview));
    column->addWidget(preview);

    // The buttons wrap onto a second line in a narrow window.
    auto *actionsBox = new QWidget(card);
    auto *actions = new FlowLayout(actionsBox, AppTheme::Space::s);
    actions->setContentsMargins(0, 0, 0, 0);
    // The action buttons stay visible but disabled while this card is busy, which keeps a second
    // operation on the same template from starting here.
    auto *edit = templateAction(u"edit"_s, u"ערוך נוסח"_s, u"NotificationTemplateEdit"_s, !busy, card);
    connect(edit, &QPushButton::clicked, this, [this, tmpl] { editTemplate(tmpl); });
    actions->addWidget(edit);
    auto *send = templateAction(u"send"_s, u"שלחי לעצמך"_s, u"NotificationTemplateTestSend"_s, !busy, card);
    connect(send, &QPushButton::clicked, this, [this, tmpl] { testSend(tmpl); });
    actions->addWidget(send);
    if (tmpl.isCustomized()) {
        auto *restore = templateAction(u"undo"_s, u"שחזר"_s, u"NotificationTemplateRestore"_s, !busy, card);
        connect(restore, &QPushButton::clicked, this, [this, tmpl] { resetToDefault(tmpl); });
        actions->addWidget(restore);
    }
    actions->addWidget(list_parts::statusBadge(tmpl.isEmail() ? u"מייל"_s : u"התראת אפליקציה"_s,
                                               QColor::fromRgb(AppTheme::kMuted), u"NotificationTemplateChannel"_s,
                                               card));
    column->addWidget(actionsBox);
    return card;
}

// Draws the whole list from the current state, and is called after each change to it. While
// loading it only switches to the spinner and leaves the old rows in place behind it; they are
// cleared by the call that follows the load.
void OwnerNotificationTemplatesScreen::rebuild()
{
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    // Read before the rows are cleared, to be handed back to the bar once the new ones are in; a
    // toggle or a save also comes through here, not just a reload.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    page_parts::clearLayout(m_rows);
    QWidget *page = m_scroll->widget();
    auto *header = new QWidget(page);
    header->setObjectName(u"NotificationTemplatesHeader"_s);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->addWidget(templateText(u"התראות אוטומטיות של הגן"_s,
                                         u"QLabel { color: @heading; font-size: @fs(18); font-weight: bold; }"_s,
                                         u"NotificationTemplatesHeading"_s, header));
    headerColumn->addWidget(templateText(u"כאן ניתן לכבות התראות שאת לא רוצה שהמערכת תשלח, לראות תצוגה מקדימה של "
                                         "ההודעה, ולערוך את הנוסח שיתאים לגן שלך."_s,
                                         u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s,
                                         u"NotificationTemplatesIntro"_s, header));
    m_rows->addWidget(header);
    // Reached both when the service returned no templates and when a first load had no token. The
    // button runs the same load() as the app bar's refresh.
    if (m_templates.isEmpty()) {
        auto *empty = new QWidget(page);
        empty->setObjectName(u"NotificationTemplatesEmpty"_s);
        auto *emptyColumn = new QVBoxLayout(empty);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(48, 48));
        emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
        auto *text = templateText(u"לא נטענו התראות. בדקי חיבור או נסי שוב."_s,
                                  u"QLabel { color: @secondaryText; font-size: @fs(14); }"_s,
                                  u"NotificationTemplatesEmptyText"_s, empty);
        text->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(text);
        auto *reload = templateAction(u"refresh"_s, u"טען מחדש"_s, u"NotificationTemplatesReload"_s, true, empty);
        connect(reload, &QPushButton::clicked, this, [this] { load(); });
        emptyColumn->addWidget(reload, 0, Qt::AlignHCenter);
        m_rows->addWidget(empty);
    } else {
        // as_const keeps the range-for from detaching the shared list, which would copy it just
        // for reading.
        for (const NotificationTemplate &tmpl : std::as_const(m_templates))
            m_rows->addWidget(card(tmpl, page));
    }
    // Takes up the spare height, so that a few short cards stay at the top instead of being spread
    // over the window.
    m_rows->addStretch(1);
    m_views->setCurrentIndex(1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace nuvela
