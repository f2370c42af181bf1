/*
 * Asks the owner to confirm signing out and gives the answer to the Navigator as a bool. Both
 * buttons and a press outside the box end in finish(), which pops the page; the sign-out itself is
 * left to whoever opened the dialog.
 */
#include "screens/owner/owner_logout_dialog.h"

#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OwnerLogoutDialog::OwnerLogoutDialog(QWidget *parent) : ModalCard(u"התנתקות"_s, QString(), parent)
{
    setObjectName(u"OwnerLogoutDialog"_s);
    auto *text = new QLabel(u"האם אתה בטוח שברצונך להתנתק?"_s, box());
    text->setWordWrap(true);
    body()->addWidget(text);
    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"OwnerLogoutCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_confirm = new QPushButton(u"התנתק"_s, box());
    m_confirm->setObjectName(u"OwnerLogoutConfirm"_s);
    m_confirm->setStyleSheet(u"QPushButton { background: #D32F2F; color: white; border: none; border-radius: 18px;"
                             " padding: 8px 20px; }"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });
}

void OwnerLogoutDialog::finish(bool confirmed)
{
    // Without a Navigator around the dialog there is nothing to pop, and the answer is dropped.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, confirmed);
}

void OwnerLogoutDialog::mousePressEvent(QMouseEvent *event)
{
    // Accepted in all cases, so a press on the dialog does not travel on to the parent widget.
    event->accept();
    // Only a press outside the box's rectangle counts as "no"; one on its empty space leaves the
    // question open.
    if (!box()->geometry().contains(event->position().toPoint()))
        finish(false);
}

} // namespace nuvela
