/*
 * Leads a signed-in user through deleting the account, or through withdrawing a request that is
 * already running, on one of six stacked pages chosen by m_phase. bootstrap() asks the server
 * where the account stands and picks the first page; after that the submit methods each send one
 * call through runStep(), which moves the phase on only when the call succeeded. Everything that
 * varies on the pages is written by rebuild() from m_info, m_status, m_error and m_busy, so state
 * is changed first and setPhase() or rebuild() called after it. The coroutines can outlive the
 * screen, so members are touched after an await only once a QPointer shows it still exists.
 */
#include "screens/common/account_deletion_screen.h"

#include "l10n/app_localizations.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Counted as QString counts, in UTF-16 units, so a character outside the basic plane, such as most
// emoji, uses two of the 500.
constexpr int kReasonLimit = 500;
constexpr int kShownErrorLength = 220;

using layouts::wrappedLabel;

QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(appIcon(icon, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The style goes through AppTheme::setStyle because its text holds @ marks, such as @fs(15), that
// Qt's own style sheets do not know. Both looks have a disabled rule, since rebuild() disables the
// request, confirm and cancel buttons while a call is running.
QPushButton *deletionButton(const QString &text, const QString &name, bool filledRed, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    AppTheme::setStyle(button,
                       filledRed
                           ? u"QPushButton { background: #C62828; color: white; border: none; border-radius: 10px;"
                             u" font-size: @fs(15); font-weight: bold; padding: 0 16px; }"
                             u" QPushButton:disabled { background: #E0A0A0; }"_s
                           : u"QPushButton { background: transparent; color: @text; border: 1px solid @border;"
                             u" border-radius: 10px; font-size: @fs(15); padding: 0 16px; }"
                             u" QPushButton:disabled { color: @muted; }"_s);
    return button;
}

// A titled box: icon and title, the text, and an optional small grey hint.
QWidget *section(const QString &title, const QString &icon, const QColor &iconColor, QLabel **body, const QString &hint,
                 QWidget *parent)
{
    // The box owns the label handed back through `body`, which starts empty. The caller keeps the
    // pointer and rebuild() fills it in once the user type is known, so the pointer is good only
    // while the box lives.
    auto *box = new QFrame(parent);
    box->setObjectName(u"AccountDeletionSection"_s);
    AppTheme::setStyle(box,
                       u"#AccountDeletionSection { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *head = new QHBoxLayout;
    head->setSpacing(AppTheme::Space::s);
    head->addWidget(iconLabel(icon, iconColor, 22, box));
    head->addWidget(
        wrappedLabel(title, u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s, box), 1);
    column->addLayout(head);
    *body = wrappedLabel(QString(), u"color: @text; font-size: @fs(14); border: none;"_s, box);
    column->addWidget(*body);
    if (!hint.isEmpty())
        column->addWidget(wrappedLabel(hint, u"color: @secondaryText; font-size: @fs(12); border: none;"_s, box));
    return box;
}

// A view's page and its column: `sides` and `top` apart from the page's
// edges, the bottom a large space, `spacing` between its parts.
QVBoxLayout *viewColumn(QWidget *page, int sides, int top, int spacing)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sides, top, sides, AppTheme::Space::l);
    column->setSpacing(spacing);
    return column;
}

// The page, its parts at the top of `column`, in a scroller put in `parent`.
QWidget *scrollingView(QWidget *page, QVBoxLayout *column, QWidget *parent)
{
    // The stretch has to be the last item to hold the parts at the top, so this is called after
    // everything has been added to the column; a widget added later would land below the stretch,
    // at the bottom of the page.
    column->addStretch(1);
    auto *scroll = new QScrollArea(parent);
    // The page follows the width of the viewport, so its long texts wrap instead of running off
    // sideways, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the page here, which is why the build methods can create
    // it without a parent.
    scroll->setWidget(page);
    return scroll;
}

// A missing or null type counts as a parent. That is also the case before the first answer, while
// m_info is still empty, so rebuild() can already run then. A value that safeString cannot read
// gives an empty string, which matches none of the known types.
QString userTypeOf(const QJsonObject &info)
{
    const QJsonValue type = info.value(u"user_type"_s);
    return type.isUndefined() || type.isNull() ? u"parent"_s : safeString(type).value_or(QString());
}

// The one of a user type's texts that belongs to `userType`.
QString forUserType(const QString &userType, const QString &parentText, const QString &employeeText,
                    const QString &ownerText)
{
    if (userType == u"parent"_s)
        return parentText;
    if (userType == u"employee"_s)
        return employeeText;
    if (userType == u"owner"_s)
        return ownerText;
    // The match is exact and case-sensitive: "owner" gets the owner's text, while "Owner" or an
    // unknown type gets an empty one, which leaves the label blank rather than showing another
    // role's terms.
    return {};
}

} // namespace

