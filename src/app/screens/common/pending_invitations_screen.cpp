/*
 * Shows the invitations waiting for a person's answer and sends the answers, with a banner that
 * shows their number and leads to the list. The screen loads into m_invitations and rebuild()
 * picks one of three views from the loading flag, the error and the list. An answer comes from a
 * card's buttons or, for a conflict, from a bottom sheet; both end in respond(), which locks the
 * card, sends, and reloads. The banner fetches its own count and asks again after the list was
 * opened. Both widgets find their AuthProvider through scopedAuth(), and their coroutines test a
 * QPointer to themselves after waiting, since either may be destroyed meanwhile.
 */
#include "screens/common/pending_invitations_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;
using page_parts::clearLayout;

// The page follows the width of the scroll area, so long labels wrap instead of running out
// sideways, and only vertical scrolling is left. The scroll area takes ownership of the page.
QScrollArea *scrolling(QWidget *page, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

// Looks in three places in turn: the provider given to the constructor, the scope the context
// belongs to, the current scope. It is asked anew for each operation, so a given provider that has
// since been destroyed reads as null and the scope's is used. The result may be null.
AuthProvider *scopedAuth(const QPointer<AuthProvider> &given, const QObject *context)
{
    if (given)
        return given;
    AppScope *scope = AppScope::of(context);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

// An empty token counts as signed out, like a missing one or a missing provider.
bool hasToken(AuthProvider *auth)
{
    return auth && auth->token() && !auth->token()->isEmpty();
}

// The conflict sheet: closes with the answer of the row tapped.
class ConflictSheet : public BottomSheet {
public:
    ConflictSheet()
    {
        setObjectName(u"InvitationConflictSheet"_s);
        setDirection(this, Direction::rightToLeft);
        auto *column = new QVBoxLayout;
        column->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
        column->setSpacing(AppTheme::Space::xs);
        content()->addLayout(column);
        column->addWidget(
            wrappedLabel(u"בחר/י תגובה"_s, u"color: @heading; font-size: @fs(17); font-weight: bold;"_s, panel()));
        // The rows follow the order of conflictAnswers(). The value of a row, not its label, is
        // what the sheet finishes with and what respond() later sends.
        for (const auto &[label, value] : pending_invitations_ui::conflictAnswers()) {
            auto *row = new QPushButton(label, panel());
            row->setObjectName(u"InvitationConflictAnswer"_s);
            row->setProperty("resolution", value);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            // Laid out right to left, the start of the row is its right side.
            AppTheme::setStyle(
                row,
                u"QPushButton { text-align: left; padding: 12px 8px; color: @text; background: transparent;"
                u" font-size: @fs(15); border: none; border-bottom: 1px solid @divider; }"_s);
            const QString answer = value;
            connect(row, &QPushButton::clicked, this, [this, answer] { finish(answer); });
            column->addWidget(row);
        }
    }
};

} // namespace

namespace pending_invitations_ui {

// An unknown type is returned as it came, so a kind added by the backend still shows something on
// the card.
QString entityLabel(const QString &entityType)
{
    static const QHash<QString, QString> labels{{u"employee"_s, u"עובד/ת"_s},
                                                {u"parent"_s, u"הורה"_s},
                                                {u"child"_s, u"ילד/ה"_s},
                                                {u"contact"_s, u"איש/ת קשר"_s}};
    return labels.value(entityType, entityType);
}

// Pairs of the text shown and the value sent, in the order of the sheet's rows. The list is
// static, so the reference stays valid for the life of the program.
const QList<QPair<QString, QString>> &conflictAnswers()
{
    static const QList<QPair<QString, QString>> answers{
        {u"אישור / מעבר"_s, u"accept"_s},    {u"עזיבה מהמעון הקודם"_s, u"leaving_old"_s},
        {u"עבודה בשני מקומות"_s, u"dual"_s}, {u"נשאר/ת במקום הנוכחי"_s, u"staying"_s},
        {u"דחייה"_s, u"reject"_s},           {u"טעות / ביטול"_s, u"mistake"_s}};
    return answers;
}

// Reads a count that may arrive as a number or as text. 3 and " 3 " both give 3. A fraction such
// as 3.5 fails the whole-number test, is turned into the text "3.5", fails to parse as an integer
// and gives 0, as do null, a missing value and other types.
int countOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return int(number);
    }
    QString textForm;
    if (value.isString())
        textForm = value.toString();
    else if (value.isDouble())
        textForm = QString::number(value.toDouble());
    bool ok = false;
    const int parsed = textForm.trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// Hebrew puts the number one after the noun and in words, so it needs a sentence of its own. The
// banner asks for this text only when the count is above 0.
QString bannerText(int count)
{
    return count == 1 ? u"יש לך הזמנה אחת ממתינה"_s : u"יש לך "_s + QString::number(count) + u" הזמנות ממתינות"_s;
}

} // namespace pending_invitations_ui

