#include "widgets/frame/lazy_page.h"

#include <QVBoxLayout>

#include <utility>

namespace nuvela {

LazyPage::LazyPage(Make make, QWidget *parent) : QWidget(parent), m_make(std::move(make))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget *LazyPage::content()
{
    if (m_content || !m_make)
        return m_content;
    // Spent before it runs: a content that asks for itself while being made
    // gets none rather than a second copy.
    const Make make = std::exchange(m_make, {});
    m_content = make(this);
    if (!m_content)
        return nullptr;
    layout()->addWidget(m_content);
    // A page already on screen shows its new content at once, not a turn
    // of the event loop later.
    if (isVisible())
        m_content->show();
    return m_content;
}

void LazyPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    content();
}

} // namespace nuvela
