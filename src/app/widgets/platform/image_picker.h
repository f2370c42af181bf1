#pragma once

// The platform's way to an image: a photo from the camera or the photo
// gallery, or an image file. On this desktop the camera opens a capture card
// over the window (CameraCaptureCard): the picture taken is written as a
// JPEG within the size and quality limits into the program's private
// capture folder and comes back as a temporary file; without a camera the
// card offers an image file instead. The gallery and the files open a file
// dialog over the window, filtered to images; a chosen file comes back as it
// is (the limits are not applied to it).

#include "services/platform/camera_source.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace nuvela {

enum class ImageSource { camera, gallery, files };
// "camera", "gallery", "files".
QString imageSourceName(ImageSource source);

struct ImagePickLimits {
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    std::optional<int> quality; // 0 … 100
    // The camera the capture card would rather show.
    CameraFacing facing = CameraFacing::back;
};

struct PickedImage {
    QString path;
    // The picker made the file (a capture in its temporary folder); a file
    // the user chose is theirs and is never deleted by the program.
    bool temporary = false;
};

class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    // One image, or none when the user cancelled; throws when the source
    // cannot be used.
    virtual QCoro::Task<std::optional<PickedImage>> pick(QWidget *context, ImageSource source,
                                                         ImagePickLimits limits) = 0;
    // Any number of images from the photo gallery, in the order chosen;
    // empty when the user cancelled. By default one pick from the gallery.
    virtual QCoro::Task<QList<PickedImage>> pickMany(QWidget *context);

    // The desktop picker unless a replacement is installed.
    static ImagePicker &instance();
    // Installs a replacement (tests); nullptr restores the desktop one. The
    // caller keeps ownership.
    static void setInstance(ImagePicker *picker);
};

// The text shown when the machine has no camera to take a picture with.
QString noCameraMessage();

} // namespace nuvela
