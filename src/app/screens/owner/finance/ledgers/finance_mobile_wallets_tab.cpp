/*
 * Lists the daycare's payment wallets as cards, each with its sum for the month, and creates,
 * edits and deletes them. The account tab base class asks this one for what is particular to
 * wallets: the request, the records in the reply, the card and the delete call. Wallets come from
 * the backend, but the sums are worked out from the month entries the screen already holds, so a
 * change of month needs only a redraw. The editor sends its own request and closes with true on
 * success, and only then does the tab load the list again.
 */
#include "screens/owner/finance/ledgers/finance_mobile_wallets_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceMobileWalletsTab::FinanceMobileWalletsTab(FinanceScreen *screen)
    : FinanceAccountTab(screen, u"FinanceMobileWalletsTab"_s, u"FinanceWalletList"_s,
                        {.emptyText = u"אין ארנקים מוגדרים"_s,
                         .emptyIcon = u"money"_s,
                         .deleteTitle = u"מחיקת ארנק"_s,
                         .deleteQuestion = u"למחוק את הארנק"_s,
                         .deletedWord = u"הארנק"_s})
{
    // The sums follow the screen's month; the list itself stays.
    if (screen)
        connect(screen, &FinanceScreen::monthChanged, this, [this] {
            // The spinner and the error page show no sums, so a change of month concerns only a
            // list that is on display. Cards built by a later load read the month current at that
            // time.
            if (state() == u"list"_s)
                render();
        });
}

double FinanceMobileWalletsTab::walletSum(qint64 walletId) const
{
    // The screen pointer becomes null once the screen is destroyed; the sum is then 0.
    const FinanceScreen *frame = screen();
    return frame ? ledger::walletSum(frame->month().allEntries, walletId) : 0;
}

QCoro::Task<QJsonObject> FinanceMobileWalletsTab::fetch(std::shared_ptr<ApiService> api, QString token)
{
    co_return co_await api->ownerListMobileWallets(token);
}

QList<QJsonObject> FinanceMobileWalletsTab::recordsOf(const QJsonObject &reply) const
{
    return ledger::strictList(reply, u"wallets"_s);
}

// The client and token are by-value parameters, so they live in the coroutine frame until the
// request is over. A failed request is not caught here and reaches the awaiting caller as an
// exception.
QCoro::Task<> FinanceMobileWalletsTab::remove(std::shared_ptr<ApiService> api, QString token, qint64 id)
{
    co_await api->ownerDeleteMobileWallet(token, id);
}

