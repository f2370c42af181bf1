/*
 * Shows a parent's payments on three tabs: open requests, history and invoices. Each tab is a
 * stack of spinner, empty page and list; its load coroutine fills a member, turns the loading flag
 * off and calls the matching render method, which picks the page and rebuilds the cards. The
 * constructor draws the tabs first and starts the loads on a later turn of the event loop. The pay
 * and PDF buttons ask the backend for an address and pass it on to be opened. Each coroutine holds
 * a QPointer to the screen and stops if it is gone after the wait.
 */
#include "screens/parent/payments/parent_payment_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/parent/home/parent_pages.h"
#include "services/api_service.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using parent_pages::plain;

// The byte order is alpha, red, green, blue, so the leading FF makes each colour opaque. Cancelled
// and other share the grey after the switch; as there is no default case, a compiler can warn when
// a new tone is left out.
QColor parentToneColor(payments::ParentTone tone)
{
    switch (tone) {
    case payments::ParentTone::waiting:
        return QColor::fromRgba(0xFFE0A030);
    case payments::ParentTone::paid:
        return QColor::fromRgba(0xFF5FAF78);
    case payments::ParentTone::overdue:
        return QColor::fromRgba(0xFFE57373);
    case payments::ParentTone::cancelled:
    case payments::ParentTone::other:
        break;
    }
    return QColor::fromRgba(0xFF9E9E9E);
}

// Derives both colours of the chip from the status tone: the text is a darker shade, the
// background the same colour at 15% opacity. The optional is passed on as it is, so a missing
// status gets a chip too.
QLabel *statusChip(const std::optional<QString> &status, QWidget *parent)
{
    const QColor color = parentToneColor(payments::parentStatusTone(status));
    QColor tint = color;
    tint.setAlphaF(0.15f);
    auto *chip = new QLabel(payments::parentStatusLabel(status), parent);
    chip->setObjectName(u"ParentPaymentStatus"_s);
    chip->setProperty("chipColor", color);
    // HexArgb writes the alpha first, the order in which Qt style sheets read eight digits. For
    // paid, 0.15 of 255 is about 38, hex 26, so the background becomes #265faf78.
    AppTheme::setStyle(chip,
                       u"color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-size: @fs(13);"
                       u" font-weight: 600;"_s.arg(color.darker(130).name(), tint.name(QColor::HexArgb)));
    return chip;
}

// The style is tied to the object name, so border and background apply to the card but not to the
// labels inside it, which are QFrames as well.
QFrame *parentCard(QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    AppTheme::setStyle(
        card, u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 14px; }"_s.arg(name));
    return card;
}

// Loading, empty and list pages of one tab.
QStackedWidget *tabStates(const QString &name, const QString &icon, const QString &emptyText,
                          const QString &loadingLabel, QVBoxLayout **list)
{
    // Has no parent yet; adding it to m_pages in the constructor gives it one.
    auto *states = new QStackedWidget;
    states->setObjectName(name);
    // The order of the addWidget() calls is a contract with the render methods: index 0 is the
    // spinner, 1 the empty page and 2 the list.
    states->addWidget(parent_pages::spinnerPage(name + u"Spinner"_s, loadingLabel));
    states->addWidget(parent_pages::emptyPage({icon,
                                               AppTheme::kMuted,
                                               72,
                                               emptyText,
                                               u"color: @secondaryText; font-size: @fs(16);"_s,
                                               name + u"Empty"_s,
                                               {},
                                               {}}));
    // scrollPage() has to set *list here, as the next lines already use it. The render methods
    // later add their cards to this layout.
    states->addWidget(parent_pages::scrollPage(name + u"Page"_s, u"@page"_s, list));
    (*list)->setContentsMargins(16, 16, 16, 48);
    (*list)->setSpacing(12);
    return states;
}

// Takes out the cards and the closing stretch, so that a render starts from an empty layout.
void clearPaymentList(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() leaves the old card a child of the page until the event loop runs;
            // hidden, it cannot show among the new ones. Deleting it at once would break a tap on
            // the pay button, because pay() renders while that button is still sending clicked.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Lenient about the reply: a value that is no array gives an empty list, and an element that is no
// object becomes an empty object, which still gets its card.
QList<QJsonObject> objectsOf(const QJsonValue &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &element : value.toArray())
        out.append(element.toObject());
    return out;
}

