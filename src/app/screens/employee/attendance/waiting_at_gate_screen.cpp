/*
 * Shows the children waiting at the gate as cards and sends the staff member's action on a child
 * to the backend. The entry list, a loading flag and an optional error are the whole state; load()
 * changes them and render() rebuilds the visible page from them. The first load is queued by the
 * constructor, and the refresh button, the refresh key and a successful action run the same
 * load(). The coroutines check that the screen still exists after awaiting before they touch it.
 */
#include "screens/employee/attendance/waiting_at_gate_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/attendance/waiting_at_gate.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// These values are used as indexes into the page stack, so their order must match the order in
// which the constructor adds the pages.
enum GatePage { kGateLoadingPage, kGateEmptyPage, kGateListPage };
constexpr int kGateListWidth = 720;

// The page is built without a parent and belongs to the stack once added there. The error label
// starts hidden and is handed out through the pointer, because render() fills and shows it later.
QWidget *emptyState(QLabel **errorLabel)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    column->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(page);
    icon->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccess)).pixmap(80, 80));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(u"אין ילדים מחכים בשער כרגע"_s, page);
    title->setObjectName(u"GateEmptyTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(17);"_s);
    auto *hint = new QLabel(u"המסך יתעדכן אוטומטית כשהורה ידחוף את כפתור \"הילד הגיע לשער\""_s, page);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(14);"_s);
    auto *error = new QLabel(page);
    error->setObjectName(u"GateEmptyError"_s);
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    AppTheme::setStyle(error, u"color: @allergyText; font-size: @fs(14);"_s);
    error->hide();
    // Together with the stretch after the parts, this centres them vertically.
    column->addStretch();
    for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(title), static_cast<QWidget *>(hint),
                          static_cast<QWidget *>(error)})
        column->addWidget(part);
    column->addStretch();
    *errorLabel = error;
    return page;
}

} // namespace

// With no holder given, auth() looks the session up in the app scope on each call.
WaitingAtGateScreen::WaitingAtGateScreen(QWidget *parent) : WaitingAtGateScreen(nullptr, parent) { }

WaitingAtGateScreen::WaitingAtGateScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"WaitingAtGateScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"ילדים מחכים בשער"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"ילדים מחכים בשער"_s, this);
    m_refresh = bar->addRefreshAction(u"GateRefresh"_s, u"רענן"_s, [this] { load(); });
    outer->addWidget(bar);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *ring = new ProgressRing(36, 3, loading);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    ScreenA11y::loading(ring);
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    m_body->addWidget(emptyState(&m_emptyError));
    // Also sets m_list, the layout render() fills, so this has to run before the first render()
    // below.
    m_body->addWidget(page_parts::scrollingList(u"GateList"_s, kGateListWidth, &m_list));
    outer->addWidget(m_body, 1);

    page_parts::onRefreshKey(this, [this] { load(); });
    // m_loading starts as true, so this first call shows the progress ring.
    render();
    // The first load waits for the event loop, after construction has finished and the creator has
    // had a chance to place the screen under its scope. Using the screen as context drops the call
    // if it is destroyed before then.
    QTimer::singleShot(0, this, [this] { load(); });
}

WaitingAtGateScreen::~WaitingAtGateScreen() = default;

// A holder given to the constructor wins. The guarded pointer turns null when that holder is
// destroyed, and the scope's one is used from then on. The result can be null, which load() and
// act() check.
AuthProvider *WaitingAtGateScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

QList<QWidget *> WaitingAtGateScreen::cards() const
{
    QList<QWidget *> out;
    for (QWidget *card : m_body->findChildren<QWidget *>(u"WaitingChildCard"_s)) {
        // isHidden() tests the card's own flag, so a card still counts while the whole screen is
        // not on display.
        if (!card->isHidden())
            out.append(card);
    }
    return out;
}

