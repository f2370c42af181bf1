/*
 * Shows a month's quick expenses with totals by status, two filters and a card for each entry, and
 * lets the user add one from a photo or by hand, edit it or delete it. The tab requests no list
 * itself: fill() draws everything from the month it is given and from m_filter. Adding and editing
 * both go through openSheet(), whose sheet sends the request and closes with true. After that, or
 * after a deletion, the screen's loadAll() brings in fresh data. The coroutines hold QPointers
 * because the tab, the sheet or the screen may be destroyed during a wait.
 */
#include "screens/owner/finance/ledgers/finance_quick_expenses_tab.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/ledgers/finance_ledger_parts.h"
#include "services/api_service.h"
#include "services/finance/finance_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/page_drop_down.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/image_picker.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Each pair is (value, label): the value goes into the filter and the label is what the user sees.
// The static list is built on the first call and lives until the program ends, so returning a
// reference is fine.
const QList<QPair<QString, QString>> &quickStatusChoices()
{
    static const QList<QPair<QString, QString>> choices{
        {u"all"_s, u"הכל"_s}, {u"pending"_s, u"ממתין"_s}, {u"approved"_s, u"מאושר"_s}, {u"synced"_s, u"סונכרן"_s}};
    return choices;
}

const QList<QPair<QString, QString>> &quickPaymentChoices()
{
    static const QList<QPair<QString, QString>> choices{{u"all"_s, u"הכל"_s},
                                                        {u"cash"_s, u"מזומן"_s},
                                                        {u"credit"_s, u"אשראי"_s},
                                                        {u"transfer"_s, u"העברה"_s},
                                                        {u"check"_s, u"צ'ק"_s}};
    return choices;
}