// A line that starts with an amount still starts from the right.
QLabel *fromRight(QLabel *label)
{
    // In a right-to-left layout Qt mirrors a plain AlignRight to the left; AlignAbsolute turns
    // that off.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

// Treats a missing key and a JSON null alike, so callers can add their own fallback with
// value_or().
std::optional<QString> optionalText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return payments::lenientText(value);
}

} // namespace

ParentPaymentScreen::ParentPaymentScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ParentPaymentScreen"_s);
    // A null auth falls back to the provider of the current AppScope. If there is none either, the
    // load methods act as they do without a login.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new NuvelaAppBar(u"תשלומים"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    auto *back = new QToolButton(bar);
    back->setObjectName(u"ParentPaymentBack"_s);
    back->setToolTip(u"חזרה"_s);
    back->setAccessibleName(u"חזרה"_s);
    back->setIcon(appIcon(u"arrow_forward"_s, Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        // Looked up at the click, because the screen need not be inside a Navigator yet while it
        // is being constructed.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    bar->setLeading(back);
    m_tabBar = new QTabBar(bar);
    m_tabBar->setObjectName(u"ParentPaymentTabs"_s);
    m_tabBar->setExpanding(true);
    m_tabBar->setDocumentMode(true);
    m_tabBar->addTab(u"לתשלום"_s);
    m_tabBar->addTab(u"היסטוריה"_s);
    m_tabBar->addTab(u"חשבוניות"_s);
    AppTheme::setStyle(m_tabBar,
                       u"QTabBar::tab { color: rgba(255,255,255,0.75); background: transparent; padding: 10px 16px;"
                       u" font-size: @fs(15); border: none; } QTabBar::tab:selected { color: white;"
                       u" font-weight: 700; border-bottom: 3px solid white; }"_s);
    m_badge = new QLabel(m_tabBar);
    m_badge->setObjectName(u"ParentPaymentBadge"_s);
    AppTheme::setStyle(m_badge,
                       u"color: white; background: #E57373; border-radius: 9px; padding: 1px 6px;"
                       u" font-size: @fs(11); font-weight: 700;"_s);
    m_badge->hide();
    // The tab bar places the label beside the first tab's text like a tab button. renderRequests()
    // sets its number and decides whether it shows.
    m_tabBar->setTabButton(0, QTabBar::LeftSide, m_badge);
    bar->setBottom(m_tabBar);
    column->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"ParentPaymentPages"_s);
    AppTheme::setStyle(m_pages, u"QStackedWidget#ParentPaymentPages { background: @page; }"_s);
    ScreenA11y::body(m_pages, u"תשלומים"_s);
    // Each of these calls also hands back the list layout of its tab through the last argument.
    m_requestStates =
        tabStates(u"ParentPaymentRequests"_s, u"card"_s, u"אין תשלומים ממתינים"_s, u"טוען תשלומים"_s, &m_requestList);
    m_historyStates =
        tabStates(u"ParentPaymentHistory"_s, u"history"_s, u"אין היסטוריית תשלומים"_s, u"טוען"_s, &m_historyList);
    m_invoiceStates =
        tabStates(u"ParentPaymentInvoices"_s, u"document_text"_s, u"אין חשבוניות"_s, u"טוען"_s, &m_invoiceList);
    m_pages->addWidget(m_requestStates);
    m_pages->addWidget(m_historyStates);
    m_pages->addWidget(m_invoiceStates);
    // Tab and page are linked by index alone, so the pages must be added in the same order as the
    // tabs.
    connect(m_tabBar, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(m_pages, 1);

    // Pull to refresh is F5 here; an empty tab has none.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // Limits the key to times when the focus is inside this screen, so it does not act for other
    // parts of the window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] {
        // A refresh does not turn the loading flag on, so the present cards stay in view until the
        // reply arrives. The default case is the invoices tab.
        switch (m_tabBar->currentIndex()) {
        case 0:
            if (!m_requests.isEmpty())
                loadRequests();
            break;
        case 1:
            if (!m_history.isEmpty())
                loadHistory();
            break;
        default:
            if (!m_invoices.isEmpty())
                loadInvoices();
            break;
        }
    });
    renderRequests();
    renderHistory();
    renderInvoices();
    // Deferred until control is back in the event loop, which lets a caller connect to the loaded
    // signals first; without a token they are emitted with no wait at all. With this as the
    // context, the call is dropped if the screen is destroyed before.
    QTimer::singleShot(0, this, [this] { loadAll(); });
}

