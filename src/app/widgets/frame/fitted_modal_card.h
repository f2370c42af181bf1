#pragma once

// A modal card that only its own buttons close (a tap outside does
// nothing), whose wrapped texts get the height they need at the box's own
// width. Add texts and buttons, then open it with openPopup(); a button
// closes it with its value.

#include "widgets/frame/modal_card.h"

#include <QVariant>

class QLabel;
class QPushButton;

namespace nuvela {

class FittedModalCard : public ModalCard {
    Q_OBJECT
public:
    FittedModalCard(const QString &objectName, const QString &title, const QString &iconName = {},
                    QWidget *parent = nullptr);

    // A wrapped text at the end of the body.
    QLabel *addText(const QString &text);
    // A button among the actions that closes the card with `result`.
    QPushButton *addAction(const QString &objectName, const QString &text, const QString &buttonStyle, QVariant result);
    // Closes the card on its navigator with `result`.
    void finish(const QVariant &result = {});

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitWrappedTexts();
};

} // namespace nuvela
