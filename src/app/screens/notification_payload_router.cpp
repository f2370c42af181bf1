#include "screens/notification_payload_router.h"

namespace nuvela {

void onPushData(QWidget *router, const QVariantMap &payload)
{
    Q_UNUSED(router);
    Q_UNUSED(payload);
}

} // namespace nuvela
