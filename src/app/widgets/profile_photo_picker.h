#pragma once

// The choice of a profile photo: a file dialog over the window for an
// image, answered with the chosen file's path, or nothing when the user
// cancels or the calling screen closed meanwhile. The desktop crops
// nothing: for a file that is not a GIF a notice says the photo is sent as
// chosen.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nuvela {

QCoro::Task<std::optional<QString>> pickAndCropProfilePhoto(QWidget *context);

// Replaces the file dialog (tests); an empty function restores it.
using ProfilePhotoChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;
void setProfilePhotoChooserForTests(ProfilePhotoChooser chooser);

} // namespace nuvela
