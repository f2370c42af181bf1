/*
 * Provides a modal that collects a note and the two-step approval asked for before a deletion. The
 * modal hands its result over through finish(), while the approval is a coroutine that pushes a
 * confirmation onto the navigator and then asks for the sensitive-action check. Both steps need
 * the context widget to stay alive.
 */
#include "screens/owner/people/owner_people_dialogs.h"

#include "theme/theme.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/sensitive_auth.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OwnerNoteDialog::OwnerNoteDialog(const QString &title, const QString &hint, const QString &confirmLabel, bool required,
                                 QWidget *parent)
    : DismissibleModalCard(title, QString(), parent)
{
    setObjectName(u"OwnerNoteDialog"_s);
    m_field = new QPlainTextEdit(box());
    m_field->setObjectName(u"OwnerNoteField"_s);
    m_field->setPlaceholderText(hint);
    const int line = m_field->fontMetrics().lineSpacing();
    m_field->setFixedHeight(3 * line + 2 * AppTheme::Space::m);
    AppTheme::setStyle(m_field,
                       u"QPlainTextEdit { border: 1px solid @border; border-radius: 8px; padding: 4px;"
                       " font-size: @fs(14); }"_s);
    body()->addWidget(m_field);
    m_cancel = confirm_dialog::actionButton(u"ביטול"_s, u"OwnerNoteCancel"_s, QString(), box());
    m_confirm = confirm_dialog::actionButton(confirmLabel, u"OwnerNoteConfirm"_s, confirm_dialog::mainStyle(), box());
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_confirm, &QPushButton::clicked, this, [this, required] {
        const QString text = m_field->toPlainText().trimmed();
        if (required && text.isEmpty())
            return;
        // An optional note left blank closes with an empty string, whereas cancelling passes no
        // value.
        finish(text);
    });
    // Focus is set once control returns to the event loop. With the field as context, the call is
    // dropped if the field is destroyed first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

namespace owner_people_dialogs {

QCoro::Task<bool> confirmDeletion(QWidget *context, QString word)
{
    const QPointer<QWidget> self(context);
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"מחיקת "_s + word, u"האם אתה בטוח שברצונך למחוק "_s + word + u" זה?"_s, u"ביטול"_s, u"מחק"_s,
                          true),
        RouteSettings::popup(u"/owner/delete_confirm"_s));
    // A dialog closed without an answer counts as no, since an invalid QVariant converts to false.
    if (!self || !answer.toBool())
        co_return false;
    const bool allowed = co_await requireSensitiveAuth(self, u"מחיקת "_s + word);
    // The context can also vanish during the second check; the result is then false, so the caller
    // does not go on with a deletion.
    co_return allowed &&self;
}

} // namespace owner_people_dialogs

} // namespace nuvela

#include "moc_owner_people_dialogs.cpp"
