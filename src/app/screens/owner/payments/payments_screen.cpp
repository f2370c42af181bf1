/*
 * Shows one month of payment data and redraws it from member state: load() fetches one reply and
 * splits it into the lists and the summary, and render() turns those members into totals, chips
 * and cards. A new month or filter goes through load(), while a new section just renders, because
 * one reply already holds the data of the five sections. sectionEntries() picks the rows for
 * m_section and entryCard() lays them out by that same m_section. The add menu answers with a
 * number that selects a sheet, and runSheet() ties that sheet's success back to load(). load(),
 * showAddMenu() and runSheet() hold a QPointer to the screen across co_await, since the widget can
 * be destroyed while they wait.
 */
#include "screens/owner/payments/payments_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/payments/document_creation_sheet.h"
#include "screens/owner/payments/manual_payment_sheet.h"
#include "screens/owner/payments/payment_request_sheet.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// ARGB values whose leading FF is a full alpha, so text drawn in them is solid; totalBox() derives
// its pale background from the same value.
constexpr QRgb kPaidGreen = 0xFF2E7D32;
constexpr QRgb kOverdueRed = 0xFFC62828;
constexpr QRgb kWaitingAmber = 0xFFB26A00;
constexpr QRgb kProgressBlue = 0xFF1565C0;
constexpr QRgb kOtherSlate = 0xFF607D8B;

// The switch has no default label, so a compiler with switch warnings can point at a tone added
// later. The tone `other`, and a value outside the enum, end at the slate colour.
QColor toneColor(payments::StatusTone tone)
{
    switch (tone) {
    case payments::StatusTone::paid:
        return QColor::fromRgba(kPaidGreen);
    case payments::StatusTone::overdue:
        return QColor::fromRgba(kOverdueRed);
    case payments::StatusTone::waiting:
        return QColor::fromRgba(kWaitingAmber);
    case payments::StatusTone::inProgress:
        return QColor::fromRgba(kProgressBlue);
    case payments::StatusTone::other:
        break;
    }
    return QColor::fromRgba(kOtherSlate);
}

// Plain UTF-16 pointers let the table be constexpr. QString::fromUtf16() reads up to the
// terminating zero that string literals carry.
struct SectionInfo {
    const char16_t *label;
    const char16_t *icon;
    const char16_t *empty;
};
// Indexed by the Section enum (requests 0 to invoices 4), so a reordered row would give a section
// the wrong label, icon and empty text. The chip loop in the constructor and the clamp in
// setSection() count on five rows.
constexpr SectionInfo kSections[] = {
    {u"דרישות", u"money", u"אין רשומות בלשונית זו"},          {u"תשלומים", u"tick_circle", u"אין רשומות בלשונית זו"},
    {u"כרטיסים שמורים", u"card", u"אין כרטיסי אשראי שמורים"}, {u"הוראות קבע", u"history", u"אין הוראות קבע"},
    {u"חשבוניות", u"document_text", u"אין חשבוניות"},
};

// The @names and @fs(...) are not Qt style sheet syntax; they stand for theme values and have to
// be replaced before Qt parses the text. The second rule draws the checked state that render()
// sets.
const QString kPayChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; background: @surface;"
    u" color: @text; font-size: @fs(14); }"
    u"QPushButton:checked { background: @chipSelected; border-color: @main; font-weight: 600; }"_s;

// Word wrap is on, so a long text grows downwards instead of widening its card; callers that want
// one line or centred text change the label afterwards. Without `name` the object name stays
// empty.
QLabel *payText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Amounts and Latin statuses start the line from the right too.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