QComboBox *quickFilterBox(const QString &objectName, const QList<QPair<QString, QString>> &choices,
                          const QString &current, QWidget *parent)
{
    auto *box = new PageDropDown(parent);
    box->setObjectName(objectName);
    page_parts::styleDropDown(box);
    for (const auto &choice : choices)
        box->addItem(choice.second, choice.first);
    // A value that is not among the choices gives -1, which max() turns into 0, the "all" entry at
    // the head of both lists.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

// Runs `onTap` when a left press is let go on the card (its buttons keep their own taps).
class QuickCardTap : public QObject {
public:
    // The card is the parent of this object and deletes it, so the code that creates one keeps no
    // pointer to it.
    QuickCardTap(QWidget *card, std::function<void()> onTap) : QObject(card), m_onTap(std::move(onTap))
    {
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees only events delivered to the card itself. Plain labels ignore the mouse
        // and Qt passes the event on to their parent, so a tap on the text counts too, whereas a
        // button accepts its own events and they stop there.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && m_onTap)
            m_onTap();
        // The base implementation returns false, so the card still handles the event in its usual
        // way.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

QLabel *quickThumbnail(const QString &address, QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(u"FinanceQuickThumb"_s);
    picture->setFixedSize(48, 48);
    picture->setAlignment(Qt::AlignCenter);
    // The icon is a placeholder that is set first and stays if the entry has no address, or if the
    // image is null or never arrives.
    picture->setPixmap(appIcon(u"money"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(28, 28));
    AppTheme::setStyle(picture, u"background: @cardTint; border-radius: 8px;"_s);
    if (address.isEmpty())
        return picture;
    // A fetched image can arrive after the card has been rebuilt and its label deleted, so the
    // callback holds a weak pointer and checks it.
    const QPointer<QLabel> guard(picture);
    const auto show = [guard](const QPixmap &image) {
        if (!guard || image.isNull())
            return;
        // The image is scaled until it covers the square and then cut from the top left corner. A
        // 200x100 photo becomes 96x48 and keeps its left half; a 100x200 one becomes 48x96 and
        // keeps its top.
        guard->setPixmap(
            image.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 48, 48));
        guard->setProperty("receiptShown", true);
    };
    // A picture already in the cache is put in place at once, without a fetch, which matters
    // because the cards are built again whenever the page is filled.
    const QPixmap held = NetworkImageCache::cached(address);
    if (!held.isNull())
        show(held);
    else
        NetworkImageCache::fetch(address, picture, show);
    return picture;
}

} // namespace

FinanceQuickExpensesTab::FinanceQuickExpensesTab(FinanceScreen *screen)
    : FinanceListTab(screen, u"FinanceQuickExpensesTab"_s, u"FinanceQuickList"_s)
{
}

QString FinanceQuickExpensesTab::state() const
{
    if (isLoading())
        return u"loading"_s;
    // "empty" means that no card is shown, which can also be the work of the filters in a month
    // that does have expenses.
    return cards().isEmpty() ? u"empty"_s : u"list"_s;
}

QList<QWidget *> FinanceQuickExpensesTab::cards() const
{
    return shownInList(u"FinanceQuickCard"_s);
}

QStringList FinanceQuickExpensesTab::sumTexts() const
{
    QStringList out;
    for (const QPointer<QLabel> &sum : m_sums)
        if (sum)
            out.append(sum->text());
    return out;
}

void FinanceQuickExpensesTab::setStatusFilter(const QString &status)
{
    // The value is stored before refresh() because fill() reads m_filter twice, to preselect the
    // drop-down and to choose the cards.
    m_filter.status = status;
    refresh();
}

void FinanceQuickExpensesTab::setPaymentFilter(const QString &payment)
{
    m_filter.payment = payment;
    refresh();
}

bool FinanceQuickExpensesTab::fill(const FinanceMonth &month, FinanceScreen *, QWidget *body)
{
    // fill() makes new amount labels, so the pointers from the previous round are dropped first;
    // otherwise sumTexts() could also list labels of the old page for as long as they exist.
    m_sums.clear();
    auto *buttons = new QHBoxLayout;
    QPushButton *camera = ledger_parts::filledButton(u"צלם קבלה"_s, u"FinanceQuickCamera"_s, body);
    camera->setIcon(appIcon(u"camera"_s, Qt::white));
    QPushButton *manual = ledger_parts::outlinedButton(u"הזן ידנית"_s, u"FinanceQuickManual"_s, body);
    manual->setIcon(appIcon(u"note_add"_s, QColor::fromRgba(AppTheme::kMain)));
    connect(camera, &QPushButton::clicked, this, [this] { openCamera(); });
    connect(manual, &QPushButton::clicked, this, [this] { openManualEntry(); });
    buttons->addWidget(camera, 1);
    buttons->addWidget(manual, 1);
    m_rows->addLayout(buttons);

    auto *filters = new QHBoxLayout;
    // The drop-downs are made anew on each fill and would fall back to "all" if the current choice
    // were not passed in from m_filter.
    QComboBox *status = quickFilterBox(u"FinanceQuickStatus"_s, quickStatusChoices(), m_filter.status, body);
    QComboBox *payment = quickFilterBox(u"FinanceQuickPayment"_s, quickPaymentChoices(), m_filter.payment, body);
    // activated is emitted only when the user picks an item, unlike currentIndexChanged, so
    // selecting an index in code does not start another refresh.
    connect(status, &QComboBox::activated, this,
            [this, status](int index) { setStatusFilter(status->itemData(index).toString()); });
    connect(payment, &QComboBox::activated, this,
            [this, payment](int index) { setPaymentFilter(payment->itemData(index).toString()); });
    filters->addWidget(labelledField(u"סטטוס"_s, status, body), 1);
    filters->addWidget(labelledField(u"אמצעי תשלום"_s, payment, body), 1);
    m_rows->addLayout(filters);

    auto *chips = new QWidget(body);
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    // One row for each chip: its caption, the key quickSum() adds up by, and the colour used for
    // both border and amount. "@main" is a theme name that the style helper resolves, and the
    // others are fixed colours.
    const struct {
        const char16_t *label;
        const char16_t *key;
        const char16_t *color;
    } sums[] = {{u"ממתין לאישור", u"pending", u"#F57C00"},
                {u"מאושר", u"approved", u"#2E7D32"},
                {u"סונכרן לתזרים", u"synced", u"#1976D2"},
                {u"סה\"כ החודש", u"total", u"@main"}};
    for (const auto &sum : sums) {
        auto *chip = new QFrame(chips);
        chip->setObjectName(u"FinanceQuickSum"_s);
        chip->setAttribute(Qt::WA_StyledBackground);
        // The rule is tied to the object name because QLabel derives from QFrame: an unscoped or
        // QFrame rule would draw the same border around the labels inside the chip.
        AppTheme::setStyle(chip,
                           u"#FinanceQuickSum { background: @surface; border: 1px solid %1;"
                           u" border-radius: 10px; }"_s.arg(QString::fromUtf16(sum.color)));
        auto *column = new QVBoxLayout(chip);
        column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
        column->addWidget(finance_parts::note(QString::fromUtf16(sum.label), chip));
        // The totals are taken from all of the month's entries, not from the filtered list below,
        // so they stay the same when a filter is changed.
        QLabel *amount =
            finance_parts::coloured(finance::money(ledger::quickSum(month.allEntries, QString::fromUtf16(sum.key)),
                                                   finance::MoneyPlaces::exact),
                                    QString::fromUtf16(sum.color), true, chip, 15);
        amount->setObjectName(u"FinanceQuickSumAmount"_s);
        column->addWidget(amount);
        flow->addWidget(chip);
        m_sums.append(amount);
    }
    m_rows->addWidget(chips);

    const QList<QJsonObject> shown = ledger::filteredQuickEntries(month.allEntries, m_filter);
    // The button depends on the entries left after filtering, so a filter that leaves no approved
    // entry hides it, and so does an empty list.
    const bool anyApproved = std::any_of(shown.cbegin(), shown.cend(), [](const QJsonObject &entry) {
        return ledger::quickStatus(entry) == u"approved"_s;
    });
    if (anyApproved) {
        QPushButton *sync = ledger_parts::outlinedButton(u"סנכרן לתזרים"_s, u"FinanceQuickSync"_s, body);
        sync->setIcon(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kOfflineBlue)));
        connect(sync, &QPushButton::clicked, this, [] { UiBridge::snack(u"סנכרון לתזרים — בקרוב"_s); });
        m_rows->addWidget(sync);
    }

    for (const QJsonObject &entry : shown) {
        QVBoxLayout *column = nullptr;
        QFrame *frame = finance_parts::card(u"FinanceQuickCard"_s, body, &column);
        const qint64 id = ledger::intOf(entry.value(u"id"_s));
        auto *row = new QHBoxLayout;
        row->setSpacing(AppTheme::Space::m);
        row->addWidget(quickThumbnail(ledger::quickReceiptAddress(entry), frame), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title =
            finance_parts::coloured(ledger::quickTitle(entry, u"(ללא כותרת)"_s), u"@text"_s, true, frame, 15);
        title->setObjectName(u"FinanceQuickTitle"_s);
        title->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(finance_parts::note(ledger::quickSubtitle(entry), frame, u"FinanceQuickLine"_s));
        row->addLayout(texts, 1);
        // The amount is negated so that an expense reads as money going out: an entry of 50 is
        // formatted as a change of -50.
        QLabel *amount =
            finance_parts::coloured(finance::moneyChange(-ledger::quickAmount(entry), finance::MoneyPlaces::exact),
                                    u"@errorStrong"_s, true, frame, 15);
        amount->setObjectName(u"FinanceQuickAmount"_s);
        row->addWidget(amount, 0, Qt::AlignVCenter);
        const ledger::QuickBadge badge = ledger::quickBadge(ledger::quickStatus(entry));
        row->addWidget(ledger_parts::badge(badge.text, badge.color, u"FinanceQuickBadge"_s, frame), 0,
                       Qt::AlignVCenter);
        // An entry without an id can be neither edited nor deleted.
        if (id >= 1) {
            auto *more = new QToolButton(frame);
            more->setObjectName(u"FinanceQuickMenu"_s);
            more->setIcon(appIcon(u"more_vert"_s, QColor::fromRgba(AppTheme::kText)));
            more->setAutoRaise(true);
            // InstantPopup opens the menu on the press itself. The button accepts the mouse, so
            // using the menu does not also open the edit sheet through the card's tap.
            more->setPopupMode(QToolButton::InstantPopup);
            more->setAccessibleName(u"פעולות"_s);
            // setMenu() does not take ownership, so the menu gets the button as its parent and is
            // deleted along with it.
            auto *menu = new QMenu(more);
            QAction *edit = menu->addAction(appIcon(u"edit"_s, QColor::fromRgba(AppTheme::kText)), u"עריכה"_s);
            QAction *remove =
                menu->addAction(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kErrorStrong)), u"מחיקה"_s);
            // The handlers copy the entry, so they do not depend on the month's list, which may be
            // replaced while this card is still on the screen.
            connect(edit, &QAction::triggered, this, [this, entry] { openManualEntry(entry); });
            connect(remove, &QAction::triggered, this, [this, entry] { deleteQuickExpense(entry); });
            more->setMenu(menu);
            row->addWidget(more, 0, Qt::AlignVCenter);
            frame->setCursor(Qt::PointingHandCursor);
            frame->setProperty("quickEntryId", id);
            // The tap handler is a plain std::function, without the automatic disconnect a signal
            // connection gets from its context object, so it has to check for itself that the tab
            // still exists.
            const QPointer<FinanceQuickExpensesTab> tab(this);
            new QuickCardTap(frame, [tab, entry] {
                if (tab)
                    tab->openManualEntry(entry);
            });
        }
        column->addLayout(row);
        m_rows->addWidget(frame);
    }
    // The message is added below the filters and totals instead of replacing them, so a user whose
    // filter matches nothing can still change it.
    if (shown.isEmpty()) {
        QWidget *empty = list_parts::emptyPage(
            body, u"FinanceQuickEmpty"_s, u"money"_s,
            {{u"אין הוצאות עדיין"_s, u"color: @text; font-size: @fs(17);"_s},
             {u"צלם קבלה או הזן ידנית להתחלה"_s, u"color: @secondaryText; font-size: @fs(13);"_s}});
        m_rows->addWidget(empty);
    }
    return true;
}

