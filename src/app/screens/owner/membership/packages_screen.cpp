/*
 * Shows the message balance per channel and sells packages in two ways. PackagesScreen keeps the
 * last reply in m_balance, and render() rebuilds the whole list from it through balanceCard() and
 * buyColumn(). A package button starts buyCardcom(), which opens a payment page through
 * UrlLauncher, or buyBank(), which shows the account details in a BankInfoDialog and waits for it
 * to close. The dialog uploads a proof of the transfer and, once that succeeds, closes and calls
 * back into the screen to load() again. m_buying marks the package being bought while either
 * purchase runs.
 */
#include "screens/owner/membership/packages_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/file_picker.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace packages {

// Prices are in agorot and come to 4 per SMS and 12 per WhatsApp message: 2500 x 4 = 10000, 2500 x
// 12 = 30000. They are for display; a purchase sends just the channel and the quantity. The order
// here is the order of the buttons within a column.
const QList<Package> &priceTable()
{
    static const QList<Package> table{
        {u"sms"_s, 2500, 10000},      {u"sms"_s, 5000, 20000},        {u"sms"_s, 7500, 30000},
        {u"sms"_s, 10000, 40000},     {u"whatsapp"_s, 2500, 30000},   {u"whatsapp"_s, 5000, 60000},
        {u"whatsapp"_s, 7500, 90000}, {u"whatsapp"_s, 10000, 120000},
    };
    return table;
}

// Rounds to whole shekels, so 30000 gives ₪300 and 9950 gives ₪100.
QString shownPrice(int agorot)
{
    return u"₪"_s + QString::number(qRound(agorot / 100.0));
}

// A missing channel gives an empty object and so zeros throughout, which balanceCard() shows as no
// package, without a bar.
ChannelBalance channelBalance(const QJsonObject &balance, const QString &channel)
{
    const QJsonObject entry = balance.value(channel).toObject();
    const auto whole = [&entry](const QString &key) -> qint64 {
        const QJsonValue value = entry.value(key);
        // Fractions are dropped toward zero, 12.9 giving 12, and a number sent as text counts as
        // 0.
        return value.isDouble() ? qint64(std::trunc(value.toDouble())) : 0;
    };
    ChannelBalance out;
    out.remaining = whole(u"remaining"_s);
    out.total = whole(u"total_purchased"_s);
    // Keeps used between 0 and total even when the counts disagree: total 2500 with remaining 2600
    // gives 0, with remaining -100 gives 2500. The inner max matters because std::clamp is
    // undefined when its upper bound lies below the lower one, as a negative total would make it.
    out.used = std::clamp<qint64>(out.total - out.remaining, 0, std::max<qint64>(out.total, 0));
    const QJsonValue expiry = entry.value(u"earliest_expiry"_s);
    out.expiry = expiry.isString() ? expiry.toString()
        : expiry.isDouble()        ? QString::number(expiry.toDouble())
                                   : QString();
    return out;
}

QString bankDialogTitle(const QString &channel, int quantity, const QString &amount)
{
    return u"🏦 "_s + (channel == u"whatsapp"_s ? u"WhatsApp"_s : u"SMS"_s) + u" · "_s + QString::number(quantity)
        + u" הודעות · ₪"_s + amount;
}

// Keeps a fixed order and skips absent or null fields. The bank number has no line of its own: it
// stands in brackets after the bank's name, so without bank_name it is left out.
QStringList bankLines(const QJsonObject &bank)
{
    const auto present = [&bank](const QString &key) {
        const QJsonValue value = bank.value(key);
        return !value.isUndefined() && !value.isNull();
    };
    const auto text = [&bank](const QString &key) {
        const QJsonValue value = bank.value(key);
        return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
    };
    QStringList lines;
    if (present(u"bank_name"_s))
        lines << u"בנק: "_s + text(u"bank_name"_s)
                + (present(u"bank_number"_s) ? u" ("_s + text(u"bank_number"_s) + u")"_s : QString());
    if (present(u"branch"_s))
        lines << u"סניף: "_s + text(u"branch"_s);
    if (present(u"account"_s))
        lines << u"חשבון: "_s + text(u"account"_s);
    if (present(u"account_name"_s))
        lines << u"שם בעל החשבון: "_s + text(u"account_name"_s);
    return lines;
}

} // namespace packages