// The button shows just an icon, so the label goes to the tooltip and to the accessible name,
// which gives a screen reader something to say.
QToolButton *monthButton(QWidget *parent, const QString &name, const QString &label, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

// Builds a tinted box with a caption and an empty amount label, and hands that label back through
// `amount` so that render() can fill it later. The label is a child of the box: the caller must
// not delete it, and the pointer is valid as long as the box lives.
QWidget *totalBox(const QString &label, QRgb color, const QString &name, QLabel **amount, QWidget *parent)
{
    auto *box = new QFrame(parent);
    // The selector below spells this same name as %1Box; if the two differ, the box stays
    // unpainted.
    box->setObjectName(name + u"Box"_s);
    // The background is the text colour at 8% opacity: amber 0xFFB26A00 gets alpha 20 of 255, and
    // HexArgb writes it as #14b26a00. The rule names the box because QLabel inherits QFrame, and a
    // bare QFrame rule would also paint the two labels inside.
    QColor tint = QColor::fromRgba(color);
    tint.setAlphaF(0.08f);
    AppTheme::setStyle(
        box, u"QFrame#%1Box { background: %2; border-radius: 12px; }"_s.arg(name, tint.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(payText(label, u"color: @secondaryText; font-size: @fs(13);"_s, box));
    *amount =
        payText(QString(), u"color: %1; font-size: @fs(19); font-weight: 700;"_s.arg(QColor::fromRgba(color).name()),
                box, name);
    column->addWidget(*amount);
    return box;
}

// The locale is fixed, so the month name is Hebrew whatever the system language; yyyy is the
// four-digit year.
QString monthTitleText(const QDate &month)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(month, u"MMMM yyyy"_s);
}

} // namespace

// Builds the widgets once, from top to bottom, and requests nothing. A null owner is replaced by
// the one of the current AppScope; if there is none either, the screen stays an empty page, since
// load() tests the pointer before using it.
PaymentsScreen::PaymentsScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"PaymentsScreen"_s);
    if (!owner)
        if (AppScope *scope = AppScope::current())
            owner = scope->owner();
    m_owner = owner;
    const QDate today = Clock::instance().now().date();
    // Pinned to day 1, which exists in each month: 31 March is held as 1 March, so a shift by one
    // month has no missing 31st to deal with. load() sends just the month and the year.
    m_viewMonth = QDate(today.year(), today.month(), 1);

    QVBoxLayout *column = page_parts::pageColumn(this, u"תשלומים"_s);
    auto *bar = new NuvelaAppBar(u"תשלומים"_s, this);
    bar->titleLabel()->setAccessibleDescription(u"כותרת"_s);
    column->addWidget(bar);

    auto *page = new QWidget(this);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    ScreenA11y::body(page, u"תשלומים, ניהול דרישות ותשלומים"_s);
    column->addWidget(page, 1);

    m_warning = payText(u"סליקה לא מוגדרת — הגדר CardCom בלשונית הגדרות באתר כדי לקבל תשלומים."_s,
                        u"color: #E65100; background: #FFF3E0; padding: 10px 14px; font-size: @fs(14);"_s, page,
                        u"PaymentsClearingWarning"_s);
    pageColumn->addWidget(m_warning);

    QList<QPair<QString, QString>> sections;
    // The value of a chip is its section number as text, "0" to "4". The click callback turns it
    // back with toInt(), and render() compares the same number to decide which chip is checked.
    for (int i = 0; i < 5; ++i)
        sections.append({QString::number(i), QString::fromUtf16(kSections[i].label)});
    pageColumn->addWidget(list_parts::filterChipRow(
        page, sections, u"PaymentsSectionChip"_s, kPayChipStyle,
        [this](const QString &value) { setSection(value.toInt()); }, &m_sectionChips));
    // Icons are matched by position, so m_sectionChips has to be filled already and in the order
    // of kSections.
    for (int i = 0; i < m_sectionChips.size(); ++i)
        m_sectionChips.at(i)->setIcon(
            appIcon(QString::fromUtf16(kSections[i].icon), QColor::fromRgba(AppTheme::kText)));

    m_monthRow = new QWidget(page);
    m_monthRow->setObjectName(u"PaymentsMonthRow"_s);
    auto *monthRow = new QHBoxLayout(m_monthRow);
    monthRow->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    // The previous month takes the key arrow_forward and the next one arrow_back: in a
    // right-to-left row the first button, the earlier month, sits on the right.
    QToolButton *previous = monthButton(m_monthRow, u"PaymentsPreviousMonth"_s, u"חודש קודם"_s, u"arrow_forward"_s);
    QToolButton *next = monthButton(m_monthRow, u"PaymentsNextMonth"_s, u"חודש הבא"_s, u"arrow_back"_s);
    connect(previous, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    m_monthTitle = payText(QString(), u"color: @text; font-size: @fs(18); font-weight: 700;"_s, m_monthRow,
                           u"PaymentsMonthTitle"_s);
    // payText() aligns to the right; the title between the two arrows is centred instead.
    m_monthTitle->setAlignment(Qt::AlignCenter);
    monthRow->addWidget(previous);
    monthRow->addWidget(m_monthTitle, 1);
    monthRow->addWidget(next);
    pageColumn->addWidget(m_monthRow);

    auto *totals = new QHBoxLayout;
    totals->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    totals->setSpacing(AppTheme::Space::m);
    totals->addWidget(totalBox(u"ממתין לגבייה"_s, kWaitingAmber, u"PaymentsPendingTotal"_s, &m_pendingTotal, page), 1);
    totals->addWidget(totalBox(u"התקבל בתקופה"_s, kPaidGreen, u"PaymentsReceivedTotal"_s, &m_receivedTotal, page), 1);
    pageColumn->addLayout(totals);

    m_methods = new QWidget(page);
    m_methods->setObjectName(u"PaymentsMethods"_s);
    auto *methods = new QHBoxLayout(m_methods);
    methods->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
    methods->setSpacing(AppTheme::Space::s);
    auto *methodScroll = new QScrollArea(page);
    methodScroll->setFrameShape(QFrame::NoFrame);
    // The chip row fills the width of the area while it fits and scrolls sideways once it needs
    // more.
    methodScroll->setWidgetResizable(true);
    methodScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    methodScroll->setFixedHeight(40);
    // setWidget() makes m_methods a child of the scroll area. render() therefore hides the area
    // itself; hiding the row alone would leave an empty strip 40 pixels high.
    methodScroll->setWidget(m_methods);
    methodScroll->setObjectName(u"PaymentsMethodsScroll"_s);
    m_methodsScroll = methodScroll;
    pageColumn->addWidget(methodScroll);

    // An empty value stands for "no filter". The callback maps it to nullopt, and render() checks
    // that chip when m_filter is unset; the other values are passed on as they are.
    const QList<QPair<QString, QString>> filters{
        {QString(), u"הכל"_s}, {u"pending"_s, u"ממתין"_s}, {u"paid"_s, u"שולם"_s}, {u"overdue"_s, u"באיחור"_s}};
    m_filterRow = list_parts::filterChipRow(
        page, filters, u"PaymentsFilterChip"_s, kPayChipStyle,
        [this](const QString &value) { setFilter(value.isEmpty() ? std::nullopt : std::optional<QString>(value)); },
        &m_filterChips);
    pageColumn->addWidget(m_filterRow);

    // The order of these pages is fixed: renderBody() selects the spinner as index 0 and the list
    // as index 1. The bottom margin of 96 leaves room below the last card, where the add button
    // floats over the list.
    m_body = new QStackedWidget(page);
    m_body->addWidget(list_parts::spinnerPage(m_body));
    m_body->addWidget(list_parts::rowsScroll(m_body, u"PaymentsList"_s,
                                             QMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 96),
                                             AppTheme::Space::s, &m_list));
    pageColumn->addWidget(m_body, 1);

    m_fab = list_parts::addFab(this, u"PaymentsAddFab"_s, u"הוספת פעולת תשלום"_s,
                               u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                               u" font-size: @fs(30); font-weight: 500; padding-bottom: 4px; }"_s);
    // showAddMenu() is a coroutine whose Task is dropped here. A QCoro task starts at once and
    // runs on without its Task object, which also holds for the calls to load() in the callbacks.
    connect(m_fab, &QToolButton::clicked, this, [this] { showAddMenu(); });
    page_parts::onRefreshKey(this, [this] { load(); });
    // Has to come after the widgets are built, because render() uses the labels, chip lists and
    // layouts through their pointers without testing them.
    render();
}

