#include "widgets/frame/fitted_modal_card.h"

#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuvela {

FittedModalCard::FittedModalCard(const QString &objectName, const QString &title, const QString &iconName,
                                 QWidget *parent)
    : ModalCard(title, iconName, parent)
{
    setObjectName(objectName);
}

QLabel *FittedModalCard::addText(const QString &text)
{
    auto *label = new WrappedLabel(text, box());
    // Room at both ends for glyphs that reach past their advance at a
    // line's end, so no wrapped line is cut at the edge.
    label->setContentsMargins(4, 0, 4, 0);
    body()->addWidget(label);
    return label;
}

QPushButton *FittedModalCard::addAction(const QString &objectName, const QString &text, const QString &buttonStyle,
                                        QVariant result)
{
    auto *button = new QPushButton(text, box());
    button->setObjectName(objectName);
    button->setProperty("buttonStyle", buttonStyle);
    actions()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, result] { finish(result); });
    return button;
}

void FittedModalCard::finish(const QVariant &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, result);
}

// The card centres its box, so wrapped texts learn their real width only
// after the first layout.
void FittedModalCard::resizeEvent(QResizeEvent *event)
{
    ModalCard::resizeEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { fitWrappedTexts(); }, Qt::QueuedConnection);
}

void FittedModalCard::showEvent(QShowEvent *event)
{
    ModalCard::showEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { fitWrappedTexts(); }, Qt::QueuedConnection);
}

void FittedModalCard::fitWrappedTexts()
{
    for (QLabel *label : box()->findChildren<QLabel *>()) {
        if (!label->wordWrap() || label->width() <= 0)
            continue;
        const int needed = label->heightForWidth(label->width());
        if (needed > 0 && label->minimumHeight() != needed)
            label->setMinimumHeight(needed);
    }
}

} // namespace nuvela

#include "moc_fitted_modal_card.cpp"