namespace {

QString channelLabel(const QString &channel)
{
    return channel == u"whatsapp"_s ? u"💬 WhatsApp"_s : u"📱 SMS"_s;
}

// Plain text is forced because QLabel otherwise guesses the format, and error messages or bank
// details from a reply could then be rendered as markup.
QLabel *packText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, style);
    return label;
}

// The rule is bound to the object name because QLabel derives from QFrame: a bare QFrame selector
// would also put the background and border on the texts inside the card.
QFrame *packCard(const QString &name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    AppTheme::setStyle(
        card, u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(name));
    return card;
}

} // namespace

BankInfoDialog::BankInfoDialog(qint64 packageId, QJsonObject bank, QString amount, QString channel, int quantity,
                               std::function<void()> afterUpload, QPointer<AuthProvider> auth, QWidget *parent)
    : DismissibleModalCard(packages::bankDialogTitle(channel, quantity, amount), QString(), parent),
      m_packageId(packageId),
      m_afterUpload(std::move(afterUpload)),
      m_auth(std::move(auth))
{
    setObjectName(u"BankInfoDialog"_s);
    body()->addWidget(packText(u"פרטי חשבון להעברה:"_s, u"color: @text; font-weight: 700;"_s, this));
    for (const QString &line : packages::bankLines(bank))
        body()->addWidget(packText(line, u"color: @text;"_s, this, u"BankInfoLine"_s));
    body()->addWidget(packText(u"אחרי ביצוע ההעברה — צלם/י או הורד/י את אישור ההעברה והעלה/י כאן. צוות התמיכה יאשר תוך "
                               u"24 שעות והחבילה תופעל."_s,
                               u"color: @secondaryText; font-size: @fs(13);"_s, this));
    m_error = packText(QString(), u"color: #C62828;"_s, this, u"BankInfoError"_s);
    m_error->hide();
    body()->addWidget(m_error);
    m_close = new QPushButton(u"סגור"_s, this);
    m_close->setObjectName(u"BankInfoClose"_s);
    m_close->setProperty("buttonStyle", u"text"_s);
    connect(m_close, &QPushButton::clicked, this, [this] { finish(); });
    m_upload = new QPushButton(u"⬆ העלה אסמכתא"_s, this);
    m_upload->setObjectName(u"BankInfoUpload"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] { pickAndUpload(); });
    actions()->addWidget(m_close);
    actions()->addWidget(m_upload);
}

// Both buttons are locked while m_uploading is set, which covers the time in the file picker as
// well as the upload.
void BankInfoDialog::render()
{
    m_close->setEnabled(!m_uploading);
    m_upload->setEnabled(!m_uploading);
    m_upload->setText(m_uploading ? u"מעלה…"_s : u"⬆ העלה אסמכתא"_s);
}

// Returns to the idle state after a cancelled pick, an oversized file or a failed upload, so the
// user can try again in the same dialog. Each of these ends emits uploadEnded(), as success does;
// a dialog destroyed meanwhile ends without it.
QCoro::Task<> BankInfoDialog::pickAndUpload()
{
    const QPointer<BankInfoDialog> self(this);
    m_uploading = true;
    m_error->hide();
    render();
    const std::optional<QString> path =
        co_await FilePicker::instance().pick(this, u"בחירת אסמכתא"_s, {u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s});
    if (!self)
        co_return;
    if (!path) {
        m_uploading = false;
        render();
        Q_EMIT uploadEnded();
        co_return;
    }
    // The limit is 5 x 1024 x 1024 bytes, and a file of exactly that size still passes. Testing
    // before the upload means an oversized file costs no request.
    if (QFileInfo(*path).size() > 5'242'880) {
        m_error->setText(u"הקובץ גדול מ-5MB"_s);
        m_error->show();
        m_uploading = false;
        render();
        Q_EMIT uploadEnded();
        co_return;
    }
    const QString token = m_auth && m_auth->token() ? *m_auth->token() : QString();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        co_await api.uploadPackageProof(token, m_packageId, *path);
    } catch (const std::exception &error) {
        failure = friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        m_uploading = false;
        render();
        Q_EMIT uploadEnded();
        co_return;
    }
    // m_uploading stays set on success, so the buttons remain locked until the dialog is gone.
    UiBridge::snack(u"✅ האסמכתא נשלחה — תמיכה תאשר תוך 24 שעות"_s, SnackKind::success);
    // The dialog closes and the screen reloads the balance.
    const std::function<void()> after = m_afterUpload;
    // The callback was copied to a local above because the dialog's members are not to be relied
    // on once finish() has closed it; after that call only the copy is used.
    Q_EMIT uploadEnded();
    finish(true);
    if (after)
        after();
}