// The add button follows the size of the screen, so it is placed on show as well as on resize.
// m_started is handed over as the once-only mark, so that showing the screen again does not load
// again.
void PaymentsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::placeAtEnd(m_fab, this);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void PaymentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    list_parts::placeAtEnd(m_fab, this);
}

// Works from the summary and the list as received, not from the rows sectionEntries() filters, so
// the figure does not change with the section on display.
double PaymentsScreen::shownPending() const
{
    return payments::totalPending(m_summary, m_requests);
}

// Unlike the pending sum, this one is also given the viewed month, because it counts money
// received within a period.
double PaymentsScreen::shownReceived() const
{
    return payments::totalReceived(m_summary, m_payments, m_viewMonth);
}

// Renders twice: first with m_loading set, so that the new month title, chips or spinner appear at
// once, then with the data. The owner is held by a QPointer too, as it may go away during the
// request.
QCoro::Task<> PaymentsScreen::load()
{
    const QPointer<PaymentsScreen> self(this);
    const QPointer<OwnerProvider> owner = m_owner;
    m_loading = true;
    render();
    OwnerProvider::Reply reply;
    // Without an owner the reply stays empty and the code below takes the same path as for a
    // failed request.
    if (owner)
        reply = co_await owner->getPayments(m_viewMonth.month(), m_filter, m_viewMonth.year());
    // The members belong to a destroyed object if the screen closed during the wait, so nothing of
    // it may be touched before this test.
    if (!self)
        co_return;
    // Dropped even when the request failed, so a summary of another month or filter is not shown;
    // the five lists keep their previous content in that case.
    m_summary.reset();
    if (reply) {
        const QJsonValue summary = reply->value(u"summary"_s);
        if (summary.isObject())
            m_summary = summary.toObject();
        // A key that is missing or holds something other than an array gives an empty array, so a
        // reply replaces the five lists together and leaves no rows of an earlier month behind.
        const auto list = [&reply](const QString &key) {
            const QJsonValue value = reply->value(key);
            return value.isArray() ? value.toArray() : QJsonArray();
        };
        m_requests = list(u"pending_requests"_s);
        m_payments = list(u"payments"_s);
        m_cards = list(u"payment_tokens"_s);
        m_orders = list(u"standing_orders"_s);
        m_invoices = list(u"invoices"_s);
        const QJsonValue clearing = reply->value(u"cardcom_configured"_s);
        // Just a JSON true counts as configured. A missing key, null or 1 gives false, and
        // render() then shows the warning; before the first reply the member is true and the
        // warning stays hidden.
        m_clearing = clearing.isBool() && clearing.toBool();
    }
    // Cleared before render(), or a month without rows would keep showing the spinner instead of
    // its empty text.
    m_loading = false;
    render();
    if (owner && owner->error())
        UiBridge::snack(*owner->error());
    // Sent after a failed load too, but not when the screen has gone in the meantime.
    Q_EMIT loadEnded();
}

