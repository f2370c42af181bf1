/*
 * Sums up the month in four amounts, the opening balance and the income, expense and balance
 * cards, above two export buttons and a note. refresh() clears the column and builds it anew from
 * the screen's month and summary, so a changed loading or export state shows after the next call.
 * figureTexts() reads the amounts back from the built widgets by object name, which ties its list
 * of names to those given in refresh(). The export buttons call the screen, which does the work.
 */
#include "screens/owner/finance/entries/finance_overview_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "services/finance/finance_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// One of the three cards: an icon, the amount on one line, the label.
QFrame *figureCard(const QString &objectName, const QString &label, const QString &amount, QRgb color,
                   const QString &icon, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(objectName, parent, &column);
    column->setAlignment(Qt::AlignHCenter);
    auto *glyph = new QLabel(frame);
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(color)).pixmap(26, 26));
    glyph->setAlignment(Qt::AlignCenter);
    // The amount may take one line, so a long sum cannot make its card taller than the other two.
    // All three amounts share one object name; they are told apart by the name of their card.
    auto *value = new ElidedLabel(amount, 1, frame);
    value->setObjectName(u"FinanceFigureAmount"_s);
    value->setAlignment(Qt::AlignCenter);
    // A bare number does not tell a screen reader user what it measures, so the amount is
    // announced under its caption.
    value->setAccessibleName(label);
    AppTheme::setStyle(value,
                       u"color: %1; font-size: @fs(17); font-weight: 700;"_s.arg(QColor::fromRgba(color).name()));
    auto *caption = new QLabel(label, frame);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(glyph);
    column->addWidget(value);
    column->addWidget(caption);
    return frame;
}

// busy and enabled are separate because a button can be disabled without exporting. During a load
// it shows its icon with grey text; during its own export it shows the ring with grey text.
QPushButton *exportButton(const QString &objectName, const QString &text, const QString &icon, bool busy, bool enabled,
                          QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    // The button's own text stays empty, as the caption is a child label, so the name for
    // assistive tools has to be set here.
    button->setAccessibleName(text);
    button->setMinimumHeight(AppTheme::scaledPx(46));
    button->setEnabled(enabled);
    AppTheme::setStyle(button,
                       u"QPushButton { background: @surface; border: 1px solid @main; border-radius: 10px; }"
                       u" QPushButton:disabled { border-color: @border; }"_s);
    // The icon and caption are laid out inside the button, and the equal stretches on both sides
    // centre them. Plain labels pass mouse presses on to their parent, so a click on the caption
    // still presses the button.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    row->addStretch(1);
    if (busy) {
        auto *ring = new ProgressRing(18, 2, button);
        ring->setObjectName(u"FinanceExportBusy"_s);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        row->addWidget(ring);
    } else {
        auto *glyph = new QLabel(button);
        glyph->setPixmap(appIcon(icon, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(20, 20));
        row->addWidget(glyph);
    }
    auto *label = new QLabel(text, button);
    AppTheme::setStyle(
        label, enabled ? u"color: @mainDeep; font-weight: 600;"_s : u"color: @secondaryText; font-weight: 600;"_s);
    row->addWidget(label);
    row->addStretch(1);
    return button;
}

} // namespace

FinanceOverviewTab::FinanceOverviewTab(FinanceScreen *screen) : FinanceTab(screen, u"FinanceOverviewTab"_s)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = finance_parts::scrollingColumn(this, u"FinanceOverviewList"_s, &m_rows);
    outer->addWidget(m_scroll);
}

QStringList FinanceOverviewTab::figureTexts() const
{
    QStringList out;
    for (const QString &name :
         {u"FinanceOpeningAmount"_s, u"FinanceIncomeFigure"_s, u"FinanceExpenseFigure"_s, u"FinanceBalanceFigure"_s}) {
        // The opening amount is itself a QLabel, while the other three names belong to cards,
        // whose amount is an ElidedLabel inside. The cast tells the two cases apart. A name that
        // is not found adds nothing, so before the first refresh the list can be shorter than four
        // and its positions should not be relied on.
        const QWidget *holder = list_parts::shownChild(this, name);
        if (const auto *label = qobject_cast<const QLabel *>(holder))
            out.append(label->text());
        else if (const auto *elided = holder ? holder->findChild<ElidedLabel *>() : nullptr)
            out.append(elided->text());
    }
    return out;
}

