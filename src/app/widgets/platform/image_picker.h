#pragma once

// The platform's way to an image: a photo from the camera or the photo
// gallery, or an image file. On this desktop there is no camera capture (a
// camera request fails with a Hebrew message); the gallery and the files
// open a file dialog over the window, filtered to images. The size and
// quality limits are requests the desktop cannot honour: the chosen file
// comes back as it is.

#include <QCoro/QCoroTask>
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

    // The desktop picker unless a replacement is installed.
    static ImagePicker &instance();
    // Installs a replacement (tests); nullptr restores the desktop one. The
    // caller keeps ownership.
    static void setInstance(ImagePicker *picker);
};

// The message of a camera request on this desktop.
QString noCameraMessage();

} // namespace nuvela