void PaymentsScreen::shiftMonth(int delta)
{
    m_viewMonth = finance::shiftedMonth(m_viewMonth, delta);
    load();
}

// No request is needed, as the lists of the five sections are already here. Numbers out of range
// are clamped, 7 to 4 and -1 to 0, which keeps m_section a valid index into kSections.
void PaymentsScreen::setSection(int section)
{
    m_section = std::clamp(section, 0, 4);
    render();
}

// The first render() inside load() already applies the new filter to the rows at hand, so the list
// reacts before the backend has answered.
void PaymentsScreen::setFilter(const std::optional<QString> &filter)
{
    m_filter = filter;
    load();
}

// Requests and payments are turned into display entries and filtered by status against today's
// date. The other three sections return their JSON objects unfiltered, and array elements that are
// not objects are skipped.
QList<QJsonObject> PaymentsScreen::sectionEntries() const
{
    const QDate today = Clock::instance().now().date();
    // The enumerator `payments` does not hide the namespace of that name here: before `::` C++
    // looks up namespaces, types and templates, not enumerators.
    switch (m_section) {
    case requests:
        return payments::applyStatusFilter(payments::displayEntries(m_requests, u"request"_s), m_filter, today);
    case payments:
        return payments::applyStatusFilter(payments::displayEntries(m_payments, u"payment"_s), m_filter, today);
    default:
        break;
    }
    // The three branches are members of the same type, so the reference binds to one of them
    // directly and no array is copied.
    const QJsonArray &list = m_section == cards ? m_cards : m_section == standingOrders ? m_orders : m_invoices;
    QList<QJsonObject> out;
    for (const QJsonValue &value : list)
        if (value.isObject())
            out.append(value.toObject());
    return out;
}

