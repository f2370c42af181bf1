/*
 * Builds a read-only page for one expense and runs the actions its status allows. The constructor
 * copies the expense and lays the page out once from that copy, so a later change to the expense
 * does not show here. The status decides whether there is an edit button, what the menu offers and
 * whether a sync card appears. Approve, sync and delete go through the shared expense provider in
 * a coroutine, and success closes the page. Editing swaps this page for the form, and the receipt
 * opens in its own page. After a wait, the code checks that the screen still exists before
 * touching it.
 */
#include "screens/expense/expense_detail_screen.h"

#include "models/expense_categories.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/expense_provider.h"
#include "screens/expense/add_expense_screen.h"
#include "screens/expense/expense_view_parts.h"
#include "services/api/secure_reply_address.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/gallery_image_view.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QColor kDetailGrey(0x75, 0x75, 0x75);

// The button shows just an icon, so the tooltip text is also its accessible name; without it a
// screen reader would have nothing to read out.
QToolButton *detailBarButton(QWidget *parent, const QString &name, const QString &tooltip, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

// The rule is tied to the object name because QLabel derives from QFrame: a plain QFrame rule
// would also draw the border and background around the labels inside the card. The @ words are not
// Qt style syntax, so the text has to go through AppTheme::setStyle.
QFrame *detailCard(QWidget *parent, const QString &name, const QString &background = u"@surface"_s)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    AppTheme::setStyle(
        card, u"QFrame#%1 { background: %2; border: 1px solid @border; border-radius: 12px; }"_s.arg(name, background));
    return card;
}

// Makes a wrapping label aligned to the physical right edge. AlignAbsolute matters in a
// right-to-left layout, where Qt would otherwise mirror AlignRight to the left. Callers that want
// centred text set the alignment again afterwards.
QLabel *detailText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Numbers and Latin text start from the right too.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

// The page of the receipt over the whole window, zoomable with the wheel.
class ReceiptFullPage : public QWidget {
public:
    // The page knows nothing about the expense: it gets the address to show and a callback for the
    // browser button. The callback may run after the screen that made it is gone, so the caller
    // has to guard what it captures.
    ReceiptFullPage(const QString &address, std::function<void()> openOutside)
    {
        setObjectName(u"ReceiptFullScreen"_s);
        QVBoxLayout *column = page_parts::pageColumn(this, u"צפייה בקבלה"_s);
        auto *bar = new NuvelaAppBar(u"צפייה בקבלה"_s, this);
        QToolButton *open = detailBarButton(bar, u"ReceiptOpenOutside"_s, u"פתח בדפדפן"_s, u"open_in_new"_s);
        connect(open, &QToolButton::clicked, this, [openOutside = std::move(openOutside)] { openOutside(); });
        bar->addAction(open);
        column->addWidget(bar);
        // The image and the error text are two pages of one stack, so they take the same space and
        // one of them shows at a time.
        auto *states = new QStackedWidget(this);
        auto *image = new GalleryImageView(address, GalleryImageView::Fit::contain, states);
        image->setObjectName(u"ReceiptFullImage"_s);
        image->setZoomRange(1.0, 4.0);
        image->setColors(QColor(Qt::black), QColor(0x9E, 0x9E, 0x9E));
        states->addWidget(image);
        auto *failed = new QLabel(u"שגיאה בטעינת התמונה"_s, states);
        failed->setObjectName(u"ReceiptFullError"_s);
        failed->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(failed, u"color: white; background: black; font-size: @fs(15);"_s);
        states->addWidget(failed);
        // Shows the error text while the image is in its failed state and the image view in every
        // other state, loading included. The cast gives both branches of the conditional one
        // pointer type.
        const auto follow = [states, image, failed] {
            states->setCurrentWidget(image->state() == GalleryImageView::State::failed ? static_cast<QWidget *>(failed)
                                                                                       : image);
        };
        // With the stack as context object, Qt drops the connection when the stack is destroyed,
        // so the captured pointers are not used after that.
        connect(image, &GalleryImageView::stateChanged, states, follow);
        // Run once by hand, because a state reached before the connection was made would send no
        // further signal.
        follow();
        column->addWidget(states, 1);
    }
};

} // namespace

