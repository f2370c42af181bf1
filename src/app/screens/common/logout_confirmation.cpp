/*
 * Asks in a popup whether to sign out and acts on the answer. Each button closes the dialog with a
 * bool through finish(), which ends the awaited push, and a true answer leads to logout() on the
 * scope's AuthProvider. The widget that asked may be destroyed while the dialog is open, so it is
 * held in a QPointer.
 */
#include "screens/common/logout_confirmation.h"

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "theme/direction.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QPushButton *dialogButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("buttonStyle", u"text"_s);
    return button;
}

} // namespace

QCoro::Task<> confirmLogout(QWidget *context)
{
    QPointer<QWidget> caller(context);
    // With no context, or no navigator around it, the app-wide navigator is used; if that is
    // missing too, nothing is asked and nobody is signed out.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        navigator = nuvelaNavigatorKey().currentState();
    if (!navigator)
        co_return;
    // A tap beside the box closes it like "ביטול".
    auto *dialog = new DismissibleModalCard(u"התנתקות"_s, QString());
    dialog->setObjectName(u"StaffLogoutDialog"_s);
    setDirection(dialog, Direction::rightToLeft);
    auto *text = new QLabel(u"האם אתה בטוח שברצונך להתנתק?"_s, dialog->box());
    text->setWordWrap(true);
    text->setProperty("textStyle", u"bodyMedium"_s);
    dialog->body()->addWidget(text);
    QPushButton *cancel = dialogButton(u"ביטול"_s, dialog->box(), u"StaffLogoutCancel"_s);
    QPushButton *confirm = dialogButton(u"התנתק"_s, dialog->box(), u"StaffLogoutConfirm"_s);
    // Replaces the "text" style that dialogButton() gave it.
    confirm->setProperty("buttonStyle", u"destructive"_s);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/staff/logout-confirm"_s));
    // An invalid QVariant reads as false, so a close without an answer counts as a refusal.
    if (!answer.toBool())
        co_return;
    // Looked up only now, because the caller may have gone during the await; the current scope
    // then stands in.
    AppScope *scope = caller ? AppScope::of(caller) : AppScope::current();
    AuthProvider *auth = scope ? scope->auth() : nullptr;
    if (auth)
        auth->logout();
}

} // namespace nuvela
