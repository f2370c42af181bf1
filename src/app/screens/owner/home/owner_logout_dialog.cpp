/*
 * Fills a DismissibleModalCard with the sign-out question and two buttons, and turns each click
 * into the card's result through finish().
 */
#include "screens/owner/home/owner_logout_dialog.h"
#include "theme/theme.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OwnerLogoutDialog::OwnerLogoutDialog(QWidget *parent) : DismissibleModalCard(u"התנתקות"_s, QString(), parent)
{
    setObjectName(u"OwnerLogoutDialog"_s);
    // The widgets have box() as parent, which owns them, while body() and actions() only place
    // them.
    auto *text = new WrappedLabel(u"האם אתה בטוח שברצונך להתנתק?"_s, box());
    body()->addWidget(text);
    m_cancel = new QPushButton(u"ביטול"_s, box());
    m_cancel->setObjectName(u"OwnerLogoutCancel"_s);
    m_cancel->setProperty("buttonStyle", u"text"_s);
    m_confirm = new QPushButton(u"התנתק"_s, box());
    m_confirm->setObjectName(u"OwnerLogoutConfirm"_s);
    AppTheme::setStyle(m_confirm,
                       u"QPushButton { background: @errorStrong; color: white; border: none; border-radius: 18px;"
                       " padding: 8px 20px; }"_s);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_confirm);
    // Only the two explicit answers are wired here; the result without a value comes from the base
    // card, so code that reads the result must tell false from no value.
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });
}

} // namespace nuvela

#include "moc_owner_logout_dialog.cpp"
