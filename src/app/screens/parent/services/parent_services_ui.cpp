/*
 * Makes the small widgets used on the parent's self-service pages. A photo button starts out
 * empty: photoButton() fixes its size and setAvatar() then fills it, and can be called again
 * whenever the name or photo changes. Both must get the same radius, or the picture will not fit
 * the button.
 */
#include "screens/parent/services/parent_services_ui.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_services_ui {

namespace {

// The badge's style in setAvatar() uses a 15px corner radius, half of this size, to make it round;
// change the two together.
constexpr int kBadgeSize = 30;

} // namespace

// The side is twice the radius, cut to a whole number: 40.3 gives 80.
QPushButton *photoButton(const QString &objectName, qreal radius, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(u"שינוי תמונת פרופיל"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(int(2 * radius), int(2 * radius));
    button->setFlat(true);
    AppTheme::setStyle(button, u"QPushButton { border: none; background: transparent; }"_s);
    return button;
}

// Replaces all direct child widgets of the button with a new avatar and badge, so nothing else
// should be parented to it.
void setAvatar(QPushButton *button, const QString &name, const QString &photo, qreal radius)
{
    for (QWidget *old : button->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // deleteLater() waits for the event loop, so the old picture is hidden now to keep it from
        // being drawn with the new one.
        old->hide();
        old->deleteLater();
    }
    const int side = int(2 * radius);
    auto *avatar = new PersonAvatar(name, photo, radius, button);
    avatar->setObjectName(button->objectName() + u"Avatar"_s);
    avatar->setGeometry(0, 0, side, side);
    // Lets clicks fall through to the button underneath; the badge needs the same.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a parent that is already visible stays hidden until it is shown.
    avatar->show();
    auto *badge = new QLabel(button);
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(badge, u"background: @main; border-radius: 15px; border: 2px solid white;"_s);
    badge->setPixmap(appIcon(u"camera"_s, Qt::white).pixmap(16, 16));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sits on the lower left edge: with a radius of 40 the side is 80 and the badge starts at y =
    // 50.
    badge->move(0, side - kBadgeSize);
    badge->show();
}

// The label is given to assistive tools only; a visible caption is up to the page.
QLineEdit *lineField(const QString &objectName, const QString &label, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setMinimumHeight(44);
    return field;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAccessibleDescription(u"heading"_s);
    AppTheme::setStyle(label, u"color: @heading; font-weight: 600; font-size: @fs(16);"_s);
    return label;
}

} // namespace nuvela::parent_services_ui