void FinanceOverviewTab::refresh()
{
    FinanceScreen *owner = screen();
    if (!owner)
        return;
    const FinanceMonth &month = owner->month();
    finance_parts::clear(m_rows);
    QWidget *body = m_rows->parentWidget();

    QVBoxLayout *opening = nullptr;
    QFrame *openingCard = finance_parts::card(u"FinanceOpeningCard"_s, body, &opening);
    opening->addWidget(finance_parts::coloured(u"יתרת פתיחה"_s, u"@secondaryText"_s, false, openingCard, 14));
    // The opening balance is taken from the cash-flow reply, unlike the three figures below, which
    // are worked out from the summary and the month's entries.
    QLabel *openingAmount = finance_parts::coloured(finance::money(finance::openingBalance(month.cashflowReply)),
                                                    u"@text"_s, true, openingCard, 26);
    openingAmount->setObjectName(u"FinanceOpeningAmount"_s);
    opening->addWidget(openingAmount);
    m_rows->addWidget(openingCard);

    // The totals are computed once for all three cards, so income, expense and balance come from
    // the same data.
    const finance::OverviewTotals totals = finance::overviewTotals(owner->summaryMap(), month.allEntries);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(AppTheme::Space::s);
    cards->addWidget(figureCard(u"FinanceIncomeFigure"_s, u"סה״כ הכנסות"_s, finance::money(totals.income),
                                AppTheme::kSuccessDark, u"trending_up"_s, body),
                     1);
    cards->addWidget(figureCard(u"FinanceExpenseFigure"_s, u"סה״כ הוצאות"_s, finance::money(totals.expense),
                                AppTheme::kErrorStrong, u"money"_s, body),
                     1);
    // Zero counts as a good balance: 0 is drawn in green and -1 in red. The equal stretch of 1
    // gives the three cards the same share of the row.
    cards->addWidget(figureCard(u"FinanceBalanceFigure"_s, u"יתרה"_s, finance::money(totals.balance),
                                totals.balance >= 0 ? AppTheme::kSuccessDark : AppTheme::kErrorStrong,
                                u"chart_square"_s, body),
                     1);
    m_rows->addLayout(cards);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::s);
    // An export needs the month to be loaded and its own previous run to be over. With the Excel
    // export running, that button shows the ring and is disabled while the PDF one stays usable.
    m_excel = exportButton(u"FinanceExportExcel"_s, u"ייצוא לאקסל"_s, u"document_text"_s, month.exportingExcel,
                           !month.loading && !month.exportingExcel, body);
    m_pdf = exportButton(u"FinanceExportPdf"_s, u"ייצוא ל-PDF"_s, u"document"_s, month.exportingPdf,
                         !month.loading && !month.exportingPdf, body);
    // The handlers hold a guarded pointer, so a click after the screen is gone does nothing.
    const QPointer<FinanceScreen> frame(owner);
    connect(m_excel, &QPushButton::clicked, this, [frame] {
        if (frame)
            frame->exportCashflowExcel();
    });
    connect(m_pdf, &QPushButton::clicked, this, [frame] {
        if (frame)
            frame->exportCashflowPdf();
    });
    buttons->addWidget(m_excel, 1);
    buttons->addWidget(m_pdf, 1);
    m_rows->addLayout(buttons);

    m_rows->addWidget(
        finance_parts::note(u"סיכום כמו בטאב «סקירה כללית» באתר. פירוט תנועות — בטאבי הכנסות/הוצאות או בנתוני התזרים "
                            u"המלא מהשרת. ייצוא — לאותה תקופה כמו החודש הנבחר למעלה."_s,
                            body, u"FinanceOverviewNote"_s));
    // Keeps the rows at the top when they are shorter than the view.
    m_rows->addStretch(1);
}

} // namespace nuvela

#include "moc_finance_overview_tab.cpp"