// Sections that depend on the status or on optional values are decided here and not looked at
// again. The card builders are given body as parent, but adding them to the layout of cardsBox
// moves them under cardsBox.
ExpenseDetailScreen::ExpenseDetailScreen(Expense expense, QWidget *parent)
    : QWidget(parent),
      m_expense(std::move(expense))
{
    setObjectName(u"ExpenseDetailScreen"_s);
    QVBoxLayout *column = page_parts::pageColumn(this, u"פרטי הוצאה"_s);
    auto *bar = new NuvelaAppBar(u"פרטי הוצאה"_s, this);
    // Editing is offered for a pending expense, the same status that menuActions() lets the user
    // approve or delete. For other statuses no edit button is made here, so code using m_edit has
    // to allow for that.
    if (m_expense.status == ExpenseStatus::pending) {
        m_edit = detailBarButton(bar, u"ExpenseDetailEdit"_s, u"עריכה"_s, u"edit"_s);
        connect(m_edit, &QToolButton::clicked, this, [this] { editExpense(); });
        bar->addAction(m_edit);
    }
    m_menu = detailBarButton(bar, u"ExpenseDetailMenu"_s, u"עוד פעולות"_s, u"more_vert"_s);
    connect(m_menu, &QToolButton::clicked, this, [this] {
        // Asked again at each click. For a synced or failed expense the list is empty and the
        // click ends before a menu is created.
        const QStringList actions = menuActions();
        if (actions.isEmpty())
            return;
        // Each click makes a new menu. popup() returns at once, so the menu cannot live on the
        // stack, and WA_DeleteOnClose keeps used menus from piling up under the screen.
        auto *menu = new QMenu(this);
        menu->setObjectName(u"ExpenseDetailActions"_s);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &action : actions) {
            // A key that is neither approve nor delete gets the sync text, colour and icon. A new
            // key in menuActions() therefore needs its own case here as well as a branch in
            // handleMenuAction().
            const bool approve = action == u"approve"_s;
            const bool remove = action == u"delete"_s;
            const QString text = approve ? u"אשר הוצאה"_s : remove ? u"מחק הוצאה"_s : u"סנכרן לתזרים"_s;
            const QColor tone = approve ? QColor(0x2E, 0x7D, 0x32)
                : remove                ? QColor(0xC6, 0x28, 0x28)
                                        : QColor(0x15, 0x65, 0xC0);
            QAction *item = menu->addAction(appIcon(approve      ? u"check"_s
                                                        : remove ? u"delete"_s
                                                                 : u"refresh"_s,
                                                    tone),
                                            text);
            // The key is captured by value because the loop and its list are gone by the time the
            // user picks an item. The returned task is dropped on purpose: a QCoro task starts at
            // once and runs on without being awaited.
            connect(item, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
        }
        // The point (0, height) is the button's lower left corner, so the menu opens under the
        // button instead of covering it.
        menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
    });
    bar->addAction(m_menu);
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, which lets the texts wrap. The horizontal scroll
    // bar is off, so content wider than the window could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(u"ExpenseDetailBody"_s);
    ScreenA11y::body(body, u"פרטי הוצאה"_s);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, AppTheme::Space::xl);
    rows->setSpacing(AppTheme::Space::m);
    rows->addWidget(header(body));
    // The cards at most 760 wide in the middle of wide windows.
    auto *cardsBox = new QWidget(body);
    cardsBox->setMaximumWidth(760);
    auto *cards = new QVBoxLayout(cardsBox);
    cards->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
    cards->setSpacing(AppTheme::Space::m);
    if (m_expense.receiptImageUrl)
        cards->addWidget(receiptCard(body));
    cards->addWidget(detailsCard(body));
    if (m_expense.status == ExpenseStatus::synced)
        cards->addWidget(syncCard(body));
    if (m_expense.notes && !m_expense.notes->isEmpty())
        cards->addWidget(notesCard(body));
    // The stretches 1, 100 and 1 give the cards nearly the whole width until the 760 limit takes
    // over. In a 500 wide window they get about 490; in a 1000 wide one they stop at 760 and the
    // other 240 is split into about 120 on each side.
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(cardsBox, 100);
    middle->addStretch(1);
    rows->addLayout(middle);
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// Returns internal keys, not texts to show; the click handler of the menu turns them into labels
// and handleMenuAction() compares the same strings, so the three places must agree. The switch has
// no default, which lets the compiler warn when a new status is not handled.
QStringList ExpenseDetailScreen::menuActions() const
{
    switch (m_expense.status) {
    case ExpenseStatus::pending:
        return {u"approve"_s, u"delete"_s};
    case ExpenseStatus::approved:
        return {u"sync"_s};
    case ExpenseStatus::synced:
    case ExpenseStatus::error:
        break;
    }
    return {};
}