// The body's pages must be added in the order render() expects: 0 spinner, 1 error, 2 list. The
// final render() needs m_refresh and m_list, which addRefreshAction() and centredRowsScroll()
// supply, so it comes after both.
PackagesScreen::PackagesScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"PackagesScreen"_s);
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    const QString title = u"📦 חבילות תקשורת"_s;
    QVBoxLayout *column = page_parts::pageColumn(this, title);
    auto *bar = new NuvelaAppBar(title, this);
    m_refresh = bar->addRefreshAction(u"PackagesRefresh"_s, u"רענן"_s, [this] { load(); });
    column->addWidget(bar);
    m_body = new QStackedWidget(this);
    m_body->addWidget(list_parts::spinnerPage(m_body));
    m_errorText = packText(QString(), u"color: @text; padding: 24px;"_s, m_body, u"PackagesError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_errorText);
    QScrollArea *scroll = list_parts::centredRowsScroll(m_body, u"PackagesList"_s, AppTheme::Space::m, &m_list);
    ScreenA11y::body(scroll, title);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
}

void PackagesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

QString PackagesScreen::token() const
{
    return m_auth && m_auth->token() ? *m_auth->token() : QString();
}

// The earlier m_balance survives a failed reload but is not shown: render() stops at the error
// page until a later load succeeds.
QCoro::Task<> PackagesScreen::load()
{
    const QPointer<PackagesScreen> self(this);
    m_loading = true;
    m_error.reset();
    render();
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.getPackagesBalance(token());
    } catch (const std::exception &error) {
        failure = friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure)
        m_error = failure;
    else
        m_balance = reply;
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// The channel is taken by value because the first render() clears the button whose click handler
// owns the original, while a copy lives on in the coroutine's frame.
QCoro::Task<> PackagesScreen::buyCardcom(QString channel, int quantity)
{
    const QPointer<PackagesScreen> self(this);
    m_buying = std::make_pair(channel, quantity);
    render();
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        const QJsonObject reply = co_await api.buyPackageCardcom(token(), channel, quantity);
        const QString address = reply.value(u"payment_page_url"_s).toString();
        // Strict parsing turns a malformed address invalid. A relative one still parses as valid,
        // which is why the scheme is tested too.
        const QUrl url(address, QUrl::StrictMode);
        // The empty branch covers a screen destroyed during the request: no message and no payment
        // page follow.
        if (!self) {
        } else if (address.isEmpty()) {
            UiBridge::snack(u"Cardcom לא החזיר כתובת תשלום"_s, SnackKind::failure);
        } else if (!url.isValid() || url.scheme().isEmpty()) {
            UiBridge::snack(u"כתובת התשלום שגויה"_s, SnackKind::failure);
        } else if (!UrlLauncher::instance().open(url)) {
            UiBridge::snack(u"לא הצלחנו לפתוח את עמוד התשלום"_s, SnackKind::failure);
        }
    } catch (const std::exception &error) {
        if (self)
            UiBridge::snack(u"שגיאת רכישה: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
    if (!self)
        co_return;
    m_buying.reset();
    render();
    Q_EMIT buyEnded();
}

// m_buying stays set until the dialog is closed, not just until the reply arrives, so the
// package's buttons show "…" behind it.
QCoro::Task<> PackagesScreen::buyBank(QString channel, int quantity)
{
    const QPointer<PackagesScreen> self(this);
    m_buying = std::make_pair(channel, quantity);
    render();
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
        ApiService &api = *client;
        reply = co_await api.buyPackageBank(token(), channel, quantity);
    } catch (const std::exception &error) {
        failure = friendlyErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure) {
        UiBridge::snack(u"שגיאת יצירת בקשת תשלום: "_s + *failure, SnackKind::failure);
    } else {
        const QJsonValue id = reply.value(u"package_id"_s);
        const QJsonValue amount = reply.value(u"amount_ils"_s);
        auto *dialog = new BankInfoDialog(
            id.isDouble() ? qint64(id.toDouble()) : 0, reply.value(u"bank_info"_s).toObject(),
            amount.isString()       ? amount.toString()
                : amount.isDouble() ? QString::number(amount.toDouble())
                                    : QString(),
            channel, quantity,
            [self] {
                // The callback holds the guarded pointer rather than this, since it runs from the
                // dialog, which may outlast the screen.
                if (self)
                    self->load();
            },
            m_auth);
        m_dialog = dialog;
        // The reload after an upload can overlap with this wait. The order does not matter:
        // render() reads the current m_loading and m_buying, so whichever coroutine ends last
        // draws the final state.
        co_await openPopup(this, dialog, u"/packages/bank"_s);
        if (!self)
            co_return;
    }
    m_buying.reset();
    render();
    Q_EMIT buyEnded();
}

