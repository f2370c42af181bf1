/*
 * Keeps a zero-height, click-through widget that counts the changes signalled by PushHealthService
 * and asks for a repaint after each.
 */
#include "widgets/shell/push_health_banner.h"

#include "services/push/push_health_service.h"

namespace nuvela {

PushHealthBanner::PushHealthBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PushHealthBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(0);
    // The connection ends with the banner.
    connect(&PushHealthService::instance(), &PushHealthService::changed, this, [this] {
        ++m_rebuilds;
        update();
    });
}

} // namespace nuvela

#include "moc_push_health_banner.cpp"