namespace account_deletion {

QString deleteListText(const AppLocalizations &l10n, const QString &userType)
{
    return forUserType(userType, l10n.accountDeletionParentDeleteList(), l10n.accountDeletionEmployeeDeleteList(),
                       l10n.accountDeletionOwnerDeleteList());
}

QString retainListText(const AppLocalizations &l10n, const QString &userType)
{
    return forUserType(userType, l10n.accountDeletionParentRetainList(), l10n.accountDeletionEmployeeRetainList(),
                       l10n.accountDeletionOwnerRetainList());
}

QString noticeText(const AppLocalizations &l10n, const QString &userType)
{
    return forUserType(userType, l10n.accountDeletionParentNotice(), l10n.accountDeletionEmployeeNotice(),
                       l10n.accountDeletionOwnerNotice());
}

// The limit applies to the text before the ellipsis: 220 characters pass unchanged, while 221
// become the first 220 plus the ellipsis, again 221 in all.
QString shortened(const QString &text)
{
    return text.size() <= kShownErrorLength ? text : text.left(kShownErrorLength) + u"…"_s;
}

} // namespace account_deletion

AccountDeletionScreen::AccountDeletionScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"AccountDeletionScreen"_s);
    setDirection(this, Direction::rightToLeft);
    const AppLocalizations l10n = AppLocalizations::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(l10n.accountDeletion(), this);
    column->addWidget(m_bar);

    m_views = new QStackedWidget(this);
    m_loadingView = new QWidget(m_views);
    auto *loadingBox = new QVBoxLayout(m_loadingView);
    auto *ring = new ProgressRing(36, 3, m_loadingView);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    loadingBox->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    // A stacked widget shows the first page it is given until told otherwise. Later choices go by
    // widget pointer in rebuild(), so the order of the pages added after this one does not matter.
    m_views->addWidget(m_loadingView);
    m_explainView = buildExplainView();
    m_views->addWidget(m_explainView);
    m_otpView = buildOtpView();
    m_views->addWidget(m_otpView);
    m_pendingView = buildPendingView();
    m_views->addWidget(m_pendingView);
    m_successView = buildSuccessView();
    m_views->addWidget(m_successView);
    m_errorView = buildErrorView();
    m_views->addWidget(m_errorView);
    column->addWidget(ScreenA11y::body(m_views, l10n.accountDeletion()), 1);

    // Runs only after all the pages are built, because rebuild() writes to labels and buttons of
    // several pages whatever the phase is; called earlier it would use pointers not yet set.
    rebuild();
    const QPointer<AccountDeletionScreen> self(this);
    // The first load waits for the event loop, so the constructor has returned and its caller can
    // place the screen and connect to its signals before a phase change is announced. With the
    // screen as context, the timer is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->bootstrap();
    });
}

// Nothing is cached here: bootstrap() and each submit method ask anew, then work with their own
// copy for the whole call.
std::optional<QString> AccountDeletionScreen::token() const
{
    return AppScope::tokenFor(this, m_auth);
}

