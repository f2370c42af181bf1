/*
 * Lists the month's income from two sources: the children's payments held by the OwnerProvider and
 * the income entries of the FinanceMonth. fill() builds the children's card first, then a heading
 * and the entry cards, or a hint when there are no entries. childRows() and entryCards() find the
 * built widgets by object name, so those names link the building code to the getters. The
 * children's rows are a display of the holder's list and are not added to the month's entries.
 */
#include "screens/owner/finance/entries/finance_income_tab.h"

#include "providers/owner_provider.h"
#include "screens/owner/finance/finance_screen.h"
#include "services/finance/finance_rules.h"
#include "theme/theme.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A row of the children's table: the four cells in the ratio 3:2:2:1.
QWidget *tableRow(const QList<QLabel *> &cells, const QString &objectName, QWidget *parent)
{
    // The cells arrive without a parent and are handed to the row, which then owns and deletes
    // them. There may be at most four, the number of stretch values.
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(AppTheme::Space::xs);
    const int stretch[] = {3, 2, 2, 1};
    for (int i = 0; i < cells.size(); ++i) {
        cells.at(i)->setParent(row);
        cells.at(i)->setWordWrap(true);
        line->addWidget(cells.at(i), stretch[i]);
    }
    return row;
}

// The title row and the data rows both go through tableRow(), so they share the column ratio. With
// no children the card still shows its titles and its total, with a note between them.
QWidget *childrenCard(const QList<Child> &children, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceChildrenIncome"_s, parent, &column);
    column->addWidget(finance_parts::heading(u"📍 הכנסות מילדים (אוטומטי)"_s, frame, 15));
    auto *header = new QFrame(frame);
    header->setObjectName(u"FinanceChildrenHeader"_s);
    header->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(header, u"#FinanceChildrenHeader { background: @cardTint; border-radius: 6px; }"_s);
    auto *headerLine = new QVBoxLayout(header);
    headerLine->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    QList<QLabel *> titles;
    for (const QString &title : {u"שם הילד"_s, u"כיתה"_s, u"תשלום חודשי"_s, u"סטטוס"_s})
        titles.append(finance_parts::coloured(title, u"@secondaryText"_s, true, nullptr, 12));
    headerLine->addWidget(tableRow(titles, u"FinanceChildrenTitles"_s, header));
    column->addWidget(header);
    if (children.isEmpty())
        column->addWidget(finance_parts::note(u"אין ילדים רשומים"_s, frame, u"FinanceNoChildren"_s));
    for (const Child &child : children) {
        // Only the exact status "active" counts as active here; other values, an empty one
        // included, are shown as not active. A child without a class gets "-" and one without a
        // payment gets 0, so the row keeps its four cells.
        const bool active = child.status == u"active"_s;
        column->addWidget(tableRow(
            {finance_parts::coloured(child.fullName(), u"@text"_s, false, nullptr, 13),
             finance_parts::coloured(child.className.value_or(u"-"_s), u"@secondaryText"_s, false, nullptr, 13),
             finance_parts::coloured(finance::money(child.monthlyPayment.value_or(0), finance::MoneyPlaces::exact),
                                     u"@text"_s, false, nullptr, 13),
             finance_parts::coloured(active ? u"פעיל"_s : u"לא פעיל"_s, active ? u"@successDark"_s : u"@muted"_s, false,
                                     nullptr, 13)},
            u"FinanceChildRow"_s, frame));
    }
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(divider, u"color: @divider;"_s);
    column->addWidget(divider);
    auto *total = new QHBoxLayout;
    total->addWidget(finance_parts::coloured(u"סה״כ הכנסות מילדים"_s, u"@text"_s, true, frame, 14), 1);
    // The full list is passed, children who are not active included; which of them count is
    // decided by childrenIncomeTotal(). The sum uses the same exact format as the rows, so it can
    // be checked against them.
    QLabel *sum =
        finance_parts::coloured(finance::money(finance::childrenIncomeTotal(children), finance::MoneyPlaces::exact),
                                u"@successDark"_s, true, frame, 15);
    sum->setObjectName(u"FinanceChildrenTotal"_s);
    total->addWidget(sum);
    column->addLayout(total);
    return frame;
}

QWidget *incomeCard(const QJsonObject &entry, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceIncomeCard"_s, parent, &column);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(finance_parts::entryTitleLabel(entry, frame));
    // An entry may have no subtitle text; the line is then left out, so the title is not followed
    // by a blank one.
    const QString line = finance::incomeSubtitle(entry);
    if (!line.isEmpty())
        texts->addWidget(finance_parts::note(line, frame, u"FinanceEntryLine"_s));
    row->addLayout(texts, 1);
    row->addWidget(finance_parts::entryAmountLabel(entry, finance_parts::EntrySide::income, u"@successDark"_s, frame),
                   0, Qt::AlignVCenter);
    column->addLayout(row);
    return frame;
}

} // namespace

FinanceIncomeTab::FinanceIncomeTab(FinanceScreen *screen)
    : FinanceListTab(screen, u"FinanceIncomeTab"_s, u"FinanceIncomeList"_s)
{
}

bool FinanceIncomeTab::isShowingSpinner() const
{
    return isLoading();
}

QList<QWidget *> FinanceIncomeTab::childRows() const
{
    // The title row carries another name, so it is not taken for a child.
    return shownInList(u"FinanceChildRow"_s);
}

QList<QWidget *> FinanceIncomeTab::entryCards() const
{
    return shownInList(u"FinanceIncomeCard"_s);
}

bool FinanceIncomeTab::fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body)
{
    // The screen may have no owner. An empty list is used then, and the card looks the same as for
    // an owner without children.
    OwnerProvider *owner = frame->owner();
    m_rows->addWidget(childrenCard(owner ? owner->children() : QList<Child>(), body));
    m_rows->addWidget(finance_parts::heading(u"📋 הכנסות נוספות"_s, body, 16));
    for (const QJsonObject &entry : month.incomeEntries)
        m_rows->addWidget(incomeCard(entry, body));
    // The heading above stays in place for an empty month. The hint is a card with a name of its
    // own, so entryCards() returns an empty list and not the hint.
    if (month.incomeEntries.isEmpty()) {
        QVBoxLayout *column = nullptr;
        QFrame *empty = finance_parts::card(u"FinanceNoIncome"_s, body, &column);
        column->addWidget(finance_parts::note(u"אין הכנסות נוספות. לחצו על + להוספת הכנסה."_s, empty));
        m_rows->addWidget(empty);
    }
    return true;
}

} // namespace nuvela

#include "moc_finance_income_tab.cpp"