// Starts the loads without awaiting them: each runs up to its first wait and returns, so the
// requests overlap and a failing one does not hold up the others.
void ParentPaymentScreen::loadAll()
{
    loadRequests();
    loadHistory();
    loadInvoices();
}

// Replaces the open requests with the backend's list. A failure shows a snack and keeps the
// requests that were there before.
QCoro::Task<> ParentPaymentScreen::loadRequests()
{
    const QPointer<ParentPaymentScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token the spinner still has to go and the signal still has to come, or a listener
    // would wait for good.
    if (!token) {
        m_requestsLoading = false;
        renderRequests();
        Q_EMIT requestsLoaded();
        co_return;
    }
    try {
        // The local shared_ptr keeps the service alive until the reply has arrived.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<PaymentRequest> requests = co_await api->getPaymentRequests(*token);
        // Tested before any member is touched: the screen may have been closed during the request,
        // and this would then dangle.
        if (!self)
            co_return;
        m_requests = requests;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(e));
    }
    // Cleared before the render, which would otherwise stay on the spinner. The signal comes last,
    // so listeners find the new cards in place.
    m_requestsLoading = false;
    renderRequests();
    Q_EMIT requestsLoaded();
}

// Runs like loadRequests(), but a failure gives no message: earlier entries stay, and after a
// failed first load the tab turns to its empty page.
QCoro::Task<> ParentPaymentScreen::loadHistory()
{
    const QPointer<ParentPaymentScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (token) {
        try {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            const QJsonObject reply = co_await api->getPaymentHistory(*token);
            if (!self)
                co_return;
            // Replaces the whole list, so a reply without a payments array empties it.
            m_history = objectsOf(reply.value(u"payments"_s));
        } catch (const std::exception &) {
            if (!self)
                co_return;
        }
    }
    m_historyLoading = false;
    renderHistory();
    Q_EMIT historyLoaded();
}

// Takes the same course as loadHistory(), with the invoices array of the reply.
QCoro::Task<> ParentPaymentScreen::loadInvoices()
{
    const QPointer<ParentPaymentScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (token) {
        try {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            const QJsonObject reply = co_await api->getInvoices(*token);
            if (!self)
                co_return;
            m_invoices = objectsOf(reply.value(u"invoices"_s));
        } catch (const std::exception &) {
            if (!self)
                co_return;
        }
    }
    m_invoicesLoading = false;
    renderInvoices();
    Q_EMIT invoicesLoaded();
}

// Fetches the payment address for one request and has it opened. The requests are not loaded again
// here, so a changed status shows up only after the next load.
QCoro::Task<> ParentPaymentScreen::pay(qint64 requestId)
{
    const QPointer<ParentPaymentScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // Marks the request as in progress; the render that follows disables its button and puts the
    // ring on it.
    m_payingId = QString::number(requestId);
    renderRequests();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getPaymentUrl(*token, requestId);
        if (!self)
            co_return;
        const QString address = payments::lenientText(reply.value(u"payment_url"_s)).trimmed();
        // Two failures have messages of their own: no address in the reply, and an address that
        // openReplyAddress() did not open. Since the text is trimmed first, one made of blanks
        // counts as none.
        if (address.isEmpty())
            UiBridge::snack(u"לא התקבל קישור תשלום"_s);
        // Only a secure address (or this machine's backend) is opened.
        else if (finance::openReplyAddress(address) != finance::AddressOpening::opened)
            UiBridge::snack(u"לא ניתן לפתוח קישור תשלום"_s);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(e), SnackKind::failure);
    }
    if (!self)
        co_return;
    // Reached after a success and after an exception, so the button becomes usable again in both
    // cases.
    m_payingId.reset();
    renderRequests();
}

