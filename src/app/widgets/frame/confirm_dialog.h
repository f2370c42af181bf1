#pragma once

// A yes/no question over the window: the deletion of a record, a change
// that cannot be undone, a sending that asks to be sure.

#include "widgets/frame/dismissible_modal_card.h"

#include <QCoro/QCoroTask>

class QPushButton;

namespace nuvela {

// Closes with true for the confirm button, false for cancel, and without a
// value for a tap outside the box.
class ConfirmDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &text, const QString &cancelLabel, const QString &confirmLabel,
                  bool danger, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

namespace confirm_dialog {

// A button of a dialog's action row named `name`: a text button when
// `style` is empty, else styled `style`.
QPushButton *actionButton(const QString &text, const QString &name, const QString &style, QWidget *parent);
// The confirm button's styles: the accent colour, or red for a danger.
QString mainStyle();
QString dangerStyle();

// A dialog with `text` and two actions; true only for `yesLabel`. A tap
// beside the box answers no. A `destructive` question (a removal) draws
// `yesLabel` on pale red.
QCoro::Task<bool> ask(QWidget *context, QString objectName, QString title, QString text, QString noLabel,
                      QString yesLabel, bool destructive = false);

} // namespace confirm_dialog

} // namespace nuvela
