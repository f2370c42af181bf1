#pragma once

// "התנתקות": the owner's sign-out question. Closes with true for "התנתק",
// with false for "ביטול" or a tap outside the box.

#include "widgets/modal_card.h"

class QPushButton;

namespace nuvela {

class OwnerLogoutDialog : public ModalCard {
    Q_OBJECT
public:
    explicit OwnerLogoutDialog(QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void finish(bool confirmed);

    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace nuvela
