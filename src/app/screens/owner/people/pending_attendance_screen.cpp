/*
 * Shows the attendance marks that wait for the owner's decision and lets each be approved or
 * rejected from its card. load() asks the service for a date range fixed at construction and fills
 * m_items or m_error, then render() picks one page of the stack and builds the cards anew. A
 * card's buttons lead through approve() or reject() into decide(), which asks for a note, sends
 * the decision and calls load() again, so the list comes from the server and is not edited in
 * place. The coroutines can outlive the screen, so they check a QPointer to it after a wait before
 * they touch members.
 */
#include "screens/owner/people/pending_attendance_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "services/api_service.h"
#include "services/owner/owner_people_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

// The stack's pages, in the order list_parts::showLoadState expects.
enum PendingView { kPendingLoadingView = 0, kPendingErrorView = 1, kPendingEmptyView = 2, kPendingListView = 3 };

// Both the card's "markId" property and decide() read the id through here, so card(id) and the
// server calls agree on how it is parsed.
qint64 markId(const QJsonObject &mark)
{
    return owner_people::lenientInt(mark.value(u"id"_s));
}

// The size goes straight to pixmap() without AppTheme::scaledPx, unlike the sizes in PhotoDialog.
QLabel *iconLabel(const QString &icon, QRgb color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(appIcon(icon, QColor::fromRgba(color)).pixmap(size, size));
    return label;
}

// The picture of a mark, or a grey box saying it cannot be shown.
class PhotoDialog : public DismissibleModalCard {
public:
    // The label gets its minimum size before the picture is there, so the box has a place for it
    // while the fetch runs.
    explicit PhotoDialog(const QString &url, QWidget *parent = nullptr)
        : DismissibleModalCard(QString(), QString(), parent)
    {
        setObjectName(u"PendingPhotoDialog"_s);
        m_image = new QLabel(box());
        m_image->setObjectName(u"PendingPhoto"_s);
        m_image->setAlignment(Qt::AlignCenter);
        m_image->setMinimumSize(AppTheme::scaledPx(280), AppTheme::scaledPx(220));
        body()->addWidget(m_image);
        auto *close = new QPushButton(u"סגור"_s, box());
        close->setObjectName(u"PendingPhotoClose"_s);
        close->setProperty("buttonStyle", u"text"_s);
        actions()->addWidget(close);
        connect(close, &QPushButton::clicked, this, [this] { finish(); });
        m_image->setText(QString());
        // A false result from fetch leads to the same text as a null picture handed to the
        // callback: both end in showPicture() with a null pixmap.
        if (!NetworkImageCache::fetch(url, this, [this](const QPixmap &picture) { showPicture(picture); }))
            showPicture(QPixmap());
    }

private:
    void showPicture(const QPixmap &picture)
    {
        // A null pixmap stands for every failure to get the picture, so this branch must come
        // before the scaling below.
        if (picture.isNull()) {
            m_image->setText(u"לא ניתן לטעון תמונה"_s);
            AppTheme::setStyle(m_image,
                               u"QLabel { background: @divider; color: @secondaryText; border-radius: 8px; }"_s);
            return;
        }
        // Fits the picture into a square and keeps its proportions. With a scale of 1, a 1600×800
        // picture becomes 320×160, and a small 160×80 one is enlarged to the same 320×160.
        m_image->setPixmap(picture.scaled(AppTheme::scaledPx(320), AppTheme::scaledPx(320), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    }

    QLabel *m_image = nullptr;
};

} // namespace

// Builds the four pages once; later loads only switch between them and refill the list column.
// Nothing is requested here, the first request comes from showEvent().
PendingAttendanceScreen::PendingAttendanceScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"PendingAttendanceScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // The page table creates the screen without arguments, so the provider then comes from the
    // current AppScope. With no scope either, auth stays null and the calls go out with an empty
    // token.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    // The range is fixed when the screen opens, in calendar days.
    const QPair<QDate, QDate> range = owner_people::pendingRange(Clock::instance().now().date());
    // Both ends are kept as members so that a refresh after midnight still asks for the same days
    // as the first load.
    m_rangeStart = range.first;
    m_rangeEnd = range.second;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(u"סימונים ממתינים לאישור"_s, this);
    m_refresh = m_bar->addRefreshAction(u"PendingRefresh"_s, u"רענן"_s, [this] { load(); });
    page->addWidget(m_bar);

    // Pages are added in the order of PendingView: loading 0, error 1, empty 2, list 3. The index
    // is all that links them, so a page added or moved here needs the same change in the enum.
    m_views = new QStackedWidget(this);
    m_views->addWidget(page_parts::loadingView(u"טוען סימונים ממתינים"_s));

