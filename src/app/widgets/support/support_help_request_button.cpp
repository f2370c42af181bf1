/*
 * Gives users a menu button with two ways on: a dialog that sends a help request with an optional
 * message, and a sheet that lists their own requests and lets them cancel open ones. Both find the
 * account through authFor(). The sheet's body shows one page at a time for loading, error, empty
 * or list, and a successful cancel loads the list afresh. Failures of a send or a cancel appear as
 * a snack, those of a load as a page with a retry button. After each wait the code checks that its
 * widget still exists.
 */
#include "widgets/support/support_help_request_button.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Counted in QString units, so a character outside the basic plane, such as many emoji, uses two.
constexpr int kHelpMessageLimit = 4000;

QPushButton *helpDialogButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A dialog titled `title` with `text` (none when empty), answering true on
// `yesText` and false on `noText`.
ModalCard *yesNoCard(const QString &title, const QString &text, const QString &noText, const QString &yesText,
                     const QString &name)
{
    // The name also prefixes the object names inside: HelpRequestCancelDialog gives
    // HelpRequestCancelDialogNo and HelpRequestCancelDialogYes. The card has no parent; the caller
    // pushes it.
    auto *card = new ModalCard(title, QString());
    card->setObjectName(name);
    setDirection(card, Direction::rightToLeft);
    if (!text.isEmpty()) {
        QLabel *body = layouts::wrappedLabel(text, u"color: @text;"_s, card->box());
        body->setObjectName(name + u"Text"_s);
        card->body()->addWidget(body);
    }
    QPushButton *no = helpDialogButton(noText, name + u"No"_s, card->box());
    QPushButton *yes = helpDialogButton(yesText, name + u"Yes"_s, card->box());
    card->actions()->addWidget(no);
    card->actions()->addWidget(yes);
    // The navigator is looked up at the click, since the card is not yet on one while it is being
    // built. With the card as context object, the connection ends with it.
    QObject::connect(no, &QPushButton::clicked, card, [card] {
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card, false);
    });
    QObject::connect(yes, &QPushButton::clicked, card, [card] {
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card, true);
    });
    return card;
}

