#pragma once

// "קטגוריה לפריטים הנבחרים": one row a category; a tap closes the dialog
// with that key, "ביטול" (or a tap outside) without a value.

#include "widgets/frame/dismissible_modal_card.h"

#include <QList>
#include <QPair>
#include <QString>

namespace nuvela {

class ShoppingCategoryDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    // (key, title) of each category, in the order shown.
    explicit ShoppingCategoryDialog(const QList<QPair<QString, QString>> &choices, QWidget *parent = nullptr);
};

} // namespace nuvela