    m_errorView = new QWidget(m_views);
    m_errorView->setObjectName(u"PendingError"_s);
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch();
    errorColumn->addWidget(iconLabel(u"warning_2"_s, AppTheme::kError, 48, m_errorView), 0, Qt::AlignCenter);
    // The text starts empty. render() finds this label by its object name and hands it to
    // showLoadState together with m_error, so the name set below must match the one used there.
    auto *errorText = wrappedLabel(QString(), u"color: @text; font-size: @fs(15);"_s, m_errorView);
    errorText->setObjectName(u"PendingErrorText"_s);
    errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText);
    auto *retry = new QPushButton(appIcon(u"refresh"_s, QColor(Qt::white)), u"נסה שוב"_s, m_errorView);
    retry->setObjectName(u"PendingRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       " padding: 8px 18px; font-size: @fs(14); }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_views->addWidget(m_errorView);

    auto *empty = new QWidget(m_views);
    empty->setObjectName(u"PendingEmpty"_s);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    emptyColumn->addWidget(iconLabel(u"tick_circle"_s, AppTheme::kSuccessGreen, 56, empty), 0, Qt::AlignCenter);
    auto *heading =
        wrappedLabel(u"אין סימונים ממתינים לאישור"_s, u"color: @text; font-size: @fs(17); font-weight: bold;"_s, empty);
    heading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(heading);
    auto *sub =
        wrappedLabel(u"כל הסימונים האחרונים אושרו או נדחו"_s, u"color: @secondaryText; font-size: @fs(14);"_s, empty);
    sub->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(sub);
    emptyColumn->addStretch();
    m_views->addWidget(empty);

    // scrollingList hands back the scroll area and also sets m_list, the column that render()
    // clears and fills.
    QScrollArea *scroll = page_parts::scrollingList(u"PendingList"_s, 720, &m_list);
    m_views->addWidget(scroll);
    page->addWidget(m_views, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    // The empty page stands until the first load() calls render(). It can be set only now, after
    // all four pages are in the stack.
    m_views->setCurrentIndex(kPendingEmptyView);
}

PendingAttendanceScreen::~PendingAttendanceScreen() = default;

