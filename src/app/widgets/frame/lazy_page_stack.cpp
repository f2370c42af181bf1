#include "widgets/frame/lazy_page_stack.h"

#include <QScopedValueRollback>

namespace nuvela {

LazyPageStack::LazyPageStack(QWidget *parent) : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            make(index);
    });
}

LazyPageStack::~LazyPageStack() = default;

int LazyPageStack::addPage(Maker maker)
{
    return insertPage(count(), std::move(maker));
}

int LazyPageStack::insertPage(int index, Maker maker)
{
    auto *placeholder = new QWidget(this);
    m_pending.insert(placeholder, std::move(maker));
    // The first page becomes the current one: currentChanged makes it.
    return insertWidget(index, placeholder);
}

void LazyPageStack::removePage(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    m_pending.remove(page);
    removeWidget(page);
    page->hide();
    page->deleteLater();
}

QWidget *LazyPageStack::page(int index)
{
    make(index);
    return widget(index);
}

bool LazyPageStack::isMade(int index) const
{
    const QWidget *page = widget(index);
    return page && !m_pending.contains(page);
}

void LazyPageStack::make(int index)
{
    QWidget *placeholder = widget(index);
    const auto pending = placeholder ? m_pending.find(placeholder) : m_pending.end();
    // A page whose maker shows another page makes that one after it.
    if (pending == m_pending.end() || m_making)
        return;
    const Maker maker = pending.value();
    m_pending.erase(pending);
    QWidget *made = nullptr;
    {
        const QScopedValueRollback making(m_making, true);
        made = maker ? maker(this) : nullptr;
        if (!made)
            made = new QWidget(this);
        // In after the placeholder, then the placeholder out: the current
        // index stays where it was, and names the made page when it named
        // the placeholder.
        insertWidget(index + 1, made);
        removeWidget(placeholder);
    }
    placeholder->hide();
    placeholder->deleteLater();
    Q_EMIT pageMade(index, made);
    if (currentIndex() != index && currentWidget() && m_pending.contains(currentWidget()))
        make(currentIndex());
}

} // namespace nuvela

#include "moc_lazy_page_stack.cpp"