// While loading or on an error it returns early and leaves the old rows in the hidden list. The
// refresh action is locked only while loading, so a failed load can be retried.
void PackagesScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    if (m_loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorText->setText(u"שגיאה בטעינה: "_s + *m_error);
        m_body->setCurrentIndex(1);
        return;
    }
    m_body->setCurrentIndex(2);
    // The rows and the closing stretch are built anew each time; without clearing, another
    // render() would append a second set.
    page_parts::clearLayout(m_list);
    QWidget *page = m_list->parentWidget();
    const QString note = u"color: @secondaryText; font-size: @fs(13);"_s;
    const QString heading = u"color: @text; font-size: @fs(17); font-weight: 700;"_s;
    m_list->addWidget(packText(u"מצב חבילות התקשורת של המעון. כל שליחת SMS/WhatsApp להורים או לעובדים צורכת קרדיט "
                               u"אחד. OTP של מנהלים-חברי עמותה ניתן ללא חבילה על חשבון העמותה."_s,
                               note, page));
    m_list->addWidget(balanceCard(u"sms"_s, page));
    m_list->addWidget(balanceCard(u"whatsapp"_s, page));
    for (const bool card : {true, false}) {
        m_list->addWidget(
            packText(card ? u"💳 רכישה — תשלום מיידי (Cardcom)"_s : u"🏦 רכישה — העברה בנקאית"_s, heading, page));
        m_list->addWidget(packText(card ? u"בחר/י כמות וערוץ → ייפתח עמוד תשלום מאובטח של Cardcom. החבילה תופעל "
                                          u"אוטומטית אחרי תשלום."_s
                                        : u"בחר/י כמות → נציג פרטי חשבון בנק → בצע/י העברה → העלה/י אסמכתא → תמיכה "
                                          u"מאשרת תוך 24 שעות."_s,
                                   note, page));
        auto *columns = new QHBoxLayout;
        columns->addWidget(buyColumn(u"sms"_s, card, page), 1);
        columns->addWidget(buyColumn(u"whatsapp"_s, card, page), 1);
        m_list->addLayout(columns);
    }
    m_list->addStretch(1);
}