QWidget *FinanceMobileWalletsTab::makeCard(const QJsonObject &wallet, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceAccountCard"_s, parent, &column);
    const qint64 id = ledger::intOf(wallet.value(u"id"_s));
    auto *row = new QHBoxLayout;
    // A wallet with no stored colour is drawn in the blue #1976D2 instead, which goes through the
    // same parser as a stored one.
    row->setSpacing(AppTheme::Space::m);
    const QColor color = QColor::fromRgba(ledger::parseHexColor(
        ledger::holds(wallet, u"color"_s) ? ledger::textForm(wallet.value(u"color"_s)) : u"#1976D2"_s));
    auto *circle = new QLabel(frame);
    circle->setObjectName(u"FinanceWalletCircle"_s);
    // The property keeps the colour with its alpha, while the style below uses only the RGB part
    // and so paints an opaque circle: #801976d2 is recorded in full but drawn as #1976d2.
    circle->setProperty("shownColor", color.name(QColor::HexArgb));
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(appIcon(u"money"_s, Qt::white).pixmap(22, 22));
    // A radius of 20 is half of the fixed 40 pixel side, which turns the square label into a
    // circle. Change the two together.
    AppTheme::setStyle(circle, u"background: %1; border-radius: 20px;"_s.arg(color.name(QColor::HexRgb)));
    row->addWidget(circle, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = finance_parts::coloured(ledger::walletName(wallet), u"@text"_s, true, frame, 15);
    title->setObjectName(u"FinanceAccountTitle"_s);
    texts->addWidget(title);
    // The sum is written into the text once, when the card is built, which is why a change of
    // month has to rebuild the cards.
    texts->addWidget(
        finance_parts::note(ledger::walletSubtitle(wallet, walletSum(id)), frame, u"FinanceAccountLine"_s));
    row->addLayout(texts, 1);
    // A wallet without an id has nowhere to send a change.
    if (id >= 1) {
        QToolButton *edit =
            finance_parts::cardAction(u"FinanceAccountEdit"_s, u"עריכה"_s, u"edit"_s, AppTheme::kMainDeep, frame);
        // The lambda holds its own copy of the record, so the editor opens with the values this
        // card was drawn from.
        connect(edit, &QToolButton::clicked, this, [this, wallet] { openEditor(wallet); });
        QToolButton *remove = finance_parts::cardAction(u"FinanceAccountDelete"_s, u"מחיקה"_s, u"delete"_s,
                                                        AppTheme::kErrorStrong, frame);
        connect(remove, &QToolButton::clicked, this, [this, wallet] { deleteWallet(wallet); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return frame;
}

QCoro::Task<> FinanceMobileWalletsTab::openEditor(std::optional<QJsonObject> existing)
{
    // No record at all means a new wallet. A record with an id below 1 is turned away, since
    // save() would have no wallet to address.
    if (existing && ledger::intOf(existing->value(u"id"_s)) < 1)
        co_return;
    // The tab can be destroyed while the popup is open. This pointer is taken before the wait and
    // checked after it, before load() touches the tab.
    const QPointer<FinanceMobileWalletsTab> self(this);
    auto *editor = new FinanceWalletEditor(std::move(existing), api(), tokenText());
    const QVariant answer = co_await openPopup(this, editor, u"/owner/finance/wallet"_s);
    if (!self || !answer.isValid() || !answer.toBool())
        co_return;
    co_await load();
}

QCoro::Task<> FinanceMobileWalletsTab::deleteWallet(QJsonObject wallet)
{
    const qint64 id = ledger::intOf(wallet.value(u"id"_s));
    if (id < 1)
        co_return;
    // The question needs something to call the wallet. If neither name key holds a value, it falls
    // back to the plain word for a wallet.
    const QString name = ledger::holds(wallet, u"wallet_name"_s) || ledger::holds(wallet, u"name"_s)
        ? ledger::walletName(wallet)
        : u"ארנק"_s;
    co_await confirmDelete(id, name);
}

// The base class is constructed before the members, so its arguments can still ask whether
// `existing` is set. After that the record has been moved into m_existing, and the body has to
// read it from there.
FinanceWalletEditor::FinanceWalletEditor(std::optional<QJsonObject> existing, std::shared_ptr<ApiService> api,
                                         QString token, QWidget *parent)
    : FinanceFormDialog(existing ? u"עריכת ארנק"_s : u"ארנק חדש"_s, existing ? u"עדכון"_s : u"הוספה"_s,
                        u"FinanceWalletEditor"_s, parent),
      m_existing(std::move(existing)),
      m_api(std::move(api)),
      m_token(std::move(token))
{
    // A new wallet goes through the same path as an empty object, so its starting values come from
    // walletDraft() too and are not repeated here.
    const ledger::WalletDraft draft = ledger::walletDraft(m_existing.value_or(QJsonObject()));
    m_color = draft.color;
    m_name = addLine(u"שם הארנק *"_s, u"FinanceWalletName"_s, draft.name);
    m_identifier = addLine(u"מזהה חשבון (טלפון/אימייל)"_s, u"FinanceWalletIdentifier"_s, draft.identifier);
    m_type = addChoice(u"סוג"_s, u"FinanceWalletType"_s,
                       {{u"bit"_s, u"Bit"_s},
                        {u"paybox"_s, u"PayBox"_s},
                        {u"pepper_pay"_s, u"Pepper Pay"_s},
                        {u"apple_pay"_s, u"Apple Pay"_s},
                        {u"google_pay"_s, u"Google Pay"_s},
                        {u"other"_s, u"אחר"_s}},
                       draft.type);
    m_business = new QCheckBox(box());
    m_business->setObjectName(u"FinanceWalletBusiness"_s);
    m_business->setChecked(draft.business);
    // The caption states which of the two kinds the box stands for. It is set once by hand because
    // setChecked() ran before the connection existed, and after that on every toggle.
    const auto title = [this] { m_business->setText(m_business->isChecked() ? u"עסקי"_s : u"ביתי"_s); };
    title();
    connect(m_business, &QCheckBox::toggled, this, title);
    addRow(m_business);

    auto *palette = new QWidget(box());
    auto *flow = new FlowLayout(palette, AppTheme::Space::s);
    auto *label = new QLabel(u"צבע:"_s, palette);
    flow->addWidget(label);
    // Each button carries its colour as a property, which paintSwatches() reads back to find the
    // chosen one. A click changes only m_color and the borders; nothing is sent before save().
    for (const QString &swatch : ledger::walletPalette()) {
        auto *button = new QPushButton(palette);
        button->setObjectName(u"FinanceWalletSwatch"_s);
        button->setProperty("swatchColor", swatch);
        button->setFixedSize(30, 30);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(swatch);
        connect(button, &QPushButton::clicked, this, [this, swatch] { chooseColor(swatch); });
        flow->addWidget(button);
        m_swatches.append(button);
    }
    addRow(palette);
    // This compares every swatch with m_color, so it has to come after m_color is set from the
    // draft and after the buttons are in m_swatches.
    paintSwatches();
    setOnConfirm([this] { save(); });
}

void FinanceWalletEditor::chooseColor(const QString &color)
{
    m_color = color;
    paintSwatches();
}

void FinanceWalletEditor::paintSwatches()
{
    for (QPushButton *swatch : m_swatches) {
        const QString color = swatch->property("swatchColor").toString();
        // Case is ignored so that a stored "#1976d2" still marks the swatch "#1976D2". A colour
        // outside the palette marks no swatch, yet it stays in m_color and is saved unchanged
        // unless another is picked.
        const bool current = color.toUpper() == m_color.toUpper();
        swatch->setProperty("current", current);
        AppTheme::setStyle(swatch,
                           u"QPushButton { background: %1; border-radius: 15px; border: %2; }"_s.arg(
                               color, current ? u"3px solid black"_s : u"1px solid #DDDDDD"_s));
    }
}

QCoro::Task<> FinanceWalletEditor::save()
{
    // A second call during a running request ends here. Nothing is awaited between this check and
    // setting m_saving below, so two saves cannot both get past it.
    if (m_saving)
        co_return;
    const QPointer<FinanceWalletEditor> self(this);
    ledger::WalletDraft draft;
    draft.name = m_name->text();
    draft.identifier = m_identifier->text();
    draft.type = ledger_parts::choiceOf(m_type);
    draft.business = m_business->isChecked();
    draft.color = m_color;
    // Trimming is only for this check, so a name of blanks counts as missing while the draft keeps
    // the text as typed. m_saving is not set yet, so returning here leaves the dialog usable.
    if (draft.name.trimmed().isEmpty()) {
        UiBridge::snack(u"שם הארנק נדרש"_s, SnackKind::failure);
        co_return;
    }
    const QJsonObject body = ledger::walletBody(draft);
    // The local shared pointer keeps the client alive until the request ends, even if the dialog
    // and its m_api are destroyed meanwhile.
    const std::shared_ptr<ApiService> client = m_api;
    m_saving = true;
    confirmButton()->setEnabled(false);
    try {
        if (m_existing)
            co_await client->ownerUpdateMobileWallet(m_token, ledger::intOf(m_existing->value(u"id"_s)), body);
        else
            co_await client->ownerCreateMobileWallet(m_token, body);
    } catch (...) {
        // Once the wait is over the dialog may be gone, so no member may be touched before this
        // check. If it is gone, the error goes unreported as well.
        if (!self)
            co_return;
        // Only a failure unlocks the dialog, with the fields untouched for another try. After a
        // success the button stays disabled, as finish(true) closes the dialog.
        m_saving = false;
        confirmButton()->setEnabled(true);
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (self)
        finish(true);
}

} // namespace nuvela

#include "moc_finance_mobile_wallets_tab.cpp"