// Fetches the entries anew. Without a session it only ends the loading state: the earlier entries
// and error stay as they were and no request is sent.
QCoro::Task<> WaitingAtGateScreen::load()
{
    QPointer<WaitingAtGateScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token()) {
        m_loading = false;
        render();
        co_return;
    }
    // The token is copied into the coroutine, so the request does not depend on the provider
    // staying alive or signed in while it is awaited.
    const QString token = *a->token();
    m_loading = true;
    m_error.reset();
    // Rendering before the await shows the ring and disables the refresh button for the length of
    // the request.
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> entries = co_await api->employeeGetWaitingAtGate(token);
        if (!self)
            co_return;
        // The old entries are replaced only after a full reply and the check that the screen still
        // exists.
        m_entries = std::move(entries);
    } catch (...) {
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        // The earlier list stays; the failure shows only in the empty state.
        m_error = text;
    }
    m_loading = false;
    render();
}

QCoro::Task<> WaitingAtGateScreen::acknowledge(QJsonObject entry)
{
    return act(std::move(entry), false);
}

QCoro::Task<> WaitingAtGateScreen::markReceived(QJsonObject entry)
{
    return act(std::move(entry), true);
}

// Shared body of both actions. The entry is taken by value, so it lives in the coroutine even if
// the card whose button started it is removed meanwhile. Without a session it ends silently.
QCoro::Task<> WaitingAtGateScreen::act(QJsonObject entry, bool received)
{
    QPointer<WaitingAtGateScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token())
        co_return;
    const QString token = *a->token();
    const std::optional<qint64> childId = gate::WaitingChild::fromJson(entry).childId;
    try {
        // Thrown inside the try block so that an entry without a usable id is reported like a
        // failed request, and no request is sent for it.
        if (!childId)
            throw AppException(u"מזהה הילד אינו תקין"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        if (received)
            co_await api->employeeMarkChildReceived(token, *childId);
        else
            co_await api->employeeAcknowledgeOnTheWay(token, *childId);
    } catch (...) {
        const QString text = u"שגיאה: "_s + friendlyErrorMessage(std::current_exception());
        if (self)
            UiBridge::snack(text, SnackKind::info);
        // A failed action ends here without a reload, leaving the cards as they are.
        co_return;
    }
    if (!self)
        co_return;
    // Reported before the reload, since the action has succeeded whatever the reload then brings;
    // load() keeps its own failure in m_error.
    UiBridge::snack(received ? u"הילד סומן כהתקבל ✓"_s : u"הצליל נעצר אצל כולם. סמן/י קבלה כשתגיע/י"_s,
                    SnackKind::success);
    // The entries are not edited locally; what the action changed is read back from the backend.
    co_await load();
}

// Rebuilds the view from the state. Loading is tested first, so it hides even a filled list, then
// the empty case, and only then are cards made. The old cards are cleared in all three cases.
void WaitingAtGateScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    m_emptyError->setText(m_error.value_or(QString()));
    m_emptyError->setVisible(m_error.has_value());
    page_parts::clearLayout(m_list);
    if (m_loading) {
        m_body->setCurrentIndex(kGateLoadingPage);
        return;
    }
    if (m_entries.isEmpty()) {
        m_body->setCurrentIndex(kGateEmptyPage);
        return;
    }
    for (const QJsonObject &entry : std::as_const(m_entries)) {
        QWidget *shown = card(entry);
        m_list->addWidget(shown);
        // A new widget starts out hidden and cards() leaves hidden ones out, so the card is shown
        // explicitly instead of waiting for the layout to do it.
        shown->show();
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    m_list->addStretch();
    m_body->setCurrentIndex(kGateListPage);
}

