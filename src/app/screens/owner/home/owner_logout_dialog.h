#pragma once

// "התנתקות": the owner's sign-out question. Closes with true for "התנתק",
// with false for "ביטול" and without a value for a tap outside the box.

#include "widgets/frame/dismissible_modal_card.h"

class QPushButton;

namespace nuvela {

class OwnerLogoutDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    explicit OwnerLogoutDialog(QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace nuvela