// Show events come again whenever the screen is hidden and shown, so m_started is passed along as
// the flag for a load that should run once.
void PendingAttendanceScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first load waits for the first frame.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// Fetches the marks and shows the outcome. Callers drop the returned task, which does not stop a
// QCoro coroutine: it starts at once and runs on by itself. Exceptions from the request end up in
// m_error and do not reach the caller.
QCoro::Task<> PendingAttendanceScreen::load()
{
    const QPointer<PendingAttendanceScreen> self(this);
    // The old error is cleared and the state drawn before the first wait, so a tap on retry or
    // refresh shows at once.
    m_loading = true;
    m_error.reset();
    render();
    try {
        const QString token = m_auth ? m_auth->token().value_or(QString()) : QString();
        // The end of the range is passed before its start. Both are plain strings, so the compiler
        // would not notice a swap. The format gives 5 March 2024 as 2024-03-05.
        const QJsonObject reply = co_await m_api->ownerGetPendingAttendance(token, m_rangeEnd.toString(u"yyyy-MM-dd"_s),
                                                                            m_rangeStart.toString(u"yyyy-MM-dd"_s));
        // The screen may have been closed during the request; from here on members may be touched
        // only if it still exists.
        if (!self)
            co_return;
        // Replaced only on success. After a failed load m_items still holds the earlier marks, and
        // m_error tells that the last load failed.
        m_items = owner_people::pendingItems(reply);
    } catch (...) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    // The flag falls before render(), which would otherwise show the loading page again, and
    // loadEnded() comes last so that its listeners find the new state already drawn.
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Draws the current m_loading, m_error and m_items. It keeps no state of its own, so it can be
// called after any change to them.
void PendingAttendanceScreen::render()
{
    // A true result means that a page other than the list is showing, and the cards are left
    // alone.
    if (list_parts::showLoadState(m_views, m_loading, m_error, m_errorView->findChild<QLabel *>(u"PendingErrorText"_s),
                                  m_items.isEmpty()))
        return;
    // The column is emptied first, its closing stretch included, or each load would add its cards
    // below the old ones.
    page_parts::clearLayout(m_list);
    for (const QJsonObject &mark : m_items)
        m_list->addWidget(buildCard(mark, m_list->parentWidget()));
    m_list->addStretch();
    m_views->setCurrentIndex(kPendingListView);
}

// Builds one card from the raw JSON. A missing text field reads as an empty string, so a field
// that needs a fallback tests for empty. The child widgets belong to the card and go away with it.
QWidget *PendingAttendanceScreen::buildCard(const QJsonObject &mark, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"PendingCard"_s);
    // card() looks the mark up by this property, since the cards share one object name for the
    // style rule below.
    card->setProperty("markId", markId(mark));
    AppTheme::setStyle(card,
                       u"#PendingCard { background: @pendingTint; border: 1px solid @dashAmber;"
                       " border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *head = new QHBoxLayout;
    // Any other person_type, or none at all, gets the "person" icon.
    const bool staff = mark.value(u"person_type"_s).toString() == u"employee";
    head->addWidget(iconLabel(staff ? u"manager"_s : u"person"_s, AppTheme::kMain, 22, card));
    const QString person = mark.value(u"person_name"_s).toString();
    auto *name = wrappedLabel(person.isEmpty() ? u"לא ידוע"_s : person,
                              u"color: @text; font-size: @fs(16); font-weight: bold;"_s, card);
    name->setObjectName(u"PendingName"_s);
    head->addWidget(name, 1);
    auto *chip = wrappedLabel(u"ממתין"_s,
                              u"QLabel { background: @dashAmber; color: white; border-radius: 10px;"
                              " padding: 2px 10px; font-size: @fs(12); }"_s,
                              card);
    chip->setWordWrap(false);
    head->addWidget(chip);
    column->addLayout(head);

    auto *times = new QHBoxLayout;
    times->setSpacing(AppTheme::Space::xs);
    times->addWidget(iconLabel(u"calendar"_s, AppTheme::kMuted, 16, card));
    auto *date =
        wrappedLabel(mark.value(u"attendance_date"_s).toString(), u"color: @text; font-size: @fs(13);"_s, card);
    date->setObjectName(u"PendingDate"_s);
    date->setWordWrap(false);
    times->addWidget(date);
    times->addSpacing(AppTheme::Space::m);
    times->addWidget(iconLabel(u"clock"_s, AppTheme::kMuted, 16, card));
    auto *clock = wrappedLabel(u"כניסה: "_s + owner_people::firstCheckIn(mark) + u"   יציאה: "_s
                                   + owner_people::lastCheckOut(mark),
                               u"color: @text; font-size: @fs(13);"_s, card);
    clock->setObjectName(u"PendingTimes"_s);
    times->addWidget(clock, 1);
    column->addLayout(times);

    auto *reason = new QFrame(card);
    reason->setObjectName(u"PendingReason"_s);
    AppTheme::setStyle(reason, u"#PendingReason { background: @dashOrangeSurface; border-radius: 8px; }"_s);
    auto *reasonRow = new QHBoxLayout(reason);
    reasonRow->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    reasonRow->addWidget(iconLabel(u"warning_2"_s, AppTheme::kDashOrange, 16, reason));
    auto *reasonText = wrappedLabel(u"סיבה: "_s + owner_people::humanReason(mark.value(u"pending_reason"_s).toString()),
                                    u"color: @text; font-size: @fs(13);"_s, reason);
    reasonText->setObjectName(u"PendingReasonText"_s);
    reasonRow->addWidget(reasonText, 1);
    column->addWidget(reason);

    // A missing or null photo_url also reads as empty, and the card then has no photo row.
    const QString photo = mark.value(u"photo_url"_s).toString();
    if (!photo.isEmpty()) {
        auto *photoRow = new QHBoxLayout;
        photoRow->addWidget(iconLabel(u"image"_s, AppTheme::kMain, 16, card));
        auto *view = new QPushButton(u"צפה בתמונה"_s, card);
        view->setObjectName(u"PendingPhotoButton"_s);
        view->setFlat(true);
        AppTheme::setStyle(
            view, u"QPushButton { color: @main; background: transparent; border: none; font-size: @fs(13); }"_s);
        connect(view, &QPushButton::clicked, this, [this, photo] { showPhoto(photo); });
        photoRow->addWidget(view);
        photoRow->addStretch();
        column->addLayout(photoRow);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::s);
    auto *reject = new QPushButton(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kEmergencyTitle)), u"דחה"_s, card);
    reject->setObjectName(u"PendingReject"_s);
    AppTheme::setStyle(reject,
                       u"QPushButton { background: @errorTint; color: @emergencyTitle; border: none;"
                       " border-radius: 10px; padding: 8px; font-size: @fs(14); font-weight: 600; }"_s);
    auto *approve = new QPushButton(appIcon(u"check"_s, QColor(Qt::white)), u"אשר"_s, card);
    approve->setObjectName(u"PendingApprove"_s);
    AppTheme::setStyle(approve,
                       u"QPushButton { background: @successGreen; color: white; border: none;"
                       " border-radius: 10px; padding: 8px; font-size: @fs(14); font-weight: 600; }"_s);
    // Each lambda holds its own copy of the mark, so a click does not depend on m_items, which a
    // later load replaces. The explicit this-> is needed because the local buttons reject and
    // approve hide the methods of the same name.
    connect(reject, &QPushButton::clicked, this, [this, mark] { this->reject(mark); });
    connect(approve, &QPushButton::clicked, this, [this, mark] { this->approve(mark); });
    buttons->addWidget(reject, 1);
    buttons->addWidget(approve, 1);
    column->addLayout(buttons);
    return card;
}