// Builds one card from an entry. It has no parent yet; adding it to the list layout in render()
// gives it one.
QWidget *WaitingAtGateScreen::card(const QJsonObject &entry)
{
    const gate::WaitingChild child = gate::WaitingChild::fromJson(entry);
    auto *card = new QFrame;
    card->setObjectName(u"WaitingChildCard"_s);
    card->setAccessibleName(child.name);
    // The selector by object name keeps the border and background on the card itself; a bare
    // declaration would also apply to the labels inside.
    AppTheme::setStyle(
        card, u"#WaitingChildCard { background: @surface; border: 1px solid @border; border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::Space::m);
    auto *photo = new PhotoTile(child.photoUrl, QString(), card);
    photo->setFixedSize(80, 80);
    photo->setFallbackIcon(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMain)));
    // The tile gets a different background when there is no photo address.
    photo->setColors(child.photoUrl.isEmpty() ? QColor::fromRgb(AppTheme::kVacationSurface)
                                              : QColor::fromRgb(AppTheme::kDivider),
                     QColor::fromRgb(AppTheme::kMain));
    top->addWidget(photo, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xs);
    auto *name = new QLabel(child.name, card);
    name->setObjectName(u"GateChildName"_s);
    name->setWordWrap(true);
    AppTheme::setStyle(name, u"color: @text; font-weight: bold; font-size: @fs(18);"_s);
    texts->addWidget(name);
    if (!child.classLine.isEmpty()) {
        auto *cls = new QLabel(child.classLine, card);
        AppTheme::setStyle(cls, u"color: @secondaryText; font-size: @fs(14);"_s);
        texts->addWidget(cls);
    }
    auto *arrivedRow = new QHBoxLayout;
    auto *clock = new QLabel(card);
    clock->setPixmap(appIcon(u"clock"_s, QColor::fromRgb(AppTheme::kSecondaryText)).pixmap(16, 16));
    auto *arrived = new QLabel(u"הגיע ב-"_s + child.arrivedAt, card);
    arrived->setObjectName(u"GateArrivedAt"_s);
    AppTheme::setStyle(arrived, u"color: @secondaryText; font-size: @fs(14);"_s);
    arrivedRow->addWidget(clock);
    arrivedRow->addWidget(arrived, 1);
    texts->addLayout(arrivedRow);
    if (child.requiresMedicalClearance) {
        auto *badge = new QLabel(u"דורש אישור רפואי"_s, card);
        badge->setObjectName(u"GateMedicalBadge"_s);
        AppTheme::setStyle(badge,
                           u"background: @medicalBadge; color: @medicalBadgeText; border-radius: 8px;"
                           u" padding: 2px 8px; font-size: @fs(12); font-weight: bold;"_s);
        // The alignment keeps the badge at its own width on the leading side, the right one in
        // this right-to-left screen, instead of stretching it across the column.
        texts->addWidget(badge, 0, Qt::AlignLeading);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);

    if (child.beingReceived) {
        auto *onTheWay = new QLabel(child.onTheWayText, card);
        onTheWay->setObjectName(u"GateOnTheWay"_s);
        onTheWay->setWordWrap(true);
        AppTheme::setStyle(onTheWay,
                           u"background: @onTheWaySurface; color: @onTheWayText; border-radius: 8px;"
                           u" padding: 8px; font-size: @fs(14);"_s);
        column->addWidget(onTheWay);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::m);
    auto *onMyWay = new CustomButton(child.beingReceived ? u"מישהו בדרך"_s : u"אני בדרך"_s, card);
    onMyWay->setObjectName(u"GateOnMyWay"_s);
    onMyWay->setOutlined(true);
    // Once someone is on the way, only this button is disabled. The other one stays usable in both
    // states, so a child can be marked received without a prior announcement.
    onMyWay->setDisabledFlag(child.beingReceived);
    // The lambda holds its own copy of the entry, because render() passes a reference into
    // m_entries and a reload replaces that list.
    connect(onMyWay, &QPushButton::clicked, this, [this, entry] { acknowledge(entry); });
    auto *receivedButton = new CustomButton(u"התקבל"_s, card);
    receivedButton->setObjectName(u"GateReceived"_s);
    connect(receivedButton, &QPushButton::clicked, this, [this, entry] { markReceived(entry); });
    buttons->addWidget(onMyWay, 1);
    buttons->addWidget(receivedButton, 1);
    column->addLayout(buttons);
    return card;
}

} // namespace nuvela

#include "moc_waiting_at_gate_screen.cpp"