// ---- the list ----

PendingInvitationsScreen::PendingInvitationsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    // The three views are made once and kept in the stack; rebuild() switches between them and
    // refills only the cards.
    setObjectName(u"PendingInvitationsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"הזמנות ממתינות"_s, this);
    column->addWidget(m_bar);
    m_states = new QStackedWidget(this);
    column->addWidget(ScreenA11y::body(m_states, u"הזמנות ממתינות"_s), 1);

    m_loadingView = new QWidget(m_states);
    auto *loadingBox = new QVBoxLayout(m_loadingView);
    auto *ring = new ProgressRing(36, 3, m_loadingView);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    loadingBox->addWidget(ScreenA11y::loading(ring, u"טוען הזמנות"_s), 0, Qt::AlignCenter);
    m_states->addWidget(m_loadingView);

    auto *messagePage = new QWidget;
    auto *messageBox = new QVBoxLayout(messagePage);
    messageBox->setContentsMargins(AppTheme::Space::xxl, AppTheme::Space::xxl, AppTheme::Space::xxl,
                                   AppTheme::Space::xxl);
    m_message = wrappedLabel(QString(), u"color: @text; font-size: @fs(15);"_s, messagePage);
    m_message->setObjectName(u"PendingInvitationsMessage"_s);
    m_message->setAlignment(Qt::AlignCenter);
    messageBox->addWidget(m_message);
    messageBox->addStretch();
    m_messageView = scrolling(messagePage, m_states);
    m_states->addWidget(m_messageView);

    auto *listPage = new QWidget;
    m_list = new QVBoxLayout(listPage);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    m_list->setSpacing(AppTheme::Space::m);
    m_listView = scrolling(listPage, m_states);
    m_listView->setObjectName(u"PendingInvitationsList"_s);
    m_states->addWidget(m_listView);

    // The platform's refresh key reloads the list, but only while the focus is in this screen or
    // one of its children, so it does not compete with other screens in the window.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });
    // Puts a first view on show before any request. The load starts from the event loop, after the
    // constructor has returned, which gives the creator time to connect to loadEnded().
    rebuild();
    const QPointer<PendingInvitationsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->load();
    });
}

AuthProvider *PendingInvitationsScreen::auth() const
{
    return scopedAuth(m_auth, this);
}

