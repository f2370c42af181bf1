#include "widgets/shell/push_health_banner.h"

namespace nuvela {

PushHealthBanner::PushHealthBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PushHealthBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(0);
}

} // namespace nuvela

#include "moc_push_health_banner.cpp"
