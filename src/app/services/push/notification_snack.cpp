/*
 * Passes a title and body to the installed presenter or, when none is set, joins them into one
 * text for the window's bridge.
 */
#include "services/push/notification_snack.h"

#include "services/shell/ui_bridge.h"

namespace nuvela {

namespace {

NotificationSnack::Presenter &installedSnackPresenter()
{
    static NotificationSnack::Presenter installed;
    return installed;
}

} // namespace

void NotificationSnack::setPresenter(Presenter presenter)
{
    nuvela::installedSnackPresenter() = std::move(presenter);
}

bool NotificationSnack::show(const QString &title, const QString &body, std::chrono::milliseconds duration)
{
    if (installedSnackPresenter())
        return installedSnackPresenter()(title, body, duration);
    // An empty body sends the title alone, without a trailing newline.
    return UiBridge::snack(body.isEmpty() ? title : title + QLatin1Char('\n') + body, SnackKind::info, duration);
}

} // namespace nuvela