// Fetches the list anew. loadEnded() is sent on success, on failure and when nobody is signed in,
// but not if the screen was destroyed during the wait. After a failure the earlier invitations
// stay in m_invitations, hidden behind the error until a later load clears it.
QCoro::Task<> PendingInvitationsScreen::load()
{
    const QPointer<PendingInvitationsScreen> self(this);
    AuthProvider *a = auth();
    if (!hasToken(a)) {
        m_loading = false;
        m_error = u"לא מחובר"_s;
        rebuild();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    rebuild();
    // The reply is collected here and not in the member, so a request that fails halfway leaves
    // the earlier list whole.
    QList<Invitation> loaded;
    std::optional<QString> failure;
    try {
        const QJsonObject reply = co_await a->fetchPendingInvitations();
        for (const QJsonValue &value : reply.value(u"invitations"_s).toArray())
            if (value.isObject())
                loaded.append(Invitation::fromJson(value.toObject()));
    } catch (const std::exception &error) {
        failure = nuvela::friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure)
        m_error = failure;
    else
        m_invitations = loaded;
    rebuild();
    Q_EMIT loadEnded();
}

// Sends one answer and then reloads, so what is shown next is the backend's state and not a guess.
// The invitation is taken by value because the reload replaces the list it came from. Without a
// token nothing is sent, yet respondEnded() is still emitted for whoever waits on it.
QCoro::Task<> PendingInvitationsScreen::respond(Invitation invitation, QString resolution)
{
    const QPointer<PendingInvitationsScreen> self(this);
    AuthProvider *a = auth();
    if (!hasToken(a)) {
        Q_EMIT respondEnded();
        co_return;
    }
    const qint64 id = invitation.id;
    // card() reads this set: the rebuild below draws the card with its buttons disabled, which
    // prevents a second answer to the same invitation while the first is on its way. Other cards
    // stay usable.
    m_answering.insert(id);
    rebuild();
    std::optional<QString> failure;
    try {
        co_await a->respondToInvitation(id, resolution);
    } catch (const std::exception &error) {
        failure = friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure) {
        UiBridge::snack(u"שגיאה: "_s + *failure, SnackKind::failure);
    } else {
        UiBridge::snack(u"התגובה נשמרה"_s, SnackKind::success);
        // The lock is lifted only after this reload. Were it lifted before, an invitation that has
        // just been answered could be tapped again while the old list is still in use.
        co_await load();
        if (!self)
            co_return;
    }
    // Runs after a failure too, so the answer can be tried again. The rebuild is needed because
    // the cards were last drawn with the lock on.
    m_answering.remove(id);
    rebuild();
    Q_EMIT respondEnded();
}

// Asks for one of the conflict answers and passes it to respond(). Closing the sheet without
// tapping a row gives an invalid answer, and nothing is sent.
QCoro::Task<> PendingInvitationsScreen::showConflictSheet(Invitation invitation)
{
    const QPointer<PendingInvitationsScreen> self(this);
    auto *sheet = new ConflictSheet;
    // The task is started here and awaited only after the signal. Awaiting it directly would hold
    // conflictSheetOpened() back until the sheet had already closed.
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/pending-invitations/conflict"_s);
    Q_EMIT conflictSheetOpened(sheet);
    const QVariant answer = co_await std::move(closed);
    if (!self || !answer.isValid())
        co_return;
    co_await respond(invitation, answer.toString());
}

// Chooses the view in a fixed order: loading, then error or empty, then the cards. The error is
// tested before the list, so invitations left from an earlier load never hide a failed one.
void PendingInvitationsScreen::rebuild()
{
    if (m_loading) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error || m_invitations.isEmpty()) {
        m_message->setText(m_error ? *m_error : u"אין הזמנות ממתינות"_s);
        // The message view serves two cases: the note that nothing is waiting sits 80 pixels down,
        // while an error starts nearer the top.
        m_message->parentWidget()->layout()->setContentsMargins(
            AppTheme::Space::xxl, m_error ? AppTheme::Space::xxl : 80, AppTheme::Space::xxl, AppTheme::Space::xxl);
        m_states->setCurrentWidget(m_messageView);
        return;
    }
    // The cards are made anew each time, because their buttons depend on m_answering as well as on
    // the invitations.
    clearLayout(m_list);
    QWidget *page = m_listView->widget();
    for (const Invitation &invitation : m_invitations)
        m_list->addWidget(card(invitation, page));
    // Takes up the spare height, so a short list stays at the top and its cards are not stretched.
    m_list->addStretch();
    m_states->setCurrentWidget(m_listView);
}

