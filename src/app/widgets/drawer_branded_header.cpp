/*
 * Stores the header's options and fixes its height at 196 pixels; the version line starts hidden.
 */
#include "widgets/drawer_branded_header.h"

namespace nuvela {

DrawerBrandedHeader::DrawerBrandedHeader(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setFixedHeight(196);
}

DrawerAppVersionLine::DrawerAppVersionLine(QWidget *parent) : QWidget(parent)
{
    hide();
}

} // namespace nuvela