QCoro::Task<> FinanceQuickExpensesTab::openManualEntry(std::optional<QJsonObject> existing)
{
    // An entry without an id has nowhere to send its changes.
    if (existing && ledger::intOf(existing->value(u"id"_s)) < 1)
        co_return;
    // Without an entry the sheet opens blank, as for a new expense. The receipt arguments stay
    // empty here because only openCamera() has a photo to pass.
    co_await openSheet(std::move(existing), std::nullopt, std::nullopt, {});
}

QCoro::Task<> FinanceQuickExpensesTab::openCamera()
{
    const QPointer<FinanceQuickExpensesTab> self(this);
    ImagePickLimits limits;
    // The photo travels inside the request: kept to a size the backend takes.
    limits.maxWidth = 1600;
    limits.maxHeight = 1600;
    limits.quality = 85;
    std::optional<PickedImage> photo;
    // A failure of the picker is reported, while a return without a photo ends quietly below, as
    // there is nothing to tell the user.
    try {
        photo = co_await ImagePicker::instance().pick(this, ImageSource::camera, limits);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!photo || !self)
        co_return;
    QFile file(photo->path);
    QByteArray bytes;
    // If the file cannot be opened, bytes stays empty and shares the message given below for a
    // file without content.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    const QString name = QFileInfo(photo->path).fileName();
    // The temporary photo is deleted after its bytes are read but before they are checked, so it
    // does not stay behind when reading failed. A file that is not marked temporary is left alone.
    if (photo->temporary)
        QFile::remove(photo->path);
    if (bytes.isEmpty()) {
        UiBridge::snack(u"לא ניתן לקרוא את הקובץ"_s, SnackKind::failure);
        co_return;
    }
    // The photo is passed twice: as Base64 text for the request and as raw bytes for the preview
    // in the sheet. Base64 turns every 3 bytes into 4 characters, so 300 KB become about 400 KB,
    // which is why the limits above matter.
    co_await openSheet(std::nullopt, QString::fromLatin1(bytes.toBase64()), name, bytes);
}

