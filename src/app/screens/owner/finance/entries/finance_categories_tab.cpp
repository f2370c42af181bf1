/*
 * Turns the month's categories into cards, or shows a single centred line when there are none.
 * fill picks the categories and adds a card for each to the inherited list, or switches the stack
 * to the empty page, which state() later reads back. A card hands a tap on to the screen's
 * pickCategoryColor; no colour is stored here, so a new one appears only when the cards are built
 * again.
 */
#include "screens/owner/finance/entries/finance_categories_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "services/finance/forecast_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/list_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The square and the edit action share one callback, which holds copies of the id, name and colour
// text from when the card was built. The screen is held weakly, so a tap after it is gone does
// nothing.
QWidget *categoryCard(const QJsonObject &category, FinanceScreen *screen, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceCategoryCard"_s, parent, &column);
    const qint64 id = finance::categoryId(category);
    const QString name = finance::categoryName(category);
    const QString colorText = finance::categoryColorText(category);
    const QColor color = QColor::fromRgba(finance::categoryDisplayColor(category));
    const QPointer<FinanceScreen> owner(screen);
    const auto pick = [owner, id, name, colorText] {
        if (owner)
            owner->pickCategoryColor(id, name, colorText);
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::m);
    auto *square = new QToolButton(frame);
    square->setObjectName(u"FinanceCategorySquare"_s);
    // With alpha here, without it in the style: an opaque #388E3C is "#ff388e3c" in the property
    // and "#388e3c" in the background.
    square->setProperty("shownColor", color.name(QColor::HexArgb));
    square->setFixedSize(40, 40);
    square->setIcon(appIcon(u"category"_s, Qt::white));
    square->setIconSize(QSize(22, 22));
    square->setAccessibleName(name);
    AppTheme::setStyle(
        square, u"QToolButton { background: %1; border: none; border-radius: 8px; }"_s.arg(color.name(QColor::HexRgb)));
    // A category with an id below 1 cannot be recoloured: its square is disabled and the edit
    // action further down is left out.
    square->setEnabled(id >= 1);
    QObject::connect(square, &QToolButton::clicked, frame, pick);
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = finance_parts::coloured(name, u"@text"_s, true, frame, 15);
    title->setObjectName(u"FinanceCategoryName"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    const QString subtitle = finance::categorySubtitle(category);
    if (!subtitle.isEmpty())
        texts->addWidget(finance_parts::note(subtitle, frame, u"FinanceCategoryLine"_s));
    row->addLayout(texts, 1);
    if (id >= 1) {
        QToolButton *change =
            finance_parts::cardAction(u"FinanceCategoryColor"_s, u"שינוי צבע"_s, u"edit"_s, AppTheme::kMainDeep, frame);
        QObject::connect(change, &QToolButton::clicked, frame, pick);
        row->addWidget(change, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return frame;
}

} // namespace

// The empty page goes into the stack the base class has already built; state() recognises it by
// its pointer.
FinanceCategoriesTab::FinanceCategoriesTab(FinanceScreen *screen)
    : FinanceListTab(screen, u"FinanceCategoriesTab"_s, u"FinanceCategoriesList"_s)
{
    m_empty = new QWidget(m_views);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    QLabel *none = finance_parts::note(u"אין קטגוריות"_s, m_empty, u"FinanceCategoriesEmpty"_s);
    none->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(none, u"color: @secondaryText; font-size: @fs(15);"_s);
    emptyColumn->addWidget(none, 0, Qt::AlignCenter);
    m_views->addWidget(m_empty);
}

QString FinanceCategoriesTab::state() const
{
    // Asked first, because the stack's current page says nothing about a load under way.
    if (isLoading())
        return u"loading"_s;
    return m_views->currentWidget() == m_empty ? u"empty"_s : u"list"_s;
}

QList<QWidget *> FinanceCategoriesTab::cards() const
{
    return shownInList(u"FinanceCategoryCard"_s);
}

// Returns false after switching to the empty page itself, and true once cards are added; it does
// not switch to the list.
bool FinanceCategoriesTab::fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body)
{
    const QList<QJsonObject> categories = finance::shownCategories(month.cashflowCategories, month.categoryList);
    if (categories.isEmpty()) {
        m_views->setCurrentWidget(m_empty);
        return false;
    }
    for (const QJsonObject &category : categories)
        m_rows->addWidget(categoryCard(category, frame, body));
    return true;
}

} // namespace nuvela

#include "moc_finance_categories_tab.cpp"