// Tests visibility relative to the screen, so it works before the window is shown. Cards on a
// stack page that is not current count as hidden, so the result is null while the loading, error
// or empty page shows.
QWidget *PendingAttendanceScreen::card(qint64 id) const
{
    for (QWidget *card : findChildren<QWidget *>(u"PendingCard"_s))
        if (card->property("markId").toLongLong() == id && card->isVisibleTo(this))
            return card;
    return nullptr;
}

// Returns nothing when there is no navigator or the dialog is dismissed; an empty string is a real
// answer, which an approval accepts. The code after the wait touches no member, so the check that
// the screen still exists is left to decide().
QCoro::Task<std::optional<QString>> PendingAttendanceScreen::showNoteDialog(QString confirmLabel, QString hint,
                                                                            bool required, QString title, QString typed)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new OwnerNoteDialog(title, hint, confirmLabel, required);
    dialog->field()->setPlainText(typed);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/owner/pending_note"_s));
    // An invalid QVariant marks a dialog closed without an answer. Testing it before toString()
    // keeps that apart from an empty note, since both would turn into an empty string.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// Not a coroutine itself: it moves the mark on and returns the task of decide(), which can be
// awaited or dropped.
QCoro::Task<> PendingAttendanceScreen::approve(QJsonObject mark)
{
    return decide(std::move(mark), true);
}

QCoro::Task<> PendingAttendanceScreen::reject(QJsonObject mark)
{
    return decide(std::move(mark), false);
}

// Runs one decision from the note to the reload. The mark is taken by value because the coroutine
// waits for the user, and a refresh meanwhile can remove the card whose button held the original.
QCoro::Task<> PendingAttendanceScreen::decide(QJsonObject mark, bool approving)
{
    // A mark without a positive id cannot be named to the server, so the owner is not even asked
    // for a note.
    const qint64 id = markId(mark);
    if (id <= 0)
        co_return;
    const QPointer<PendingAttendanceScreen> self(this);
    const QPointer<AuthProvider> auth(m_auth);
    // A refused save shows why and opens the note again with what was typed.
    QString typed;
    // One round is one attempt. If "late bus" is typed and the save fails, typed becomes "late
    // bus" and the next round opens the dialog with it. The loop ends on success, on a dismissed
    // dialog or when the screen is gone.
    for (;;) {
        const std::optional<QString> note = approving
            ? co_await showNoteDialog(u"אשר"_s, u"הערה (לא חובה)"_s, false, u"אישור סימון"_s, typed)
            : co_await showNoteDialog(u"דחה"_s, u"נימוק לדחייה (חובה)"_s, true, u"דחיית סימון"_s, typed);
        // The order matters: self is tested before any member is used, and note before it is
        // dereferenced. A reason made of spaces alone ends the rejection without a call.
        if (!self || !note || (!approving && note->trimmed().isEmpty()))
            co_return;
        try {
            // The token is read anew on each attempt, so a retry uses the one the provider holds
            // by then.
            const QString token = auth ? auth->token().value_or(QString()) : QString();
            if (approving)
                co_await m_api->ownerApprovePendingAttendance(
                    token, id, note->isEmpty() ? std::nullopt : std::optional<QString>(*note));
            else
                co_await m_api->ownerRejectPendingAttendance(token, id, *note);
            // The decision is already saved at this point; a closed screen merely skips the
            // message and the reload.
            if (!self)
                co_return;
            if (approving)
                UiBridge::snack(u"אושר בהצלחה"_s, SnackKind::success, std::chrono::seconds(4));
            else
                UiBridge::snack(u"נדחה — שעות אופסו"_s, SnackKind::warning, std::chrono::seconds(4));
            load();
            co_return;
        } catch (...) {
            if (!self)
                co_return;
            UiBridge::snack(friendlyErrorMessage(std::current_exception()), SnackKind::failure);
            // note ends with this round, so its text moves to typed, which lives outside the loop.
            // The dialog is reopened by going round again because C++ does not allow co_await
            // inside a catch block.
            typed = *note;
        }
    }
}

// The dialog is created only once a navigator is found, so none is left without an owner when
// there is none.
void PendingAttendanceScreen::showPhoto(const QString &url)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new PhotoDialog(url), RouteSettings::popup(u"/owner/pending_photo"_s));
}

} // namespace nuvela
