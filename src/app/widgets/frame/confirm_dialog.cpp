/*
 * Builds yes/no questions on top of DismissibleModalCard, in two forms. ask() makes the dialog,
 * pushes it and awaits a plain bool, while ConfirmDialog is a ready widget that its user pushes
 * and awaits. In both, the buttons call finish() with true or false, and a dismissal closes the
 * card with an invalid value. ask() folds that value into false; whoever awaits a ConfirmDialog
 * gets the raw value and can tell a dismissal from cancel.
 */
#include "widgets/frame/confirm_dialog.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace confirm_dialog {

QPushButton *actionButton(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // Exactly one of the two ways is used: the dynamic property for an empty style, or a style
    // sheet set on the button itself.
    if (style.isEmpty())
        button->setProperty("buttonStyle", u"text"_s);
    else
        AppTheme::setStyle(button, style);
    return button;
}

QString mainStyle()
{
    return u"QPushButton { background: @main; color: white; border: none; border-radius: 18px; padding: 8px 20px; }"_s;
}

QString dangerStyle()
{
    return u"QPushButton { background: @emergencyTab; color: white; border: none; border-radius: 18px;"
           " padding: 8px 20px; }"_s;
}

QCoro::Task<bool> ask(QWidget *context, QString objectName, QString title, QString text, QString noLabel,
                      QString yesLabel, bool destructive)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    // Without a navigator nothing is shown and the answer is false, the same as a refusal, so a
    // caller that acts only on true does nothing.
    if (!navigator)
        co_return false;
    auto *dialog = new DismissibleModalCard(title, QString());
    dialog->setObjectName(objectName);
    setDirection(dialog, Direction::rightToLeft);
    auto *body = new WrappedLabel(text, dialog->box());
    // The parts take their names from the dialog's: "Remove" gives "RemoveText", "RemoveNo" and
    // "RemoveYes", and the route "/parent/ask/Remove".
    body->setObjectName(objectName + u"Text"_s);
    body->setProperty("textStyle", u"bodyMedium"_s);
    dialog->body()->addWidget(body);
    auto *no = new QPushButton(noLabel, dialog->box());
    no->setObjectName(objectName + u"No"_s);
    no->setProperty("buttonStyle", u"text"_s);
    auto *yes = new QPushButton(yesLabel, dialog->box());
    yes->setObjectName(objectName + u"Yes"_s);
    if (destructive)
        yes->setProperty("buttonStyle", u"destructive"_s);
    dialog->actions()->addWidget(no);
    dialog->actions()->addWidget(yes);
    // The dialog is also the context object of the connection, so the lambda's raw pointer is not
    // used once the dialog is gone.
    QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/parent/ask/"_s + objectName));
    // A dismissal leaves an invalid QVariant, which toBool() turns into false.
    co_return answer.toBool();
}

} // namespace confirm_dialog

// The object names stay those the dialog first had on the owner's screens:
// tests and the window's walks find it by them.
ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &cancelLabel,
                             const QString &confirmLabel, bool danger, QWidget *parent)
    : DismissibleModalCard(title, QString(), parent)
{
    setObjectName(u"OwnerConfirmDialog"_s);
    auto *label = new WrappedLabel(text, box());
    label->setObjectName(u"OwnerConfirmText"_s);
    body()->addWidget(label);
    // The empty style makes cancel a text button, so only the confirm button carries a filled
    // colour.
    m_cancel = confirm_dialog::actionButton(cancelLabel, u"OwnerConfirmCancel"_s, QString(), box());
    m_confirm = confirm_dialog::actionButton(
        confirmLabel, u"OwnerConfirmOk"_s, danger ? confirm_dialog::dangerStyle() : confirm_dialog::mainStyle(), box());
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });
}

} // namespace nuvela

#include "moc_confirm_dialog.cpp"