QWidget *AccountDeletionScreen::buildExplainView()
{
    const AppLocalizations l10n = AppLocalizations::current();
    auto *page = new QWidget;
    QVBoxLayout *column = viewColumn(page, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::m);
    column->addWidget(iconLabel(u"warning_2"_s, QColor(0xE6, 0x51, 0x00), 56, page), 0, Qt::AlignHCenter);
    column->addWidget(wrappedLabel(l10n.accountDeletionExplain(), u"color: @text; font-size: @fs(15);"_s, page));
    // section() sets m_deleteList through the pointer passed in, so the label exists only from
    // this call on and is named after it. The same goes for m_retainList below.
    column->addWidget(section(l10n.accountDeletionWillDeleteTitle(), u"delete"_s, QColor(0xC6, 0x28, 0x28),
                              &m_deleteList, QString(), page));
    m_deleteList->setObjectName(u"AccountDeletionDeleteList"_s);
    column->addWidget(section(l10n.accountDeletionWillRetainTitle(), u"lock"_s, QColor(0x2E, 0x7D, 0x32), &m_retainList,
                              l10n.accountDeletionRetainExplain(), page));
    m_retainList->setObjectName(u"AccountDeletionRetainList"_s);
    auto *noticeBox = new QFrame(page);
    noticeBox->setObjectName(u"AccountDeletionNoticeBox"_s);
    AppTheme::setStyle(noticeBox, u"#AccountDeletionNoticeBox { background: #E3F2FD; border-radius: 10px; }"_s);
    auto *noticeColumn = new QVBoxLayout(noticeBox);
    noticeColumn->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    m_notice = wrappedLabel(QString(), u"color: @text; font-size: @fs(14);"_s, noticeBox);
    m_notice->setObjectName(u"AccountDeletionNotice"_s);
    noticeColumn->addWidget(m_notice);
    column->addWidget(noticeBox);

    column->addWidget(wrappedLabel(l10n.accountDeletionReasonLabel(), u"color: @text; font-size: @fs(14);"_s, page));
    m_reasonField = new QPlainTextEdit(page);
    m_reasonField->setObjectName(u"AccountDeletionReason"_s);
    m_reasonField->setAccessibleName(l10n.accountDeletionReasonLabel());
    // Room for about three lines, with 16 pixels over for the frame and margins: a line spacing of
    // 18 gives 3 * 18 + 16 = 70. Longer reasons scroll inside the field.
    m_reasonField->setFixedHeight(m_reasonField->fontMetrics().lineSpacing() * 3 + 16);
    AppTheme::setStyle(m_reasonField,
                       u"QPlainTextEdit { border: 1px solid @border; border-radius: 8px; background: @surface; }"_s);
    column->addWidget(m_reasonField);
    m_reasonCounter = new QLabel(u"0/%1"_s.arg(kReasonLimit), page);
    m_reasonCounter->setObjectName(u"AccountDeletionReasonCounter"_s);
    AppTheme::setStyle(m_reasonCounter, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(m_reasonCounter, 0, Qt::AlignTrailing);
    // QPlainTextEdit has no length limit of its own, so the text is cut back after each change.
    // Pasting 20 characters at the end of 490 makes 510; the last 10 are dropped and the counter
    // shows 500/500. The cut is made at the end of the whole text, so typing in the middle of a
    // full field pushes out its last characters.
    connect(m_reasonField, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_reasonField->toPlainText();
        if (text.size() > kReasonLimit) {
            // setPlainText would emit textChanged again and enter this handler a second time; the
            // blocker holds that back until the block ends.
            const QSignalBlocker block(m_reasonField);
            m_reasonField->setPlainText(text.left(kReasonLimit));
            // setPlainText puts the cursor back at the start, so without this the next typed
            // character would go in front of the text.
            m_reasonField->moveCursor(QTextCursor::End);
        }
        // Reads the field again rather than using `text`, which still holds the uncut version.
        m_reasonCounter->setText(u"%1/%2"_s.arg(m_reasonField->toPlainText().size()).arg(kReasonLimit));
    });

    m_requestButton = deletionButton(l10n.accountDeletionRequestButton(), u"AccountDeletionRequest"_s, true, page);
    m_requestButton->setIcon(appIcon(u"arrow_back"_s, Qt::white));
    // The task that submitRequest() returns is dropped on purpose: a QCoro task starts at once and
    // keeps running without its handle. The other buttons start their coroutines the same way.
    connect(m_requestButton, &QPushButton::clicked, this, [this] { submitRequest(); });
    column->addWidget(m_requestButton);
    m_windowNote = wrappedLabel(QString(), u"color: @secondaryText; font-size: @fs(12);"_s, page);
    m_windowNote->setObjectName(u"AccountDeletionWindowNote"_s);
    column->addWidget(m_windowNote);
    return scrollingView(page, column, m_views);
}