// The given provider wins, then the scope around the context, then the current scope. The result
// may be null, so users of it check before calling.
AuthProvider *authFor(AuthProvider *given, const QWidget *context)
{
    if (given)
        return given;
    AppScope *scope = context ? AppScope::of(context) : nullptr;
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

// The requester's list in the sheet.
class MyRequestsBody : public QWidget {
public:
    MyRequestsBody(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
    {
        setObjectName(u"MySupportHelpRequests"_s);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // 55 percent of the usable screen height: 1000 gives 550, and without a screen the assumed
        // 800 gives 440. The height is fixed so the sheet does not jump when the pages change.
        setFixedHeight(int((screen ? screen->availableGeometry().height() : 800) * 0.55));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
        auto *title = new QLabel(u"הבקשות שלי"_s, this);
        title->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(title, u"color: @heading; font-size: @fs(20); font-weight: bold;"_s);
        column->addWidget(title);
        m_states = new QStackedWidget(this);
        column->addWidget(m_states, 1);
        // Comes last, because load() calls rebuild() before its first wait and that needs
        // m_states.
        load();
    }

    // Shows the loading page, fetches, then shows the outcome. The reply and the failure are
    // gathered in locals and reach the members only after the check of self, as the sheet may be
    // closed during the request. Retry and cancel() call it again.
    QCoro::Task<> load()
    {
        const QPointer<MyRequestsBody> self(this);
        m_loading = true;
        m_error.reset();
        rebuild();
        QList<QJsonObject> loaded;
        std::optional<QString> failure;
        try {
            if (!m_auth)
                throw AppException(u"לא מחובר"_s);
            loaded = support_help::requestList(co_await m_auth->listMySupportHelpRequests());
        } catch (const std::exception &error) {
            failure = support_help::shownError(error);
        }
        if (!self)
            co_return;
        m_loading = false;
        if (failure)
            m_error = failure;
        else
            m_requests = loaded;
        rebuild();
    }

private:
    // Asks first, then cancels on the backend. On failure the list stays as it was; on success it
    // is loaded again, so the tile's new status comes from the backend and is not guessed here.
    QCoro::Task<> cancel(qint64 id)
    {
        const QPointer<MyRequestsBody> self(this);
        Navigator *navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        const QVariant answer = co_await navigator->push(
            yesNoCard(u"ביטול בקשה"_s, u"לבטל את בקשת העזרה?"_s, u"לא"_s, u"כן"_s, u"HelpRequestCancelDialog"_s),
            RouteSettings::popup(u"/support/help-request/cancel"_s));
        // Comparing with QVariant(true) also rejects the invalid value of a dialog closed without
        // a button.
        if (!self || answer != QVariant(true) || !m_auth)
            co_return;
        try {
            co_await m_auth->cancelMySupportHelpRequest(id);
        } catch (const std::exception &error) {
            if (self)
                UiBridge::snack(support_help::shownError(error));
            co_return;
        }
        if (!self)
            co_return;
        UiBridge::snack(u"הבקשה בוטלה"_s);
        co_await load();
    }

    // Replaces the current page with a new one. The order of the tests matters: loading hides an
    // earlier error or list, and an error hides the requests kept from an earlier load.
    void rebuild()
    {
        while (m_states->count() > 0) {
            QWidget *old = m_states->widget(0);
            m_states->removeWidget(old);
            // Deleted later, not at once: the retry button's click runs load() and this loop while
            // that button's own page is being removed.
            old->deleteLater();
        }
        if (m_loading) {
            auto *ring = new ProgressRing(32, 3);
            ring->setColor(QColor::fromRgba(AppTheme::kMain));
            auto *page = new QWidget;
            auto *box = new QVBoxLayout(page);
            box->addWidget(ring, 0, Qt::AlignCenter);
            m_states->addWidget(page);
            return;
        }
        if (m_error) {
            auto *page = new QWidget;
            auto *box = new QVBoxLayout(page);
            box->addStretch(1);
            QLabel *text = layouts::wrappedLabel(*m_error, u"color: @text; font-size: @fs(14);"_s, page);
            text->setObjectName(u"MySupportHelpRequestsError"_s);
            text->setAlignment(Qt::AlignCenter);
            box->addWidget(text);
            QPushButton *retry = helpDialogButton(u"נסה שוב"_s, u"MySupportHelpRequestsRetry"_s, page);
            connect(retry, &QPushButton::clicked, this, [this] { load(); });
            box->addWidget(retry, 0, Qt::AlignCenter);
            box->addStretch(1);
            m_states->addWidget(page);
            return;
        }
        if (m_requests.isEmpty()) {
            auto *empty = new QLabel(u"אין בקשות עזרה להצגה."_s);
            empty->setObjectName(u"MySupportHelpRequestsEmpty"_s);
            empty->setAlignment(Qt::AlignCenter);
            m_states->addWidget(empty);
            return;
        }
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *list = new QVBoxLayout(page);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (const QJsonObject &request : std::as_const(m_requests)) {
            // Going through text accepts the id as a number or as a string: 42 and "42" both give
            // 42. A missing or unreadable id gives 0, which gets no cancel button below.
            const qint64 id = request.value(u"id"_s).toVariant().toString().toLongLong();
            const QString status = request.value(u"status"_s).toVariant().toString();
            auto *tile = new QFrame(page);
            tile->setObjectName(u"MySupportHelpRequestTile"_s);
            AppTheme::setStyle(tile,
                               u"#MySupportHelpRequestTile { border: none; border-bottom: 1px solid @divider; }"_s);
            auto *row = new QHBoxLayout(tile);
            auto *texts = new QVBoxLayout;
            texts->addWidget(layouts::wrappedLabel(u"#"_s + request.value(u"id"_s).toVariant().toString() + u" · "_s
                                                       + support_help::userStatusLabel(status),
                                                   u"color: @heading; font-size: @fs(15); font-weight: 600;"_s, tile));
            const QString created = request.value(u"created_at"_s).toVariant().toString();
            const QString message = request.value(u"message"_s).toVariant().toString();
            // The creation time takes a line of its own when present, and an empty message gets a
            // placeholder.
            QLabel *sub = layouts::wrappedLabel((created.isEmpty() ? QString() : created + u"\n"_s)
                                                    + (message.isEmpty() ? u"ללא הודעה"_s : message),
                                                u"color: @secondaryText; font-size: @fs(13);"_s, tile);
            // Caps the tile at about five lines, the creation time included; with a line spacing
            // of 17 that is 89 pixels. Longer text is cut off from view.
            sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 5 + 4);
            texts->addWidget(sub);
            row->addLayout(texts, 1);
            // Only a request that is still open and has a usable id can be cancelled.
            if (status == u"open"_s && id >= 1) {
                QPushButton *cancelButton = helpDialogButton(u"ביטול"_s, u"MySupportHelpRequestCancel"_s, tile);
                connect(cancelButton, &QPushButton::clicked, this, [this, id] { cancel(id); });
                row->addWidget(cancelButton, 0, Qt::AlignVCenter);
            }
            list->addWidget(tile);
        }
        // Takes up the spare height, so a short list stays at the top.
        list->addStretch(1);
        scroll->setWidget(page);
        m_states->addWidget(scroll);
    }

    // Weak, as the provider may go while the sheet is open; load() and cancel() test it before
    // use.
    QPointer<AuthProvider> m_auth;
    QStackedWidget *m_states = nullptr;
    bool m_loading = true;
    std::optional<QString> m_error;
    // The last list that loaded. A failed load leaves it in place behind the error page.
    QList<QJsonObject> m_requests;
};

} // namespace