// Builds one invitation's card. A conflict gets a single button that opens the sheet; any other
// invitation gets accept, reject and mistake. The texts are trimmed first, so a name made of
// blanks falls back to the general word just like a missing one.
QWidget *PendingInvitationsScreen::card(const Invitation &invitation, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"PendingInvitationCard"_s);
    card->setProperty("invitationId", invitation.id);
    AppTheme::setStyle(card,
                       u"#PendingInvitationCard { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);
    const QString name = invitation.inviteName.value_or(QString()).trimmed();
    QLabel *title = wrappedLabel(name.isEmpty() ? u"הזמנה"_s : name,
                                 u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s, card);
    title->setObjectName(u"PendingInvitationTitle"_s);
    column->addWidget(title);
    const QString daycare = invitation.daycareName.value_or(QString()).trimmed();
    QLabel *daycareLine = wrappedLabel(daycare.isEmpty() ? u"מעון"_s : daycare,
                                       u"color: @secondaryText; font-size: @fs(14); border: none;"_s, card);
    daycareLine->setObjectName(u"PendingInvitationDaycare"_s);
    column->addWidget(daycareLine);
    QLabel *kind =
        wrappedLabel(pending_invitations_ui::entityLabel(invitation.entityType) + u" · "_s + invitation.statusLabel(),
                     u"color: @text; font-size: @fs(13); border: none;"_s, card);
    kind->setObjectName(u"PendingInvitationKind"_s);
    column->addWidget(kind);
    if (invitation.status == u"pending_both"_s) {
        QLabel *note = wrappedLabel(u"נדרש תיאום עם המעון — אחרי תגובתך ייתכן שיימשך אישור נוסף."_s,
                                    u"color: @secondaryText; font-size: @fs(12); border: none;"_s, card);
        note->setObjectName(u"PendingInvitationNote"_s);
        column->addWidget(note);
    }
    // True from the moment respond() takes an answer until it has finished. All the card's buttons
    // are disabled by it.
    const bool busy = m_answering.contains(invitation.id);
    if (invitation.isConflict()) {
        auto *open = new QPushButton(appIcon(u"info_circle"_s, QColor::fromRgba(AppTheme::kMain)),
                                     u"בחירת תגובה (מצב קונפליקט)"_s, card);
        open->setObjectName(u"PendingInvitationConflict"_s);
        open->setEnabled(!busy);
        AppTheme::setStyle(open,
                           u"QPushButton { background: transparent; color: @main; border: 1px solid @main;"
                           u" border-radius: 18px; padding: 8px; }"
                           u" QPushButton:disabled { color: @muted; border-color: @border; }"_s);
        // The lambda holds a copy of the invitation, since the list may be replaced while the card
        // is still alive.
        connect(open, &QPushButton::clicked, this, [this, invitation] { showConflictSheet(invitation); });
        column->addWidget(open);
        return card;
    }
    auto *buttons = new QWidget(card);
    auto *flow = new FlowLayout(buttons, AppTheme::Space::s);
    // Makes one answer button. This lambda may capture by reference because it is used only while
    // card() runs. The click handler inside lives as long as the button and so copies the
    // invitation and the answer.
    const auto add = [&](const QString &label, const QString &name, const QString &resolution, const QString &style) {
        auto *button = new QPushButton(label, buttons);
        button->setObjectName(name);
        button->setProperty("resolution", resolution);
        button->setEnabled(!busy);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button, style);
        connect(button, &QPushButton::clicked, this,
                [this, invitation, resolution] { respond(invitation, resolution); });
        flow->addWidget(button);
        return button;
    };
    QPushButton *accept =
        add(busy ? QString() : u"אישור"_s, u"PendingInvitationAccept"_s, u"accept"_s,
            u"QPushButton { background: @main; color: white; border: none; border-radius: 18px; padding: 8px 18px; }"
            u" QPushButton:disabled { background: @buttonDisabled; }"_s);
    // The accept button was given no label above, and the ring takes its place. The ring appears
    // there whichever answer was chosen. The minimum width keeps the button from shrinking around
    // its empty label.
    if (busy) {
        auto *ring = new ProgressRing(18, 2, accept);
        ring->setColor(Qt::white);
        ScreenA11y::loading(ring, u"שולח תגובה"_s);
        auto *inside = new QHBoxLayout(accept);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(ring, 0, Qt::AlignCenter);
        accept->setMinimumWidth(72);
    }
    add(u"דחייה"_s, u"PendingInvitationReject"_s, u"reject"_s,
        u"QPushButton { background: transparent; color: @main; border: 1px solid @main; border-radius: 18px;"
        u" padding: 8px 18px; } QPushButton:disabled { color: @muted; border-color: @border; }"_s);
    add(u"טעות"_s, u"PendingInvitationMistake"_s, u"mistake"_s,
        u"QPushButton { background: transparent; color: @main; border: none; padding: 8px 12px; }"
        u" QPushButton:disabled { color: @muted; }"_s);
    column->addWidget(buttons);
    return card;
}

// ---- the banner ----

