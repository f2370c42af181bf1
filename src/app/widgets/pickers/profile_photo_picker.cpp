/*
 * Gets a profile photo's path from the source sheet, or from a replacement chooser when one is
 * set, and tells the user that the picture goes uncropped.
 */
#include "widgets/pickers/profile_photo_picker.h"

#include "services/shell/ui_bridge.h"
#include "widgets/pickers/image_source_picker.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

ProfilePhotoChooser &chooserOverride()
{
    static ProfilePhotoChooser chooser;
    return chooser;
}

} // namespace

void setProfilePhotoChooserForTests(ProfilePhotoChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

QCoro::Task<std::optional<QString>> pickAndCropProfilePhoto(QWidget *context)
{
    QPointer<QWidget> caller(context);
    // Copied so that the chooser stays alive during the wait, even if it is replaced meanwhile.
    const ProfilePhotoChooser chooser = chooserOverride();
    std::optional<QString> file;
    if (chooser)
        file = co_await chooser(context);
    else
        file = co_await pickImageSource(context);
    if (!caller || !file)
        co_return std::nullopt;
    if (!file->endsWith(u".gif"_s, Qt::CaseInsensitive))
        UiBridge::snack(u"חיתוך עגול מלא זמין באנדרואיד ובאייפון. כאן התמונה תישלח כפי שנבחרה."_s);
    co_return file;
}

} // namespace nuvela