QWidget *AccountDeletionScreen::buildOtpView()
{
    const AppLocalizations l10n = AppLocalizations::current();
    auto *page = new QWidget;
    QVBoxLayout *column = viewColumn(page, AppTheme::Space::l, AppTheme::Space::xl, AppTheme::Space::l);
    column->addWidget(wrappedLabel(l10n.accountDeletionOtpInstruction(), u"color: @text; font-size: @fs(15);"_s, page));
    column->addWidget(wrappedLabel(l10n.accountDeletionOtpField(), u"color: @text; font-size: @fs(13);"_s, page));
    m_codeField = new QLineEdit(page);
    m_codeField->setObjectName(u"AccountDeletionCode"_s);
    m_codeField->setAccessibleName(l10n.accountDeletionOtpField());
    m_codeField->setPlaceholderText(l10n.accountDeletionOtpField());
    m_codeField->setMaxLength(6);
    m_codeField->setAlignment(Qt::AlignCenter);
    // Only a hint for on-screen keyboards; it does not filter what is typed. The field limits the
    // length to six, and submitConfirm() refuses just an empty code.
    m_codeField->setInputMethodHints(Qt::ImhDigitsOnly);
    // The screen runs right to left, but a code is read and typed from the left, so the field gets
    // its own direction.
    m_codeField->setLayoutDirection(Qt::LeftToRight);
    QFont big = m_codeField->font();
    big.setPixelSize(26);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_codeField->setFont(big);
    m_codeField->setMinimumHeight(56);
    AppTheme::setStyle(m_codeField,
                       u"QLineEdit { border: 1px solid @border; border-radius: 10px; background: @surface; }"_s);
    // Return reaches submitConfirm() even while the confirm button is disabled, so the check of
    // m_busy there is what keeps a second confirmation from going out during a call.
    connect(m_codeField, &QLineEdit::returnPressed, this, [this] { submitConfirm(); });
    column->addWidget(m_codeField);
    m_confirmButton = deletionButton(l10n.accountDeletionConfirmButton(), u"AccountDeletionConfirm"_s, true, page);
    m_confirmButton->setIcon(appIcon(u"delete"_s, Qt::white));
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { submitConfirm(); });
    column->addWidget(m_confirmButton);
    return scrollingView(page, column, m_views);
}

