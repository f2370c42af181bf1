#pragma once

// The choice of a picture's source, for every screen that needs an image:
// a sheet with the camera, the photo gallery and the device's files, then
// the platform's picker for the chosen source. Answers the local path of
// the image, or nothing when the sheet or the picker was cancelled, the
// calling screen closed meanwhile, or the picker failed (the failure is
// logged and "לא הצלחנו לטעון את התמונה. נסה שוב או בחר תמונה אחרת."
// shows for 3 seconds).

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace nuvela {

constexpr std::chrono::milliseconds kImagePickFailureDuration{3000};
// Every photo request asks at most this height, whatever the width.
constexpr int kImagePickMaxHeight = 2400;

QCoro::Task<std::optional<QString>> pickImageSource(QWidget *context, int maxWidth = 2400, int imageQuality = 85);

} // namespace nuvela