// invoiceId is taken by value, so the coroutine has its own copy and does not depend on the button
// that was tapped.
QCoro::Task<> ParentPaymentScreen::openInvoicePdf(QJsonValue invoiceId)
{
    const QPointer<ParentPaymentScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // Only a whole number from 0 up goes through: 12 passes, 12.5 differs from its truncated 12,
    // and the string "12" is no JSON number. A missing id fails isDouble() as well. The test must
    // precede the cast to qint64, which would silently turn 12.5 into 12.
    const double number = invoiceId.toDouble(-1);
    if (!invoiceId.isDouble() || number != std::trunc(number) || number < 0) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(u"מזהה החשבונית אינו תקין"_s));
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->getInvoicePdf(*token, qint64(number));
        if (!self)
            co_return;
        const QString address = payments::lenientText(reply.value(u"pdf_url"_s)).trimmed();
        if (!address.isEmpty())
            finance::openReplyAddress(address);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(e));
    }
}

void ParentPaymentScreen::renderRequests()
{
    // Updated ahead of the early returns, so the badge fits the list on whichever page is shown.
    // With no requests it is hidden and does not show 0.
    m_badge->setText(QString::number(m_requests.size()));
    m_badge->setVisible(!m_requests.isEmpty());
    if (m_requestsLoading) {
        m_requestStates->setCurrentIndex(0);
        return;
    }
    // Old cards may remain on the list page here; it is out of view, and they are cleared before
    // it is shown again.
    if (m_requests.isEmpty()) {
        m_requestStates->setCurrentIndex(1);
        return;
    }
    m_requestStates->setCurrentIndex(2);
    clearPaymentList(m_requestList);
    QWidget *page = m_requestList->parentWidget();
    for (const PaymentRequest &request : std::as_const(m_requests)) {
        QFrame *card = parentCard(page, u"ParentPaymentRequestCard"_s);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
        auto *top = new QHBoxLayout;
        top->addWidget(plain(request.description.value_or(u"תשלום"_s),
                             u"color: @text; font-size: @fs(16); font-weight: 600;"_s, card,
                             u"ParentPaymentRequestTitle"_s),
                       1);
        top->addWidget(statusChip(request.status, card), 0, Qt::AlignTop);
        column->addLayout(top);
        column->addWidget(fromRight(plain(u"₪"_s + payments::parentAmount(request.amount),
                                          u"color: @text; font-size: @fs(24); font-weight: 700;"_s, card,
                                          u"ParentPaymentRequestAmount"_s)));
        if (request.expiresAt)
            column->addWidget(plain(u"תאריך יעד: "_s + payments::parentDate(request.expiresAt),
                                    u"color: @secondaryText; font-size: @fs(14);"_s, card,
                                    u"ParentPaymentRequestDue"_s));
        // An unset m_payingId equals no id, so outside a payment the buttons are enabled.
        const bool paying = m_payingId == QString::number(request.id);
        auto *button = new QPushButton(paying ? u"פותח..."_s : u"שלם עכשיו"_s, card);
        button->setObjectName(u"ParentPaymentPay"_s);
        button->setProperty("requestId", request.id);
        button->setMinimumHeight(AppTheme::scaledPx(44));
        button->setEnabled(!paying);
        if (paying) {
            auto *ring = new ProgressRing(16, 2, button);
            ring->setColor(Qt::white);
            // No layout manages the ring, so its place is fixed. In a button 44 px high, 14 px
            // above and 14 px below leave 16 px for it.
            ring->move(12, 14);
        } else {
            button->setIcon(appIcon(u"card"_s, Qt::white));
        }
        AppTheme::setStyle(
            button,
            u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
            u" font-weight: 600; font-size: @fs(15); } QPushButton:disabled { background: @mainDeep; }"_s);
        // Copied because request refers to an element of m_requests, which a reload replaces while
        // this button may still exist.
        const qint64 id = request.id;
        connect(button, &QPushButton::clicked, this, [this, id] { pay(id); });
        column->addWidget(button);
        m_requestList->addWidget(card);
    }
    // Takes up the free space below, so that a few cards stay at the top and are not spread over
    // the page. clearPaymentList() removes it again before the next render.
    m_requestList->addStretch(1);
}