namespace support_help {

// A status it does not know is returned as it came, so it still shows as something.
QString userStatusLabel(const QString &status)
{
    if (status == u"open"_s)
        return u"פתוח"_s;
    if (status == u"closed"_s)
        return u"סגור"_s;
    if (status == u"phone_resolved"_s)
        return u"טופל טלפונית"_s;
    if (status == u"cancelled_by_user"_s)
        return u"בוטל על ידך"_s;
    return status;
}

// Differs from the user's wording only for a cancelled request, where the user's label speaks to
// the requester directly.
QString adminStatusLabel(const QString &status)
{
    if (status == u"cancelled_by_user"_s)
        return u"בוטל על ידי המשתמש"_s;
    return userStatusLabel(status);
}

// Skips entries that are not objects. A reply with no "requests" array gives an empty list, which
// the sheet shows as its empty page.
QList<QJsonObject> requestList(const QJsonObject &reply)
{
    QList<QJsonObject> out;
    for (const QJsonValue &item : reply.value(u"requests"_s).toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

QString shownError(const std::exception &error)
{
    return friendlyErrorMessage(error);
}

// Sends nothing when the dialog is cancelled, closed without an answer, or outlives its caller.
// The caller and the provider are held weakly, since the user may keep the dialog open for long.
QCoro::Task<> showSupportHelpRequestDialog(QWidget *context, AuthProvider *givenAuth)
{
    const QPointer<QWidget> caller(context);
    const QPointer<AuthProvider> auth(authFor(givenAuth, context));
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    auto *card =
        yesNoCard(u"בקשת עזרה מאדמין"_s, u"נשלחת בקשה לצוות התמיכה של המערכת. אפשר להוסיף פירוט (אופציונלי):"_s,
                  u"ביטול"_s, u"שליחה"_s, u"SupportHelpRequestDialog"_s);
    auto *field = new QPlainTextEdit(card->box());
    field->setObjectName(u"SupportHelpRequestMessage"_s);
    field->setPlaceholderText(u"מה נדרש?"_s);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    auto *counter = new QLabel(u"0/%1"_s.arg(kHelpMessageLimit), card->box());
    // Cuts before it counts: pasting 4100 units into the empty field leaves 4000 and shows
    // 4000/4000. The blocker keeps the cut from raising textChanged again inside this handler.
    QObject::connect(field, &QPlainTextEdit::textChanged, counter, [field, counter] {
        const QString text = field->toPlainText();
        if (text.size() > kHelpMessageLimit) {
            const QSignalBlocker block(field);
            field->setPlainText(text.left(kHelpMessageLimit));
            field->moveCursor(QTextCursor::End);
        }
        counter->setText(u"%1/%2"_s.arg(field->toPlainText().size()).arg(kHelpMessageLimit));
    });
    card->body()->addWidget(field);
    card->body()->addWidget(counter, 0, Qt::AlignTrailing);
    // The text is taken when "שליחה" is pressed, before the card goes.
    auto message = std::make_shared<QString>();
    // Each edit copies the text to a string shared with this coroutine, so the field need not
    // exist after the card is popped. Connected after the counter's handler, and slots run in that
    // order, so it reads text already cut to the limit.
    QObject::connect(field, &QPlainTextEdit::textChanged, card, [field, message] { *message = field->toPlainText(); });
    const QVariant answer = co_await navigator->push(card, RouteSettings::popup(u"/support/help-request"_s));
    if (answer != QVariant(true) || !caller)
        co_return;
    const QString trimmed = message->trimmed();
    try {
        if (!auth)
            throw AppException(u"לא מחובר"_s);
        // A message of blanks only counts as none and is passed as nullopt, not as an empty
        // string.
        co_await auth->createSupportHelpRequest(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    } catch (const std::exception &error) {
        if (caller)
            UiBridge::snack(shownError(error));
        co_return;
    }
    if (caller)
        UiBridge::snack(u"בקשת העזרה נשלחה"_s);
}

// The provider may be null here; the list then opens with its error page. The body starts loading
// as it is constructed, before the sheet is opened.
QCoro::Task<> showMySupportHelpRequestsSheet(QWidget *context, AuthProvider *givenAuth)
{
    AuthProvider *auth = authFor(givenAuth, context);
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"MySupportHelpRequestsSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    sheet->content()->addWidget(new MyRequestsBody(auth, sheet->panel()));
    co_await BottomSheet::open(context, sheet, u"/support/my-help-requests"_s);
}

} // namespace support_help

SupportHelpRequestAppBarButton::SupportHelpRequestAppBarButton(AuthProvider *auth, QWidget *parent)
    : QToolButton(parent),
      m_auth(auth)
{
    setObjectName(u"SupportHelpRequestButton"_s);
    setIcon(appIcon(u"info_circle"_s, QColor::fromRgba(AppTheme::kText)));
    setIconSize(QSize(24, 24));
    setToolTip(u"עזרה מאדמין"_s);
    setAccessibleName(u"עזרה מאדמין"_s);
    setAutoRaise(true);
    // A press opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"SupportHelpRequestMenu"_s);
    for (const auto &[value, label] :
         {std::pair{u"new"_s, u"בקשת עזרה חדשה"_s}, std::pair{u"mine"_s, u"הבקשות שלי"_s}}) {
        QAction *action = menu->addAction(label);
        action->setData(value);
        // A copy for the lambda, as the binding refers into a list that is gone after the loop.
        const QString chosen = value;
        connect(action, &QAction::triggered, this, [this, chosen] { choose(chosen); });
    }
    setMenu(menu);
}

// Resolved at each use and not in the constructor, when the button may not yet sit under its
// scope.
AuthProvider *SupportHelpRequestAppBarButton::auth() const
{
    return authFor(m_auth, this);
}

// Takes the key stored with the action, not its label, so labels can change freely; other keys do
// nothing. The tasks are started and not awaited, so the outcome is reported by the dialog or the
// sheet itself.
void SupportHelpRequestAppBarButton::choose(const QString &value)
{
    if (value == u"new"_s)
        support_help::showSupportHelpRequestDialog(this, auth());
    else if (value == u"mine"_s)
        support_help::showMySupportHelpRequestsSheet(this, auth());
}

} // namespace nuvela

#include "moc_support_help_request_button.cpp"
