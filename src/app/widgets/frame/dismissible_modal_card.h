#pragma once

// A modal card that a tap outside its box, or Escape, closes without a
// value, for the dialogs the user may wave away (the update and rating
// prompts).

#include "widgets/frame/modal_card.h"

#include <QVariant>

namespace nuvela {

class DismissibleModalCard : public ModalCard {
    Q_OBJECT
public:
    using ModalCard::ModalCard;

    // Closes the card on its navigator with `result`.
    void finish(const QVariant &result = {});

Q_SIGNALS:
    // A tap outside the box, or Escape, closed the card.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace nuvela