// Chooses the page as renderRequests() does. The entries are raw JSON objects, so missing fields
// have to be dealt with here, such as the fallback title for an entry without a description.
void ParentPaymentScreen::renderHistory()
{
    if (m_historyLoading) {
        m_historyStates->setCurrentIndex(0);
        return;
    }
    if (m_history.isEmpty()) {
        m_historyStates->setCurrentIndex(1);
        return;
    }
    m_historyStates->setCurrentIndex(2);
    clearPaymentList(m_historyList);
    QWidget *page = m_historyList->parentWidget();
    for (const QJsonObject &entry : std::as_const(m_history)) {
        // Read once and used for the icon's colour and for the chip, so the two agree.
        const std::optional<QString> status = optionalText(entry.value(u"status"_s));
        QFrame *card = parentCard(page, u"ParentPaymentHistoryCard"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        const QColor color = parentToneColor(payments::parentStatusTone(status));
        auto *glyph = new QLabel(card);
        glyph->setPixmap(appIcon(u"money"_s, color).pixmap(24, 24));
        QColor tint = color;
        tint.setAlphaF(0.15f);
        AppTheme::setStyle(glyph,
                           u"background: %1; border-radius: 20px; padding: 8px;"_s.arg(tint.name(QColor::HexArgb)));
        row->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(optionalText(entry.value(u"description"_s)).value_or(u"תשלום"_s),
                               u"color: @text; font-size: @fs(15); font-weight: 600;"_s, card,
                               u"ParentPaymentHistoryTitle"_s));
        texts->addWidget(
            fromRight(plain(u"₪"_s + payments::parentAmount(entry.value(u"amount"_s)) + u"  ·  "_s
                                + payments::parentDate(optionalText(entry.value(u"created_at"_s))),
                            u"color: @secondaryText; font-size: @fs(13);"_s, card, u"ParentPaymentHistoryLine"_s)));
        row->addLayout(texts, 1);
        row->addWidget(statusChip(status, card));
        m_historyList->addWidget(card);
    }
    m_historyList->addStretch(1);
}

// Follows renderHistory(), but a card ends in a PDF button where a payment has its status chip.
void ParentPaymentScreen::renderInvoices()
{
    if (m_invoicesLoading) {
        m_invoiceStates->setCurrentIndex(0);
        return;
    }
    if (m_invoices.isEmpty()) {
        m_invoiceStates->setCurrentIndex(1);
        return;
    }
    m_invoiceStates->setCurrentIndex(2);
    clearPaymentList(m_invoiceList);
    QWidget *page = m_invoiceList->parentWidget();
    for (const QJsonObject &invoice : std::as_const(m_invoices)) {
        QFrame *card = parentCard(page, u"ParentPaymentInvoiceCard"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        auto *glyph = new QLabel(card);
        glyph->setPixmap(appIcon(u"document_text"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(28, 28));
        row->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->addWidget(fromRight(plain(u"חשבונית "_s + payments::lenientText(invoice.value(u"invoice_number"_s)),
                                         u"color: @text; font-size: @fs(15); font-weight: 600;"_s, card,
                                         u"ParentPaymentInvoiceTitle"_s)));
        texts->addWidget(
            fromRight(plain(u"₪"_s + payments::parentAmount(invoice.value(u"amount"_s)) + u"  ·  "_s
                                + payments::parentDate(optionalText(invoice.value(u"invoice_date"_s))),
                            u"color: @secondaryText; font-size: @fs(13);"_s, card, u"ParentPaymentInvoiceLine"_s)));
        row->addLayout(texts, 1);
        const QJsonValue hasPdf = invoice.value(u"has_pdf"_s);
        // Only a JSON true gives a button; 1, "true" or a missing field do not.
        if (hasPdf.isBool() && hasPdf.toBool()) {
            auto *open = new QToolButton(card);
            open->setObjectName(u"ParentPaymentInvoicePdf"_s);
            open->setToolTip(u"פתח PDF"_s);
            open->setAccessibleName(u"פתח PDF"_s);
            open->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgba(AppTheme::kMainDeep)));
            open->setIconSize(QSize(24, 24));
            open->setAutoRaise(true);
            // Passed on as raw JSON; openInvoicePdf() decides whether it is a usable id.
            const QJsonValue id = invoice.value(u"id"_s);
            connect(open, &QToolButton::clicked, this, [this, id] { openInvoicePdf(id); });
            row->addWidget(open);
        }
        m_invoiceList->addWidget(card);
    }
    m_invoiceList->addStretch(1);
}

} // namespace nuvela

#include "moc_parent_payment_screen.cpp"