// Shows the category tile, the amount, the VAT line when it applies and the status pill. The
// background runs from a green tint for a credit or a red one for a normal expense down to the
// page colour, so it blends into the body below.
QWidget *ExpenseDetailScreen::header(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"ExpenseDetailHeader"_s);
    const QString tint = m_expense.isCredit ? u"#E8F5E9"_s : u"#FFEBEE"_s;
    AppTheme::setStyle(box,
                       u"QFrame#ExpenseDetailHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       u" stop:0 %1, stop:1 @page); }"_s.arg(tint));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::xl, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(
        expense_view::categoryTile(expense_view::builtInCategory(m_expense), m_expense.documentType, 80, true, box), 0,
        Qt::AlignHCenter);
    auto *amount = detailText(
        expense_view::money(m_expense.amount),
        u"color: %1; font-size: @fs(30); font-weight: 800;"_s.arg(expense_view::amountColor(m_expense.isCredit).name()),
        box, u"ExpenseDetailAmount"_s);
    // Replaces the right alignment that detailText() gives its labels; the VAT line below does the
    // same.
    amount->setAlignment(Qt::AlignCenter);
    column->addWidget(amount);
    // Both the flag and the VAT amount are needed, since the line prints the amount and may
    // subtract it. With a total of 117, VAT of 17 and no stored amount before VAT, it shows 117 -
    // 17 = 100; a stored amount before VAT is used as it is.
    if (m_expense.hasVat && m_expense.vatAmount) {
        // Without the amount before VAT, what is left after the VAT.
        const double before = m_expense.amountBeforeVat.value_or(m_expense.amount - *m_expense.vatAmount);
        auto *vat = detailText(u"לפני מע\"מ: "_s + expense_view::money(before) + u" | מע\"מ: "_s
                                   + expense_view::money(*m_expense.vatAmount),
                               u"color: @secondaryText; font-size: @fs(13);"_s, box, u"ExpenseDetailVatLine"_s);
        vat->setAlignment(Qt::AlignCenter);
        column->addWidget(vat);
    }
    const QColor tone = expense_view::statusColor(m_expense.status);
    // The pill uses the status colour at 20 percent opacity behind text in the full colour.
    // HexArgb is needed when the colour is written into the style, because the default name()
    // leaves out the alpha: 0.2 becomes 33 in hex at the front of the name, and without it the
    // pill would be solid and hide its text.
    QColor pillTint = tone;
    pillTint.setAlphaF(0.2f);
    auto *pill = new QFrame(box);
    pill->setObjectName(u"ExpenseDetailStatus"_s);
    pill->setProperty("status", wireName(m_expense.status));
    AppTheme::setStyle(
        pill,
        u"QFrame#ExpenseDetailStatus { background: %1; border-radius: 14px; }"_s.arg(pillTint.name(QColor::HexArgb)));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 4, 12, 4);
    pillRow->setSpacing(6);
    auto *glyph = new QLabel(pill);
    glyph->setPixmap(expense_view::glyph(icon(m_expense.status), tone).pixmap(18, 18));
    pillRow->addWidget(glyph);
    pillRow->addWidget(detailText(label(m_expense.status),
                                  u"color: %1; font-weight: 700; font-size: @fs(14);"_s.arg(tone.name()), pill,
                                  u"ExpenseDetailStatusText"_s));
    column->addWidget(pill, 0, Qt::AlignHCenter);
    return box;
}