QCoro::Task<> FinanceQuickExpensesTab::openSheet(std::optional<QJsonObject> existing,
                                                 std::optional<QString> receiptBase64,
                                                 std::optional<QString> receiptName, QByteArray receiptBytes)
{
    const QPointer<FinanceQuickExpensesTab> self(this);
    const QPointer<FinanceScreen> frame = screen();
    if (!frame)
        co_return;
    // The values are matched to the members of Setup by position. The two receipt strings have the
    // same type, so swapping them would still compile; keep this order in step with the
    // declaration.
    FinanceQuickExpenseSheet::Setup setup{
        frame->month().categoryList, frame->month().period,   std::move(existing), std::move(receiptBase64),
        std::move(receiptName),      std::move(receiptBytes), frame->owner(),      AppScope::apiFor(this)};
    auto *sheet = new FinanceQuickExpenseSheet(std::move(setup));
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/owner/finance/quick-expense"_s);
    // The tab and the screen are checked separately after the wait, and anything but a true answer
    // means that nothing was saved, so no reload is needed.
    if (!self || !frame || !answer.isValid() || !answer.toBool())
        co_return;
    // The whole screen is reloaded because the tab draws from the screen's month data and has no
    // list of its own to correct.
    co_await frame->loadAll();
}

QCoro::Task<> FinanceQuickExpensesTab::deleteQuickExpense(QJsonObject entry)
{
    const qint64 id = ledger::intOf(entry.value(u"id"_s));
    if (id < 1)
        co_return;
    const QPointer<FinanceQuickExpensesTab> self(this);
    const QString name = ledger::quickTitle(entry, u"הוצאה"_s);
    const bool yes = co_await ledger_parts::confirmDelete(this, u"מחיקת הוצאה"_s,
                                                          u"למחוק את \"%1\"? פעולה זו לא ניתנת לביטול."_s.arg(name),
                                                          u"FinanceQuickDeleteDialog"_s);
    // The dialog may have outlived the tab, so self is checked before screen() and apiFor() use it
    // below.
    if (!self || !yes)
        co_return;
    // The session is read after the question is answered, so the request carries the token held at
    // that moment, however long the dialog stood open. A missing screen, owner or token gives an
    // empty string.
    const QPointer<FinanceScreen> frame = screen();
    const QString session = frame && frame->owner() ? frame->owner()->token().value_or(QString()) : QString();
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    try {
        co_await client->ownerDeleteQuickExpense(session, id);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        // On failure the screen is not reloaded and the card stays, matching an entry that was not
        // reported as deleted.
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"\"%1\" נמחקה"_s.arg(name));
    if (frame)
        co_await frame->loadAll();
}

