/*
 * Runs the logo replacement as one coroutine: pick, crop, upload, then report. The calling widget
 * may close during any of these waits, so it is checked again after each. A failed crop falls back
 * to the picked file, while a failed upload ends the flow with a message.
 */
#include "widgets/media/daycare_logo_upload.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "services/shell/app_log_service.h"
#include "services/shell/ui_bridge.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/pickers/image_source_picker.h"
#include "widgets/platform/platform_image_cropper.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The image to upload: a GIF as it is, anything else through the crop page.
QCoro::Task<QString> cropDaycareLogo(QWidget *context, QString path)
{
    if (path.toLower().endsWith(u".gif"_s))
        co_return path;
    try {
        const std::optional<QString> cropped =
            co_await PlatformImageCropper::crop(context, path, u"התאמת לוגו המעון"_s);
        if (cropped)
            co_return *cropped;
    } catch (...) {
        // The exception goes no further than the log, so control reaches the return below with the
        // uncropped path, just as when the crop page gives no result.
        const QString error = errorText(std::current_exception());
        AppLogService::instance().log(u"error"_s, u"daycare_logo_upload"_s, u"PlatformImageCropper failed: "_s + error,
                                      {{u"stack"_s, error}, {u"source_path"_s, path}});
    }
    co_return path;
}

} // namespace

QCoro::Task<> pickAndUploadDaycareLogo(QWidget *context, QString token, DaycareLogoUploaded onUploaded)
{
    const QPointer<QWidget> caller(context);
    const std::optional<QString> file = co_await pickImageSource(context, 2048, 88);
    if (!file || !caller)
        co_return;
    const QString path = co_await cropDaycareLogo(context, *file);
    if (!caller)
        co_return;
    // This shared pointer keeps the service alive during the upload, even if the widget it was
    // found through closes.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(context);
    try {
        const QJsonObject reply = co_await client->uploadDaycareLogo(token, path);
        const QJsonValue url = reply.value(u"logo_url"_s);
        // Thrown inside the try, so a reply without a usable address is reported in the same way
        // as a failed request.
        if (!url.isString() || url.toString().isEmpty())
            throw AppException(u"תשובת שרת ללא logo_url"_s);
        const bool synced = safeBool(reply.value(u"wpsl_featured_image_updated"_s)).value_or(false);
        // The server already has the new logo at this point; a closed caller only misses the
        // callback and the message.
        if (!caller)
            co_return;
        if (onUploaded)
            onUploaded(url.toString(), synced);
        UiBridge::snack(synced ? u"הלוגו עודכן — גם בדף המעון ובמפת האתר"_s : u"הלוגו עודכן במערכת"_s,
                        SnackKind::success);
    } catch (const std::exception &error) {
        if (caller)
            UiBridge::snack(friendlyErrorMessage(error), SnackKind::failure);
    }
}

} // namespace nuvela