// Needs a receipt address, as it reads the optional without a check; the constructor calls it when
// there is one. A tap anywhere on the frame opens the full page.
QWidget *ExpenseDetailScreen::receiptCard(QWidget *parent)
{
    auto *card = new ::nuvela::TapFrame([this] { viewReceiptFullScreen(); }, parent);
    card->setObjectName(u"ExpenseReceiptCard"_s);
    AppTheme::setStyle(card,
                       u"QFrame#ExpenseReceiptCard { background: @surface; border: 1px solid @border;"
                       u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::s);
    auto *image = new GalleryImageView(*m_expense.receiptImageUrl, GalleryImageView::Fit::cover, card);
    image->setObjectName(u"ExpenseReceiptImage"_s);
    image->setFixedHeight(200);
    image->setRadius(12);
    image->setColors(QColor(0xEE, 0xEE, 0xEE), QColor(0x9E, 0x9E, 0x9E));
    image->setFailedIcon(u"image"_s, 48);
    // Lets mouse events pass through the image to the card beneath. Otherwise the image, which
    // covers most of the card, could take the click and the full page would not open.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(image);
    auto *hint = new QHBoxLayout;
    hint->addStretch(1);
    auto *zoom = new QLabel(card);
    zoom->setPixmap(appIcon(u"search"_s, kDetailGrey).pixmap(16, 16));
    hint->addWidget(zoom);
    hint->addWidget(detailText(u"לחץ להגדלה"_s, u"color: @secondaryText; font-size: @fs(12);"_s, card));
    hint->addStretch(1);
    column->addLayout(hint);
    return card;
}

