#include "services/push/notification_snack.h"

#include "services/shell/ui_bridge.h"

namespace nuvela {

namespace {

NotificationSnack::Presenter &presenter()
{
    static NotificationSnack::Presenter installed;
    return installed;
}

} // namespace

void NotificationSnack::setPresenter(Presenter presenter)
{
    nuvela::presenter() = std::move(presenter);
}

bool NotificationSnack::show(const QString &title, const QString &body, std::chrono::milliseconds duration)
{
    if (presenter())
        return presenter()(title, body, duration);
    return UiBridge::snack(body.isEmpty() ? title : title + QLatin1Char('\n') + body, SnackKind::info, duration);
}

} // namespace nuvela