PendingInvitationsBanner::PendingInvitationsBanner(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    // The banner fills no space of its own until refresh() has a count to show; the layout made
    // here is the one makePanel() later adds the panel to.
    setObjectName(u"PendingInvitationsBanner"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The panel is made the first time a count is shown (most starts have
    // none to show).
    refresh();
    // Hidden until a count arrives: the first count is asked once the home
    // is built, unless the home has asked for it already.
    const QPointer<PendingInvitationsBanner> self(this);
    // The timer gives the owner a chance to call load() first. That call sets m_asked, and the
    // request is then not made twice.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_asked)
            self->load();
    });
}

// Called by refresh() at most once, when m_panel is still null. It also creates m_text, so m_text
// may be used only after m_panel has been set.
void PendingInvitationsBanner::makePanel()
{
    auto *panel = new TapFrame([this] { openList(); }, this);
    m_panel = panel;
    panel->setObjectName(u"PendingInvitationsBannerPanel"_s);
    panel->setAccessibleDescription(u"button"_s);
    QColor tint = QColor::fromRgba(AppTheme::kInfo);
    tint.setAlphaF(0.12f);
    // The colour is written with its alpha, which the default form of name() leaves out; without
    // it the panel would be painted in the full colour instead of a light tint.
    AppTheme::setStyle(
        panel,
        u"#PendingInvitationsBannerPanel { background: %1; border-radius: 12px; }"_s.arg(tint.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *icon = new QLabel(panel);
    icon->setPixmap(appIcon(u"mail"_s, QColor::fromRgba(AppTheme::kInfo)).pixmap(22, 22));
    row->addWidget(icon);
    m_text = wrappedLabel(QString(), u"color: @text; font-weight: 600; font-size: @fs(14);"_s, panel);
    m_text->setObjectName(u"PendingInvitationsBannerText"_s);
    row->addWidget(m_text, 1);
    auto *chevron = new QLabel(panel);
    chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(18, 18));
    row->addWidget(chevron);
    layout()->addWidget(panel);
}

AuthProvider *PendingInvitationsBanner::auth() const
{
    return scopedAuth(m_auth, this);
}

// Brings the panel in line with m_loading and m_count, and is the one place that shows or hides
// the banner. A count of 0 empties the text and hides everything, but the panel is kept for the
// next count above 0.
void PendingInvitationsBanner::refresh()
{
    const bool shown = !m_loading && m_count > 0;
    if (shown && !m_panel)
        makePanel();
    if (m_panel) {
        m_text->setText(shown ? pending_invitations_ui::bannerText(m_count) : QString());
        m_panel->setAccessibleName(m_count == 1 ? u"הזמנה אחת ממתינה, פתח רשימה"_s
                                                : QString::number(m_count) + u" הזמנות ממתינות, פתח רשימה"_s);
    }
    setVisible(shown);
}

// Asks for the count and refreshes. With no token or after a failed request m_count keeps its
// value, while m_loading still ends, so a known count can be shown.
QCoro::Task<> PendingInvitationsBanner::load()
{
    // Set before anything is awaited, so the constructor's timer sees it even while this request
    // is still running.
    m_asked = true;
    const QPointer<PendingInvitationsBanner> self(this);
    AuthProvider *a = auth();
    if (hasToken(a)) {
        try {
            const QJsonObject reply = co_await a->fetchPendingInvitations();
            if (!self)
                co_return;
            m_count = pending_invitations_ui::countOf(reply.value(u"count"_s));
        } catch (const std::exception &) {
            // The last count stays on show.
        }
    }
    // Also covers a request that threw: the banner may have been destroyed during that wait, and
    // the handler above does not leave the function.
    if (!self)
        co_return;
    m_loading = false;
    refresh();
    Q_EMIT loadEnded();
}

// Opens the list and, once push() has completed, asks for the count again, because answers given
// there may have changed it. Outside a navigator a tap does nothing.
QCoro::Task<> PendingInvitationsBanner::openList()
{
    const QPointer<PendingInvitationsBanner> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Hands on the provider given to the banner and not the resolved one. If it is null, the
    // screen looks up its own through scopedAuth().
    co_await navigator->push(new PendingInvitationsScreen(m_auth), RouteSettings(u"/pending-invitations"_s));
    if (self)
        co_await self->load();
}

} // namespace nuvela

#include "moc_pending_invitations_screen.cpp"
