#include "widgets/shell/floating_button_area.h"

namespace nuvela {

FloatingButtonArea &FloatingButtonArea::instance()
{
    static FloatingButtonArea area;
    return area;
}

void FloatingButtonArea::follow(QWidget *page, Source source)
{
    if (!page || !source)
        return;
    m_followed.removeIf([](const Followed &f) { return !f.page; });
    m_followed.append({page, std::move(source)});
    connect(
        page, &QObject::destroyed, this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
    Q_EMIT changed();
}

std::optional<FloatingButtonArea::Found> FloatingButtonArea::within(const QWidget *shown) const
{
    if (!shown)
        return std::nullopt;
    for (const Followed &f : m_followed) {
        QWidget *page = f.page;
        if (!page || !page->isVisible() || (page != shown && !shown->isAncestorOf(page)))
            continue;
        return Found{page, f.source()};
    }
    return std::nullopt;
}

} // namespace nuvela