// Category, document type, date, payment, VAT and kind have a row for every expense; the other
// rows appear when their value is set. The test is for a missing value, so a text that is present
// but empty still gets a row.
QWidget *ExpenseDetailScreen::detailsCard(QWidget *parent)
{
    QFrame *card = detailCard(parent, u"ExpenseDetailsCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(detailText(u"פרטים"_s, u"color: @text; font-size: @fs(16); font-weight: 700;"_s, card));
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @border;"_s);
    column->addWidget(divider);
    // Adds one line with an icon, a small caption and the value. The last argument picks the icon
    // source: expense_view::glyph() by default, appIcon() when false, so it has to match the set
    // the icon name belongs to. Capturing by reference is fine because the lambda is used within
    // this function.
    const auto row = [&](const QString &iconName, const QString &label, const QString &value, bool material = true) {
        auto *line = new QWidget(card);
        line->setObjectName(u"ExpenseDetailRow"_s);
        // The rows share one object name, so the caption and value are also kept as properties, by
        // which a single row can be told apart and read without searching its labels.
        line->setProperty("rowLabel", label);
        line->setProperty("rowValue", value);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(AppTheme::Space::m);
        auto *glyph = new QLabel(line);
        glyph->setPixmap(
            (material ? expense_view::glyph(iconName, kDetailGrey) : appIcon(iconName, kDetailGrey)).pixmap(20, 20));
        layout->addWidget(glyph, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(detailText(label, u"color: @secondaryText; font-size: @fs(11);"_s, line));
        texts->addWidget(detailText(value, u"color: @text; font-size: @fs(14);"_s, line, u"ExpenseDetailValue"_s));
        layout->addLayout(texts, 1);
        column->addWidget(line);
    };
    const std::optional<ExpenseCategory> category = expense_view::builtInCategory(m_expense);
    // An expense for which builtInCategory() finds nothing shows the "not defined" text, so the
    // row stays in place.
    row(u"category"_s, u"קטגוריה"_s, category ? category->displayName() : u"לא מוגדר"_s);
    row(icon(m_expense.documentType), u"סוג מסמך"_s, label(m_expense.documentType));
    row(u"calendar"_s, u"תאריך"_s, expense_view::dayText(m_expense.expenseDate), false);
    if (m_expense.expenseTime)
        row(u"clock"_s, u"שעה"_s, *m_expense.expenseTime, false);
    if (m_expense.vendorName)
        row(u"shopping_cart"_s, u"ספק"_s, *m_expense.vendorName);
    if (m_expense.vendorId)
        row(u"document"_s, u"ח.פ. / ע.מ."_s, *m_expense.vendorId, false);
    if (m_expense.documentNumber)
        row(u"document_text"_s, u"מס' מסמך"_s, *m_expense.documentNumber, false);
    // The wallet name, when known, takes the place of the general name of the payment source,
    // while the icon still follows the source.
    row(icon(m_expense.paymentSource), u"אמצעי תשלום"_s, m_expense.walletName.value_or(label(m_expense.paymentSource)));
    if (m_expense.description)
        row(u"message_text"_s, u"תיאור"_s, *m_expense.description, false);
    row(u"receipt"_s, u"מע\"מ"_s, m_expense.hasVat ? u"כלול (17%)"_s : u"ללא מע\"מ"_s);
    row(m_expense.isCredit ? u"arrow_drop_down"_s : u"trending_up"_s, u"סוג"_s,
        m_expense.isCredit ? u"זיכוי/החזר"_s : u"הוצאה"_s, false);
    return card;
}

// Added by the constructor for the synced status. The sync time and the cash flow entry number are
// checked separately, so the card can show both, one or just its title.
QWidget *ExpenseDetailScreen::syncCard(QWidget *parent)
{
    QFrame *card = detailCard(parent, u"ExpenseSyncCard"_s, u"#E3F2FD"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *title = new QHBoxLayout;
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(u"cloud"_s, QColor(0x0D, 0x47, 0xA1)).pixmap(22, 22));
    title->addWidget(glyph);
    title->addWidget(
        detailText(u"סונכרן לתזרים מזומנים"_s, u"color: #0D47A1; font-size: @fs(15); font-weight: 700;"_s, card), 1);
    column->addLayout(title);
    // toString() formats the time in the zone the value already carries; nothing here converts it
    // to local time.
    if (m_expense.syncedAt)
        column->addWidget(detailText(u"תאריך סנכרון: "_s + m_expense.syncedAt->toString(u"dd/MM/yyyy HH:mm"_s),
                                     u"color: #0D47A1; font-size: @fs(12);"_s, card, u"ExpenseSyncTime"_s));
    if (m_expense.cashflowEntryId)
        column->addWidget(detailText(u"מזהה רשומת תזרים: "_s + QString::number(*m_expense.cashflowEntryId),
                                     u"color: #0D47A1; font-size: @fs(12);"_s, card, u"ExpenseSyncEntry"_s));
    return card;
}

// The constructor adds this card when the notes hold some text, so the empty fallback below is not
// what the user sees.
QWidget *ExpenseDetailScreen::notesCard(QWidget *parent)
{
    QFrame *card = detailCard(parent, u"ExpenseNotesCard"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *title = new QHBoxLayout;
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(u"note_add"_s, kDetailGrey).pixmap(20, 20));
    title->addWidget(glyph);
    title->addWidget(detailText(u"הערות"_s, u"color: @text; font-size: @fs(15); font-weight: 700;"_s, card), 1);
    column->addLayout(title);
    column->addWidget(detailText(m_expense.notes.value_or(QString()), u"color: @text; font-size: @fs(14);"_s, card,
                                 u"ExpenseNotesText"_s));
    return card;
}

// Gives the form a copy of the expense, so it does not depend on this screen. The navigator is
// checked before the form is created; in the other order, a page outside a navigator would leave a
// form that nobody owns.
QCoro::Task<> ExpenseDetailScreen::editExpense()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // This page counts as closed at once: the list reloads as the form opens.
    co_await navigator->pushReplacement(new AddExpenseScreen(m_expense), {u"/expenses/edit"_s});
}

// Opens the receipt over this page, which stays underneath. It does nothing without a navigator or
// a receipt address.
QCoro::Task<> ExpenseDetailScreen::viewReceiptFullScreen()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_expense.receiptImageUrl)
        co_return;
    // The callback is stored in the full page and may outlive this screen. The guarded pointer
    // turns null when the screen is destroyed, and the browser button then does nothing.
    const QPointer<ExpenseDetailScreen> self(this);
    co_await navigator->push(new ReceiptFullPage(*m_expense.receiptImageUrl,
                                                 [self] {
                                                     if (self)
                                                         self->openReceiptInBrowser();
                                                 }),
                             {u"/expenses/receipt"_s});
}

