#include "screens/owner/people/owner_people_dialogs.h"

#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/sensitive_auth.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QPushButton *actionButton(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (style.isEmpty())
        button->setProperty("buttonStyle", u"text"_s);
    else
        AppTheme::setStyle(button, style);
    return button;
}

const QString kDangerStyle =
    u"QPushButton { background: @emergencyTab; color: white; border: none; border-radius: 18px; padding: 8px 20px; }"_s;
const QString kMainStyle =
    u"QPushButton { background: @main; color: white; border: none; border-radius: 18px; padding: 8px 20px; }"_s;

} // namespace

OwnerConfirmDialog::OwnerConfirmDialog(const QString &title, const QString &text, const QString &cancelLabel,
                                       const QString &confirmLabel, bool danger, QWidget *parent)
    : DismissibleModalCard(title, QString(), parent)
{
    setObjectName(u"OwnerConfirmDialog"_s);
    auto *label = new QLabel(text, box());
    label->setObjectName(u"OwnerConfirmText"_s);
    label->setWordWrap(true);
    body()->addWidget(label);
    m_cancel = actionButton(cancelLabel, u"OwnerConfirmCancel"_s, QString(), box());
    m_confirm = actionButton(confirmLabel, u"OwnerConfirmOk"_s, danger ? kDangerStyle : kMainStyle, box());
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });
}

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
    m_cancel = actionButton(u"ביטול"_s, u"OwnerNoteCancel"_s, QString(), box());
    m_confirm = actionButton(confirmLabel, u"OwnerNoteConfirm"_s, kMainStyle, box());
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_confirm, &QPushButton::clicked, this, [this, required] {
        const QString text = m_field->toPlainText().trimmed();
        if (required && text.isEmpty())
            return;
        finish(text);
    });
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
        new OwnerConfirmDialog(u"מחיקת "_s + word, u"האם אתה בטוח שברצונך למחוק "_s + word + u" זה?"_s, u"ביטול"_s,
                               u"מחק"_s, true),
        RouteSettings::popup(u"/owner/delete_confirm"_s));
    if (!self || !answer.toBool())
        co_return false;
    const bool allowed = co_await requireSensitiveAuth(self, u"מחיקת "_s + word);
    co_return allowed &&self;
}

} // namespace owner_people_dialogs

} // namespace nuvela

#include "moc_owner_people_dialogs.cpp"