// m_owner is read from m_setup because the parameter has been moved from by then. This needs
// m_setup to be declared before m_owner, as members are initialised in the order of declaration.
FinanceQuickExpenseSheet::FinanceQuickExpenseSheet(Setup setup, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_setup(std::move(setup)),
      m_owner(m_setup.owner)
{
    setObjectName(u"FinanceQuickExpenseSheet"_s);
    setLayoutDirection(Qt::RightToLeft);
    QWidget *box = panel();
    auto *title = new QLabel(isEdit() ? u"עריכת הוצאה"_s : u"הוצאה מהירה"_s, box);
    title->setObjectName(u"FinanceQuickSheetTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: 700;"_s);
    content()->addWidget(title);
    content()->addWidget(finance_parts::note(isEdit() ? u"עדכון פרטי הוצאה"_s : u"מהיר ופשוט"_s, box));

    if (!m_setup.receiptBytes.isEmpty()) {
        QPixmap photo;
        photo.loadFromData(m_setup.receiptBytes);
        m_receipt = new QLabel(box);
        m_receipt->setObjectName(u"FinanceQuickReceipt"_s);
        m_receipt->setFixedHeight(120);
        m_receipt->setAlignment(Qt::AlignCenter);
        // Bytes that cannot be decoded as an image leave the preview blank at its fixed height;
        // the receipt text in m_setup is not affected by that and is still sent.
        if (!photo.isNull())
            m_receipt->setPixmap(photo.scaledToHeight(120, Qt::SmoothTransformation));
        content()->addWidget(m_receipt);
    }

    const ledger::QuickPreset preset =
        m_setup.existing ? ledger::quickPreset(*m_setup.existing) : ledger::QuickPreset{};
    m_amount = new QLineEdit(preset.amount, box);
    m_amount->setObjectName(u"FinanceQuickAmountField"_s);
    // The hint only suggests a keyboard on touch devices and blocks no characters. Whether the
    // text is a usable amount is decided in submit().
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setMaxLength(20);
    auto *amountRow = new QWidget(box);
    auto *amountLine = new QHBoxLayout(amountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->addWidget(finance_parts::coloured(u"₪"_s, u"@secondaryText"_s, true, amountRow, 16));
    amountLine->addWidget(m_amount, 1);
    content()->addWidget(labelledField(u"סכום"_s, amountRow, box));

    m_description = new QPlainTextEdit(preset.description, box);
    m_description->setObjectName(u"FinanceQuickDescription"_s);
    m_description->setPlaceholderText(u"למשל: קניות במכולת"_s);
    m_description->setTabChangesFocus(true);
    // Room for two lines plus 20 pixels for frame and margins: with a line spacing of 18 the field
    // is 18 * 2 + 20 = 56 high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 20);
    content()->addWidget(labelledField(u"תיאור"_s, m_description, box));

    // Without categories there is no drop-down and m_category stays null, which submit() has to
    // allow for.
    if (!m_setup.categories.isEmpty()) {
        m_category = new PageDropDown(box);
        m_category->setObjectName(u"FinanceQuickCategory"_s);
        page_parts::styleDropDown(m_category);
        // This item is added without data, so currentData() is invalid while it is selected;
        // submit() reads that as "no category".
        m_category->addItem(u"ללא"_s);
        for (const finance::CategoryOption &option :
             finance::categoryOptions(m_setup.categories, finance::EntryKind::expense))
            m_category->addItem(option.label, option.id);
        // Without a stored category the selection stays on the first item, the one without data. A
        // stored id of 7 that is no longer listed gets an item of its own that carries 7 as data,
        // so saving sends 7 again.
        if (preset.categoryId) {
            int index = m_category->findData(*preset.categoryId);
            if (index < 0) {
                // A category the list no longer holds stays the entry's until another is chosen.
                m_category->addItem(u"קטגוריה %1"_s.arg(*preset.categoryId), *preset.categoryId);
                index = m_category->count() - 1;
            }
            m_category->setCurrentIndex(index);
        }
        content()->addWidget(labelledField(u"קטגוריה"_s, m_category, box));
    }

    m_save = ledger_parts::filledButton(u"שמור"_s, u"FinanceQuickSave"_s, box);
    m_save->setMinimumHeight(AppTheme::scaledPx(48));
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_save);
    m_amount->setFocus();
}

// Flag, button state and caption change together here. Every way out of submit() that leaves the
// sheet alive after a request has to call this with false, or the sheet could not be submitted
// again.
void FinanceQuickExpenseSheet::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_save->setEnabled(!submitting);
    m_save->setText(submitting ? u"⏳"_s : u"שמור"_s);
}

