/*
 * Closes a modal card without a value when the user taps outside its box or presses Escape, and
 * with a value when finish() is given one.
 */
#include "widgets/frame/dismissible_modal_card.h"

#include "widgets/frame/navigator.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace nuvela {

void DismissibleModalCard::finish(const QVariant &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

void DismissibleModalCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A tap inside the box is accepted and goes no further, so it neither closes the card nor
    // reaches what lies below.
    if (box()->geometry().contains(event->position().toPoint()))
        return;
    // The signal goes out before the pop, while the card is still on its navigator.
    Q_EMIT dismissed();
    finish();
}

void DismissibleModalCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        ModalCard::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT dismissed();
    finish();
}

} // namespace nuvela

#include "moc_dismissible_modal_card.cpp"