QWidget *PackagesScreen::balanceCard(const QString &channel, QWidget *parent)
{
    const packages::ChannelBalance balance = packages::channelBalance(m_balance, channel);
    QFrame *card = packCard(u"PackagesBalanceCard"_s, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    auto *top = new QHBoxLayout;
    top->addWidget(packText(channelLabel(channel), u"color: @text; font-weight: 700;"_s, card), 1);
    // remaining decides this text and total decides the bar, so a used-up package of 2500 reads as
    // no package here together with a full bar, 2500 of 2500.
    top->addWidget(balance.remaining <= 0
                       ? packText(u"אין חבילה"_s, u"color: @secondaryText;"_s, card, u"PackagesRemaining"_s)
                       : packText(QString::number(balance.remaining) + u" נותרו"_s,
                                  u"color: #2E7D32; font-weight: 600;"_s, card, u"PackagesRemaining"_s));
    column->addLayout(top);
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so the bar is left out when
    // nothing was purchased.
    if (balance.total > 0) {
        auto *bar = new QProgressBar(card);
        bar->setObjectName(u"PackagesUsedBar"_s);
        // QProgressBar takes int, so the 64-bit counts are capped before the cast; the text below
        // shows the uncapped ones.
        bar->setRange(0, int(std::min<qint64>(balance.total, 1'000'000'000)));
        bar->setValue(int(std::min<qint64>(balance.used, 1'000'000'000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        column->addWidget(bar);
        column->addWidget(packText(u"נוצלו %1 מתוך %2"_s.arg(balance.used).arg(balance.total),
                                   u"color: @secondaryText; font-size: @fs(13);"_s, card, u"PackagesUsed"_s));
    }
    if (!balance.expiry.isEmpty())
        column->addWidget(packText(u"תוקף עד "_s + balance.expiry, u"color: @secondaryText; font-size: @fs(13);"_s,
                                   card, u"PackagesExpiry"_s));
    return card;
}

QWidget *PackagesScreen::buyColumn(const QString &channel, bool card, QWidget *parent)
{
    QFrame *box = packCard(u"PackagesBuyColumn"_s, parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(packText(channelLabel(channel), u"color: @text; font-weight: 700;"_s, box));
    for (const packages::Package &package : packages::priceTable()) {
        if (package.channel != channel)
            continue;
        // m_buying holds no payment method, so the card button and the bank button of the same
        // package are both marked.
        const bool buying = m_buying && m_buying->first == channel && m_buying->second == package.quantity;
        auto *button = new QPushButton(box);
        button->setObjectName(card ? u"PackagesBuyCard"_s : u"PackagesBuyBank"_s);
        button->setProperty("channel", channel);
        button->setProperty("quantity", package.quantity);
        button->setEnabled(!buying);
        button->setCursor(Qt::PointingHandCursor);
        // The button has no text of its own; labels in a layout inside it put the quantity and the
        // price at opposite edges. Plain labels ignore mouse presses, which pass on to the button.
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(12, 6, 12, 6);
        const QString color = card ? u"white"_s : u"@text"_s;
        if (buying) {
            line->addWidget(packText(u"…"_s, u"color: %1;"_s.arg(color), button), 1, Qt::AlignCenter);
        } else {
            line->addWidget(
                packText(QString::number(package.quantity) + u" הודעות"_s, u"color: %1;"_s.arg(color), button), 1);
            line->addWidget(packText(packages::shownPrice(package.agorot), u"color: %1; font-weight: 700;"_s.arg(color),
                                     button, u"PackagesPrice"_s));
        }
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it, so the labels need an explicit minimum height.
        button->setMinimumHeight(40);
        AppTheme::setStyle(button,
                           card ? u"QPushButton { background: @main; border: none; border-radius: 10px; }"
                                  u" QPushButton:disabled { background: @border; }"_s
                                : u"QPushButton { background: transparent; border: 1px solid @main;"
                                  u" border-radius: 10px; }"_s);
        // The handler keeps its own copies: the channel handed to this method is a temporary that
        // is gone before a click arrives.
        const QString chosen = channel;
        const int quantity = package.quantity;
        connect(button, &QPushButton::clicked, this, [this, card, chosen, quantity] {
            if (card)
                buyCardcom(chosen, quantity);
            else
                buyBank(chosen, quantity);
        });
        column->addWidget(button);
    }
    return box;
}

} // namespace nuvela
