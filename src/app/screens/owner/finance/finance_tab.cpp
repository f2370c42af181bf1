#include "screens/owner/finance/finance_tab.h"

#include "screens/employee/children/staff_children_views.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceTab::FinanceTab(FinanceScreen *screen, const QString &objectName) : m_screen(screen)
{
    setObjectName(objectName);
    if (screen)
        connect(screen, &FinanceScreen::monthChanged, this, [this] { refresh(); });
}

FinanceScreen *FinanceTab::screen() const
{
    return m_screen;
}

namespace finance_parts {

QScrollArea *scrollingColumn(QWidget *tab, const QString &objectName, QVBoxLayout **rows)
{
    const int side = AppTheme::Space::l;
    // The add button and, above it, the window's emergency button float over
    // the end of the column: the last row's delete button stays clear of both.
    return owner_list::rowsScroll(tab, objectName, QMargins(side, side, side, 160), AppTheme::Space::m, rows);
}

QWidget *spinner(QWidget *parent)
{
    QWidget *page = owner_list::spinnerPage(parent);
    page->setObjectName(u"FinanceTabSpinner"_s);
    return page;
}

QFrame *card(const QString &objectName, QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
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
    AppTheme::setStyle(
        label,
        u"color: %1; font-size: @fs(%2); font-weight: %3;"_s.arg(color).arg(size).arg(bold ? u"700"_s : u"400"_s));
    return label;
}

void clear(QVBoxLayout *layout)
{
    staff_views::clearLayout(layout);
}

} // namespace finance_parts

} // namespace nuvela

#include "moc_finance_tab.cpp"
