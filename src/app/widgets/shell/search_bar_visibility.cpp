/*
 * Keeps one process-wide flag and signals only real changes, after the new value is stored.
 */
#include "widgets/shell/search_bar_visibility.h"

namespace nuvela {

SearchBarVisibility &SearchBarVisibility::instance()
{
    static SearchBarVisibility flag;
    return flag;
}

void SearchBarVisibility::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT changed(visible);
}

} // namespace nuvela

#include "moc_search_bar_visibility.cpp"
