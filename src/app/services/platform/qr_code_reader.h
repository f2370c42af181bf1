#pragma once

// Reads the QR code in a camera picture (zxing-cpp, in the QR library).

#include "services/platform/camera_source.h"

#include <QString>

#include <optional>

namespace nuvela {

// The text of the first QR code found in `frame`, or none when it shows
// none (or the frame is not valid).
std::optional<QString> readQrCode(const CameraFrame &frame);

} // namespace nuvela
