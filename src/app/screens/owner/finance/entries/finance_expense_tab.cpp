/*
 * Shows a month's expenses as a column of cards, or one empty note when the month has none. fill()
 * builds the widgets from the month it is given and puts them in m_rows; state() and cards() keep
 * no list of their own but look the cards up again by object name. The name set in expenseCard()
 * and the one cards() asks for must therefore stay the same, or a filled tab would report "empty".
 * Deleting goes through the screen: a card hands over its entry's id and removes nothing itself.
 */
#include "screens/owner/finance/entries/finance_expense_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "services/finance/finance_rules.h"
#include "theme/theme.h"
#include "utils/labels/finance_labels.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QWidget *expenseCard(const QJsonObject &entry, FinanceScreen *screen, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceExpenseCard"_s, parent, &column);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(finance_parts::entryTitleLabel(entry, frame));
    texts->addWidget(finance_parts::note(finance::expenseSubtitle(entry), frame, u"FinanceEntryLine"_s));
    const QString category = financeEntryCategoryLabel(entry);
    if (!category.isEmpty())
        texts->addWidget(finance_parts::note(u"קטגוריה: "_s + category, frame, u"FinanceEntryLine"_s));
    const QString sector = finance::entrySector(entry);
    if (!sector.isEmpty())
        texts->addWidget(finance_parts::note(u"מגזר: "_s + sector, frame, u"FinanceEntryLine"_s));
    row->addLayout(texts, 1);
    row->addWidget(finance_parts::entryAmountLabel(entry, finance_parts::EntrySide::expense, u"@errorStrong"_s, frame),
                   0, Qt::AlignVCenter);
    if (const std::optional<qint64> id = finance::entryId(entry)) {
        QToolButton *remove =
            finance_parts::cardAction(u"FinanceEntryDelete"_s, u"מחיקה"_s, u"delete"_s, AppTheme::kErrorStrong, frame);
        // The guarded pointer turns null once the screen is destroyed, and a click then does
        // nothing. The id is copied out because the optional ends with this block, while the
        // handler lives as long as the card.
        const QPointer<FinanceScreen> frameScreen(screen);
        const qint64 entryId = *id;
        QObject::connect(remove, &QToolButton::clicked, frame, [frameScreen, entryId] {
            if (frameScreen)
                frameScreen->confirmDeleteEntry(entryId);
        });
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return frame;
}

} // namespace

FinanceExpenseTab::FinanceExpenseTab(FinanceScreen *screen)
    : FinanceListTab(screen, u"FinanceExpenseTab"_s, u"FinanceExpenseList"_s)
{
}

QString FinanceExpenseTab::state() const
{
    // Loading is tested first, so a column without cards during a load does not read as "empty".
    if (isLoading())
        return u"loading"_s;
    return cards().isEmpty() ? u"empty"_s : u"list"_s;
}

QList<QWidget *> FinanceExpenseTab::cards() const
{
    return shownInList(u"FinanceExpenseCard"_s);
}

bool FinanceExpenseTab::fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body)
{
    for (const QJsonObject &entry : month.expenseEntries)
        m_rows->addWidget(expenseCard(entry, frame, body));
    if (month.expenseEntries.isEmpty()) {
        QLabel *line = nullptr;
        // The note's top gap is a third of the block's height, with the xl space as its floor. A
        // screen 800 high gives int(280) / 3 = 93, by integer division. The minimum height set
        // below uses the same 35%, so change both together.
        const int top = std::max(AppTheme::Space::xl, int(frame->height() * 0.35) / 3);
        QWidget *empty = list_parts::emptyNote(body, u"money"_s, 64, top, u"אין הוצאות לחודש זה"_s,
                                               u"color: @secondaryText; font-size: @fs(15);"_s, &line);
        empty->setObjectName(u"FinanceExpenseEmpty"_s);
        empty->setMinimumHeight(int(frame->height() * 0.35));
        m_rows->addWidget(empty);
    }
    return true;
}

} // namespace nuvela

#include "moc_finance_expense_tab.cpp"
