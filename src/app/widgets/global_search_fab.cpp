/*
 * Builds the quick-search strip, an icon with a hint text, and shows it only while two switches
 * are both on: its own active flag and the shared SearchBarVisibility. A change of either one ends
 * in refresh().
 */
#include "widgets/global_search_fab.h"

#include "widgets/layout_icons.h"
#include "widgets/search_bar_visibility.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GlobalSearchFab::GlobalSearchFab(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"GlobalSearchFab"_s);
    setStyleSheet(u"QFrame#GlobalSearchFab { background: white; border-bottom: 1px solid #EDF2F7; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon(u"search"_s, QColor(0x8896A6)).pixmap(20, 20));
    auto *hint = new QLabel(u"חיפוש מהיר"_s);
    hint->setStyleSheet(u"color: #8896A6;"_s);
    row->addWidget(icon);
    row->addWidget(hint, 1);
    setAccessibleName(u"חיפוש מהיר"_s);
    connect(&SearchBarVisibility::instance(), &SearchBarVisibility::changed, this, &GlobalSearchFab::refresh);
    // m_active is still false, so this hides the new bar explicitly; showing its parent will not
    // reveal it before setActive(true).
    refresh();
}

void GlobalSearchFab::setActive(bool active)
{
    m_active = active;
    refresh();
}

void GlobalSearchFab::refresh()
{
    setVisible(m_active && SearchBarVisibility::instance().isVisible());
}

} // namespace nuvela

#include "moc_global_search_fab.cpp"
