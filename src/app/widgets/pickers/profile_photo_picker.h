#pragma once

// The choice of a person's or child's photo, for every screen that sets
// one: the source sheet (camera, photo gallery, files) and its picker,
// answered with the chosen file's path, or nothing when the user cancels or
// the calling screen closed meanwhile. The desktop crops nothing: for a
// file that is not a GIF a notice says the photo is sent as chosen.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nuvela {

QCoro::Task<std::optional<QString>> pickAndCropProfilePhoto(QWidget *context);

// Replaces the source sheet and its picker (tests); an empty function
// restores them.
using ProfilePhotoChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;
void setProfilePhotoChooserForTests(ProfilePhotoChooser chooser);

} // namespace nuvela
