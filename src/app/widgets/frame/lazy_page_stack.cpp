/*
 * Wraps each maker in a LazyPage placeholder, so indices exist before pages do; currentChanged and
 * page() both build through LazyPage::content(), which runs the maker once.
 */
#include "widgets/frame/lazy_page_stack.h"

#include "widgets/frame/lazy_page.h"

namespace nuvela {

namespace {

LazyPage *placeAt(const QStackedWidget *stack, int index)
{
    // The unchecked cast needs each widget here to have come through insertPage(), never a bare
    // addWidget().
    return static_cast<LazyPage *>(stack->widget(index));
}

} // namespace

LazyPageStack::LazyPageStack(QWidget *parent) : QStackedWidget(parent)
{
    // A place that becomes current makes its page even while the stack is
    // not on screen yet.
    connect(this, &QStackedWidget::currentChanged, this, [this](int index) { page(index); });
}

LazyPageStack::~LazyPageStack() = default;

int LazyPageStack::addPage(Maker maker)
{
    return insertPage(count(), std::move(maker));
}

int LazyPageStack::insertPage(int index, Maker maker)
{
    return insertWidget(index, new LazyPage(std::move(maker), this));
}

void LazyPageStack::removePage(int index)
{
    QWidget *place = widget(index);
    if (!place)
        return;
    // Removing the current place makes a neighbour current, which builds that page at once.
    removeWidget(place);
    place->hide();
    // removeWidget() leaves the place a child of the stack, so it is deleted here, once control
    // returns to the event loop.
    place->deleteLater();
}

QWidget *LazyPageStack::page(int index)
{
    // currentChanged passes -1 when the stack empties.
    LazyPage *place = index >= 0 ? placeAt(this, index) : nullptr;
    return place ? place->content() : nullptr;
}

QWidget *LazyPageStack::currentPage()
{
    return page(currentIndex());
}

bool LazyPageStack::isMade(int index) const
{
    const LazyPage *place = placeAt(this, index);
    return place && place->isBuilt();
}

} // namespace nuvela

#include "moc_lazy_page_stack.cpp"