// Brings the widgets in line with the members and can be called again at will: texts and
// visibility are set outright, and the method chips and cards are cleared before they are rebuilt.
void PaymentsScreen::render()
{
    m_warning->setVisible(!m_clearing);
    for (QPushButton *chip : std::as_const(m_sectionChips))
        chip->setChecked(chip->property("filterValue").toString().toInt() == m_section);
    // The status filter is offered for the two sections that sectionEntries() filters. The month
    // row is narrower still and shows for payments alone, although load() sends the month whatever
    // the section.
    const bool money = m_section == requests || m_section == payments;
    m_monthRow->setVisible(m_section == payments);
    m_monthTitle->setText(monthTitleText(m_viewMonth));
    m_pendingTotal->setText(finance::money(shownPending(), finance::MoneyPlaces::exact));
    m_receivedTotal->setText(finance::money(shownReceived(), finance::MoneyPlaces::exact));

    // The cast holds because the constructor gave m_methods a QHBoxLayout.
    auto *methods = static_cast<QHBoxLayout *>(m_methods->layout());
    page_parts::clearLayout(methods);
    const QList<payments::MethodCount> counts = payments::methodCounts(m_payments);
    for (const payments::MethodCount &count : counts) {
        // The two-argument arg() fills %1 and %2 in one pass, and the next call takes the lowest
        // marker left, %3, for the count.
        QLabel *chip = payText(u"%1 %2: %3"_s.arg(count.mark, count.label).arg(count.count),
                               u"color: @text; background: @page; border: 1px solid @border; border-radius: 12px;"
                               u" padding: 3px 10px; font-size: @fs(13);"_s,
                               m_methods, u"PaymentsMethodChip"_s);
        // Undoes the wrapping of payText(); a chip broken into two lines would not fit the row of
        // fixed height.
        chip->setWordWrap(false);
        methods->addWidget(chip);
    }
    methods->addStretch(1);
    m_methodsScroll->setVisible(m_section == payments && !counts.isEmpty());

    m_filterRow->setVisible(money);
    for (QPushButton *chip : std::as_const(m_filterChips)) {
        const QString value = chip->property("filterValue").toString();
        // With no filter the chip with the empty value is checked; with "paid" it is the chip
        // whose value equals "paid".
        chip->setChecked(m_filter ? value == *m_filter : value.isEmpty());
    }
    renderBody();
}

// The spinner appears when loading finds no rows to show. If there are rows, they stay visible
// until the reply replaces them, so a refresh does not blank the list.
void PaymentsScreen::renderBody()
{
    const QList<QJsonObject> entries = sectionEntries();
    if (m_loading && entries.isEmpty()) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_body->setCurrentIndex(1);
    page_parts::clearLayout(m_list);
    QWidget *page = m_list->parentWidget();
    if (entries.isEmpty()) {
        // The space above the note grows with the screen: a height of 900 gives 900 * 0.32 / 3 =
        // 96 pixels.
        const int top = int(height() * 0.32 / 3);
        m_list->addWidget(list_parts::emptyNote(page, QString::fromUtf16(kSections[m_section].icon), 56, top,
                                                QString::fromUtf16(kSections[m_section].empty),
                                                u"color: @secondaryText; font-size: @fs(15);"_s));
    } else {
        for (const QJsonObject &entry : entries)
            m_list->addWidget(entryCard(entry, page));
    }
    // Takes up the height left over, so a few cards stay at the top with their natural height.
    m_list->addStretch(1);
}