QWidget *AccountDeletionScreen::buildPendingView()
{
    const AppLocalizations l10n = AppLocalizations::current();
    auto *page = new QWidget;
    QVBoxLayout *column = viewColumn(page, AppTheme::Space::l, AppTheme::Space::xl, AppTheme::Space::l);
    auto *box = new QFrame(page);
    box->setObjectName(u"AccountDeletionPendingBox"_s);
    AppTheme::setStyle(box,
                       u"#AccountDeletionPendingBox { background: #FFF3E0; border: 1px solid #FFB74D;"
                       u" border-radius: 12px; }"_s);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    boxRow->setSpacing(AppTheme::Space::m);
    boxRow->addWidget(iconLabel(u"hourglass"_s, QColor(0xE6, 0x51, 0x00), 28, box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(wrappedLabel(l10n.accountDeletionPendingBanner(),
                                  u"color: @heading; font-size: @fs(15); font-weight: bold; border: none;"_s, box));
    m_pendingUntil = wrappedLabel(QString(), u"color: @text; font-size: @fs(13); border: none;"_s, box);
    m_pendingUntil->setObjectName(u"AccountDeletionPendingUntil"_s);
    texts->addWidget(m_pendingUntil);
    boxRow->addLayout(texts, 1);
    column->addWidget(box);
    m_cancelButton = deletionButton(l10n.accountDeletionCancelRequest(), u"AccountDeletionCancel"_s, false, page);
    m_cancelButton->setIcon(appIcon(u"undo"_s));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { submitCancel(); });
    column->addWidget(m_cancelButton);
    return scrollingView(page, column, m_views);
}

QWidget *AccountDeletionScreen::buildSuccessView()
{
    const AppLocalizations l10n = AppLocalizations::current();
    auto *page = new QWidget;
    QVBoxLayout *column = viewColumn(page, AppTheme::Space::xl, AppTheme::Space::xxl, AppTheme::Space::l);
    column->addWidget(iconLabel(u"tick_circle"_s, QColor(0x2E, 0x7D, 0x32), 72, page), 0, Qt::AlignHCenter);
    QLabel *title = wrappedLabel(l10n.accountDeletionSuccessTitle(),
                                 u"color: @heading; font-size: @fs(22); font-weight: bold;"_s, page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *body = wrappedLabel(l10n.accountDeletionSuccessBody(), u"color: @text; font-size: @fs(15);"_s, page);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    QPushButton *back = deletionButton(l10n.back(), u"AccountDeletionBack"_s, false, page);
    connect(back, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not when the page is built, since the screen is
        // not yet in its place during construction. Without one the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    });
    column->addWidget(back);
    return scrollingView(page, column, m_views);
}

QWidget *AccountDeletionScreen::buildErrorView()
{
    const AppLocalizations l10n = AppLocalizations::current();
    auto *page = new QWidget;
    QVBoxLayout *column = viewColumn(page, AppTheme::Space::xl, AppTheme::Space::xxl, AppTheme::Space::l);
    column->addWidget(iconLabel(u"error"_s, QColor(0xC6, 0x28, 0x28), 56, page), 0, Qt::AlignHCenter);
    m_errorLabel = wrappedLabel(QString(), u"color: @text; font-size: @fs(15);"_s, page);
    m_errorLabel->setObjectName(u"AccountDeletionErrorText"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorLabel);
    QPushButton *retry = deletionButton(l10n.continueButton(), u"AccountDeletionRetry"_s, false, page);
    connect(retry, &QPushButton::clicked, this, [this] {
        // Going to the loading page first takes the retry button off the screen, so it cannot be
        // clicked again while the new load is running. bootstrap() then ends in the pending,
        // explain or error phase.
        setPhase(Phase::loading);
        bootstrap();
    });
    column->addWidget(retry);
    return scrollingView(page, column, m_views);
}

// The page is brought up to date before the signal, so a listener finds the new page already
// current. The signal goes out at every call, even when the phase stays the same.
void AccountDeletionScreen::setPhase(Phase phase)
{
    m_phase = phase;
    rebuild();
    Q_EMIT phaseChanged(phase);
}

void AccountDeletionScreen::setError(const QString &text)
{
    m_error = text;
    setPhase(Phase::error);
}

// Can be called at any time and as often as needed: it works everything out anew from the members
// and changes none of them. It fills the pages that are hidden too, so switching the phase needs
// no further preparation.
void AccountDeletionScreen::rebuild()
{
    const AppLocalizations l10n = AppLocalizations::current();
    const QString type = userTypeOf(m_info);
    m_deleteList->setText(account_deletion::deleteListText(l10n, type));
    m_retainList->setText(account_deletion::retainListText(l10n, type));
    m_notice->setText(account_deletion::noticeText(l10n, type));
    // When the server's answer has no readable number of days, 30 is shown, which is also what the
    // note holds before the first answer.
    const qint64 days = safeInt(m_info.value(u"cancel_window_days"_s)).value_or(30);
    m_windowNote->setText(l10n.accountDeletionSuccessBody() + u" ("_s + QString::number(days) + u")"_s);
    const QString until =
        m_status ? safeString(m_status->value(u"cancellable_until"_s)).value_or(QString()) : QString();
    m_pendingUntil->setText(until.isEmpty() ? QString()
                                            : l10n.accountDeletionSuccessBody() + u"\n("_s + until + u")"_s);
    // Hidden as well as emptied, because a visible empty label would still take up room and
    // spacing in the pending box.
    m_pendingUntil->setVisible(!until.isEmpty());
    // A missing and an empty error text both fall back to the general message, so the error page
    // is not left blank.
    m_errorLabel->setText(m_error && !m_error->isEmpty() ? *m_error : l10n.accountDeletionGenericError());
    m_requestButton->setEnabled(!m_busy);
    m_confirmButton->setEnabled(!m_busy);
    m_cancelButton->setEnabled(!m_busy);
    switch (m_phase) {
    case Phase::loading:
        m_views->setCurrentWidget(m_loadingView);
        break;
    case Phase::explain:
        m_views->setCurrentWidget(m_explainView);
        break;
    case Phase::otp:
        m_views->setCurrentWidget(m_otpView);
        break;
    case Phase::pending:
        m_views->setCurrentWidget(m_pendingView);
        break;
    case Phase::success:
        m_views->setCurrentWidget(m_successView);
        break;
    case Phase::error:
        m_views->setCurrentWidget(m_errorView);
        break;
    }
}

// Decides the first phase from two answers, and both must arrive: if either call fails, the error
// page is shown even when the other succeeded. When both fail, the message of the information call
// wins. This method does not emit actionEnded, which belongs to the submit methods.
QCoro::Task<> AccountDeletionScreen::bootstrap()
{
    const QPointer<AccountDeletionScreen> self(this);
    const std::optional<QString> session = token();
    if (!session) {
        setError(u"Not signed in"_s);
        co_return;
    }
    // Both questions go out at once; each failure is caught on its own so
    // that neither call is left running unawaited.
    ApiService infoApi;
    // Both clients are locals of the coroutine, so they live in its frame until both calls have
    // been awaited, even if the screen is destroyed meanwhile.
    ApiService statusApi;
    QCoro::Task<QJsonObject> infoCall = infoApi.accountDeletionInfo(*session);
    QCoro::Task<QJsonObject> statusCall = statusApi.accountDeletionStatus(*session);
    QJsonObject info;
    QJsonObject status;
    std::optional<QString> failure;
    try {
        info = co_await std::move(infoCall);
    } catch (const std::exception &error) {
        failure = nuvela::friendlyErrorMessage(error);
    }
    try {
        status = co_await std::move(statusCall);
    } catch (const std::exception &error) {
        if (!failure)
            failure = nuvela::friendlyErrorMessage(error);
    }
    // Checked after the second await and before any member is used; up to here only locals have
    // been written.
    if (!self)
        co_return;
    if (failure) {
        setError(account_deletion::shortened(*failure));
        co_return;
    }
    m_info = info;
    // Only a real JSON true counts as a running request. A missing field, null, 1 or the string
    // "true" all lead to the explanation page.
    if (status.value(u"active"_s) == QJsonValue(true)) {
        m_status = status;
        setPhase(Phase::pending);
    } else {
        setPhase(Phase::explain);
    }
}

// A refused start still emits actionEnded, so whoever waits for the end of the action is not left
// hanging. The lambda passed as the second step may use `this`, because runStep() calls it only
// after checking that the screen exists.
QCoro::Task<> AccountDeletionScreen::submitRequest()
{
    const std::optional<QString> session = token();
    if (!session || m_busy) {
        Q_EMIT actionEnded();
        co_return;
    }
    co_await runStep([session = *session](ApiService &api) { return api.accountDeletionRequest(session); },
                     [this](const QJsonObject &) { setPhase(Phase::otp); });
}

QCoro::Task<> AccountDeletionScreen::submitConfirm()
{
    const std::optional<QString> session = token();
    const QString code = m_codeField->text().trimmed();
    if (!session || code.isEmpty() || m_busy) {
        Q_EMIT actionEnded();
        co_return;
    }
    // Code and reason are copied now, so edits made while the call is running do not change what
    // is sent. The reason is optional: an empty one goes out as an empty string.
    co_await runStep([session = *session, code, reason = m_reasonField->toPlainText().trimmed()](
                         ApiService &api) { return api.accountDeletionConfirm(session, code, reason); },
                     [this](const QJsonObject &reply) {
                         // The reply replaces m_status, the member from which rebuild() takes the
                         // cancellation deadline, and so has to be stored before setPhase().
                         m_status = reply;
                         setPhase(Phase::success);
                     });
}

QCoro::Task<> AccountDeletionScreen::submitCancel()
{
    const QPointer<AccountDeletionScreen> self(this);
    const std::optional<QString> session = token();
    // A missing status and a missing or unreadable id all become 0, and the check below refuses
    // anything not above 0, so no cancellation is sent without a request to name.
    const qint64 requestId = m_status ? safeInt(m_status->value(u"request_id"_s)).value_or(0) : 0;
    Navigator *navigator = Navigator::of(this);
    if (!session || requestId <= 0 || m_busy || !navigator) {
        Q_EMIT actionEnded();
        co_return;
    }
    const AppLocalizations l10n = AppLocalizations::current();
    auto *dialog = new ModalCard(QString(), QString());
    dialog->setObjectName(u"AccountDeletionCancelDialog"_s);
    // The dialog is created without a parent, so it cannot inherit the direction of this screen
    // and is given it directly.
    setDirection(dialog, Direction::rightToLeft);
    dialog->body()->addWidget(
        wrappedLabel(l10n.accountDeletionCancelRequest(), u"color: @text; font-size: @fs(15);"_s, dialog->box()));
    auto *no = new QPushButton(l10n.cancel(), dialog->box());
    no->setObjectName(u"AccountDeletionCancelNo"_s);
    no->setFlat(true);
    auto *yes = new QPushButton(l10n.accountDeletionCancelRequest(), dialog->box());
    yes->setObjectName(u"AccountDeletionCancelYes"_s);
    yes->setFlat(true);
    dialog->actions()->addWidget(no);
    dialog->actions()->addWidget(yes);
    // The dialog is the context object, so the connection ends with it. The value given to popPage
    // is what the awaited push below returns: false for no, true for yes.
    connect(no, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog, false);
    });
    connect(yes, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *nav = Navigator::of(dialog))
            nav->popPage(dialog, true);
    });
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/account-deletion/cancel"_s));
    // The screen may have been destroyed while the dialog was open. The session and the request id
    // are local copies, but runStep() below needs a living screen.
    if (!self)
        co_return;
    // Only an explicit yes goes on; no, or a close that brings back an empty value, leaves the
    // request as it is.
    if (answer != QVariant(true)) {
        Q_EMIT actionEnded();
        co_return;
    }
    co_await runStep(
        [session = *session, requestId](ApiService &api) { return api.accountDeletionCancel(session, requestId); },
        [this](const QJsonObject &) {
            // Dropped before the phase change, so rebuild() clears the old deadline and a later
            // cancellation cannot reuse the id of the withdrawn request.
            m_status.reset();
            setPhase(Phase::explain);
        });
}

