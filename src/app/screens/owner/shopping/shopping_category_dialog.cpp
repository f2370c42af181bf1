/*
 * Offers the given categories as a column of flat buttons and closes with the key of the one
 * clicked. The title is only shown; the caller receives the key, or no value when the cancel
 * button closes the card.
 */
#include "screens/owner/shopping/shopping_category_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ShoppingCategoryDialog::ShoppingCategoryDialog(const QList<QPair<QString, QString>> &choices, QWidget *parent)
    : DismissibleModalCard(u"קטגוריה לפריטים הנבחרים"_s, QString(), parent)
{
    setObjectName(u"ShoppingCategoryDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *scroll = new QScrollArea(box());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Caps the list's height, so a long one scrolls inside the card and the cancel button below
    // keeps its place.
    scroll->setMaximumHeight(360);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const auto &choice : choices) {
        // A copy of its own, because the click handler captures it and runs long after the loop
        // and the choices list are gone.
        const QString key = choice.first;
        auto *row = new QPushButton(choice.second, list);
        row->setObjectName(u"ShoppingCategoryChoice"_s);
        row->setProperty("categoryKey", key);
        row->setProperty("buttonStyle", u"text"_s);
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QPushButton::clicked, this, [this, key] { finish(key); });
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    body()->addWidget(scroll);
    auto *cancel = new QPushButton(u"ביטול"_s, box());
    cancel->setObjectName(u"ShoppingCategoryCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    actions()->addWidget(cancel);
}

} // namespace nuvela

#include "moc_shopping_category_dialog.cpp"