// The layout is chosen by m_section, not by the entry, so `entry` must come from sectionEntries()
// for the current section. Requests and payments share one layout, cards and standing orders have
// their own, and what remains is an invoice.
QWidget *PaymentsScreen::entryCard(const QJsonObject &entry, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"PaymentCard"_s);
    AppTheme::setStyle(
        card, u"QFrame#PaymentCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(4);
    const auto title = [&](const QString &text) {
        column->addWidget(
            payText(text, u"color: @text; font-size: @fs(16); font-weight: 700;"_s, card, u"PaymentCardTitle"_s));
    };
    const auto line = [&](const QString &text) {
        column->addWidget(payText(text, u"color: @secondaryText; font-size: @fs(14);"_s, card, u"PaymentCardLine"_s));
    };
    const auto text = [&entry](const QString &key) { return payments::lenientText(entry.value(key)); };
    const auto childLine = [&](const QString &name) {
        if (!name.isEmpty())
            line(u"ילד: "_s + name);
    };

    if (m_section == requests || m_section == payments) {
        auto *top = new QHBoxLayout;
        top->addWidget(payText(payments::cardTitle(entry), u"color: @text; font-size: @fs(16); font-weight: 700;"_s,
                               card, u"PaymentCardTitle"_s),
                       1);
        // One raw status feeds both the words and the colour of the badge, so the two cannot
        // disagree.
        const QString raw = payments::statusRaw(entry);
        QLabel *pill = list_parts::statusBadge(payments::statusLabel(raw), toneColor(payments::statusTone(raw)),
                                               u"PaymentCardStatus"_s, card);
        top->addWidget(pill, 0, Qt::AlignTop);
        column->addLayout(top);
        childLine(payments::childName(entry));
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(payText(finance::money(payments::entryAmount(entry), finance::MoneyPlaces::exact),
                                  u"color: @text; font-size: @fs(17); font-weight: 700;"_s, card,
                                  u"PaymentCardAmount"_s),
                          1);
        const QString date = payments::entryDateText(entry);
        // Without a date the calendar icon is left out as well, so that it does not stand alone
        // beside the amount.
        if (!date.isEmpty()) {
            auto *glyph = new QLabel(card);
            glyph->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(16, 16));
            bottom->addWidget(glyph);
            bottom->addWidget(
                payText(date, u"color: @secondaryText; font-size: @fs(13);"_s, card, u"PaymentCardDate"_s));
        }
        column->addLayout(bottom);
        return card;
    }
    if (m_section == cards) {
        // The child and expiry lines are dropped when their text is empty, while the status line
        // is added in any case.
        title(payments::savedCardTitle(entry));
        childLine(text(u"child_name"_s));
        if (!text(u"card_expiry"_s).isEmpty())
            line(u"תוקף: "_s + text(u"card_expiry"_s));
        line(u"סטטוס: "_s + text(u"status"_s));
        return card;
    }
    if (m_section == standingOrders) {
        const QString number = text(u"order_number"_s);
        // An order without a number gets the general words for a standing order, so the card still
        // has a heading.
        title(number.isEmpty() ? u"הוראת קבע"_s : number);
        childLine(text(u"child_name"_s));
        line(finance::money(finance::num(entry.value(u"amount"_s)), finance::MoneyPlaces::exact) + u" · "_s
             + text(u"frequency"_s));
        if (!text(u"next_charge_date"_s).isEmpty())
            line(u"חיוב הבא: "_s + text(u"next_charge_date"_s));
        line(u"סטטוס: "_s + text(u"status"_s));
        return card;
    }
    const QString number = text(u"invoice_number"_s);
    title(number.isEmpty() ? u"חשבונית"_s : number);
    childLine(text(u"child_name"_s));
    line(payments::moneyOrDash(entry.value(u"total_amount"_s)) + u" · "_s + text(u"status"_s));
    const QString address = text(u"pdf_url"_s);
    if (!address.isEmpty()) {
        auto *open = new QPushButton(u"פתח PDF"_s, card);
        open->setObjectName(u"PaymentInvoicePdf"_s);
        open->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgba(AppTheme::kMainDeep)));
        AppTheme::setStyle(open,
                           u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                           u" border-radius: 10px; padding: 6px 14px; }"_s);
        // The address is copied into the callback because `entry` is a reference that is not valid
        // once this card has been built.
        connect(open, &QPushButton::clicked, this, [address] { finance::openReplyAddress(address); });
        // The alignment keeps the button at its own width; without it the column would stretch it
        // across the card.
        column->addWidget(open, 0, Qt::AlignLeading);
    }
    return card;
}

