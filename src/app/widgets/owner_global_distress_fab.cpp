/*
 * Sets up a round red button with a white icon; the 28-pixel corner radius is half the fixed
 * 56-pixel side, so change both together to keep the circle.
 */
#include "widgets/owner_global_distress_fab.h"

#include "widgets/layout_icons.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

OwnerGlobalDistressFab::OwnerGlobalDistressFab(QWidget *parent) : QToolButton(parent)
{
    setObjectName(u"OwnerGlobalDistressFab"_s);
    setFixedSize(56, 56);
    setIcon(appIcon(u"emergency"_s, Qt::white));
    setIconSize(QSize(26, 26));
    setToolTip(u"חירום"_s);
    setAccessibleName(u"חירום"_s);
    setStyleSheet(u"QToolButton { background: #E53E3E; border-radius: 28px; }"_s);
}

} // namespace nuvela

#include "moc_owner_global_distress_fab.cpp"