QCoro::Task<> FinanceQuickExpenseSheet::submit()
{
    if (m_submitting)
        co_return;
    const QPointer<FinanceQuickExpenseSheet> self(this);
    // The amount is parsed before the sheet is locked, so a rejected one leaves it ready for
    // correction and sends nothing.
    const std::optional<double> amount = finance::typedAmount(m_amount->text());
    if (!amount) {
        UiBridge::snack(u"נא להזין סכום תקין"_s, SnackKind::failure);
        co_return;
    }
    std::optional<qint64> categoryId;
    // The drop-down may not exist, and its first item has no data. In both cases categoryId stays
    // unset, which differs from an id of 0.
    if (m_category && m_category->currentData().isValid())
        categoryId = m_category->currentData().toLongLong();
    const QString description = m_description->toPlainText();
    setSubmitting(true);
    // An edit goes straight to the backend client, which reports failure by throwing, whereas a
    // new expense goes through the owner provider below and is judged by its reply. The update
    // body holds amount, description and category only; period and receipt belong to the add.
    if (isEdit()) {
        const qint64 id = ledger::intOf(m_setup.existing->value(u"id"_s));
        const QString session = m_owner ? m_owner->token().value_or(QString()) : QString();
        const std::shared_ptr<ApiService> client = m_setup.api;
        try {
            co_await client->ownerUpdateQuickExpense(session, id,
                                                     ledger::quickUpdateBody(*amount, description, categoryId));
        } catch (...) {
            // The request may end after the sheet is gone, so the members are touched only when it
            // still exists.
            if (self) {
                setSubmitting(false);
                UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
            }
            co_return;
        }
        if (!self)
            co_return;
        setSubmitting(false);
        finish(true);
        UiBridge::snack(u"ההוצאה עודכנה"_s);
        co_return;
    }
    // A local weak pointer to the provider remains valid to test after the wait, when the provider
    // may have been destroyed; its error text is read only if it is still there.
    const QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->addExpense(ledger::quickAddBody(*amount, description, m_setup.period, categoryId,
                                                                m_setup.receiptBase64, m_setup.receiptName));
    // If the sheet was closed during the request, nothing is reported, whether the expense was
    // added or not.
    if (!self)
        co_return;
    setSubmitting(false);
    if (!reply) {
        // Nothing was saved: without a session there is no error text
        // either, and the sheet must not report a save.
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"לא מחובר"_s, SnackKind::failure);
        co_return;
    }
    // The true answer is what makes openSheet() reload the screen, so the new expense appears
    // there with the next fill.
    finish(true);
    UiBridge::snack(u"ההוצאה נוספה בהצלחה"_s);
}

} // namespace nuvela

#include "moc_finance_quick_expenses_tab.cpp"
