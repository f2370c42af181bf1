/*
 * Ties tabs to the screen's monthChanged() signal and builds the widgets they share. A list tab
 * answers each signal by showing its spinner or by emptying its column, letting the subclass's
 * fill() add rows and putting the scroll position back. Rows are rebuilt, not updated, so a
 * pointer to a row widget must not be kept across a refresh().
 */
#include "screens/owner/finance/finance_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "services/finance/finance_rules.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QMargins>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Does not call refresh(), which is still pure virtual while this constructor runs; the first call
// comes with the screen's first signal after the tab is complete. No parent is set here: the
// stacked widget adopts the tab when it is added.
FinanceTab::FinanceTab(FinanceScreen *screen, const QString &objectName) : m_screen(screen)
{
    setObjectName(objectName);
    if (screen)
        connect(screen, &FinanceScreen::monthChanged, this, [this] { refresh(); });
}

// Null for a tab built without a screen and after the screen is destroyed, so callers must test
// it.
FinanceScreen *FinanceTab::screen() const
{
    return m_screen;
}

// The spinner is added first and is therefore the current page until a refresh() chooses another.
FinanceListTab::FinanceListTab(FinanceScreen *screen, const QString &objectName, const QString &listName)
    : FinanceTab(screen, objectName)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    m_spinner = finance_parts::spinner(m_views);
    m_scroll = finance_parts::scrollingColumn(m_views, listName, &m_rows);
    m_views->addWidget(m_spinner);
    m_views->addWidget(m_scroll);
    outer->addWidget(m_views);
}

void FinanceListTab::refresh()
{
    FinanceScreen *frame = screen();
    if (!frame)
        return;
    const FinanceMonth &month = frame->month();
    // Returns before touching the column, so the old rows and their scroll position survive behind
    // the spinner and can be read by the refresh that ends the load.
    if (month.loading) {
        m_views->setCurrentWidget(m_spinner);
        return;
    }
    // Read before clearing, because an emptied column has no range left to hold the position.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    finance_parts::clear(m_rows);
    // On false the subclass has chosen its own page; switching to the list here would cover it.
    if (!fill(month, frame, m_rows->parentWidget()))
        return;
    // Keeps a few rows at the top instead of spread over the height. It goes after fill() so that
    // it stays below the rows.
    m_rows->addStretch(1);
    m_views->setCurrentWidget(m_scroll);
    finance_parts::restoreScrollSoon(this, m_scroll, scrolled);
}

bool FinanceListTab::isLoading() const
{
    return m_views->currentWidget() == m_spinner;
}

QList<QWidget *> FinanceListTab::shownInList(const QString &name) const
{
    return list_parts::shownChildren(m_scroll, name);
}

namespace finance_parts {

QScrollArea *scrollingColumn(QWidget *tab, const QString &objectName, QVBoxLayout **rows)
{
    const int side = AppTheme::Space::l;
    // The add button and, above it, the window's emergency button float over
    // the end of the column: the last row's delete button stays clear of both.
    return list_parts::rowsScroll(tab, objectName, QMargins(side, side, side, 160), AppTheme::Space::m, rows);
}

QWidget *spinner(QWidget *parent)
{
    QWidget *page = list_parts::spinnerPage(parent);
    page->setObjectName(u"FinanceTabSpinner"_s);
    return page;
}

QFrame *card(const QString &objectName, QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
    // draw the border around every label in the card. The name must therefore be non-empty and
    // usable as a style sheet id.
    AppTheme::setStyle(
        frame,
        u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s.arg(objectName));
    auto *inner = new QVBoxLayout(frame);
    const int pad = AppTheme::Space::l;
    inner->setContentsMargins(pad, pad, pad, pad);
    inner->setSpacing(AppTheme::Space::s);
    if (column)
        *column = inner;
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent, int size)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(%1); font-weight: 700;"_s.arg(size));
    return label;
}

QLabel *note(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    return label;
}

QLabel *coloured(const QString &text, const QString &color, bool bold, QWidget *parent, int size)
{
    auto *label = new QLabel(text, parent);
    // For example "@text", 15 and bold give "color: @text; font-size: @fs(15); font-weight: 700;",
    // whose @ marks are left to setStyle().
    AppTheme::setStyle(
        label,
        u"color: %1; font-size: @fs(%2); font-weight: %3;"_s.arg(color).arg(size).arg(bold ? u"700"_s : u"400"_s));
    return label;
}

QToolButton *cardAction(const QString &objectName, const QString &label, const QString &icon, unsigned color,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(label);
    button->setAccessibleName(label);
    // fromRgba() keeps the alpha part of the value, which QColor's plain constructor from a number
    // would ignore.
    button->setIcon(appIcon(icon, QColor::fromRgba(color)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
}

void clear(QVBoxLayout *layout)
{
    page_parts::clearLayout(layout);
}

// The zero timer waits for the event loop, since the new rows have no final height yet. The scroll
// bar clamps the value: 500 in a column that now ends at 300 becomes 300. The timer is dropped if
// the context goes first, and the pointer covers the scroll area.
void restoreScrollSoon(QObject *context, QScrollArea *scroll, int value)
{
    const QPointer<QScrollArea> kept(scroll);
    QTimer::singleShot(0, context, [kept, value] {
        if (kept)
            kept->verticalScrollBar()->setValue(value);
    });
}

QLabel *entryTitleLabel(const QJsonObject &entry, QWidget *parent)
{
    const QString description = finance::entryDesc(entry);
    QLabel *title = coloured(description.isEmpty() ? u"(ללא תיאור)"_s : description, u"@text"_s, true, parent, 15);
    title->setObjectName(u"FinanceEntryTitle"_s);
    title->setWordWrap(true);
    return title;
}

QLabel *entryAmountLabel(const QJsonObject &entry, EntrySide side, const QString &color, QWidget *parent)
{
    const double value = finance::entryAmount(entry);
    // The sign comes from the card's side, not from the entry's own type: an amount of 120 is
    // passed on as 120 for income and as -120 for an expense.
    QLabel *amount =
        coloured(finance::moneyChange(side == EntrySide::income ? value : -value, finance::MoneyPlaces::exact), color,
                 true, parent, 15);
    amount->setObjectName(u"FinanceEntryAmount"_s);
    return amount;
}

} // namespace finance_parts

} // namespace nuvela

#include "moc_finance_tab.cpp"