// Shared course of the three submit methods: mark the screen busy, send, then either hand the
// reply to `sent` or show the failure in a snack bar. A failure leaves the phase alone, so the
// typed code and reason stay and the user can try again. Callers check m_busy themselves before
// coming here. Both functions are taken by value, which keeps them and their captures alive in the
// coroutine frame across the await.
QCoro::Task<> AccountDeletionScreen::runStep(std::function<QCoro::Task<QJsonObject>(ApiService &)> send,
                                             std::function<void(const QJsonObject &)> sent)
{
    const QPointer<AccountDeletionScreen> self(this);
    m_busy = true;
    rebuild();
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        // The shared pointer keeps the client alive until the reply is in. Being inside the try,
        // an exception from getting the client is reported like a failed call.
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        reply = co_await send(*client);
    } catch (const std::exception &error) {
        failure = nuvela::friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    // Cleared before either branch, as both end in a rebuild() that enables the buttons again. The
    // success branch has no rebuild() of its own, so `sent` must call setPhase(), as all three
    // callers do.
    m_busy = false;
    if (failure) {
        rebuild();
        UiBridge::snack(account_deletion::shortened(*failure), SnackKind::failure);
    } else {
        sent(reply);
    }
    // Comes after the phase change or the failure message, so a listener finds the action's result
    // already in place. It is not emitted when the screen was destroyed during the call.
    Q_EMIT actionEnded();
}

} // namespace nuvela

#include "moc_account_deletion_screen.cpp"