// Called from the button of the full page. If the address is missing, not allowed or not something
// the launcher can open, it returns without a message.
void ExpenseDetailScreen::openReceiptInBrowser()
{
    if (!m_expense.receiptImageUrl)
        return;
    // Only addresses the program may open: https, or this machine while the
    // backend is on it too.
    const QString address = *m_expense.receiptImageUrl;
    if (!isSecureReplyAddress(address))
        return;
    const QUrl url(address);
    if (UrlLauncher::instance().canOpen(url))
        UrlLauncher::instance().open(url);
}

// Runs one menu key to its end: the request, the message and, on success, closing the page. The
// key is taken by value because a coroutine keeps its own copy of such a parameter across waits,
// while a reference could point to a string that went away with the menu.
QCoro::Task<> ExpenseDetailScreen::handleMenuAction(QString action)
{
    const QPointer<ExpenseDetailScreen> self(this);
    AppScope *scope = AppScope::current();
    // The provider is held through a guarded pointer because the delete question can stay open for
    // a long time, and the provider may be gone when the answer comes.
    const QPointer<ExpenseProvider> holder = scope ? scope->expenses() : nullptr;
    const std::optional<QString> token = scope && scope->auth() ? scope->auth()->token() : std::nullopt;
    // Without a provider, a signed-in token or an id there is nothing to send, so it ends without
    // a message. An expense that has no id yet stops here.
    if (!holder || !token || !m_expense.id)
        co_return;
    // The id, like the token, is copied into the coroutine, so later steps do not read them from a
    // screen that may have been destroyed meanwhile.
    const qint64 id = *m_expense.id;
    bool ok = false;
    QString message;
    if (action == u"approve"_s) {
        ok = co_await holder->approveExpense(*token, id);
        message = ok ? u"ההוצאה אושרה"_s : u"שגיאה באישור ההוצאה"_s;
    } else if (action == u"sync"_s) {
        ok = co_await holder->syncExpense(*token, id);
        message = ok ? u"ההוצאה סונכרנה לתזרים"_s : u"שגיאה בסנכרון"_s;
    } else if (action == u"delete"_s) {
        // Deleting asks first; approving and syncing send their request straight away.
        auto *dialog =
            new ConfirmDialog(u"מחיקת הוצאה"_s, u"האם אתה בטוח שברצונך למחוק את ההוצאה?"_s, u"ביטול"_s, u"מחק"_s, true);
        dialog->setObjectName(u"ExpenseDeleteDialog"_s);
        const QVariant answer = co_await openPopup(this, dialog, u"/expenses/delete"_s);
        // A dialog closed without an answer gives an empty QVariant, which reads as false and
        // counts as no. The screen and the provider are checked again because both could have gone
        // while the dialog was open.
        if (!self || answer.toBool() != true || !holder)
            co_return;
        ok = co_await holder->deleteExpense(*token, id);
        message = ok ? u"ההוצאה נמחקה"_s : u"שגיאה במחיקה"_s;
    } else {
        // A key without a branch above ends here, before the message and the closing of the page.
        co_return;
    }
    // The request may finish after the user has left the page. The change then stands, but no
    // message is shown, and the members and navigator of the destroyed screen are not touched.
    if (!self)
        co_return;
    UiBridge::snack(message, ok ? SnackKind::success : SnackKind::failure);
    // Success closes the page, since it still shows the expense as it was before the action. After
    // a failure it stays open, so the user can try again. Nothing may use this screen after
    // popPage().
    if (ok)
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
}

} // namespace nuvela

#include "moc_expense_detail_screen.cpp"