// Completes after the chosen sheet has closed as well, since the sheet is awaited in turn. The
// rows finish the menu with their choice number, and that number comes back as the result of
// open().
QCoro::Task<> PaymentsScreen::showAddMenu()
{
    const QPointer<PaymentsScreen> self(this);
    auto *menu = new BottomSheet(0.0);
    menu->setObjectName(u"PaymentsAddMenu"_s);
    struct Entry {
        QString icon;
        QString title;
        QString subtitle;
        int choice;
    };
    const QList<Entry> entries{{u"send"_s, u"דרישת תשלום (סליקה)"_s, u"שליחת קישור תשלום להורה"_s, 1},
                               {u"money"_s, u"רישום תשלום ידני"_s, u"מזומן, צ'ק, העברה בנקאית"_s, 2},
                               {u"document_text"_s, u"הפקת מסמך"_s, u"חשבונית, קבלה"_s, 3}};
    for (const Entry &entry : entries) {
        SheetListRow::Options options;
        options.icon = appIcon(entry.icon, QColor::fromRgba(AppTheme::kMainDeep));
        options.title = entry.title;
        options.subtitle = entry.subtitle;
        auto *row = new SheetListRow(options, menu->panel());
        row->setObjectName(u"PaymentsAddMenuRow"_s);
        const int choice = entry.choice;
        connect(row, &QPushButton::clicked, menu, [menu, choice] { menu->finish(choice); });
        menu->content()->addWidget(row);
    }
    m_sheet = menu;
    const QVariant chosen = co_await BottomSheet::open(this, menu, u"/owner/payments/add"_s);
    if (!self)
        co_return;
    // Cleared before the next sheet opens, because runSheet() stores its own sheet in m_sheet.
    m_sheet = nullptr;
    // A menu closed without a choice gives an invalid QVariant, whose toInt() is 0, so it ends in
    // the default branch and no sheet opens.
    switch (chosen.toInt()) {
    case 1:
        co_await showRequestSheet();
        break;
    case 2:
        co_await showManualPaymentSheet();
        break;
    case 3:
        co_await showDocumentSheet();
        break;
    default:
        break;
    }
}

// The strings are taken by value, which copies them into the coroutine's frame, so they outlast
// the wait whatever the caller does with its own. The callbacks are set before the sheet opens, as
// open() does not return until it closes.
QCoro::Task<> PaymentsScreen::runSheet(BottomSheet *sheet, QString route, QString successText)
{
    const QPointer<PaymentsScreen> self(this);
    const QPointer<BottomSheet> shown(sheet);
    m_sheet = sheet;
    // The sheet may have been destroyed before its request succeeds, hence the test on `shown`;
    // the list is reloaded and the text shown in either case. An error is reported just while the
    // sheet still exists.
    const auto onSuccess = [this, shown, successText] {
        if (shown)
            shown->finish();
        load();
        UiBridge::snack(successText);
    };
    const auto onError = [shown](const QString &text) {
        if (shown)
            UiBridge::snack(text);
    };
    // The setters are called on the concrete classes, so the type is found by casting. A sheet of
    // another class would open without callbacks and not reload the screen.
    if (auto *request = qobject_cast<PaymentRequestSheet *>(sheet)) {
        request->setOnSuccess(onSuccess);
        request->setOnError(onError);
    } else if (auto *manual = qobject_cast<ManualPaymentSheet *>(sheet)) {
        manual->setOnSuccess(onSuccess);
        manual->setOnError(onError);
    } else if (auto *document = qobject_cast<DocumentCreationSheet *>(sheet)) {
        document->setOnSuccess(onSuccess);
        document->setOnError(onError);
    }
    co_await BottomSheet::open(this, sheet, route);
    // Another sheet may have taken m_sheet while this one was closing; the comparison keeps
    // openSheet() from losing it.
    if (self && m_sheet == sheet)
        m_sheet = nullptr;
}

QCoro::Task<> PaymentsScreen::showRequestSheet()
{
    // A new sheet is built for each opening, so no input of an earlier one carries over. The three
    // show functions differ in the sheet class, the route and the success text, and leave the rest
    // to runSheet().
    co_await runSheet(new PaymentRequestSheet(m_owner), u"/owner/payments/request"_s, u"בקשת תשלום נשלחה"_s);
}

QCoro::Task<> PaymentsScreen::showManualPaymentSheet()
{
    co_await runSheet(new ManualPaymentSheet(m_owner), u"/owner/payments/manual"_s, u"תשלום ידני נרשם בהצלחה"_s);
}

QCoro::Task<> PaymentsScreen::showDocumentSheet()
{
    co_await runSheet(new DocumentCreationSheet(m_owner), u"/owner/payments/document"_s, u"מסמך נוצר בהצלחה"_s);
}

} // namespace nuvela

#include "moc_payments_screen.cpp"
